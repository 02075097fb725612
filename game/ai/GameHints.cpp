/*
 * Sets up the hint table, ids and mask bits for the running variant and supplies the tests that
 * decide when a hint applies. InitGameHintSys clears all ids and masks, fills them for the
 * variants that use this table, then passes the rows to the hint system, which gets the tests as
 * function pointers. A test mostly looks through the player characters and answers 1 or 0. Ability
 * masks take another path: the bits a mask asks for and the bits the characters hold are gathered
 * separately and then compared. The vehicle hook asks for hints directly while a button is held.
 */
#include "game/ai/GameHints.h"

#include "davade/qomath/qovec.h"
#include "game/characters/CharAirborne.h"
#include "game/characters/CharTypeAssign.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/GameObjects.h"
#include "game/characters/Phobia.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/flow/Scream.h"
#include "game/flow/gameflow.h"
#include "game/framework/ZuboGameFramework.h"
#include "game/gizmokinds/BlockShove.h"
#include "game/gizmokinds/GizObstacle.h"
#include "game/gizmokinds/GizSwitch.h"
#include "game/gizmokinds/GizTechno.h"
#include "game/gizmokinds/Hatchway.h"
#include "game/gizmokinds/building/BuildIt.h"
#include "game/gizmokinds/scenes/GizmoHint.h"
#include "game/gizmokinds/transport/GizmoTeleport.h"
#include "game/gizmos/GlowTargets.h"
#include "game/gizmos/UseMaskItemSeams.h"
#include "game/gizmos/WareTote.h"
#include "game/interactions/Tagging.h"
#include "game/interactions/TakeOver.h"
#include "game/levels/LevelStateFlags.h"
#include "game/levels/leveldata.h"

// These ids stay 0 until InitGameHintSys fills them, and go back to 0 for a variant without this
// table. No row uses id 0, so 0 stands for a hint the variant doesn't have.
constinit int32_t HintId_Paddle = 0;
constinit int32_t HintId_BuildIt = 0;
constinit int32_t HintId_Wheelie = 0;
constinit int32_t HintId_FreeplayToggle = 0;
constinit int32_t HintId_FirstTag = 0;
constinit int32_t HintId_SecondTag = 0;
constinit int32_t HintId_Dig = 0;
constinit int32_t HintId_DigNeg = 0;
constinit int32_t HintId_DigTool = 0;
constinit int32_t HintId_DigToolNeg = 0;
constinit int32_t HintId_TechnoFindHandle = 0;
constinit int32_t HintId_TechnoAttachHandle = 0;
constinit int32_t HintId_TechnoWindHandle = 0;
constinit int32_t HintId_Switch = 0;
constinit int32_t HintId_HighJump = 0;
constinit int32_t HintId_Scream = 0;
constinit int32_t HintId_TeleportUsable = 0;
constinit int32_t HintId_TeleportNotUsable = 0;
constinit int32_t HintId_PuzzleNeedsItem = 0;
constinit int32_t HintId_PuzzleReady = 0;
constinit int32_t HintId_PuzzleHowItWorks = 0;
constinit int32_t HintId_PushBlock = 0;
constinit int32_t HintId_PushObstacle = 0;
constinit int32_t HintId_Phobia = 0;
constinit int32_t HintId_GetInVehicles = 0;
constinit int32_t HintId_GetOutOfVehicles = 0;
constinit int32_t HintId_RideBeasts = 0;
constinit int32_t HintId_GetInCranes = 0;
constinit int32_t HintId_OperateCranes = 0;
constinit int32_t HintId_CarryRide = 0;
constinit int32_t HintId_MudRide = 0;
constinit int32_t HintId_Buck = 0;
constinit int32_t HintId_DrivingTrucks = 0;
constinit int32_t HintId_LargeVehicle = 0;
constinit int32_t HintId_ItemCanPickUp = 0;
constinit int32_t GameHints_Count = 0;
// Both modifier bits are variables because they depend on the variant. While they are 0,
// HintMask_Compare treats no mask bit as a modifier.
constinit uint32_t HintMask_AllAbilities = 0;
constinit uint32_t HintMask_Negate = 0;
constinit uint32_t Hints_ButtonMask = 0x80;
// At -1 no driving state is known and HintTest_Truck answers 0; otherwise it is compared with a
// character's context id.
constinit int32_t GameHints_DrivingStateId = -1;

