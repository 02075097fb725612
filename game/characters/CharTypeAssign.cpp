#include "game/characters/CharTypeAssign.h"
#include "game/characters/CharLighting.h"

#include "davade/qo3d/qoinsthandle.h"
#include "davade/qocore/qomem.h"
#include "davade/qomath/qorand.h"
#include "dovidaz/Effects/CharEffectSeams.h"
#include "dovidaz/Framework/WorldQuery.h"
#include "dovidaz/charsys/CharDef.h"
#include "dovidaz/charsys/CharInst.h"
#include "dovidaz/charsys/CharMaterialMapping.h"
#include "dovidaz/charsys/CharModelParts.h"
#include "game/characters/CharActionHandlers.h"
#include "game/characters/CharActivate.h"
#include "game/characters/CharAnimSelect.h"
#include "game/characters/CharAnimUpdate.h"
#include "game/characters/CharAppearanceSeams.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharGait.h"
#include "game/characters/CharLookAt.h"
#include "game/characters/CharModelSeams.h"
#include "game/characters/CharModels.h"
#include "game/characters/CharPlacement.h"
#include "game/characters/CharReset.h"
#include "game/characters/CharResetSeams.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/GameObjects.h"
#include "game/characters/PairMoveChoice.h"
#include "game/characters/gameobject.h"
#include "game/flow/gameflow.h"
#include "game/frontend/ShopPendingSeams.h"
#include "game/gizmos/CharBlockSeams.h"
#include "game/hud/TrackedPairSeams.h"
#include "game/interactions/PlayerPads.h"
#include "game/levels/CharLists.h"
#include "game/levels/leveldata.h"
#include "game/progress/CollectionCharSeams.h"

#include <strings.h>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>

constinit int16_t CharTypeId_Whip = -1;
constinit int16_t CharTypeId_Monkey = -1;
constinit int16_t CharTypeId_MonkeyNoHat = -1;
constinit int16_t CharTypeId_Minecart = -1;
constinit int16_t CharTypeId_Rickshaw = -1;
constinit int16_t CharTypeId_RickshawToD = -1;
constinit int16_t CharTypeId_PiaggioPlayer = -1;
constinit int16_t CharTypeId_ArgaCat = -1;
constinit int16_t CharTypeId_Camel = -1;
constinit int16_t CharTypeId_CrateParachute = -1;
constinit const int16_t* CharTypes_SpecialType = nullptr;

const CharTypeNameRow CharTypes_NamedTypes[] = {
    {"whip", &CharTypeId_Whip},
    {"monkey", &CharTypeId_Monkey},
    {"Monkey_NoHat", &CharTypeId_MonkeyNoHat},
    {"minecart", &CharTypeId_Minecart},
    {"rickshaw", &CharTypeId_Rickshaw},
    {"rickshawToD", &CharTypeId_RickshawToD},
    {"piaggioPlayer", &CharTypeId_PiaggioPlayer},
    {"argaCat", &CharTypeId_ArgaCat},
    {"camel", &CharTypeId_Camel},
    {"Crate_Parachute", &CharTypeId_CrateParachute},
    {nullptr, nullptr},
};

const char* const CharPart_SlotNames[kCharPartKindCount] = {
    nullptr, "Head", "Body", "Pants", "Legs", "Arms", "Hands", "Back",
};

