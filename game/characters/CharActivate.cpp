/*
 * Brings characters into play, puts them back after a death or reset, and takes them out again.
 * The two activations share a reset, a placement and a finishing step, and differ in where the
 * point comes from: the spawn record, or the AI set's entry with a formation offset. Char_Respawn
 * does its own placing and works on a character that already exists. Between calls, ai.activation
 * and the start byte of the placement index hold how far a set member has come. Removal has to cut
 * the ties other systems keep to a record before the record is marked free.
 */
#include "game/characters/CharActivate.h"
#include "game/characters/CharLighting.h"

#include "davade/qocore/qoseams.h"
#include "davade/qocore/qostr.h"
#include "davade/qomath/qoangle.h"
#include "davade/qomath/qomtx.h"
#include "davade/qomath/qoxform.h"
#include "dovidaz/Effects/CharEffectSeams.h"
#include "dovidaz/ai/AIPaths.h"
#include "dovidaz/ai/AIScript.h"
#include "dovidaz/ai/AISys.h"
#include "dovidaz/ai/Locators.h"
#include "dovidaz/ai/RouteLookups.h"
#include "dovidaz/ai/RouteMove.h"
#include "game/ai/AIGameHooks.h"
#include "game/ai/AISets.h"
#include "game/characters/CharAIFrame.h"
#include "game/characters/CharActionResetSeams.h"
#include "game/characters/CharAnimPlayer.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharCreateSeams.h"
#include "game/characters/CharDeaths.h"
#include "game/characters/CharGround.h"
#include "game/characters/CharPlacement.h"
#include "game/characters/CharReset.h"
#include "game/characters/CharStartSeams.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/CharTypes.h"
#include "game/characters/GameObjects.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/Sleep.h"
#include "game/characters/TorpedoRack.h"
#include "game/characters/TypeSwap.h"
#include "game/characters/WandLight.h"
#include "game/characters/gameobject.h"
#include "game/flow/GameFlags.h"
#include "game/flow/gameflow.h"
#include "game/gizmos/WareGizmo.h"
#include "game/gizmos/WareTote.h"
#include "game/gizmos/Wares.h"
#include "game/interactions/MotionTrails.h"
#include "game/interactions/TakeOverSeams.h"
#include "game/levels/SockChars.h"
#include "game/levels/leveldata.h"
#include "game/progress/ProgressSeams.h"
#include "game/progress/StoryProgressSeams.h"
#include "physics/dynamics/character.h"

#include <climits>

constinit CharActivateRecord CharActivate_Record{};
constinit CharRespawnRules CharRespawn_Rules{};
// Latch of AISet_Start: once it is 1, further calls return at once until it is put back to 0.
constinit uint8_t AISets_Started = 0;

