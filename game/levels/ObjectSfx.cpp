#include "game/levels/ObjectSfx.h"

#include "davade/qo3d/qoinsthandle.h"
#include "davade/qofile/qofile.h"
#include "dovidaz/Serialise/BinFileSlots.h"
#include "dovidaz/Sound/SoundInterface.h"
#include "game/characters/SfxIdList.h"
#include "game/flow/gameflow.h"
#include "game/gizmos/LevelProp.h"
#include "game/interactions/GameSfx.h"
#include "game/levels/LevelBorrow.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

struct SfxSlotEntry {
    SpecialSfxSlot slot;
    bool used;
    bool ready;  // its list is read whole: the main thread may use it
};
constinit SfxSlotEntry SfxSlots[kSfxSlots] = {};

constexpr int32_t kSfxEmittersMax = 512;
constinit SpecialSfxEmitter SfxEmitterPool[kSfxEmittersMax] = {};
constinit SpecialSfxEmitter* SfxEmitterFree = nullptr;
constinit bool SfxEmitterPoolReady = false;
// The slot table and the emitter pool are shared by the level loader (a
// background job) and the main thread: taken and given back under this lock.
constinit std::mutex g_objectSfxLock;

SpecialSfxEmitter* SpecialSfx_takeEmitter() {
    std::lock_guard<std::mutex> hold(g_objectSfxLock);
    if (!SfxEmitterPoolReady) {
        for (int32_t i = kSfxEmittersMax - 1; i >= 0; --i) {
            SfxEmitterPool[i].next = SfxEmitterFree;
            SfxEmitterFree = &SfxEmitterPool[i];
        }
        SfxEmitterPoolReady = true;
    }
    SpecialSfxEmitter* e = SfxEmitterFree;
    if (e) {
        SfxEmitterFree = e->next;
        *e = SpecialSfxEmitter{};
    }
    return e;
}

void SpecialSfx_giveEmitter(SpecialSfxEmitter* e) {
    std::lock_guard<std::mutex> hold(g_objectSfxLock);
    e->next = SfxEmitterFree;
    SfxEmitterFree = e;
}

// The stream reads with a byte budget: the bytes the source holds. A read
// that would pass it marks the whole read as failed (the stream itself would
// give zeros).
struct SfxReader {
    int64_t left;
    bool failed = false;

    bool Take(int64_t n) {
        if (failed || n < 0 || n > left) {
            failed = true;
            return false;
        }
        left -= n;
        return true;
    }
    int32_t Int() { return Take(4) ? BinFileReadInt() : 0; }
    int16_t Short() { return Take(2) ? BinFileReadShort() : int16_t(0); }
    uint8_t Byte() { return Take(1) ? BinFileReadByte() : uint8_t(0); }
    float Float() { return Take(4) ? BinFileReadFloat() : 0.0f; }
    // A name: int16 length (0 .. kSfxNameSize), then its bytes, into out
    // (terminated). A bad length fails the read.
    bool Name(char (&out)[kSfxNameSize + 1]) {
        const int16_t length = Short();
        if (failed || length < 0 || length > kSfxNameSize) {
            failed = true;
            return false;
        }
        out[0] = 0;
        if (!Take(length))
            return false;
        BinFileRead(out, length);
        out[length] = 0;
        return true;
    }
};

int32_t SpecialSfx_findSample(const char* name) {
    return g_soundInterface && name && name[0] ? g_soundInterface->FindSample(name) : -1;
}

// Looks the sound up in the sound table: its id, the loop bit from the
// sample, the unresolved bit when it is not there.
void SpecialSfx_resolve(SpecialSfxSound* sound, const char* name) {
    const int32_t id = SpecialSfx_findSample(name);
    sound->flags &= uint8_t(~(kSfxSoundLoops | kSfxSoundUnresolved));
    if (id < 0 || id > INT16_MAX) {
        sound->engineId = -1;
        sound->flags |= kSfxSoundUnresolved;
        return;
    }
    sound->engineId = int16_t(id);
    if (g_soundInterface->GetSampleTopBit(id) == 1)
        sound->flags |= kSfxSoundLoops;
}