namespace {

constexpr uint32_t kTypePaddleBoat = 0x2000000;  // type flag word 2
constexpr uint32_t kTypeCanReverse = 0x4000;     // type flag word 3
constexpr uint32_t kControlVehicle = 0x1000;
constexpr uint64_t kCapPaddle = 0x20000;
constexpr uint32_t kMaskAllPlayers = 0x20000;
// Tested against the level's first flag word, while the next constant belongs to the second,
// flags2; the two can't be swapped.
constexpr uint32_t kLevelNoHints = 0x400;
constexpr uint32_t kLevel2NoVehicleHints = 0x40;
constexpr int32_t kInteractUseItem = 11;

// The tests of hints whose features live elsewhere, as far as those exist.
int32_t GameHints_freeplayToggle(HintRecord*) {
    // Hands on whether hints are blocked, so the decision is left to the player code rather than
    // made here.
    return Players_CanToggleFreeplay(GameHints_Blocked() ? 1 : 0) ? 1 : 0;
}
int32_t GameHints_highJump(HintRecord*) { return Hint_HighJumpSpot(); }
int32_t GameHints_scream(HintRecord*) { return ScreamHint_Test(); }

struct HintIdValue {
    int32_t* variable;
    int32_t id;
};
// One list serves both setting and clearing, so a new id variable needs only a row here to be
// handled in each. Hints without a variable, such as 50 or 54, are known to the tests below by
// their plain number.
constexpr HintIdValue kVariant2HintIds[] = {
    {&HintId_Paddle, 1},
    {&HintId_BuildIt, 3},
    {&HintId_Wheelie, 4},
    {&HintId_FreeplayToggle, 5},
    {&HintId_FirstTag, 6},
    {&HintId_SecondTag, 7},
    {&HintId_Dig, 8},
    {&HintId_DigNeg, 9},
    {&HintId_DigTool, 10},
    {&HintId_DigToolNeg, 11},
    {&HintId_TechnoFindHandle, 12},
    {&HintId_TechnoAttachHandle, 13},
    {&HintId_TechnoWindHandle, 14},
    {&HintId_Switch, 15},
    {&HintId_HighJump, 16},
    {&HintId_Scream, 17},
    {&HintId_TeleportUsable, 18},
    {&HintId_TeleportNotUsable, 19},
    {&HintId_PuzzleNeedsItem, 24},
    {&HintId_PuzzleReady, 25},
    {&HintId_PuzzleHowItWorks, 26},
    {&HintId_PushBlock, 27},
    {&HintId_PushObstacle, 28},
    {&HintId_Phobia, 31},
    {&HintId_GetInVehicles, 32},
    {&HintId_GetOutOfVehicles, 33},
    {&HintId_RideBeasts, 34},
    {&HintId_GetInCranes, 35},
    {&HintId_OperateCranes, 36},
    {&HintId_CarryRide, 40},
    {&HintId_MudRide, 41},
    {&HintId_Buck, 42},
    {&HintId_DrivingTrucks, 48},
    {&HintId_LargeVehicle, 52},
    {&HintId_ItemCanPickUp, 53},
};

// Accepts null, so loops over the player slots need no check of their own for an empty slot.
bool GameHints_controlled(const GameObject* c) {
    return c && (c->charFlags & kCharFlagPlayerControlled);
}
// The word index counts from 0, whereas the flag constants above count their words from 1: type
// flag word 2 is read with index 1. A null character or a type without data gives 0, which reads
// as no flag set.
uint32_t GameHints_typeWord(const GameObject* c, int32_t word) {
    const CharTypeData* data = c ? CharType_Data(c->type) : nullptr;
    return data ? data->flagWords[word] : 0;
}
uint32_t GameHints_abilities(const GameObject* c) {
    const CharTypeData* data = c ? CharType_Data(c->type) : nullptr;
    return data ? data->abilities : 0;
}
bool GameHints_near(const GameObject* a, const GameObject* b, float limitSqr) {
    return QoVecDistSqrOnly(&a->pos, &b->pos) < limitSqr;
}
// An id of -1 never matches; without this check, a character whose type index is also -1 would
// match it. The character must not be null.
bool GameHints_isType(const GameObject* c, int16_t type) {
    return type != -1 && c->typeIndex == type;
}
uint32_t GameHints_levelFlags2() {
    const WorldInfo* w = WorldInfo_Current;
    return w && w->level ? w->level->flags2 : 0;
}

// Mask bits of the hint gizmos and what a character needs for each: a
// capability bit (capability true) or a bit of its type's ability word.
struct AbilityBit {
    uint32_t maskBit;
    uint32_t has;
    bool capability;
};
// Bits 0x1, 0x20000 and 0x40000 are left out on purpose of the table's role: they change how a
// mask is judged and name no ability, so they never reach the asked or held words.
constexpr AbilityBit kAbilityBits[] = {
    {0x2, 0x4000, true},    {0x4, 0x1, true},       {0x8, 0x800, false},    {0x10, 0x400, false},
    {0x20, 0x4, false},     {0x40, 0x20, false},    {0x80, 0x10, false},    {0x100, 0x8, false},
    {0x200, 0x8000, false}, {0x400, 0x2000, false}, {0x800, 0x4000, false}, {0x1000, 0x2, false},
    {0x2000, 0x80, false},  {0x4000, 0x40, false},  {0x8000, 0x100, false}, {0x10000, 0x200, false},
};

// Adds to both words and never clears them, so the caller starts them at 0 and may call this for
// several characters. Held bits are then pooled: if one player has 0x8 and another 0x10, a mask of
// 0x18 is fully held though neither has both. Held never contains a bit that asked lacks.
void GameHints_collect(const GameObject* c, uint32_t mask, uint32_t* asked, uint32_t* held) {
    const uint64_t caps = Char_GetCapabilityMask(c);
    const uint32_t abilities = GameHints_abilities(c);
    for (const AbilityBit& bit : kAbilityBits) {
        if (!(mask & bit.maskBit))
            continue;
        *asked |= bit.maskBit;
        bool has = bit.capability ? (caps & bit.has) != 0 : (abilities & bit.has) != 0;
        // For this one bit a suitable disguise counts as much as the ability. The door is asked
        // only when the ability is missing.
        if (bit.maskBit == 0x4000 && !has)
            has = SecurityDoor_DisguiseOpens(c, "Vorrath");
        if (has)
            *held |= bit.maskBit;
    }
}

// Asks for a hint by id the way the vehicle hook does: only an existing hint
// that is still ready.
void GameHints_askIfReady(int32_t id) {
    // The id may have no record in the running table, so the result is checked before its state is
    // read.
    HintRecord* r = Hints_FindById(id);
    if (r && r->state == kHintReady)
        Hints_RequestIfReady(r);
}

}  // namespace

