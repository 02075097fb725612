/*
 * Answers questions about characters for other game code and carries out the few state changes
 * tied to them, such as killing a character on a surface. The queries combine flag words from the
 * character record, its type data and its suit with level-wide state. Settings that outlast a call
 * sit in the globals at the top, which start unset and have to be filled before the filters and
 * hints that read them. The collection filters share one entry test, and the search over the party
 * and the search over the level's types run the same chain of criteria.
 */
#include "game/characters/CharAsk.h"

#include "game/builder/BuilderCameraSeams.h"
#include "game/characters/BlastApplySeams.h"
#include "game/characters/CharActionSeams.h"
#include "game/characters/CharAppearanceSeams.h"
#include "game/characters/CharCapabilitySeams.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharDeaths.h"
#include "game/characters/CharHelpers.h"
#include "game/characters/CharInteractions.h"
#include "game/characters/CharModels.h"
#include "game/characters/CharMotion.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/Cheats.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/cutscenes/WaterVolSeams.h"
#include "game/flow/GameFlowHelpers.h"
#include "game/flow/gameflow.h"
#include "game/gizmos/ItemFlagSeams.h"
#include "game/hud/HintSystem.h"
#include "game/levels/CharLists.h"
#include "game/levels/leveldata.h"
#include "game/levels/surfacetypes.h"
#include "game/progress/CoinDropSeams.h"
#include "game/vehicles/VehicleTypeBits.h"

// constinit fixes the -1 values before any start-up code runs, so a static initialiser elsewhere
// can fill the slots without being overwritten later. The filters read -1 as unset, never as a
// type to match.
constinit int16_t CollFilter_NamedTypes[2] = {-1, -1};
// A borrowed pointer: nothing here copies or frees the list, so it must stay alive for as long as
// CollFilter_AreaList can be called.
constinit const int16_t* CollFilter_AreaTypes = nullptr;
constinit int16_t CharTypeId_WaterIgnorer = -1;
// Char_RandomRumbleAndHint passes entry 1 to Hint_Show as it stands, -1 included.
constinit int32_t CharAsk_DefaultHints[2] = {-1, -1};

