/*
 * Supplies the game's behaviour for carried and loose items: looped sounds, lights, particles,
 * hand-over, release and landing blasts. ItemHooks_Install puts the hooks in the item slots, and a
 * carry check that fails leads through those slots to the release, and a release to the landing.
 * The sound and particle hooks accept a null record or item, so small helpers first settle the
 * kind, the instance and the carrier. The shared settings steer them, with -1 switching a type,
 * state or particle off, and the item lights take their colours from flicker channels that
 * FireFlicker_Update moves along.
 */
#include "game/flow/ItemHooks.h"

#include "davade/qo3d/qoscenedraw.h"
#include "davade/qomath/qoangle.h"
#include "davade/qomath/qomtx.h"
#include "davade/qomath/qorand.h"
#include "davade/qomath/qovec.h"
#include "dovidaz/Effects/EmitterCalls.h"
#include "dovidaz/Effects/WorldLightSeams.h"
#include "dovidaz/Framework/GlobalClock.h"
#include "dovidaz/Maths/vuvec.h"
#include "dovidaz/charsys/CharInst.h"
#include "game/builder/BuilderCameraSeams.h"
#include "game/characters/CarryTestSeams.h"
#include "game/characters/CharHelpers.h"
#include "game/characters/CharInteractions.h"
#include "game/characters/CharModels.h"
#include "game/characters/CharRecords.h"
#include "game/characters/CharTypeData.h"
#include "game/interactions/GameSfx.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/flow/GameCamera.h"
#include "game/flow/gameflow.h"
#include "game/frontend/ExtrasSeams.h"
#include "game/gizmos/ItemHookSlots.h"
#include "game/levels/BlastRing.h"
#include "game/levels/leveldata.h"
#include "game/maths/gamemaths.h"
#include "game/levels/GameCamExtras.h"

namespace {

// Time left at or above this counts as no limit, and the timed-spark kind then gives off nothing.
constexpr float kItemNoLimit = 1e9f;
constexpr int16_t kItemKindTimedSparks = 108;
constexpr int32_t kItemLandingSound = 83;
constexpr uint32_t kItemExplosion = 551;
constexpr uint32_t kItemExplosionBig = kItemExplosion | kExplosionBig;
constexpr uint32_t kItemExplosionLarge = 0x40000;
// The fire-flicker channels of the item lights.
constexpr int32_t kFlickerTimedLight = 0;
constexpr int32_t kFlickerGlow = 1;
constexpr int32_t kFlickerCharacter = 2;

// The -1 entries must stay negative: the hooks test the sign before they compare or emit, so an
// unset id matches nothing.
constexpr ItemHookSettings kItemHookNoSettings = {{-1, -1}, -1, -1, 0.0f, -1,      -1, -1,
                                                  -1,       -1, -1, 0.0f, nullptr, 0};

}  // namespace

constinit ItemHookSettings ItemHook_Settings = kItemHookNoSettings;
constinit ItemHookInputs ItemHook_Inputs = {nullptr, nullptr, QoSpecialDraw};
constinit FireFlickerChannel FireFlicker_Channels[kFireFlickerChannels] = {};

