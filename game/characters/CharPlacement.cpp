#include "game/characters/CharPlacement.h"

#include "dovidaz/ai/AICritter.h"
#include "dovidaz/ai/AIScript.h"

#include "davade/pc/qoreport.h"

#include "game/ai/AttackTurns.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharContexts.h"
#include "game/characters/CharHits.h"
#include "game/characters/CharModels.h"
#include "game/characters/CharMoveAnimSlots.h"
#include "game/characters/CharOrient.h"
#include "game/characters/CharRecords.h"
#include "game/characters/CharSupport.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/GameObjects.h"
#include "game/characters/gameobject.h"
#include "game/flow/MoveAnimDefaults.h"
#include "game/flow/gameflow.h"
#include "game/gizmos/GlowTargets.h"
#include "game/levels/LevelSeams.h"
#include "game/levels/leveldata.h"

#include "physics/dynamics/character.h"
#include "physics/dynamics/pholmworld.h"

#include "davade/qo3d/qocamera.h"
#include "davade/qomath/qomtx.h"
#include "davade/qomath/qovec.h"

#include <cstring>
#include <type_traits>

constinit int32_t GameObject_UsedCount = 0;
constinit int32_t Char_AIActionPending = 0;

namespace {

// modeFlags bit 8: the centre comes from a locator.
constexpr uint32_t kPlacementCentreFromLocator = 0x100;
// pendingFlags bit 0: a physics-driven character's warp is pending.
constexpr uint8_t kPlacementWarpPending = 0x1;
// frameFlags bit 10: the geometry uses prevVel's own y.
constexpr uint32_t kPlacementKeepVelocityY = 0x400;
// statusWord: the AI slot in bits 17 to 19, the AI-held bit 26.
constexpr uint32_t kPlacementAISlotShift = 17;
constexpr uint32_t kPlacementAISlotMask = 0x7u << kPlacementAISlotShift;
constexpr uint32_t kPlacementAIHeld = 1u << 26;
// statusByte: bit 2 armour (copied to a damage stage's bit 1), bit 3 cleared
// on creation.
constexpr uint8_t kPlacementStatusArmour = 0x04;
constexpr uint8_t kPlacementStatusCreateClear = 0x08;
constexpr uint8_t kPlacementStageReached = 0x01;
constexpr uint8_t kPlacementStageArmoured = 0x02;
// The AI-point table's flag bits (ctxFlags, ctxFlags2 and the context
// record's own flag word).
constexpr uint32_t kPlacementCtxFeetPlusBox = 0x80000;
constexpr uint32_t kPlacementCtxAtPosition = 0x100000;
constexpr uint32_t kPlacementCtx2FirstPointY = 0x20;
constexpr uint32_t kPlacementCtx2FirstPoint = 0x8000;
constexpr uint32_t kPlacementCtx2Centre = 0x10000;
constexpr uint32_t kPlacementCtx2LayerHeight = 0x20000;
constexpr uint32_t kPlacementCtxBitsNoBoxLift = 0x800;
constexpr int8_t kPlacementClimbTopStage = 5;
constexpr int32_t kPlacementLocatorCount = 50;
constexpr float kPlacementAIRadiusMargin = 0.05f;
constexpr float kPlacementWarpCollisionOff = 3.0f;

// The type's single locator (-1 none, also without type data).
int32_t placementTypeLocator(const GameObject* c, int32_t which) {
    const CharTypeData* data = CharType_Data(c->type);
    return data ? data->singleLocators[which] : -1;
}

// The type's locator, when the character's model has it; -1 otherwise.
int32_t placementModelLocator(const GameObject* c, int32_t which) {
    const int32_t locator = placementTypeLocator(c, which);
    return locator >= 0 && locator < kPlacementLocatorCount &&
                   CharModel_HasLocator(c->model, locator)
               ? locator
               : -1;
}

// Fully mounted at the type's mount locator.
bool placementFullyMounted(const GameObject* c) {
    return c->ridingMode && c->mountWeight == 1.0f && c->mountedLocator &&
           placementModelLocator(c, kCharLocShield) >= 0;
}

// The point the body is placed at: the position raised by size factor x
// bottom offset.
PholmVec placementBodyPoint(const GameObject* c) {
    return {c->pos.x, c->pos.y + c->sizeFactor * c->bottomOffset, c->pos.z, 1.0f};
}

}  // namespace

