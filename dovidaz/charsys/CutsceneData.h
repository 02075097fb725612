// Cutscene data: the loaded block of one cutscene's animated nodes, effect
// items, second-table records, name tracks, characters and curves, and its
// preparation after loading.
//
// The block is kept as loaded. Every section reference, name word and
// animation reference in it is a 32-bit byte offset from the block's start
// (0: none) and is resolved on access; the preparation checks each one, and
// every count and index, against the block before anything reads it, and
// rewrites name words that count from the string table into block offsets.
// What loading resolves to machine pointers (scenes, the bound specials, the
// data copies of the double buffer, the curve links) lives in the
// CutsceneData record beside the block, never in it.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstddef>
#include <cstdint>

struct QoScene;
struct QoSceneSpecialEntry;

// A bump block: carving aligns the cursor and refuses to pass the end.
struct CutsceneBump {
    uintptr_t cursor;
    uintptr_t end;
};
// Carves size bytes aligned to align (a power of two), zeroed; null when
// they do not fit (the cursor is then left as it was).
void* CutsceneBump_Take(CutsceneBump* bump, size_t size, size_t align);

// ---- The block's layout (little-endian) -----------------------------------

// Bytes 0 to 99 are the file's header proper; the player's own words follow
// from byte 100. Every block reference of the header is stored as the
// block's build-time address (base + its offset in the block); loading turns
// it into a block offset, checked against the block (CutsceneData_Relocate),
// and clears base. The references inside the tables are block offsets.
struct CutsceneHeader {
    int32_t version;          // 0: only the low byte counts in the comparisons with 5 and 7
    uint32_t base;            // 4: the build-time address of the block, 0 once relocated
    float frameCount;         // 8
    uint32_t names;           // 12: name table
    uint32_t camera;          // 16: camera block
    uint32_t tracks;          // 20: track block (the node table)
    uint32_t actors;          // 24: actor slot block
    uint32_t objects;         // 28: object block (the item table)
    uint32_t extra;           // 32
    uint32_t lights;          // 36
    uint32_t base2;           // 40: version 2 on: a second build-time base
    uint32_t fileName;        // 44: kept in the record (CutsceneData::fileName)
    uint32_t partBuffers[2];  // 48
    uint8_t dataFlags;        // 56: kCutsceneDataBuffers..
    uint8_t spare57[3];
    uint32_t partSize;  // 60
    uint8_t partCount;  // 64
    uint8_t spare65[3];
    uint32_t scene;         // 68: kept in the record
    uint32_t scripts;       // 72
    uint32_t residentSize;  // 76
    uint32_t spare80;
    uint32_t targetMap;  // 84: kept in the record (CutsceneData::sceneItems)
    uint32_t totalSize;  // 88: version 10 on: the bytes loaded
    float speed;         // 92: frames per second, version 10 on above low byte 7; else 0
    uint32_t events;     // 96: event track
    // The player's words.
    uint32_t stateWord;  // 100: the player's
    uint32_t strings;    // 104: the string table (names count from it, base - 1)
    uint32_t words;      // 108: word table
    uint32_t records;    // 112: second table
    uint32_t box;        // 116: six floats, minimum and maximum corner
    uint32_t curves;     // 120: version 3 on: curve table
    uint32_t resource;   // 124: a resource word
    uint8_t endless;     // 128: versions 2 to 9 with flag bit 0: not 0 is endless
    uint8_t spare129;
    uint16_t endFrame;       // 130: version 10 on
    uint8_t playerBytes[3];  // 132: cleared by CutsceneData_ResetNodeBytes
    uint8_t spare135;
};
static_assert(sizeof(CutsceneHeader) == 136);
static_assert(offsetof(CutsceneHeader, dataFlags) == 56 &&
              offsetof(CutsceneHeader, partCount) == 64 &&
              offsetof(CutsceneHeader, residentSize) == 76 &&
              offsetof(CutsceneHeader, targetMap) == 84 && offsetof(CutsceneHeader, events) == 96);

// The actor slot block: slot array and count.
struct CutsceneActorBlockRec {
    uint32_t slots;
    uint16_t count;
    uint16_t spare;
};
static_assert(sizeof(CutsceneActorBlockRec) == 8);