namespace {

// The kind: the carry record's item's, else the item's, else the one given.
const ItemKind* ItemHooks_kindOf(const CarryRecord* record, const ItemInstance* item,
                                 const ItemKind* kind) {
    if (record && record->item && record->item->kind)
        return record->item->kind;
    if (item && item->kind)
        return item->kind;
    return kind;
}

// The item passed in wins over the record's here, while ItemHooks_kindOf prefers the record's.
// When both are given and differ, kind and instance come from different items.
ItemInstance* ItemHooks_instanceOf(CarryRecord* record, ItemInstance* item) {
    return item ? item : record ? record->item : nullptr;
}

// Who carries the item: the carry record's carrier, else the character given.
GameObject* ItemHooks_carrierOf(const CarryRecord* record, GameObject* character) {
    return record && record->carrier ? record->carrier : character;
}

bool ItemHooks_isTaker(const GameObject* c) {
    const int32_t* types = ItemHook_Settings.takerTypes;
    // The test for a negative type index keeps a character without a type from matching the unset
    // taker entries, which are -1 too.
    return c && c->typeIndex >= 0 && (c->typeIndex == types[0] || c->typeIndex == types[1]);
}

bool ItemHooks_isPlayer(const GameObject* c) { return c && c->playerIndex >= 0; }

bool ItemHooks_stickBelowOne(const GameObject* carrier) {
    // A missing carrier or pad counts as a stick below full, so the sparks still appear for a
    // character that nobody steers.
    const PadInput* pad = carrier ? static_cast<const PadInput*>(carrier->control) : nullptr;
    return !pad || pad->stickMag < 1.0f;
}

// Where an uncarried item is: its matrix's position, else its own.
bool ItemHooks_itemPoint(const ItemInstance* inst, const QoMtx* matrix, QoVec* out) {
    // The matrix wins over the stored position. With neither, the answer is false and the point is
    // left unset, so callers must not read it.
    if (matrix)
        QoMtxGetTrans(matrix, out);
    else if (inst)
        *out = inst->position;
    else
        return false;
    return true;
}

// The carrier's locator that its type's locator table gives for the kind's
// hold slot; the carrier's position when its model lacks the locator.
QoVec ItemHooks_holdPoint(const GameObject* carrier, const ItemKind* kind) {
    const CharTypeData* data = CharType_Data(carrier->type);
    // The hold slot is checked against the table's size before it is used as an index, and the
    // carrier must have an instance to ask for the matrix. Any failed step, including a locator
    // matrix that cannot be had, falls through to the carrier's own position.
    if (data && kind && kind->holdSlot < sizeof data->locatorTable && carrier->charInst) {
        const int32_t locator = data->locatorTable[kind->holdSlot];
        QoMtx m;
        if (CharModel_HasLocator(carrier->model, locator) &&
            carrier->charInst->LocatorWorldMatrix(locator, &m)) {
            QoVec at;
            QoMtxGetTrans(&m, &at);
            return at;
        }
    }
    return carrier->pos;
}

// A point light for the item: at the carrier's hold point, or at the item
// when nobody carries it and it is shown. None while the world's lights are
// off or the carry record holds its lights back; a record that gets no light
// has its no-light bit cleared.
void ItemHooks_placeLight(GameObject* carrier, CarryRecord* record, const ItemInstance* inst,
                          const ItemKind* kind, const QoMtx* matrix, float strength,
                          int32_t channel) {
    bool placed = false;
    // Either record bit holds the light back, but only the no-light bit is cleared below. That bit
    // therefore costs one call's light and the next call may place it again, while the no-emitter
    // bit goes on blocking until other code clears it.
    if (WorldLights_On &&
        !(record && (record->flags & (kCarryRecordNoLight | kCarryRecordNoEmitter)))) {
        QoVec at;
        // A carrier gets the light even if the item itself is hidden; the shown test applies only
        // to an item without one.
        if (carrier) {
            at = ItemHooks_holdPoint(carrier, kind);
            placed = true;
        } else if (!inst || inst->shown) {
            placed = ItemHooks_itemPoint(inst, matrix, &at);
        }
        if (placed)
            WorldLights_AddPoint(&at, strength, FireFlicker_Colour(channel));
    }
    if (record && !placed)
        record->flags &= uint8_t(~kCarryRecordNoLight);
}

// The strength of a timed light in its last two seconds: two pulses a second.
float ItemHooks_pulse(float secondsLeft) {
    // 65536 units are a full turn, so the sine runs twice for each second. With 1.125 seconds left
    // the angle is 2.25 turns and the strength 1; at 1.0 it is 0.5, and at 0.875 it is 0.
    return 0.5f + 0.5f * QoSinAng(QoAngFromUnits(secondsLeft * 2.0f * 65536.0f));
}

// Tests an upright cylinder around the item: closer than the distance on the ground plane and less
// than the distance above or below. Any active object counts, not just players, and a null object
// list answers false.
bool ItemHooks_someoneStandsBy(const ItemInstance* inst, float distance) {
    for (int32_t i = 0; GameObjects && i < NumGameObjects; ++i) {
        const GameObject& c = GameObjects[i];
        if (!c.active)
            continue;
        const float dy = c.pos.y - inst->position.y;
        if (QoVecXZDistSqr(&c.pos, &inst->position, nullptr) < distance * distance &&
            dy < distance && -dy < distance)
            return true;
    }
    return false;
}

// Attaches the item to its new holder first and then releases it from the carry system. The
// record's timer is set to 7 only when that release answers 1; without a record the hand-over
// still happens.
void ItemHooks_takeByOwner(CarryRecord* record, ItemInstance* thing, GameObject* character) {
    if (!character || !thing)
        return;
    Char_AttachCarried(character, thing);
    if (CarryItems_Release(thing) == 1 && record)
        record->timer = 7.0f;
}

// The rate and the frame's time give this frame's count, which may be 0. A negative type is
// dropped here, so callers can pass unset settings without a test of their own.
void ItemHooks_emit(int32_t type, const QoVec& at, float rate) {
    if (type < 0)
        return;
    const int32_t count = RandomEventCount(rate, GameFrameTime);
    if (count <= 0)
        return;
    const VuVec p(at);
    Particles_EmitRotated(type, &p, count, 0.0f, 0, 0, nullptr);
}

// The carry record's continuous emitter of the type, started when it has
// none, moved to the point. False when the record keeps none: no type, or
// none could be started.
bool ItemHooks_keepEmitter(CarryRecord* record, int32_t type, const QoVec& at) {
    if (type < 0)
        return false;
    // The record's handle is passed by address so that the start can fill it in. It is tested
    // again afterwards because it stays -1 when no emitter was started, and there is then nothing
    // to move. The record itself must not be null.
    if (record->emitter == -1)
        Particles_StartEmitter(&record->emitter, type, at.x, at.y, at.z);
    if (record->emitter == -1)
        return false;
    const VuVec p(at);
    Particles_SetEmitterPos(&record->emitter, &p);
    return true;
}

// Sparks of a carried item: the steady particles as the record's emitter,
// the sparks while the carrier's stick is below full. True when the record
// keeps its emitter.
bool ItemHooks_carriedSparks(CarryRecord* record, const GameObject* carrier, const QoVec& at) {
    const ItemHookSettings& s = ItemHook_Settings;
    const bool kept = ItemHooks_keepEmitter(record, s.particleA, at);
    if (ItemHooks_stickBelowOne(carrier))
        ItemHooks_emit(s.particleB, at, 15.0f);
    return kept;
}

// Sparks of a loose item: the steady particles, then the sparks.
void ItemHooks_looseSparks(const QoVec& at) {
    ItemHooks_emit(ItemHook_Settings.particleA, at, 60.0f);
    ItemHooks_emit(ItemHook_Settings.particleB, at, 15.0f);
}

int32_t ItemHooks_heldParticle(const GameObject* carrier) {
    const ItemHookSettings& s = ItemHook_Settings;
    const int32_t id = carrier->typeIndex;
    // The per-type table is read only inside its count, and a negative entry means the type has no
    // particle of its own and takes the common one.
    if (s.heldParticleByType && id >= 0 && id < s.heldParticleTypeCount &&
        s.heldParticleByType[id] >= 0)
        return s.heldParticleByType[id];
    return s.heldParticle;
}

int32_t ItemHooks_truncClamped(float v) {
    // Converting a float outside the integer's range is undefined in C++, so the value is limited
    // first. The negated test also catches NaN, which becomes 0; -2000000 becomes -1000000.
    if (!(v > -1.0e6f))
        return v != v ? 0 : -1000000;
    return v < 1.0e6f ? int32_t(v) : 1000000;
}

}  // namespace