namespace {

// Area flag bits of the collection choice.
constexpr uint32_t kCharAskAreaCurios = 0x4;
// The union of the two patterns below. Both contain bit 0, so 0x80000 or 0x100000 without it
// matches neither, and all three bits together match neither as well; those cases end up as
// driving.
constexpr uint32_t kCharAskAreaVehicleMask = 0x180001;
constexpr uint32_t kCharAskAreaFlying = 0x80001;
constexpr uint32_t kCharAskAreaFloating = 0x100001;

// The cheat record whose flag word the power-up query asks about: it is on
// only through a shared power-up outside vehicle areas (no list of this
// title holds it).
constexpr uint32_t kCharAskPowerUpCheatFlags = 0x24800;
const CheatRecord kCharAskPowerUpCheat = {nullptr, nullptr, kCharAskPowerUpCheatFlags, 0};

// Flag words count from one in these names and from zero in the array: word 4 is flagWords[3],
// word 2 is flagWords[1].
constexpr uint32_t kCharAskTypeFlag4FastBuild = 0x2;      // flag word 4 of the type data
constexpr uint32_t kCharAskAbilityNeedsExtra = 1u << 31;  // the type waits for the extra
constexpr uint32_t kCharAskCheatExtraToggle = 0x200;
constexpr uint32_t kCharAskMoveFlags1NoWater = 1u << 24;
constexpr uint32_t kCharAskMoveFlags3InWater = 0x100;
constexpr uint32_t kCharAskMoveFlags2InDoor = 0x200;
constexpr uint32_t kCharAskMoveFlags5Vehicle = 0x1000;
constexpr uint64_t kCharAskWaterCapability = 0x200000;
constexpr uint32_t kCharAskSuitFireProof = 0x1;
constexpr uint32_t kCharAskKindDeadlyProof = 0x10;
constexpr uint32_t kCharAskAbilityGhost = 0x8000;
constexpr uint32_t kCharAskAbilityHazardProof = 0x4000000;
constexpr uint32_t kCharAskTypeFlag2Hint = 0x1000;
constexpr int32_t kCharAskKillOnSurface = 2;
constexpr int32_t kCharAskCoinKind = 2;
constexpr float kCharAskRumbleRate = 3.0f;

// Callers test the result for null, which stands for an id outside the list as well as for a type
// without data.
const CharTypeData* CharAsk_typeData(int32_t typeId) { return CharType_Data(CharList_Get(typeId)); }

// A null entry counts as not taken, so each filter starts with this test and needs no null check
// of its own.
bool CharAsk_entryTaken(const CollectionEntry* entry) {
    return entry && !(entry->flags & kCollectionEntryExcluded);
}

// The vehicle-kind bits of a listed type; false without type data.
bool CharAsk_vehicleKind(int32_t typeId, uint32_t* bits) {
    const CharTypeData* data = CharAsk_typeData(typeId);
    // On failure *bits keeps its old value, so callers may look at it only after a true result.
    if (!data)
        return false;
    *bits = data->flagWords[2] & (kCharTypeVehicleFloating | kCharTypeVehicleFlying);
    return true;
}

// A null ch still gets the cheat answer. The power-up counts only while its time is above zero.
bool CharAsk_cheatOrBoost(const GameObject* ch, uint32_t bit) {
    return Cheats_FlagMask(bit, 0) != 0 || (ch && ch->powerUpTime > 0.0f);
}

// Every bit of the mask must be present: word 0x6 passes for bits 0x4 and fails for 0x5. A zero
// mask passes for any word, so callers that mean "not asked" test for zero first.
bool CharAsk_all(uint32_t word, uint32_t bits) { return (word & bits) == bits; }

bool CharAsk_isPlayer(const GameObject* ch) {
    return (ch->charFlags & kCharFlagPlayerControlled) != 0;
}

// The criteria of Chars_AnyMatches after customFlags, for one type: -1 when
// every given one passed, 1 when the search is over with a match (any mode:
// one passed), 0 when this candidate fails (all mode: one failed).
struct CharAskCriteria {
    // Zero in a mask, -1 in kind and null in test switch that criterion off. Kind needs -1 because
    // 0 is compared like any other value.
    uint32_t typeFlags, abilityFlags, customFlags;
    int32_t kind;
    CharTypeTestFn test;
    bool all;
};
// In any mode a pass ends the chain and a failure lets it go on; in all mode it is the other way
// round.
int32_t CharAsk_verdict(const CharAskCriteria& c, bool pass) {
    if (!c.all && pass)
        return 1;
    if (c.all && !pass)
        return 0;
    return -1;
}
// Runs the given criteria in a fixed order and stops at the first decisive one. A result of -1
// means that all of them passed in all mode, but that none passed in any mode, so callers must
// tell the two apart. With no criterion given, both modes return -1.
int32_t CharAsk_run(const CharAskCriteria& c, bool customPass, uint32_t kindFlags,
                    const CharTypeData* data) {
    int32_t v;
    if (c.customFlags && (v = CharAsk_verdict(c, customPass)) >= 0)
        return v;
    if (c.typeFlags && (v = CharAsk_verdict(c, CharAsk_all(kindFlags, c.typeFlags))) >= 0)
        return v;
    // Missing type data fails the ability, kind and test criteria instead of skipping them, so in
    // all mode such a candidate drops out as soon as one of the three is asked for.
    if (c.abilityFlags &&
        (v = CharAsk_verdict(c, data && CharAsk_all(data->abilities, c.abilityFlags))) >= 0)
        return v;
    if (c.kind != -1 && (v = CharAsk_verdict(c, data && data->group == c.kind)) >= 0)
        return v;
    if (c.test && (v = CharAsk_verdict(c, data && c.test(data) != 0)) >= 0)
        return v;
    return -1;
}

// The timer is zeroed even when the state is not running, but the ending bit is raised only in
// exchange for the running bit, so a repeated call does not raise it again. For state A, flags
// 0x8001 become 0x10001.
GameObject* CharAsk_endTimed(GameObject* ch, int32_t which, uint32_t running, uint32_t ending) {
    if (!ch)
        return nullptr;
    ch->timedStateTimers[which] = 0.0f;
    if (ch->stateFlags2 & running)
        ch->stateFlags2 = (ch->stateFlags2 & ~running) | ending;
    return ch;
}

}  // namespace

