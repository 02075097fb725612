// The rules that differ between the game variants: hook variables that code
// all over the game asks wherever the variants differ, and the installers
// that fill them at boot. A hook the running variant does not install keeps
// its initial value (null for a function hook); every caller tests for null.
// Also the per-variant boot rules run later (the character groups), the
// level-complete messages, and the relics of the player-made adventure's
// intro and outro levels.
#pragma once

#include <cstdint>

struct GameObject;
struct GizObstacle;
class GizmoManager;
struct LevelData;
struct WorldInfo;

// ---- Named characters -------------------------------------------------------------
// The character types the rules name, resolved by name in the character list
// (-1 when the list lacks the name: a rule naming it never matches).
enum NamedChar : int32_t {
    kNamedBicycle,
    kNamedHorse,
    kNamedElephant,
    kNamedLlama,
    kNamedCamel,
    kNamedMotorbike,
    kNamedRickshaw,
    kNamedRickshaw2,
    kNamedTrike,
    kNamedTukTuk,
    kNamedHoppingChair,
    kNamedSmallBall,
    kNamedBigBall,
    kNamedAlien,
    kNamedCompanion,
    // The four mounts of the sibling data set (game variant 1).
    kNamedMount1,
    kNamedMount2,
    kNamedMount3,
    kNamedMount4,
    kNamedCharCount,
};
extern const char* const NamedChar_Names[kNamedCharCount];
extern int16_t NamedChar_Types[kNamedCharCount];
// Looks every name up in the character list (CharList_FindByName). The boot
// runs it once the character list is read.
void NamedChars_Resolve();
// Whether the character's type is the named one (false for no character or
// an unresolved name).
bool NamedChar_Is(const GameObject* character, NamedChar which);

// ---- Rule hooks ----------------------------------------------------------------------
// Obstacles: whether the obstacle blocks the character; whether it resists
// being broken by the character; what happens when the character broke it;
// the obstacle's state reactions; the obstacle was played forward.
extern int32_t (*GameRule_ObstacleBlocks)(GizObstacle* obstacle, GameObject* character);
extern int32_t (*GameRule_ObstacleResists)(GizObstacle* obstacle, GameObject* character);
extern void (*GameRule_ObstacleBroken)(GizObstacle* obstacle, GameObject* character);
extern void (*GameRule_ObstacleState)(GizObstacle* obstacle, int32_t play, uint32_t flags);
extern void (*GameRule_ObstaclePlayed)(GizObstacle* obstacle);
// The obstacle loader's default sound and the push states' push ability
// (the game hooks' shared routines fill them).
extern void (*GameRule_ObstacleDefaultSound)(void* loader, GizObstacle* obstacle);
extern int32_t (*GameRule_PushAbility)(GameObject* character, GizObstacle* obstacle);
// The bolt a character fires (carried items).
extern int32_t (*GameRule_BoltChoice)(GameObject* character);
// Whether the character may take a pickup of the kind.
extern int32_t (*GameRule_PickupKind)(GameObject* character, int32_t kind);
// Curios, the HUD's player status and character icons, the magic bolts.
extern void (*GameRule_Curio)(void* curio);
extern void (*GameRule_DrawPlayerStatus)(int32_t player);
extern void (*GameRule_DrawCharIcons)(void* icons);
extern void (*GameRule_MagicBolt[3])(void* bolt);
// The reaction a variant-1 bolt or magic gizmo applies to a character.
extern void (*GameRule_BoltReaction)(GameObject* character, GameObject* caster, int32_t reaction,
                                     float seconds);
