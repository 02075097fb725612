// Towing: a vehicle (the body) hitched to another vehicle (the trailer) at a
// locator of the body's model. The link is held in both records: the body
// has linkRole 1, the trailer linkRole 2, and padSource of each names the
// other. The trailer keeps the body's hitch locator in linkLocator and, when
// it hangs by a locator of its own model rather than by its origin, that
// locator in linkLocator2 (-1 none).
//
// Every frame the control step runs Trailer_Follow instead of the trailer's
// own drive; before the trailer is drawn Trailer_SnapToHitch moves its
// drawn skeleton so that its hitch sits exactly on the body's.
//
// Names of the record as this file uses them: the target facing (the yaw
// asked for) is targetHeading, the moving facing heading, the shown facing
// heading2, the stick's world yaw stickHeading, the facing at the start of
// the frame prevHeading; the kind word is modeFlags and the state word
// charFlags; the world matrices of the model's locators are locators. Main
// thread only; allocates nothing.
#pragma once

#include <cstdint>

struct GameObject;

// linkRole values.
enum : int32_t {
    kLinkRoleNone = 0,
    kLinkRoleBody = 1,     // tows
    kLinkRoleTrailer = 2,  // is towed
};
// riderByte bits.
enum : uint8_t {
    kRiderTrailerNoSteer = 0x1,  // the trailer does not steer itself
    kRiderUsesBodyPad = 0x2,     // it reads its partner's pad
};
// An own-locator argument of Link_Couple with this bit set means none.
constexpr int32_t kLinkNoOwnLocator = 0x8000;
// modeFlags bit: moved by its link this frame.
constexpr uint32_t kModeFlagLinkDriven = 0x20000;
// breakUp value of a trailer whose body is inactive.
constexpr uint8_t kTrailerBreakUpBodyInactive = 3;

// Clears the character's link: role 0, no partner, both locators -1, no
// offset, riderByte bits 0x1 to 0x4 cleared. Nothing for null.
void Link_Clear(GameObject* character);
// Hitches trailer to body at the body's locator hitchLocator. The trailer
// hangs by its own locator ownLocator (its centre offset from the hitch
// kept in linkOffset) or, when ownLocator has bit 0x8000 set or lies
// outside the kept locators, by its origin. The trailer steers itself
// unless the body's fight word has bit 14. Nothing when either is null,
// both are the same character, either is linked already, or the hitch is
// not a kept locator (0 to 49) of the body's model.
void Link_Couple(GameObject* body, GameObject* trailer, int32_t hitchLocator, int32_t ownLocator);
// Breaks the coupling of body and trailer: only when body has role 1,
// trailer role 2 and they name each other. Both end with role 0, no partner
// and locators -1.
void Link_Uncouple(GameObject* body, GameObject* trailer);
// One frame of a trailer: 1 when it took the frame (a trailer with its body
// and a kept hitch locator), so that no drive of its own runs; 0 otherwise,
// changing nothing. A trailer whose body is no longer present dies (as a
// partner) and nothing else happens. Otherwise the trailer takes the body's
// ground state and is placed at the hitch: hanging by its origin it stands
// at the hitch point with matrix mode 5 and the hitch's matrix turned by
// heading2 + a half turn (overrideMtx, which mode 5 draws with); hanging by
// its own locator it is put where that locator lands on the hitch along the
// line from its position to the hitch, facing along that line. Then it
// steers (a player's trailer by its stick against the body's facing, an AI
// trailer with an aim by its aim point, or else as the body faces), and it
// stands still for the movement passes.
int32_t Trailer_Follow(GameObject* trailer);
// The draw-time fix of a trailer's skeleton: the world matrix's translation
// moves to the body's hitch point (hanging by its origin) or to where its
// own locator lands on the hitch (hanging by its own locator), and all 50
// locator matrices move by the same amount. Nothing unless both exist and
// the body's model has the hitch locator.
void Trailer_SnapToHitch(GameObject* trailer, GameObject* body);
