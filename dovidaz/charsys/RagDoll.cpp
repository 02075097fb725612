/*
 * Builds, copies and destroys the rag-doll states of animation entries and registers their three
 * editor classes. A state created through its helper sits in its entry's list and deletes its
 * parts, while a state assigned from another only shares them. Edits and deletions raise one
 * shared counter, by which holders of copies learn that their values or pointers may be out of
 * date. Registration starts at RagDollStateHelper::Register, which brings in the tuner and
 * target-pose classes first.
 */
#include "dovidaz/charsys/RagDoll.h"

#include <atomic>
#include <cstddef>
#include <cstring>

#include "davade/qocore/qostr.h"
#include "dovidaz/Framework/GameFramework.h"
#include "dovidaz/Serialise/EdRef.h"
#include "dovidaz/charsys/CharAnimSet.h"
#include "dovidaz/charsys/CharSysClasses.h"
#include "dovidaz/charsys/CharSysModule.h"
#include "dovidaz/charsys/RagDollClasses.h"

// The registrations take field offsets of the pooled records.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace {

// Indexed by state id, so the order must follow the enum in RagDoll.h. A new id without a name
// here would leave a null entry, which RagDollState_IdFromName would pass to the comparison.
constexpr const char* kRagDollStateNames[kRagDollStateCount] = {
    "NONE", "RAGDOLL", "DRIVETOANIM", "DRIVETOPOSE", "FREEZE",
};

// Read by the character instances' updates, raised by the editor's listeners
// and by the deletion of authored records.
constinit std::atomic<uint32_t> g_ragDollGeneration{0};

// The parts of `list` that `kept` does not hold are deleted; every node of
// `list` goes.
template <class T>
void RagDoll_dropParts(CMPackedList<T*>& list, const CMPackedList<T*>& kept) {
    for (T* part : list) {
        // A part found in both lists survives, because the caller fills `list` from `kept` next.
        // With A and B in `list` and B and C in `kept`, only A is deleted.
        bool shared = false;
        for (T* other : kept)
            shared = shared || other == part;
        if (!shared)
            delete part;
    }
    list.Clear();
}

// A new object that its constructor was to list (the list held `before`
// elements then); one that found no list node goes again.
template <class T>
T* RagDoll_keepListed(const CMPackedList<T*>& list, int32_t before, T* made) {
    // The constructors ignore a failed AddTail, so the count is the sign of it: 2 before and still
    // 2 now means unlisted, 3 means listed. An unlisted object could not be found or deleted
    // through its parent's list.
    if (made && list.Count() == before) {
        delete made;
        return nullptr;
    }
    return made;
}

}  // namespace

int32_t RagDollState_IdFromName(const char* name) {
    if (!name)
        return kRagDollStateNone;
    for (int32_t id = 0; id < kRagDollStateCount; ++id)
        if (QoStrICmp(name, kRagDollStateNames[id]) == 0)
            return id;
    return kRagDollStateNone;
}

uint32_t RagDoll_Generation() { return g_ragDollGeneration.load(); }
// The atomic addition lets raises from several threads all count. The unsigned value wraps to 0
// after its maximum, so compare generations for difference and not for order.
void RagDoll_RaiseGeneration() { g_ragDollGeneration.fetch_add(1); }

// ---------------------------------------------------------------------------
// Records

RagDollState::RagDollState(CharAnimEntry* stateOwner) : owner(stateOwner) {
    if (owner)
        owner->ragDollStates.AddTail(this);
}

// Does not unlink the state from owner->ragDollStates; whoever deletes a listed state has to
// remove its node too.
RagDollState::~RagDollState() {
    if (ownsParts) {
        bodies.DeleteAll();
        targetPoses.DeleteAll();
        // Deleted parts raise the generation themselves; this raise also covers a state that had
        // none. A copy carries its source's owner as well, so it is ownsParts that keeps the end
        // of a copy from raising it.
        if (owner)
            RagDoll_RaiseGeneration();
    } else {
        bodies.Clear();
        targetPoses.Clear();
    }
    CharSysStrFree(impulseBoneName);
}

RagDollState& RagDollState::operator=(const RagDollState& other) {
    // Without this test a self-assignment would clear both lists as the old contents, then fill
    // them from their own emptied selves, and the parts would be lost.
    if (&other == this)
        return *this;
    // Runs before Assign, which replaces the list contents and would leave the old parts with
    // nothing to delete them. From here on the listed parts are no longer this state's to delete.
    if (ownsParts) {
        RagDoll_dropParts(bodies, other.bodies);
        RagDoll_dropParts(targetPoses, other.targetPoses);
        ownsParts = 0;
    }
    owner = other.owner;
    bodies.Assign(other.bodies);
    targetPoses.Assign(other.targetPoses);
    stateId = other.stateId;
    bestTargetPoseId = other.bestTargetPoseId;
    blendRate = other.blendRate;
    blendStart = other.blendStart;
    blendEnd = other.blendEnd;
    impulse = other.impulse;
    // Unlike the list elements the name is duplicated, because a state frees its own name in the
    // destructor and a shared pointer would be freed twice.
    char* name = CharSysStrDup(other.impulseBoneName);
    CharSysStrFree(impulseBoneName);
    impulseBoneName = name;
    startAtAnim = other.startAtAnim;
    switchStateId = other.switchStateId;
    switchTime = other.switchTime;
    return *this;
}