namespace {

constinit std::atomic<int32_t> g_charModelsPending = -1;
// The pending load's budget in the level arena: reserved on the main thread
// before the job starts, filled by the job up to `cursor`.
struct CharTypeAssignBlock {
    WorldInfo* world;
    uintptr_t start, cursor, end;
};
constinit CharTypeAssignBlock g_charModelsPendingBlock = {};

// The area flags that keep the worn model off.
constexpr uint32_t kAreaNoWornModel = 0x20 | 0x40 | 0x80 | 0x400;
// The area flag that keeps modeFlags 0x40 off.
constexpr uint32_t kAreaNoModeFlag40 = 0x40000;

constexpr uint32_t kCharAbilityCannon = 0x800;  // "cannon"
constexpr uint32_t kMoveFlags4NoWhip = 0x4000000;

// The bit of a layer byte; 0 for none (255, or any layer outside 0 to 31).
uint32_t CharTypeAssign_layerBit(int32_t layer) {
    return layer >= 0 && layer < 32 ? 1u << layer : 0u;
}

CharModelTable* CharTypeAssign_levelTable() {
    return WorldInfo_Current ? WorldInfo_Current->charModels : nullptr;
}

const AreaData* CharTypeAssign_area() {
    return WorldInfo_Current ? WorldInfo_Current->area : nullptr;
}

// The model definition of a type: its loaded model's, else the list entry's.
CharDef* CharTypeAssign_modelOf(int32_t typeId) {
    if (typeId < 0 || typeId >= kCharTypesMax)
        return nullptr;
    if (const CharModel* m = CharModels_GetLevelFirst(CharTypeAssign_levelTable(), typeId))
        if (m->definition)
            return m->definition;
    const CharTypeInfo* type = CharList_Get(typeId);
    return type ? type->definition : nullptr;
}

void CharTypeAssign_freeInstance(CharInst*& inst) {
    if (!inst)
        return;
    inst->Free();
    CharSysFreeInstance(inst);
    inst = nullptr;
}

// What the random mixing applied: the layer bits of the hat and the hair
// (0 none).
struct CharMixResult {
    uint32_t hatBit = 0;
    uint32_t hairBit = 0;
};

// One pick among the donors: a uniform random donor, null when it is the
// character's own model set.
const CharDef* CharTypeAssign_pick(const CharDef* const* donors, int32_t count,
                                   const CharDef* own) {
    const CharDef* donor = donors[QoRand() % uint32_t(count)];
    return donor == own ? nullptr : donor;
}

// The random parts of a generic minifigure type (group byte not none).
CharMixResult CharTypeAssign_mixParts(CharInst* inst, const CharTypeInfo* type) {
    CharMixResult result;
    const CharTypeData* data = CharType_Data(type);
    if (!inst || !data || data->group == 0xFF)
        return result;
    const CharDef* donors[kCharTypesMax];
    int32_t count = 0;
    const int32_t listCount = std::min(CharList_Count(), kCharTypesMax);
    for (int32_t i = 0; i < listCount; ++i) {
        const CharTypeInfo* entry = CharList_Get(i);
        const CharTypeData* d = CharType_Data(entry);
        CharModelPart part;
        if (d && d->group == data->group && entry->definition &&
            CharModel_GetParts(entry->definition, &part, 1) > 0)
            donors[count++] = entry->definition;
    }
    if (count < 2)
        return result;
    const CharDef* own = type->definition;
    // Kinds 2, 1 and 7 from the first pick, 5 and 6 from the second, 3 and 4
    // from the third; applied in kind order.
    static constexpr uint8_t kPickOfKind[kCharPartKindCount] = {0, 0, 0, 2, 2, 1, 1, 0};
    const CharDef* picks[3];
    for (const CharDef*& p : picks)
        p = CharTypeAssign_pick(donors, count, own);
    CharModelPart chosen[kCharPartKindCount] = {};
    for (int32_t p = 0; p < 3; ++p) {
        if (!picks[p])
            continue;
        CharModelPart parts[kCharPartKindCount];
        const int32_t n = CharModel_GetParts(picks[p], parts, kCharPartKindCount);
        for (int32_t i = 0; i < n; ++i)
            if (kPickOfKind[parts[i].kind] == p)
                chosen[parts[i].kind] = parts[i];
    }
    for (int32_t kind = 1; kind < kCharPartKindCount; ++kind)
        if (chosen[kind].kind)
            CharInst_ApplyPart(inst, &chosen[kind]);
    // The fourth pick gives the hat, hair and face layers.
    const CharDef* layers = CharTypeAssign_pick(donors, count, own);
    if (!layers)
        return result;
    static const char* const kLayerKinds[3] = {"Hat", "Hair", "Face"};
    for (const char* kind : kLayerKinds)
        inst->layerMask &= ~CharModel_AccessoryLayerBit(inst->definition, kind);
    for (const char* kind : kLayerKinds)
        inst->layerMask |= CharModel_AccessoryLayerBit(layers, kind);
    result.hatBit = CharModel_AccessoryLayerBit(layers, "Hat");
    result.hairBit = CharModel_AccessoryLayerBit(layers, "Hair");
    return result;
}

// The type's draw scale and its three size values (foot offset, height,
// third size) into the character.
void CharTypeAssign_copySizes(GameObject* ch, const CharTypeInfo* type) {
    ch->scale = type->defaults[4];
    ch->drawScale = type->defaults[4];
    ch->typeSizes[0] = type->defaults[2];
    ch->typeSizes[1] = type->defaults[3];
    ch->typeSizes[2] = type->defaults[1];
}

}  // namespace

