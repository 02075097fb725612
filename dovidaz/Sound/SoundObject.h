// Sound objects: every sound that plays, placed in the level editor or
// started by game code through the sound interface, is a SoundObject with a
// position, a working copy of its sample record and a small state machine
// that starts, repeats and ends its engine voice. A SoundObjectManager lists
// the sound objects of one thing manager, steps them every frame and removes
// finished temporary ones; SoundHelper is the class interface of
// "SoundObject" and EdRefSoundHolder the property kind that maps the
// sample-specific properties onto the object.
#pragma once

#include "dovidaz/Editor/EdPlaceable.h"
#include "dovidaz/Editor/Placeable.h"
#include "dovidaz/Editor/SceneManagers.h"
#include "dovidaz/Serialise/EdRef.h"
#include "dovidaz/Sound/SoundSample.h"

#include <cstdint>

class EdClassInterfaceList;

// Object states.
enum : int32_t {
    kSoundObjectWaiting = 1,
    kSoundObjectPlaying = 3,
    kSoundObjectFinished = 6,
    kSoundObjectRemove = 7,
};

// What a play hands the class interface to make a sound from (64 bytes on
// the wire).
struct SoundCreateRecord {
    const SoundSample* sample;  // the working copy
    int32_t reserved[3];
    float position[4];
    int32_t userData;
    float randomPitch;  // 1 + dp
    float pitch;        // the caller's pitch + dp
    float volume;       // the caller's volume + dv
    uint8_t removeWhenFinished;
};
constexpr int32_t kSoundCreateRecordSize = 64;

class SoundObject : public Placeable, public CSListLink<SoundObject> {
public:
    // The creation argument is not used.
    explicit SoundObject(intptr_t = 0) {}

    void GetMatrix(VuMtx* out) override;
    void SetMatrix(const VuMtx* value) override;
    // The state at init becomes the state.
    void ResetToDefault() override { state = stateAtInit; }
    float GetBoundRadius() override { return boundRadius; }
    // Writes x, y, z and 1 into the translation row.
    void SetPosition(float x, float y, float z) override;

    // Destroys the object and gives its block back to the framework pool.
    void Destroy();

    // Copies the record in; init volume and volume take its volume, the rate
    // its pitch.
    void SetSample(const SoundSample* record);
    // Takes the named sample of the sound interface; an unknown name changes
    // nothing.
    void SetSampleByName(const char* sampleName);
    // volume = factor x sample volume, clamped to 0..16383.
    void SetVolume(float factor);
    // volume3D = scale x baseScale3D (a float); effectiveVolume3D =
    // volume3D x base3D, truncated toward zero.
    void SetVolScale3D(float scale);
    // pitchFactor = randomPitch x factor; rate = pitchFactor x sample pitch.
    void SetPitch(float factor);
    void SetRepeat(int32_t repeats, float delayBetween, float delayAtStart);
    // Clears keepAlive when the object has a voice.
    void Release();
    // One frame of the state machine (dt: the frame time).
    void Update(float dt);

    float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    int32_t nonPositional = 0;
    int32_t state = kSoundObjectWaiting;
    int32_t stateAtInit = kSoundObjectWaiting;
    int32_t removeWhenFinished = 0;
    SoundSample sample;  // the working copy
    int32_t voice = -1;
    float randomPitch = 1.0f;
    float pitchFactor = 1.0f;
    float volumeFactor = 1.0f;
    // Per-sound parameters a caller set (SoundHandle_SetParams).
    uint8_t paramMode = 0;
    float paramA = 0.0f;
    float paramB = 0.0f;
    float playTime = 0.0f;
    int32_t keepAlive = 0;
    int32_t initVolume = 16434;
    int32_t volume = 16434;
    int32_t rate = 0;
    int32_t numRepeats = 0;
    float startDelay = 0.0f;
    float repeatDelay = 0.0f;
    float delay = 0.0f;  // the countdown to the next start; 0 at construction
    int32_t repeatCount = 0;
    float boundRadius = 0.0f;
    int32_t userData = 0;
    // The 3-D level: its base scale, the scaled level, the integer base it
    // scales and the result.
    float baseScale3D = 1.0f;
    float volume3D = 1.0f;
    int32_t base3D = 16383;
    int32_t effectiveVolume3D = 16383;

private:
    // The file's rate when the sample's pitch is 0, and the rate from it.
    void EnsureRate();
};

