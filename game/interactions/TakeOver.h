// One character taking another over and riding it: the mount search and the
// prompt, the leap onto the mount ("GetIn"), the start of the ride (a
// passenger link or an exchange of control), riding ("BeenTakenOver") and
// getting off, and the queries about coupled pairs the other subsystems ask.
//
// Rider and mount point at each other through GameObject::rider while
// linked; the driving member of a coupled pair names the other through
// coupledObject (its role in coupledRole).
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct GameMessage;
struct GameObject;
struct HintRecord;
struct LevelData;
struct WorldInfo;

// Non-zero: Player_ReleaseTakeOver does nothing (a level's rule).
extern int32_t TakeOver_ReleaseDisabled;
// Non-zero: no take-over starts through Char_MountRider (the game's flow
// sets and clears it; 0 at start). A caller that clears it for its own call
// puts it back after.
extern int32_t TakeOverBlockFlag;
// Non-zero: the current area puts the two players on the nearest of its
// eject locators ("ejectLocator0" to "ejectLocator2" of the level's AI
// system) when a ride ends (set by the area's code; 0 at start).
extern int32_t TakeOver_AreaEjectLocators;

// The hold test asked when a rider presses the exit button: when it holds
// for the rider or the ridden character, both get a pending tag instead of
// the release (null, the default: it never holds).
extern bool (*TakeOver_HoldTest)(const GameObject* character);

// The hook asked whether a character whose type cannot release may release
// (default, and without a hook: no); the hook asked whether the coupled
// member of a flying vehicle is also marked as thrown off (default: no).
void TakeOver_SetReleaseHook(int32_t (*hook)(GameObject* character));
int32_t TakeOver_CallReleaseHook(GameObject* character);
void TakeOver_SetFlyingHook(int32_t (*hook)(GameObject* character));
int32_t TakeOver_CallFlyingHook(GameObject* character);

// Has a take-over partner and a vehicle link.
bool Char_IsCoupledRider(const GameObject* character);
// Has a take-over partner and its vehicle link has one too.
bool Char_IsCoupledPair(const GameObject* character);
// Rides: a coupled pair; or a partner outside "Deactivated"; or a partner in
// "Deactivated" with the pad's pressed bit 0x40 set.
bool Char_IsRiding(const GameObject* character);
// The driving member of its vehicle link has "auto_release_coupled_take_over"
// (and, for the AI form, no player steers the link).
bool Char_LinkAutoReleases(const GameObject* character);
bool Char_LinkAutoReleasesAi(const GameObject* character);
// In "Turn", or in "Float" at sub-state 2.
bool Char_InTurnOrFloatStage2(const GameObject* character);

// Where a rider lands on the mount: its position raised by its height (no
// type names a get-in locator).
void Char_GetInLocator(const GameObject* mount, QoVec* out);
// The nearest takeable character within the radius (0 or less: any
// distance), walking the characters after c's own index; its squared
// horizontal distance from c in *outDistSqr (may be null). Null none.
GameObject* Char_FindMount(GameObject* c, float radius, float* outDistSqr);
// Starts c's leap onto the mount. The character already leaping at this
// mount when there is one, else c; null when refused.
GameObject* Char_BeginGetIn(GameObject* c, GameObject* mount);
// Starts the ride: a passenger is linked, any other rider hands its
// player's control to the mount (the take-over exchange). 1 done, 0 refused.
int32_t Char_BeginTakeOver(GameObject* rider, GameObject* mount, int32_t blendCamera);
// Links rider and mount without an exchange of control; 1.
int32_t Char_LinkPassenger(GameObject* rider, GameObject* mount, int32_t blendCamera);
// A rider takes the object over as scripts ask: with `leap` it leaps on
// ("GetIn", the ride starting when it lands), else the ride starts at once
// (the take-over exchange, or as a passenger where there is no player
// control to hand over); `blendCamera` blends the view then. 1 when started,
// 0 when refused (TakeOverBlockFlag set, null, the same character, either
// riding already).
int32_t Char_MountRider(GameObject* rider, GameObject* object, int32_t leap, int32_t blendCamera);
// Records the character as an object that may be taken over, whatever its
// type says.
void TakeOver_Register(GameObject* character);
// Sets the rider's animation on the mount: the mount's own when its type
// has "sync_rider_anims", else the mount's "rider_action", else on a paddled
// mount the paddling anims (moving while the mount's stick is pushed) or the
// no-paddle one; a rider whose model lacks the anim rides with "ride".
void Char_PickRiderAnim(GameObject* rider, GameObject* mount);
// The rider's jump off the mount, high enough to clear its top.
void Char_EjectJump(GameObject* rider, GameObject* mount);
// Where a character's riders leave it: its position raised to its head
// height (no model of ours has an eject locator). The origin for a null
// character.
void Char_GetEjectPosition(const GameObject* character, QoVec* out);
// Ends the take-over the character belongs to (as rider or mount, or as
// the controller or victim of a mind control): control goes back, the rider
// jumps off (to *jumpTo when given), and in an area with eject locators the
// two players are put on the one nearest the rider. The flag is the
// callers' (kept for them; no effect).
void Player_ReleaseTakeOver(GameObject* ch, int32_t flag, const QoVec* jumpTo);
// While riding: the rider leaves its mount for the mount the ride's search
// found this frame (a takeable character within its radius + 1.5); *source
// and *target (each may be null) get the old and the new mount. 1 when it
// switched, 0 otherwise (nothing changes).
int32_t Player_SwitchMount(GameObject* character, GameObject** source, GameObject** target);
// Clears every character's last-mount pointer to the character.
void Chars_ForgetLastMount(GameObject* character);