// ---- Boot tables ------------------------------------------------------------------

const CharTypeData* CharTypes_DefaultRecord() {
    static const CharTypeData record = [] {
        CharTypeData r{};
        r.group = 0xFF;
        r.alterEgo = -1;
        r.whipType = -1;
        r.hairLayer = r.hatLayer = r.capeLayer = -1;
        std::fill(std::begin(r.backpackLayers), std::end(r.backpackLayers), uint8_t(0xFF));
        // No locator and no action override until a definition names one.
        std::fill(std::begin(r.singleLocators), std::end(r.singleLocators), int8_t(-1));
        std::fill(std::begin(r.actions), std::end(r.actions), int16_t(-1));
        // Every other field that has a "none" starts at it, so that a type
        // whose definition leaves it out does not get locator, sample, type,
        // bolt, model, particle, action or item 0: -1 for the ids and the
        // signed locators, 255 for the unsigned locator and index bytes.
        // Fields without a "none" (speeds, masks, counts) stay 0.
        const auto noneBytes = [](auto& bytes) { std::memset(bytes, 0xFF, sizeof bytes); };
        noneBytes(r.polygonJoints);
        noneBytes(r.awkwardLocators);
        noneBytes(r.weaponLocators);
        noneBytes(r.weaponShootLocators);
        noneBytes(r.streakColours);
        noneBytes(r.streakLocators);
        noneBytes(r.handLocators);
        noneBytes(r.grappleLocators);
        noneBytes(r.pivotLocators);
        noneBytes(r.backpackLocators);
        noneBytes(r.debrisLocators);
        noneBytes(r.wakeLocators);
        std::fill(std::begin(r.extraSounds), std::end(r.extraSounds), int16_t(-1));
        std::fill(std::begin(r.sounds), std::end(r.sounds), int16_t(-1));
        r.boltType = r.defaultBoltType = -1;
        r.holdBoltType = r.defaultHoldBoltType = -1;
        r.torpedoType = r.defaultTorpedoType = -1;
        r.weapon = -1;
        r.riderAction = -1;
        r.fear = -1;
        r.wandSpark = -1;
        r.grappleGunLocator = 0xFF;
        r.variant = 0xFF;
        r.securityType = 0xFF;
        r.detonatorType = 0xFF;
        for (CharDefaultItem& item : r.defaultItems)
            item.itemType = -1;
        for (CharHeadlight& light : r.headlights)
            light.locator = -1;
        for (CharSpellSlot& spell : r.spells)
            spell.slot = 0xFF;
        for (CharBeamSlot& beam : r.beamSlots)
            beam.locator = -1;
        return r;
    }();
    return &record;
}

void CharTypes_InitDefaults(const CharTypeNameRow* rows) {
    const int32_t count = std::min(CharList_Count(), kCharTypesMax);
    for (int32_t i = 0; i < count; ++i) {
        CharTypeInfo* type = CharList_Get(i);
        if (CharTypeData* data = CharType_Data(type))
            *data = *CharTypes_DefaultRecord();
        if (type->nameTextId == -1)
            type->nameTextId = kCharTypeDefaultNameText;
        if (!type->handler)
            type->handler = CharAction_Default;
        if (!type->handler2)
            type->handler2 = CharAnim_Default;
    }
    for (const CharTypeNameRow* row = rows; row && row->name; ++row)
        if (row->out)
            *row->out = int16_t(CharList_FindByName(row->name));
}