// Whether the door-network map shows the story stage of the kind (1 to 4).
extern int32_t (*GameRule_DoorStory)(int32_t kind);
// Whether the character may pull a pull-chain.
extern int32_t (*GameRule_PullChain)(GameObject* character);
// The pose a rider takes on its mount: written to *pose, or nothing written.
extern void (*GameRule_RiderPose)(int32_t* pose, GameObject* rider, GameObject* mount);
// The hack gizmos' puzzle table (the variant's data; null: none carried).
extern const void* GameRule_HackPuzzles;
// The character behaviour's answer and the whip actions' count.
extern int32_t GameRule_BehaviourAnswer;
extern int32_t GameRule_WhipCount;
// The character type that replaces a super character in a cutscene; -1 none.
extern int32_t (*GameRule_SuperSubstitute)(int32_t type, const char* cutsceneCharacter);
// How the character pairs with the other (1 or 2).
extern int32_t (*GameRule_PairAnswer)(GameObject* character, GameObject* other);
// The builder pieces' three flag values.
extern uint32_t GameRule_BuilderFlags[3];
// Run as a level starts: whether it is a new hub level.
extern int32_t (*GameRule_LevelStart)();
// Whether the character is the companion (false when the flag is given).
extern int32_t (*GameRule_Companion)(GameObject* character, int32_t flag);
// Run by the character behaviour once a frame.
extern void (*GameRule_Disturbance)();
// The user levels' builder answer.
extern int32_t GameRule_BuilderAnswer;
// Unlocks the extra of that name; its item's text in *itemText when given.
extern int32_t (*GameRule_UnlockByName)(const char* name, const char** itemText);
// Whether the two levels count as one (the second continues the first).
extern int32_t (*GameRule_LinkedLevels)(const LevelData* level, const LevelData* other);
// The best-time row holding the key; null none.
struct BestTimeRow;
extern const BestTimeRow* (*GameRule_BestTimeRow)(int32_t key);
// The HUD status panel's count.
extern int32_t GameRule_StatusCount;
// The phobia switch: 1 (this game: no fear is held back and the second pair
// of frightened anims is not used); variant 1's rules set it to 0.
extern uint8_t GameRule_PhobiaSwitch;

// The plain settings the installers write (0 until then).
struct GameRuleSettings {
    // Variant 1.
    float controlValue;      // the player control helpers (5.0)
    uint8_t meterByte;       // the meter bubbles, bolts and ability effects (1)
    uint8_t behaviourByte;   // the character behaviour (0)
    int32_t pickupValue;     // the pickup gizmos and the ability-name rule (322)
    int32_t superCarryHold;  // the super-carry hold (1)
    int32_t doorWord;        // the game thing and the doors (1)
    int32_t hooksWord;       // the game hooks (1)
    int32_t table[9];        // {0, 1, 2, 3, 4, 5, 6, 16, 17}
    int32_t words[2];        // 0 and 3
    // Variant 2.
    float hudValues[2];       // the HUD layout (0.35 and -0.36)
    int32_t doorGizmoWord;    // the door gizmos (0)
    uint8_t aiScriptByte;     // two AI script actions (0)
    int32_t levelListWord;    // the level list reader (0)
    int32_t collectionsWord;  // the collections (1)
};
extern GameRuleSettings GameRule_Settings;

// ---- Installers ------------------------------------------------------------------------
// Run by the permanent data load for the running variant.
void GameRules_InstallVariant1();
void GameRules_InstallVariant2();
// Any other variant runs the characters' hook set-up, Chars_InstallHooks
// (game/characters/CharTick.h).

// ---- Obstacle and push routines every set-up shares -------------------------------------
// For obstacle records of old files, which name no sound: an obstacle of type
// 2 whose second motion value is below 0.25 gets the game sound "SwPPad"
// (none when the sound interface lacks it); others keep none. The loader is
// not read.
void Obstacle_DefaultSound(void* loader, GizObstacle* obstacle);
// What a character may do to an obstacle it pushes: bit 0 push it, bit 1 also
// start the push turned away from it. 3 when the character type's kind flags
// have kCharTypeKindPushBackwards (game/characters/CharTypes.h), else 1 (1 for a character without
// a type).
int32_t Char_PushAbility(GameObject* character, GizObstacle* obstacle);

// ---- Variant-2 rules -------------------------------------------------------------------
// Obstacle rule-flag bits the rules test.
enum : uint32_t {
    kObstacleRuleNeedsPower = 1u << 0,  // resists unless the character may break it
    kObstacleRuleNeedsClimb = 1u << 1,  // blocks characters without capability 0x2000000
    kObstacleRuleSolid = 1u << 3,       // always blocks
    kObstacleRuleBuilder = ~0u << 5,    // any bit from bit 5 up: the builder may take it
    kObstacleRuleSmallBall = 1u << 8,   // lets only the small ball through
    kObstacleRuleBigBall = 1u << 9,     // lets only the big ball through
};
// Capability bits the rules test.
constexpr uint64_t kCapabilityBreak = 0x10000;
constexpr uint64_t kCapabilityRiding = 0x200000;
constexpr uint64_t kCapabilityClimb = 0x2000000;
// Game-record flags (the first flag word of the type's game data).
constexpr uint32_t kCharRecordPairs = 0x40000000;
constexpr uint32_t kCharRecordPullsChains = 0x800000;