// Reads an open stream of `size` bytes into the slot; false for a bad
// version, a bad name length or a stream that ends early.
bool SpecialSfx_readStream(SpecialSfxSlot* slot, int64_t size) {
    SfxReader in{size};
    const int32_t version = in.Int();
    if (in.failed || version < 0 || version > kSfxVersionMax)
        return false;
    int32_t declared = in.Int();
    in.Int();  // not used
    if (in.failed || declared < 0)
        return false;
    // More groups than the array holds count as that many: the file is read
    // as holding only those.
    if (declared > kSfxGroupsMax)
        declared = kSfxGroupsMax;
    // Each group takes at least three bytes: a count beyond what the file
    // holds is a file that ends early.
    if (int64_t(declared) * 3 > in.left)
        return false;
    std::vector<uint8_t> counts(size_t(declared), 0);
    slot->groupCount = 0;
    slot->soundCount = 0;
    for (int32_t g = 0; g < declared; ++g) {
        char name[kSfxNameSize + 1];
        if (!in.Name(name))
            return false;
        counts[size_t(g)] = in.Byte();
        const uint8_t flags = version >= 2 ? in.Byte() : uint8_t(0);
        if (in.failed)
            return false;
        SpecialSfxGroup& group = slot->groups[g];
        group = SpecialSfxGroup{};
        group.flags = flags & 0x0F;
        if (!QoSpecialFind(slot->scene, &group.special, name))
            QoSpecialClear(&group.special);
        slot->groupCount = g + 1;
    }
    for (int32_t g = 0; g < declared; ++g) {
        SpecialSfxGroup* group = &slot->groups[g];
        SpecialSfxSound* last = nullptr;
        for (int32_t s = 0; s < counts[size_t(g)]; ++s) {
            char name[kSfxNameSize + 1];
            if (!in.Name(name))
                return false;
            uint8_t flags = in.Byte();
            const float timeB = in.Float();
            const float timeA = in.Float();
            if (in.failed)
                return false;
            if (slot->soundCount >= kSfxSoundsMax)
                continue;  // sounds past the array are cut
            SpecialSfxSound* sound = &slot->sounds[slot->soundCount++];
            *sound = SpecialSfxSound{};
            flags &= uint8_t(~(kSfxSoundFired | kSfxSoundUnresolved));
            sound->flags = flags;
            sound->timeA = timeA;
            sound->timeB = timeB;
            if (version >= 4)
                std::memcpy(sound->name, name, sizeof name);
            SpecialSfx_resolve(sound, name);
            if (last)
                last->next = sound;
            else
                group->first = sound;
            last = sound;
            group->soundCount++;
        }
    }
    // The second lookup: names kept from version 4 on.
    for (int32_t i = 0; version >= 4 && i < slot->soundCount; ++i)
        if (slot->sounds[i].flags & kSfxSoundUnresolved)
            SpecialSfx_resolve(&slot->sounds[i], slot->sounds[i].name);
    return true;
}

void SpecialSfx_freeSlot(int32_t index) {
    std::lock_guard<std::mutex> hold(g_objectSfxLock);
    if (index >= 0 && index < kSfxSlots)
        SfxSlots[index] = SfxSlotEntry{};
}

// Carves `bytes` (aligned to 8) from the arena; null when they do not fit.
void* SpecialSfx_carve(uintptr_t* cursor, uintptr_t end, size_t bytes) {
    const uintptr_t at = (*cursor + 7) & ~uintptr_t(7);
    if (at < *cursor || at > end || end - at < bytes)
        return nullptr;
    *cursor = at + bytes;
    return reinterpret_cast<void*>(at);
}

// A free slot with its arrays carved from the arena; null (arena untouched)
// when there is none or no room.
SpecialSfxSlot* SpecialSfx_takeSlot(const void* key, QoScene* scene, uintptr_t* cursor,
                                    uintptr_t end) {
    std::lock_guard<std::mutex> hold(g_objectSfxLock);
    for (int32_t i = 0; i < kSfxSlots; ++i) {
        if (SfxSlots[i].used)
            continue;
        const uintptr_t start = *cursor;
        auto* groups = static_cast<SpecialSfxGroup*>(
            SpecialSfx_carve(cursor, end, sizeof(SpecialSfxGroup) * kSfxGroupsMax));
        auto* sounds = groups ? static_cast<SpecialSfxSound*>(SpecialSfx_carve(
                                    cursor, end, sizeof(SpecialSfxSound) * kSfxSoundsMax))
                              : nullptr;
        if (!sounds) {
            *cursor = start;
            return nullptr;
        }
        SfxSlots[i].used = true;
        SfxSlots[i].ready = false;
        SfxSlots[i].slot = SpecialSfxSlot{i, key, scene, groups, sounds, 0, 0};
        return &SfxSlots[i].slot;
    }
    return nullptr;
}

