/*
 * Holds the sample table, starts and steers sounds through handles, and keeps the bit set of
 * sample files that should be in memory. PlaySample resolves the group, lays falloffs and override
 * over a copy of the record, has the factory make an object and notes it in a slot; later calls
 * reach it through SoundInterfaceSlot, which compares serials. Level settings gather in pending
 * fields until the enter-level event makes them active. Update rebuilds the wanted set from
 * baseResident and the saved "LevelBits". The constructor sets g_soundInterface, but the sample
 * tables exist only after Init.
 */
#include "dovidaz/Sound/SoundInterface.h"

#include "davade/qocore/qosoundevent.h"
#include "davade/qocore/qostr.h"
#include "davade/qocore/qostrhash.h"
#include "davade/qofile/qoheap.h"
#include "davade/qomath/qorand.h"
#include "davade/qomath/qotypes.h"
#include "davade/qosound/qosoundengine.h"
#include "davade/qosound/qosoundfile.h"
#include "davade/qosound/qosoundstreams.h"
#include "dovidaz/Framework/GameFramework.h"
#include "dovidaz/Sound/SoundInternal.h"
#include "physics/collision/pholmdebug.h"

#include <strings.h>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

SoundInterface* g_soundInterface = nullptr;
SoundHandle g_soundNullHandle = {};