// ---- Placement ---------------------------------------------------------------

QoVec* Char_GetPosition(GameObject* character) { return character ? &character->pos : nullptr; }

void Char_SetPosition(GameObject* character, const QoVec* point) {
    if (!character || !point)
        return;
    character->pos = *point;
    if (character->body)
        CharacterBody_SetPosition(character->body, placementBodyPoint(character), 0);
}

void Char_WarpTo(GameObject* character, const QoVec* point, int32_t, const void*, int32_t) {
    Char_Warp(character, point);
}

void Char_Warp(GameObject* character, const QoVec* point) {
    if (!character || !point)
        return;
    character->pos = *point;
    character->moveStartPos = *point;
    if (Character* body = character->body) {
        PholmWorld* world = body->world;
        if (world)
            world->RemoveEntity(body);
        CharacterBody_SetPosition(body, placementBodyPoint(character), 0);
        if (world)
            world->AddEntity(body);
    }
    if (character->controlFlags & kCharControlPhysicsDriven)
        character->pendingFlags |= kPlacementWarpPending;
    else
        Char_SetCollisionOff(character, kPlacementWarpCollisionOff);
}

void Char_SetActive(GameObject* character, int32_t on) {
    if (!character)
        return;
    const bool active = (character->charFlags & kCharFlagActive) != 0;
    if (active == (on != 0))
        return;
    // The `active` byte that older code reads follows the bit.
    character->active = on ? 1 : 0;
    Character* body = character->body;
    if (on) {
        character->charFlags |= kCharFlagActive;
        if (!body || !WorldInfo_Current)
            return;
        if (PholmWorld* world = WorldInfo_PhysicsWorld(WorldInfo_Current))
            world->AddEntity(body);
    } else {
        character->charFlags &= ~kCharFlagActive;
        // Whatever world holds the body lets it go, so that an inactive
        // character's body is in none.
        if (body && body->world)
            body->world->RemoveEntity(body);
    }
}

void Char_DestroyBody(GameObject* character) {
    if (!character || !character->body)
        return;
    Character* body = character->body;
    if (body->world)
        body->world->RemoveEntity(body);
    delete body;
    character->body = nullptr;
}

Character* CharBody_Alloc() {
    // Character's operator new pops the character-body free list under the
    // physics lock, else takes a new pool block.
    return new Character;
}

void Char_RecountUsed() {
    GameObject* records = GameObjects;
    const int32_t count = records ? NumGameObjects : 0;
    int32_t used = 0;
    for (int32_t i = 0; i < count; ++i)
        if (GameObject_IsInUse(&records[i]))
            used = i + 1;
    GameObject_UsedCount = used;
}