// clang-format off
constinit const GameHintDef Variant2_HintTable[kVariant2HintRows] = {
    {1, "TAVI2_NEEDPADDLE", HintTest_Paddle, 1},
    {2, "REMOTETAG", nullptr, 1},
    {3, "BUILDIT", BuildIt_HintTest, 1},
    {4, "TAVI2_WHEELIE", nullptr, 1},
    {5, "FREEPLAYTOGGLE", GameHints_freeplayToggle, 1},
    {6, "TAG_1ST", Hints_TagCondition, 1},
    {7, "TAG_2ND", Hints_TagCondition, 0},
    {8, "TAVI2_DIG_NORMAL", nullptr, 1},
    {9, "TAVI2_DIG_NORMAL_NEG", nullptr, 1},
    {10, "TAVI2_DIG_MECHANIC", nullptr, 1},
    {11, "TAVI2_DIG_MECHANIC_NEG", nullptr, 1},
    {12, "TECHNO_FINDHANDLE", GizTechno_FindHandleHint, 1},
    {13, "TECHNO_ATTACHHANDLE", GizTechno_AttachHandleHint, 1},
    {14, "TECHNO_WINDHANDLE", GizTechno_WindHandleHint, 1},
    {15, "SWITCH", GizSwitch_HintTest, 1},
    {16, "TAVI2_HIGHJUMP", GameHints_highJump, 1},
    {17, "TAVI2_SCREAM", GameHints_scream, 1},
    {18, "TAVI2_TELEPORT_CAN_USE", Teleport_HintTest, 1},
    {19, "TAVI2_TELEPORT_CANT_USE", Teleport_HintTest, 1},
    {20, "TAVI2_MONKEY", nullptr, 0},
    {21, "TAVI2_MONKEY_FINDBANANA", nullptr, 1},
    {22, "TAVI2_MONKEY_EQUIPBANANA", nullptr, 1},
    {23, "TAVI2_MONKEY_THROWBANANA", nullptr, 1},
    {24, "TAVI2_PUZZLE_NEEDITEM", nullptr, 1},
    {25, "TAVI2_PUZZLE_READY", nullptr, 1},
    {26, "TAVI2_PUZZLE_HOWITWORKS", nullptr, 1},
    {27, "PUSHBLOCK", PushBlocks_HintPushBlock, 1},
    {28, "PUSHOBSTACLE", nullptr, 0},
    {29, "KABOOM_EXPLODE", nullptr, 1},
    {30, "KABOOM_DRIVE", nullptr, 1},
    {31, "TAVI2_PHOBIA", HintTest_Phobia, 1},
    {32, "GETINVEHICLES", Hints_TagCondition, 1},
    {33, "GETOUTOFVEHICLES", Hints_TagCondition, 1},
    {34, "RIDEBEASTS", Hints_TagCondition, 1},
    {35, "GETINCRANES", Hints_TagCondition, 1},
    {36, "OPERATECRANES", Hints_TagCondition, 1},
    {37, "TECHNO_BACKWARDS", nullptr, 1},
    {38, "TAVI2_WHIP_GRAB", nullptr, 1},
    {39, "ITEM_THROW", nullptr, 0},
    {40, "TAVI2_ELEPHANT_CARRY", Hints_RideCondition, 0},
    {41, "TAVI2_ELEPHANT_MUD", Hints_RideCondition, 0},
    {42, "BUCK", Hints_RideCondition, 1},
    {43, "TAVI2_VORRATHACCESS", nullptr, 1},
    {44, "TAVI2_ENEMYACCESS", nullptr, 1},
    {45, "WEIGHTOBSTACLE", GizObstacle_WeightHintTest, 1},
    {46, "TAVI2_ARTEFACTS", nullptr, 1},
    {47, "THROWITEMSATBOSSES", HintTest_Never, 1},
    {48, "DRIVINGTRUCKS", HintTest_Truck, 1},
    {49, "FIRSTLEVELCOMPLETE", nullptr, 1},
    {50, "TAVI2_VEHICLECANDESTROY", HintTest_VehicleAbility, 1},
    {51, "TAVI2_VEHICLECANREVERSE", HintTest_VehicleAbility, 1},
    {52, "USELARGEVEHICLE", nullptr, 1},
    {53, "ITEM_CANPICKUP", HintTest_PickUp, 1},
    {54, "TAVI2_VEHICLE_RIKSHAW", HintTest_VehicleType, 0},
    {55, "TAVI2_VEHICLE_PIAGGIO", HintTest_VehicleType, 0},
    {56, "TAVI2_VEHICLE_ARGACAT", HintTest_VehicleType, 0},
    {57, "TAVI2_THROW_SWORD_POS", HintTest_Sword, 1},
    {58, "TAVI2_THROW_SWORD_NEG", HintTest_Sword, 1},
};
// clang-format on