namespace {

constexpr float kActivateNoGround = kGameObjectNoGround;
constexpr int32_t kActivateSlots = kPlayerSlots;
// Also the length of Activate_startBytes, whose valid indexes run from 0 to 254, so this value has
// to be ruled out before the bytes are indexed.
constexpr uint8_t kActivateNoSetEntry = 255;
constexpr uint8_t kActivateFullHealthLevel = 4;
constexpr int32_t kActivateDeactivatedAnim = 66;
constexpr float kActivateStartLift = 0.01f;    // above the record's point, against sinking in
constexpr uint16_t kPlaceAroundStep = 0x2000;  // one eighth of a turn
constexpr float kPlaceAroundDistance = 0.2f;

// modeFlags bits.
constexpr uint32_t kActivateModeStunned = 0x100;
// charFlags bits a respawn clears.
constexpr uint32_t kCharRespawnClear = 0x4 | 0x8 | 0x10 | 0x20 | 0x80 | 0x200 | 0x800 | 0x40000;
// The type data's vehicle-kind bits (flag word 3).
constexpr uint32_t kActivateFloatingVehicle = 0x2000;
constexpr uint32_t kActivateFlyingVehicle = 0x4000;
// AI flag bits.
constexpr uint32_t kActivateAIFlagEntryBit = 0x80;  // from bit 0 of the set entry's flags
constexpr uint32_t kActivateAIFlagTimerBit = 0x1000000;

bool Activate_isVehicle(const GameObject* ch) {
    return (CharType_KindFlags(ch->type) & kCharTypeKindVehicle) != 0;
}

// Answers 0 both for a type without data and for one with neither bit, so the result serves as a
// yes or no as well as a mask.
uint32_t Activate_vehicleKind(const GameObject* ch) {
    const CharTypeData* data = CharType_Data(ch->type);
    return data ? data->flagWords[2] & (kActivateFloatingVehicle | kActivateFlyingVehicle) : 0u;
}

bool Activate_isFloating(const GameObject* ch) {
    return (Activate_vehicleKind(ch) & kActivateFloatingVehicle) != 0;
}

// The start slot of the character: its player number when it has one, else
// its spawn slot; -1 outside the start records.
int32_t Activate_startSlot(const GameObject* ch) {
    if (ch->playerIndex >= 0 && ch->playerIndex < kActivateSlots)
        return ch->playerIndex;
    // Only the upper end is tested here, so a spawn slot below 0 passes through as it is; callers
    // therefore test for below 0 and not for -1 alone.
    return ch->spawnSlot < kActivateSlots ? ch->spawnSlot : -1;
}

QoScene* Activate_levelScene() {
    return WorldInfo_Current ? WorldInfo_Current->levelScene : nullptr;
}

bool Activate_inVehicleArea() {
    const WorldInfo* world = WorldInfo_Current;
    return world && world->area && (world->area->flags & kAreaFlagVehicle);
}

void Activate_zeroVelocities(GameObject* ch) {
    ch->vel = {};
    ch->prevVel = {};
}

const AICREATURE* Activate_entryOf(GameObject* ch, AISys* set) {
    if (ch->ai.placementIndex == kActivateNoSetEntry)
        return nullptr;
    return AISys_GetLocatorByIndex(set, ch->ai.placementIndex);
}

// The start bytes of the level's spawn records (by placement index): 0 the
// set starts its members, 2 their script holds them back.
uint8_t Activate_startBytes[kActivateNoSetEntry];

// Whether the character's script stands in the state of that name.
bool Activate_inState(const GameObject* ch, const char* name) {
    // A script that has no state yet, or a state without a name, counts as not being in the state.
    const AIScriptState* state = ch->ai.script.state;
    return state && state->name && QoStrICmp(state->name, name) == 0;
}

// The shared first two steps of both activations; false when only the
// attack state was to be reset.
bool Activate_reset(GameObject* ch, int32_t activate) {
    // These first steps happen even with activate at 0; health, shield and the state resets
    // further down are reserved for a real activation.
    Char_ResetAttackState(ch);
    ch->stepTimer = 0.0f;
    ch->pathIndex = -1;
    if (!activate)
        return false;
    Char_ResetFromType(ch);
    Char_ResetMotion(ch);
    Char_ReleaseFromGizmos(ch, 1);
    Char_ResetState(ch);
    const CharTypeData* data = CharType_Data(ch->type);
    // A type without data ends up with 0 health and 0 shield hits rather than keeping the values
    // of the record's last use.
    ch->maxHealth = data ? data->hitPoints : 0;
    ch->health = ch->maxHealth;
    ch->shieldHits = data ? data->shieldHitPoints : 0;
    ch->healthLevel = kActivateFullHealthLevel;
    return true;
}

// Puts an activated character at `point` facing `heading`: the feet at the
// point lowered by the type's foot offset and raised a little, onto the
// ground, warped there.
void Activate_place(GameObject* ch, const QoVec& point, uint16_t heading) {
    // No definition keyword writes the type's four spare floats: they are 0.
    for (float& v : ch->typeValues)
        v = 0.0f;
    const float foot = ch->type ? ch->type->defaults[2] : 0.0f;
    QoVec at = point;
    // A negative foot offset raises the position: with the point at y 2.0 and an offset of -0.5,
    // the character starts at 2.0 + 0.5 + 0.01 = 2.51, and the ground steps below correct it from
    // there.
    at.y = at.y - foot + kActivateStartLift;
    ch->pos = at;
    ch->centre = at;
    ch->prevCentre = at;
    ch->recordedPos = at;
    Activate_zeroVelocities(ch);
    // Has to follow the writing of the position, since the ground wanted is the one under the new
    // place.
    Char_ProbeGround(ch);
    // Option 1 needs both a vehicle area and a floating or flying type; a walking character in a
    // vehicle area still gets 0.
    const int32_t option = Activate_inVehicleArea() && Activate_vehicleKind(ch) != 0 ? 1 : 0;
    Char_SnapToGround(ch, option, 1);
    // The snap may have moved the character, so the result is read back. It is copied so that the
    // warp is not handed a pointer into the very record it works on.
    const QoVec placed = ch->pos;
    Char_Warp(ch, &placed);
    ch->ai.steerTarget = placed;  // standing until a command moves it
    // Drops the body's rotation but keeps its place: the new matrix is the identity with the
    // translation in row 3 taken from the old one. There may be no body yet, as
    // Char_ActivateFromSet creates a missing one after the placement.
    if (Character* body = ch->body) {
        const QoMtx& old = body->GetMatrix();
        QoMtx m;
        QoMtxSetIdentity(&m);
        for (int32_t i = 0; i < 3; ++i)
            m.m[3][i] = old.m[3][i];
        body->SetMatrix(m);
    }
    ch->heading = heading;
    ch->heading2 = heading;
    // With the lock set, the target heading keeps its old value although heading and heading2 have
    // just been turned.
    if (!(ch->modeFlags & kModeFlagHeadingLocked))
        ch->targetHeading = heading;
    QoVecFromAngleY(&ch->dir, 1.0f, ch->heading);
    ch->inactive = 0;
    Char_RefreshPlacement(ch);
}

// The AI hand-over and the activation proper (steps 7 and 8), then the
// optional start in "Deactivated" (step 9).
void Activate_finish(GameObject* ch, AISys* sys) {
    ch->ai.routeIndex = -1;
    ch->ai.routeSetEntry = kActivateNoSetEntry;
    ch->ai.phase = 0;
    // The centre and the AI body are brought up to date first because the route call below is
    // handed that body; otherwise it would work from the place before the activation.
    Char_UpdateCentre(ch);
    Char_WriteAIBody(ch);
    AICreature_FollowRoute(sys, ch->ai.body, &ch->ai, INT_MAX, ch->onGround != 0);

    if (CharModel_HasAnim(ch->model, ch->idleAnimId)) {
        CharAnimPlayer_SetAnim(&ch->anim, ch->idleAnimId);
        // The random frame lets characters that are activated together idle out of step with each
        // other.
        CharAnimPlayer_RandomFrame(ch->model, &ch->anim);
    }
    ch->ai.point = ch->pos;
    ch->ai.timers[0] = ch->ai.timers[1] = 0.0f;
    ch->ai.flags &= ~kActivateAIFlagTimerBit;
    Char_PlaceInScene(ch, 1, 1, -1, Activate_levelScene());
    Char_SetActive(ch, 1);
    // Raised at the end of the activation, so that Char_ActivateFromSet still reads 0 during a
    // member's first one and uses the formation place instead of a return point.
    ++ch->ai.activationCount;
    ch->lastSafePos = ch->pos;
    ch->ai.activation = kCharAIActive;

    // Replaces the idle animation set above. If the context has no id or the model lacks the
    // animation, the flag has no effect and the character stays in its idle.
    if ((ch->appearFlags & kCharAppearDeactivated) && CharContextId_Deactivated != -1 &&
        CharModel_HasAnim(ch->model, kActivateDeactivatedAnim)) {
        ch->ctx.contextId = int16_t(CharContextId_Deactivated);
        ch->ctx.ctxTimer = kCharNoValue;
        ch->ctx.ctxAnim = kActivateDeactivatedAnim;
        // The context's state block starts afresh, as on every context entry.
        CharAnimCtrl_Reset(&ch->stateBlock, CharContextId_Deactivated);
        CharAnimPlayer_SetAnim(&ch->anim, kActivateDeactivatedAnim);
    }
}

}  // namespace