void CharTypes_SetHooks(uint32_t flagsMask, uint32_t flagsValue, uint32_t abilityMask,
                        uint32_t abilityValue, int32_t kind, CharTypeHandler behaviour,
                        CharTypeHandler anim, int32_t value) {
    const int32_t count = std::min(CharList_Count(), kCharTypesMax);
    for (int32_t i = 0; i < count; ++i) {
        CharTypeInfo* type = CharList_Get(i);
        const CharTypeData* data = CharType_Data(type);
        if (flagsMask && (type->kindFlags & flagsMask) != flagsValue)
            continue;
        if (abilityMask && (!data || (data->abilities & abilityMask) != abilityValue))
            continue;
        if (kind != -1 && (!data || data->group != kind))
            continue;
        if (behaviour)
            type->handler = behaviour;
        if (anim)
            type->handler2 = anim;
        if (value)
            type->handlerValue = value;
    }
}

void CharTypes_InstallHooks() {
    // In this order; a later match replaces an earlier one (a rule without
    // an anim hook keeps the one already there).
    CharTypes_SetHooks(0, 0, kCharAbilityCannon, kCharAbilityCannon, -1, CharAction_Cannon,
                       CharAnim_CannonHook, 0);
    CharTypes_SetHooks(kCharTypeKindVehicle, kCharTypeKindVehicle, 0, 0, -1, CharAction_Vehicle,
                       CharAnim_Vehicle, 0);
    CharTypes_SetHooks(kCharTypeKindBeast, kCharTypeKindBeast, 0, 0, -1, CharAction_Beast, nullptr,
                       0);
    CharTypes_SetHooks(0, 0, 0, 0, 7, CharAction_Kind7, nullptr, 0);
    CharTypes_SetHooks(0, 0, 0, 0, 13, CharAction_Vehicle, CharAnim_Vehicle, 0);
    if (CharTypes_SpecialType)
        if (CharTypeInfo* special = CharList_Get(*CharTypes_SpecialType)) {
            special->handler = CharAction_Special;
            special->handler2 = CharAnim_Special;
        }
}

// ---- Instances ---------------------------------------------------------------------

CharInst* Char_NewInstance(GameObject* owner, CharDef* def) {
    if (!def)
        return nullptr;
    CharInst* inst = CharSysAllocInstance();
    return inst ? inst->Init(def, owner) : nullptr;
}

void Char_FreeInstances(GameObject* ch) {
    if (!ch)
        return;
    if (ch->anim.instance == ch->charInst)
        ch->anim.instance = nullptr;
    CharTypeAssign_freeInstance(ch->charInst);
    CharTypeAssign_freeInstance(ch->anim.instance);
    for (CharAnimPlayer& extra : ch->extraInsts)
        CharTypeAssign_freeInstance(extra.instance);
}

CharInst* Char_ReplaceMainInstance(GameObject* ch, CharDef* def) {
    if (!ch)
        return nullptr;
    Char_FreeInstances(ch);
    ch->charInst = Char_NewInstance(ch, def);
    ch->anim.instance = ch->charInst;
    return ch->charInst;
}

void Char_CreateExtraInstances(GameObject* ch, int32_t checkArea) {
    const CharTypeData* data = ch ? CharType_Data(ch->type) : nullptr;
    if (!data)
        return;
    const AreaData* area = CharTypeAssign_area();
    const bool areaAllows = !checkArea || (area && !(area->flags & kAreaNoWornModel));
    if ((data->flagWords[3] & kCharTypeHasCloak) && areaAllows && ExtraModelList_CloakType &&
        *ExtraModelList_CloakType != -1 && !ch->extraInsts[0].instance)
        ch->extraInsts[0].instance =
            Char_NewInstance(ch, CharTypeAssign_modelOf(*ExtraModelList_CloakType));
    if ((data->flagWords[1] & kCharTypeHasWhip) && !(ch->moveFlags4 & kMoveFlags4NoWhip) &&
        CharTypeId_Whip != -1 && !ch->extraInsts[1].instance)
        ch->extraInsts[1].instance = Char_NewInstance(ch, CharTypeAssign_modelOf(data->whipType));
}

// ---- Part overrides -------------------------------------------------------------------

int32_t CharModel_GetParts(const CharDef* def, CharModelPart* out, int32_t max) {
    int32_t slotCount = 0;
    const char* const* slotNames = CharModel_MaterialSlotNames(&slotCount);
    if (!def || !out || !slotNames)
        return 0;
    slotCount = std::min(slotCount, kCharMaterialSlots);
    int32_t n = 0;
    for (int32_t kind = 1; kind < kCharPartKindCount && n < max; ++kind)
        for (int32_t slot = 0; slot < slotCount; ++slot) {
            if (!slotNames[slot] || strcasecmp(slotNames[slot], CharPart_SlotNames[kind]) != 0)
                continue;
            if (const char* material = CharModel_GetMaterial(def, slot))
                out[n++] = {kind, slot, def, material};
            break;
        }
    return n;
}