GameObject* Char_Create() {
    GameObject* records = GameObjects;
    const int32_t count = records ? NumGameObjects : 0;
    GameObject* c = nullptr;
    for (int32_t i = 0; i < count && !c; ++i)
        if (!GameObject_IsInUse(&records[i]))
            c = &records[i];
    if (!c)
        return nullptr;
    // The index is a bit number of 64-bit character masks: a record beyond
    // the 64th is never given.
    if (c - records >= kCharIndexLimit) {
        QO_WARNING("character record %d refused: characters take indices below %d",
                   int32_t(c - records), kCharIndexLimit);
        return nullptr;
    }

    // Its place in the array: its bit in the contact and route masks and its
    // slot in the per-record tables.
    c->index = int32_t(c - records);
    // A record taken again starts the frame update's state afresh (its
    // blocks close the record).
    // The memset below clears every member from scheduleFlags to the end, so
    // the record must stay plain data.
    static_assert(std::is_trivially_copyable_v<GameObject>);
    char* frameState = reinterpret_cast<char*>(&c->scheduleFlags);
    std::memset(frameState, 0, size_t(reinterpret_cast<char*>(c + 1) - frameState));
    // The frame update's defaults: no loop sound, no fade override, full
    // easing, sock and anim speed, no gizmo of its own.
    c->loopSfx = -1;
    c->punchSfxOverride = -1;
    c->fade = 1.0f;
    c->fadeOverride = kCharNoFadeOverride;
    c->accelScale = 1.0f;
    c->speedScale = 1.0f;
    c->animSpeedMul = 1.0f;
    c->voiceSfx = -1;
    c->myGizmo = nullptr;  // it lies before the part cleared above
    c->attackTurn = kAttackTurnNone;
    c->animBlock = nullptr;
    QoMtxSetIdentity(&c->world);
    c->scale = 1.0f;
    c->sizeFactor = 1.0f;
    c->groundY = kGameObjectNoGround;
    c->layerHeight = kGameObjectNoGround;
    c->waterHeight = kGameObjectNoGround;
    c->reflectHeight = kGameObjectNoGround;
    // No special id of its own: the safe-ground test accepts its ground.
    c->safeGroundId = c->safeGroundId2 = -1;
    // It may pick up and use items (a definition that forbids them says so
    // through its item-use word, which the item code tests).
    c->itemsFlag = 1;
    // Its hits deal damage (the hit code reads the bit; nothing clears it).
    c->frameFlags |= kHitsFrameDealsDamage;
    c->safeGroundHeight = kGameObjectNoGround;
    c->standBody = c->groundBody = -1;  // no body stood on or found below
    c->charFlags |= kCharFlagInUse;
    c->layerKind = 0xFF;
    c->prevLayerKind = 0xFF;
    c->layerKind3 = 0xFF;
    c->surfaceType = 0xFF;
    c->surfaceMarkers[0] = c->surfaceMarkers[1] = 0xFF;
    c->tiltMode = 2;
    c->skipCounter = 0;
    c->alignedObject = 0;
    c->actionBalloon = -1;  // no balloon
    // No interaction target, and the target block's reach.
    InteractTarget_Reset(c);
    // A new character stands in the game's idle anim.
    c->idleAnimId = GameAnim_Move.slots[kMoveAnimIdle];
    Char_ClearBeams(c);
    Char_SetActive(c, 1);
    // A slot number of 64 or more has no bit in the 64-bit mask.
    c->relationMask = c->spawnSlot < 64 ? uint64_t(1) << c->spawnSlot : 0;
    c->status &= uint8_t(~kPlacementStatusCreateClear);
    c->createCount = 1;
    c->createByte = 1;
    Char_RecountUsed();

    c->self = c;
    c->selfKind = kGameObjectUserCharacter;
    // A fresh creature: a record taken again forgets the route, behaviour
    // and mover of the character before (the level's AI manager owns them
    // and frees them with the level), its script and its spawn record, and
    // stands on no path node. The spawner names its spawn record after.
    // The script instance the AI reports state changes of goes with it.
    if (AIScript_StateChangeInstance() == &c->ai.script)
        AIScript_SetStateChangeInstance(nullptr);
    AICreature_Init(&c->ai);
    c->ai.character = c;
    c->ai.body = &c->ai.bodyRecord;
    c->ai.bodyRecord = AIBody{};
    c->ai.bodyRecord.thing = c;
    c->ai.bodyRecord.creature = &c->ai;
    c->aiRecord = &c->ai;
    return c;
}

// ---- Sizes -------------------------------------------------------------------

void Char_SetSizeFromType(GameObject* character) {
    if (!character || !character->type)
        return;
    const float* d = character->type->defaults;
    character->baseRadius = d[1];
    character->bottomOffset = d[2];
    character->topOffset = d[3];
    const float base = character->baseRadius;
    character->heightRatio =
        base != 0.0f ? (character->topOffset - character->bottomOffset) / (2.0f * base) : 0.0f;
}