// dataFlags.
enum : uint8_t {
    kCutsceneDataBuffers = 0x01,     // version 2 on: streamed, the two part buffers the instance's
    kCutsceneDataAnimated = 0x02,    // carried by the double buffer
    kCutsceneDataTriggerBox = 0x04,  // has a trigger box
    kCutsceneDataFlag3 = 0x08,       // kept whole with no second relocation; not stepped
};

struct CutsceneWordTableRec {
    uint32_t count;
    uint32_t entries;      // count 32-bit words
    uint32_t resource[4];  // [0], [1] from version 5
};
static_assert(sizeof(CutsceneWordTableRec) == 24);

// A table header of 16-bit count and array offset (nodes, records, curves).
struct CutsceneTableRec {
    uint16_t count;
    uint16_t spare;
    uint32_t array;
};
static_assert(sizeof(CutsceneTableRec) == 8);

enum : uint8_t {
    kCutsceneNodeVisible = 0x01,
    kCutsceneNodeMoved = 0x02,  // moved by the node's animation
    kCutsceneNodeBound = 0x04,
    kCutsceneNodeHook3 = 0x08,
    kCutsceneNodeMode2 = 0x10,
};
constexpr uint8_t kCutsceneNoItem = 255;

struct CutsceneNodeRec {
    QoMtx rest;           // 0
    uint32_t name;        // 64
    uint32_t scene;       // 68: a scene word for the scene look-up
    uint32_t special;     // 72: 1-based entry of the scene's special table, 0 none
    uint32_t anim;        // 76: sampled or keyed animation
    uint32_t visibility;  // 80: key track of byte values
    uint8_t flags;        // 84
    uint8_t state;        // 85: the player's; bit 1 cleared by CutsceneData_ResetNodeBytes
    uint8_t itemCount;    // 86
    uint8_t firstItem;    // 87: index into the item array, 255 none
    uint8_t itemIndex;    // 88: the first item as authored
    uint8_t state2;       // 89: the player's; cleared by CutsceneData_ResetNodeBytes
    uint8_t spare[2];
};
static_assert(sizeof(CutsceneNodeRec) == 92);

enum : uint8_t {
    kCutsceneRecordHooked = 0x02,
};
struct CutsceneRecordRec {
    QoMtx matrix;          // 0
    uint32_t name;         // 64
    uint32_t resource[3];  // 68
    uint32_t spare0;       // 80
    uint8_t firstItem;     // 84
    uint8_t flags;         // 85
    uint8_t spare1[2];
    int32_t value;  // 88
    uint32_t spare2[2];
};
static_assert(sizeof(CutsceneRecordRec) == 100);

struct CutsceneItemTableRec {
    uint8_t count;
    uint8_t kindCount;
    uint16_t spare;
    uint32_t items;  // count item records
    uint32_t kinds;  // kindCount kind entries
};
static_assert(sizeof(CutsceneItemTableRec) == 12);

enum : uint8_t {
    kCutsceneItemOffset = 0x04,   // offset by the node object's position
    kCutsceneItemDefault = 0x08,  // on without animation
    kCutsceneItemOneShot = 0x10,
    kCutsceneItemTracked = 0x20,
};
struct CutsceneItemRec {
    QoMtx base;         // 0
    uint32_t anim;      // 64
    uint32_t resource;  // 68
    float strength;     // 72: the default strength
    uint32_t spare0[3];
    uint8_t flags;      // 88
    uint8_t kind;       // 89: index into the kind table
    uint8_t reference;  // 90
    uint8_t spare1;
    uint32_t spare2[2];
};
static_assert(sizeof(CutsceneItemRec) == 100);

enum : uint32_t {
    kCutsceneKindParticle = 0x01,
    kCutsceneKindRegistered = 0x02,
    kCutsceneKindHooked = 0x04,
    kCutsceneKindScene = 0x08,
    kCutsceneKindHandle = 0x10,
};
constexpr uint16_t kCutsceneNoId = 0xFFFF;
struct CutsceneKindRec {
    uint32_t name;
    uint32_t flags;
    uint16_t id;  // resolved at binding, 0xFFFF none
    uint16_t spare;
};
static_assert(sizeof(CutsceneKindRec) == 12);