int32_t CharInst_SetPartOverride(CharInst* inst, int32_t k, const void* mesh,
                                 const char* material) {
    if (!inst || k < 0 || k >= CharInst::kPartOverrideSlots)
        return -1;
    if (!inst->partOverrides) {
        for (int32_t s = 0; s < CharInst::kPartOverrideSlots; ++s) {
            inst->partMeshes[s] = inst->definition;
            inst->partMaterials[s] = CharModel_GetMaterial(inst->definition, s);
        }
        inst->partOverrides = 1;
    }
    inst->partMeshes[k] = mesh;
    inst->partMaterials[k] = material;
    return k;
}

int32_t CharInst_ApplyPart(CharInst* inst, const CharModelPart* part) {
    return part ? CharInst_SetPartOverride(inst, part->slot, part->mesh, part->material) : -1;
}

// ---- Type assignment ---------------------------------------------------------------------

int32_t Char_SetType(GameObject* ch, int32_t typeId, int32_t setUp) {
    // 1. The id is held to the table's range before anything is indexed.
    Shop_PendingType = -1;
    if (!ch || typeId < 0 || typeId >= kCharTypesMax)
        return 0;
    CharModel* model = CharModels_GetLevelFirst(CharTypeAssign_levelTable(), typeId);
    CharTypeInfo* type = CharList_Get(typeId);
    const CharTypeData* data = CharType_Data(type);
    if (!model || !type || !data)
        return 0;
    // 2. (This title has no suit records of its own: custom is null.)
    void* custom = Suits_FindByChar(typeId);

    // 4. The main instance (the worn and held ones go with the old).
    Char_ReplaceMainInstance(ch, type->definition);
    // 5. Random parts.
    const CharMixResult mix = CharTypeAssign_mixParts(ch->charInst, type);
    // 6 to 8. The worn and held models.
    ch->type = type;
    ch->model = model;
    Char_CreateExtraInstances(ch, 1);

    // 9. Identity and layers.
    ch->name = type->fileName;
    ch->typeIndex = model->typeId;
    ch->layerMask = data->layerMasks[kCharLayersDefault];
    // It wears its type's hat, if the type has one.
    ch->hat = QoSpecialExists(&data->hatSpecial) ? data : nullptr;
    CharInst* inst = ch->charInst;
    if (mix.hairBit) {
        const bool show = !mix.hatBit;
        ch->layerMask = show ? ch->layerMask | mix.hairBit : ch->layerMask & ~mix.hairBit;
        if (inst)
            inst->layerMask = show ? inst->layerMask | mix.hairBit : inst->layerMask & ~mix.hairBit;
    }
    if (mix.hatBit) {
        ch->layerMask |= mix.hatBit;
        if (inst)
            inst->layerMask |= mix.hatBit;
    }

    // 10. The transient block; the input record it held goes back first.
    PlayerPads_Release(ch->input);
    ch->modeFlags = 0;
    ch->entity = EntityNone();
    GameObject_ClearTransient(ch);
    ch->playerIndex = -1;
    ch->ctx.contextId = -1;
    ch->custom = custom;

    // 11. Start point and mode flags.
    const QoVec* startPoint = Char_GetStartPoint(ch);
    const QoVec start = startPoint ? *startPoint : QoVec{};
    if (setUp)
        ch->modeFlags |= 0x4000;
    const AreaData* area = CharTypeAssign_area();
    if (!area || !(area->flags & kAreaNoModeFlag40))
        ch->modeFlags |= 0x40;

    // 12. Ride block, input, health, the action code's set-up, sizes.
    ch->rideLinks[0] = ch->rideLinks[1] = nullptr;
    ch->rideIndex = 255;
    ch->input = PlayerPads_Claim();
    ch->maxHealth = ch->health = data->hitPoints;
    CharAction_SetupStep(ch);
    Char_ClearAbilityState(ch);
    ch->forcedMove = QoVec{};
    ch->shieldHits = data->shieldHitPoints;
    ch->healthLevel = 4;
    ch->ai.routeSetEntry = 255;
    ch->heldItemType = -1;
    Char_CopyTypeSizes(ch);
    ch->stepValue = 0.5f;

    // 13. Placement and sizes from the type; the movement anims.
    ch->pos = ch->prevPos = ch->prevCentre = ch->centre = start;
    Char_SetSizeFromType(ch);
    Char_UpdateCollisionSize(ch);
    Char_SelectMoveAnims(ch, 0);

    // 14. The first anim and the idle anim. A model without any anim still
    // restarts the player (on the idle id, stopped when that is -1) so that
    // nothing of the previous type's anim is left playing.
    const int32_t first = CharModel_FirstAnim(model, ch->idleAnimId);
    CharAnimPlayer_SetAnim(&ch->anim, first != -1 ? first : ch->idleAnimId);
    Char_SetIdleAnim(ch, 2, ch->idleAnimId);
    Lighting_UpdateCharacter(ch, Lighting_LevelTable());
    Char_UpdateCentre(ch);
    ch->lastSafePos = ch->pos;
    ch->fallAnchor = ch->pos;

    // 15 to 17. Type bits, weapons and appearance.
    ch->moveFlags3 = (ch->moveFlags3 & ~kCharAbilityGirl) | (data->abilities & kCharAbilityGirl);
    Char_CopyWeapons(ch, type, 1);
    Char_AppearanceSetup(ch);
    if (data->flagWords[0] & kCharFlag1Crowd)
        Char_AppearanceExtraSetup(ch);
    if (data->abilities & kCharAbilityGhost)
        ch->modeFlags |= 0x20000;
    else
        ch->modeFlags &= ~0x20000u;

    // 18. The body, the character block and the collection's step.
    ch->rideBody = Char_CreateBody(ch);
    CharBlock_Setup(&ch->setupBlock);
    Collection_SetupCharacter(ch);
    return 1;
}