// ---- Respawn ------------------------------------------------------------------

uint32_t Char_Respawn(GameObject* ch, int32_t place, const QoVec* point, int32_t snap) {
    if (!ch)
        return 0;
    // This and the inactive mark are noted before the warp and the resets, because they decide on
    // the health refill further down and must describe the character as it came in.
    const bool doomedPlayer =
        Char_IsPlayers(ch) && Char_InContext(ch->ctx.contextId, CharContextId_Doomed);
    const bool wasInactive = ch->inactive != 0;

    // With place at 0 the character keeps its position, heading, health and AI, and just the
    // flags, timers and factors after this block are reset.
    if (place) {
        // Without a given point the start record is used; if that yields none either, the
        // character is reset where it stands.
        const QoVec* at = point ? point : Char_GetStartPoint(ch);
        if (at)
            Char_Warp(ch, at);
        if (Char_IsPlayers(ch))
            ch->moveFlags3 |= 0x1000;

        Char_ResetMotion(ch);
        ch->centre = ch->pos;
        ch->prevCentre = ch->pos;
        ch->recordedPos = ch->pos;
        Activate_zeroVelocities(ch);
        Char_SetSizeFromType(ch);
        Char_UpdateCollisionSize(ch);
        ch->stateFlags1 &= ~0x40000000u;
        ch->landingByte = 0;
        ch->landingByte2 = 0;
        Char_UpdateCentre(ch);
        Lighting_UpdateCharacter(ch, Lighting_LevelTable());
        CharAnimPlayer_SetAnim(&ch->anim2, -1);
        ch->anim2.keyFrameBits = 0;
        ch->anim2.requestedAnim = -1;

        if (GameCam_SockList())
            GameCam_PickSock(WorldInfo_Current, ch, nullptr, nullptr);

        // The start record's heading is taken even when the caller passed its own point, which is
        // why Char_Reset puts the headings back afterwards. With the lock set or no start slot,
        // heading and heading2 follow the present target heading.
        if (!(ch->modeFlags & kModeFlagHeadingLocked)) {
            const int32_t slot = Activate_startSlot(ch);
            if (slot >= 0)
                ch->targetHeading = PlayerStarts[slot].heading;
        }
        ch->heading2 = ch->targetHeading;
        ch->heading = ch->targetHeading;
        ch->pitch = 0;
        ch->roll = 0;
        QoVecFromAngleY(&ch->dir, 1.0f, ch->heading);

        ch->actionValues[0] = 1.0f;
        ch->actionValues[1] = 0.0f;
        Char_ResetActionState(ch);
        ch->stateFlags1 &= ~0x40000000u;
        ch->moveFlags2 &= ~(0x1000000u | 0x80000000u);
        ch->firstFrame = 1;

        Char_ProbeGround(ch);
        const float ground = ch->groundY;
        // The snap is for characters that neither float nor are vehicles, and only when the caller
        // asks for it. The rest take their height from the probe, or keep it when no ground was
        // found.
        if (!Activate_isFloating(ch) && snap && !Activate_isVehicle(ch)) {
            Char_SnapToGround(ch, 0, 1);
        } else if (ground != kActivateNoGround) {
            // The feet (the position raised by the scaled bottom offset) go
            // to the ground, the body with them.
            QoVec feetAtGround = ch->pos;
            // With the ground at 3.0, a scale of 2.0 and a bottom offset of -0.5, the position
            // becomes 3.0 + 1.0 = 4.0, which leaves the feet at exactly 3.0.
            feetAtGround.y = ground - ch->scale * ch->bottomOffset;
            Char_Warp(ch, &feetAtGround);
            Char_UpdateCentre(ch);
            ch->recordedPos = ch->pos;
        }

        Char_PostRespawnStep(ch);
        // The block is optional, and its type is fixed by nothing but this cast: whoever sets the
        // pointer must make it point to a CharRespawnBlock.
        if (ch->respawnBlock)
            *static_cast<CharRespawnBlock*>(ch->respawnBlock) = CharRespawnBlock{};
        Char_PlaceInScene(ch, 1, 1, -1, Activate_levelScene());

        // If none of the three reasons holds, health is left alone here, so a player who respawns
        // out of normal play does not gain any.
        if (CharRespawn_Rules.fullHealth || wasInactive || doomedPlayer) {
            Char_SetHealth(ch, Char_DefaultMaxHealth(ch));
            ch->healthLevel = kActivateFullHealthLevel;
        }
        // Comes after the refill on purpose of order: the saved health level has to win over the
        // full one just written. Characters outside the player slots are passed over.
        if (CharRespawn_Rules.restoreParty) {
            const int32_t slot = Players_SlotOf(ch);
            if (slot >= 0) {
                ch->savedFlag = SavedChars[slot].flag;
                ch->healthLevel = SavedChars[slot].healthLevel;
            }
        }

        Char_ResetAI(ch);
        // Taken after the ground step, so both safe positions hold the corrected height and not
        // that of the raw start point.
        ch->lastSafePos = ch->pos;
        ch->secondarySafePos = ch->pos;

        if (Activate_isVehicle(ch)) {
            const WorldInfo* world = WorldInfo_Current;
            ch->vehicleStart =
                Char_VehicleStartSetup(ch, GameCam_SockList(), world ? world->levelIndex : -1);
            ch->startSpeed = Char_GetStartSpeed(ch);
            if (ch->startSpeed != 0.0f) {
                // Heading 0 drives along +z and a quarter turn, 0x4000, along +x: at speed 5 the
                // latter gives x 5 and z 0. This has to stay behind the zeroing of the velocities
                // above, or the start speed would be lost.
                ch->vel.x = QoSinAng(ch->heading) * ch->startSpeed;
                ch->vel.z = QoCosAng(ch->heading) * ch->startSpeed;
            }
        } else {
            ch->startSpeed = 0.0f;
        }
    }

    ch->charFlags &= ~kCharRespawnClear;
    ch->speedFactor = 1.0f;
    ch->moveFlags2 |= 0x2000;
    ch->stateFlags1 |= 0x80000;
    ch->respawnTimers[0] = ch->respawnTimers[1] = 0.0f;
    ch->controlFlags2 &= ~kCharControl2Frozen;  // the frozen mark
    ch->stepScale = 1.0f;
    ch->inactive = 0;
    ch->prevGroundY = kActivateNoGround;
    ch->stunByte = 0;
    ch->modeFlags &= ~kActivateModeStunned;
    ch->pathIndex = -1;
    ch->landingValues[0] = ch->landingValues[1] = 0.0f;
    // The flags are returned with the stunned bit already cleared. A null character answers 0 as
    // well, so 0 alone does not tell the two cases apart.
    return ch->modeFlags;
}

