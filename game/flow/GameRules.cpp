/*
 * Fills a set of global function pointers and plain values that switch the game's behaviour
 * between two variants, and supplies the routines those pointers lead to. An installer writes just
 * its own entries, so the rest keep their initial values. Many routines recognise a character by
 * comparing its type number with a table that NamedChars_Resolve fills from the character list, so
 * that lookup has to come before the rules are of use. The group bits written by CharGroups_Build
 * are read back by the variant 1 obstacle rule. Further down, story level messages are zeroed and
 * relic specials are shown or hidden once per reset.
 */
#include "game/flow/GameRules.h"

#include "davade/qo3d/qoinsthandle.h"
#include "dovidaz/Effects/DisturbanceSeams.h"
#include "dovidaz/GUI/ApiMenu.h"
#include "dovidaz/Sound/SoundInterface.h"
#include "game/builder/BuilderCameraSeams.h"
#include "game/builder/BuilderSeams.h"
#include "game/characters/CharCapabilitySeams.h"
#include "game/characters/CharHitRecords.h"
#include "game/characters/CharRoster.h"
#include "game/characters/CharSides.h"
#include "game/characters/CharSuperSeams.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/CharacterSeams.h"
#include "game/characters/gameobject.h"
#include "game/flow/DrinkEffects.h"
#include "game/flow/GameFlags.h"
#include "game/flow/GameFlowHelpers.h"
#include "game/flow/LevelCompletion.h"
#include "game/flow/LevelLogic.h"
#include "game/flow/gameflow.h"
#include "game/frontend/ExtrasSeams.h"
#include "game/gizmokinds/ObstacleGizmoSeams.h"
#include "game/gizmos/GlowTargets.h"
#include "game/gizmos/MessageBoard.h"
#include "game/gizmos/WareGizmo.h"
#include "game/gizmos/gizmomanager.h"
#include "game/hud/HudSeams.h"
#include "game/levels/CharLists.h"
#include "game/levels/LevelList.h"
#include "game/levels/LevelProgress.h"
#include "game/levels/LevelSeams.h"
#include "game/levels/leveldata.h"
#include "game/maths/gamemaths.h"
#include "game/progress/BoltHitSeams.h"
#include "game/progress/Collection.h"

#include <strings.h>
#include <algorithm>
#include <cstdio>
#include <cstring>

// ---- Named characters -------------------------------------------------------------

const char* const NamedChar_Names[kNamedCharCount] = {
    "bicycle",   "horse",  "elephant", "llama",         "camel",      "motorbike", "rickshaw",
    "rickshaw2", "trike",  "tuktuk",   "hopping_chair", "small_ball", "big_ball",  "alien",
    "companion", "mount1", "mount2",   "mount3",        "mount4",
};
// Every entry starts at -1, the unresolved mark, so before NamedChars_Resolve has run no character
// matches any named type.
constinit int16_t NamedChar_Types[kNamedCharCount] = {
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
};

namespace {

bool GameRules_isType(int32_t type, NamedChar which) {
    // The test for a negative entry has to stay: without it a character whose type number is -1
    // would equal every unresolved name.
    const int16_t named = NamedChar_Types[which];
    return named >= 0 && type == named;
}

const CharTypeData* GameRules_record(const GameObject* character) {
    return character ? CharType_Data(character->type) : nullptr;
}

// The mount a character rides; null when it rides none.
const GameObject* GameRules_mountOf(const GameObject* character) {
    // The linked pointer counts as a mount only while the link kind says so; a link of another
    // kind gives null here.
    return character->linkKind == kGameObjectLinkMount ? character->linked : nullptr;
}

bool GameRules_layerBusy(const GameObject* character, int32_t layer) {
    // Each animation layer has one bit in the word, so layer 3 is busy when 0x8 is set.
    return (character->busyAnimLayers >> layer) & 1u;
}

}  // namespace

void NamedChars_Resolve() {
    for (int32_t i = 0; i < kNamedCharCount; ++i)
        NamedChar_Types[i] = static_cast<int16_t>(CharList_FindByName(NamedChar_Names[i]));
}

bool NamedChar_Is(const GameObject* character, NamedChar which) {
    return character && GameRules_isType(character->typeIndex, which);
}

// ---- Rule hooks ----------------------------------------------------------------------