// Bucking: Mount_StartBuck puts a "buck_rider" mount with a buck anim into
// "Buck" (the rider's pad, when given, rumbles); 1 when started.
// Mount_UpdateBuck, once a frame for a mount: at the anim's key frame or
// its end the rider is thrown off (once), and a player's character thrown
// into a jump is sent on the way it faces at its run speed; outside any
// state a buck request starts a buck with the mount's rider.
int32_t Mount_StartBuck(GameObject* mount, GameObject* rider);
void Mount_UpdateBuck(GameObject* mount, int32_t buckRequest);

// A floating icon message (game message kind 3) over the character's head:
// at its body centre's x and z, 0.05 above its top, for `lifetime` seconds,
// in the colour and alpha given, drifting up by `bob` over its life; it
// names the character's party slot (user word 1: the slot + 1, 0 none).
// `icon` is the caller's and not used. Null when no message slot is free.
GameMessage* Char_ShowOverheadIcon(GameObject* character, float lifetime, uint8_t red,
                                   uint8_t green, uint8_t blue, int32_t icon, float bob,
                                   uint8_t alpha);
// The marker over a party character: blue with a slight bob for player
// slot 0, green without one for the others.
GameMessage* Char_ShowPlayerMarker(GameObject* character, float lifetime);

// The condition of the hints TAVI2_ELEPHANT_CARRY, TAVI2_ELEPHANT_MUD and
// BUCK: a player rides a beast of that kind (by the record's id).
int32_t Hints_RideCondition(HintRecord* hint);

// Once a frame for every character: the leap, the mount search and the
// prompt, the press that starts a take-over, and riding and getting off.
// `pressed`: the take-over button was pressed this frame.
void Char_UpdateTakeOver(GameObject* c, int32_t pressed);

// The take-overs kept across the areas of a level: a record per mount
// (its character, where it stands, its type, hearts and area, the player
// slot whose character rides it, 0xff none, and the character array index
// it takes instead of spawning, 0xff none).
struct RestoredTakeOver {
    GameObject* character;
    QoVec pos;
    int32_t yaw;
    char name[12];
    int16_t typeIndex;
    uint8_t hearts;
    uint8_t area;
    uint8_t currentArea;
    uint8_t riderOfSlot;
    uint8_t arrayIndex;
};
constexpr int32_t kRestoredTakeOvers = 8;
constexpr uint8_t kRestoredNone = 0xff;
struct RestoredTakeOvers {
    RestoredTakeOver records[kRestoredTakeOvers];
    int32_t count;
    int32_t area;            // the level's area the table was last brought up to date for, -1 none
    const LevelData* level;  // the level the records belong to
};
extern RestoredTakeOvers TakeOvers_Restored;

// Brings the table's characters into the level's current area: records of
// another area lose their character (removed from the level when it is
// still there), records of this area get theirs (spawned by type, or the
// named character array entry), take their hearts and stand at their place;
// a mount of a player slot is put under that player's character, which
// takes it over again. With clearFirst every record's character is let go
// first.
void TakeOvers_RestoreInArea(int32_t clearFirst);
// The level's take-over bookkeeping, once a frame while the game runs:
// keeps a record of each mount a player rides (so that it goes along into
// the next area), and restores the table when the level's area changed.
void TakeOver_Step(WorldInfo* world);
// The per-level reset: an empty table when the level forgets its
// take-overs or is another level than the table's, no two-player request
// and no sparkle running.
void TakeOver_Reset();
// Whether a player's character rides or leaps onto a mount.
bool TakeOver_IsPending();
// Ends those take-overs: each leap stops and each rider gets off.
void TakeOver_End();

void TakeOverResetForTests();
