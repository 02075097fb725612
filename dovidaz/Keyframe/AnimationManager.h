// Animation instances and the animation manager.
//
// An instance plays one animation (KeyframeListHeader) on one target object.
// Its position is the fraction of the animation's length played (time =
// length x position); an animation of no length (or a negative one) keeps
// the position at 0. The manager is the framework thing that owns the
// animations and instances of the loaded level, reads them from level-editor
// streams and advances the instances every frame.
#pragma once

#include "dovidaz/Framework/BaseThing.h"
#include "dovidaz/Framework/FrameworkEvents.h"
#include "dovidaz/Keyframe/KeyframeList.h"
#include "dovidaz/Serialise/EdClassInterface.h"
#include "dovidaz/Serialise/EdRef.h"

#include <cstdint>

// The clock synchronised instances follow (seconds): the framework's global
// clock unless pointed elsewhere; null for none.
extern const float* g_animationClock;
// The word every animation read copies.
extern int32_t g_animationLoaderWord;

// An instance's link to one event of its animation, with its fired flag.
struct AnimationEventLink : CSListLink<AnimationEventLink> {
    FRAMEWORK_CLASS_ALLOCATION(AnimationEventLink, g_keyframeMemory)

    KeyframeEvent* event = nullptr;
    int32_t fired = 0;
};

// The animation objects of the level editor are these instances.
class AnimationInstance;
using AnimationObject = AnimationInstance;

// A scene node with its class: how finders name an animated object.
struct AnimationNodeKey {
    EdClassInfo* classRecord;
    void* sceneNode;
};

class AnimationInstance : public CSListLink<AnimationInstance> {
public:
    FRAMEWORK_CLASS_ALLOCATION(AnimationInstance, g_keyframeMemory)

    // What the instance plays on what.
    struct Binding {
        KeyframeListHeader* animation;
        void* target;
        intptr_t extra;
    };

    AnimationInstance() = default;
    // Frees its event links and event copies.
    ~AnimationInstance();
    AnimationInstance(const AnimationInstance&) = delete;
    AnimationInstance& operator=(const AnimationInstance&) = delete;

    // The animation and the object it drives.
    void Play(KeyframeListHeader* header, void* object);

    // With an animation and a target: a synchronised playing instance takes
    // its position from the clock; a playing one moves its time by dt in its
    // direction, fires the events passed and applies the play mode at the
    // end time (0 once: stops at the end or at 0; 1 loop: wraps, firing from
    // the start again; 2 ping-pong: turns at either end; 3 once and rewind:
    // back to 0 and stopped); whatever moved is then evaluated with the
    // lists pointed at the target again.
    void Update(float dt);
    // Every list of the animation is pointed at the part of the target that
    // owns its property (lists without a property, and rotation lists, which
    // would write four floats over that part, get no target and write
    // nothing); when the first list has no property, the animation's lists
    // are relinked through the link word; the event links are made anew.
    void Bind();
    // Position, playing, the link word and the two words cleared; forward
    // and the start frame back to their start.
    void Reset();
    // position = t / length; marks the instance to be evaluated.
    void SetTime(float t);
    float GetTime();
    // SetTime, only when t is before the end time.
    void SetTimeBeforeEnd(float t);
    void JumpToEnd();
    // The value, copied to the animation too.
    void SetValue(int32_t v);
    // The length override when it is not 0, else the animation's length.
    float GetLength();

    int32_t synchronised = 0;
    KeyframeListHeader* animation = nullptr;
    Binding binding = {};
    CSListHeader<AnimationEventLink> eventLinks;
    intptr_t linkWord = 0;
    intptr_t words[2] = {};
    float position = 0.0f;
    float lengthOverride = 0.0f;
    int32_t playing = 0;
    int32_t forward = 1;
    uint8_t dirty = 0;
    float startFrame = -1.0f;  // the frame at which playback last started
    int32_t value = 0;