void Char_Reset(GameObject* ch) {
    if (!ch)
        return;
    // Char_Respawn gets a copy of the position because it rewrites the record while reading the
    // point. The headings and the direction are saved since it turns the character to its start
    // heading; pitch and roll are not, and stay at 0.
    const QoVec here = ch->pos;
    const QoVec dir = ch->dir;
    const auto heading = ch->heading;
    const auto heading2 = ch->heading2;
    const auto targetHeading = ch->targetHeading;
    // Snap 0 makes the respawn move the feet straight to the probed ground height instead of
    // calling the snap.
    Char_Respawn(ch, 1, &here, 0);
    ch->heading = heading;
    ch->heading2 = heading2;
    ch->targetHeading = targetHeading;
    ch->dir = dir;
}

void Players_PlaceAround(float x, float y, float z) {
    uint16_t turn = 0;
    for (GameObject* ch : PlayerCharacters) {
        if (!ch)
            continue;
        const QoVec local = {0.0f, 0.0f, kPlaceAroundDistance};
        QoVec offset;
        QoVecRotateY(&offset, &local, turn);
        const QoVec at = {x + offset.x, y, z + offset.z};
        Char_Respawn(ch, 1, &at, 1);
        // Empty slots take no step: with just the first and third slot filled, those two stand at
        // 0 and 45 degrees. Eight steps add up to 0x10000, which wraps to 0, so a ninth character
        // would get the first one's spot.
        turn = uint16_t(turn + kPlaceAroundStep);
    }
}