// ---- Collection filters ------------------------------------------------------

bool CollFilter_Driving(const void*, int32_t typeId, const CollectionEntry* entry) {
    uint32_t bits = 0;
    // The order matters: the lookup fills bits before the comparison, and a type without data is
    // refused instead of passing as driving because its bits are still zero.
    return CharAsk_entryTaken(entry) && CharAsk_vehicleKind(typeId, &bits) && bits == 0;
}

bool CollFilter_Floating(const void*, int32_t typeId, const CollectionEntry* entry) {
    uint32_t bits = 0;
    // A type that carries both vehicle bits is taken here and by CollFilter_Flying.
    return CharAsk_entryTaken(entry) && CharAsk_vehicleKind(typeId, &bits) &&
           (bits & kCharTypeVehicleFloating);
}

bool CollFilter_Flying(const void*, int32_t typeId, const CollectionEntry* entry) {
    uint32_t bits = 0;
    return CharAsk_entryTaken(entry) && CharAsk_vehicleKind(typeId, &bits) &&
           (bits & kCharTypeVehicleFlying);
}

bool CollFilter_Any(const void*, int32_t, const CollectionEntry* entry) {
    return CharAsk_entryTaken(entry);
}

bool CollFilter_NamedPair(const void*, int32_t typeId, const CollectionEntry* entry) {
    // An unset slot holds -1, so without the typeId test an id of -1 would match it.
    return CharAsk_entryTaken(entry) && typeId != -1 &&
           (typeId == CollFilter_NamedTypes[0] || typeId == CollFilter_NamedTypes[1]);
}

bool CollFilter_NamedA(const void*, int32_t typeId, const CollectionEntry* entry) {
    return CharAsk_entryTaken(entry) && typeId != -1 && typeId == CollFilter_NamedTypes[0];
}

bool CollFilter_NamedB(const void*, int32_t typeId, const CollectionEntry* entry) {
    return CharAsk_entryTaken(entry) && typeId != -1 && typeId == CollFilter_NamedTypes[1];
}

bool CollFilter_AreaList(const void*, int32_t typeId, const CollectionEntry* entry) {
    if (!CharAsk_entryTaken(entry) || !CollFilter_AreaTypes || typeId == -1)
        return false;
    // The walk relies on the end mark: with {5, 9, -1}, type 9 is taken on the second step and
    // type 7 is refused at the mark.
    for (const int16_t* id = CollFilter_AreaTypes; *id != -1; ++id)
        if (*id == typeId)
            return true;
    return false;
}

// The names are string literals, so they live for the whole run and must not be freed.
const char* Area_GetCollection(const AreaData* area) {
    if (!area)
        return nullptr;
    // Tested first, so it wins over the vehicle bits: flags 0x80005 give "Curios", 0x80001 give
    // "FlyingVehicles".
    if (area->flags & kCharAskAreaCurios)
        return "Curios";
    switch (area->flags & kCharAskAreaVehicleMask) {
        case kCharAskAreaFlying:
            return "FlyingVehicles";
        case kCharAskAreaFloating:
            return "FloatingVehicles";
        default:
            return "DrivingVehicles";
    }
}

// ---- Cheat effects -------------------------------------------------------------

bool Cheats_FastBuildOn(const GameObject* ch) {
    if (CharAsk_cheatOrBoost(ch, kCheatFlagFastBuild))
        return true;
    // Type data is consulted only after the cheat and the power-up have both said no; a null ch
    // then gives false.
    const CharTypeData* data = ch ? CharType_Data(ch->type) : nullptr;
    return data && (data->flagWords[3] & kCharAskTypeFlag4FastBuild);
}

