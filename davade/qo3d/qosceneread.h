// Reading a scene file body into a scene description, and the least load
// (read and build into one bump arena).
//
// The body, every value big-endian (qosceneformat.h gives each record's
// fields in order):
//   "QO20"  version (32), animation rate (float)
//   "NTBL"  size (32), then that many bytes of NUL-terminated names; offset 0
//           is the empty name
//   "BNDS"  two 32-bit words, the scene box minimum and maximum (3 floats each)
//   then one chunk per description array, in this order, each a tag, a 32-bit
//   element count and the elements:
//     "PART" parts            "MTLD" material descriptions "MTLL" material list
//     "MESH" meshes           "VTXD" vertex bytes          "IDXD" 16-bit indices
//     "MBON" mesh bone bytes  "MPRT" mesh parts            "MPMT" mesh-part materials
//     "MPMS" mesh-part meshes "MTXS" matrices
//     "INST" instances        "PSEL" part-select floats    "ANIM" animations
//     "ANMD" animation bytes  "TRAK" tracks                "FSEQ" frame sequences
//     "FKTM" key times        "FKVL" key bytes             "CPUS" draw list (8 bytes
//                                                          a command: code, kind,
//                                                          two spare, operand)
//     "LMAP" lightmap records "DDSC" draw descriptions     "NODE" nodes
//     "LOCS" locators         "MRKS" markers               "LNKS" links
//     "SPCL" specials         "NARR" named arrays          "NARD" named-array bytes
//     "SCMD" static commands  "SLVL" static levels         "SMTI" static material indices
//     "SCMI" static command indices "SDST" static distances "SDDS" draw distances
//     "SBND" static boxes (2 four-vectors an object)       "SFLG" static flag bytes
//     "SFAD" static fades (2 floats an object, or none)
//     "ZONE" zones  "ZPLN" zone planes  "ZPRT" zone portals (16-bit)
//     "PRTL" portals  "PPTS" portal points
//     "LTSA", "LTSB", "LTSC" lights (38, 41 and 40 words a light)
//   "TANB"  texture-animation version (32, 0 for no set), then the records,
//           the channels and the 16-bit texture handles, each a count and the
//           elements
//   "TSET"  texture-set entries (present byte, width, height, format, levels,
//           flags, data size, three descriptor words)
//   "RMAP"  the remap table (16-bit texture-set indices)
//   "LREC"  linked records (first remap index, 16-bit count, flag byte,
//           material number, shader-type name offset)
//   "EXTB"  extra-table version (32, 0 for none), its records (first index
//           and count of the indices that follow) and its 16-bit indices
//   "CHRM"  optional, a character model (qocharmodel.h): the chunks "CHDR"
//           header (none or one), "CJNT" joints, "CJMX" joint-to-matrix
//           bytes, "CRMP" remap bytes, "CLOC" locator joints, "CLYR" layers,
//           "CSUB" sub-model part numbers, "CVTB" variant-table bytes. A
//           section cut short is dropped (the scene has no skeleton). Then,
//           each optional and in this order (a file may end before either):
//           "CJNM" joint names, one 32-bit name offset per joint (0: no
//           name); "CMSL" material slots, per material description its slot
//           byte (body, head, hat and so on; 0 none) and flag byte (bit 1:
//           the flagged variant). An optional chunk cut short drops both;
//           chunks after them are not read.
// The file around the body: the body's length (32) first; after the body a
// file of version 6 or below holds one more 32-bit word; then the DDS data
// of every present texture-set entry, in entry order.
//
// The reader checks each tag, that every count fits in the bytes left, that
// the name table ends with a NUL and that light arrays are whole lights;
// references between arrays are the build's to check.
#pragma once

#include "davade/qocore/qomem.h"

#include <cstdint>

struct QoBufReader;
struct QoScene;
struct QoSceneDesc;

// Reads the body into the description (its arrays over the allocator).
// Returns 1, or 0 on any fault (the arrays read so far stay in the
// description for QoSceneDescFree).
int32_t QoSceneReadBody(QoBufReader* reader, QoSceneDesc* description,
                        const QoAllocator* allocator);

// Reads the body and builds the scene, both into the arena [*cursor, end):
// the scene, or null (nothing outside the arena is written).
QoScene* QoSceneLoad(QoBufReader* reader, uintptr_t* cursor, uintptr_t end);