int32_t (*GameRule_ObstacleBlocks)(GizObstacle*, GameObject*) = nullptr;
int32_t (*GameRule_ObstacleResists)(GizObstacle*, GameObject*) = nullptr;
void (*GameRule_ObstacleBroken)(GizObstacle*, GameObject*) = nullptr;
void (*GameRule_ObstacleState)(GizObstacle*, int32_t, uint32_t) = nullptr;
void (*GameRule_ObstaclePlayed)(GizObstacle*) = nullptr;
void (*GameRule_ObstacleDefaultSound)(void*, GizObstacle*) = nullptr;
int32_t (*GameRule_PushAbility)(GameObject*, GizObstacle*) = nullptr;
int32_t (*GameRule_BoltChoice)(GameObject*) = nullptr;
int32_t (*GameRule_PickupKind)(GameObject*, int32_t) = nullptr;
void (*GameRule_Curio)(void*) = nullptr;
void (*GameRule_DrawPlayerStatus)(int32_t) = nullptr;
void (*GameRule_DrawCharIcons)(void*) = nullptr;
void (*GameRule_MagicBolt[3])(void*) = {};
void (*GameRule_BoltReaction)(GameObject*, GameObject*, int32_t, float) = nullptr;
int32_t (*GameRule_DoorStory)(int32_t) = nullptr;
int32_t (*GameRule_PullChain)(GameObject*) = nullptr;
void (*GameRule_RiderPose)(int32_t*, GameObject*, GameObject*) = nullptr;
constinit const void* GameRule_HackPuzzles = nullptr;
constinit int32_t GameRule_BehaviourAnswer = 0;
constinit int32_t GameRule_WhipCount = 0;
int32_t (*GameRule_SuperSubstitute)(int32_t, const char*) = nullptr;
int32_t (*GameRule_PairAnswer)(GameObject*, GameObject*) = nullptr;
constinit uint32_t GameRule_BuilderFlags[3] = {};
int32_t (*GameRule_LevelStart)() = nullptr;
int32_t (*GameRule_Companion)(GameObject*, int32_t) = nullptr;
void (*GameRule_Disturbance)() = nullptr;
constinit int32_t GameRule_BuilderAnswer = 0;
int32_t (*GameRule_UnlockByName)(const char*, const char**) = nullptr;
int32_t (*GameRule_LinkedLevels)(const LevelData*, const LevelData*) = nullptr;
const BestTimeRow* (*GameRule_BestTimeRow)(int32_t) = nullptr;
constinit int32_t GameRule_StatusCount = 0;
// Unlike the other rule values this one starts at 1, so the reset has to put back 1 and not 0.
constinit uint8_t GameRule_PhobiaSwitch = 1;
constinit GameRuleSettings GameRule_Settings = {};

// ---- Installers ------------------------------------------------------------------------

void GameRules_InstallVariant1() {
    // Nothing is cleared first: a hook that only the other installer sets, such as
    // GameRule_LevelStart, would survive a change of variant unless GameRulesResetForTests ran in
    // between.
    GameRule_ObstacleBlocks = GameRules_V1ObstacleBlocks;
    GameRule_ObstacleDefaultSound = Obstacle_DefaultSound;
    GameRule_PushAbility = Char_PushAbility;
    GameRule_PickupKind = GameRules_V1PickupKind;
    Levels_LevelCompleteHook = GameRules_V1LevelCompleted;
    GameRule_DoorStory = GameRules_V1DoorStory;
    GameRule_PullChain = GameRules_V1PullChain;
    GameRule_RiderPose = GameRules_V1RiderPose;
    GameRule_BoltReaction = BoltHit_ApplyReaction;
    // This pointer and Levels_LevelCompleteHook are declared outside the rules' own header, yet
    // they belong to the same set-up, and the reset clears them along with the GameRule_ hooks.
    BoltHook_Hit = BoltHit_React;
    GameRule_BehaviourAnswer = 2;
    GameRule_StatusCount = -1;
    GameRule_PhobiaSwitch = 0;

    GameRuleSettings& s = GameRule_Settings;
    s.controlValue = 5.0f;
    s.meterByte = 1;
    s.pickupValue = 322;
    s.superCarryHold = 1;
    s.doorWord = 1;
    s.hooksWord = 1;
    constexpr int32_t kTable[9] = {0, 1, 2, 3, 4, 5, 6, 16, 17};
    // The copy takes its size from kTable, so kTable must not grow past the nine entries of the
    // settings table.
    std::memcpy(s.table, kTable, sizeof kTable);
    // Only the second word is written; the first keeps the 0 of the initial settings.
    s.words[1] = 3;
}