bool Cheats_Flag2On(const GameObject* ch) { return CharAsk_cheatOrBoost(ch, kCheatFlag2); }

bool Cheats_Flag2OnForPlayer(uint64_t ownerBits) {
    // With both bits set entry 0 answers, so ownerBits 3 behaves like 1. With neither, the answer
    // is false even while the cheat is on.
    if (!(ownerBits & 3u))
        return false;
    // The combined mask alone is enough; an empty entry has no boost of its own.
    return CharAsk_cheatOrBoost(PlayerCharacters[(ownerBits & 1u) ? 0 : 1], kCheatFlag2);
}

bool Cheats_Flag800On(const GameObject* ch) { return CharAsk_cheatOrBoost(ch, kCheatFlag800); }
bool Cheats_FastDigOn(const GameObject* ch) { return CharAsk_cheatOrBoost(ch, kCheatFlagFastDig); }
bool Cheats_FastFixOn(const GameObject* ch) { return CharAsk_cheatOrBoost(ch, kCheatFlagFastFix); }

int32_t GameRule_StubFalse() { return 0; }

bool Char_PowerUpActive(const GameObject* ch) {
    return Cheats_IsActive(&kCharAskPowerUpCheat) != 0 || (ch && ch->powerUpTime > 0.0f);
}

// ---- Searches ---------------------------------------------------------------------

int32_t Chars_AnyMatches(uint32_t typeFlags, uint32_t abilityFlags, uint32_t customFlags,
                         int32_t kind, CharTypeTestFn test, int32_t all) {
    const CharAskCriteria c = {typeFlags, abilityFlags, customFlags, kind, test, all != 0};
    for (const GameObject* ch : PlayerCharacters) {
        // The type is dereferenced below, so a character without one has to be passed over like an
        // empty slot.
        if (!ch || !ch->type)
            continue;
        const auto* suit = static_cast<const SuitRecord*>(ch->custom);
        const bool customPass = suit && CharAsk_all(suit->flags, customFlags);
        const int32_t v = CharAsk_run(c, customPass, ch->type->kindFlags, CharType_Data(ch->type));
        if (v == 1)
            return 1;
        if (v == 0)
            continue;
        // Only a verdict of -1 gets here. In all mode the criteria have passed and this bit is
        // still required; in any mode no criterion passed and the bit alone makes the match.
        if (Char_GetCapabilityMask(ch) & kCharCapabilityAnyMatch)
            return 1;
    }
    if (Game_IsStoryMode())
        return 0;
    const CharModelTable* models = WorldInfo_Current ? WorldInfo_Current->charModels : nullptr;
    const bool extraOn = Cheats_FlagMask(kCharAskCheatExtraToggle, 0) != 0;
    const int32_t count = CharList_Count();
    for (int32_t id = 0; id < count; ++id) {
        const CharTypeInfo* type = CharList_Get(id);
        const CharTypeData* data = CharType_Data(type);
        // A listed type counts only when the current level's table has a model for it.
        if (!type || !CharModels_Get(models, id))
            continue;
        // Types that wait for the extra stay out until its cheat flag is on. A type without data
        // carries no such mark and goes on.
        if (data && (data->abilities & kCharAskAbilityNeedsExtra) && !extraOn)
            continue;
        // A bare type wears no suit, so this asks whether some available suit has the flags. The
        // answer does not depend on id, so in any mode one such suit makes the first remaining
        // type match.
        const bool customPass = customFlags && Suits_FindAvailable(customFlags) != nullptr;
        const int32_t v = CharAsk_run(c, customPass, type->kindFlags, data);
        if (v == 1)
            return 1;
        if (v == 0)
            continue;
        // Here -1 is a success in all mode only. In any mode nothing passed and the next type is
        // tried; no capability bit stands in as it does for the party.
        if (c.all)
            return 1;
    }
    return 0;
}