// Works as a chain in which the first matching kind flag ends the call: counted, then timed light,
// then glow. The flame and owner steps at the end are reached only by kinds with none of those
// three flags. The looped sound comes before the chain, so it plays for all of them.
void ItemHook_SoundAndLight(GameObject* character, CarryRecord* record, ItemInstance* item,
                            const ItemKind* kindArg, const QoMtx* matrix, float secondsLeft,
                            uint16_t) {
    const ItemKind* kind = ItemHooks_kindOf(record, item, kindArg);
    if (!kind)
        return;
    ItemInstance* inst = ItemHooks_instanceOf(record, item);
    // The loop needs a place to play and either time left or a kind with no allowance to run out.
    // A landing kind also needs a record or an instance, so a bare kind with a matrix stays
    // silent.
    if (matrix && kind->loopSound >= 0 && (secondsLeft > 0.0f || kind->allowance == 0.0f) &&
        (!(kind->flags & kItemKindLanding) || record || inst)) {
        QoVec at;
        QoMtxGetTrans(matrix, &at);
        Sfx_PlayEngineEx(kind->loopSound, &at, kind->loopSoundHandle, 0);
    }
    if (kind->flags & kItemKindCounted) {
        ++CarryItems_CountedThisFrame;
        return;
    }
    GameObject* carrier = ItemHooks_carrierOf(record, character);
    if (kind->flags & kItemKindTimedLight) {
        // An item that is running out but still has a link, a level above 1 and a timer above 8 is
        // set back: both values become 1, the running bits go and the link is cut.
        if (inst && (inst->runFlags & kItemRunningOut) && inst->link && inst->level > 1.0f &&
            inst->timer > 8.0f) {
            inst->timer = inst->level = 1.0f;
            inst->runFlags &= uint8_t(~(kItemRunningOut | kItemRunning));
            inst->link = nullptr;
        }
        // A positive limit caps the time before the strength is chosen, so an item whose limit is
        // below 2 pulses from the start. From 2 seconds up the light only shimmers, at 0.95 plus a
        // twentieth of a random number.
        if (inst && inst->limit > 0.0f && secondsLeft > inst->limit)
            secondsLeft = inst->limit;
        const float strength = secondsLeft >= 2.0f ? 0.95f + 0.05f * QoRandMinStdFloat(nullptr)
                                                   : ItemHooks_pulse(secondsLeft);
        ItemHooks_placeLight(carrier, record, inst, kind, matrix, strength, kFlickerTimedLight);
        return;
    }
    if (kind->flags & kItemKindGlow) {
        ItemHooks_placeLight(carrier, record, inst, kind, matrix, 0.5f, kFlickerGlow);
        QoVec at;
        // The glow is registered only for an uncarried item with a known point. Unlike the light
        // above, it does not ask whether the item is shown.
        if (!carrier && ItemHooks_itemPoint(inst, matrix, &at))
            CarryItems_GlowAt(&at, 1.0f);
        return;
    }
    if (!inst)
        return;
    // The size is in sixteenths of a unit, so a size of 32 makes the flame react within 2 units.
    // The small value written is a start above zero, and it is written again on each call while
    // someone stands there.
    if ((kind->flags2 & kItemKind2Flame) && inst->limit - inst->level > 0.5f &&
        ItemHooks_someoneStandsBy(inst, float(kind->size) / 16.0f))
        inst->flame = 0.001f;
    GameObject* owner = inst->owner;
    if ((kind->flags & kItemKindOwnerTakes) && owner && inst->carryMode == 1 &&
        ItemHooks_isTaker(owner)) {
        // The two radii plus a 0.1 margin make the reach: radii of 0.5 and 0.4 give 1.0. Both
        // sides are compared squared, and height is ignored.
        const float reach = inst->radius + owner->radius + 0.1f;
        if (QoVecXZDistSqr(&owner->pos, &inst->position, nullptr) <= reach * reach)
            ItemHooks_takeByOwner(record, inst, owner);
    }
}