// Reads a positional sound list of `size` bytes into a new slot: from the
// memory at data when given, else from the file; null (the slot freed, the
// arena given back) when there is no slot or the list does not read.
SpecialSfxSlot* SpecialSfx_load(const char* file, const void* data, int64_t size, const void* key,
                                QoScene* scene, uintptr_t* cursor, uintptr_t end) {
    const uintptr_t start = *cursor;
    SpecialSfxSlot* slot = SpecialSfx_takeSlot(key, scene, cursor, end);
    if (!slot)
        return nullptr;
    bool ok = false;
    if (size > 0) {
        BinFileSetNextSource(data ? kBinFileSourceMemory : kBinFileSourceFile);
        if (data)
            BinFileSetMemory(const_cast<void*>(data), size);
        if (BinFileOpen(data ? "memory" : file, kBinFileRead)) {
            ok = SpecialSfx_readStream(slot, size);
            BinFileClose();
        }
        BinFileSetNextSource(kBinFileSourceNone);
    }
    if (!ok) {
        SpecialSfx_freeSlot(slot->index);
        *cursor = start;
        return nullptr;
    }
    std::lock_guard<std::mutex> hold(g_objectSfxLock);
    SfxSlots[slot->index].ready = true;
    return slot;
}

}  // namespace

SpecialSfxSlot* LoadSpecialSfxFile_Paged(const char* baseName, const void* key, QoScene* scene,
                                         uintptr_t* cursor, uintptr_t* end) {
    if (!baseName || !cursor || !end)
        return nullptr;
    char file[160];
    const int32_t n = std::snprintf(file, sizeof file, "%s.sfx", baseName);
    if (n < 0 || n >= int32_t(sizeof file))
        return nullptr;
    return SpecialSfx_load(file, nullptr, QoFileSize(file), key, scene, cursor, *end);
}

SpecialSfxSlot* SpecialSfx_LoadMemory(const void* data, int64_t size, const void* key,
                                      QoScene* scene, uintptr_t* cursor, uintptr_t* end) {
    if (!cursor || !end || (!data && size > 0) || size < 0)
        return nullptr;
    return SpecialSfx_load(nullptr, data, size, key, scene, cursor, *end);
}

void SpecialSfx_FreeByKey(const void* key) {
    std::lock_guard<std::mutex> hold(g_objectSfxLock);
    for (SfxSlotEntry& entry : SfxSlots)
        if (entry.used && entry.slot.key == key)
            entry = SfxSlotEntry{};
}

void SpecialSfx_FreeForResource(SpecialSfxSlot** slotRef) {
    if (!slotRef || !*slotRef)
        return;
    const int32_t index = (*slotRef)->index;
    if (index >= 0 && index < kSfxSlots && &SfxSlots[index].slot == *slotRef)
        SpecialSfx_freeSlot(index);
    *slotRef = nullptr;
}

SpecialSfxSlot* SpecialSfx_Slot(int32_t index) {
    std::lock_guard<std::mutex> hold(g_objectSfxLock);
    return index >= 0 && index < kSfxSlots && SfxSlots[index].ready ? &SfxSlots[index].slot
                                                                    : nullptr;
}

void SpecialSfx_CollectIds(SfxIdList* list, int32_t* count) {
    int32_t added = 0;
    std::lock_guard<std::mutex> hold(g_objectSfxLock);
    for (const SfxSlotEntry& entry : SfxSlots) {
        if (!entry.ready)
            continue;
        for (int32_t i = 0; i < entry.slot.soundCount; ++i) {
            const int32_t id = entry.slot.sounds[i].engineId;
            if (id < 0 || !list)
                continue;
            const int32_t before = list->count;
            IdList_AddUnique(list, id);
            added += list->count - before;
        }
    }
    if (count)
        *count = added;
}