struct CutsceneNameTableRec {
    uint32_t count;
    uint32_t array;
};
struct CutsceneNameRec {
    int16_t index;  // in the scene instance table, -1 none
    uint16_t spare;
    uint32_t name;
    uint32_t anim;  // key track of byte values
};
static_assert(sizeof(CutsceneNameRec) == 12);

// An actor slot: the track (node) the actor plays, and the slot's flags.
enum : uint8_t {
    kCutsceneSlotModel = 0x02,  // played by a character model, not a game character
};
struct CutsceneActorSlot {
    uint8_t slot;  // 0: the track
    uint8_t slotFlags;
    uint8_t hasLink;
    uint8_t linkIndex;  // an object of the object block, 255 none
    uint32_t resource;  // 4
    uint32_t words[2];  // 8
    uint32_t link;      // 16: with hasLink, the object the actor carries (255 none)
    uint8_t spare[80];
};
static_assert(sizeof(CutsceneActorSlot) == 100);

struct CutsceneCurveRec {
    uint32_t key;
    uint32_t words[8];
    uint32_t refs[2];  // animations
};
static_assert(sizeof(CutsceneCurveRec) == 44);

// A key track of byte values: count, count float times (ascending), count
// value bytes.
struct CutsceneTrackRec {
    uint16_t count;
    uint16_t spare;
};

// The camera block: the cameras, the switch keys (ascending frames) that
// change the current camera, the frame aspect (0: 16/9) and the camera
// animation: a table of node animations, one per channel, read as a node's
// (translation channels 0 to 2, turn 3 to 5), the record's translation added.
struct CutsceneCameraBlockRec {
    uint16_t count;
    int16_t initial;   // the camera current at the start, -1 none
    uint32_t cameras;  // count records: 80 bytes below version 10, 128 from it
    uint16_t switchCount;
    uint16_t spare;
    uint32_t switches;  // switchCount CutsceneCameraSwitchRec
    float aspect;
    uint32_t anims;  // CutsceneCameraAnimsRec, 0 none
    uint16_t eventCount;
    uint16_t spare2;
    uint32_t events;  // eventCount CutsceneCameraEventRec, in frame order
    // Key track of byte values: per frame an entry of the target map (the
    // object the camera looks at), 0 none.
    uint32_t targetTrack;
};
static_assert(sizeof(CutsceneCameraBlockRec) == 36);
// A camera switch event: once passed, its camera blends from the event's
// rotation to its own over |blend| frames (a negative blend: back again).
struct CutsceneCameraEventRec {
    float frame;
    int16_t camera;
    uint16_t spare;
    float blend;
    float rotation[4];  // a unit quaternion
};
static_assert(sizeof(CutsceneCameraEventRec) == 28);
struct CutsceneCameraSwitchRec {
    float frame;
    int16_t camera;  // -1 none
    uint16_t spare;
};
struct CutsceneCameraAnimsRec {
    uint16_t count;
    uint16_t spare;
    uint32_t array;  // count animation offsets
};
// A camera record: the matrix, then these bytes.
enum : uint32_t {
    kCutsceneCameraFlags = 64,      // bit 0 animated
    kCutsceneCameraChannel = 66,    // 16 bits
    kCutsceneCameraFocal = 68,      // float, 0: 35
    kCutsceneCameraFocus = 72,      // float
    kCutsceneCameraLens = 76,       // below version 10: the one lens word
    kCutsceneCameraAperture2 = 76,  // version 10 on
    kCutsceneCameraAperture1 = 80,  // version 10 on
    kCutsceneCameraFitMode = 84,    // byte, version 10 on
    kCutsceneCameraRecordOld = 80,  // record bytes below version 10
    kCutsceneCameraRecord = 128,    // from version 10
};
constexpr uint8_t kCutsceneCameraAnimated = 0x01;

// ---- The prepared record ----------------------------------------------------

// A node's bound special: {scene, entry, instance} and the entry's index in
// the scene's special table (-1 none).
struct CutsceneNodeBinding {
    QoScene* scene;
    QoSceneSpecialEntry* entry;
    void* instance;
    int32_t index;
};

