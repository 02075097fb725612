#include "game/characters/CharCreate.h"
#include "game/characters/CharLighting.h"
#include "game/gizmokinds/pickups/PickupCollect.h"

#include "game/characters/CharAIFrame.h"
#include "game/characters/CharSpawn.h"

#include "davade/pc/qoreport.h"
#include "davade/qocore/qobgproc.h"
#include "dovidaz/Effects/CharEffectSeams.h"
#include "dovidaz/GUI/ApiMenu.h"
#include "dovidaz/ai/AIScript.h"
#include "dovidaz/ai/AISys.h"
#include "dovidaz/ai/Locators.h"
#include "dovidaz/ai/RouteLookups.h"
#include "dovidaz/ai/RouteMove.h"
#include "dovidaz/charsys/CharModelMemory.h"
#include "game/ai/AIGameHooks.h"
#include "game/ai/AISets.h"
#include "game/ai/AITeamSeams.h"
#include "game/ai/ArcadeAI.h"
#include "game/builder/BuilderSeams.h"
#include "game/builder/QuestForgeSeams.h"
#include "game/characters/CharActivate.h"
#include "game/characters/CharAppearanceSeams.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharCreateSeams.h"
#include "game/characters/CharGround.h"
#include "game/characters/CharModels.h"
#include "game/characters/CharPlacement.h"
#include "game/characters/CharReset.h"
#include "game/characters/CharResetSeams.h"
#include "game/characters/CharStartSeams.h"
#include "game/characters/CharTypeAssign.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/CharTypes.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/TorpedoRack.h"
#include "game/characters/TypeSwap.h"
#include "game/characters/gameobject.h"
#include "game/flow/AreaLoad.h"
#include "game/flow/AreaLoadSeams.h"
#include "game/flow/CreationFlowSeams.h"
#include "game/flow/GameFlags.h"
#include "game/flow/GameHooks.h"
#include "game/flow/gameflow.h"
#include "game/frontend/PartySourceSeams.h"
#include "game/gameplay/SwapRecords.h"
#include "game/gizmokinds/doors/DoorSystem.h"
#include "game/gizmos/WareTote.h"
#include "game/gizmos/Wares.h"
#include "game/interactions/PlayerPads.h"
#include "game/interactions/StartPlaces.h"
#include "game/interactions/Tagging.h"
#include "game/levels/CharLists.h"
#include "game/levels/LevelText.h"
#include "game/levels/leveldata.h"
#include "game/maths/gamemaths.h"
#include "game/progress/CollectionHintSeams.h"
#include "game/progress/CollectionSeams.h"
#include "game/progress/ProgressSeams.h"
#include "physics/dynamics/character.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

float CharModels_PreloadDelay = 0.0f;
float CharModels_PreloadProgress = 0.0f;
uint8_t AISets_SpawnBlocked = 0;
int8_t PartyIndexTable[64] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                              -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                              -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                              -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
int32_t Players_Count = 0;
QoVec Char_LastPlacedPoint = {};