// ---- Emitters --------------------------------------------------------------------

namespace {

void SpecialSfx_startTimes(SpecialSfxEmitter* e) {
    const SpecialSfxSound* first = e->group ? e->group->first : nullptr;
    if (!first || (first->flags & kSfxSoundLoops))
        return;
    for (float& t : e->lastTimes)
        t = first->timeA;
}

// Appends an emitter for every group of the slot whose special is the
// object's.
void SpecialSfx_bindObject(WorldInfo* world, SpecialSfxSlot* slot, ZuboSpecial* object,
                           SpecialSfxEmitter**& tail) {
    const QoHSpecial* handle = object ? object->GetHandle() : nullptr;
    if (!slot || !handle || !QoSpecialExists(handle))
        return;
    for (int32_t g = 0; g < slot->groupCount; ++g) {
        SpecialSfxGroup* group = &slot->groups[g];
        if (!QoSpecialIsSame(&group->special, handle))
            continue;
        SpecialSfxEmitter* e = SpecialSfx_takeEmitter();
        if (!e)
            return;
        e->group = group;
        e->object = object;
        SpecialSfx_startTimes(e);
        *tail = e;
        tail = &e->next;
    }
    (void)world;
}

void SpecialSfx_bindList(WorldInfo* world, SpecialSfxSlot* slot, ZuboSpecialList* list,
                         SpecialSfxEmitter**& tail) {
    // A copy made from a definition shares its definition's handle and may
    // be deleted at any time (a set or a placement letting it go): only the
    // scene specials' own objects carry emitters.
    for (ZuboSpecial* s = list ? list->Head() : nullptr; s; s = s->Next())
        if (!s->definition)
            SpecialSfx_bindObject(world, slot, s, tail);
}

// The object asks for all its sounds while it carries the marked flag.
bool SpecialSfx_asksAll(const ZuboSpecial* object) {
    return (object->flags & kZuboSpecialMatrixSaved) != 0;
}

void SpecialSfx_play(SpecialSfxSound* sound, const ZuboSpecial* object) {
    if (sound->engineId < 0)
        return;
    QoVec at{};
    object->GetScenePosition(&at);
    Sfx_PlayEngineEx(sound->engineId, &at, &sound->handle, 0);
}

// Plays the sound once each time its condition becomes true (the fired bit
// remembers that it played).
void SpecialSfx_playWhile(SpecialSfxSound* sound, const ZuboSpecial* object, bool condition) {
    if (!condition) {
        sound->flags &= uint8_t(~kSfxSoundFired);
        return;
    }
    if (sound->flags & kSfxSoundFired)
        return;
    sound->flags |= kSfxSoundFired;
    SpecialSfx_play(sound, object);
}

void SpecialSfx_updateStill(SpecialSfxEmitter* e, bool visible) {
    for (SpecialSfxSound* s = e->group->first; s; s = s->next) {
        const bool asked = SpecialSfx_asksAll(e->object) || (s->flags & kSfxSoundAlways);
        const bool wantsVisible = (s->flags & kSfxSoundWhileVisible) != 0;
        SpecialSfx_playWhile(s, e->object, asked && wantsVisible == visible);
    }
}

void SpecialSfx_updateAnimated(SpecialSfxEmitter* e, const QoSceneTrack* anim) {
    const float now = anim->time;
    const float length = e->object->GetAnimLength();
    const int32_t direction = Special_AnimDirection(e->object);
    int32_t k = 0;
    for (SpecialSfxSound* s = e->group->first; s && k < kSfxEmitterTimes; s = s->next, ++k) {
        const float t = s->timeB + 1.0f;
        float& last = e->lastTimes[k];
        const bool forwards = s->flags & kSfxSoundForwards;
        const bool backwards = s->flags & kSfxSoundBackwards;
        if (s->flags & kSfxSoundLoops) {
            const bool allowed = direction == 0   ? forwards
                                 : direction == 1 ? backwards
                                                  : forwards && backwards;
            SpecialSfx_playWhile(s, e->object, allowed && t <= now && now <= s->timeA);
            continue;
        }
        bool play = false;
        if (forwards && backwards)
            play = (last < t && now >= t) || (last > t && now <= t);
        else if (forwards)
            play = (last < t && now >= t) || (last == 0.0f && t == 1.0f);
        else if (backwards)
            play = (last > t && now <= t) || (length == last && last == t);
        if (play)
            SpecialSfx_play(s, e->object);
        last = now;
    }
}

void SpecialSfx_updateStopped(SpecialSfxEmitter* e, const QoSceneTrack* anim) {
    const bool beforeEnd = anim->time < e->object->GetAnimLength();
    int32_t k = 0;
    for (SpecialSfxSound* s = e->group->first; s; s = s->next, ++k) {
        s->flags &= uint8_t(~kSfxSoundFired);
        if (beforeEnd && !(s->flags & kSfxSoundLoops) && k < kSfxEmitterTimes)
            e->lastTimes[k] = 0.0f;
    }
    e->flags &= uint8_t(~kSfxEmitterWasLooping);
}

}  // namespace