uint32_t Char_GetLayerMask(uint32_t mask, const GameObject* ch) {
    const CharTypeData* data = ch ? CharType_Data(ch->type) : nullptr;
    if (!data)
        return mask;
    // 1. The layer rule.
    const uint32_t cBit = CharTypeAssign_layerBit(data->hatLayer);
    const bool hatContext =
        ch->vehicleType || Char_InContext(ch->ctx.contextId, CharContextId_PickingUpHat);
    if (hatContext && data->layerRule == 12)
        mask &= ~(cBit | CharTypeAssign_layerBit(data->hairLayer));
    else if (data->layerRule == 11)
        mask |= cBit;
    // 2. A suit's masks, by the layer choice (any choice but 0, 2, 3 and 4
    // takes mask 1); a suit with 0x200 hides layer B in the mask it picks.
    if (const auto* suit = static_cast<const SuitRecord*>(ch->custom)) {
        const uint8_t choice = ch->layerChoice;
        mask = suit->layerMasks[choice == 0 || (choice >= 2 && choice <= 4) ? choice : 1];
        if (suit->flags & kSuitHidesLayerB)
            mask &= ~CharTypeAssign_layerBit(data->capeLayer);
    }
    // 3. Taken over, shuffling along a wall.
    const bool takenOver =
        ch->rider && Char_InContext(ch->ctx.contextId, CharContextId_BeenTakenOver);
    if (takenOver)
        mask &= ~data->layerMasks[kCharLayersRideHidden];
    if (takenOver || Char_InContext(ch->ctx.contextId, CharContextId_WallShuffle))
        for (uint8_t layer : data->backpackLayers)
            mask &= ~CharTypeAssign_layerBit(layer);  // 255: none
    // 4. Special moves.
    mask = SpecialMove_AddExtraLayers(mask, ch);
    // 5. The monkeys' layer 2.
    const int32_t t = ch->typeIndex;
    if ((CharTypeId_Monkey != -1 && t == CharTypeId_Monkey) ||
        (CharTypeId_MonkeyNoHat != -1 && t == CharTypeId_MonkeyNoHat)) {
        if (TrackedPair_IsFlagged(ch) && !TrackedPair_SecondTest(ch))
            mask |= 1u << 2;
        else
            mask &= ~(1u << 2);
    }
    return mask;
}