bool GameHints_Blocked() {
    // Either source is enough to block. Without a current world or level, only the level state
    // flags count.
    const WorldInfo* w = WorldInfo_Current;
    const bool level = w && w->level && (w->level->flags & kLevelNoHints);
    return level || (LevelState_Flags & kLevelStateNoHints);
}

// Chooses the table for the variant, or keeps the caller's default for a variant not named here.
// Ids, masks and filter are cleared first, so nothing from an earlier set-up is left when the
// variant has changed.
void InitGameHintSys(uintptr_t* cursor, uintptr_t* end, const GameHintDef* defaultTable,
                     int32_t defaultCount) {
    const GameHintDef* table = defaultTable;
    int32_t count = defaultCount;
    for (const HintIdValue& v : kVariant2HintIds)
        *v.variable = 0;
    HintMask_AllAbilities = 0;
    HintMask_Negate = 0;
    GizmoHint_SetFilter(nullptr);
    // Both variants share the table, ids and mask bits, but only the inner branch installs the
    // ability filter and the frame hook, so the arcade variant runs without these two.
    if (GameVariant == kGameVariantTavi2 || GameVariant == kGameVariantArcade) {
        for (const HintIdValue& v : kVariant2HintIds)
            *v.variable = v.id;
        HintMask_AllAbilities = 0x40000;
        HintMask_Negate = 0x1;
        table = Variant2_HintTable;
        count = kVariant2HintCount;
        if (GameVariant == kGameVariantTavi2) {
            GizmoHint_SetFilter(HintAbilityTest);
            Hints_SetFrameHook(Hints_VehicleHook);
        }
    } else if (GameVariant == kGameVariantFenn) {
        // That variant's hint rows are not part of this game's data.
        table = nullptr;
        count = 0;
    }
    // The count is one more than the largest id, so a table of rows shorter
    // than it is read only for its own rows.
    GameHints_Count = count;
    // Comparing the table's address tells the built-in table from a caller's. For the caller's
    // table the count passed in is taken as its number of rows.
    const int32_t rows = table == Variant2_HintTable ? kVariant2HintRows : count;
    // Without a cursor or an end the hint system isn't started, but the ids, masks and count above
    // have been set all the same.
    if (cursor && end)
        Hints_Init(cursor, *end, rows, table);
}