void GameRules_InstallVariant2() {
    GameRule_ObstacleBlocks = GameRules_ObstacleBlocks;
    GameRule_ObstacleDefaultSound = Obstacle_DefaultSound;
    GameRule_PushAbility = Char_PushAbility;
    GameRule_ObstacleResists = GameRules_ObstacleResists;
    GameRule_ObstaclePlayed = GameRules_ObstaclePlayed;
    GameRule_RiderPose = GameRules_RiderPose;
    GameRule_BehaviourAnswer = 2;
    GameRule_WhipCount = 8;
    GameRule_SuperSubstitute = GameRules_SuperSubstitute;
    GameRule_PairAnswer = GameRules_PairAnswer;
    GameRule_BuilderFlags[0] = 0x20;
    GameRule_BuilderFlags[1] = 0x40;
    GameRule_BuilderFlags[2] = 0x80;
    GameRule_LevelStart = GameRules_LevelStart;
    GameRule_Companion = GameRules_Companion;
    GameRule_Disturbance = GameRules_Disturbance;
    GameRule_UnlockByName = GameRules_UnlockByName;
    GameRule_LinkedLevels = GameRules_LinkedLevels;
    GameRule_BestTimeRow = GameRules_BestTimeRowFor;
    GameRule_StatusCount = 4;

    GameRuleSettings& s = GameRule_Settings;
    s.hudValues[0] = 0.35f;
    s.hudValues[1] = -0.36f;
    s.collectionsWord = 1;
}

// ---- Obstacle and push routines --------------------------------------------------------

void Obstacle_DefaultSound(void* /*loader*/, GizObstacle* obstacle) {
    // The comparison is negated as a whole, so a motion value that is not a number also leaves the
    // sound alone, which a plain >= test would not do.
    if (!obstacle || obstacle->type != 2 || !(obstacle->motion2 < 0.25f))
        return;
    // Without a sound interface the id becomes -1, written explicitly so that no earlier id
    // remains.
    obstacle->soundId = g_soundInterface ? int16_t(g_soundInterface->FindSample("SwPPad")) : -1;
}

int32_t Char_PushAbility(GameObject* character, GizObstacle* /*obstacle*/) {
    const CharTypeInfo* type = character ? character->type : nullptr;
    return type && (type->kindFlags & kCharTypeKindPushBackwards) ? 3 : 1;
}

// ---- Variant-2 rules -------------------------------------------------------------------

int32_t GameRules_ObstacleBlocks(GizObstacle* obstacle, GameObject* character) {
    if (!obstacle)
        return 0;
    const uint32_t flags = obstacle->ruleFlags;
    // The tests run in turn and the first that blocks decides. Having the climb capability only
    // gets a character past this one: the solid and ball bits can still block it.
    if ((flags & kObstacleRuleNeedsClimb) &&
        !(Char_GetCapabilityMask(character) & kCapabilityClimb))
        return 1;
    if (flags & kObstacleRuleSolid)
        return 1;
    if ((flags & kObstacleRuleSmallBall) && !NamedChar_Is(character, kNamedSmallBall))
        return 1;
    // With both ball bits set, a character has to match both named types to pass, so the small
    // ball gets through the test above and is then stopped here when the two names resolve to
    // different types.
    if ((flags & kObstacleRuleBigBall) && !NamedChar_Is(character, kNamedBigBall))
        return 1;
    return 0;
}

int32_t GameRules_ObstacleResists(GizObstacle* obstacle, GameObject* character) {
    if (!obstacle)
        return 0;
    const uint32_t flags = obstacle->ruleFlags;
    // The power bit decides alone and returns, so the solid bit is not looked at. With flags 0x9
    // (power and solid) a character that may break the obstacle gets 0, while flags 0x8 give 1 for
    // everyone.
    if (flags & kObstacleRuleNeedsPower) {
        // Both tests must hold: the capability bit in the mask, and then the separate check for
        // that same capability, which runs only when the bit is there.
        const bool mayBreak = (Char_GetCapabilityMask(character) & kCapabilityBreak) &&
                              Char_CapabilityCheck(character, kCapabilityBreak);
        return mayBreak ? 0 : 1;
    }
    return (flags & kObstacleRuleSolid) ? 1 : 0;
}