    // Playback control. The current frame is the animation's fps x the time.
    float CurrentFrame();
    // Sets playing; turning on takes the current frame as the start frame,
    // play modes 0 and 1 play forward again and every event copy is unfired.
    // Returns the play mode, 0 when turned off.
    int32_t SetPlaying(int32_t on);
    // Stops at the frame (time = frame / fps) unless it is the start frame;
    // a fps not above 0 leaves the time as it was. Marks the message handled.
    void OnSetFrame(float frame, int32_t* handled);
    void ResetEvents();
    // The instance's own copies of the events (not fired); the old copies
    // are freed.
    void CopyEvents(const CSListHeader<KeyframeEvent>& source);
    // The instance's and its animation's LED file.
    void SetLedFile(uint8_t file);
    // Fires every unfired event copy between the previous frame and the
    // current one in the playing direction; a fired event away from the
    // start frame stops playback at its frame.
    void CheckEvents(float previousFrame);
    // fpsOverride when not 0, else the animation's fps.
    float EffectiveFps();
    // Time, playing and forward (4 bytes each), from version 15 fpsOverride,
    // then the names of the header, the bound node and its class (128
    // characters each). Read back: the header found by name (unknown: the
    // object stays unplayed and unbound, with a warning) and the node of the
    // resolved class with the name bound.
    void Serialise(EdStream* stream);

    // Binding by name while no scene node is bound.
    char objectName[kKeyframeNameSize] = {};
    EdClassInfo* classRecord = nullptr;
    void* sceneNode = nullptr;
    int32_t detached = 0;
    CSListHeader<KeyframeEvent> events;  // own copies: a frame, b fired
    uint8_t playbackOption = 0;
    float fpsOverride = 0.0f;
    uint8_t ledFile = 255;

private:
    // The lists' targets and the relink of Bind, without new event links.
    void PointLists();
    // position = t / length, 0 for a length that is not above 0.
    void PlaceAt(float t);
    // Marks every unfired event whose time lies between a and b (either way
    // round) as fired.
    void FireBetween(float a, float b);
    void ClearFired();
};

// Property ids of animation objects (the property's offset word).
enum : uint32_t {
    kAnimationRefName = 0x80000001u,
    kAnimationRefFps = 0x80000002u,
    kAnimationRefPlayMode = 0x80000003u,
    kAnimationRefPosition = 0x80000004u,  // neither read nor written
    kAnimationRefGroupName = 0x80000005u,
    kAnimationRefEndFrame = 0x80000006u,
    kAnimationRefLedFile = 0x80000007u,
    kAnimationRefPlaybackOptions = 0x80000008u,
};

// An animation object's values by property id: the header's name, group,
// play mode and length, the effective fps (set: fpsOverride), the LED file
// and the playback option (1 starts playback). Strings within 250
// characters; 0 for an id without a value or a destination too small.
class EdRefAnimationObject : public EdRef {
public:
    using EdRef::EdRef;
    int32_t GetValue(void* object, int32_t type, void* destination,
                     int32_t destinationSize) override;
    int32_t SetValue(void* object, int32_t type, const void* source, int32_t sourceSize) override;
};

class AnimationManager : public BaseThing, public IFrameworkEventListener, public EdClassInterface {
public:
    // Publishes the keyframe memory and the manager.
    explicit AnimationManager(MemoryManager* keyframeMemory);
    // Frees the instances and animations; unpublishes both.
    ~AnimationManager() override;

    const char* GetName() const override { return "AnimationManager"; }
    // Every instance advanced by the frame time (a time of 0 too); nothing
    // on a paused frame.
    void Update(int32_t phase, ThingUpdateData* data) override;
    // 0x4002 binds the unbound objects whose node exists; 0x8003 deletes
    // the objects bound to the deleted node (unless flag 0x10 is set).
    // Every event answers 1.
    int OnEvent(int32_t eventId, FrameworkEventData* data) override;