int32_t CharModel_FirstAnim(const CharModel* model, int32_t idleAnim) {
    if (CharModel_HasAnim(model, idleAnim))
        return idleAnim;
    for (int32_t id = 0; id < kCharAnimIdCount; ++id)
        if (CharModel_HasAnim(model, id))
            return id;
    return -1;
}

void Char_CopyTypeSizes(GameObject* ch) {
    if (!ch || !ch->type)
        return;
    // The radius and half height are worked out from the type's base radius
    // and height ratio, so those are taken from the type first: a fresh
    // record (base radius 0) or a swapped one (the old type's) would
    // otherwise keep a stale radius, and its body a capsule of that size.
    Char_SetSizeFromType(ch);
    CharTypeAssign_copySizes(ch, ch->type);
    Char_UpdateSizes(ch);
}

// ---- Pending model load ----------------------------------------------------------------

void CharModels_SetPending(int32_t typeId) {
    WorldInfo* world = WorldInfo_Current;
    g_charModelsPendingBlock = {};
    if (typeId >= 0 && world && world->charModels) {
        const uintptr_t room =
            world->arenaEnd > world->arenaCursor ? world->arenaEnd - world->arenaCursor : 0;
        const uint64_t budget = std::min<uint64_t>(room / 4, kCharModelsPendingBudget) & ~15ull;
        if (void* block = QoArenaReserve(&world->arenaCursor, world->arenaEnd, budget, 16)) {
            const auto start = reinterpret_cast<uintptr_t>(block);
            g_charModelsPendingBlock = {world, start, start, start + uintptr_t(budget)};
        }
    }
    g_charModelsPending.store(typeId, std::memory_order_release);
}

void CharModels_WaitForPending() {
    while (g_charModelsPending.load(std::memory_order_acquire) != -1)
        std::this_thread::yield();
    CharTypeAssignBlock& b = g_charModelsPendingBlock;
    if (b.world && b.world->arenaCursor == b.end)
        b.world->arenaCursor = b.cursor;
    b = {};
}

int32_t CharModels_GetPending() { return g_charModelsPending.load(std::memory_order_acquire); }

void CharModels_LoadPending() {
    const int32_t typeId = g_charModelsPending.load(std::memory_order_acquire);
    WorldInfo* world = WorldInfo_Current;
    CharModelTable* table = world ? world->charModels : nullptr;
    if (typeId >= 0 && typeId < kCharTypesMax && table &&
        !CharModels_GetLevelFirst(table, typeId)) {
        const CharModelRequest requests[2] = {{int16_t(typeId), 1, 0}, {-1, 0, 0}};
        // This runs on the job thread while the main thread allocates from
        // the level arena: the load fills only the block the main thread
        // reserved for it, and never touches the arena's own cursor.
        CharTypeAssignBlock& block = g_charModelsPendingBlock;
        uintptr_t cursor = block.world == world ? block.start : 0;
        const uintptr_t room = cursor ? block.end - cursor : 0;
        const int32_t budget = room > uintptr_t(INT32_MAX) ? INT32_MAX : int32_t(room);
        // The table publishes the model only once it is complete.
        if (budget > 0 &&
            APILoadCharacterModels(table, requests, 3, &cursor, budget, 1, 1, 0, nullptr))
            CharModels_RegisterLoaded(table, 0, nullptr, nullptr);
        if (block.world == world)
            block.cursor = cursor ? cursor : block.start;
        // The level specials of kind 4 that use the model are matched
        // against its scene record: none while CharModels_SceneFor has none.
        CharModels_SceneFor(typeId);
    }
    g_charModelsPending.store(-1, std::memory_order_release);
}

void CharTypeAssignResetForTests() {
    CharTypeId_Whip = CharTypeId_Monkey = CharTypeId_MonkeyNoHat = CharTypeId_Minecart = -1;
    CharTypeId_Rickshaw = CharTypeId_RickshawToD = CharTypeId_PiaggioPlayer = CharTypeId_ArgaCat =
        -1;
    CharTypeId_Camel = -1;
    CharTypeId_CrateParachute = -1;
    CharTypes_SpecialType = nullptr;
    g_charModelsPending.store(-1);
    g_charModelsPendingBlock = {};
}