void GameRules_ObstaclePlayed(GizObstacle* obstacle) {
    // The builder mask covers every bit from 5 up, so it includes the two ball bits: an obstacle
    // with only 0x100 set passes this test as well.
    if (!obstacle || !(obstacle->ruleFlags & kObstacleRuleBuilder))
        return;
    if (!Areas_CurrentAllowsBuilder())
        return;
    // The obstacle is left where it is while the builder mode word is 1 or a menu page is current;
    // a page id of -1 stands for no page.
    if (Builder_ModeWord() == 1 || ApiMenu_CurrentPageId() != -1)
        return;
    const WorldInfo* world = WorldInfo_Current;
    if (!world || world->builderLevelIndex < 0)
        return;
    Builder_TakeObstacle(obstacle);
}

constinit int32_t GameRules_RidingState = -1;

void GameRules_RiderPose(int32_t* pose, GameObject* rider, GameObject* mount) {
    if (!pose || !rider || !mount)
        return;
    const int32_t type = mount->typeIndex;
    struct PosePair {
        NamedChar mount;
        int32_t first, second;
    };
    // For these mounts the pose depends on which of the rider's animation layers is busy. Layer 3
    // is asked first, so a horse rider with layers 0 and 3 both busy gets 216, with only layer 0
    // busy 215, and with neither the caller's pose stays as it was.
    static constexpr PosePair kPairs[] = {
        {kNamedElephant, 136, 138},
        {kNamedHorse, 215, 216},
        {kNamedLlama, 218, 331},
        {kNamedCamel, 333, 334},
    };
    for (const PosePair& pair : kPairs) {
        if (!GameRules_isType(type, pair.mount))
            continue;
        if (GameRules_layerBusy(rider, 3))
            *pose = pair.second;
        else if (GameRules_layerBusy(rider, 0))
            *pose = pair.first;
        // The mount has been found, so the search ends here even when no pose was written.
        return;
    }
    const bool moving = mount->speedXZ > 0.0f;
    if (GameRules_isType(type, kNamedMotorbike)) {
        // The test for a negative state keeps an unresolved riding state of -1 from matching a
        // mount whose context id is also -1.
        if (GameRules_RidingState >= 0 && mount->ctx.contextId == GameRules_RidingState)
            *pose = 329;
    } else if (GameRules_isType(type, kNamedRickshaw) || GameRules_isType(type, kNamedRickshaw2)) {
        if (moving)
            *pose = 342;
    } else if (GameRules_isType(type, kNamedBicycle)) {
        // The opposite of the rickshaws: the bicycle sets a pose at a standstill and leaves the
        // caller's pose alone while it moves.
        if (!moving)
            *pose = 345;
    } else if (GameRules_isType(type, kNamedTrike)) {
        *pose = 349;
    } else if (GameRules_isType(type, kNamedTukTuk)) {
        *pose = 350;
    } else if (GameRules_isType(type, kNamedHoppingChair)) {
        // Here it is the mount's own layers that count, not the rider's as in the table of pairs
        // above.
        const bool busy = GameRules_layerBusy(mount, 3) || GameRules_layerBusy(mount, 0);
        *pose = busy ? 348 : 347;
    }
}

int32_t GameRules_SuperSubstitute(int32_t type, const char* cutsceneCharacter) {
    const CharTypeInfo* info = CharList_Get(type);
    if (!info || !info->fileName || !cutsceneCharacter)
        return -1;
    static constexpr const char* kSuperFiles[] = {"super_tavi", "super_female", "super_shorty",
                                                  "super_generic"};
    bool super = false;
    for (const char* file : kSuperFiles)
        super = super || strcasecmp(info->fileName, file) == 0;
    if (!super)
        return -1;
    const size_t length = std::strlen(cutsceneCharacter);
    // Shorter names are turned away before the tail is taken, because the pointer would otherwise
    // start before the string. For "hero_i1", 7 characters long, the tail starts at offset 4 and
    // reads "_i1".
    if (length < 3)
        return -1;
    const char* tail = cutsceneCharacter + length - 3;
    if (strcasecmp(tail, "_i0") != 0 && strcasecmp(tail, "_i1") != 0)
        return -1;

    constexpr int32_t kGatherMax = 10;
    int32_t gathered[kGatherMax];
    int32_t n = 0;
    // Collects the collection characters whose super character is the given type, in list order,
    // and stops at ten so the array cannot overflow. A character entered twice is gathered twice
    // and so is drawn more often.
    for (int32_t i = 0; Collection_Entries && i < Collection_EntryCount && n < kGatherMax; ++i) {
        const int32_t candidate = Collection_Entries[i].character;
        if (CharType_SuperCharacter(candidate) == type)
            gathered[n++] = candidate;
    }
    if (n == 0)
        return -1;
    const int32_t r = Rand16();
    // The divisor is rounded up so the index stays below n for any r from 0 to 65535. With n = 3
    // it is 21846, and r = 65535 gives 2; without the added 1 it would be 21845 and the same r
    // would give 3, one past the last gathered entry.
    return gathered[r / (65535 / n + 1)];
}

