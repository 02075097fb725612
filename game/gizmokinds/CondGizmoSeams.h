// What the AI script conditions read of the gizmo kinds whose code is not
// built yet (an obstacle's lock byte and the character that last worked it
// are the obstacles' own, game/gizmokinds/GizObstacle.h; a turret's state
// flags the turrets'; a dig spot's state byte the dig spots'; a grapple's
// state byte the grapples', below): the magic objects (their flags, user, use and finished tests,
// whether a character uses one and the bodies of a magic platform) and a pickup's turned-on
// test. (Whether a character uses a locomote is the locomote kind's own,
// game/gizmokinds/GizmoLocomote.h.)
//
// A real magic object (game/gizmokinds/GizmoMagic.h) answers the magic tests
// from its own state: its run flags, its user, its last pusher, its
// completion (the use test), its finished flag and its bodies. Any other
// record answers from GizmoKinds_CondAnswers, which tests fill (the idle
// answer 0, null, -1 at start); a null gizmo always gets the idle answer.
#pragma once

#include <cstdint>

struct GIZMO;
struct GameObject;

struct GizmoKindsCondAnswers {
    uint32_t magicFlags = 0;  // bit 6 platform, bit 19 in use
    GameObject* magicUser = nullptr;
    GameObject* magicUsedBy = nullptr;  // the character that uses it
    int32_t magicCanUse = 0;
    int32_t magicFinished = 0;
    int32_t platformBody = -1;           // the physics body the platform carries, -1 none
    float platformBase = 0.0f;           // that body's base height
    GameObject* locomoteUser = nullptr;  // read by nothing: the locomote kind answers
};
extern GizmoKindsCondAnswers GizmoKinds_CondAnswers;

// Magic object flag bits the conditions read.
constexpr uint32_t kGizmoMagicPlatform = 0x40;
constexpr uint32_t kGizmoMagicInUse = 0x80000;

// A grapple's state byte: its held byte (not 0 while something carries it
// about); 0 for anything that is no grapple.
uint8_t GizGrapple_StateByte(const GIZMO* grapple);

uint32_t GizmoMagic_Flags(const GIZMO* magic);
GameObject* GizmoMagic_User(const GIZMO* magic);
// Non-zero when the character is using the magic object.
int32_t GizmoMagic_IsUsedBy(const GameObject* character, const GIZMO* magic);
int32_t GizmoMagic_CanUse(const GIZMO* magic);
int32_t GizmoMagic_IsFinished(const GIZMO* magic);
// 1 when the platform's body list holds the body and the body's base lies
// at or below height.
int32_t GizmoMagic_PlatformCarries(const GIZMO* magic, int32_t body, float height);

void CondGizmoSeamsResetForTests();