// Only records the owner. EntityTunerHelper::CreateObject does the listing, so code that makes a
// tuner directly must add it to `bodies` itself.
EntityTuner::EntityTuner(RagDollState* tunerOwner, const char* bodyName)
    : rigidBodyName(CharSysStrDup(bodyName)), owner(tunerOwner) {}

EntityTuner::~EntityTuner() {
    CharSysStrFree(rigidBodyName);
    RagDoll_RaiseGeneration();
}

TargetPose::TargetPose(RagDollState* poseOwner) : owner(poseOwner) {
    if (owner)
        owner->targetPoses.AddTail(this);
}

TargetPose::~TargetPose() {
    CharSysStrFree(targetAction);
    CharSysStrFree(targetSubAction);
    RagDoll_RaiseGeneration();
}

// ---------------------------------------------------------------------------
// Listeners

RagDollEditListener::RagDollEditListener(const char* classTitle) : title_(classTitle) {
    // Only the pointer to the title is kept, so the string has to outlive the listener; the three
    // helpers pass literals.
    if (g_gameFramework)
        g_gameFramework->AddEventListener(this);
}

int RagDollEditListener::OnEvent(int32_t eventId, FrameworkEventData* data) {
    if (eventId != kFrameworkEventPropertyEdited || !data)
        return 1;
    const EdClassInfo* edited = static_cast<const PropertyEditedEvent*>(data)->classInfo;
    // Each helper compares with its own title, so an edited target pose raises the generation
    // through TargetPoseHelper and not through the other two.
    if (edited && edited->name && std::strcmp(edited->name, title_) == 0)
        RagDoll_RaiseGeneration();
    return 1;
}

// ---------------------------------------------------------------------------
// The listed objects of the three classes

template <class Parent, class Child, CMPackedList<Child*> Parent::*kList>
int32_t RagDollListHelper<Parent, Child, kList>::CountObjects(void* parent) {
    return parent ? (static_cast<Parent*>(parent)->*kList).Count() : 0;
}

template <class Parent, class Child, CMPackedList<Child*> Parent::*kList>
void* RagDollListHelper<Parent, Child, kList>::NextObject(void* previous, void* parent) {
    if (!parent)
        return nullptr;
    return (static_cast<Parent*>(parent)->*kList).GetNextValue(static_cast<Child*>(previous));
}

template <class Parent, class Child, CMPackedList<Child*> Parent::*kList>
int32_t RagDollListHelper<Parent, Child, kList>::DeleteObject(void* object, uint32_t, void* parent,
                                                              ObjectCreateArgs*) {
    auto* child = static_cast<Child*>(object);
    // A given parent wins over the child's owner: if the child is listed under a different parent
    // it is not found, nothing is deleted and the answer is 0.
    auto* from = parent ? static_cast<Parent*>(parent) : child ? child->owner : nullptr;
    auto* node = from && child ? (from->*kList).Find(child) : nullptr;
    if (!node)
        return 0;
    (from->*kList).DeleteElement(node);
    return 1;
}

template <class Parent, class Child, CMPackedList<Child*> Parent::*kList>
intptr_t RagDollListHelper<Parent, Child, kList>::GetObjectKind(void* object) {
    return object ? reinterpret_cast<intptr_t>(static_cast<Child*>(object)->owner) : 0;
}

// The member templates are defined in this source, so each combination needs its instantiation
// here to go with the extern declaration in the header; without it, other sources that use the
// members would not link.
template class RagDollListHelper<CharAnimEntry, RagDollState, &CharAnimEntry::ragDollStates>;
template class RagDollListHelper<RagDollState, EntityTuner, &RagDollState::bodies>;
template class RagDollListHelper<RagDollState, TargetPose, &RagDollState::targetPoses>;

// ---------------------------------------------------------------------------
// "Rag Doll State"

void* RagDollStateHelper::CreateObject(void*, int32_t, uint32_t, void* parent, ObjectCreateArgs*) {
    if (!parent)
        return nullptr;
    auto* entry = static_cast<CharAnimEntry*>(parent);
    // The constructor appends the state itself, so the count has to be read before `new` for
    // RagDoll_keepListed to compare.
    const int32_t before = entry->ragDollStates.Count();
    return RagDoll_keepListed(entry->ragDollStates, before, new RagDollState(entry));
}