struct CutsceneData {
    uint8_t* bytes;
    uint32_t size;
    int32_t version;
    // Counts and array offsets, checked at preparation.
    uint32_t wordCount, wordArray;
    uint32_t nodeCount, nodeArray;
    uint32_t recordCount, recordArray;
    uint32_t itemCount, itemArray;
    uint32_t kindCount, kindArray;
    uint32_t nameCount, nameArray;
    uint32_t characterCount, characterArray;
    uint32_t curveCount, curveArray;
    CutsceneNodeBinding* bindings;    // nodeCount entries
    const CutsceneData** curveLinks;  // curveCount entries
    int32_t* curveLinkIndex;          // the linked entry, -1 none
    uint16_t* sceneItems;             // CutsceneData_CollectSceneItems
    int32_t sceneItemCount;
    QoScene* scene;  // stored by CutsceneInst_Bind (version 2 on)
    QoScene* secondScene;
    CutsceneData* buffers[2];  // the loader's two copies for the double buffer
    void** actorModels;        // characterCount entries: the model bound to each actor slot
    // The camera block, checked (count 0: none).
    uint32_t cameraCount, cameraArray, cameraStride;
    uint32_t switchCount, switchArray;
    uint32_t cameraAnimCount, cameraAnimArray;
    uint32_t cameraEventCount, cameraEventArray;
    uint32_t cameraTargetTrack;
    int32_t initialCamera;  // -1 none
    float aspect;           // 16/9 when the data gives 0
    // Bytes from the block's start to the end of what its load kept (the
    // block, this record, its side tables); 0 when not loaded as one unit.
    uint32_t keptSize;
    // A file streamed in parts: the copy of its name, the part buffers
    // (partBufferSize bytes each, the second null with one buffer) and the
    // number of parts (the first is the file itself). Null and 0 otherwise.
    char* fileName;
    uint8_t* partBuffers[2];
    uint32_t partBufferSize;
    uint8_t partCount;
    // The relocation deltas: load address - base, and the second (0 when
    // the data is kept whole or older than version 2).
    intptr_t delta, delta2;
};

// Record accessors (the record must be prepared; i must be below the count).
inline CutsceneHeader* CutsceneData_Header(const CutsceneData* d) {
    return reinterpret_cast<CutsceneHeader*>(d->bytes);
}
inline CutsceneNodeRec* CutsceneData_Node(const CutsceneData* d, uint32_t i) {
    return reinterpret_cast<CutsceneNodeRec*>(d->bytes + d->nodeArray) + i;
}
inline CutsceneItemRec* CutsceneData_Item(const CutsceneData* d, uint32_t i) {
    return reinterpret_cast<CutsceneItemRec*>(d->bytes + d->itemArray) + i;
}
inline CutsceneKindRec* CutsceneData_Kind(const CutsceneData* d, uint32_t i) {
    return reinterpret_cast<CutsceneKindRec*>(d->bytes + d->kindArray) + i;
}
inline CutsceneRecordRec* CutsceneData_Record(const CutsceneData* d, uint32_t i) {
    return reinterpret_cast<CutsceneRecordRec*>(d->bytes + d->recordArray) + i;
}
inline CutsceneNameRec* CutsceneData_Name(const CutsceneData* d, uint32_t i) {
    return reinterpret_cast<CutsceneNameRec*>(d->bytes + d->nameArray) + i;
}
inline CutsceneActorSlot* CutsceneData_Character(const CutsceneData* d, uint32_t i) {
    return reinterpret_cast<CutsceneActorSlot*>(d->bytes + d->characterArray) + i;
}
inline CutsceneCurveRec* CutsceneData_Curve(const CutsceneData* d, uint32_t i) {
    return reinterpret_cast<CutsceneCurveRec*>(d->bytes + d->curveArray) + i;
}
// The object an actor slot carries (bound: its linkIndex), null none.
inline CutsceneItemRec* CutsceneData_ActorLink(const CutsceneData* d, const CutsceneActorSlot* s) {
    return s->linkIndex < d->itemCount ? CutsceneData_Item(d, s->linkIndex) : nullptr;
}
// The word table, null without one.
CutsceneWordTableRec* CutsceneData_WordTable(const CutsceneData* d);
// A prepared name word's text, null for 0.
const char* CutsceneData_String(const CutsceneData* d, uint32_t word);
// A checked animation reference: the animation, null for 0.
const void* CutsceneData_Anim(const CutsceneData* d, uint32_t offset);
// The bounding box (six floats), null without one.
const float* CutsceneData_Box(const CutsceneData* d);
// The kind entry of an item, null when the item table has no kinds.
CutsceneKindRec* CutsceneData_ItemKind(const CutsceneData* d, const CutsceneItemRec* item);