// Judges a mask in one of two ways. With the all-abilities bit, every bit asked for must be held;
// without it, only the lowest one counts. The negate bit turns either answer round, which the
// comparison with != does.
int32_t HintMask_Compare(uint32_t mask, uint32_t asked, uint32_t held) {
    const bool negate = HintMask_Negate && (mask & HintMask_Negate);
    // Two empty words are equal as well, so a mask that names no ability, or one for which no
    // active character was found, answers 1 here unless it is negated.
    if (HintMask_AllAbilities && (mask & HintMask_AllAbilities))
        return (asked == held) != negate ? 1 : 0;
    // With nothing asked there is no lowest bit to judge. The answer is 0 before negation is
    // applied, so a negated mask gets 0 too.
    if (!asked)
        return 0;
    // Adding 1 to the complement and masking keeps just the lowest set bit: asked 0x28 gives 0x8.
    // If only 0x20 is held, the answer is 0, or 1 when negated.
    const uint32_t lowest = asked & (~asked + 1);
    return ((held & lowest) != 0) != negate ? 1 : 0;
}

// The all-players bit makes the character argument irrelevant: every active player adds to the
// same two words. Otherwise only the given character counts, and if it is inactive both words stay
// 0.
int32_t HintAbilityTest(GameObject* character, uint32_t mask) {
    uint32_t asked = 0;
    uint32_t held = 0;
    if (mask & kMaskAllPlayers) {
        for (const GameObject* c : PlayerCharacters)
            if (GameObject_IsActive(c))
                GameHints_collect(c, mask, &asked, &held);
    } else if (GameObject_IsActive(character)) {
        GameHints_collect(character, mask, &asked, &held);
    }
    return HintMask_Compare(mask, asked, held);
}

