// The drinks of game variant 1 and the reactions of a character hit by that
// variant's bolts: the effect kind and callbacks each potion recipe gets, the
// start and end of each drink effect, the per-frame effect and reaction
// timers, the bolt-hit handler with its reactions, and two helpers of the
// character logic (the float state's timer, the spell slot of an anim).
//
// Everything here runs only while GameVariant is 1 (kGameVariantFenn); in
// any other variant every routine returns at once and changes nothing. The
// character types, states, effects and bolt kinds the routines name are the
// settings in DrinkEffect_Ids, which the variant's data fills (-1 or null:
// the variant names none, and what needs it does nothing).
#pragma once

#include <cstdint>

struct BoltShot;
struct GameObject;
struct MixRecipe;
struct Mixture;

// The variant's names and ids the drinks and reactions use.
struct DrinkEffectIds {
    // The recipe names that pick effect kinds 0 to 3 (compared exactly), and
    // the part of a name that picks kind 4 (found without regard to case).
    const char* kindNames[4] = {};
    const char* choiceNamePart = nullptr;
    // The recipe names that set the choice page's list mode: the first two
    // give 1, the third 2, the fourth 3 (compared exactly).
    const char* listModeNames[4] = {};
    int32_t changeType = -1;    // the type drinks 0 and 2 change a character into
    int32_t firstType = -1;     // the type of reaction 0
    int32_t secondType = -1;    // the type of reaction 1; a character of it changes at once
    int32_t creatureType = -1;  // the creature reaction 35 spawns
    int32_t floatState = -1;
    int32_t knockDownState = -1;
    int32_t heldState = -1;
    int32_t changeEffect = -1;              // played where a timed change starts
    int32_t puffEffects[2] = {-1, -1};      // the two end puffs
    const int32_t* sparkEffects = nullptr;  // the spark-effect table (particle types)
    int32_t sparkCount = 0;
    // The bolt kinds in the order the bolt-hit handler tests them (first to
    // seventh).
    int32_t boltKinds[7] = {-1, -1, -1, -1, -1, -1, -1};
    int32_t boltAbility = -1;  // the ability the first bolt kind asks of its caster
    int32_t carriedItem = -1;  // the item kind that flies out of a character (reaction 5)
    float hiddenTime = 0.0f;   // seconds a character stays hidden (a game setting)
};
extern DrinkEffectIds DrinkEffect_Ids;

// The effect kinds of a recipe.
enum : int32_t {
    kMixEffectChange = 0,
    kMixEffectTimed = 1,
    kMixEffectChange2 = 2,
    kMixEffectHidden = 3,
    kMixEffectChoice = 4,
};

// Character flag bits the drinks and reactions read or set.
constexpr uint32_t kCharActionHidden = 0x400;         // actionFlags: hidden by a drink or bolt
constexpr uint32_t kCharFlagProtected = 0x2000000;    // charFlags: bolts pass it by
constexpr uint32_t kCharFlagNoFloat = 0x10000000;     // charFlags: reaction 4 knocks it down
constexpr uint32_t kCharRecordBoltImmune = 0x100000;  // the type's second flag word
constexpr uint8_t kCharChangeCarried = 0x60;          // changeFlags: it carries a change
constexpr uint8_t kReactionNone = 255;

constexpr float kMixEffectDefaultTime = 30.0f;  // when neither mixture nor recipe gives one
constexpr float kMixEffectNoEnd = 1e9f;
constexpr float kMixEffectSparkRate = 10.0f;  // sparks per second
constexpr float kBoltReactionTime = 10.0f;
constexpr float kBoltFloatTime = 10.0f;
constexpr float kBoltHeldTime = 5.0f;
constexpr uint8_t kBoltHeldMode = 3;
constexpr int32_t kBoltStunHitKind = 13;
constexpr float kBoltSnakeAhead = 0.5f;
// The menu pages a drink opens: the character choice and the choice list.
constexpr int32_t kMixEffectChoicePage = 25;
constexpr int32_t kMixEffectListPage = 26;
constexpr int32_t kStateTimerEffect = 39;
constexpr uint8_t kReleasedAnimByte = 10;

// The potion-table reader's recipe callback: gives a recipe named by the
// variant its effect kind and callbacks; other recipes keep theirs.
void MixEffect_AssignKind(MixRecipe* recipe);
// The mixture's own time, or its recipe's default when that is 0 (0 without
// a recipe or mixture).
float MixEffect_Duration(const Mixture* mixture);

// Start callbacks (the drinker, the mixture); each first makes the mixture
// the character's effect source. End callback of kind 4.
void MixEffect_StartTimed(GameObject* character, Mixture* mixture);
void MixEffect_StartChange(GameObject* character, Mixture* mixture);
void MixEffect_StartHidden(GameObject* character, Mixture* mixture);
void MixEffect_StartChoice(GameObject* character, Mixture* mixture);
void MixEffect_EndChoice(GameObject* character, Mixture* mixture);
// Turns the character back into its player's own type and clears its
// change flags, effect source and effect time.
void MixEffect_Revert(GameObject* character);

// Once a frame per character: the drink effect's time and zone, its end and
// its sparks; the reaction timer.
void MixEffect_Update(GameObject* character);
void ReactionTimer_Update(GameObject* character);

// The variant's bolt-hit handler, and the reaction a bolt or a magic gizmo
// applies (reactions 0 to 6 and 33 to 36; any other of 0 to 255 is only
// stored as the reaction kind, and one outside 0 to 255 changes nothing).
void BoltHit_React(GameObject* character, BoltShot* bolt);
void BoltHit_ApplyReaction(GameObject* character, GameObject* caster, int32_t reaction,
                           float seconds);

// The float state's timer: its length printed at the character, and a
// counter that climbs to it, after which effect 39 plays every frame.
void StateTimer_DebugText(GameObject* character);
void StateTimer_Update(GameObject* character);
// The slot of the character's spell whose id is its current anim-control
// byte (stateMode); -1 when none is (free slots never match).
int32_t AbilitySlot_ForAnim(const GameObject* character);

void DrinkEffectsResetForTests();
