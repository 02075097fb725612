// Rag-doll states of animation entries: how the character's physical rag doll
// behaves while an animation plays, the per-body tuning and the target poses
// it can be driven to. Records and their strings come from the character
// system's data pool (CharSysStrDup).
//
// A state's lists hold its tuners and target poses without owning them, so
// that a copy (operator=) shares them with its source. The states made as
// authored data (an entry's, a definition's default) delete theirs when they
// are destroyed; a state that received a copy never deletes the shared ones.
#pragma once

#include <cstdint>

#include "davade/qocore/qolisttemplate.h"
#include "dovidaz/charsys/CharSysParams.h"

class CharAnimEntry;
class EntityTuner;
class TargetPose;

// State ids: 0 "NONE", 1 "RAGDOLL", 2 "DRIVETOANIM", 3 "DRIVETOPOSE",
// 4 "FREEZE".
enum : int32_t {
    kRagDollStateNone = 0,
    kRagDollStateRagDoll = 1,
    kRagDollStateDriveToAnim = 2,
    kRagDollStateDriveToPose = 3,
    kRagDollStateFreeze = 4,
    kRagDollStateCount = 5,
};

// The id of the state name equal to name without regard to case; 0 ("NONE")
// when none is (and for null).
int32_t RagDollState_IdFromName(const char* name);

class RagDollState : public CharSysPooled {
public:
    // The defaults; with an owner the state joins the end of the owner
    // entry's "Rag Doll" list (when a list node can be had).
    explicit RagDollState(CharAnimEntry* stateOwner = nullptr);
    // Frees the impulse bone name and both lists' nodes; a state that owns
    // its parts (ownsParts) deletes its tuners and target poses as well, and
    // an entry's own state raises the rag-doll generation.
    ~RagDollState();
    RagDollState(const RagDollState&) = delete;
    // Copies every field; both lists are emptied and then filled with the
    // other's elements in order (the two states share them), and the copy
    // takes a pooled copy of the impulse bone name. The copy owns no parts
    // afterwards; the parts it owned before and the other does not hold are
    // deleted.
    RagDollState& operator=(const RagDollState& other);

    CharAnimEntry* owner = nullptr;
    CMPackedList<EntityTuner*> bodies;          // "Bodies"
    CMPackedList<TargetPose*> targetPoses;      // "Target Poses"
    int32_t stateId = kRagDollStateNone;        // "State Id"
    uint8_t bestTargetPoseId = 255;             // "Best Target Pose Id", 255 none
    float blendRate = 0.0f;                     // "Blend Rate"
    float blendStart = 0.0f;                    // "Blend Start"
    float blendEnd = 0.0f;                      // "Blend End"
    float impulse = 0.0f;                       // "Impulse"
    char* impulseBoneName = nullptr;            // "Impulse Bone Name"
    uint8_t startAtAnim = 1;                    // "Start At Anim"
    int32_t switchStateId = kRagDollStateNone;  // "Switch State Id"
    float switchTime = 1.0f;                    // "Switch Time"
    // 1 for authored states: destroying the state deletes its tuners and
    // target poses. Cleared by operator=.
    uint8_t ownsParts = 1;
};

// Tuning of one rigid body of the rag doll.
class EntityTuner : public CharSysPooled {
public:
    // A pooled copy of the body name (none for null); velocity gain 1,
    // kinematic 0. The tuner is not added to the state's list.
    EntityTuner(RagDollState* tunerOwner, const char* bodyName);
    virtual ~EntityTuner();  // frees the name; raises the rag-doll generation
    EntityTuner(const EntityTuner&) = delete;
    EntityTuner& operator=(const EntityTuner&) = delete;

    char* rigidBodyName = nullptr;  // "Rigid Body Name"
    RagDollState* owner = nullptr;
    float velocityGain = 1.0f;  // "Velocity Gain"
    uint8_t kinematic = 0;      // "Kinematic"
};

// A pose the rag doll can be driven to: a frame of an action.
class TargetPose : public CharSysPooled {
public:
    // Both names none, target time the largest float; with an owner the pose
    // joins the end of the owner's target-pose list (when a list node can be
    // had).
    explicit TargetPose(RagDollState* poseOwner);
    virtual ~TargetPose();  // frees both names; raises the rag-doll generation
    TargetPose(const TargetPose&) = delete;
    TargetPose& operator=(const TargetPose&) = delete;

    RagDollState* owner = nullptr;
    char* targetAction = nullptr;      // "Target Action"
    char* targetSubAction = nullptr;   // "Target Sub Action"
    float targetTime = 3.4028235e38f;  // "Target Time"
};

// The rag-doll generation (0 at start): raised when a rag-doll record is
// edited and when an authored state, a tuner or a target pose is deleted.
// Every character instance remembers the generation its copy was made at and
// copies its state again once it differs, so no copy keeps stale values or
// parts that are gone.
uint32_t RagDoll_Generation();
void RagDoll_RaiseGeneration();