const QoVec* Char_GetStartPoint(GameObject* ch) {
    if (!ch)
        return nullptr;
    const int32_t slot = Activate_startSlot(ch);
    // An index below 0 marks a start record that offers no point. Otherwise the pointer leads into
    // PlayerStarts itself, so the caller sees later changes to that table.
    if (slot < 0 || PlayerStarts[slot].index < 0)
        return nullptr;
    return &PlayerStarts[slot].pos;
}

// ---- Activation ---------------------------------------------------------------

void Char_ActivateAtStart(GameObject* ch, int32_t activate) {
    if (!ch || !Activate_reset(ch, activate))
        return;
    const CharSpawnRecord* record = static_cast<const CharSpawnRecord*>(ch->spawnRecord);
    // The reset has already run by now, so a character without a spawn record is left reset but is
    // neither placed nor activated.
    if (!record)
        return;
    // What the character still carries goes first; in the other order the drop would take the new
    // default item as well.
    Char_DropItems(ch, 1, 1, 1, 0, 0);
    Char_GetDefaultItem(ch, 1, 1);
    Activate_place(ch, record->pos, uint16_t(record->heading));
    // The seeds are in place before the finishing step, which hands the AI data to the route code.
    if (record->routeOwned && record->kind == kCharSpawnKindSeeded) {
        ch->ai.seedValues[0] = record->aiBytes[0];
        ch->ai.seedValues[1] = record->aiBytes[1];
    }
    Activate_finish(ch, AISys_Get());
    ch->idleTimer = 0.0f;
}