// Turns the marker once in 15 seconds, starting from a quarter turn picked by the angle's low two
// bits, since larger multiples of 0x4000 wrap away. Odd and even angles turn in opposite
// directions. At clock 3.75 the spin is 16384: angle 1 gives turn 0, and angle 2 gives 32768 -
// 16384 = 16384, applied negated.
void ItemMarker_Matrix(QoMtx* out, const QoVec* position, const QoMtx* camera, uint16_t angle,
                       float clock) {
    const int32_t spin = QoAngFromUnits(QoFMod(clock, 15.0f) / 15.0f * 65536.0f);
    const int32_t turn = int32_t((uint32_t(angle & 0x7FFF) * 0x4000u - uint32_t(spin)) & 0xFFFFu);
    QoMtx rz;
    QoMtxSetRotZ(&rz, (angle & 1) ? turn : -turn);
    if (camera) {
        QoMtxMul3x3(out, &rz, camera);
    } else {
        *out = rz;
    }
    // The position goes in after either branch, because the copied rotation would otherwise
    // overwrite it. The marker thus follows the camera's axes but stays at the item.
    out->m[3][0] = position->x;
    out->m[3][1] = position->y;
    out->m[3][2] = position->z;
    out->m[3][3] = 1.0f;
}

// Draws the marker for a loose item, emits the particles its kind asks for, and last settles the
// record's continuous emitter. Without a kind or matrix, or with particles switched off on the
// item, it returns before that last step and leaves a running emitter as it is.
void ItemHook_Particles(GameObject* character, CarryRecord* record, ItemInstance* item,
                        const ItemKind* kindArg, const QoMtx* matrix, float secondsLeft,
                        uint16_t angle) {
    const ItemKind* kind = ItemHooks_kindOf(record, item, kindArg);
    ItemInstance* inst = ItemHooks_instanceOf(record, item);
    if (!kind || !matrix || (inst && (inst->displayFlags & kItemDisplayNoParticles)))
        return;
    const ItemHookSettings& s = ItemHook_Settings;
    const ItemHookInputs& in = ItemHook_Inputs;
    GameObject* carrier = ItemHooks_carrierOf(record, character);

    // The marker is for loose items alone: a carry record or a kind passed in by the caller rules
    // it out, as do a hidden item and the no-marker bits of kind or item.
    if ((kind->flags2 & kItemKind2Marker) && !(kind->flags & kItemKindNoMarker) &&
        !(kind->flags2 & kItemKind2NoMarker) && !record && (!inst || inst->shown) &&
        !(inst && (inst->stateFlags & kItemStateNoMarker)) && !kindArg && in.markerSpecial &&
        in.drawSpecial) {
        QoVec at;
        QoMtxGetTrans(matrix, &at);
        QoMtx marker;
        ItemMarker_Matrix(&marker, &at, in.cameraMatrix, angle, GlobalClock_Get());
        in.drawSpecial(in.markerSpecial, &marker, 0);
    }

    // Works on a copy, so the kind's offset moves the particles while the caller's matrix, and the
    // marker drawn from it, stay unshifted.
    QoMtx emission = *matrix;
    QoMtxPreTranslate(&emission, &kind->offset);
    QoVec at;
    QoMtxGetTrans(&emission, &at);
    // Remembers whether a branch below kept the record's emitter going in this call; the release
    // at the end depends on it.
    bool emitterMoved = false;
    if (!(kind->flags & kItemKindTimedLight)) {
        if (kind->id == kItemKindTimedSparks) {
            if (secondsLeft > 0.0f && secondsLeft < kItemNoLimit) {
                // In the last two seconds the sparks change to the third particle. The record's
                // emitter is not moved on this path, so the end of the function releases it.
                if (secondsLeft <= 2.0f) {
                    ItemHooks_emit(s.particleC, at, 30.0f);
                } else if (record) {
                    emitterMoved = ItemHooks_carriedSparks(record, carrier, at);
                } else {
                    ItemHooks_looseSparks(at);
                }
            }
        } else if (s.emitterKind < 0 || kind->id != s.emitterKind) {
            // Ordinary kinds need the emitting flag and share the common rate. The one kind named
            // by the settings uses its own rate instead and needs no flag; while that setting is
            // negative, every kind here takes the first path.
            if ((kind->flags & kItemKindEmitting) && kind->particleType >= 0)
                ItemHooks_emit(kind->particleType, at, s.itemParticleRate);
        } else if (kind->particleRate != 0.0f) {
            ItemHooks_emit(kind->particleType, at, kind->particleRate);
        }
    } else if (secondsLeft > 0.0f) {
        // The choice follows the character argument, not the carrier found through the record. A
        // carried item whose record forbids an emitter still gets the third particle below.
        if (!character)
            ItemHooks_looseSparks(at);
        else if (record && !(record->flags & kCarryRecordNoEmitter))
            emitterMoved = ItemHooks_carriedSparks(record, carrier, at);
        ItemHooks_emit(s.particleC, at, 30.0f);
    }

    // The held particles last only for the first part of the hold state: with the installed limit
    // of 1.5 they stop once the carrier has been in it for 1.5 seconds. A negative state setting
    // turns them off.
    if ((kind->flags2 & kItemKind2HeldParticles) && carrier && s.holdState >= 0 &&
        carrier->ctx.contextId == s.holdState && carrier->stateTime < s.holdTimeLimit)
        ItemHooks_emit(ItemHooks_heldParticle(carrier), ItemHooks_holdPoint(carrier, kind), 60.0f);

    // An emitter that was not moved in this call is released, so it cannot stay behind at an old
    // point when the time runs out or the sparks change.
    if (record && record->emitter != -1 && !emitterMoved)
        Particles_ReleaseEmitter(&record->emitter);
}