// ---- Preparation -------------------------------------------------------------

// Look-ups of the cutscene system: a resource word (word, context, switch, 0)
// to its resolved word (0 stays 0), and a scene word to its scene. Used only
// when a context is given; unset, words are kept and scenes stay null.
using CutsceneResourceLookup = uint32_t (*)(uint32_t word, void* context, int32_t namesInBlock,
                                            int32_t zero);
using CutsceneSceneLookup = QoScene* (*)(uint32_t word, void* context);
void CutsceneData_SetLookups(CutsceneResourceLookup resource, CutsceneSceneLookup scene);

// Prepares a loaded block of size bytes (4-aligned) in place: the record and
// its side tables are carved from the bump block; the header's references
// are relocated (CutsceneData_Relocate, the second delta 0 for data kept
// whole), version 10 on records the size in totalSize, speed is cleared
// below version 10 or up to low byte 7; the Fix steps below run in order, then the scene items are
// collected and the node bytes reset. Names count from the block when namesInBlock is set, else
// from the string table. Null, reported, when anything in the block falls outside it or the bump
// block has no room: a refused block makes no instance.
CutsceneData* CutsceneData_Prepare(void* block, size_t size, CutsceneBump* bump, void* context,
                                   int32_t namesInBlock);

// Reads the file whole into the region [*cursor, end) at a 16-byte boundary
// (a file larger than the room is refused, never cut) and prepares it there,
// the record and side tables following the block; *cursor ends after them.
// Null, the cursor unchanged, when the file is missing, empty, does not fit
// or is refused.
//
// A file streamed in parts (version 2 on, flag bit 0 without bit 3, at least
// two parts of a given size) that is not to be kept whole also keeps its
// part buffers (the largest part plus 1024 bytes each: two, one when
// Cutscene_PartBuffering is not 0) and a copy of its name after its record;
// the whole file stays, so that its first part plays again after the later
// ones have passed through the buffers.
CutsceneData* CutsceneData_Load(const char* fileName, uintptr_t* cursor, uintptr_t end,
                                int32_t keepWhole = 0);
// The part-buffering setting: 0 two part buffers, else one.
extern int32_t Cutscene_PartBuffering;
// The file of part n (1 to 99) of a streamed file: the number in place of
// the name's dot, then the extension ("intro.cu2", 2: "intro2.cu2"). False
// when the name has no extension or the result does not fit.
bool CutsceneData_PartName(const char* fileName, int32_t part, char* out, size_t size);

// The steps of the preparation (each false, reported, on a refusal).
bool CutsceneData_FixWordTable(CutsceneData* d, void* context, int32_t namesInBlock);
bool CutsceneData_FixNodes(CutsceneData* d, void* context, int32_t namesInBlock);
bool CutsceneData_FixRecords(CutsceneData* d, void* context, int32_t namesInBlock);
bool CutsceneData_FixItems(CutsceneData* d, void* context, int32_t namesInBlock);
bool CutsceneData_FixNameTable(CutsceneData* d, void* context, int32_t namesInBlock);
bool CutsceneData_FixCurves(CutsceneData* d, void* context, int32_t namesInBlock);
bool CutsceneData_FixCamera(CutsceneData* d);