// Looks for the first active, living paddle boat with a controlled player closer than 1 unit, and
// that pair settles the result; later boats and players aren't looked at.
int32_t HintTest_Paddle(HintRecord* record) {
    if (!record || record->id != 1)
        return 0;
    for (GameObject* boat = GameObjects_NextInUse(nullptr); boat;
         boat = GameObjects_NextInUse(boat)) {
        if (!GameObject_IsActive(boat) || boat->deadKind != 0 ||
            !(GameHints_typeWord(boat, 1) & kTypePaddleBoat))
            continue;
        for (const GameObject* p : PlayerCharacters) {
            if (!GameHints_controlled(p) || !GameHints_near(p, boat, 1.0f))
                continue;
            // A player without the paddle capability makes the test itself answer 1. One who has
            // it leads to a direct request for hint 1 and an answer of 0.
            if (!(Char_GetCapabilityMask(p) & kCapPaddle))
                return 1;
            Hint_Request(1);
            return 0;
        }
    }
    return 0;
}

// Walks CurrentPlayerChar, not the PlayerCharacters used by the other tests. The driving state has
// to be at stage 2 as well, so being in the state at another stage isn't enough.
int32_t HintTest_Truck(HintRecord*) {
    const int32_t driving = GameHints_DrivingStateId;
    if (driving == -1)
        return 0;
    for (const GameObject* c : CurrentPlayerChar)
        if (c && c->ctx.contextId == driving && c->ctx.ctxStage == 2)
            return 1;
    return 0;
}

int32_t HintTest_PickUp(HintRecord*) {
    for (const GameObject* c : PlayerCharacters)
        if (GameHints_controlled(c) && c->interactionKind == kGlowPickupItem)
            return 1;
    return 0;
}

// Serves two hints, told apart by the record's id; any other id gets 0. Hint 50 looks for vehicles
// near a player, while hint 51 looks at what the player is controlling at the moment.
int32_t HintTest_VehicleAbility(HintRecord* record) {
    if (!record)
        return 0;
    if (record->id == 50) {
        if (!(LevelState_Flags & kLevelStateVehicleHints))
            return 0;
        for (GameObject* v = GameObjects_NextInUse(nullptr); v; v = GameObjects_NextInUse(v)) {
            // A vehicle a player already controls is passed over, so a driver can't set off the
            // hint by being near their own vehicle.
            if (!(v->controlFlags & kControlVehicle) || GameHints_controlled(v))
                continue;
            for (const GameObject* p : PlayerCharacters)
                if (GameHints_controlled(p) && GameHints_near(p, v, 1.0f))
                    return 1;
        }
        return 0;
    }
    if (record->id == 51) {
        for (const GameObject* p : PlayerCharacters)
            if (GameHints_controlled(p) && (p->controlFlags & kControlVehicle) &&
                !(GameHints_typeWord(p, 2) & kTypeCanReverse))
                return 1;
    }
    return 0;
}