void Char_UpdateSizes(GameObject* character) {
    if (!character || !character->type)
        return;
    const float* d = character->type->defaults;
    float mass = d[0] * character->scale;
    if (character->playerIndex != -1 && WorldInfo_Current && WorldInfo_Current->area)
        mass *= WorldInfo_Current->area->mass;
    character->mass = mass;
    character->radius = character->scale * character->baseRadius;
    character->halfHeight = character->radius * character->heightRatio;
    character->height = (d[3] - d[2]) * character->sizeFactor;
}

void Char_UpdateCollisionSize(GameObject* character) {
    if (!character)
        return;
    if (placementFullyMounted(character)) {
        const CharTypeData* data = CharType_Data(character->type);
        const float size = data->mountedCollisionSize * character->sizeFactor;
        character->collisionRadius = size;
        character->collisionHalfHeight = size;
    } else {
        character->collisionRadius = character->radius;
        character->collisionHalfHeight = character->halfHeight;
    }
    character->ai.radius = character->collisionRadius + kPlacementAIRadiusMargin;
}

// ---- Geometry ----------------------------------------------------------------

float Char_BoxLeadY(const GameObject* c) {
    if (!c)
        return 0.0f;
    const float vy = (c->frameFlags & kPlacementKeepVelocityY) ? c->prevVel.y : c->measuredVSpeed;
    return vy * GameFrameTime;
}

void Char_UpdateCentre(GameObject* c) {
    if (!c || !c->type)
        return;
    const float dt = GameFrameTime;
    QoVec v = c->prevVel;
    if (!(c->frameFlags & kPlacementKeepVelocityY)) {
        c->measuredVSpeed = dt > 0.0f ? (c->pos.y - c->prevPos.y) / dt : 0.0f;
        v.y = c->measuredVSpeed;
    }
    const QoVec step = {v.x * dt, v.y * dt, v.z * dt};
    const float midY = (c->bottomOffset + c->topOffset) * c->scale * 0.5f;

    c->modeFlags |= kPlacementCentreFromLocator;
    const int32_t centreLocator = c->ridingMode ? placementModelLocator(c, kCharLocCollision) : -1;
    if (centreLocator >= 0) {
        if (c->locatorsPosed) {
            QoVec joint;
            QoMtxGetTrans(&c->locators[centreLocator], &joint);
            c->centre = {joint.x + step.x, joint.y + step.y + midY, joint.z + step.z};
        } else {
            // (0, -bottom, 0) turned by the world matrix.
            const float down = -c->bottomOffset;
            c->centre = {c->pos.x + down * c->world.m[1][0], c->pos.y + down * c->world.m[1][1],
                         c->pos.z + down * c->world.m[1][2]};
        }
        c->centre.x += step.x;
        c->centre.y += step.y;
        c->centre.z += step.z;
    } else if (placementFullyMounted(c)) {
        QoMtxGetTrans(&c->locators[placementModelLocator(c, kCharLocShield)], &c->centre);
    } else {
        c->modeFlags &= ~kPlacementCentreFromLocator;
        c->centre = {c->pos.x + step.x, c->pos.y + step.y + midY, c->pos.z + step.z};
    }

    const float r = c->collisionRadius;
    const float h = c->collisionHalfHeight;
    c->boxMin = {c->centre.x - r, c->centre.y - h, c->centre.z - r};
    c->boxMax = {c->centre.x + r, c->centre.y + h, c->centre.z + r};

    const float px = c->pos.x + step.x;
    const float pz = c->pos.z + step.z;
    c->topPoint = {px, c->boxMax.y, pz};
    c->bottomPoint = {px, c->boxMin.y, pz};
    c->feetPoint = {px, c->boxMin.y + step.y, pz};

    const CharContextDef* row = CharContext_Row(c->ctx.contextId);
    Char_AIPointFor(c, row->ctxFlags, row->ctxFlags2, &c->ai.point);
}

