// Anim sets, their animation entries and the definitions' references to
// them, as far as their editor properties read and write them. Strings are
// pooled copies of the character system's data pool (CharSysStrDup).
#pragma once

#include <cstdint>

#include "davade/qocore/qolist.h"
#include "davade/qocore/qolisttemplate.h"
#include "dovidaz/Resource/ResourceLoader.h"
#include "dovidaz/Serialise/EdType.h"
#include "dovidaz/charsys/CharSysParams.h"

class CharAnimAppData;
class CharAnimState;
class CharAnimTrigger;
class CharAttachmentAnim;
class RagDollState;
class CharDef;
class CharSysProjectFile;
class ResourceCache;

// Flag bits of an animation entry.
enum : uint8_t {
    kCharAnimEntryNoBlendShapeBlend = 0x01,
    kCharAnimEntryLoaded = 0x02,
    kCharAnimEntrySpeedMultiply = 0x04,
    kCharAnimEntryCycle = 0x08,
    kCharAnimEntryPlayBackwards = 0x10,
    kCharAnimEntryMatchCycles = 0x20,
    kCharAnimEntryResetLayersOnExit = 0x40,
};

// The masks of pak kinds an entry's files are packed into: one per file
// variant (animation, blend-shape, and two further ones) and one for the
// whole entry; 7-bit values.
constexpr int32_t kCharAnimPackedVariants = 4;

// The kinds of archive an anim set's animation files may be packed into, in
// mask-bit order.
struct CharAnimPakKind {
    const char* name;
    const char* suffix;
};
constexpr int32_t kCharAnimPakKindCount = 7;
inline constexpr CharAnimPakKind kCharAnimPakKinds[kCharAnimPakKindCount] = {
    {"PC AN3", "_an3_pc.pak"},   {"PS3 AN3", "_an3_ps3.pak"}, {"360 AN3", "_an3_360.pak"},
    {"WII AN3", "_an3_wii.pak"}, {"BSA", "_bsa.pak"},         {"CBS", "_cbs.pak"},
    {"RAN", "_ran.pak"},
};

class CharAnimEntry;

// An anim set: a named collection of animation entries in the data pool.
class CharAnimSet : public CharSysPooled {
public:
    // The strings are copied from the parameters (none without); the pak
    // name starts as a copy of the name. A named set names its file record:
    // file "folder\name.as" ("name.as" without a folder) with every space
    // turned into '_', object name a copy of the name.
    CharAnimSet(const CharAnimSetParams* params, CharSysProjectFile* file, ResourceCache* cache);
    CharAnimSet() = default;
    // First every reference holding the set lets go of it, keeping the
    // set's name pending; then frees the strings and deletes the entries.
    virtual ~CharAnimSet();
    CharAnimSet(const CharAnimSet&) = delete;
    CharAnimSet& operator=(const CharAnimSet&) = delete;

    // Binds the set once: binds its entries (which mark the archives the set
    // needs) and locates its animation archive among the loaded archives.
    void Bind();
    // Takes one use; the first use loads every entry's animations from the
    // set's archives. Runs under the character system's lock.
    void Load();
    // Drops one use (nothing at 0, also with force); the last use, or force,
    // unloads every entry and leaves the count at 0.
    void Unload(bool force);
    // While in use: unloads every entry and loads them again, keeping the
    // use count.
    void Reload();

    int32_t attributes = 0;
    char* name = nullptr;
    CharSysProjectFile* projectFile = nullptr;
    ResourceCache* cache = nullptr;
    char* folder = nullptr;
    char* pakName = nullptr;
    CSListHeader<CharAnimEntry> entries;
    int32_t pakChecksums[kCharAnimPakKindCount] = {};
    uint8_t bound = 0;
    // Where the set's archive lies among the loaded archives (QoPakLocate);
    // -1 when it was not found. Character model loading orders sets by it.
    int64_t pakLocator = -1;
    int32_t useCount = 0;
    CMList<CharDef*> users;  // the definitions referring to the set
    uint8_t needsAnimPak = 0;
    uint8_t needsBlendShapePak = 0;

private:
    // The first-use work of Load: every entry not loaded yet loads, with the
    // set's archives held meanwhile.
    void LoadEntries();
};

// Every anim set, in creation order.
extern CMList<CharAnimSet*> g_charAnimSetList;

// An animation entry of a set; frame values are half floats.
class CharAnimEntry : public CSListLink<CharAnimEntry>, public CharSysPooled {
public:
    // Action, sub action and files from the parameters (the sub action and
    // both files take the parameters' animation file).
    CharAnimEntry(const CharAnimEntryParams* params, CharAnimSet* set);
    CharAnimEntry() = default;
    // Frees the strings, deletes the attachment animations and the game
    // data (through its class interface) and releases both animations.
    virtual ~CharAnimEntry();
    CharAnimEntry(const CharAnimEntry&) = delete;
    CharAnimEntry& operator=(const CharAnimEntry&) = delete;