int32_t GameRules_ObstacleBlocks(GizObstacle* obstacle, GameObject* character);
int32_t GameRules_ObstacleResists(GizObstacle* obstacle, GameObject* character);
void GameRules_ObstaclePlayed(GizObstacle* obstacle);
void GameRules_RiderPose(int32_t* pose, GameObject* rider, GameObject* mount);
// The character-state row of riding, which the motorbike's pose needs (-1
// until the character-state table names it: the motorbike gets no pose).
extern int32_t GameRules_RidingState;
int32_t GameRules_SuperSubstitute(int32_t type, const char* cutsceneCharacter);
int32_t GameRules_PairAnswer(GameObject* character, GameObject* other);
// The new-hub-level switch the level-start test sets.
extern int32_t GameRules_NewHubLevel;
int32_t GameRules_LevelStart();
int32_t GameRules_Companion(GameObject* character, int32_t flag);
void GameRules_Disturbance();

// The unlock-by-name table: {name, item text, unlock id (an extra)}; the
// front end's data (tests fill it). An extra that is owned counts as unlocked.
struct UnlockByNameRow {
    const char* name;
    const char* itemText;
    int32_t unlockId;
};
extern const UnlockByNameRow* GameRules_UnlockTable;
extern int32_t GameRules_UnlockCount;
int32_t GameRules_UnlockByName(const char* name, const char** itemText);

int32_t GameRules_LinkedLevels(const LevelData* level, const LevelData* other);

// The best-time table: rows with five key columns; the level list's data
// (tests fill it).
struct BestTimeRow {
    int32_t keys[5];
    float seconds;
};
extern const BestTimeRow* GameRules_BestTimes;
extern int32_t GameRules_BestTimeCount;
const BestTimeRow* GameRules_BestTimeRowFor(int32_t key);

// ---- Variant-1 rules -------------------------------------------------------------------
// Obstacle rule-flag bits of the sibling data set: two tie the obstacle to a
// character type each, one to a positive ability value, four to the four
// member-group bits of the character's game record.
enum : uint32_t {
    kObstacleV1Mount1 = 1u << 0,
    kObstacleV1Mount2 = 1u << 1,
    kObstacleV1Ability = 1u << 2,
    kObstacleV1Group0 = 1u << 3,  // to 1u << 6: group bits 0 to 3
};
int32_t GameRules_V1ObstacleBlocks(GizObstacle* obstacle, GameObject* character);
int32_t GameRules_V1PullChain(GameObject* character);
void GameRules_V1RiderPose(int32_t* pose, GameObject* rider, GameObject* mount);
int32_t GameRules_V1PickupKind(GameObject* character, int32_t kind);
// Variant 1 installs it as the level-complete hook (Levels_LevelCompleteHook).
void GameRules_V1LevelCompleted(int32_t level);
// The three story flags of the sibling data set's save data that the
// door-network map reads (this title's save carries none: 0 until set).
extern uint8_t GameRules_V1StoryFlags[3];
int32_t GameRules_V1DoorStory(int32_t kind);

// ---- Character groups ------------------------------------------------------------------
// Sets the group bits of every non-vehicle type from its type flags, game
// record and hit record, and marks all 16 group bits in use.
void CharGroups_Build();
// The group bits in use (bit n: group bit n).
extern uint32_t CharGroups_InUse;

// ---- Level-complete messages -----------------------------------------------------------
// The story levels' "<level>Complete" messages: at most this many.
constexpr int32_t kLevelCompleteMessages = 32;
// Sets the value of each story level's "<level name>Complete" message to 0,
// creating the messages that do not exist (the first kLevelCompleteMessages
// levels with "story_level"). Returns the messages set.
int32_t LevelComplete_ResetMessages();

// ---- Player-made adventure intro and outro ---------------------------------------------
constexpr int32_t kQfrgRelics = 20;
extern const char* const QfrgRelic_Names[kQfrgRelics];
// Clears the shown-once switch.
void QfrgRelics_Reset(WorldInfo* world);
// Shows the chosen relic's picture (and in the outro its cutscene special),
// hides the others; once per reset.
void QfrgRelics_Show(WorldInfo* world, int32_t outro);
// The two levels' post-update callbacks.
void QfrgRelics_ShowIntro(WorldInfo* world);
void QfrgRelics_ShowOutro(WorldInfo* world);
extern int32_t QfrgRelics_Shown;

// ---- World info ------------------------------------------------------------------------
// The world's door-network entry in its gizmo set; null without a world.
GizmoManager* WorldInfo_DoorNetwork(WorldInfo* world);

void GameRulesResetForTests();
