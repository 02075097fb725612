// Anim sets, their animation entries and the definitions' references to
// them, as far as their editor properties read and write them. Strings are
// pooled copies of the character system's data pool (CharSysStrDup).
#pragma once

#include <cstdint>

#include "davade/qocore/qolist.h"
#include "dovidaz/Resource/ResourceLoader.h"

class CharDef;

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

class CharAnimSet {
public:
    // Binds the set once: marks it bound. Its entries bind with the sets'
    // own loading.
    void Bind();

    char* name = nullptr;
    uint8_t bound = 0;
};

class CharAnimEntry : public CSListLink<CharAnimEntry> {
public:
    char* action = nullptr;
    char* subAction = nullptr;
    uint8_t packedMasks[kCharAnimPackedVariants] = {};
    uint8_t packedMask = 0;
    uint8_t flags = kCharAnimEntryCycle;
};

// A definition's reference to an anim set: the set's resource while it is
// loaded, else the set's name, kept until the set can be found.
class CharAnimSetRef : public CSListLink<CharAnimSetRef> {
public:
    CharAnimSetRef() = default;
    ~CharAnimSetRef();
    CharAnimSetRef(const CharAnimSetRef&) = delete;
    CharAnimSetRef& operator=(const CharAnimSetRef&) = delete;

    // The set held: the loaded object of the held resource when it is a
    // project-file resource; null otherwise.
    CharAnimSet* LoadedSet() const;
    // Lets go of the set held (or the pending name) and keeps a copy of name
    // as the pending name (none for null), until the set is looked up.
    void Rename(const char* newName);
    // Binds the reference again by name: a loaded set is let go of, keeping
    // its name as the pending name; then the set of the pending name is
    // looked up in the owner's cache, and once loaded the pending name goes.
    void Resolve();

    CharDef* owner = nullptr;
    char* pendingName = nullptr;
    ResourceEntryPtr set;
};