void Char_ActivateFromSet(GameObject* ch, AISys* set) {
    if (!ch || !Activate_reset(ch, 1))
        return;
    const AICREATURE* entry = Activate_entryOf(ch, set);
    if (!entry)
        return;
    // (Its item is the one Char_Spawn gave it: a spawn record names none.)
    ch->ai.flags &= ~kActivateAIFlagEntryBit;

    // The formation: columns alternate sides, rows go back.
    const int32_t c = ch->ai.column;
    const int32_t r = ch->ai.row;
    // Columns 0 to 4 with a rowSpacing of 1.5 stand at 0, -1.5, 1.5, -3 and 3: the integer
    // division pairs the columns and the odd one of each pair goes to the negative side.
    float across = float((c + 1) / 2) * entry->rowSpacing;
    if (c & 1)
        across = -across;
    // The spacing names run crosswise: rowSpacing sets the distance sideways, columnSpacing the
    // distance back. Row 2 with a columnSpacing of 2 stands at z -4 before the turn by the entry's
    // yaw.
    const QoVec local = {across, 0.0f, -float(r) * entry->columnSpacing};
    const uint16_t yaw = uint16_t(entry->yaw);
    QoVec offset;
    QoVecRotateY(&offset, &local, yaw);
    QoVec at = {entry->position.x + offset.x, entry->position.y, entry->position.z + offset.z};
    uint16_t heading = yaw;
    // A return point counts from the second activation on and is used up by it, so the next one
    // goes back to the formation unless a new point has been noted. Floating vehicles keep to the
    // formation and leave the point unspent.
    if (ch->ai.activationCount > 0 && ch->ai.hasReturnPoint && !Activate_isFloating(ch)) {
        at = ch->ai.returnPoint;
        heading = ch->ai.returnHeading;
        ch->ai.hasReturnPoint = 0;
    }
    Activate_place(ch, at, heading);

    if (!ch->body)
        Char_CreateBody(ch);
    // The extra character leaves room for the terminating zero when a name fills its whole field.
    char script[kAIRecordNameSize + 1];
    AIRecordName_Get(entry->scriptName, script);
    // For a member that AISet_Start has prepared, this is a second start of the same script
    // instance, this time without asking for "InActive".
    AIScriptInst_Start(set, &ch->ai, &ch->ai.script, entry, script[0] ? script : nullptr, nullptr,
                       true, nullptr, nullptr);
    Activate_finish(ch, set);
    ch->idleTimer = 0.0f;
}