int32_t GameRules_PairAnswer(GameObject* character, GameObject* other) {
    if (!(CharType_FlagWord(character ? character->type : nullptr, 0) & kCharRecordPairs) || !other)
        return 1;
    // The group is the three-bit number in bits 5 to 7 of the state word. A word of 0x40 gives
    // group 2 and the answer 1; 0x20 gives group 1 and the answer 2.
    const int32_t group = (other->firstStateWord >> 5) & 7;
    return group != 2 && group != 3 ? 2 : 1;
}

constinit int32_t GameRules_NewHubLevel = 0;

int32_t GameRules_LevelStart() {
    // Cleared before any test, so a level start that fails one of them does not keep the switch
    // from the level before.
    GameRules_NewHubLevel = 0;
    const WorldInfo* world = WorldInfo_Current;
    if (!world || !world->IsLoaded() || !world->level ||
        !LevelData_HasFlag(world->level, kLevelBitHubNew))
        return 0;
    GameRules_NewHubLevel = 1;
    return 1;
}

int32_t GameRules_Companion(GameObject* character, int32_t flag) {
    if (flag)
        return 0;
    return NamedChar_Is(character, kNamedCompanion) ? 1 : 0;
}

void GameRules_Disturbance() {
    DisturbancePoint points[kDisturbancePointsMax];
    int32_t count = 0;
    // One pass does two jobs for each active player character: it gathers a disturbance point for
    // riders and the alien, and it leaves footprints for types whose record asks for them.
    for (GameObject* character : PlayerCharacters) {
        if (!character || !character->active)
            continue;
        const bool riding = (Char_GetCapabilityMask(character) & kCapabilityRiding) != 0;
        // The limit guards only the points array. A character met after it is full adds no point
        // but can still leave footprints below.
        if ((riding || NamedChar_Is(character, kNamedAlien)) && count < kDisturbancePointsMax) {
            DisturbancePoint& p = points[count++];
            p.position = character->pos;
            p.radius = 1.0f;
            p.moving = 0;
            // An alien that is not riding has no mount to measure, so its point keeps moving at 0.
            // The same holds for a rider whose link is not a mount link.
            if (const GameObject* mount = riding ? GameRules_mountOf(character) : nullptr) {
                const float vx = mount->vel.x;
                const float vz = mount->vel.z;
                // Compares squared speed with 0.3 squared, which saves a square root; vertical
                // speed is left out. Velocities of 0.2 and 0.3 give 0.13 and count as moving, 0.2
                // and 0.2 give 0.08 and do not.
                p.moving = vx * vx + vz * vz >= 0.09f ? 1 : 0;
            }
        }
        const CharTypeData* data = GameRules_record(character);
        if (data && data->footprints)
            Footprints_Leave(character, 0.75f);
    }
    if (count > 0)
        Disturbance_SetPoints(points, count, 0.1f);
}

constinit const UnlockByNameRow* GameRules_UnlockTable = nullptr;
constinit int32_t GameRules_UnlockCount = 0;

int32_t GameRules_UnlockByName(const char* name, const char** itemText) {
    if (!name || !GameRules_UnlockTable)
        return 0;
    for (int32_t i = 0; i < GameRules_UnlockCount; ++i) {
        const UnlockByNameRow& row = GameRules_UnlockTable[i];
        ExtraEntry* extra = Extras_Get(row.unlockId);
        // A row whose extra is unlocked already (or is not in the table) is
        // passed over.
        if (!extra || extra->owned || !row.name)
            continue;
        if (strcasecmp(row.name, name) != 0)
            continue;
        // Marking the extra as owned also makes the loop pass over this row next time, so when two
        // rows share a name a second call with it moves on to the later row. On a return of 0 the
        // caller's item text is not written.
        extra->owned = 1;
        if (itemText)
            *itemText = row.itemText;
        return 1;
    }
    return 0;
}