void Char_AIPointFor(const GameObject* c, uint32_t ctxFlags, uint32_t ctxFlags2, QoVec* out) {
    if (!c || !out)
        return;
    const int32_t climb = CharContextId_Climb;
    QoVec p = c->feetPoint;
    if (climb != -1 && c->ctx.contextId == climb && c->ctx.ctxStage == kPlacementClimbTopStage) {
        p = c->ctx.ctxPoints[1];
    } else if (ctxFlags2 & kPlacementCtx2FirstPointY) {
        p.y = c->ctx.ctxPoints[0].y;
    } else if (ctxFlags2 & kPlacementCtx2FirstPoint) {
        p = c->ctx.ctxPoints[0];
    } else if ((ctxFlags & kPlacementCtxFeetPlusBox) &&
               !(c->ctx.ctxBits & kPlacementCtxBitsNoBoxLift)) {
        p.y = c->feetPoint.y + (c->boxMax.y - c->boxMin.y);
    } else if (ctxFlags & kPlacementCtxAtPosition) {
        p = c->pos;
    } else if (ctxFlags2 & kPlacementCtx2Centre) {
        p = c->centre;
    } else if (ctxFlags2 & kPlacementCtx2LayerHeight) {
        p.y = c->layerHeight;
    } else {
        p.y = c->feetPoint.y - c->ai.dropDistance;
        if (c->groundY > p.y && c->groundY < c->feetPoint.y + c->height)
            p.y = c->groundY;
    }
    *out = p;
}

void Char_GetHeadPoint(const GameObject* c, QoVec* out, float offset) {
    if (!out)
        return;
    if (!c) {
        *out = {0.0f, 0.0f, 0.0f};
        return;
    }
    QoVec base = {c->topPoint.x, c->scale * c->topOffset + c->pos.y + offset, c->topPoint.z};
    if (c->locatorsPosed) {
        float sumX = 0.0f, sumZ = 0.0f, highest = c->centre.y;
        int32_t found = 0;
        for (int32_t i = 0; i < kPlacementLocatorCount; ++i) {
            if (!CharModel_HasLocator(c->model, i))
                continue;
            QoVec at;
            QoMtxGetTrans(&c->locators[i], &at);
            sumX += at.x;
            sumZ += at.z;
            if (at.y > highest)
                highest = at.y;
            ++found;
        }
        if (found > 0) {
            const float n = float(found);
            base = {(base.x + sumX / n) * 0.5f, (base.y + highest + offset) * 0.5f,
                    (base.z + sumZ / n) * 0.5f};
        }
    }
    *out = base;
}

bool Char_GetLocatorMatrix(GameObject* character, int32_t locator, const QoMtx** out) {
    if (!character || !out)
        return false;
    *out = &character->world;
    const bool has = locator >= 0 && locator < kPlacementLocatorCount &&
                     CharModel_HasLocator(character->model, locator);
    if (has && character->locatorsPosed)
        *out = &character->locators[locator];
    return has;
}

void Char_UpdateCameraDistances() {
    QoVec eye;
    QoMtxGetTrans(&QoCameraMain.mtx, &eye);
    for (GameObject* c = GameObjects_NextActive(nullptr); c; c = GameObjects_NextActive(c))
        c->cameraDistance = QoVecDistOnly(&c->pos, &eye);
}

// ---- Small accessors ---------------------------------------------------------

int32_t Char_IsPlayerOrRidden(const GameObject* character) {
    if (!character)
        return 0;
    if (character->charFlags & kCharFlagPlayerControlled)
        return 1;
    return character->rider && (character->rider->charFlags & kCharFlagPlayerControlled) ? 1 : 0;
}