void ItemHook_CharacterLight(GameObject* character) {
    if (!character || ItemHook_Settings.lightType < 0 ||
        character->typeIndex != ItemHook_Settings.lightType)
        return;
    WorldLights_AddPoint(&character->pos, 0.5f, FireFlicker_Colour(kFlickerCharacter));
}

// Answers 1 when the carried item had to be let go. That takes an item that needs an anchor, has
// no claim and fails the anchor test, in a play level and outside builder mode 1; anything else
// answers 0 and changes nothing.
int32_t ItemHook_CarryCheck(CarryRecord* record) {
    ItemInstance* thing = record ? record->item : nullptr;
    const LevelData* level = WorldInfo_Current ? WorldInfo_Current->level : nullptr;
    if (!thing || !(thing->flags & kItemNeedsAnchor) || thing->claim || !level ||
        !(level->flags & kLevelFlagPlay) || Builder_ModeWord() == 1 || CarryItems_AnchorTest(thing))
        return 0;
    // The slot is asked first so that an installed release can do its drop and landing. The plain
    // release runs only when the slot is empty or answers 0, and ItemHook_Release always answers
    // 1.
    if (!ItemSlot_Release || ItemSlot_Release(record) == 0)
        CarryItems_Release(thing);
    return 1;
}

// More than a test: it can hand the item to its owner or pair two characters up. The kind's rules
// are tried in order and the first that applies decides. The answer may be a type index or a set
// of interaction bits, so callers should not compare it with 1.
int32_t ItemHook_CanInteract(CarryRecord* record, GameObject* character, GameObject* other) {
    ItemInstance* thing = record ? record->item : nullptr;
    const ItemKind* kind = thing ? thing->kind : nullptr;
    if (!kind)
        return 0;
    if (kind->flags & kItemKindOwnerTakes) {
        // An owner of a taker type receives the item at once, and the answer is 0 because no
        // interaction is left to do.
        if (character && thing->owner == character && thing->carryMode == 1 &&
            ItemHooks_isTaker(character)) {
            Item_TakeByOwner(record, character);
            return 0;
        }
        return character ? character->typeIndex : 1;
    }
    // One shared bit is enough, but the character's whole set is returned: mask 4 against bits 6
    // answers 6.
    if (character && (kind->interactionMask & character->interactionBits))
        return int32_t(character->interactionBits);
    if ((kind->flags & kItemKindPairs) && other) {
        // A player with a non-player must pass the take-over test before they are paired. Two
        // players answer 1 without pairing, and two non-players answer 0.
        if (ItemHooks_isPlayer(character) != ItemHooks_isPlayer(other))
            return Char_TakeOverTest(character, other) ? Char_PairUp(character, other) : 0;
        return ItemHooks_isPlayer(other) ? 1 : 0;
    }
    if (kind->flags & kItemKindEmitting)
        return other ? Char_CharacterTest(character, other) : 1;
    return 0;
}

