// The editor classes of rag-doll states, their body tuners and target poses
// (category "Animation Editor"). Each class interface also listens to the
// framework's events: an edit of one of its class's objects (event 0x8009)
// sets the rag-doll refresh flag.
#pragma once

#include <cstdint>

#include "dovidaz/Framework/FrameworkEvents.h"
#include "dovidaz/Serialise/EdClassInterface.h"
#include "dovidaz/charsys/CharAnimSet.h"
#include "dovidaz/charsys/RagDoll.h"

class EdClassInfo;

// Class flags of "Rag Doll State" ("Body Tuning Parameters" and "Target
// Pose Parameters" register with kCharSysChildClassFlags).
inline constexpr uint32_t kRagDollStateClassFlags = 0x40020020u;

// A property of an object was edited; the record carries the object's class
// record.
inline constexpr int32_t kFrameworkEventPropertyEdited = 0x8009;
struct PropertyEditedEvent : FrameworkEventData {
    void* object;
    EdClassInfo* classInfo;
};

// The listener part of the three class interfaces: added to the framework's
// listener list when made (while a framework exists). On event 0x8009 whose
// record carries a class record of the listener's class title it sets the
// refresh flag; every event is answered with 1.
class RagDollEditListener : public IFrameworkEventListener {
public:
    explicit RagDollEditListener(const char* classTitle);
    int OnEvent(int32_t eventId, FrameworkEventData* data) override;

private:
    const char* title_;
};

// What the three class interfaces share: their objects are the elements of
// a packed list of the parent (kList), and each object knows its parent
// (owner). Without a parent there is nothing to count or walk.
template <class Parent, class Child, CMPackedList<Child*> Parent::*kList>
class RagDollListHelper : public EdClassInterface, public RagDollEditListener {
public:
    explicit RagDollListHelper(const char* classTitle) : RagDollEditListener(classTitle) {}

    int32_t CountObjects(void* parent) override;
    // The first object for no previous one, else the one after it; none
    // after the last or for an object not in the list.
    void* NextObject(void* previous, void* parent) override;
    // Unlinks the object from the parent given (else from its owner's list)
    // and deletes it; 1 when it was listed there.
    int32_t DeleteObject(void* object, uint32_t deleteFlags, void* parent,
                         ObjectCreateArgs* args) override;
    intptr_t GetObjectKind(void* object) override;  // the owner
};
extern template class RagDollListHelper<CharAnimEntry, RagDollState, &CharAnimEntry::ragDollStates>;
extern template class RagDollListHelper<RagDollState, EntityTuner, &RagDollState::bodies>;
extern template class RagDollListHelper<RagDollState, TargetPose, &RagDollState::targetPoses>;

// The parameters a tuner is created from by code: the rigid body's name.
struct EntityTunerParams {
    const char* rigidBodyName;
};

// "Rag Doll State": the states of the parent entry's "Rag Doll" list. A
// deleted state takes its tuners and target poses with it.
class RagDollStateHelper
    : public RagDollListHelper<CharAnimEntry, RagDollState, &CharAnimEntry::ragDollStates>,
      public Singleton<RagDollStateHelper> {
public:
    RagDollStateHelper() : RagDollListHelper("Rag Doll State") {}

    // A new authored state appended to the entry; null without one.
    void* CreateObject(void* templ, int32_t kind, uint32_t createFlags, void* parent,
                       ObjectCreateArgs* args) override;

    // Registers the tuner and target-pose classes first.
    static EdClassInfo* Register(EdClassRegistry* registry);
};

// "Body Tuning Parameters": the tuners of the parent state's "Bodies".
class EntityTunerHelper
    : public RagDollListHelper<RagDollState, EntityTuner, &RagDollState::bodies>,
      public Singleton<EntityTunerHelper> {
public:
    EntityTunerHelper() : RagDollListHelper("Body Tuning Parameters") {}

    // A tuner named from the parameters (EntityTunerParams; none without)
    // appended to the state; null without a state.
    void* CreateObject(void* templ, int32_t kind, uint32_t createFlags, void* parent,
                       ObjectCreateArgs* args) override;

    static EdClassInfo* Register(EdClassRegistry* registry);
};

// "Target Pose Parameters": the poses of the parent state's "Target Poses".
class TargetPoseHelper
    : public RagDollListHelper<RagDollState, TargetPose, &RagDollState::targetPoses>,
      public Singleton<TargetPoseHelper> {
public:
    TargetPoseHelper() : RagDollListHelper("Target Pose Parameters") {}

    // A pose appended to the state; null without a state.
    void* CreateObject(void* templ, int32_t kind, uint32_t createFlags, void* parent,
                       ObjectCreateArgs* args) override;

    static EdClassInfo* Register(EdClassRegistry* registry);
};

// Deletes the three class interfaces (tests; their class records stay in
// the registry).
void RagDollClassesResetForTests();