void SpecialSfx_BuildEmitters(WorldInfo* world) {
    if (!world)
        return;
    SpecialSfx_FreeEmitters(world);
    SpecialSfxEmitter** tail = &world->sfxEmitters;
    SpecialSfx_bindList(world, world->sfxSlot, static_cast<ZuboSpecialList*>(world->specialList),
                        tail);
    // The specials of the level's sets use their set's own list.
    auto* sets = static_cast<ZuboSetCollection*>(world->zuboSets);
    for (ZuboSetNode* n = sets ? sets->sets.Head() : nullptr; n; n = n->Next())
        if (n->set)
            SpecialSfx_bindList(world, n->set->sfx, n->set->specials, tail);
}

void SpecialSfx_Update(WorldInfo* world) {
    for (SpecialSfxEmitter* e = world ? world->sfxEmitters : nullptr; e; e = e->next) {
        if (!e->object || !e->group || !QoSpecialExists(&e->group->special))
            continue;
        const QoSceneTrack* anim = e->object->GetAnimInstance();
        const bool visible = QoSpecialIsVisible(&e->group->special) != 0;
        if (!anim) {
            SpecialSfx_updateStill(e, visible);
            continue;
        }
        const bool loops = (anim->flags & kQoTrackLoop) != 0;
        const bool wasLooping = (e->flags & kSfxEmitterWasLooping) != 0;
        if (loops || wasLooping) {
            if (visible)
                SpecialSfx_updateAnimated(e, anim);
            if (loops)
                e->flags |= kSfxEmitterWasLooping;
            else
                e->flags &= uint8_t(~kSfxEmitterWasLooping);
            continue;
        }
        SpecialSfx_updateStopped(e, anim);
    }
}

void SpecialSfx_FreeEmitters(WorldInfo* world) {
    if (!world)
        return;
    SpecialSfxEmitter* e = world->sfxEmitters;
    while (e) {
        SpecialSfxEmitter* next = e->next;
        SpecialSfx_giveEmitter(e);
        e = next;
    }
    world->sfxEmitters = nullptr;
}

void SpecialSfx_FreeDetached(WorldInfo* world) {
    if (!world)
        return;
    SpecialSfxEmitter** link = &world->sfxEmitters;
    while (SpecialSfxEmitter* e = *link) {
        const QoHSpecial* handle = e->object ? e->object->GetHandle() : nullptr;
        if (handle && QoSpecialGetInstance(handle)) {
            link = &e->next;
            continue;
        }
        *link = e->next;
        SpecialSfx_giveEmitter(e);
    }
}

int32_t Special_AnimDirection(const ZuboSpecial* object) {
    const QoSceneTrack* anim = object ? object->GetAnimInstance() : nullptr;
    if (!anim || !(anim->flags & kQoTrackPlaying) || anim->rate == 0.0f)
        return -1;
    return anim->rate < 0.0f ? 1 : 0;
}

void ObjectSfxResetForTests() {
    for (SfxSlotEntry& entry : SfxSlots)
        entry = SfxSlotEntry{};
    SfxEmitterFree = nullptr;
    SfxEmitterPoolReady = false;
}
