// Handing a player's control from one character to another: the tag
// settings, the candidate searches of the tag modes, the exchange of control
// itself, the per-frame tag button and the two-player swap request.
//
// A character's player slot is its index in the player table
// (PlayerCharacters, game/characters/PlayerSlots.h); its tag hold-off timer
// is tagCooldown (counted down by the character tick).
#pragma once

#include <cstdint>

struct GameObject;
struct HintRecord;

// Tag modes and flags of the tag settings.
enum : int32_t {
    kTagModeOtherKind = 0,  // the nearest character of a new kind (and any other value)
    kTagModeInFront = 1,    // the nearest party character ahead
    kTagModeCycle = 2,      // the next party character in array order
    kTagModeAllInFront = 3  // the nearest character ahead among all characters
};
enum : int32_t {
    kTagFlagDrawnOnly = 0x1,      // only characters drawn this frame
    kTagFlagSparkle = 0x2,        // show the tag sparkle
    kTagFlagAlwaysBlend = 0x4,    // always blend the camera
    kTagFlagFailSound = 0x8,      // play the failure sound when nothing is found
    kTagFlagNearestBehind = 0x10  // fall back to the nearest candidate when none is ahead
};

struct TagSettings {
    int32_t mode;
    float radius;  // 0 or less: unlimited
    int32_t flags;
    GameObject* lastTagger;  // cleared by Tag_SetMode
    int32_t swapDisabled;    // non-zero: every exchange of control is refused
    int32_t hintMode;        // the tag hints' mode: 0 none; 1 the second after the first; 2 wait
};
extern TagSettings Tag_Settings;

// The request two human players make by tagging each other's character.
struct TagSwapRequest {
    GameObject* target;
    GameObject* requester;
    float timer;  // seconds left
    int32_t accepted;
};
extern TagSwapRequest Tag_Request;

// Hooks (null: none): the player-control hook, called by
// Char_SetPlayerControlled (its result is that call's result); the tag hook,
// called after every pass of Player_UpdateTagButton.
extern int32_t (*Tag_PlayerControlHook)(GameObject* character);
extern void (*Tag_Hook_Fn)(GameObject* character);

// Switches player control of the character on or off (charFlags 0x100);
// calls the player-control hook; a character now steered by a player has
// its player record's idle timer reset. The hook's result (0 without one).
int32_t Char_SetPlayerControlled(GameObject* character, int32_t on);

void Tag_SetMode(int32_t mode, float radius, int32_t flags);
int32_t Tag_GetFlags();

// Whether `candidate` may be tagged from `tagger` (in use, active, alive,
// not the tagger, taggable, not flattened, deactivated only at sub-state 3,
// a state that allows it).
bool Tag_IsCandidate(const GameObject* tagger, const GameObject* candidate);
// The player slot of the next eligible party character in array order
// (direction 3 backwards, else forwards), -1 none.
int32_t Tag_NextCandidateSlot(GameObject* character, int32_t direction);
// The nearest eligible character ahead; with flag 0x10 else the nearest one;
// null none.
GameObject* Tag_FindInFront(GameObject* character);
// An eligible character within the radius, preferring one of another kind
// than the last tagger's; the character becomes the last tagger.
GameObject* Tag_FindOtherKind(GameObject* character);
// An eligible character closer to `character` than `reference`, null none.
GameObject* Tag_FindCloserThan(GameObject* character, GameObject* reference);

// Exchanges the players' control of a and b (takeOver: the take-over
// flavour; blendCamera: blend the view). 1 done, 0 refused (both unchanged).
int32_t Chars_SwapControl(GameObject* a, GameObject* b, int32_t takeOver, int32_t blendCamera);
// Tags `candidate`, or (when it cannot be tagged) the first eligible player
// table character; 1 on success, 0 otherwise.
int32_t Player_TagNextCharacter(GameObject* character, GameObject* candidate);
// Tags `candidate`, or, when it cannot be tagged (null, not in use,
// inactive, c itself, dead, steered by a player or never tagged), the first
// player-table character that can; 1 on success, 0 otherwise.
int32_t Player_TagNextCharacter(GameObject* character, GameObject* candidate);
// Once a frame for each party character: reads its tag button and tags.
void Player_UpdateTagButton(GameObject* character);
// The level's tagging step: completes or expires the two-player request.
void Tagging_Step(int32_t value);

// The condition of the tag and vehicle hints, by the record's id: TAG_1ST
// while a current player character has no take-over partner (none in a
// builder level, while a player rides or while both party slots are
// steered); TAG_2ND under hint mode 1 on the same terms once TAG_1ST is done.
// Under a hint mode (TAG_1ST) or mode 2 (TAG_2ND) the hint is only kept
// ready. GETOUTOFVEHICLES while a steered party character rides,
// OPERATECRANES while one has "grabber_control", and GETINVEHICLES,
// RIDEBEASTS and GETINCRANES while a take-over prompt is drawn over a
// mount that is neither beast nor crane, a beast, or a crane.
int32_t Hints_TagCondition(HintRecord* hint);

// The sparkle that flies from the old character to the player's new one,
// one record for each of player slots 0 and 1: the source, three points and
// their height fractions, the timer (0 to 0.5; 0.5 none running).
struct PlayerEffectRecord {
    GameObject* source;
    float points[3][3];
    float heights[3];
    float timer;
    int32_t typeWords[2];  // used by the timed transformation
};
extern PlayerEffectRecord PlayerEffects[2];
// Starts the sparkle (tag flag 0x2 only) for the destination's player slot
// (0 or 1 only), from the source's feet.
void Tag_StartSparkle(GameObject* from, GameObject* to);
// Once a frame: moves each running sparkle on and emits a particle of the
// slot's type (-1: none) at each of its points.
void PlayerEffects_Update(int32_t particleType0, int32_t particleType1, float colour);
// No sparkle running.
void PlayerEffects_Reset();

void TaggingResetForTests();