// The sound objects of one thing manager.
class SoundObjectManager : public ManagerThing {
public:
    using ManagerThing::ManagerThing;
    // Destroys the objects still listed.
    ~SoundObjectManager() override;
    const char* GetName() const override { return "SoundObjectManager"; }
    // Events: the thing's default answer. (An answer of 0 here would turn
    // every broadcast through the scene's thing manager into a refusal.)
    // Steps every object (unless the update data pauses placed objects),
    // counts looping objects' keepAlive down and deletes objects in state 7.
    void Update(int32_t phase, ThingUpdateData* data) override;
    int32_t CountObjects(void*) override { return objects.GetCount(); }
    void* NextObject(void* previous, void* filter) override;
    // A sound object from the creation record (or a bare one for null) in
    // the framework pool, appended; null when the pool has no block. The
    // object takes the scene slot of the arguments.
    void* CreateObject(void* templ, int32_t kind, uint32_t createFlags, void* parent,
                       ObjectCreateArgs* args) override;
    // The handle slots naming the object are cleared, the object unlinked
    // and destroyed, with the level editor's deletingObject byte set.
    void DeleteObject(void* object, uint32_t deleteFlags, void* parent,
                      ObjectCreateArgs* args) override;

    CSListHeader<SoundObject> objects;
};

// The class interface of "SoundObject" (sound objects of every loaded scene).
class SoundHelper : public EdPlaceableHelper {
public:
    constexpr SoundHelper() : EdPlaceableHelper(kEdPlaceableKindSound) {}
    // The helper is static: destroying it does nothing.
    void Destroy() {}
    // For a slot 0..119 whose scene has a sound object manager, every object
    // of that manager in the slot is announced deleted (0x8003) and deleted
    // through the class interface; other slots do nothing.
    void OnSceneRemoved(int32_t slot) override;

    // Registers "SoundObject" under "Level Editor.Placeable" in the global
    // registry with its properties, joins the list (when one is given) and
    // sets 0x80001 on the class record. Null when the registry refuses.
    static EdClassInfo* RegisterClass(EdClassInterfaceList* placeables);
};
extern SoundHelper g_soundHelper;

// Property codes of EdRefSoundHolder.
enum : int32_t {
    kSoundRefSampleName = int32_t(0x80000001u),
    kSoundRefState = int32_t(0x80000003u),
    kSoundRefStateAtInit = int32_t(0x80000004u),
    kSoundRefFalloff = int32_t(0x80000008u),
};

// The sound-specific properties: the sample name (32 characters, "None" for
// none), the state, the state at init and the sample's falloff model.
class EdRefSoundHolder : public EdRef {
public:
    using EdRef::EdRef;
    int32_t GetValue(void* object, int32_t type, void* destination,
                     int32_t destinationSize) override;
    int32_t SetValue(void* object, int32_t type, const void* source, int32_t sourceSize) override;
};

// The spawn arguments {1, spawnTag, 0, 0, 0}: their first two words are the
// creation record's (the second the scene slot).
struct SoundSpawnArgs {
    int32_t words[5];
};

// How a play makes its object. The default asks the SoundHelper: the class
// interface makes the object in the scene of the spawn arguments, the class
// record marks it (0x10000000), it takes the network id (0: no network hook
// exists) and its creation is announced.
using SoundObjectFactory = SoundObject* (*)(const SoundCreateRecord* record, int32_t size,
                                            int32_t kind, const SoundSpawnArgs* spawn);
// Installs the factory; null restores the default.
void SoundObjectSetFactory(SoundObjectFactory factory);
SoundObjectFactory SoundObjectGetFactory();
SoundObject* SoundObjectCreateThroughHelper(const SoundCreateRecord* record, int32_t size,
                                            int32_t kind, const SoundSpawnArgs* spawn);

// The helper without class record or list position.
void SoundHelperResetForTests();