void Item_TakeByOwner(CarryRecord* record, GameObject* character) {
    ItemHooks_takeByOwner(record, record ? record->item : nullptr, character);
}

// Answers 1 even for an empty record, so a caller never falls back to a release of its own.
int32_t ItemHook_Release(CarryRecord* record) {
    ItemInstance* thing = record ? record->item : nullptr;
    if (!thing)
        return 1;
    const bool landing = thing->kind && (thing->kind->flags & kItemKindLanding);
    if ((record->flags & kCarryRecordDropOnRelease) || landing) {
        if (record->carrier)
            CarryItems_DropAt(record->carrier, &thing->position);
        // The kind is passed as null, and the landing hook reads it from the record's item. The
        // landing therefore has to come before the release below, while the record still describes
        // what was carried and by whom.
        if (ItemSlot_Landed)
            ItemSlot_Landed(record, nullptr, &thing->position, record->carrier);
    }
    CarryItems_Release(thing);
    return 1;
}

// Registers the landing even when no kind is known, then plays the kind's own sound and shakes the
// camera if asked. Only landing kinds go on to spawn a blast; the others answer null.
BlastRecord* ItemHook_Landed(CarryRecord* record, const ItemKind* kind, const QoVec* landing,
                                 GameObject* character) {
    if (!landing)
        return nullptr;
    if (!kind && record && record->item)
        kind = record->item->kind;
    CarryItems_RegisterLanding(kind, landing);
    if (!kind)
        return nullptr;
    if (kind->landingSound >= 0)
        Sfx_Play(kind->landingSound, landing, 0);
    if (kind->flags2 & kItemKind2LandingShake)
        GameCam_Shake(&GameCam_Main, 2.0f, 1.0f, 2.0f, 0);
    if (!(kind->flags & kItemKindLanding)) {
        // A kind without a blast gets the common landing sound on top of any sound of its own,
        // except one that its owner takes.
        if (!(kind->flags & kItemKindOwnerTakes))
            Sfx_Play(kItemLandingSound, landing, 0);
        return nullptr;
    }
    // Only player indices 0 and 1 count as players here. The bigger blast needs both such a player
    // and the extra switched on; the large flag comes from the kind and applies to anyone.
    const bool byPlayer = character && (character->playerIndex == 0 || character->playerIndex == 1);
    const ExtraEntry* extra = Extras_Get(ItemHook_Settings.bigBlastExtra);
    uint32_t flags = byPlayer && extra && extra->current ? kItemExplosionBig : kItemExplosion;
    if (kind->flags2 & kItemKind2BigLanding)
        flags |= kItemExplosionLarge;
    BlastRecord* explosion = Explosion_Spawn(landing, flags, 0.5f);
    // The spawn may give no record. An owner it has already set is kept, and the carrier fills in
    // only an empty one.
    if (explosion) {
        if (byPlayer)
            explosion->team = uint8_t(character->playerIndex);
        if (!explosion->owner && record)
            explosion->owner = record->carrier;
    }
    return explosion;
}