int32_t GameRules_LinkedLevels(const LevelData* level, const LevelData* other) {
    return Levels_IsStoryPair(level, other) ? 1 : 0;
}

constinit const BestTimeRow* GameRules_BestTimes = nullptr;
constinit int32_t GameRules_BestTimeCount = 0;

const BestTimeRow* GameRules_BestTimeRowFor(int32_t key) {
    // Any of a row's key columns may match, and the first row in table order wins. The result
    // points into the table itself, so it is good only as long as the table is.
    for (int32_t i = 0; GameRules_BestTimes && i < GameRules_BestTimeCount; ++i)
        for (int32_t k : GameRules_BestTimes[i].keys)
            if (k == key)
                return &GameRules_BestTimes[i];
    return nullptr;
}

// ---- Variant-1 rules -------------------------------------------------------------------

int32_t GameRules_V1ObstacleBlocks(GizObstacle* obstacle, GameObject* character) {
    if (!obstacle)
        return 0;
    const uint32_t flags = obstacle->ruleFlags;
    // Multiplying the first group bit, 0x8, by 0xF gives 0x78, the mask of the four neighbouring
    // bits 3 to 6.
    constexpr uint32_t kGroupFlags = kObstacleV1Group0 * 0xF;
    constexpr uint32_t kTieFlags =
        kObstacleV1Mount1 | kObstacleV1Mount2 | kObstacleV1Ability | kGroupFlags;
    // An obstacle without any tie blocks nobody; from here on a character has to earn its way
    // through.
    if (!(flags & kTieFlags))
        return 0;
    // The obstacle lets through a character that meets any of its ties.
    const CharTypeData* data = GameRules_record(character);
    bool passes = false;
    if (flags & kObstacleV1Mount1)
        passes = passes || NamedChar_Is(character, kNamedMount1);
    if (flags & kObstacleV1Mount2)
        passes = passes || NamedChar_Is(character, kNamedMount2);
    // A character without a game record cannot meet the ability or group ties, so an obstacle that
    // has only those blocks it.
    if (data && (flags & kObstacleV1Ability))
        passes = passes || data->abilityMask > 0;
    if (data)
        passes = passes || ((flags & kGroupFlags) / kObstacleV1Group0 & data->groupBits & 0xF) != 0;
    return passes ? 0 : 1;
}

int32_t GameRules_V1PullChain(GameObject* character) {
    if (!character)
        return 0;
    if (CharType_FlagWord(character->type, 0) & kCharRecordPullsChains)
        return 1;
    // A character without the record flag is refused in one case only: while it is engaged with a
    // pickup item whose kind id is not 1. The interaction kind must be tested before the cast
    // below, since it tells what the untyped pointer holds.
    if (character->interactionKind != kGlowPickupItem || !character->interaction)
        return 1;
    return static_cast<const GizItem*>(character->interaction)->KindId() == 1 ? 1 : 0;
}

void GameRules_V1RiderPose(int32_t* pose, GameObject* rider, GameObject* mount) {
    if (!pose || !rider || !mount)
        return;
    static constexpr struct {
        NamedChar mount;
        int32_t pose;
    } kPoses[] = {
        {kNamedMount1, 135}, {kNamedMount2, 136}, {kNamedMount3, 138}, {kNamedMount4, 116}};
    // The pose is fixed for each mount, whatever rider or mount is doing; a mount not in the list
    // leaves the caller's pose unchanged.
    for (const auto& entry : kPoses)
        if (GameRules_isType(mount->typeIndex, entry.mount)) {
            *pose = entry.pose;
            return;
        }
}

int32_t GameRules_V1PickupKind(GameObject* character, int32_t kind) {
    // Only kinds 13 to 16 are restricted; all others may be taken by anyone, even when no
    // character is given.
    if (kind < 13 || kind > 16)
        return 1;
    if (!character || character->playerIndex < 0)
        return 0;
    // The four kinds map to ability bits 0 to 3: kind 13 asks for 0x1 and kind 16 for 0x8.
    return Roster_HasAbility(Roster_ForType(character->typeIndex), 1u << (kind - 13)) ? 1 : 0;
}

void GameRules_V1LevelCompleted(int32_t level) {
    // The table and the index are both checked, so a completion reported for a level outside the
    // progress table changes nothing.
    if (LevelProgress_Table && level >= 0 && level < LevelProgress_Count)
        LevelProgress_Table[level].flags |= kLevelProgressCompleted;
}