// ---- Character questions -------------------------------------------------------

bool Char_IsPlacedVehicle(const GameObject* ch) {
    return ch && ch->spawnRecord && (CharType_KindFlags(ch->type) & kCharTypeKindVehicle);
}

bool Char_InWaterVolume(const GameObject* ch) {
    if (!ch || Builder_ModeWord() == 1)
        return false;
    // The -1 test keeps an unset id from matching a character whose typeIndex is -1.
    if (CharTypeId_WaterIgnorer != -1 && ch->typeIndex == CharTypeId_WaterIgnorer)
        return false;
    if ((ch->moveFlags1 & kCharAskMoveFlags1NoWater) ||
        (Char_GetCapabilityMask(ch) & kCharAskWaterCapability) ||
        (ch->moveFlags5 & kCharAskMoveFlags5Vehicle) || CharType_VehicleBits(ch) != 0)
        return false;
    if (!WaterVolumes_Level)
        return false;
    const int32_t kind = WaterVolumes_Classify(WaterVolumes_Level, &ch->centre, 1);
    // Kind 2 counts only while untargetableTime runs, the same span in which
    // Char_TouchDeadlySurface does not doom the character for it. Kind 3, which dooms there, gives
    // false here.
    return kind == 1 || (kind == 2 && ch->untargetableTime > 0.0f);
}

// Works in stages: doomed gathers the causes that need no look at the other surface flags, those
// flags are weighed only while it is false, and the mud exemption can still cancel either result.
// Coins and the kill come last.
int32_t Char_TouchDeadlySurface(int32_t surface, GameObject* ch,
                                const CharSurfaceContact* contact) {
    if (!ch || surface < 0 || surface >= kSurfaceTypeCount || Builder_ModeWord() == 1)
        return 0;
    const uint32_t flags = SurfaceTypeTable[surface].flags;
    bool doomed = (flags & kSurfaceFlagPhobiaKill) && !Char_InSafeZone(ch);

    if (WaterVolumes_Level) {
        // Marked before the exemptions are looked at, so vehicles and water-capable characters get
        // the bit too, and it stays set even when the touch returns 0.
        if (WaterVolumes_Inside(WaterVolumes_Level, &ch->centre))
            ch->moveFlags3 |= kCharAskMoveFlags3InWater;
        const bool exempt = (Char_GetCapabilityMaskB(ch) & kCharAskWaterCapability) || !contact ||
                            (ch->moveFlags5 & kCharAskMoveFlags5Vehicle) ||
                            CharType_VehicleBits(ch) != 0;
        // An exempt character gets kind 0 without asking the volumes. A null contact exempts as
        // well, so such a touch cannot doom the character through water.
        const int32_t kind = exempt ? 0 : WaterVolumes_Classify(WaterVolumes_Level, &ch->centre, 1);
        if (kind != 0) {
            // This reads another mask than the exemption above. A character that has the
            // capability only here gets Char_EquipBestItem instead of being doomed, whatever the
            // kind.
            if (Char_GetCapabilityMask(ch) & kCharAskWaterCapability)
                Char_EquipBestItem(ch, kCharAskWaterCapability, 0, 0, 0, 2, 1);
            else if (kind == 3 || (kind == 2 && !(ch->untargetableTime > 0.0f)))
                doomed = true;
        }
    }

    const CharTypeData* data = CharType_Data(ch->type);
    if (!doomed) {
        const auto* suit = static_cast<const SuitRecord*>(ch->custom);
        const bool deadlyToAll =
            (flags & kSurfaceFlagKill) ||
            ((flags & kSurfaceFlagHot) && suit && (suit->flags & kCharAskSuitFireProof));
        if (!deadlyToAll) {
            const bool proof = (CharType_KindFlags(ch->type) & kCharAskKindDeadlyProof) ||
                               (data && (data->abilities & kCharAskAbilityGhost));
            const bool partySafe = CharAsk_isPlayer(ch) && contact && contact->speed > 0.0f;
            // Each flag has its own exemption, and the character survives only if both flags are
            // absent or answered. With both set, a proof character still dies unless it is also a
            // player whose contact speed is above zero. With neither set, this returns 0.
            if ((!(flags & kSurfaceFlagKillNonMekors) || proof) &&
                (!(flags & kSurfaceFlagKillNonParty) || partySafe))
                return 0;
        }
    }
    // Placed after both routes, so on this layer the ability also cancels a doom that came from
    // water or from the phobia flag.
    if (ch->layerKind == kLayerMudKill && data && (data->abilities & kCharAskAbilityHazardProof))
        return 0;

    // Coins drop before the kill, and only while no player is singled out. A loss of 0 spawns
    // nothing.
    if (CharAsk_isPlayer(ch) && CharMotion_State.singledOutPlayer == -1) {
        const int32_t coins = Char_LoseCoins(ch, kCharAskCoinKind);
        if (coins > 0)
            Pickups_SpawnCoins(coins, &ch->centre, kCharMotionCoinSpread, 1.0f,
                               kGameObjectNoGround);
    }
    // A character in a door is handed over with its current health instead of being killed here;
    // its rider is left alone, and the result is still 1.
    if (ch->moveFlags2 & kCharAskMoveFlags2InDoor) {
        Door_TakeDoomed(ch, ch->health);
    } else {
        // A rider dies with its mount, except one in the mind control context. It goes first,
        // while ch->rider has not yet been through the kill of ch.
        if (ch->rider && !Char_InContext(ch->rider->ctx.contextId, CharContextId_MindControl))
            Char_Kill(ch->rider, kCharAskKillOnSurface, nullptr, 0, 0, 0, 0.0f);
        Char_Kill(ch, kCharAskKillOnSurface, nullptr, 0, 0, 0, 0.0f);
    }
    return 1;
}

