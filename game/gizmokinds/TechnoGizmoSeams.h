// The remote-control (techno) gizmo as the character code reads it before
// the gizmo kind exists: its type record, the gizmo record's fields that the
// remote-control links use, the drive setter of a driven gizmo and the
// driven gizmo's queries. The setter notes its calls in the seam log and
// keeps the last one; the queries answer from their record, which tests
// script.
#pragma once

#include "davade/qo3d/qonamedinst.h"

#include <cstdint>

struct GameObject;
struct GIZMO;

// The type name of the gizmo kind whose gizmos a remote control drives (the
// obstacles); its registry index is looked up by this name.
constexpr const char* kGizmoObstacleTypeName = "GizObstacle";

// RemoteTechnoType flags bits.
enum : uint32_t {
    kTechnoTypeButtonDrive = 0x10,  // the buttons drive the analog input mode
    kTechnoTypeHoldStill = 0x80,    // the operator stands still at the gizmo
};

// A remote-control gizmo type.
struct RemoteTechnoType {
    uint32_t flags;    // kTechnoType... bits
    uint8_t features;  // the type's feature bits (TechnoType_HasFlag)
};

// What the gizmo's target is (TechnoGizmo::targetKind).
enum : uint8_t {
    kTechnoTargetNone = 0,       // not resolved
    kTechnoTargetCharacter = 1,  // a GameObject
    kTechnoTargetSpecial = 2,    // a special of the level scene (targetSpecial)
    kTechnoTargetGizmo = 3,      // a gizmo (GIZMO)
};

// TechnoGizmo::linkFlags bits.
enum : uint8_t {
    kTechnoLinkNoNegative = 0x01,  // negative drive values become 0
    kTechnoLinkOneShot = 0x08,     // the link ends once its target is done
};
// TechnoGizmo::resultFlags bits.
enum : uint8_t {
    kTechnoResultRefused = 0x08,  // the target refused the drive
};
// TechnoGizmo::runFlags bits.
enum : uint8_t {
    kTechnoRunActive = 0x02,
};

constexpr int32_t kTechnoTargetNameSize = 32;

struct TechnoGizmo {
    const RemoteTechnoType* type;  // null: no type
    float drive;                   // the drive value, -1 to 1
    uint8_t inputMode;    // 0 buttons, 1 fourth button, 2 analog, 3 stick up, 4 stick across
    uint8_t targetKind;   // kTechnoTarget..., the cached kind of `target`
    uint8_t linkFlags;    // kTechnoLink... bits
    uint8_t resultFlags;  // kTechnoResult... bits
    uint8_t runFlags;     // kTechnoRun... bits
    char targetName[kTechnoTargetNameSize];  // the target's name; at most 31 characters are read
    QoHSpecial targetSpecial;                // the handle of a special target
    void* target;                            // the resolved target; null none
    float blendTime;                         // above 0: the camera blends back when the link ends
    float standX, standZ;                    // where the operator stands
    GameObject* operatorChar;                // the character operating it; null none
};

// Type features are read (TechnoType_HasFlag) while this is non-zero (1 at
// start).
extern uint8_t TechnoType_FeaturesEnabled;

// The drive setter: the driven gizmo takes the value and is marked driven.
// Recorded: "TechnoGizmo_SetDrive".
void TechnoGizmo_SetDrive(GIZMO* target, float value);
// Whether the driven gizmo's state reports done, and whether it is in its
// final mode (the record's answers, false at start).
bool TechnoGizmo_TargetDone(const GIZMO* target);
bool TechnoGizmo_TargetFinalMode(const GIZMO* target);
// Whether the remote control's target refuses to be driven (the record's
// answer, false at start).
bool TechnoGizmo_TargetRefuses(const TechnoGizmo* gizmo);

struct TechnoGizmoSeamRecord {
    int32_t driveCalls = 0;
    GIZMO* driveTarget = nullptr;  // of the last drive call
    float driveValue = 0.0f;
    bool doneAnswer = false;
    bool finalModeAnswer = false;
    bool refusesAnswer = false;
};
extern TechnoGizmoSeamRecord TechnoGizmo_SeamRecord;

void TechnoGizmoSeamsResetForTests();