// Answers 0 only for a set flag and a taker that passes the carry test. With both taker types
// unset no character is a taker, so it answers 1 throughout.
int32_t ItemHook_TypeTest(int32_t flag, GameObject* character) {
    return flag && ItemHooks_isTaker(character) && Char_CarryTest(character) ? 0 : 1;
}

int32_t ItemHook_Zero(ItemInstance*) { return 0; }

// ---- Fire flicker ------------------------------------------------------------------

void FireFlicker_Update(float step) {
    // The negated comparison turns NaN as well as negative steps into 0, so the channels hold
    // still.
    if (!(step > 0.0f))
        step = 0.0f;
    for (FireFlickerChannel& c : FireFlicker_Channels) {
        // A new target is drawn only on exact equality, so SeekValue has to land on the target and
        // not just near it. Channels start with both values at 0 and so draw a target on the first
        // update.
        if (c.current == c.target)
            c.target = QoRandMinStdFloat(nullptr);
        c.current = SeekValue(c.current, c.target, step);
    }
}

namespace {
void FireFlicker_bytes(int32_t channel, uint32_t* r, uint32_t* g, uint32_t* b) {
    // The double remainder brings any channel number into range, negatives included: -1 picks the
    // last channel.
    const float v = FireFlicker_Channels[((channel % kFireFlickerChannels) + kFireFlickerChannels) %
                                         kFireFlickerChannels]
                        .current;
    *r = uint32_t(ItemHooks_truncClamped(15.0f * v) - 16) & 0xFFu;
    *g = uint32_t(115 + ItemHooks_truncClamped(140.0f * v)) & 0xFFu;
    *b = uint32_t(ItemHooks_truncClamped(70.0f * v)) & 0xFFu;
}
}  // namespace