    // The instances, as the class interface of animation objects.
    int32_t CountObjects(void* filter) override;
    void* NextObject(void* previous, void* filter) override;
    // From a 256-byte key (object name, then class name, 128 characters
    // each): with onlyValidate set the key itself; else a new header of the
    // class (named after the scene node when one of that name exists, which
    // the object is then bound to; else the object keeps the name for later)
    // and an object playing it, both listed. Null when the class does not
    // resolve or the memory is exhausted.
    void* CreateObject(void* key, int32_t onlyValidate, uint32_t createFlags, void* parent,
                       ObjectCreateArgs* args) override;
    // Unlinks and frees a listed instance, its header too when no other
    // plays it, and sends event 0x800B; 1 when it was listed.
    int32_t DeleteObject(void* object, uint32_t deleteFlags, void* parent,
                         ObjectCreateArgs* args) override;
    // The bound node's name and the class's name (128 characters each);
    // 256, or 0 when the destination is smaller.
    int32_t WriteObjectKey(void* object, void* destination, int32_t destinationSize) override;
    // Deletes the headers and objects of the level-editor file.
    void OnSceneRemoved(int32_t key) override;
    // Announces the object as deleted and deletes it with the deletion flag
    // set around; 1.
    int32_t DestroyObject(AnimationInstance* object);
    // The classes "Animation Params" and "Animation" (with this manager as
    // its interface, its properties and the child lists "Keyframe Lists" and
    // "Keyframe Events" of the classes registered by then); the manager
    // listens to the framework when there is one. The class, null when the
    // registry is full.
    EdClassInfo* RegisterClasses();

    // Reads the animations and instances of a level-editor stream (only
    // versions up to 14 hold them): an int32 count of "Animation" chunks,
    // then an int32 count of "AnimationInstance" chunks (the instance's time,
    // playing and forward words, then the names of its animation, its target
    // and the target's class). Instances whose target is found are bound and
    // kept; the others are freed.
    void LoadAnimations(EdStream* stream);
    // The animation of that name (compared with case), null when none.
    KeyframeListHeader* FindAnimation(const char* animationName) const;
    KeyframeListHeader* FindHeader(const char* headerName) const {
        return FindAnimation(headerName);
    }

    // Finders walk the instances from after the start (the head for null).
    AnimationInstance* FindObjectByHeader(const KeyframeListHeader* header,
                                          AnimationInstance* start) const;
    AnimationInstance* FindObjectByNode(const AnimationNodeKey& key,
                                        AnimationInstance* start) const;
    AnimationInstance* FindObjectByNodeAndHeader(const AnimationNodeKey& key,
                                                 const KeyframeListHeader* header) const;
    // The first instance whose animation has a list of the property.
    AnimationInstance* FindObjectByProperty(const EdRef* property, AnimationInstance* start) const;
    // Instances playing the header (and, given a slot address, whose class
    // record slot is there).
    int32_t CountObjectsUsingHeader(const KeyframeListHeader* header,
                                    EdClassInfo* const* classSlot) const;
    // The position among the instances of the same node; -1 when absent.
    int32_t IndexOfObjectForNode(const AnimationNodeKey& key,
                                 const AnimationInstance* object) const;
    // -1 not owned, -3 still played, else deleted and 1.
    int32_t DeleteHeaderIfUnused(KeyframeListHeader* header);
    // For every instance of the group (compared with case): playing (and the
    // start of SetPlaying when on) and synchronised = value. True when any.
    bool SetAnimationPlaying(const char* groupName, int32_t on, uint8_t value);

    CSListHeader<AnimationInstance> instances;
    CSListHeader<KeyframeListHeader> animations;
};

extern AnimationManager* g_animationManager;

// The part of an object of the class that owns the property: the object
// itself, or the sub-object of a class-typed property on the way to it; null
// when the class does not reach the property (or for no object).
void* AnimationManager_PropertyOwner(const EdClassInfo* classInfo, void* object,
                                     const EdRef* property);