void Char_SetAIAction(GameObject* character, GameObject* target, uint8_t kind, uint8_t parameter,
                      float time) {
    if (!character)
        return;
    character->aiActionTarget = target;
    character->aiActionKind = kind;
    character->aiActionParam = parameter;
    character->aiActionTime = time;
    if (kind == 1)
        Char_AIActionPending = 1;
}

void Char_SetFlicker(GameObject* character, float seconds) {
    if (!character)
        return;
    character->renderFlags &= ~kCharRenderFlickerModeBits;
    character->flickerTime = seconds;
}

void Char_SetFacingLock(GameObject* character, int32_t on) {
    if (!character)
        return;
    if (on)
        character->modeFlags |= kModeFlagHeadingLocked;
    else
        character->modeFlags &= ~kModeFlagHeadingLocked;
}

uint32_t Char_SetAISlot(GameObject* character, uint32_t value) {
    if (!character)
        return 0;
    const uint32_t before = character->statusWord;
    character->statusWord = (before & ~kPlacementAISlotMask) |
                            ((value << kPlacementAISlotShift) & kPlacementAISlotMask);
    return before ^ character->statusWord;
}

uint8_t Char_SetAIHeld(GameObject* character, uint8_t value) {
    if (!character)
        return value;
    character->aiHeld = value;
    if (value)
        character->statusWord |= kPlacementAIHeld;
    else
        character->statusWord &= ~kPlacementAIHeld;
    return value;
}

void Char_ApplyDamageStage(GameObject* character, int32_t stage) {
    if (!character || stage < 0 || stage >= 8)
        return;
    GameObjectDamageStage& s = character->damageStages[stage];
    s.flags |= kPlacementStageReached;
    if (character->status & kPlacementStatusArmour)
        s.flags |= kPlacementStageArmoured;
    else
        s.flags &= uint8_t(~kPlacementStageArmoured);
    s.layersOn = character->damageLayersOn;
    s.layersOff = character->damageLayersOff;
}

// ---- Charge meter and surface timer --------------------------------------------

void Char_UpdateChargeMeter(GameObject* character, float frameTime) {
    if (!character)
        return;
    if (character->chargeRequest == 1) {
        const float grown = character->chargeMeter + frameTime;
        character->chargeMeter = grown < kCharChargeMeterFull ? grown : kCharChargeMeterFull;
        character->chargeRequest = 0;
    } else if (character->chargeMeter > 0.0f) {
        const float drained = character->chargeMeter - 3.0f * frameTime;
        character->chargeMeter = drained > 0.0f ? drained : 0.0f;
    }
}

uint8_t Char_SpendChargeMeter(GameObject* character) {
    if (!character || !(character->chargeMeter >= kCharChargeMeterFull))
        return 0;
    const uint32_t bits = character->hitImmunity;
    const bool immune = character->hitRecovery > 0.0f ||
                        ((bits & kCharAbilityHitImmune) && !(bits & kCharAbilityHitImmuneOverride));
    if (immune && !(bits & kCharAbilityAlwaysSpend))
        return 0;
    character->chargeMeter = 0.0f;
    return character->chargeSpend;
}

float Char_GetChargeFraction(const GameObject* character) {
    if (!character || !(character->chargeMeter > 0.0f))
        return 0.0f;
    return character->chargeMeter / kCharChargeMeterFull;
}

bool Char_IsOnTimedSurface(const GameObject* character) {
    if (!character)
        return false;
    const uint8_t kind = character->layerKind;
    return kind == 1 || kind == 4 || kind == 9;
}

void Char_UpdateSurfaceTimer(GameObject* character, float frameTime) {
    if (!character)
        return;
    if (character->surfaceTimer > 0.0f) {
        const float left = character->surfaceTimer - frameTime;
        character->surfaceTimer = left > 0.0f ? left : 0.0f;
    }
    if (Char_IsOnTimedSurface(character))
        character->surfaceTimer = 1.0f;
}

void CharPlacementResetForTests() {
    GameObject_UsedCount = 0;
    Char_AIActionPending = 0;
}