void AISet_Start(AISys* set) {
    if (!set || AISets_Started)
        return;
    AISets_Started = 1;
    for (uint8_t& b : Activate_startBytes)
        b = 0;
    for (int32_t i = 0; GameObjects && i < NumGameObjects; ++i) {
        GameObject* ch = &GameObjects[i];
        if (!(ch->charFlags & kCharFlagInUse) || !(ch->modeFlags & kModeFlagAISetMember))
            continue;
        // Members are switched off first; those that start at once are switched on again by their
        // activation below, and one without an entry stays off.
        Char_SetActive(ch, 0);
        if (const AICREATURE* entry = Activate_entryOf(ch, set)) {
            ch->ai.activationCount = 0;
            ch->ai.activation = kCharAIActivateNow;
            char script[kAIRecordNameSize + 1];
            AIRecordName_Get(entry->scriptName, script);
            AIScriptInst_Start(set, &ch->ai, &ch->ai.script, entry, script[0] ? script : nullptr,
                               "InActive", true, nullptr, nullptr);
            // Index 255, one past the end of the bytes, cannot get here because Activate_entryOf
            // has answered null for it. Members of the same entry share the byte, so once one of
            // them rests in "InActive", those after it are held back too.
            uint8_t& start = Activate_startBytes[ch->ai.placementIndex];
            if (Activate_inState(ch, "InActive"))
                start = 2;
            if (start == 0) {
                // A lone creature is activated on the spot, while members of a larger group are
                // left with a mark in ai.activation and are not activated by this loop.
                if (entry->creatureCount < 2)
                    Char_ActivateFromSet(ch, set);
                else if (entry->staggerStart > 0.0f && ch->ai.column > 0) {
                    ch->ai.activation = kCharAIActivateDelayed;
                    // With a staggerStart of 0.5, column 3 gets a delay of 1.5. Rows do not count,
                    // so members of one column share the same delay, and column 0 gets none.
                    ch->ai.activationDelay = entry->staggerStart * float(ch->ai.column);
                }
                // Otherwise the state stays "activate now".
            }
        }
        ch->ai.follow = 0.0f;
    }
}

// ---- Going inactive and leaving -----------------------------------------------

void Char_SendInactive(GameObject* ch) {
    if (!ch)
        return;
    // `rider` points both ways between a controller and the one it took
    // over; only the controller's link (riding byte bit 0) is released, so a
    // victim never releases its controller.
    if (GameObject* other = (ch->ridingByte & 1) && ch->rider ? ch->rider : ch->vehicle) {
        // A character under take-over is just released; anything else linked here, such as a
        // vehicle, is killed.
        if (Char_InContext(other->ctx.contextId, CharContextId_BeenTakenOver))
            Player_ReleaseTakeOver(other, 1, nullptr);
        else
            Char_Die(other, 4, nullptr, 0, 0, 0.0f,
                     0);  // death kind 4: its controller was sent inactive
    }
    Char_ResetAttackState(ch);
    Char_SetActive(ch, 0);
    ch->inactive = 1;
    AISys* sys = AISys_Get();
    // The index test comes first, so the script of a character outside the sets is left alone and
    // the start byte is never written past the end. A member whose script refuses the state ends
    // up waiting, like a character without an entry.
    if (ch->ai.placementIndex != kActivateNoSetEntry &&
        AIScriptInst_SetState(sys, &ch->ai, &ch->ai.script, "InActive")) {
        ch->ai.activation = kCharAIActivateNow;
        Activate_startBytes[ch->ai.placementIndex] = 2;
    } else {
        ch->ai.activation = kCharAIWaiting;
    }
}