    float speedFrameRate = 0.0f;
    char* action = nullptr;
    char* subAction = nullptr;
    float runVelocity[3] = {};
    uint16_t frameRate = 0x4F80;  // 30
    uint16_t blendIn = 0x3266;    // 0.2
    uint16_t blendOut = 0x3266;
    uint16_t lockFrame = 0xBC00;  // -1
    uint16_t loopFrame = 0x3C00;  // 1
    uint16_t entryFrame = 0x3C00;
    uint16_t exitFrame = 0xBC00;
    CharAnimSet* owner = nullptr;
    char* animFile = nullptr;
    char* blendShapeFile = nullptr;
    CMList<CharAttachmentAnim*> attachmentAnims;
    CharTerrainParams terrain;
    uint8_t packedMasks[kCharAnimPackedVariants] = {};
    uint8_t packedMask = 0;
    uint8_t looseMasks[kCharAnimPackedVariants] = {};
    uint8_t looseMask = 0;
    EdClassObjectValue gameData = {};
    // The game data object when it is of the installed anim game-data class;
    // null otherwise (a file may name any class there).
    CharAnimAppData* GameData() const;
    CMPackedList<RagDollState*> ragDollStates;  // "Rag Doll", in creation order
    CMPackedList<CharAnimTrigger*> triggers;    // "Triggers", in list order
    ResourceEntryPtr anim;                      // AnimResource of the animation file
    ResourceEntryPtr blendShapeAnim;            // AnimResource of the blend-shape file

    void Bind();
    // The per-entry work of the set's load (when not loaded yet).
    void Load();
    void LoadAnims();
    void Unload();
    // The smaller of loop and entry frame; exit frame minus that.
    float GetStartFrame() const;
    float GetLength() const;
    // How far a frame lies through the clip: (frame - start) / length, 1 for
    // a clip whose length is not positive.
    float GetProgress(float frame) const;
    // The loaded animation data of the two handles; null when empty or of
    // another kind.
    void* GetAnim() const;
    void* GetBlendShapeAnim() const;
    // Both of them, and the playback time: length minus time when the entry
    // plays backwards.
    float GetAnimData(void** animOut, void** blendShapeAnimOut, float time) const;

    // ---- Triggers
    // Fires each trigger in list order over the window from..to; trigger i
    // keeps its fired bit in bit i mod 32 of the mask.
    void FireTriggers(void* ownerWord, CharAnimState* state, float from, float to, bool wrapped,
                      uint32_t* firedMask);
    void LoadTriggerResources();
    void ReleaseTriggerResources();
    // The bind step of the triggers: "Effect" triggers carrying the layers
    // payload are removed (marking the owner set's attributes bit 0), the
    // others resolve their type and payload.
    void BindTriggers();
    // The older single-range triggers become ranges, once (span: the loaded
    // animation's frame span).
    void ConvertLegacyTriggerRanges(float span);

    // ---- Attachment animations --------------------------------------------
    // The first attachment animation whose name hash equals hash, or null.
    CharAttachmentAnim* FindAttachmentAnim(uint32_t hash) const;
    // LoadAnims and ReleaseAnims of every attachment animation.
    void LoadAttachmentAnims();
    void ReleaseAttachmentAnims();

    uint8_t flags = kCharAnimEntryCycle;
    int16_t actionId = -1;
    uint8_t trackRoot = 1;
    uint8_t trackRootRot = 1;
    uint8_t cycleCount = 1;
};

// A definition's reference to an anim set: the set's resource while it is
// loaded, else the set's name, kept until the set can be found.
class CharAnimSetRef : public CSListLink<CharAnimSetRef>, public CharSysPooled {
public:
    CharAnimSetRef() = default;
    // A reference of the owner: with parameters naming a set other than
    // "New..." (without regard to case), that set by name; otherwise, with a
    // new set name, a new set made in the new set folder. A set that is not
    // loaded leaves its name pending.
    CharAnimSetRef(const CharAnimSetRefParams* params, CharDef* def);
    // Lets go of the set (the owner leaves its users).
    ~CharAnimSetRef();
    CharAnimSetRef(const CharAnimSetRef&) = delete;
    CharAnimSetRef& operator=(const CharAnimSetRef&) = delete;

    // The set held: the loaded object of the held resource when it is an
    // anim set; null otherwise.
    CharAnimSet* LoadedSet() const;
    // Lets go of the set held (or the pending name), then looks the set of
    // the new name up in the owner's cache: a loaded one takes the owner
    // among its users, else the name stays pending (none for null).
    void Rename(const char* newName);
    // Binds the reference again by name: a loaded set is let go of, keeping
    // its name as the pending name; then the set of the pending name is
    // looked up in the owner's cache, and once loaded the pending name goes
    // and the owner joins the set's users.
    void Resolve();
    // Lets go of a loaded set, keeping its name as the pending name.
    void Detach();

    CharDef* owner = nullptr;
    char* pendingName = nullptr;
    ResourceEntryPtr set;
};