// Serves hints 54 to 56, one per vehicle type, with the choice made from the record's id.
int32_t HintTest_VehicleType(HintRecord* record) {
    if (!record || (GameHints_levelFlags2() & kLevel2NoVehicleHints))
        return 0;
    // A state that blocks hints also silences these types, but RickshawToD is tested outside this
    // condition and still gets its hint.
    const bool stateClear = !(LevelState_Flags & kLevelStateNoHints);
    for (const GameObject* p : PlayerCharacters) {
        if (!GameHints_controlled(p))
            continue;
        switch (record->id) {
            case 54:
                if ((stateClear && GameHints_isType(p, CharTypeId_Rickshaw)) ||
                    GameHints_isType(p, CharTypeId_RickshawToD))
                    return 1;
                break;
            case 55:
                if (stateClear && GameHints_isType(p, CharTypeId_PiaggioPlayer))
                    return 1;
                break;
            case 56:
                if (stateClear && GameHints_isType(p, CharTypeId_ArgaCat))
                    return 1;
                break;
            // The id is the same for every player, so an unknown one ends the search at once.
            default:
                return 0;
        }
    }
    return 0;
}

// Two opposite hints share this test: 57 wants a nearby item whose use mask shares a bit with the
// character's item word, 58 one that shares none. The players are taken without asking whether
// they are controlled; only empty slots are skipped.
int32_t HintTest_Sword(HintRecord* record) {
    if (!record || (record->id != 57 && record->id != 58) || !GizItems_UseMaskItems)
        return 0;
    for (const GameObject* c : PlayerCharacters) {
        if (!c)
            continue;
        for (int32_t i = 0; i < GizItems_UseMaskItemCount; ++i) {
            const UseMaskItem& item = GizItems_UseMaskItems[i];
            // The sign check picks out masks with their top bit set. The limit of 4.0 is squared,
            // so an item must be closer than 2 units.
            if (!(item.flags & 0x2) || item.useMask >= 0 ||
                QoVecDistSqrOnly(&c->pos, &item.pos) >= 4.0f)
                continue;
            // The mask is negative here, and widening it as a signed value would fill the upper
            // bits with ones. Cutting it to 16 bits first turns -32767 into 0x8001, so no false
            // match can come from above bit 15.
            const bool shares = (uint32_t(c->itemUseWord) & uint16_t(item.useMask)) != 0;
            // Both sides are true for 57 with a shared bit, and both false for 58 without one. An
            // item that doesn't suit leaves the search running, so a later one can still answer 1.
            if (shares == (record->id == 57))
                return 1;
        }
    }
    return 0;
}

// Gives a table row a test that can't pass, so its hint doesn't come up through the test.
int32_t HintTest_Never(HintRecord*) { return 0; }

// Goes by the held buttons, not by a fresh press, so it may ask again frame after frame; the check
// for a ready record in the helper limits the requests. Characters without input are skipped.
void Hints_VehicleHook() {
    for (const GameObject* p : PlayerCharacters) {
        if (!GameHints_controlled(p) || !p->input || !(p->input->held & Hints_ButtonMask))
            continue;
        if (GameHints_isType(p, CharTypeId_Rickshaw) || GameHints_isType(p, CharTypeId_RickshawToD))
            GameHints_askIfReady(54);
        else if (GameHints_isType(p, CharTypeId_PiaggioPlayer))
            GameHints_askIfReady(55);
        else if (GameHints_isType(p, CharTypeId_ArgaCat))
            GameHints_askIfReady(56);
        // The kind is checked first because it says what the interaction refers to; for any other
        // kind there is no item to look at.
        const UseMaskItem* item = p->interactionKind == kInteractUseItem
                                      ? GizItems_AsUseMaskItem(p->interaction)
                                      : nullptr;
        // The same kind of item HintTest_Sword looks for, but here both hints are asked for,
        // whether or not the character's item word shares a bit with the mask.
        if (item && (item->flags & 0x2) && item->useMask < 0) {
            GameHints_askIfReady(57);
            GameHints_askIfReady(58);
        }
    }
}

// The values set here repeat the starting values at the top of the file, so a change to a default
// has to be made in both places.
void GameHintsResetForTests() {
    for (const HintIdValue& v : kVariant2HintIds)
        *v.variable = 0;
    GameHints_Count = 0;
    HintMask_AllAbilities = 0;
    HintMask_Negate = 0;
    Hints_ButtonMask = 0x80;
    GameHints_DrivingStateId = -1;
}