namespace {

// Kind flags of the type records (the vehicle's is kCharTypeKindVehicle).
constexpr uint32_t kCreateKindBaddie = 0x4;
constexpr uint32_t kCreateKindNeutral = 0x200;
constexpr uint32_t kCreateKindShootOffscreen = 0x1000;
constexpr uint32_t kCreateKindCurio = 0x4000000;

// modeFlags: made for a player (the side bits are kModeFlagBaddie and
// kModeFlagNeutral, the set-member bit kModeFlagAISetMember).
constexpr uint32_t kCreateModePlayerMade = 0x2;

// Type data bits.
constexpr uint32_t kCreateFlag2Vehicle = 1u << 31;  // flag word 2: "vehicle"

constexpr uint32_t kCreateStateWeaponReady = 0x200000;  // stateFlags1: the weapon is out

constexpr int32_t kCreateModelsLoadedMax = 253;  // the preloader stops above this many models
constexpr int32_t kCreatePreloadMenuPage = 18;
constexpr float kCreatePreloadBusyDelay = 0.1f;

bool CreateValidTypeId(int32_t typeId) { return typeId >= 0 && typeId < kCharTypesMax; }

CharModelTable* CreateLevelModels() {
    WorldInfo* w = WorldInfo_Current;
    return w ? w->charModels : nullptr;
}

// The loaded model of the type (the level's table first); null for an id
// outside 0 to 499 or a type without a model.
CharModel* CreateModelOf(int32_t typeId) {
    if (!CreateValidTypeId(typeId))
        return nullptr;
    return CharModels_GetLevelFirst(CreateLevelModels(), typeId);
}

LevelData* CreateCurrentLevel() {
    WorldInfo* w = WorldInfo_Current;
    return w ? w->level : nullptr;
}

uint32_t CreateCurrentAreaFlags() {
    LevelData* level = CreateCurrentLevel();
    return level && level->area ? level->area->flags : 0u;
}

// Restored torpedoes start at the character, already armed, so that none
// slides in from the world's origin.
void CreateSetTorpedoCount(GameObject* ch, uint8_t count) {
    auto* stock = static_cast<TorpedoPacket*>(ch->torpedoStock);
    if (!stock)
        return;
    stock->count = count;
    for (int32_t i = 0; i < count && i < kTorpedoSlots; ++i)
        stock->positions[i] = ch->pos;
    if (count > 0)
        stock->armTime = kTorpedoArmTime;
}

// ---- The player type list ----

constexpr int32_t kCreateTypeListMax = kPlayerSlots;

struct CreateTypeList {
    int16_t types[kCreateTypeListMax + 1];
    int32_t count = 0;
    bool Has(int32_t t) const {
        for (int32_t i = 0; i < count; ++i)
            if (types[i] == t)
                return true;
        return false;
    }
    void Add(int32_t t) {
        if (count < kCreateTypeListMax)
            types[count++] = static_cast<int16_t>(t);
        types[count] = -1;
    }
    // An entry that stays empty: it takes a place and creates nothing.
    void AddEmpty() { Add(kCharTypesMax); }
};

int16_t CreateClampExtra(int16_t t) { return t < -1 ? int16_t(-1) : t; }

// A type kept only when its model is loaded; else the place stays empty.
void CreateAddIfLoaded(CreateTypeList* list, int32_t t) {
    if (CreateModelOf(t))
        list->Add(t);
    else
        list->AddEmpty();
}

// The builder pair's types that are set and not yet listed are appended.
void CreateAppendBuilderPair(CreateTypeList* list) {
    for (int16_t t : Builder_PlayerPair)
        if (t >= 0 && !list->Has(t))
            list->Add(t);
}

// The adventure's party: roster entries of kind 4 (the first doubled when
// both players picked it), then the builder's pair on a built level.
void CreateAdventureList(CreateTypeList* list, const LevelData* level) {
    const QuestForgeRow* row = QuestForge_CurrentRow();
    if (QUESTFORGE && QUESTFORGE->partyFlag && row) {
        list->Add(row->players[0]);
        list->Add(row->players[1]);
        list->Add(row->secondChoices[0]);
        list->Add(row->secondChoices[1]);
        list->Add(CreateClampExtra(row->extras[0]));
        list->Add(CreateClampExtra(row->extras[1]));
        return;
    }
    bool first = true;
    for (const PartySourceEntry& e : PartySource_Current.entries) {
        if (e.type == -1)
            break;
        if (e.kind != 4)
            continue;
        list->Add(e.type);
        if (first && e.type == CharSelect_Players[0] && e.type == CharSelect_Players[1] &&
            !QUESTFORGE && !FrontEnd_PartySwitch)
            list->Add(e.type);
        first = false;
    }
    if (level && (level->flags2 & kLevelFlag2BuiltByBuilder))
        CreateAppendBuilderPair(list);
}

bool CreateRosterEmpty() { return PartySource_Current.entries[0].type == -1; }

void CreateCopyList(CreateTypeList* list, const int16_t* from) {
    list->count = 0;
    list->types[0] = -1;
    for (int32_t i = 0; from && i < kCreateTypeListMax && from[i] != -1; ++i)
        list->Add(from[i]);
}

void CreateChooseTypeList(CreateTypeList* list, const LevelData* level) {
    const int16_t* chosen = Players_ChooseTypeList(LevelText_Loads.playerCharacters);
    int16_t working[kCreateTypeListMax + 1];
    int32_t n = 0;
    for (; chosen && n < kCreateTypeListMax && chosen[n] != -1; ++n)
        working[n] = chosen[n];
    working[n] = -1;

    const QuestForgeRow* row = QuestForge_CurrentRow();
    if (QuestForge_Play && !CreateRosterEmpty()) {
        list->count = 0;
        list->types[0] = -1;
        CreateAdventureList(list, level);
        return;
    }
    if (QUESTFORGE && row) {
        // The row's two players overwrite the list's first two in place.
        if (n < 2) {
            working[1] = -1;
            working[2] = -1;
            n = 2;
        }
        working[0] = row->players[0];
        working[1] = row->players[1];
        if (row->players[0] == -1 || row->players[1] == -1) {
            // The list as it now stands: up to its first -1.
            CreateCopyList(list, working);
            return;
        }
        list->count = 0;
        list->Add(row->players[0]);
        list->Add(row->players[1]);
        if (QUESTFORGE->partyFlag) {
            CreateAddIfLoaded(list, CreateClampExtra(row->extras[0]));
            CreateAddIfLoaded(list, CreateClampExtra(row->extras[1]));
            CreateAddIfLoaded(list, row->secondChoices[0]);
            CreateAddIfLoaded(list, row->secondChoices[1]);
        }
        return;
    }
    if (level && (level->flags2 & kLevelFlag2BuiltByBuilder) && !Builder_TestWord) {
        list->count = 0;
        for (int16_t t : Builder_PlayerPair)
            CreateAddIfLoaded(list, t);
        list->types[list->count] = -1;
        return;
    }
    CreateCopyList(list, working);
}

// The exchange of the two players: the second player was steering alone in
// a vehicle area and both picked the types remembered for it.
void CreateMaybeExchangePlayers(CreateTypeList* list) {
    if (QuestForge_Play || freePlay || !CharSelect_State || FrontEnd_PartySwitch)
        return;
    if (SavedChars[0].playerControlled || !SavedChars[1].playerControlled)
        return;
    if (!Area_IsVehicleNotBonus)
        return;
    if (list->count < 2)
        return;
    const int16_t a = list->types[0], b = list->types[1];
    if (a < 0 || b < 0 || a == b)
        return;
    if (a != PartySource_Current.types[0] || b != PartySource_Current.types[1])
        return;
    list->types[0] = b;
    list->types[1] = a;
    CharSelect_State = 0;
}

// Steps 2 to 5 of a player character made at level start; Char_CreateOfType
// has typed it and registered it with the teams.
void CreateSetUpPlayerCharacter(GameObject* ch, const LevelData* level) {
    Char_PlayerActionSetup(ch);
    Char_PlayerActionSetup2(ch);

    const int32_t slot = Players_Count;
    PlayerCharacters[slot] = ch;
    ch->slotRecord = Players_SlotRecord(slot);
    ch->playerIndex = static_cast<int8_t>(slot);
    PlayerPads_BindPlayer(ch, slot);
    ch->playerRecord = Players_Get(slot);
    ch->torpedoStock = TorpedoPacket_Take();
    ch->purse = Purse_ForPlayer(slot);
    ++Players_Count;

    ch->ai.flags |= kCharAIFlagSetUp;
    const int32_t health = std::clamp(Char_DefaultMaxHealth(ch), 0, 255);
    ch->maxHealth = ch->health = static_cast<uint8_t>(health);
    ch->modeFlags |= kCreateModePlayerMade;
    ch->heldItem = nullptr;

    const SavedChar& saved = SavedChars[slot];
    if (CharSelect_State) {
        Char_SetPlayerControlled(ch, saved.playerControlled);
        if (QuestForge_Play || playedLevel != level) {
            ch->stateFlags1 &= ~kCreateStateWeaponReady;
            ch->labelValue = 0;
        } else if (CharSelect_State == 1) {
            if (saved.ready)
                ch->stateFlags1 |= kCreateStateWeaponReady;
            else
                ch->stateFlags1 &= ~kCreateStateWeaponReady;
            Char_SetHealth(ch, saved.health);
            ch->partyTimer = saved.timer;
            ch->custom = SavedCustom[slot];
            CreateSetTorpedoCount(ch, SavedTorpedoCount[slot]);
        }
    } else {
        // The first player steers the character of player slot 0, whichever
        // character record it was given; the slot's saved record keeps its
        // health.
        Char_SetPlayerControlled(ch, slot == 0);
        SavedChars[slot].health = ch->health;
        ch->labelValue = 0;
    }

    ch->ai.flags &= ~0x5000u;
    ch->walkSpeedOverride = ch->runSpeedOverride = kCharNoValue;
    ch->moveFlags1 &= ~0x20040u;
    ch->moveFlags5 &= ~0x100C8u;
    ch->moveFlags3 |= 0x1000u;
    ch->lastSafePos = ch->pos;
    ch->homePoints[0] = ch->homePoints[1] = ch->pos;
    ch->fallAnchor = ch->pos;
    ch->prevVel = ch->pushVelocity = QoVec{};
    ch->moveVelocity[0] = ch->moveVelocity[1] = 0.0f;
    ch->linked = ch->partner = nullptr;
    ch->ai.timers[0] = ch->ai.timers[1] = 0.0f;
    ch->lastContactId = -1;
}

// The player list follows the characters made: each player's current type
// is its character's, and the forms are refreshed from it.
void CreateRefreshPlayerList() {
    for (int32_t i = 0; i < PlayerList.count && i < kPlayerSlots; ++i)
        if (PlayerCharacters[i] && PlayerList.records)
            PlayerList.records[i].curType = PlayerCharacters[i]->typeIndex;
    PlayerList_RefreshForms();
}

// A player's type that makes no character is skipped; the level plays on
// without it.
void CreateWarnNotMade(int32_t t) {
    const CharTypeInfo* type = CreateValidTypeId(t) ? CharList_Get(t) : nullptr;
    const char* name = type && type->fileName ? type->fileName : "?";
    const char* why = !CreateModelOf(t) ? "its model is not loaded" : "no character record is free";
    QO_WARNING("the player character %s (type %d) is skipped: %s", name, int(t), why);
}

// ---- The preloader ----

void CreatePreloadJob(void*, uintptr_t, uintptr_t) { CharModels_LoadPending(); }

int32_t CreateLoadedModelCount() {
    const CharModelTable* table = CreateLevelModels();
    if (!table)
        table = CharModels_GetGlobal();
    return table ? table->modelCount : 0;
}

bool CreateMemoryTooLow() {
    const CharModelMemory& m = CharModel_Memory;
    // Figures with the top below the start cannot be trusted: no preloading.
    if (m.top < m.start)
        return true;
    const int64_t u = static_cast<int64_t>(m.top - m.start);
    const int64_t f = static_cast<int64_t>(m.top) - static_cast<int64_t>(m.floor);
    const int64_t share = static_cast<int64_t>(static_cast<double>(u) / 6.75);
    const int64_t limit = (share + 1023) & ~int64_t(1023);
    return f < limit;
}

bool CreatePreloadable(int32_t t) {
    return t != -1 && CreateValidTypeId(t) && !CreateModelOf(t) && CharModels_GetPending() != t;
}

int32_t CreatePickPreloadCandidate() {
    for (int32_t which = 0; which < 2; ++which)
        for (int32_t player = 0; player < 2; ++player)
            if (const PlayerRecord* r = Players_Get(player)) {
                const int32_t t = which == 0 ? r->formA : r->formB;
                if (CreatePreloadable(t))
                    return t;
            }
    for (const auto& list : Collection_HintLists)
        for (int16_t t : list)
            if (CreatePreloadable(t))
                return t;
    static int16_t candidates[kCharTypesMax];
    int32_t c = 0;
    const int32_t n = std::min(CharList_Count(), kCharTypesMax);
    for (int32_t i = 0; i < n; ++i) {
        const CharTypeInfo* type = CharList_Get(i);
        if (!type || (type->kindFlags & (kCharTypeKindVehicle | kCreateKindCurio)))
            continue;
        if (CreateModelOf(i) || !Collection_IsCharacterUnlocked(i, -1))
            continue;
        candidates[c++] = static_cast<int16_t>(i);
    }
    if (c == 0)
        return -1;
    if (c == 1)
        return candidates[0];
    const int32_t pick = Rand16() / (0xFFFF / c + 1);
    return candidates[std::min(pick, c - 1)];
}

}  // namespace

