/*
 * Plays sounds as pool-allocated objects, each a small state machine around one engine voice,
 * listed by their manager. The manager's Update first steps the objects: waiting leads to playing,
 * then to finished, and from there back to waiting for a repeat or on to the remove state, which
 * makes the manager delete the object. Looping sounds also depend on keepAlive, which the manager
 * lowers after the steps; a loop found at zero is stopped at its next step. Before an object's
 * block is freed, both the sound interface and the list must have let go of it.
 */
#include "dovidaz/Sound/SoundObject.h"

#include "davade/qo3d/qocamera.h"
#include "davade/qocore/qosoundevent.h"
#include "davade/qosound/qosound.h"
#include "davade/qosound/qosoundengine.h"
#include "dovidaz/Editor/LevelEditor.h"
#include "dovidaz/Framework/ObjectEvents.h"
#include "dovidaz/Sound/SoundInterface.h"
#include "dovidaz/Sound/SoundInternal.h"

#include <cstring>
#include <new>

namespace {

// Values past the ends are held, not wrapped: 20000.0 gives 16383 and -5.0 gives 0.
int32_t SoundObject_clampVolume(float v) {
    const int32_t i = SoundTrunc(v);
    return i < 0 ? 0 : i > 16383 ? 16383 : i;
}

// The untyped pointers of the manager calls are PlaceableBase pointers. With several bases the
// object may start at another address, so the cast has to pass through PlaceableBase; NextObject
// and CreateObject convert the same way on return.
SoundObject* SoundObject_from(void* object) {
    return object ? static_cast<SoundObject*>(
                        static_cast<Placeable*>(static_cast<PlaceableBase*>(object)))
                  : nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------
// SoundObject

void SoundObject::GetMatrix(VuMtx* out) {
    static_assert(sizeof(VuMtx) == sizeof matrix);
    std::memcpy(static_cast<void*>(out), matrix, sizeof matrix);
}

void SoundObject::SetMatrix(const VuMtx* value) {
    if (value)
        std::memcpy(matrix, static_cast<const void*>(value), sizeof matrix);
}

void SoundObject::SetPosition(float x, float y, float z) {
    matrix[12] = x;
    matrix[13] = y;
    matrix[14] = z;
    matrix[15] = 1.0f;
}

// The object must already be unlinked and must not be touched afterwards. Without a pool the
// destructor still runs but no block is returned.
void SoundObject::Destroy() {
    this->~SoundObject();
    if (MemoryManager* pool = g_frameworkPool)
        pool->FreeMem(this, int32_t(sizeof(SoundObject)));
}

void SoundObject::SetSample(const SoundSample* record) {
    if (!record)
        return;
    // The whole record is copied, so later changes to pitch or volume stay with this object; the
    // name's text is still shared. Volume and pitch factors are not applied here, so callers set
    // them afterwards.
    sample = *record;
    initVolume = record->volume;
    volume = record->volume;
    rate = record->pitch;
}

void SoundObject::SetSampleByName(const char* sampleName) {
    SoundInterface* si = g_soundInterface;
    if (!si || !sampleName)
        return;
    const int32_t index = si->FindSample(sampleName);
    if (index >= 0 && index < si->sampleCount)
        SetSample(si->GetSample(index));
}

// With a sample volume of 16383, a factor of 0.5 gives 8191.5, truncated to 8191.
void SoundObject::SetVolume(float factor) {
    volumeFactor = factor;
    volume = SoundObject_clampVolume(factor * float(sample.volume));
}

void SoundObject::SetVolScale3D(float scale) {
    volume3D = scale * baseScale3D;
    effectiveVolume3D = SoundTrunc(volume3D * float(base3D));
}

// The random pitch drawn at creation stays in every later change: 1.25 x 0.5 gives a factor of
// 0.625, and a 32000 sample then plays at 20000.
void SoundObject::SetPitch(float factor) {
    pitchFactor = randomPitch * factor;
    rate = SoundTrunc(pitchFactor * float(sample.pitch));
}

void SoundObject::SetRepeat(int32_t repeats, float delayBetween, float delayAtStart) {
    numRepeats = repeats;
    repeatDelay = delayBetween;
    startDelay = delayAtStart;
}

// Nothing stops here; the next Update sees the zero and stops the voice. One-shots ignore
// keepAlive and play to their end.
void SoundObject::Release() {
    if (voice != -1)
        keepAlive = 0;
}

// A file rate of 22050 with a pitch factor of 0.5 gives 11025. While the file can't be found the
// pitch stays 0, so a later call tries again.
void SoundObject::EnsureRate() {
    if (sample.pitch != 0)
        return;
    QoSoundEventManager* m = QoSoundEventManager::Get();
    const QoSoundSample* file = m ? m->Sample(sample.FileId()) : nullptr;
    if (!file)
        return;
    sample.pitch = file->rate;
    rate = SoundTrunc(pitchFactor * float(sample.pitch));
}

void SoundObject::Update(float dt) {
    const SoundInterface* si = g_soundInterface;
    float v = float(volume) * (si ? si->sfxVolume * si->masterScale : 1.0f);
    if (QoSoundIsOff())
        v = 0.0f;
    float nearDist = sample.nearDist;
    float farDist = sample.farDist;
    // A non-positional sound travels with the camera and skips the level's volume and distance
    // scales.
    if (nonPositional) {
        if (const QoCamera* camera = QoCameraCurrent) {
            static_assert(sizeof camera->mtx == sizeof matrix);
            std::memcpy(matrix, static_cast<const void*>(&camera->mtx), sizeof matrix);
        }
    } else if (si) {
        v *= si->levelVolumeScale * si->volScale3D;
        nearDist *= si->levelNearScale;
        farDist *= si->levelFarScale;
    }
    const float* position = nonPositional ? nullptr : &matrix[12];
    const float rumble[4] = {sample.rumble1, float(sample.rumble2), sample.rumble3, sample.rumble4};
    const int32_t level = SoundTrunc(v);
    const bool loops = (sample.flags & kSoundSampleLoop) != 0;

    switch (state) {
        case kSoundObjectWaiting:
            delay -= dt;
            // A delay of 0 starts the sound on its first step; 0.5 with steps of 0.25 starts it on
            // the second.
            if (delay > 0.0f)
                return;
            // The play calls take no distances, so they are set just before each one.
            QoSoundSetCurrentAttenuation(farDist, nearDist, sample.falloff);
            EnsureRate();
            if (loops) {
                // One is enough for this frame only: the manager lowers it to 0 after the steps,
                // and the loop ends next frame unless it was raised again.
                keepAlive = 1;
                voice = QoSoundPlayLooping(sample.FileId(), -1, position, rate, level, rumble);
            } else {
                voice = QoSoundPlayOneShot(sample.FileId(), position, rate, level, rumble);
            }
            // A one-shot that got no voice is finished at once, while a loop goes on to playing,
            // where it can try again.
            state = !loops && voice == -1 ? kSoundObjectFinished : kSoundObjectPlaying;
            playTime = 0.0f;
            return;
        case kSoundObjectPlaying:
            playTime += dt;
            if (loops) {
                if (keepAlive == 0) {
                    if (voice != -1)
                        QoSoundStopVoice(voice);
                    state = kSoundObjectFinished;
                    return;
                }
                EnsureRate();
                // A positional loop without a voice tries again only when a listener is in range.
                if (voice == -1) {
                    QoSoundListener* listener = nullptr;
                    QoSoundEventManager* m = QoSoundEventManager::Get();
                    if (!position || !m || !m->FindNearestListener(&listener, position, farDist) ||
                        !listener || !listener->matrix)
                        return;
                    const float dx = listener->matrix[12] - position[0];
                    const float dy = listener->matrix[13] - position[1];
                    const float dz = listener->matrix[14] - position[2];
                    // Squares are compared to avoid a root, and the limit itself counts as in
                    // range: an offset of 3, 4, 0 gives 25, which passes with a far distance of 5.
                    if (!(dx * dx + dy * dy + dz * dz <= farDist * farDist))
                        return;
                }
                QoSoundSetCurrentAttenuation(farDist, nearDist, sample.falloff);
                // Passing the current voice back each frame hands the engine the present position,
                // rate and level.
                voice = QoSoundPlayLooping(sample.FileId(), voice, position, rate, level, rumble);
            } else if (!QoSoundVoiceActive(voice)) {
                state = kSoundObjectFinished;
            }
            return;
        case kSoundObjectFinished:
            // Repeats come on top of the first play: numRepeats 2 gives three plays, and -1
            // repeats without end.
            if (numRepeats == -1 || numRepeats > repeatCount) {
                delay = repeatDelay;
                ++repeatCount;
                state = kSoundObjectWaiting;
            } else if (removeWhenFinished) {
                state = kSoundObjectRemove;
            }
            return;
        default:
            return;
    }
}

// ---------------------------------------------------------------------------
// SoundObjectManager

SoundObjectManager::~SoundObjectManager() {
    // The head is read afresh each turn because the previous object's block is gone.
    while (SoundObject* o = objects.Head()) {
        objects.Remove(o);
        if (SoundInterface* si = g_soundInterface)
            si->ForgetSound(o);
        o->Destroy();
    }
}

void* SoundObjectManager::NextObject(void* previous, void*) {
    SoundObject* next =
        previous ? SoundObject_from(previous)->CSListLink<SoundObject>::Next() : objects.Head();
    return next ? static_cast<PlaceableBase*>(next) : nullptr;
}

void* SoundObjectManager::CreateObject(void* templ, int32_t, uint32_t, void*,
                                       ObjectCreateArgs* args) {
    MemoryManager* pool = g_frameworkPool;
    void* block = pool ? pool->AllocMem(int32_t(sizeof(SoundObject)), 16) : nullptr;
    if (!block)
        return nullptr;
    SoundObject* o = ::new (block) SoundObject(0);
    if (args)
        o->SetSceneIndex(args->sceneSlot);
    if (const auto* record = static_cast<const SoundCreateRecord*>(templ)) {
        o->SetSample(record->sample);
        // This multiplies the sample's volume, so the sample has to be set first.
        o->SetVolume(record->volume);
        o->randomPitch = record->randomPitch;
        o->pitchFactor = record->randomPitch * record->pitch;
        o->rate = SoundTrunc(o->pitchFactor * float(o->sample.pitch));
        o->userData = record->userData;
        float listener[4];
        SoundListenerPoint(listener);
        // A position exactly equal to the listener point, with w 1, makes the sound
        // non-positional. Without a listener that point is the origin, so 0, 0, 0, 1 does so too.
        if (record->position[0] == listener[0] && record->position[1] == listener[1] &&
            record->position[2] == listener[2] && record->position[3] == 1.0f)
            o->nonPositional = 1;
        else
            o->SetPosition(record->position[0], record->position[1], record->position[2]);
        if (record->removeWhenFinished)
            o->removeWhenFinished = 1;
    }
    objects.InsertAfter(o, objects.Tail());
    return static_cast<PlaceableBase*>(o);
}

void SoundObjectManager::DeleteObject(void* object, uint32_t, void*, ObjectCreateArgs*) {
    SoundObject* o = SoundObject_from(object);
    // An object not in this manager's list, such as one already deleted, is ignored.
    if (!o || !objects.Contains(o))
        return;
    // The old value is put back at the end, so a deletion inside another leaves the byte set for
    // the outer one.
    const uint8_t deleting = g_levelEditor.deletingObject;
    g_levelEditor.deletingObject = 1;
    if (SoundInterface* si = g_soundInterface)
        si->ForgetSound(o);
    objects.Remove(o);
    o->Destroy();
    g_levelEditor.deletingObject = deleting;
}

void SoundObjectManager::Update(int32_t, ThingUpdateData* data) {
    const float dt = data ? data->frameTime : 0.0f;
    if (!(data && data->pause))
        for (SoundObject* o = objects.Head(); o; o = o->CSListLink<SoundObject>::Next())
            o->Update(dt);
    // This pass runs during a pause too, so keepAlive still counts down and objects in the remove
    // state still go.
    for (SoundObject* o = objects.Head(); o;) {
        // The successor is taken first because DeleteObject may free the current object.
        SoundObject* next = o->CSListLink<SoundObject>::Next();
        // Only positive counts are lowered, so a negative one holds a playing loop until it is
        // changed.
        if ((o->sample.flags & kSoundSampleLoop) && o->keepAlive > 0)
            --o->keepAlive;
        if (o->state == kSoundObjectRemove) {
            ObjectCreateArgs where{0, o->GetSceneIndex()};
            // The deletion is announced while the object still exists, since its pointer goes
            // along.
            FrameworkSendObjectDeleted(static_cast<PlaceableBase*>(o), g_soundHelper.classInfo,
                                       nullptr, 0, 0, &where);
            DeleteObject(static_cast<PlaceableBase*>(o), 0, nullptr, &where);
        }
        o = next;
    }
}