void Char_RandomRumbleAndHint(GameObject* ch) {
    if (!ch)
        return;
    // At 60 frames a second the expected count is 3 / 60 = 0.05 a frame, and several events in one
    // frame still give a single tick. The draw comes before the playerIndex test, so it is made
    // for characters without a player slot too.
    if (RandomEventCount(kCharAskRumbleRate, GameFrameTime) > 0 && ch->playerIndex >= 0)
        Rumble_PadForTicks(Char_RumblePad(ch), 1);
    const CharTypeData* data = CharType_Data(ch->type);
    // Not tied to the rumble: for a marked type the hint is requested on each call.
    if (data && (data->flagWords[1] & kCharAskTypeFlag2Hint))
        Hint_Show(CharAsk_DefaultHints[1]);
}

void Rumble_ForOwner(int32_t owner) {
    // Any other number, negative ones included, reaches every player.
    if (owner == 0 || owner == 1)
        Rumble_PadForTicks(Player_RumblePad(owner), 1);
    else
        Rumble_AllPlayers(1.0f, 0.0f, 1);
}

// ---- Timed states ------------------------------------------------------------------

GameObject* Char_EndTimedStateA(GameObject* ch) {
    // The timer index and the bit pair belong together: 0, 1 and 2 go with A, B and C.
    return CharAsk_endTimed(ch, 0, kCharTimedARunning, kCharTimedAEnding);
}
GameObject* Char_EndTimedStateB(GameObject* ch) {
    return CharAsk_endTimed(ch, 1, kCharTimedBRunning, kCharTimedBEnding);
}
GameObject* Char_EndTimedStateC(GameObject* ch) {
    return CharAsk_endTimed(ch, 2, kCharTimedCRunning, kCharTimedCEnding);
}

// Has to mirror the initial values at the top; a global added there needs a line here, or one
// test's setting leaks into the next.
void CharAskResetForTests() {
    CollFilter_NamedTypes[0] = CollFilter_NamedTypes[1] = -1;
    CollFilter_AreaTypes = nullptr;
    CharTypeId_WaterIgnorer = -1;
    CharAsk_DefaultHints[0] = CharAsk_DefaultHints[1] = -1;
}