// Alpha is full and red sits above green and blue, so level 1 packs to 0xFFFFFF46.
uint32_t FireFlicker_Colour(int32_t channel) {
    uint32_t r, g, b;
    FireFlicker_bytes(channel, &r, &g, &b);
    return 0xFF000000u | r << 16 | g << 8 | b;
}

// The same bytes with red and blue changed over, so level 1 packs to 0xFF46FFFF. The two forms are
// not interchangeable.
uint32_t FireFlicker_ColourAbgr(int32_t channel) {
    uint32_t r, g, b;
    FireFlicker_bytes(channel, &r, &g, &b);
    return 0xFF000000u | b << 16 | g << 8 | r;
}

// ---- Installation ------------------------------------------------------------------

void ItemHooks_Install() {
    // Call this before the game's data fills in the settings, because it puts the ids back to
    // none. The per-type held particle table and its count are not touched.
    ItemSlot_SoundAndLight = ItemHook_SoundAndLight;
    ItemSlot_Particles = ItemHook_Particles;
    ItemSlot_CharacterLight = ItemHook_CharacterLight;
    ItemSlot_CarryCheck = ItemHook_CarryCheck;
    ItemSlot_CanInteract = ItemHook_CanInteract;
    ItemSlot_Release = ItemHook_Release;
    ItemSlot_Landed = ItemHook_Landed;
    ItemSlot_TypeTest = ItemHook_TypeTest;
    ItemSlot_Zero = ItemHook_Zero;
    // The hooks' character types, state, extra, particle types and emitter
    // kind stay none (-1) until the game's data names them; only the plain
    // time limit and rate are set.
    ItemHookSettings& s = ItemHook_Settings;
    s.takerTypes[0] = s.takerTypes[1] = -1;
    s.lightType = -1;
    s.holdState = -1;
    s.holdTimeLimit = 1.5f;
    s.bigBlastExtra = -1;
    s.particleA = s.particleB = s.particleC = -1;
    s.heldParticle = -1;
    s.emitterKind = -1;
    s.itemParticleRate = 10.0f;
}

// The slots stay installed. The time limit and the particle rate go back to 0, not to the 1.5 and
// 10 of the installation, so a test that needs those must install again.
void ItemHooksResetForTests() {
    ItemHook_Settings = kItemHookNoSettings;
    ItemHook_Inputs = ItemHookInputs{nullptr, nullptr, QoSpecialDraw};
    for (FireFlickerChannel& c : FireFlicker_Channels)
        c = FireFlickerChannel{};
}