GameObject* Char_CreateOfType(int32_t typeId, int32_t setUp) {
    if (!CreateModelOf(typeId))
        return nullptr;
    GameObject* ch = Char_Create();
    if (!ch)
        return nullptr;
    Char_SetType(ch, typeId, setUp);
    ArcadeAI_AddCharacter(ch);
    return ch;
}

int32_t AISets_SpawnCharacters(AISys* aiSystem) {
    if (AISets_SpawnBlocked)
        return 0;
    if (Mission_GetActive())
        return -1;
    if (!aiSystem)
        return 0;
    // This level's sets start afresh (AISet_Start).
    AISets_Started = 0;
    const int32_t count = AISys_LocatorCount(aiSystem);
    for (int32_t i = 0; i < count; ++i) {
        const AICREATURE* loc = AISys_GetLocatorByIndex(aiSystem, i);
        // The placement index byte keeps 255 for "none": later locators
        // cannot be named by their members.
        if (!loc || i >= 255 || !CreateModelOf(loc->characterType))
            continue;
        const CharTypeInfo* type = CharList_Get(loc->characterType);
        const uint32_t kind = CharType_KindFlags(type);
        const CharTypeData* data = CharType_Data(type);
        const bool grouped = loc->creatureCount > 1;
        char script[kAIRecordNameSize + 1];
        AIRecordName_Get(loc->scriptName, script);
        // The members stand in the locator's formation: rows of its
        // per-row count, its spacings apart.
        CharSpawnFormation formation = {};
        formation.width = loc->creaturesPerRow;
        formation.columnSpacing = loc->rowSpacing;
        formation.rowSpacing = loc->columnSpacing;
        CharSpawnArgs args;
        args.type = loc->characterType;
        args.position = &loc->position;
        args.yaw = uint16_t(loc->yaw);
        args.script = script[0] ? script : nullptr;
        args.formation = grouped ? &formation : nullptr;
        args.snapToGround = 1;
        // A record that names a route node puts its characters on that
        // route.
        CharSpawnRoute onRoute = {static_cast<AIPath*>(loc->recordGraph), nullptr, 0};
        if (loc->recordNode && onRoute.route)
            args.route = &onRoute;
        void* group = nullptr;
        for (int32_t j = 0; j < loc->creatureCount; ++j) {
            GameObject* ch = Char_Spawn(args);
            if (!ch)
                break;
            // Spawned characters wait for their set to wake them.
            Char_SetActive(ch, 0);

            // (Char_Spawn gave it its side.)
            ch->modeFlags |= kModeFlagAISetMember;

            ch->ai.flags |= kCharAIFlagSetUp;
            if (kind & kCreateKindShootOffscreen)
                ch->ai.flags |= kCharAIFlagShootOffscreen;
            ch->ai.placementIndex = static_cast<uint8_t>(i);

            if (grouped) {
                if (j == 0) {
                    const int32_t noValues[2] = {0, 0};
                    group = AICreatureGroup_Create(aiSystem, 0, noValues, data ? data->group : 0);
                }
                AICreatureGroup_Add(group, ch);
            }
            ch->ai.setFlags = loc->flags;
        }
    }
    return count;
}