constinit uint8_t GameRules_V1StoryFlags[3] = {};

int32_t GameRules_V1DoorStory(int32_t kind) {
    if (kind == 1)
        return 1;
    // Kinds 2 to 4 read flags 0 to 2, the whole array; kind 1 needs no flag, and any kind beyond
    // these shows nothing.
    if (kind >= 2 && kind <= 4)
        return GameRules_V1StoryFlags[kind - 2] ? 1 : 0;
    return 0;
}

// ---- Character groups ------------------------------------------------------------------

constinit uint32_t CharGroups_InUse = 0;

void CharGroups_Build() {
    const int32_t enemy = CharSides_FindByName("Enemy");
    const int32_t murrasi = CharSides_FindByName("Murrasi");
    for (int32_t type = 0; type < CharList_Count(); ++type) {
        const CharTypeInfo* info = CharList_Get(type);
        CharTypeData* data = CharType_Data(info);
        // Types passed over here keep whatever group bits they had, since the word is written only
        // at the end of the loop body.
        if (!data || (info->kindFlags & kCharTypeKindVehicle))
            continue;
        const CharHitRecord* hit = CharHitRecord_ForType(type);
        const uint32_t h = hit ? hit->flags : 0;
        // A type without a hit record gets side -1. That is why the side numbers are tested for
        // being non-negative below: a side name that is not found must not match such a type.
        const int32_t side = hit ? hit->side : -1;
        const uint32_t record = data->flagWords[0];
        const uint32_t kind = info->kindFlags;
        uint32_t g = 0;
        // Takes the masked word as a bool, so any nonzero result counts, however high the bit. An
        // enemy with hit flags 0x3 and no other source bits set ends with groups 1, 7 and 12,
        // which is 0x1082.
        auto set = [&g](bool on, int32_t bit) {
            if (on)
                g |= 1u << bit;
        };
        set(record & 0x200, 0);
        set(kind & 0x20000, 2);
        set(h & 0x800, 3);
        set(h & 0x100, 4);
        set(h & 0x200, 5);
        // Bits 6 and 7 exclude each other, and group bit 1 can be set only for an enemy, even if
        // another type's hit record has the same flag.
        if (enemy >= 0 && side == enemy) {
            set(true, 7);
            set(h & 0x2, 1);
        } else {
            set(murrasi >= 0 && side == murrasi, 6);
        }
        set(kind & 0x40000, 8);
        set(h & 0x200000, 9);
        set((record & 0x4000000) || (h & 0x800000), 10);
        set(h & 0x1000000, 11);
        set(h & 0x1, 12);
        set(h & 0x1000, 13);
        set(h & 0x2000, 14);
        set(h & 0x100000, 15);
        // The highest group is 15, so the narrowing loses nothing. The whole word is replaced,
        // which lets the build run again without old bits lingering.
        data->groupBits = static_cast<uint16_t>(g);
    }
    CharGroups_InUse = 0xFFFF;
}

// ---- Level-complete messages -----------------------------------------------------------

int32_t LevelComplete_ResetMessages() {
    // Two counts are kept: story levels met, which bounds the loop, and messages actually set,
    // which is returned. A level whose message cannot be had still uses up one of the places.
    int32_t levels = 0;
    int32_t set = 0;
    for (int32_t i = 0; Levels_List && i < Levels_Count && levels < kLevelCompleteMessages; ++i) {
        const LevelData& level = Levels_List[i];
        if (!LevelData_HasFlag(&level, kLevelBitStory))
            continue;
        ++levels;
        // A name too long for a message is cut to 31 characters.
        char name[sizeof level.file + sizeof "Complete"];
        // The precision stops the read at the end of the file array even if no terminator is found
        // there. The buffer has room for that full array plus the suffix and its terminator, so
        // nothing is cut at this step.
        std::snprintf(name, sizeof name, "%.*sComplete", static_cast<int>(sizeof level.file),
                      level.file);
        if (ZUBOMessage* message = ZUBOMessageSys::FindOrAdd(Game_MessageSys, {name, 0, nullptr})) {
            message->value = 0.0f;
            ++set;
        }
    }
    return set;
}

// ---- Player-made adventure intro and outro ---------------------------------------------

const char* const QfrgRelic_Names[kQfrgRelics] = {
    "Amulet", "Chalice", "Crown",  "Dagger", "Idol",   "Mask", "Orb", "Ring", "Scarab", "Sceptre",
    "Shield", "Skull",   "Statue", "Sword",  "Tablet", "Torc", "Urn", "Vase", "Horn",   "Compass",
};