// Camera records and switch keys of a prepared record (i below the count).
inline const uint8_t* CutsceneData_Camera(const CutsceneData* d, uint32_t i) {
    return d->bytes + d->cameraArray + size_t(i) * d->cameraStride;
}
inline const CutsceneCameraSwitchRec* CutsceneData_CameraSwitch(const CutsceneData* d, uint32_t i) {
    return reinterpret_cast<const CutsceneCameraSwitchRec*>(d->bytes + d->switchArray) + i;
}
inline const CutsceneCameraEventRec* CutsceneData_CameraEvent(const CutsceneData* d, uint32_t i) {
    return reinterpret_cast<const CutsceneCameraEventRec*>(d->bytes + d->cameraEventArray) + i;
}
// The animation offset of a camera channel, 0 outside the table or without one.
uint32_t CutsceneData_CameraAnim(const CutsceneData* d, uint32_t channel);

// Shift 0: turns the header's block references from build-time addresses
// into block offsets (base subtracted), each checked to lie in the block
// past the header (false, reported, and nothing changed otherwise); stores
// the deltas and clears base. Shift 1: the block was moved by secondDelta
// bytes: the record follows it (the offsets hold).
bool CutsceneData_Relocate(CutsceneData* d, intptr_t secondDelta, int32_t shift);

// For versions above 2 on both sides: each curve of d links to the curve of
// other with the same key word (none when other has none).
void CutsceneData_LinkCurves(CutsceneData* d, const CutsceneData* other);
// From version 5 with items: the indices of the items whose kind has flag 8,
// carved from the bump block (2-aligned). False when it has no room.
bool CutsceneData_CollectSceneItems(CutsceneData* d, CutsceneBump* bump);
// Clears the three player bytes of the header and, per node, bit 1 of its
// state byte and its second state byte (the authored flag byte is kept).
void CutsceneData_ResetNodeBytes(CutsceneData* d);
// Copies the matrix of the first second-table record of that name (case
// ignored); false when none.
bool CutsceneData_FindRecordMatrix(const CutsceneData* d, const char* name, QoMtx* out);
// Copies the non-zero resource words of items, nodes (scene word when not 0,
// special word always) and records, the name table's animations, the word
// table's resource words (version 5 on) and the header's resource word from
// source to target, two copies of the same data. Nothing when their sizes or
// tables' counts differ (a name track's animation is an offset into the
// block, valid in a copy of the same size only).
void CutsceneData_CopyResources(CutsceneData* target, const CutsceneData* source);

// The end frame: the stored end frame from version 10, else frame count - 1.
float CutsceneData_EndFrame(const CutsceneData* d);
// Versions 2 to 9 with flag bit 0 and a non-zero endless byte.
bool CutsceneData_IsEndless(const CutsceneData* d);

// ---- Moving and compacting ---------------------------------------------------

// Moves a loaded unit (keptSize bytes from the block) to the cursor's next
// 16-byte boundary (the record's alignment) and relocates it there: the
// record's own pointers into the unit follow it. Returns the moved record
// (the old address is no longer valid) and moves the cursor past it; null,
// nothing moved, for data not loaded as one unit or a null cursor.
CutsceneData* CutsceneData_Move(CutsceneData* data, uintptr_t* cursor);

// The word written over the version of a dead block.
constexpr int32_t kCutsceneDataDead = 0x44454144;  // "DEAD"

// A registered data block of a compactable arena: flag bit 0 in use.
enum : uint32_t { kCutsceneEntryInUse = 0x1 };
struct CutsceneDataEntry {
    CutsceneData* data;
    uint32_t key;
    uint32_t flags;
};
struct CutsceneDataArena {
    uintptr_t start, cursor, end;
    CutsceneDataEntry* entries;
    int32_t count;
    // The game's registration and drop hooks (either may be null).
    void (*recreate)(CutsceneDataEntry* entry);
    void (*drop)(CutsceneDataEntry* entry);
};
// Tidies the arena after frees: blocks of entries no longer in use that no
// entry in use shares are freed (CutsceneData_Free) and marked dead
// ("DEAD" over their version), their entries left without data; every
// instance of the running list is destroyed; the live blocks, lowest address
// first, move down to the arena's start one after another, each entry
// following its block; then every entry with data is handed to the
// registration hook and every other to the drop hook. The cursor ends after
// the last block kept.
void CutsceneData_Compact(CutsceneDataArena* arena);

void CutsceneDataResetForTests();