GameObject* Char_PlaceByName(const char* name, const QoVec* pos, int32_t setHeading,
                             uint16_t heading) {
    if (Mission_GetActive() || !name)
        return nullptr;
    GameObject* ch =
        AISys_FindCharByName(WorldInfo_Current ? WorldInfo_Current->aiSys : nullptr, name);
    if (!ch || (ch->charFlags & kCharFlagActive))
        return nullptr;
    if (freePlay && !(ch->modeFlags & kModeFlagAISetMember))
        return nullptr;
    AISys* sys = AISys_Get();
    if (ch->ai.placementIndex == 255) {
        Char_SetActive(ch, 1);
        AIScriptInst_SetState(sys, &ch->ai, &ch->ai.script, "Base");
    } else {
        Char_ActivateFromSet(ch, sys);
    }
    if (setHeading) {
        ch->heading = ch->heading2 = heading;
        if (!(ch->modeFlags & kModeFlagHeadingLocked))
            ch->targetHeading = heading;
    }
    if (pos) {
        const QoVec p = *pos;
        Char_SetPosition(ch, &p);
        Char_UpdateCentre(ch);
        Char_WriteAIBody(ch);
        AICreature_FollowRoute(sys, ch->ai.body, &ch->ai, INT_MAX, true);
        ch->centre = ch->prevPos = ch->prevCentre = p;
        ch->homePoints[0] = ch->homePoints[1] = p;
        ch->lastSafePos = p;
        Char_LastPlacedPoint = p;
        ch->vel = ch->pushVelocity = QoVec{};
        Char_ProbeGround(ch);
        Char_SnapToGround(ch, 0, 1);
        // An AI character stands where it is put until a command moves it.
        ch->ai.steerTarget = ch->pos;
    }
    Lighting_UpdateCharacter(ch, Lighting_LevelTable());
    return ch;
}