constinit int32_t QfrgRelics_Shown = 0;

void QfrgRelics_Reset(WorldInfo*) { QfrgRelics_Shown = 0; }

void QfrgRelics_Show(WorldInfo* world, int32_t outro) {
    // Leaving here does not set the shown switch, so a call made before the scene or the adventure
    // is there is simply tried again by a later one.
    if (!world || !world->levelScene || QfrgRelics_Shown || !Builder_Adventure)
        return;
    const int32_t chosen = Builder_Adventure->chosenRelic;
    for (int32_t i = 0; i < kQfrgRelics; ++i) {
        char name[40];
        QoHSpecial h;
        std::snprintf(name, sizeof name, "PIC_%s", QfrgRelic_Names[i]);
        // A special the scene lacks is skipped; the others are still set. A chosen relic outside 0
        // to 19 matches no index, so every picture found is hidden.
        if (QoSpecialFind(world->levelScene, &h, name))
            QoSpecialSetVisible(&h, i == chosen, 0);
        std::snprintf(name, sizeof name, "CUT_%s1", QfrgRelic_Names[i]);
        if (QoSpecialFind(world->levelScene, &h, name))
            QoSpecialSetVisible(&h, i == chosen && outro, 0);
    }
    QfrgRelics_Shown = 1;
}

void QfrgRelics_ShowIntro(WorldInfo* world) { QfrgRelics_Show(world, 0); }
void QfrgRelics_ShowOutro(WorldInfo* world) { QfrgRelics_Show(world, 1); }

// ---- World info ------------------------------------------------------------------------

GizmoManager* WorldInfo_DoorNetwork(WorldInfo* world) {
    return world ? Gizmos_GetManager(world->gizmos, GizKind_DoorNetwork) : nullptr;
}

// Puts the rule state back to its initial values, including the two hooks declared elsewhere. A
// new rule variable has to be added here as well, or its value carries over into the next test.
void GameRulesResetForTests() {
    std::fill(std::begin(NamedChar_Types), std::end(NamedChar_Types), int16_t(-1));
    GameRule_ObstacleBlocks = nullptr;
    GameRule_ObstacleResists = nullptr;
    GameRule_ObstacleBroken = nullptr;
    GameRule_ObstacleState = nullptr;
    GameRule_ObstaclePlayed = nullptr;
    GameRule_ObstacleDefaultSound = nullptr;
    GameRule_PushAbility = nullptr;
    GameRule_BoltChoice = nullptr;
    GameRule_PickupKind = nullptr;
    Levels_LevelCompleteHook = nullptr;
    GameRule_Curio = nullptr;
    GameRule_DrawPlayerStatus = nullptr;
    GameRule_DrawCharIcons = nullptr;
    for (auto& hook : GameRule_MagicBolt)
        hook = nullptr;
    GameRule_BoltReaction = nullptr;
    BoltHook_Hit = nullptr;
    GameRule_DoorStory = nullptr;
    GameRule_PullChain = nullptr;
    GameRule_RiderPose = nullptr;
    GameRule_HackPuzzles = nullptr;
    GameRule_BehaviourAnswer = 0;
    GameRule_WhipCount = 0;
    GameRule_SuperSubstitute = nullptr;
    GameRule_PairAnswer = nullptr;
    for (uint32_t& value : GameRule_BuilderFlags)
        value = 0;
    GameRule_LevelStart = nullptr;
    GameRule_Companion = nullptr;
    GameRule_Disturbance = nullptr;
    GameRule_BuilderAnswer = 0;
    GameRule_UnlockByName = nullptr;
    GameRule_LinkedLevels = nullptr;
    GameRule_BestTimeRow = nullptr;
    GameRule_StatusCount = 0;
    GameRule_PhobiaSwitch = 1;
    GameRule_Settings = GameRuleSettings{};
    GameRules_RidingState = -1;
    GameRules_NewHubLevel = 0;
    GameRules_UnlockTable = nullptr;
    GameRules_UnlockCount = 0;
    GameRules_BestTimes = nullptr;
    GameRules_BestTimeCount = 0;
    for (uint8_t& flag : GameRules_V1StoryFlags)
        flag = 0;
    CharGroups_InUse = 0;
    QfrgRelics_Shown = 0;
}