void Char_SendInactiveByName(const char* name) {
    if (Mission_GetActive() || !name)
        return;
    GameObject* ch =
        AISys_FindCharByName(WorldInfo_Current ? WorldInfo_Current->aiSys : nullptr, name);
    // In free play a character of that name from outside the AI sets is left where it is.
    if (ch && (!freePlay || (ch->modeFlags & kModeFlagAISetMember)))
        Char_SendInactive(ch);
}

void AISets_RemoveAll() {
    // (The game has no AI script extension to reset.)
    for (int32_t i = 0; GameObjects && i < NumGameObjects; ++i) {
        GameObject* ch = &GameObjects[i];
        if ((ch->charFlags & kCharFlagInUse) && (ch->modeFlags & kModeFlagAISetMember)) {
            // Given back before the removal, which counts a stock that is still attached.
            TorpedoPacket_Release(&ch->torpedoStock);
            Char_RemoveFromLevel(ch, 1);
        }
    }
}

void AISets_ListWaiting(CharIndexList* list) {
    if (!list)
        return;
    // The list is rebuilt on each call with indexes in rising order; once it is full, further
    // waiting characters are left out without notice.
    list->count = 0;
    for (int32_t i = 0; GameObjects && i < NumGameObjects; ++i) {
        const GameObject* ch = &GameObjects[i];
        if ((ch->charFlags & kCharFlagInUse) && (ch->modeFlags & kModeFlagAISetMember) &&
            ch->ai.activation == kCharAIWaiting && list->count < kCharIndexListMax)
            list->items[list->count++] = i;
    }
}

// ---- Placement steps ----------------------------------------------------------

void Char_PostRespawnStep(GameObject*) { ++CharActivate_Record.postRespawnSteps; }

// Counts the call and keeps the last scene passed in; the character itself is not moved, and the
// other arguments are ignored.
void Char_PlaceInScene(GameObject*, int32_t, int32_t, int32_t, QoScene* scene) {
    ++CharActivate_Record.placeInScene;
    CharActivate_Record.placeScene = scene;
}

void Char_RefreshPlacement(GameObject*) { ++CharActivate_Record.refreshes; }

// The constant answer means that vehicleStart is 0 after a vehicle has been placed by
// Char_Respawn.
uint8_t Char_VehicleStartSetup(GameObject*, void*, int32_t) {
    ++CharActivate_Record.vehicleSetups;
    return 0;
}

void Char_RemoveFromLevel(GameObject* ch, int32_t) {
    if (!ch)
        return;
    ++CharActivate_Record.removals;
    // A stock still attached is merely counted here, so a caller that wants it back releases it
    // beforehand, as AISets_RemoveAll does.
    if (ch->torpedoStock)
        ++CharActivate_Record.removalsWithStock;
    Char_SetActive(ch, 0);
    Char_DestroyBody(ch);
    WandLight_Release(ch);  // a record taken again starts without it
    TypeSwap_Drop(ch);      // its swap record goes back to the pool
    Sleep_Drop(ch);         // and its sleep does not pass to the record's next user
    for (TrailRecord*& trail : ch->trails)
        Trail_GiveUp(&trail);  // its trails fade without it

    // Nor does a route request the AI thread holds for it, nor the AI's
    // report of its script's state changes.
    AIThread_Forget(&ch->ai);
    if (AIScript_StateChangeInstance() == &ch->ai.script)
        AIScript_SetStateChangeInstance(nullptr);
    // From here on the record can be taken by another character, so whatever others hold for it
    // has to be dropped above this line. The recount must come after it, or this record would
    // still be in the number.
    ch->charFlags &= ~kCharFlagInUse;
    ch->modeFlags &= ~kModeFlagAISetMember;
    ch->ai.placementIndex = kActivateNoSetEntry;
    Char_RecountUsed();
}

void CharActivateResetForTests() {
    CharActivate_Record = CharActivateRecord{};
    AISets_Started = 0;
    // The bytes are visible in this source alone, so tests depend on this function to clear what
    // an earlier AISet_Start or Char_SendInactive left in them.
    for (uint8_t& b : Activate_startBytes)
        b = 0;
    CharRespawn_Rules = CharRespawnRules{};
}