void Players_CreateForLevel() {
    // Every torpedo stock record goes back to the pool: the characters that
    // held them went with the level before (its end has saved their counts),
    // and each level start takes its own.
    TorpedoPacket_ClearPool();
    // So do the type-swap records of characters that are not players. The
    // players' stay for CharMods_LinkToPlayers to hand back to them after
    // the start; the pool is cleared when the area changes (Area_Release).
    for (TypeSwapRecord& r : SwapRecords.records)
        if (r.inUse && r.playerSlot == 0xFF)
            SwapRecords.Release(&r);
    Players_ClearSlots();
    std::memset(PartyIndexTable, -1, sizeof PartyIndexTable);
    Players_Count = 0;
    LevelData* level = CreateCurrentLevel();
    if (!level || !(level->flags & kLevelFlagPlay))
        return;

    CreateTypeList list;
    list.types[0] = -1;
    CreateChooseTypeList(&list, level);
    CreateMaybeExchangePlayers(&list);

    for (int32_t i = 0; i < list.count && i < kPlayerSlots; ++i) {
        const int32_t t = list.types[i];
        if (t == -1)
            break;
        if (GameObject* ch = Char_CreateOfType(t, 1))
            CreateSetUpPlayerCharacter(ch, level);
        else if (t != kCharTypesMax)
            CreateWarnNotMade(t);
    }

    CharSelect_State = 0;
    for (int32_t s = 0; s < kPlayerSlots; ++s) {
        GameObject* ch = PlayerCharacters[s];
        if (!ch)
            continue;
        ch->slotRecord = Players_SlotRecord(s);
        if (ch->slotRecord)
            ch->slotRecord->value = Game_SlotStatusDefault;
        if (s < 2)
            for (int32_t b = 0; b < 3; ++b)
                ch->perPlayerBlocks[b] = Game_PerPlayerBlocks[s][b];
    }
    if (Game_TwoPlayerHalves[0] && Game_TwoPlayerHalves[1])
        for (int32_t s = 0; s < 2; ++s)
            if (PlayerCharacters[s])
                PlayerCharacters[s]->twoPlayerHalf = Game_TwoPlayerHalves[s];
    CreateRefreshPlayerList();
}