namespace {

constinit QoMemHeap* g_soundInterfaceHeap = nullptr;
constinit SoundObjectFactory g_soundInterfaceFactory = nullptr;

// The loader's sample buffers come from the "sfx_samples" heap when it
// exists, else from the C heap.
bool SoundInterfaceInHeap(const void* block) {
    const QoMemHeap* heap = g_soundInterfaceHeap;
    auto* p = static_cast<const uint8_t*>(block);
    return heap && p >= heap->start && p < heap->start + heap->size;
}

void* SoundInterfaceSampleAlloc(uint32_t size, uint32_t alignment) {
    if (alignment < 16)
        alignment = 16;
    if (g_soundInterfaceHeap)
        return QoMemHeapAllocAligned(g_soundInterfaceHeap, size, alignment, 0);
    // aligned_alloc wants a multiple of the alignment: 100 bytes at 16 become 112, and 0 bytes
    // become one full unit. The mask works only for powers of two.
    const size_t rounded = (size_t(size) + alignment - 1) & ~size_t(alignment - 1);
    return std::aligned_alloc(alignment, rounded ? rounded : alignment);
}

void SoundInterfaceSampleFree(void* block, uint32_t) {
    if (!block)
        return;
    // The address tells which of the two sources a block came from. The test knows only the
    // current heap, so its blocks have to come back before CreateSampleHeap drops or replaces it.
    if (SoundInterfaceInHeap(block))
        QoMemHeapFree(g_soundInterfaceHeap, block);
    else
        std::free(block);
}

// The slot a live handle names, else null.
SoundHandleSlot* SoundInterfaceSlot(const SoundHandle* handle) {
    SoundInterface* si = g_soundInterface;
    if (!si || !handle || handle->serial == 0 || handle->index >= kSoundHandleSlots)
        return nullptr;
    SoundHandleSlot& slot = si->handles[handle->index];
    // A slot is used again for later sounds; the serial tells them apart. A handle kept past its
    // sound finds another serial or no object and counts as dead.
    return slot.serial == handle->serial && slot.object ? &slot : nullptr;
}

// Truncation held to the int range.
void SoundInterfaceTakeFalloff(SoundSample* copy, const SoundFalloff& d) {
    // Only a higher precedence replaces, and then all four values together; at equal precedence
    // the copy keeps its own.
    if (d.precedence > copy->precedence) {
        copy->nearDist = d.nearDist;
        copy->farDist = d.farDist;
        copy->falloff = d.model;
        copy->precedence = d.precedence;
    }
}

void SoundInterfaceFreeOverrides(SampleOverride** table) {
    for (int32_t i = 0; i < kSoundSampleMax; ++i) {
        SoundPoolDelete(table[i]);
        table[i] = nullptr;
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Pool helpers

// The pool frees a block of fewer than 8 bytes as 8 but allocates only the
// bytes asked: blocks of ours are never smaller than 8, so a free matches its
// allocation. Blocks are aligned for the pointers the sound records hold.
static int32_t SoundPoolSize(int32_t size) { return size < 8 ? 8 : size; }

void* SoundPoolAlloc(int32_t size) {
    if (!g_frameworkPool || size <= 0)
        return nullptr;
    void* block = g_frameworkPool->AllocMem(SoundPoolSize(size), int32_t(alignof(void*)), "Sound");
    if (block)
        std::memset(block, 0, size_t(size));
    return block;
}

void SoundPoolFree(void* block, int32_t size) {
    if (block && g_frameworkPool)
        g_frameworkPool->FreeMem(block, SoundPoolSize(size), false);
}

char* SoundPoolStrDup(const char* text) {
    if (!text)
        return nullptr;
    const int32_t length = int32_t(std::strlen(text));
    auto* copy = static_cast<char*>(SoundPoolAlloc(length + 1));
    if (copy)
        std::memcpy(copy, text, size_t(length) + 1);
    return copy;
}

void SoundPoolStrFree(char* text) {
    // The size is worked out from the text again, so a copied string must keep its length:
    // "explosion" was allocated as 10 bytes, but cut to 3 letters it would be returned as 8.
    if (text)
        SoundPoolFree(text, int32_t(std::strlen(text)) + 1);
}

// ---------------------------------------------------------------------------
// Lifetime

SoundInterface::SoundInterface() : SoundInterfaceThing(0x1, 0x1) {
    if (QoSoundSwitches.audio || QoSoundSwitches.audioLog)
        LoadAudioLogConfig();
    QoSoundLoaderSetAllocator(SoundInterfaceSampleAlloc, SoundInterfaceSampleFree);
    SoundSequenceSeedRandom(kSoundSequenceSeed);
    // From here on the free functions reach this object, though the tables stay null until Init;
    // FindSample and AddSample test for that.
    g_soundInterface = this;
}

SoundInterface::~SoundInterface() {
    // If another interface has taken the global over, it is left alone.
    if (g_soundInterface == this)
        g_soundInterface = nullptr;
    while (SoundUsedSet* set = usedSets.Head()) {
        usedSets.Remove(set);
        SoundPoolDelete(set);
    }
    SoundInterfaceFreeOverrides(pendingOverrides);
    SoundInterfaceFreeOverrides(activeOverrides);
    SoundPoolDelete(levelFalloff);
    levelFalloff = nullptr;
    if (samples) {
        for (int32_t i = 0; i < sampleCount; ++i)
            SoundPoolStrFree(const_cast<char*>(samples[i].name));
        // The table is withdrawn before its memory goes. The names went first, while the records
        // could still be read.
        SoundSampleTableSet(nullptr, 0);
        SoundPoolFree(samples, int32_t(kSoundSampleMax * sizeof(SoundSample)));
    }
    SoundPoolFree(buckets, int32_t(kSoundHashBuckets * sizeof(int16_t)));
    samples = nullptr;
    buckets = nullptr;
    // The player's tracks live in the music block: it forgets them first.
    musicPlayer.bank = nullptr;
    musicPlayer.tracks = nullptr;
    musicPlayer.trackCount = 0;
    musicPlayer.startPoints = nullptr;
    SoundPoolFree(musicBlock, kSoundMusicBlockBytes);
    musicBlock = nullptr;
    // The loader keeps its hooks: samples it still holds go back through them.
    if (g_gameFramework)
        g_gameFramework->RemoveEventListener(this);
}

bool SoundInterface::Init() {
    eventMask = 0x4200;
    if (g_gameFramework)
        g_gameFramework->AddEventListener(this);
    buckets = static_cast<int16_t*>(SoundPoolAlloc(int32_t(kSoundHashBuckets * sizeof(int16_t))));
    samples =
        static_cast<SoundSample*>(SoundPoolAlloc(int32_t(kSoundSampleMax * sizeof(SoundSample))));
    // Both or neither: a half-built pair is given back, and SoundPoolFree ignores the null one.
    // The listener stays registered until the destructor.
    if (!buckets || !samples) {
        SoundPoolFree(buckets, int32_t(kSoundHashBuckets * sizeof(int16_t)));
        SoundPoolFree(samples, int32_t(kSoundSampleMax * sizeof(SoundSample)));
        buckets = nullptr;
        samples = nullptr;
        return false;
    }
    // Records past the sample count stay unplayable: no file, no group.
    for (int32_t i = 0; i < kSoundSampleMax; ++i)
        new (&samples[i]) SoundSample{};
    SoundSampleTableSet(samples, kSoundSampleMax);
    BuildHashTable();
    // -1 ends a chain. The zeros from the pool would make each empty bucket point at sample 0.
    for (int32_t i = 0; i < kSoundHashBuckets; ++i)
        buckets[i] = -1;
    return true;
}

int SoundInterface::OnThingEvent(int32_t eventId, FrameworkEventData*) {
    switch (eventId) {
        case kFrameworkEventEnterLevel:
            SoundAudioLogLine("##################\n");
            SoundAudioLogLine("# Entering Level!\n");
            SoundAudioLogLine("##################\n");
            if (!pendingLevelRead)
                break;  // a level entered again keeps its settings
            pendingLevelRead = 0;
            levelVolumeScale = pendingVolumeScale;
            levelNearScale = pendingNearScale;
            levelFarScale = pendingFarScale;
            // Back to 1, so that a next level which sets no scale does not inherit this one's.
            pendingVolumeScale = pendingNearScale = pendingFarScale = 1.0f;
            for (int32_t i = 0; i < kSoundSampleMax; ++i) {
                // An override the new one replaces goes back to the pool.
                if (activeOverrides[i] && activeOverrides[i] != pendingOverrides[i])
                    SoundPoolDelete(activeOverrides[i]);
                // Ownership moves with the pointer. The whole table is replaced, also by null, so
                // no override of the level before stays in force.
                activeOverrides[i] = pendingOverrides[i];
                pendingOverrides[i] = nullptr;
            }
            break;
        case kFrameworkEventExitLevel:
            SoundAudioLogLine("##################\n");
            SoundAudioLogLine("# Exiting Level!\n");
            SoundAudioLogLine("##################\n");
            break;
        default:
            break;
    }
    return 1;
}

int SoundInterface::OnListenerEvent(int32_t eventId, FrameworkEventData*) {
    switch (eventId) {
        case kFrameworkEventLevelFreed:
            // Drops what is active and leaves the pending settings alone, so those of a level read
            // before this event survive it.
            SoundPoolDelete(levelFalloff);
            levelFalloff = nullptr;
            SoundInterfaceFreeOverrides(activeOverrides);
            levelVolumeScale = levelNearScale = levelFarScale = 1.0f;
            break;
        case kFrameworkEventGameTick:
            QoSoundEventsUpdate();
            break;
        default:
            break;
    }
    return 1;
}

void SoundInterface::Update(int32_t, ThingUpdateData* data) {
    QoMusicUpdate(&musicPlayer, data ? data->frameTime : 0.0f);
    QoSoundEventManager* m = QoSoundEventManager::Get();
    if (m && !QoSoundIsOff())
        m->Update(audioConfigLoaded);
    // Comes after the manager's update, so marks made since the last call are still in place when
    // that runs. A mark from MarkSampleUsed lasts only until here, unless it was saved under
    // "LevelBits", which is merged back.
    std::memcpy(wanted, baseResident, sizeof wanted);
    MergeUsedSet("LevelBits");
}

void SoundInterface::Render(int32_t, FrameworkEventData*) {
    char line[256];
    if (QoSoundSwitches.drawMemory && g_soundInterfaceHeap) {
        const QoMemHeap* heap = g_soundInterfaceHeap;
        const float mb = 1.0f / float(1 << 20);
        std::snprintf(line, sizeof line, "SoundMem Used: %.2f/%.2fMB     Remaining : %.2fMB",
                      double(float(heap->bytesInUse) * mb), double(float(heap->size) * mb),
                      double(float(heap->bytesFree) * mb));
        PholmDebugScreenText(30.0f, 30.0f, line, 1.0f, 0xFF196719u);
        // One bar for each started 256 KB: 600 KB in use draws three, one unit apart.
        for (uint32_t used = 0; used < heap->bytesInUse; used += (1u << 18))
            PholmDebugScreenText(30.0f + float(used >> 18), 45.0f, "|", 1.0f, 0xFF196719u);
    }
    QoSoundEventManager* m = QoSoundEventManager::Get();
    if (QoSoundSwitches.renderStreams && m) {
        for (int32_t n = 0; n < m->streamCount; ++n) {
            const QoMusicTrack* track = nullptr;
            for (const QoMusicSlot& slot : musicPlayer.slots)
                if (slot.streamIndex == n && slot.Current())
                    track = slot.Current();
            SoundStreamLine(line, int32_t(sizeof line), n, track ? track->name : "",
                            m->streams[n].state.load());
            PholmDebugScreenText(30.0f, 60.0f + 15.0f * float(n), line, 1.0f, 0xFF196719u);
        }
    }
}

int32_t SoundStreamLine(char* out, int32_t capacity, int32_t index, const char* name,
                        int32_t state) {
    static constexpr const char* kStates[] = {"(IDLE)", "(PLAYING)", "(BUSY)", "(PAUSED)"};
    const char* text = state >= 0 && state < 4 ? kStates[state] : "(UNKNOWN)";
    if (!out || capacity <= 0)
        return 0;
    const int n =
        std::snprintf(out, size_t(capacity), "Stream %d : %s %s", index, name ? name : "", text);
    // snprintf returns the full length even when it cuts, so the result is held to what was
    // written: capacity - 1 at most, without the terminator.
    return n < 0 ? 0 : n < capacity ? n : capacity - 1;
}

// ---------------------------------------------------------------------------
// Samples

int32_t SoundInterface::FindSample(const char* name) {
    if (!name || !samples || !buckets)
        return -1;
    // Needs the same hash and the same low 8 bits as AddSample, or nothing would be found. Chains
    // start with the newest sample, so a repeated name gives the later one.
    int32_t i = buckets[SoundHashStringUpper(name) & 0xFF];
    // A chain never holds more samples than the table.
    for (int32_t steps = 0; i >= 0 && i < sampleCount && steps < sampleCount; ++steps) {
        if (samples[i].name && strncasecmp(samples[i].name, name, 32) == 0)
            return i;
        i = samples[i].next;
    }
    SoundAudioLogLine("Sample Not in Audio.cfg: %s\n", name);
    return -1;
}

int32_t SoundInterface::FindSampleN(const char* name, int32_t n) {
    if (!name || !samples || n <= 0)
        return -1;
    // A hash of the start of a name says nothing about the whole, so the table is scanned. The
    // lowest index wins: "exp" with n 3 finds the first sample beginning with those letters.
    for (int32_t i = 0; i < sampleCount; ++i)
        if (samples[i].name && strncasecmp(samples[i].name, name, size_t(n)) == 0)
            return i;
    SoundAudioLogLine("Sample Not in Audio.cfg: %s\n", name);
    return -1;
}

SoundSample* SoundInterface::GetSample(int32_t index) {
    // Null for an index out of range; other methods here rely on that instead of testing the index
    // themselves.
    return samples && index >= 0 && index < sampleCount ? &samples[index] : nullptr;
}

const char* SoundInterface::GetSampleName(int32_t index) {
    const SoundSample* s = GetSample(index);
    return s ? s->name : nullptr;
}

int32_t SoundInterface::GetSampleTopBit(int32_t index) {
    const SoundSample* s = GetSample(index);
    // It is the loop flag that is read: 1 for a looping sample, 0 for one without the flag, -1 for
    // a bad index.
    return s ? (s->flags & kSoundSampleLoop ? 1 : 0) : -1;
}

int32_t SoundInterface::IsSampleResident(int32_t index) {
    const SoundSample* s = GetSample(index);
    QoSoundEventManager* m = QoSoundEventManager::Get();
    if (!s || !m)
        return 0;
    const QoSoundSample* file = m->Sample(s->FileId());
    return file && (file->flags & kQoSampleLoaded) ? 1 : 0;
}

void SoundInterface::StopOneShots() { QoSoundStopOneShots(); }

// ---------------------------------------------------------------------------
// Playing

void SoundInterface::PlaySample(int32_t index, const float* position, SoundHandle* handle,
                                float volume, float pitch, int32_t spawnTag, int32_t userData) {
    if (index < 0 || index >= kSoundSampleMax)
        return;
    const SoundSample* record = GetSample(index);
    if (!record)
        return;
    // The lead's own file id has to be in range even if its group then picks another member.
    const int32_t fileId = record->FileId();
    if (fileId < 0 || fileId >= kSoundSampleMax || QoSoundIsOff())
        return;
    // The shared null handle is left out, or each play through it would only move the sound it
    // last started.
    if (handle && handle != &g_soundNullHandle && handle->IsValid()) {
        UpdateSound(handle, position, volume, pitch);
        return;
    }
    // Cast to unsigned, a group of -1 becomes 4294967295 and fails the test, so one compare covers
    // both ends.
    if (uint32_t(record->group) < uint32_t(kSampleSequenceMax)) {
        index = SequenceResolveSample(&groups, index);
        record = GetSample(index);
        if (!record)
            return;
    }
    SoundSample* chosen = &samples[index];
    // Pitch 0 stands for the file's own rate. It is written to the table, so later plays skip the
    // search; without a known file it stays 0.
    if (chosen->pitch == 0)
        if (QoSoundEventManager* m = QoSoundEventManager::Get())
            if (const QoSoundSample* file = m->Sample(chosen->FileId()))
                chosen->pitch = file->rate;

    // The layering works on this copy, so one play's settings do not reach the table. Global comes
    // first, then level, then override; each takes over the distances only with a higher
    // precedence.
    SoundSample copy = *chosen;
    SoundInterfaceTakeFalloff(&copy, globalFalloff);
    if (levelFalloff)
        SoundInterfaceTakeFalloff(&copy, *levelFalloff);
    if (const SampleOverride* o = activeOverrides[index]) {
        // Taken whatever the precedence, which governs only the distances below. The index is that
        // of the member the group chose, so an override of the lead does not reach the other
        // members.
        copy.flags = o->loop ? copy.flags | kSoundSampleLoop : copy.flags & ~kSoundSampleLoop;
        copy.pitch = o->pitch;
        copy.priority = o->priority;
        copy.volume = o->volume;
        copy.pitchVariation = o->pitchVariation;
        copy.volumeVariation = o->volumeVariation;
        if (o->precedence > copy.precedence) {
            copy.nearDist = o->nearDist;
            copy.farDist = o->farDist;
            copy.falloff = o->falloff;
            copy.precedence = o->precedence;
        }
    }
    SoundAudioLogLine("Play: %s loop %d\n", copy.name ? copy.name : "",
                      copy.flags & kSoundSampleLoop ? 1 : 0);

    const float r = QoRandMinStdFloat(nullptr);
    // 2r - 1 spreads r over -1 to 1. With r 0.75, variations of 0.2 and -0.4 give dp 0.1 and dv
    // -0.2: one draw moves pitch up and volume down together.
    const float dp = copy.pitchVariation * (2.0f * r - 1.0f);
    const float dv = copy.volumeVariation * (2.0f * r - 1.0f);
    SoundCreateRecord create{};
    // Points into this stack frame: the record holds only during the factory call, so the object
    // has to take its own copy of the sample.
    create.sample = &copy;
    // Callers hand a point of three floats (a vector's x) or four; only the
    // three are read and the point is a place (w 1), as the listener's is.
    if (position) {
        std::memcpy(create.position, position, 3 * sizeof(float));
        create.position[3] = 1.0f;
    } else
        SoundListenerPoint(create.position);
    create.userData = userData;
    create.randomPitch = 1.0f + dp;
    create.pitch = pitch + dp;
    create.volume = volume + dv;
    create.removeWhenFinished = 1;
    const SoundSpawnArgs spawn = {{1, spawnTag, 0, 0, 0}};
    SoundObject* object = SoundObjectGetFactory()(&create, kSoundCreateRecordSize, 8, &spawn);
    if (!object)
        return;
    // The first empty slot is taken. With none free the sound has still been created, but the
    // handle stays as it was.
    for (int32_t i = 0; i < kSoundHandleSlots; ++i) {
        SoundHandleSlot& slot = handles[i];
        if (slot.object)
            continue;
        slot.object = object;
        slot.serial = nextSerial;
        // Serial 0 names no sound: the counter steps over it.
        nextSerial = int16_t(uint16_t(nextSerial) + 1u);
        // The counter runs from 32767 on to -32768 and from -1 to 0, which is skipped. A serial
        // thus comes round after 65535 slots handed out.
        if (nextSerial == 0)
            nextSerial = 1;
        // The shared handle too: it names the last sound started through it.
        if (handle) {
            handle->index = uint16_t(i);
            handle->serial = slot.serial;
        }
        return;
    }
}

void SoundInterface::PlaySampleNoHandle(int32_t index, const float* position, float volume,
                                        float pitch, int32_t spawnTag, int32_t userData) {
    PlaySample(index, position, &g_soundNullHandle, volume, pitch, spawnTag, userData);
}

SoundObject* SoundInterface::GetSoundObject(SoundHandle* handle) {
    SoundHandleSlot* slot = SoundInterfaceSlot(handle);
    if (!slot) {
        // A dead handle is reset; the shared null handle is left as it is.
        if (handle && handle != &g_soundNullHandle)
            *handle = SoundHandle{};
        return nullptr;
    }
    // Reaching the object through its handle also renews it: the position, volume, repeat and
    // update calls below all set keepAlive again this way.
    slot->object->keepAlive = 1;
    return slot->object;
}

void SoundInterface::UpdateSound(SoundHandle* handle, const float* position, float volume,
                                 float pitch) {
    SoundObject* o = GetSoundObject(handle);
    if (!o)
        return;
    if (position)
        o->SetPosition(position[0], position[1], position[2]);
    o->volumeFactor = volume;
    o->SetPitch(pitch);
}

void SoundInterface::SetSoundPosition(SoundHandle* handle, const float* point) {
    SoundObject* o = GetSoundObject(handle);
    // Copies four floats, w included, straight into the matrix, so point needs all four;
    // UpdateSound reads three.
    if (o && point)
        std::memcpy(&o->matrix[12], point, 4 * sizeof(float));
}

void SoundInterface::SetSoundVolume(SoundHandle* handle, float volume) {
    if (SoundObject* o = GetSoundObject(handle)) {
        o->volumeFactor = volume;
        QoSoundTrace("CODE VOLUME CHANGE: %s to %f\n", o->sample.name ? o->sample.name : "",
                     double(volume));
    }
}

void SoundInterface::SetSoundRepeat(SoundHandle* handle, int32_t numRepeats, float repeatDelay,
                                    float startDelay) {
    if (SoundObject* o = GetSoundObject(handle)) {
        o->numRepeats = numRepeats;
        o->repeatDelay = repeatDelay;
        o->startDelay = startDelay;
    }
}

void SoundInterface::ReleaseSound(SoundHandle* handle) {
    // Looks the slot up directly, because GetSoundObject would set keepAlive again. The slot is
    // not freed here, ForgetSound does that; a sound without a voice is left alone.
    SoundHandleSlot* slot = SoundInterfaceSlot(handle);
    if (slot && slot->object->voice != -1 && slot->object->keepAlive)
        slot->object->keepAlive = 0;
}

void SoundInterface::ForgetSound(SoundObject* object) {
    // Slots hold plain pointers, so this has to run before the object's memory goes. It empties
    // the slot, and handles to it fail from then on.
    for (SoundHandleSlot& slot : handles)
        if (object && slot.object == object) {
            slot.object = nullptr;
            slot.serial = 0;
        }
}

// The current listener point: listener 0's translation.
void SoundListenerPoint(float* out) {
    out[0] = out[1] = out[2] = 0.0f;
    out[3] = 1.0f;
    QoSoundEventManager* m = QoSoundEventManager::Get();
    // With no listener the point stays at the origin set above.
    if (m && m->listeners[0].matrix) {
        out[0] = m->listeners[0].matrix[12];
        out[1] = m->listeners[0].matrix[13];
        out[2] = m->listeners[0].matrix[14];
    }
}

int32_t SoundTrunc(float value) {
    // Written as "not greater" so that NaN lands here too and gives 0. The upper test uses
    // 2147483648.0f because a float cannot hold INT32_MAX exactly. -3.7 gives -3.
    if (!(value > -2147483648.0f))
        return value != value ? 0 : INT32_MIN;
    return value >= 2147483648.0f ? INT32_MAX : int32_t(value);
}

bool SoundHandle::IsValid() const { return SoundInterfaceSlot(this) != nullptr; }

// ---------------------------------------------------------------------------
// Wanted sample files

namespace {

bool SoundInterfaceFileBit(const SoundInterface* si, const SoundSample* record, int32_t* bit) {
    if (!record || !si->samples)
        return false;
    // Bits stand for files, not samples: two samples with one file share a bit, so unmarking one
    // unmarks both.
    const int32_t id = record->FileId();
    if (id < 0 || id >= kSoundSampleMax)
        return false;
    *bit = id;
    return true;
}

}  // namespace

void SoundInterface::MarkSampleUsed(const SoundSample* record) {
    int32_t bit;
    if (SoundInterfaceFileBit(this, record, &bit))
        wanted[bit >> 5] |= 1u << (bit & 31);
}

void SoundInterface::UnmarkSampleUsed(const SoundSample* record) {
    int32_t bit;
    if (SoundInterfaceFileBit(this, record, &bit))
        wanted[bit >> 5] &= ~(1u << (bit & 31));
}

int32_t SoundInterface::IsSampleMarked(const SoundSample* record) {
    int32_t bit;
    return SoundInterfaceFileBit(this, record, &bit) ? IsSampleUsed(bit) : 0;
}

int32_t SoundInterface::IsSampleUsed(int32_t bit) {
    if (!samples || bit < 0 || bit >= kSoundSampleMax)
        return 0;
    return (wanted[bit >> 5] >> (bit & 31)) & 1u;
}

void SoundInterface::SetSampleUsedBit(int32_t bit) {
    if (samples && bit >= 0 && bit < kSoundSampleMax)
        wanted[bit >> 5] |= 1u << (bit & 31);
}

void SoundInterface::ClearSampleUsedBit(int32_t bit) {
    if (samples && bit >= 0 && bit < kSoundSampleMax)
        wanted[bit >> 5] &= ~(1u << (bit & 31));
}

int32_t SoundInterface::MarkGroupUsed(int32_t group) {
    if (uint32_t(group) >= uint32_t(kSampleSequenceMax) || group >= groups.sequenceCount)
        return 0;
    const SampleSequence& q = groups.sequences[group];
    for (int32_t i = 0; i < q.count; ++i) {
        const int32_t at = q.start + i;
        if (at >= 0 && at < kSampleSequenceMembersMax)
            MarkSampleUsed(GetSample(groups.members[at]));
    }
    return q.count;
}

int32_t SoundInterface::MarkObjectGroupUsed(const SoundSample* record) {
    if (!record || record->group == -1)
        return 0;
    return MarkGroupUsed(record->group);
}

void SoundInterface::MarkSamplesUsed(const int32_t* indices, int32_t count) {
    // The list ends at count or at the first -1, whichever comes first; another bad index is only
    // skipped.
    for (int32_t i = 0; indices && i < count && indices[i] != -1; ++i) {
        const SoundSample* s = GetSample(indices[i]);
        if (!s)
            continue;
        // Only a log line: the file is marked all the same.
        if (s->FileId() < musicTrackCount)
            SoundAudioLogLine("Trying to add a music track as a sound effect\n");
        MarkSampleUsed(s);
        if (s->group != -1)
            MarkGroupUsed(s->group);
    }
}

int32_t SoundInterface::AnyUsedSampleMissing() {
    // The wanted set is indexed by file id, not by sample index.
    for (int32_t i = 0; samples && i < sampleCount; ++i)
        if (IsSampleUsed(samples[i].FileId()) && !IsSampleResident(i))
            return 1;
    return 0;
}

SoundUsedSet* SoundInterface::FindUsedSet(int32_t hash) {
    for (SoundUsedSet* set = usedSets.Head(); set; set = set->Next())
        if (set->hash == hash)
            return set;
    return nullptr;
}

SoundUsedSet* SoundInterface::SaveUsedSet(const char* name) {
    if (!name)
        return nullptr;
    const int32_t hash = QoStrHash(name);
    // Sets are told apart by the hash of the name alone. Saving under a known name overwrites its
    // bits, and the interface keeps ownership of the set returned.
    SoundUsedSet* set = FindUsedSet(hash);
    if (!set) {
        set = SoundPoolNew<SoundUsedSet>();
        if (!set)
            return nullptr;
        set->hash = hash;
        std::snprintf(set->name, sizeof set->name, "%s", name);
        usedSets.InsertAfter(set, nullptr);
    }
    std::memcpy(set->bits, wanted, sizeof wanted);
    return set;
}

void SoundInterface::LoadUsedSet(const char* name) {
    if (const SoundUsedSet* set = name ? FindUsedSet(QoStrHash(name)) : nullptr)
        std::memcpy(wanted, set->bits, sizeof wanted);
}

void SoundInterface::MergeUsedSet(const char* name) {
    // Adds to the wanted files, where LoadUsedSet replaces them. An unknown name changes nothing
    // in either.
    if (const SoundUsedSet* set = name ? FindUsedSet(QoStrHash(name)) : nullptr)
        for (int32_t i = 0; i < kSoundSetWords; ++i)
            wanted[i] |= set->bits[i];
}

// ---------------------------------------------------------------------------
// Distance settings and sample memory

void SoundInterface::GetDefaultFalloff(SoundFalloff* out) const {
    // The level's record stands in for the global one as a whole; the two are not mixed.
    if (out)
        *out = levelFalloff ? *levelFalloff : globalFalloff;
}

void SoundInterface::SetLevelFalloff(const SoundFalloff* record) {
    // The old record is freed first, so the argument must not be the current levelFalloff. The new
    // one is copied, so a local will do, as in LevelFallOff; null only clears.
    SoundPoolDelete(levelFalloff);
    levelFalloff = nullptr;
    if (record && (levelFalloff = SoundPoolNew<SoundFalloff>()))
        *levelFalloff = *record;
}

void SoundInterface::CreateSampleHeap(void* block, uint32_t size, int32_t flag) {
    // Null drops the heap; a block without the flag changes nothing. The heap is made over the
    // block, which therefore has to outlast it.
    if (!block)
        g_soundInterfaceHeap = nullptr;
    else if (flag)
        g_soundInterfaceHeap = QoMemHeapCreate(block, size, 0);
}

QoMemHeap* SoundInterface::SampleHeap() { return g_soundInterfaceHeap; }

void SoundObjectSetFactory(SoundObjectFactory factory) { g_soundInterfaceFactory = factory; }
SoundObjectFactory SoundObjectGetFactory() {
    return g_soundInterfaceFactory ? g_soundInterfaceFactory : SoundObjectCreateThroughHelper;
}

// ---------------------------------------------------------------------------
// Convenience plays

void SoundObj_PlayAt(int32_t index, const float* position) {
    SoundObj_Play(index, position, 1.0f, 1.0f);
}

void SoundObj_Play(int32_t index, const float* position, float volume, float pitch) {
    // Goes through the shared null handle, so each call starts a new sound and the caller gets no
    // handle of its own.
    if (g_soundInterface)
        g_soundInterface->PlaySample(index, position, &g_soundNullHandle, volume, pitch, -1, 0);
}

void SoundObj_PlayAtVolume(int32_t index, const float* position, float volume) {
    SoundObj_Play(index, position, volume, 1.0f);
}

void SoundHandle_SetParams(SoundHandle* handle, uint8_t mode, float a, float b) {
    // Takes the slot without renewing keepAlive, unlike the setters of SoundInterface.
    SoundHandleSlot* slot = SoundInterfaceSlot(handle);
    if (!slot)
        return;
    slot->object->paramMode = mode;
    slot->object->paramA = a;
    slot->object->paramB = b;
}

void Sound_PlayAt(int32_t sample, const QoVec* position, float volume, float pitch) {
    // The interface reads a whole four-float point.
    const float point[4] = {position ? position->x : 0.0f, position ? position->y : 0.0f,
                            position ? position->z : 0.0f, 1.0f};
    // Null is passed on as null, so the sound starts at the listener, not at the origin that point
    // would hold.
    SoundObj_Play(sample, position ? point : nullptr, volume, pitch);
}

void Sound_PlayAtVolume(int32_t sample, const QoVec* position, float volume) {
    Sound_PlayAt(sample, position, volume, 1.0f);
}

void Sound_PlayAtPitch(int32_t sample, const QoVec* position, float pitch) {
    Sound_PlayAt(sample, position, 1.0f, pitch);
}

int32_t SoundObj_PlayNamedEx(const char* name, const float* position, float volume, float pitch) {
    const int32_t index = g_soundInterface ? g_soundInterface->FindSample(name) : -1;
    if (index >= 0)
        SoundObj_Play(index, position, volume, pitch);
    // Tells whether the name was found, not whether a sound started: PlaySample may still decline.
    return index;
}

int32_t SoundObj_PlayNamedAt(const char* name, const float* position) {
    return SoundObj_PlayNamedEx(name, position, 1.0f, 1.0f);
}

void SoundObj_PlayNamedAtVolume(const char* name, const float* position, float volume) {
    SoundObj_PlayNamedEx(name, position, volume, 1.0f);
}

int32_t SoundObj_PlayNamedAtPitch(const char* name, const float* position, float pitch) {
    return SoundObj_PlayNamedEx(name, position, 1.0f, pitch);
}

void Sound_KeepNamedLoop(SoundHandle* handle, const char* name, const QoVec* at, float volume) {
    SoundInterface* sound = g_soundInterface;
    if (!sound || !handle)
        return;
    const float* point = at ? &at->x : nullptr;
    // The first call starts the sound, later ones update it and renew keepAlive. Once the sound
    // has gone the handle is invalid and the next call starts it again. Whether it loops depends
    // on the sample's flag or override, not on this function.
    if (handle->IsValid()) {
        sound->UpdateSound(handle, point, volume, 1.0f);
        return;
    }
    const int32_t sample = name ? sound->FindSample(name) : -1;
    if (sample >= 0)
        sound->PlaySample(sample, point, handle, volume, 1.0f, 0, 0);
}
