// Positional sound lists: groups of sounds tied to named scene specials,
// read from a level's (or a level set's) ".sfx" file into paged slots, and
// the emitters that play them as the specials show, hide and animate.
//
// ".sfx" files are outside input: a file that ends early is refused (its
// slot freed and the arena cursor restored), groups past kSfxGroupsMax are
// cut, sounds past kSfxSoundsMax are cut, name lengths below 0 or above
// kSfxNameSize are refused, and an emitter times at most kSfxEmitterTimes
// sounds of its group.
//
// Lists load on the level loader's job while the main thread plays and frees
// others: the slot table and the emitter pool are taken and given back under
// one lock, and a slot is seen (SpecialSfx_Slot, SpecialSfx_CollectIds) only
// once its list has been read whole.
#pragma once

#include "davade/qo3d/qonamedinst.h"
#include "dovidaz/Sound/SoundSample.h"

#include <cstdint>

class ZuboSpecial;
struct QoScene;
struct WorldInfo;

constexpr int32_t kSfxSlots = 24;
constexpr int32_t kSfxGroupsMax = 140;
constexpr int32_t kSfxSoundsMax = 160;
constexpr int32_t kSfxNameSize = 16;
constexpr int32_t kSfxVersionMax = 5;
constexpr int32_t kSfxEmitterTimes = 15;

// Sound flag bits.
constexpr uint8_t kSfxSoundFired = 0x01;
constexpr uint8_t kSfxSoundLoops = 0x02;  // from the sound table, never the file
constexpr uint8_t kSfxSoundForwards = 0x04;
constexpr uint8_t kSfxSoundBackwards = 0x08;
constexpr uint8_t kSfxSoundWhileVisible = 0x10;  // clear: while hidden
constexpr uint8_t kSfxSoundAlways = 0x20;        // plays even when the object does not ask
constexpr uint8_t kSfxSoundUnresolved = 0x40;

struct SpecialSfxSound {
    float timeA;
    uint8_t flags;
    int16_t engineId;  // -1 when not in the sound table
    float timeB;
    char name[kSfxNameSize + 1];  // kept from version 4 on
    SpecialSfxSound* next;
    SoundHandle handle;  // the sound it plays
};

struct SpecialSfxGroup {
    uint8_t flags;  // low four bits from the file
    uint8_t soundCount;
    uint8_t state;
    QoHSpecial special;  // empty when the scene lacks it
    SpecialSfxSound* first;
};

struct SpecialSfxSlot {
    int32_t index;
    const void* key;
    QoScene* scene;
    SpecialSfxGroup* groups;  // room for kSfxGroupsMax
    SpecialSfxSound* sounds;  // room for kSfxSoundsMax
    int32_t groupCount;
    int32_t soundCount;
};

// An emitter: a group bound to a level object.
struct SpecialSfxEmitter {
    SpecialSfxEmitter* next;
    uint8_t flags;  // kSfxEmitterWasLooping
    SpecialSfxGroup* group;
    ZuboSpecial* object;
    float lastTimes[kSfxEmitterTimes];
};
constexpr uint8_t kSfxEmitterWasLooping = 0x02;

// Takes a free slot, carves its arrays from the arena and reads
// "<baseName>.sfx" into it. Null when no slot is free (arena untouched) or
// the file is missing, of another version, or ends early (slot freed,
// cursor restored).
SpecialSfxSlot* LoadSpecialSfxFile_Paged(const char* baseName, const void* key, QoScene* scene,
                                         uintptr_t* cursor, uintptr_t* end);
// The same over `size` bytes of memory (the stream's memory source).
SpecialSfxSlot* SpecialSfx_LoadMemory(const void* data, int64_t size, const void* key,
                                      QoScene* scene, uintptr_t* cursor, uintptr_t* end);
void SpecialSfx_FreeByKey(const void* key);
// Frees the slot *slotRef names and clears the reference.
void SpecialSfx_FreeForResource(SpecialSfxSlot** slotRef);
// The slot of that index when it is in use, else null.
SpecialSfxSlot* SpecialSfx_Slot(int32_t index);

// A list of engine sound ids.
struct SfxIdList;
// Appends the engine id of every sound of every used slot (-1 skipped, each
// once) to the list; `count` (may be null) the ids appended.
void SpecialSfx_CollectIds(SfxIdList* list, int32_t* count);

// The world's emitters.
void SpecialSfx_BuildEmitters(WorldInfo* world);
void SpecialSfx_Update(WorldInfo* world);
void SpecialSfx_FreeEmitters(WorldInfo* world);
void SpecialSfx_FreeDetached(WorldInfo* world);

// 1 when the object's animation plays backwards, 0 forwards, -1 when
// stopped or without animation.
int32_t Special_AnimDirection(const ZuboSpecial* object);

void ObjectSfxResetForTests();