bool Char_CanSwapCharacterType(int32_t newIndex, int32_t oldIndex) {
    return newIndex != oldIndex && newIndex >= 0 && newIndex < CharList_Count() &&
           CharList_Get(newIndex) && CreateModelOf(newIndex);
}

int32_t Char_SwapCharacterType(GameObject* ch, int32_t newIndex, int32_t oldIndex) {
    if (!ch || !Char_CanSwapCharacterType(newIndex, oldIndex))
        return 0;
    CharTypeInfo* type = CharList_Get(newIndex);
    CharModel* model = CreateModelOf(newIndex);

    // 2. A transformation ends first (it swaps back through here); else the
    // swap shows outside vehicle areas.
    if (TypeSwap_IsActive(ch))
        TypeSwap_End(ch, 0);
    else if (!Area_IsVehicle)
        Particles_FireEffect(Game_TypeSwapEffect, &ch->centre, 0.0f);

    // 3. What the swap keeps.
    const int16_t oldContext = ch->ctx.contextId;
    const int16_t oldTilt = ch->tilt[0];
    const bool oldVehicle = (CharType_KindFlags(ch->type) & kCharTypeKindVehicle) != 0;
    const QoVec oldVel = ch->vel;
    const uint32_t oldFlag4000 = ch->charFlags & 0x4000u;
    const uint8_t oldHealth = ch->health;
    const uint8_t oldMaxHealth = ch->maxHealth;
    const int32_t oldHeldType = ch->heldItemType;

    // 4, 5. The model and the instances.
    ch->model = model;
    ch->type = type;
    Char_ReplaceMainInstance(ch, type->definition);
    Char_CreateExtraInstances(ch, 0);

    // 6. Identity.
    const CharTypeData* data = CharType_Data(type);
    ch->name = type->fileName;
    ch->typeIndex = model->typeId;
    ch->rideLinks[0] = nullptr;
    ch->custom = Suits_FindByChar(newIndex);
    if (data && (data->abilities & kCharAbilityGirl))
        ch->moveFlags3 |= kCharAbilityGirl;
    else
        ch->moveFlags3 &= ~kCharAbilityGirl;
    Char_CopyWeapons(ch, type, 1);

    // 7. The player's state is kept across the reset.
    const uint32_t keptMove[2] = {ch->playerMoveWords[0], ch->playerMoveWords[1]};
    const uint32_t keptMove2 = ch->moveFlags2 & 0x8000000u;
    const uint8_t keptColumn = ch->ai.column, keptRow = ch->ai.row;
    const uint32_t keptSetFlags = ch->ai.setFlags;
    uint32_t keptBookkeeping[7];
    std::memcpy(keptBookkeeping, ch->ai.bookkeeping, sizeof keptBookkeeping);
    Char_ResetFromType(ch);
    Char_StartControlScript(ch, 1);
    Char_DropItems(ch, 1, 1, 0, 0, 0);
    Char_GetDefaultItem(ch, 1, 1);
    if (oldHeldType != -1)
        ch->heldItemType = oldHeldType;

    // 8.
    ch->sizeFactor = 1.0f;
    ch->playerMoveWords[0] = keptMove[0];
    ch->playerMoveWords[1] = keptMove[1];
    ch->moveFlags2 = (ch->moveFlags2 & ~0x8000000u) | keptMove2;
    ch->ai.column = keptColumn;
    ch->ai.row = keptRow;
    ch->ai.setFlags = keptSetFlags;
    std::memcpy(ch->ai.bookkeeping, keptBookkeeping, sizeof keptBookkeeping);
    ch->layerMask = data ? data->layerMasks[kCharLayersHigh] : 0u;
    ch->shieldHits = data ? data->shieldHitPoints : 0;
    ch->healthLevel = 4;

    // 9, 10. Rebuilt from the type.
    Char_ReleaseFromGizmos(ch, 1);
    Char_ResetMotion(ch);
    Char_CopyTypeSizes(ch);
    CharAnimPlayer_SetAnim(&ch->anim, -1);
    Char_ResetState(ch);
    Char_SetSizeFromType(ch);
    Char_UpdateCollisionSize(ch);
    if (ch->body)
        ch->body->SetShapeSize(ch->radius,
                               std::max(0.0f, ch->heightRatio * ch->radius - ch->collisionRadius));

    // 11.
    ch->statusDisplayTime = 2.0f;
    ch->rateValue = 1.0f;
    ch->moveFlags2 |= 0x2000u;
    Char_ProbeGround(ch);
    // Only a character standing on the ground counts as snapped (mode 1
    // leaves one more than 0.1 above it alone): one in the air keeps its
    // vertical speed and gets no ground grace.
    const int32_t snapped = Char_SnapToGround(ch, 1, 0);
    Char_PostRespawnStep(ch);
    CharBehaviour_TypeReset(ch);

    // 12.
    ch->swapMoveWords[0] = ch->swapMoveWords[1] = 0;
    ch->moveFlags2 &= ~0x2000000u;
    ch->fadeValue = 0.0f;
    ch->maxHealth = oldMaxHealth;
    ch->charFlags = (ch->charFlags & ~0x4000u) | oldFlag4000;
    ch->health = oldHealth;
    CharAnimPlayer_SetAnim(&ch->anim2, -1);
    CreateSetTorpedoCount(ch, 0);
    ch->weaponOut = (ch->stateFlags1 & kCreateStateWeaponReady) ? 1.0f : 0.0f;

    // 13. Motion.
    if (!snapped)
        ch->vel.y = oldVel.y;
    else
        ch->jumpGraceTime = 0.2f;
    if (Char_InContext(oldContext, CharContextId_Slide) && Char_StartSlide(ch, 0)) {
        ch->vel.x = oldVel.x;
        ch->vel.z = oldVel.z;
    }
    if (ch->vel.y == 0.0f)
        ch->vel.y = -0.1f;
    if (oldVehicle && (type->kindFlags & kCharTypeKindVehicle))
        ch->tilt[0] = oldTilt;

    // 14.
    if (data && (data->flagWords[0] & kCharFlag1Crowd))
        Char_AppearanceExtraSetup(ch);
    Char_AppearanceSetup(ch);

    // 15. A character that is not a vehicle picks up what it can use.
    if (!data || !(data->flagWords[1] & kCreateFlag2Vehicle)) {
        // The wanted kinds are high-word type bits; whips are left out.
        CarriedItem* item = ch->usableItem;
        if (!item)
            item = Char_FindNearbyUsable(ch, 0, 0x8039, uint32_t(kGizItemFlagWhip), 0, 5);
        if (item)
            Char_HoldItem(ch, item, 0, 1, 0);
    }
    return 1;
}