EdClassInfo* RagDollStateHelper::Register(EdClassRegistry* registry) {
    RagDollStateHelper* helper = nullptr;
    EdClassInfo* info = CharSys_BeginClass(registry, "Rag Doll State", kRagDollStateClassFlags,
                                           kCharSysClassCategory, &helper);
    if (!helper)
        return info;
    // Their records are needed for the two AddObject calls below; a null one just leaves that
    // component out.
    EdClassInfo* bodies = EntityTunerHelper::Register(registry);
    EdClassInfo* poses = TargetPoseHelper::Register(registry);
    using S = RagDollState;
    // The type name has to fit the field's width: "Char" for the uint8_t fields, "Int" for
    // int32_t, "Float" for float.
    auto plain = [info](const char* type, const char* name, size_t offset) {
        info->AddRef(new EdRef(type, name, int32_t(offset), 0, 0));
    };
    plain("Int", "State Id", offsetof(S, stateId));
    plain("Char", "Best Target Pose Id", offsetof(S, bestTargetPoseId));
    plain("Float", "Blend Rate", offsetof(S, blendRate));
    plain("Float", "Blend Start", offsetof(S, blendStart));
    plain("Float", "Blend End", offsetof(S, blendEnd));
    plain("Char", "Start At Anim", offsetof(S, startAtAnim));
    plain("Float", "Impulse", offsetof(S, impulse));
    info->AddRef(new CharSysEdStringRef("String", "Impulse Bone Name", offsetof(S, impulseBoneName),
                                        64, kEdRefPointer));
    plain("Int", "Switch State Id", offsetof(S, switchStateId));
    plain("Float", "Switch Time", offsetof(S, switchTime));
    if (bodies)
        info->AddObject(bodies, "Bodies");
    if (poses)
        info->AddObject(poses, "Target Poses");
    return info;
}

// ---------------------------------------------------------------------------
// "Body Tuning Parameters"

void* EntityTunerHelper::CreateObject(void* templ, int32_t, uint32_t, void* parent,
                                      ObjectCreateArgs*) {
    if (!parent)
        return nullptr;
    auto* state = static_cast<RagDollState*>(parent);
    const auto* params = static_cast<const EntityTunerParams*>(templ);
    auto* tuner = new EntityTuner(state, params ? params->rigidBodyName : nullptr);
    if (tuner && !state->bodies.AddTail(tuner)) {
        delete tuner;
        return nullptr;
    }
    return tuner;
}

EdClassInfo* EntityTunerHelper::Register(EdClassRegistry* registry) {
    EntityTunerHelper* helper = nullptr;
    EdClassInfo* info = CharSys_BeginClass(registry, "Body Tuning Parameters",
                                           kCharSysChildClassFlags, kCharSysClassCategory, &helper);
    if (!helper)
        return info;
    using T = EntityTuner;
    info->AddRef(new CharSysEdStringRef("String", "Rigid Body Name", offsetof(T, rigidBodyName), 64,
                                        kEdRefPointer));
    info->AddRef(new EdRef("Float", "Velocity Gain", offsetof(T, velocityGain), 0, 0));
    info->AddRef(new EdRef("Char", "Kinematic", offsetof(T, kinematic), 0, 0));
    return info;
}

// ---------------------------------------------------------------------------
// "Target Pose Parameters"

void* TargetPoseHelper::CreateObject(void*, int32_t, uint32_t, void* parent, ObjectCreateArgs*) {
    if (!parent)
        return nullptr;
    auto* state = static_cast<RagDollState*>(parent);
    const int32_t before = state->targetPoses.Count();
    return RagDoll_keepListed(state->targetPoses, before, new TargetPose(state));
}

EdClassInfo* TargetPoseHelper::Register(EdClassRegistry* registry) {
    TargetPoseHelper* helper = nullptr;
    EdClassInfo* info = CharSys_BeginClass(registry, "Target Pose Parameters",
                                           kCharSysChildClassFlags, kCharSysClassCategory, &helper);
    if (!helper)
        return info;
    using P = TargetPose;
    info->AddRef(new CharSysEdStringRef("String", "Target Action", offsetof(P, targetAction), 64,
                                        kEdRefPointer));
    info->AddRef(new CharSysEdStringRef("String", "Target Sub Action", offsetof(P, targetSubAction),
                                        64, kEdRefPointer));
    info->AddRef(new EdRef("Float", "Target Time", offsetof(P, targetTime), 0, 0));
    return info;
}

void RagDollClassesResetForTests() {
    delete RagDollStateHelper::Instance();
    delete EntityTunerHelper::Instance();
    delete TargetPoseHelper::Instance();
}

#pragma GCC diagnostic pop