void CharModels_PreloadNext() {
    const int32_t page = ApiMenu_CurrentPageId();
    if (page == kCreatePreloadMenuPage || Doors_IsLevelSelectPage(page))
        return;
    if (CharModels_GetPending() != -1 || Game_SecondLoadSlotBusy)
        return;
    // The last load has ended: what it left of its budget goes back.
    CharModels_WaitForPending();
    if (QoJobGetCurrent()) {
        CharModels_PreloadDelay = kCreatePreloadBusyDelay;
        return;
    }
    if (CharModels_PreloadDelay > 0.0f) {
        CharModels_PreloadDelay -= GameFrameTime;
        return;
    }
    if (CreateLoadedModelCount() > kCreateModelsLoadedMax)
        return;
    if (CreateCurrentAreaFlags() & kAreaFlagHub) {
        QoVec centre;
        if (!Players_GetCentre(&centre) && PlayerCharacters[0])
            return;
    }
    if (CreateMemoryTooLow())
        return;
    const int32_t candidate = CreatePickPreloadCandidate();
    if (candidate == -1)
        return;
    CharModels_PreloadProgress = 0.0f;
    CharModels_SetPending(candidate);
    // A load that cannot be handed over would hold the pending type forever.
    if (!QoJobStart(CreatePreloadJob, nullptr, 0, 0))
        CharModels_SetPending(-1);
}

void CharCreateResetForTests() {
    CharModels_PreloadDelay = 0.0f;
    CharModels_PreloadProgress = 0.0f;
    AISets_SpawnBlocked = 0;
    std::memset(PartyIndexTable, -1, sizeof(PartyIndexTable));
    Players_Count = 0;
    Char_LastPlacedPoint = {};
}
