/*
 * Lets characters work a spot stroke by stroke until its pieces or animation reach their end and
 * its coins come out. Dig_UpdateCharacter finds a spot nearby, enters the DigIt state and there
 * raises the spot's `done`; the manager's PostUpdate then moves the spot towards done / required
 * and uncovers it at the end, so `done` runs ahead and `progress` follows. The manager's Update
 * clears the character-at flag that the character calls set again. The tap bonus is global, shared
 * by all diggers. Saved progress goes on top of Init, which resets it.
 */
#include "game/gizmokinds/DigSpots.h"

#include "davade/pc/qoreport.h"
#include "davade/qo3d/qoinsthandle.h"
#include "davade/qo3d/qoscenedraw.h"
#include "davade/qo3d/qozone.h"
#include "davade/qocore/qostr.h"
#include "davade/qofile/qobinfile.h"
#include "davade/qomath/qoangle.h"
#include "davade/qomath/qomtx.h"
#include "davade/qomath/qoquat.h"
#include "davade/qomath/qorand.h"
#include "dovidaz/Effects/CharEffectSeams.h"
#include "dovidaz/Effects/EmitterCalls.h"
#include "dovidaz/Effects/ParticleRuntime.h"
#include "dovidaz/Maths/vuvec.h"
#include "dovidaz/Sound/SoundInterface.h"
#include "game/builder/BuilderCameraSeams.h"
#include "game/characters/CharAirborne.h"
#include "game/characters/CharAnimPlayer.h"
#include "game/characters/CharAnimTable.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharHelpers.h"
#include "game/characters/CharLeapCommon.h"
#include "game/characters/CharSupport.h"
#include "game/characters/CharTickSeams.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/SfxIdList.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/flow/CameraRecords.h"
#include "game/flow/GameCamera.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/BuildPieces.h"
#include "game/gizmokinds/pickups/CoinSpawn.h"
#include "game/gizmos/GizFind.h"
#include "game/gizmos/GizKeep.h"
#include "game/gizmos/GizStream.h"
#include "game/gizmos/GizTypes.h"
#include "game/gizmos/GlowTargets.h"
#include "game/gizmos/KindSet.h"
#include "game/gizmos/LevelProp.h"
#include "game/gizmos/WareTote.h"
#include "game/hud/HintSystem.h"
#include "game/interactions/GameSfx.h"
#include "game/interactions/Rumble.h"
#include "game/levels/GameCamExtras.h"
#include "game/levels/PropGroupFile.h"
#include "game/levels/PropGroups.h"
#include "game/levels/ZoneVisibilitySeams.h"
#include "game/maths/gamemaths.h"
#include "game/maths/gameprobe.h"

#include <cmath>
#include <cstdio>
#include <cstring>

// Falls by 0.4 for each digging update with the button up and returns to 2 while it is held.
// Dig_Bonus takes its value on release, so the first update after a hold gives a bonus of 1.6, the
// next 1.2, and so on down to 0.
constinit float Dig_TapAccumulator = 2.0f;
constinit float Dig_Bonus = 0.0f;
constinit int32_t Dig_DirtEffectId = -1;
constinit int32_t Dig_PartsId = -1;
constinit DigDustIds Dig_DustIds = {};

namespace {

// Half the diagonal of a square is its side times this number, which is how GizmoDig::Init turns
// the spread of the pieces into a radius.
constexpr float kDigSpotsSin135 = 0.70710677f;
// Strokes of piece movement per second at speed 1: one stroke takes about 0.3 s to show.
constexpr float kDigSpotsRate = 3.3333f;
constexpr uint32_t kDigSpotsToolNormal = 0x100;
constexpr uint32_t kDigSpotsToolMechanic = 0x200;
constexpr uint32_t kDigSpotsNoToolNormal = 0x4;  // of the definition's dig byte
constexpr uint32_t kDigSpotsNoToolMechanic = 0x8;
constexpr int32_t kDigSpotsHintNormal = 8;
constexpr int32_t kDigSpotsHintNormalNeg = 9;
constexpr int32_t kDigSpotsHintMechanic = 10;
constexpr int32_t kDigSpotsHintMechanicNeg = 11;
constexpr int32_t kDigSpotsSfxMechanic = 169;
constexpr int32_t kDigSpotsSfxSpade1 = 164;
constexpr int32_t kDigSpotsSfxSpade2 = 165;
constexpr int32_t kDigSpotsSfxFinished = 79;
// The at-a-dig bit of the third character flag word.
constexpr uint32_t kDigSpotsAtBit = 0x20000u;

GizmoDig* DigSpots_of(GizmoBase* g) { return static_cast<GizmoDig*>(g); }

// A spot must be both shown and active to move, to be found for digging or to give outputs
// unasked.
bool DigSpots_on(const GizmoDig* s) {
    return (s->flags & kGizmoVisible) && (s->flags & kGizmoActive);
}

// A negative id means that no such state is known, so nobody counts as being in it.
bool DigSpots_inState(const GameObject* ch) {
    return CharContextId_DigIt >= 0 && leap::In(ch, CharContextId_DigIt);
}

// The definition's dig byte.
bool DigSpots_noTool(const GameObject* ch, int32_t kind) {
    return leap::TypeFlag(ch, 4, kind == 0 ? kDigSpotsNoToolNormal : kDigSpotsNoToolMechanic);
}

uint32_t DigSpots_toolMask(int32_t kind) {
    return kind == 0 ? kDigSpotsToolNormal : kDigSpotsToolMechanic;
}

bool DigSpots_hasTool(const GameObject* ch, int32_t kind) {
    return (Char_GetCapabilityMask(ch) & DigSpots_toolMask(kind)) != 0;
}

void DigSpots_rumble(GameObject* ch, int32_t frames) {
    if (QoPad* pad = Char_RumblePad(ch))
        Rumble_PadForTicks(pad, frames);
}

void DigSpots_leave(GameObject* ch) { leap::Leave(ch); }

void DigSpots_hints(int32_t kind) {
    Hint_Show(kind == 0 ? kDigSpotsHintNormal : kDigSpotsHintMechanic);
    Hint_Show(kind == 0 ? kDigSpotsHintNormalNeg : kDigSpotsHintMechanicNeg);
}

float DigSpots_duration(const GameObject* ch) {
    return CharAnim_GetDuration(ch->typeIndex, ch->ctx.ctxAnim, 0.0f, 0.0f, 0);
}

// The eased piece poses at the progress.
void DigSpots_pose(GizmoDig* s) {
    // Each stroke is eased on its own: the whole part of `progress` stays linear and the fraction
    // goes through a quarter sine, so a stroke starts fast and settles. With progress 1.5 of 3,
    // the fraction 0.5 becomes 0.707 and u is 1.707 / 3 = 0.569 rather than 0.5.
    const float whole = std::floor(s->progress);
    const float f = s->progress - whole;
    // A `required` of 0 counts as 1 here, which keeps the division defined.
    const float u = (whole + std::sin(f * 1.5707964f)) / float(s->required ? s->required : 1);
    for (int32_t i = 0; i < s->pieces->count; ++i) {
        GizBuildItItem* item = s->pieces->items[i];
        item->currentPose = item->startPose;
        // At u = 0 the start pose copied above is already right. Otherwise the rotation is blended
        // as a quaternion and the position along a straight line, both from the fixed start and
        // end poses, so no error builds up from frame to frame.
        if (u > 0.0f) {
            QoQuat a;
            QoQuat b;
            QoQuat q;
            QoMtxToQuat(&item->startPose, &a);
            QoMtxToQuat(&item->endPose, &b);
            QoQuatSlerp(&q, &a, &b, u);
            QoQuatToMtx(&q, &item->currentPose);
            for (int32_t k = 0; k < 3; ++k)
                item->currentPose.m[3][k] =
                    item->startPose.m[3][k] + (item->endPose.m[3][k] - item->startPose.m[3][k]) * u;
        }
        // Only the array's owner moves the scene objects. Borrowed pieces keep their pose in
        // currentPose, from which GizmoDigManager::Draw draws them. The hold comes first so that
        // the animation does not drive the object as well.
        if (s->pieces->owner == s && item->object) {
            item->object->SetAnimHold(1);
            item->object->SetWorldMatrix(&item->currentPose);
        }
    }
}

void DigSpots_uncover(GizmoDig* s) {
    const bool any =
        (s->pieces && s->pieces->count > 0) || (s->animSet && s->animSet->animatedCount);
    // DigSpots_step comes here on each update once the end is reached, so the flag is what makes
    // the uncovering happen once.
    if (!any || (s->stateFlags & kDigUncovered))
        return;
    // The coins have a flag of their own because switching the spot on again clears kDigUncovered
    // but, without the kDigCoinsAgain option, keeps kDigCoinsGiven: the spot can be dug again but
    // pays once.
    if (s->coinAmount != 0 && !(s->stateFlags & kDigCoinsGiven)) {
        const int32_t heart = Pickups_RollHeartDrop();
        // The stored end centre is put in first, as GetEndCentre has no answer for a spot without
        // pieces whose set gives no bounds.
        QoVec end = s->endCentre;
        s->GetEndCentre(&end);
        const QoVec at = {end.x + s->coinOffset.x, end.y + s->coinOffset.y,
                          end.z + s->coinOffset.z};
        QoMtx turn;
        Gizmo_MtxFromAngles(&turn, s->coinAngleX, s->coinAngleY, 0);
        // The third row of the turn matrix is its forward axis, so the two coin angles aim the
        // throw.
        const QoVec dir = {turn.m[2][0], turn.m[2][1], turn.m[2][2]};
        Pickups_SpawnCoins(s->coinAmount, 0, heart, 0, 0, &at, &dir, 2.0f, -1, s->coinThrow,
                           2000000.0f, 0, 1, 0);
        s->stateFlags |= kDigCoinsGiven;
    }
    s->stateFlags |= kDigUncovered;
    if (GameCam_RecordsOn()) {
        char line[128];
        std::snprintf(line, sizeof line, "dig spot: %s uncovered after %d strokes, %d coins\n",
                      s->name, int(s->done), int(s->coinAmount));
        QoDebugPrint(line);
    }
}

// Moves a spot towards its counted strokes in one of two ways: with pieces it advances `progress`
// itself and poses them; without, it lets the animation set play to a matching time. Both end in
// DigSpots_uncover, and both need an animation set.
void DigSpots_step(GizmoDig* s, float dt) {
    if (!DigSpots_on(s) || !s->animSet)
        return;
    if (s->pieces) {
        bool reached = false;
        const bool moving = s->progress < float(s->done);
        if (moving) {
            // At speed 1 and 60 updates a second this adds about 0.056, so a single stroke is
            // caught up in about 0.3 s, and strokes made meanwhile simply raise the target.
            s->progress += s->speed * dt * kDigSpotsRate;
            // The limit of `required` is tested before that of `done`: on the last stroke the two
            // are equal, and testing `done` first would clamp the value without setting `reached`.
            if (s->progress > float(s->required)) {
                s->progress = float(s->required);
                reached = true;
            } else if (s->progress > float(s->done)) {
                s->progress = float(s->done);
            }
            if (s->sound >= 0)
                Sfx_PlayEngineEx(s->sound, &s->centre, reinterpret_cast<SoundHandle*>(s->soundSlot),
                                 -1);
        }
        if (s->pieces->count > 0) {
            // The last step hands the objects back: the hold that DigSpots_pose put on them is
            // released and the set is put at its end, so from here on the set governs them again.
            // Borrowed pieces belong to another gizmo and are left alone.
            if (reached && s->pieces->owner == s) {
                for (int32_t i = 0; i < s->pieces->count; ++i)
                    if (ZuboSpecial* o = s->pieces->items[i]->object) {
                        const QoMtx own = *o->GetWorldMatrix();
                        o->SetWorldMatrix(&own);
                        o->SetAnimHold(0);
                    }
                GameAnimSet_SnapToEnd(s->animSet);
            } else if (moving) {
                DigSpots_pose(s);
            }
        }
        // The exact comparison of floats works because the clamp above stores float(required)
        // itself.
        if (s->progress != float(s->required))
            return;
    } else {
        const float start = GameAnimSet_GetStartTime(s->animSet);
        const float end = GameAnimSet_GetEndTime(s->animSet);
        // The target time lies as far between start and end as the strokes made: with start 0, end
        // 90 and 1 stroke of 3 it is 30.
        const float to =
            start + (end - start) * float(s->done) / float(s->required ? s->required : 1);
        GameAnimSet_PlayTo(s->animSet, to, s->speed, 1.0f);
        if (s->animSet->progressState != kGameAnimAtEnd)
            return;
    }
    DigSpots_uncover(s);
}

}  // namespace

// ---------------------------------------------------------------------------
// The spot

GizmoDig::~GizmoDig() {
    // Borrowed pieces are let go without deleting them. The pieces go before the set, because
    // their items point at the set's nodes.
    if (pieces && pieces->owner == this)
        delete pieces;
    pieces = nullptr;
    GameAnimSet_Delete(animSet);
    animSet = nullptr;
}

int GizmoDig::GetOutputCount() { return 3; }

int GizmoDig::GetOutput(int index, int force) {
    // `force` reads the outputs of a hidden or inactive spot too, which otherwise gives 0 for each
    // of them.
    if (!DigSpots_on(this) && !force)
        return 0;
    // With pieces the outputs follow `progress`, what is seen, and not `done`: AtEnd comes on when
    // the last stroke has been played out, a little after it was counted. Outputs 1 and 2 are
    // opposites.
    if (pieces) {
        switch (index) {
            case 0:
                return progress == float(required) ? 1 : 0;
            case 1:
                return progress > 0.0f ? 1 : 0;
            case 2:
                return progress == 0.0f ? 1 : 0;
            default:
                return 0;
        }
    }
    const int32_t p = animSet ? animSet->progressState : kGameAnimAtStart;
    switch (index) {
        case 0:
            return p == kGameAnimAtEnd ? 1 : 0;
        case 1:
            return p != kGameAnimAtStart ? 1 : 0;
        case 2:
            return p == kGameAnimAtStart ? 1 : 0;
        default:
            return 0;
    }
}

const char* GizmoDig::GetOutputName(int index) {
    static const char* const names[3] = {"AtEnd", "NotAtStart", "AtStart"};
    return index >= 0 && index < 3 ? names[index] : nullptr;
}

int GizmoDig::SetActive(int on) {
    // The set snaps back only when the spot goes from off to on. The resets further down run on
    // any call with `on` set, so a repeated call takes a spot's strokes back to 0.
    if (on && !(flags & kGizmoActive))
        GameAnimSet_SnapToStart(animSet);
    flags = uint16_t(on ? flags | kGizmoActive : flags & ~kGizmoActive);
    if (on) {
        stateFlags &= ~(kDigFinished | kDigUncovered);
        // Without this option a spot that has paid its coins stays paid through a restart.
        if (options & kDigCoinsAgain)
            stateFlags &= ~kDigCoinsGiven;
        progress = 0.0f;
        done = 0;
        GameAnimSet_UpdateProgress(animSet);
        // The objects' physics are off while the spot is active and are restored when it is
        // switched off.
        GameAnimSet_SetPhysics(animSet, 0);
    } else {
        GameAnimSet_RestorePhysics(animSet);
    }
    return 1;
}

void GizmoDig::SetVisible(int on) {
    // A spot with borrowed pieces keeps its own set hidden, since the pieces are drawn in its
    // place. The visible flag is still set below, because Draw tests it.
    const bool borrowed = pieces && pieces->owner != this;
    GameAnimSet_SetVisible(animSet, on && !borrowed ? 1 : 0);
    flags = uint16_t(on ? flags | kGizmoVisible : flags & ~kGizmoVisible);
}

void GizmoDig::SetHiddenByCutscene(int on) { GameAnimSet_SetObjectParam(animSet, on ? 1u : 0u); }

void GizmoDig::SetDefaults(WorldInfo*) {
    coinAmount = 1000;
    options = 0;
    coinThrow = 1.75f;
    required = 3;
    sound = -1;
    speed = 1.0f;
    storedRadius = 1.0f;
}

// Puts the spot in its starting state and works out where it is dug. The pieces come first, as
// centre, end centre and radius are taken from their poses; a stored centre then replaces the
// computed one. Strokes, progress and the finished flag are lost, so anything saved must be put
// back after this call.
void GizmoDig::Init(WorldInfo* world) {
    flags |= kGizmoVisible | kGizmoActive;
    stateFlags &= ~uint32_t(0x78);
    progress = 0.0f;
    done = 0;
    // A spot without pieces keeps its position as both centres, with a radius of about 0.707.
    centre = endCentre = position;
    radius = storedRadius = kDigSpotsSin135;
    pieces = static_cast<GizBuildItArray*>(UpdateBuildItArray(world, pieces, 1));
    if (pieces && pieces->count > 0) {
        // The boxes hold the origins of the pieces at the start and at the end, not their full
        // shapes. Both begin at piece 0, which is why the loop starts at 1.
        QoVec lo = GizBuildIt_Translation(pieces->items[0]->startPose), hi = lo;
        QoVec elo = GizBuildIt_Translation(pieces->items[0]->endPose), ehi = elo;
        for (int32_t i = 1; i < pieces->count; ++i) {
            const QoVec a = GizBuildIt_Translation(pieces->items[i]->startPose);
            const QoVec b = GizBuildIt_Translation(pieces->items[i]->endPose);
            lo = {std::fmin(lo.x, a.x), std::fmin(lo.y, a.y), std::fmin(lo.z, a.z)};
            hi = {std::fmax(hi.x, a.x), std::fmax(hi.y, a.y), std::fmax(hi.z, a.z)};
            elo = {std::fmin(elo.x, b.x), std::fmin(elo.y, b.y), std::fmin(elo.z, b.z)};
            ehi = {std::fmax(ehi.x, b.x), std::fmax(ehi.y, b.y), std::fmax(ehi.z, b.z)};
        }
        centre = {(lo.x + hi.x) * 0.5f, (lo.y + hi.y) * 0.5f, (lo.z + hi.z) * 0.5f};
        endCentre = {(elo.x + ehi.x) * 0.5f, (elo.y + ehi.y) * 0.5f, (elo.z + ehi.z) * 0.5f};
        // A spread of 2 by 1 gives 2 * 0.707 = 1.41; one of 0.6 would give 0.42 and is raised to
        // 0.5, so a single piece still has a spot that can be reached.
        radius = std::fmax(std::fmax(hi.z - lo.z, hi.x - lo.x) * kDigSpotsSin135, 0.5f);
        // The ground under the spot is where characters dig (in the running
        // level); without ground the boxes' mean height stands.
        const QoVec below = {centre.x, endCentre.y, centre.z};
        const float ground = world && world == WorldInfo_Current
                                 ? ProbeGroundHeight(nullptr, &below, 1.0f, 31)
                                 : kGameObjectNoGround;
        centre.y = ground != kGameObjectNoGround ? ground : (centre.y + endCentre.y) * 0.5f;
    }
    if (options & kDigStoredCentre) {
        centre = storedCentre;
        radius = storedRadius;
    } else {
        // Without a stored centre the computed one is stored, so SaveData writes it and
        // UpdatePlacement can carry it over to copies.
        storedCentre = centre;
        storedRadius = radius;
    }
    GameAnimSet_UpdateProgress(animSet);
    stateFlags &= ~kDigFinished;
    const uint16_t z = world && world->levelScene ? QoSceneFindZone(world->levelScene, &position)
                                                  : uint16_t(kQoNoZone);
    // No zone is kept as -1 in the signed field.
    zone = z == kQoNoZone ? int16_t(-1) : int16_t(z);
}

// Moves the spot as one rigid whole: both centres go to the matrix's translation, and the linked
// gizmo and each object of the set take the same matrix. The option set at the end makes EmitDust
// use the centre as it is, without looking for pieces or scattering.
void GizmoDig::SetMatrix(const QoMtx* matrix) {
    if (!matrix)
        return;
    storedCentre = centre = endCentre = {matrix->m[3][0], matrix->m[3][1], matrix->m[3][2]};
    // A link to itself is skipped, as it would call this method without end.
    if (linked && linked != this)
        linked->SetMatrix(matrix);
    for (GameAnimObj* m = animSet ? animSet->head : nullptr; m; m = m->next)
        if (m->special) {
            m->special->SetAnimHold(1);
            m->special->SetWorldMatrix(matrix);
        }
    options |= kDigPlacedByMatrix;
}

void GizmoDig::MoveTo(const QoVec* point) {
    if (!point)
        return;
    QoMtx m;
    QoMtxSetIdentity(&m);
    QoMtxSetTrans(&m, point);
    SetMatrix(&m);
}

// Places a copy made from a template: its set is moved from the template's centre to this position
// and turned by the yaw, and the dig centre follows by the same offset. The template itself, and a
// spot without one, stay as they are.
void GizmoDig::UpdatePlacement() {
    GizmoDig* root = GizmoDig_From(GetRootTemplate());
    if (!root || root == this)
        return;
    QoVec from = root->position;
    if (root->animSet && !GameAnimSet_GetCentre(root->animSet, &from, 1, 1, 1, 0))
        from = root->position;
    GameAnimSet_MoveStatic(animSet, &from, &position, angleY);
    QoMtx turn;
    QoMtxSetIdentity(&turn);
    QoMtxRotateY(&turn, angleY);
    const QoVec d = {root->storedCentre.x - from.x, root->storedCentre.y - from.y,
                     root->storedCentre.z - from.z};
    // The offset of the template's dig centre is turned by the yaw and added to this position.
    // With no turn, a template set at x = 5 with its dig centre at 6 and a copy at 20 gives a dig
    // centre at 21.
    storedCentre = {position.x + d.x * turn.m[0][0] + d.y * turn.m[1][0] + d.z * turn.m[2][0],
                    position.y + d.x * turn.m[0][1] + d.y * turn.m[1][1] + d.z * turn.m[2][1],
                    position.z + d.x * turn.m[0][2] + d.y * turn.m[1][2] + d.z * turn.m[2][2]};
    // In builder mode the piece poses are taken again, since moving the set has made the old ones
    // stale.
    if (Builder_ModeWord() == 1 && WorldInfo_Current)
        pieces = static_cast<GizBuildItArray*>(UpdateBuildItArray(WorldInfo_Current, pieces, 0));
}

namespace {

// The set's records carry one short per object that dig spots have no use for. It is read and
// dropped here and written as 0 below; the two must agree in size or the rest of the stream
// shifts.
void DigSpots_readObject(GameAnimObj*, void*) { (void)BinFileReadShort(); }
void DigSpots_writeObject(GameAnimObj*, void*) { GizWrite_Short(0); }

}  // namespace

// Reads a record field by field, with tests on the version for the fields that came or went. The
// order is the format: what SaveData writes must be read here in the same order, and a new field
// needs a higher version and a test of its own.
int GizmoDig::LoadData(WorldInfo* world, int v) {
    // Before version 23 the name and position are part of this record.
    if (v < 23) {
        char text[kGizNameField] = {};
        if (v < 20) {
            // Old names are 16 bytes that need not end in a zero.
            BinFileRead(text, 16);
            text[16] = 0;
        } else if (GizRead_String(text) < 0) {
            return 0;
        }
        std::memset(name, 0, sizeof name);
        std::snprintf(name, sizeof name, "%s", text);
        BinFileReadVec(&position);
    }
    if (v >= 17)
        BinFileReadVec(&storedCentre);
    reachFactor = BinFileReadFloat();
    options = uint32_t(BinFileReadInt());
    if (!animSet)
        animSet = GameAnimSet_Create(world, kDigExtraBytes);
    if (GameAnimSet_Load(animSet, world, DigSpots_readObject, this, nullptr, nullptr) < 0)
        return 0;
    speed = BinFileReadFloat();
    linkedName[0] = 0;
    if (v >= 22 && GizRead_String(linkedName, int32_t(sizeof linkedName)) < 0)
        return 0;
    // A float in records before version 20 is read and dropped to keep the stream in step.
    if (v < 20)
        (void)BinFileReadFloat();
    (void)BinFileReadByte();
    coinAmount = BinFileReadShort();
    coinAngleX = BinFileReadUShort();
    coinAngleY = BinFileReadUShort();
    BinFileReadVec(&coinOffset);
    coinThrow = BinFileReadFloat();
    char sample[64];
    if (GizRead_String(sample, int32_t(sizeof sample)) < 0)
        return 0;
    // Sounds are stored by name and turned into an index here; -1 means no sound, and is also what
    // a missing sound interface gives.
    sound = int16_t(sample[0] && g_soundInterface ? g_soundInterface->FindSample(sample) : -1);
    if (v >= 21) {
        required = BinFileReadByte();
    } else {
        // Versions before 21 keep both counts as shorts, of which the low 8 bits are taken.
        required = uint8_t(BinFileReadShort());
        done = uint8_t(BinFileReadShort());
    }
    if (v >= 18)
        kind = BinFileReadShort();
    // The reads above are not checked one by one; a record cut short shows up here, and the load
    // fails.
    if (BinFileBytesPastEnd() > 0)
        return 0;
    return v >= 20 ? 1 : 0;
}

int GizmoDig::SaveData(GizSaveContext*) {
    GizWrite_Vec3(&storedCentre);
    GizWrite_Float(reachFactor);
    GizWrite_Int(int32_t(options));
    GameAnimSet_Save(animSet, DigSpots_writeObject, this);
    GizWrite_Float(speed);
    GizWrite_String(linkedName[0] ? linkedName : nullptr);
    GizWrite_UChar(0);
    GizWrite_Short(coinAmount);
    GizWrite_UShort(coinAngleX);
    GizWrite_UShort(coinAngleY);
    GizWrite_Vec3(&coinOffset);
    GizWrite_Float(coinThrow);
    // The index is good for this run only, so the sample's name is saved and looked up again on
    // loading.
    const char* sample =
        sound >= 0 && g_soundInterface ? g_soundInterface->GetSampleName(sound) : nullptr;
    GizWrite_String(sample);
    GizWrite_UChar(required);
    GizWrite_Short(kind);
    return 1;
}

// Builds or refreshes the array of pieces, one for each animated object of the set, with its poses
// at the start and end of its animation. The block passed in may be deleted and replaced, so the
// caller must store what is returned and drop the old pointer.
void* GizmoDig::UpdateBuildItArray(WorldInfo* world, void* block, int mode) {
    auto* array = static_cast<GizBuildItArray*>(block);
    // Kind 1 has no pieces: it goes through the animation set alone, and an array left from before
    // is dropped.
    if (kind == 1) {
        if (array && array->owner == this)
            delete array;
        return nullptr;
    }
    // A linked gizmo builds the array from its own objects, so its owner is not this spot. That is
    // what makes pieces borrowed: posed and drawn, but their scene objects not moved from here.
    if (linked && linked != this)
        return linked->UpdateBuildItArray(world, array, mode);
    int32_t n = 0;
    for (GameAnimObj* node = animSet ? animSet->head : nullptr; node; node = node->next)
        if (node->special && (node->special->flags & kZuboSpecialAnimated))
            ++n;
    // The size of an array is fixed when it is made, so a changed number of animated objects needs
    // a new one.
    if (array && array->count != n) {
        if (array->owner == this)
            delete array;
        array = nullptr;
    }
    if (n == 0)
        return array;
    if (!array && !(array = GizBuildItArray::Create(n)))
        return nullptr;
    array->flags |= kGizBuildItObjectDriven;
    array->owner = this;
    int32_t i = 0;
    for (GameAnimObj* node = animSet->head; node && i < n; node = node->next) {
        ZuboSpecial* o = node->special;
        // The same test as in the count above, so that exactly n items are filled.
        if (!o || !(o->flags & kZuboSpecialAnimated))
            continue;
        GizBuildItItem* item = array->items[i++];
        item->object = o;
        item->node = node;
        // An object with no matrix at that time takes its present world matrix; if both ends lack
        // one, the piece stays where it is.
        if (!o->EvalAnimMatrix(node->start, &item->startPose, 1, 0, 1))
            item->startPose = *o->GetWorldMatrix();
        if (!o->EvalAnimMatrix(node->end, &item->endPose, 1, 0, 1))
            item->endPose = *o->GetWorldMatrix();
        item->currentPose = item->startPose;
    }
    return array;
}

int GizmoDig::GetFocusPosition(QoVec* out) {
    // The set's centre when it has one, else the placed position; either way the answer counts as
    // given.
    if (out && !(animSet && GameAnimSet_GetCentre(animSet, out, 0, 1, 1, 0)))
        *out = position;
    return 1;
}

int32_t GizmoDig::GetEndCentre(QoVec* out) const {
    // With pieces the centre was worked out in Init. Without them it is taken from the set's
    // bounds now, and 0 says there are none.
    if (pieces) {
        *out = endCentre;
        return 1;
    }
    float r = 0.0f;
    float flat = 0.0f;
    return animSet && GameAnimSet_GetBounds(animSet, out, &r, &flat, 0, 1, 1, 0) ? 1 : 0;
}

int32_t GizmoDig::IsDone() const { return (stateFlags & kDigFinished) ? 1 : 0; }

// With the option on, a radius of 1.5 and a factor of 0.5 give a reach of 0.75. Dust still spreads
// over the plain radius.
float GizmoDig::Reach() const { return (options & kDigScaleReach) ? radius * reachFactor : radius; }

// ---------------------------------------------------------------------------
// The manager

void GizmoDigManager::Update(WorldInfo*, float) {
    // The flag lasts from one manager update to the next: DigSpots_offer sets it again while a
    // player's character can start digging.
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next())
        DigSpots_of(g)->stateFlags &= ~kDigCharacterAt;
}

void GizmoDigManager::PostUpdate(WorldInfo* world, float dt) {
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next()) {
        GizmoDig* s = DigSpots_of(g);
        DigSpots_step(s, dt);
        // Dust marks a spot that still has something to give: it stops at the finish, and there is
        // none without a first player character.
        if (Player_GetCharacter(0) && (s->flags & kGizmoActive) && !s->IsDone())
            s->EmitDust(dt);
    }
    if (Builder_ModeWord() == 1)
        EmitBuilderDust(world, dt);
}

void GizmoDigManager::EmitBuilderDust(WorldInfo*, float dt) {
    // The builder holds no pieces yet, so no spot's group is left out.
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next()) {
        GizmoDig* s = DigSpots_of(g);
        if (!(s->flags & kGizmoVisible) && s->pieces && s->pieces->count > 0)
            s->EmitDust(dt);
    }
}

namespace {

// Whether a player character's type asks for the variant dust.
bool DigSpots_variantDust() {
    // One of the first two players with the ability is enough to change the dust for both.
    for (int32_t p = 0; p < 2; ++p)
        if (const GameObject* ch = Player_GetCharacter(p))
            if (const CharTypeData* data = leap::Data(ch))
                if (data->abilities & 0x40000000u)
                    return true;
    return false;
}

// A random id of the spot's dust set.
int32_t DigSpots_dustId(const GizmoDig* s) {
    if (s->kind == 1)
        return Dig_DustIds.mechanic;  // three copies of one id
    // Of 16 picks, 0 to 11 give the main dust (three in four) and 12 to 15 one of the four others,
    // each once in 16.
    const int32_t pick = int32_t(QoRand() % 16u);
    if (pick >= 12)
        return Dig_DustIds.others[pick - 12];
    return DigSpots_variantDust() ? Dig_DustIds.variantDust : Dig_DustIds.dust;
}

}  // namespace

// Puffs come at random, asked for at a rate of 25, or 5 for kind 1. One source point is chosen per
// call, then each puff is scattered around it and dropped to the ground.
void GizmoDig::EmitDust(float dt) {
    const bool mechanic = kind == 1;
    int32_t events = RandomEventCount(mechanic ? 5.0f : 25.0f, dt);
    if (events < 1)
        return;
    QoVec from = centre;
    if (!(options & kDigPlacedByMatrix)) {
        bool found = false;
        if (pieces && pieces->count > 0) {
            // Up to three random picks look for a visible piece. If none turns up, this call gives
            // no dust rather than dust from a hidden piece.
            for (int32_t tries = 0; tries < 3 && !found; ++tries) {
                const ZuboSpecial* o =
                    pieces->items[int32_t(QoRand() % uint32_t(pieces->count))]->object;
                if (o && o->sceneObject && o->sceneObject->IsVisible()) {
                    from = o->GetPosition();
                    found = true;
                }
            }
        } else if (animSet) {
            float r = 0.0f, flat = 0.0f;
            found = GameAnimSet_GetBounds(animSet, &from, &r, &flat, 0, 1, 1, 0) != 0;
        }
        if (!found)
            return;
    }
    for (; events > 0; --events) {
        QoVec at = from;
        if (!(options & kDigPlacedByMatrix)) {
            // The distance is even along the radius, not over the area, so the puffs gather
            // towards the middle.
            const float along = QoRandFloat() * radius;
            const uint16_t angle = uint16_t(QoRand() & 0xFFFF);
            at.x += QoSinAng(angle) * along;
            at.z += QoCosAng(angle) * along;
        }
        const int32_t id = DigSpots_dustId(this);
        const bool fixed = mechanic && Dig_DustIds.mechanicFixed != -1;
        if (id == -1 && !fixed)
            continue;  // nothing to emit: no probe
        const float ground = ProbeGroundHeight(nullptr, &at, 1.0f, 31);
        // A puff over a hole is left out, the others go on. Those with ground under them sit 0.05
        // above it.
        if (ground == kGameObjectNoGround)
            continue;
        at.y = ground + 0.05f;
        const VuVec point(at);
        if (id != -1) {
            if (mechanic) {
                int32_t handle = -1;
                Particles_StartEffectAt(&handle, id, &at, 0);
            } else {
                Particles_EmitRotatedTimed(id, &point, 1, 0, 0);
            }
        }
        if (fixed)
            Particles_EmitRotated(Dig_DustIds.mechanicFixed, &point, 30, 0.0f, 0, 0, nullptr);
    }
}

void GizmoDigManager::Draw(WorldInfo*, float) {
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next()) {
        GizmoDig* s = DigSpots_of(g);
        // Only borrowed pieces are drawn here. A spot's own pieces are scene objects that
        // DigSpots_pose has moved already.
        if (!(s->flags & kGizmoVisible) || !s->pieces || s->pieces->owner == s ||
            !Level_ZoneVisible(s->zone))
            continue;
        for (int32_t i = 0; i < s->pieces->count; ++i)
            if (ZuboSpecial* o = s->pieces->items[i]->object)
                if (const QoHSpecial* h = o->GetHandle())
                    QoSpecialDraw(h, &s->pieces->items[i]->currentPose, 0);
    }
}

int GizmoDigManager::PlaceGizmo(GizmoBase* gizmo, const QoVec* position, int angleX, int angleY,
                                int angleZ, float scale, int colour, int, float) {
    GizmoDig* s = GizmoDig_From(gizmo);
    if (!s || !position)
        return 0;
    QoVec from = s->position;
    if (s->animSet && !GameAnimSet_GetCentre(s->animSet, &from, 1, 1, 1, 0))
        from = s->position;
    return GameAnimSet_DrawTransformed(s->animSet, &from, position, angleX, angleY, angleZ, scale,
                                       0, float(uint32_t(colour) >> 24) / 255.0f);
}

void* GizmoDigManager::CreateProgress(WorldInfo*) {
    const int32_t n = gizmos.GetCount();
    GizmoProgress* p = n > 0 ? GizmoProgress_CreateArrays(6, n) : nullptr;
    // Array 4 holds the stroke count, which does not fit in a bit, so it gets a byte for each
    // spot; the other five hold flags.
    if (p && p->Item(4))
        p->Item(4)->AllocateBytes(n);
    return p;
}

void GizmoDigManager::StoreProgress(WorldInfo* world, void* progress) {
    auto* record = static_cast<GizmoProgress*>(progress);
    if (!record)
        return;
    // The record starts from its defaults, so a missing array is the only thing that can leave a
    // value unwritten below.
    Dig_ResetProgress(world, record);
    int32_t i = 0;
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next(), ++i) {
        const GizmoDig* s = DigSpots_of(g);
        // The order is active, visible, coins given, uncovered, strokes, finished, and
        // RestoreProgress reads by the same numbers. Spots are told apart by their place in the
        // list alone, so both must walk it in the same order.
        const int32_t bits[6] = {(s->flags & kGizmoActive) ? 1 : 0,
                                 (s->flags & kGizmoVisible) ? 1 : 0,
                                 (s->stateFlags & kDigCoinsGiven) ? 1 : 0,
                                 (s->stateFlags & kDigUncovered) ? 1 : 0,
                                 s->done,
                                 (s->stateFlags & kDigFinished) ? 1 : 0};
        for (int32_t a = 0; a < 6; ++a)
            if (GizmoProgressItem* item = record->Item(a)) {
                if (a == 4)
                    item->SetByte(i, bits[a]);
                else
                    item->SetBit(i, bits[a]);
            }
    }
}

void GizmoDigManager::RestoreProgress(WorldInfo* world, void* progress) {
    auto* record = static_cast<GizmoProgress*>(progress);
    int32_t i = 0;
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next(), ++i) {
        GizmoDig* s = DigSpots_of(g);
        // Init comes first, since it switches the spot on and clears its strokes; run after the
        // lines below it would wipe what they restore. Without a record the spot stays as Init
        // leaves it.
        s->Init(world);
        if (!record)
            continue;
        const auto bit = [&](int32_t a) {
            const GizmoProgressItem* item = record->Item(a);
            return item && item->GetBit(i);
        };
        s->flags = uint16_t((s->flags & ~(kGizmoActive | kGizmoVisible)) |
                            (bit(0) ? kGizmoActive : 0) | (bit(1) ? kGizmoVisible : 0));
        s->stateFlags &= ~(kDigCoinsGiven | kDigUncovered | kDigFinished);
        s->stateFlags |= (bit(2) ? kDigCoinsGiven : 0u) | (bit(3) ? kDigUncovered : 0u) |
                         (bit(5) ? kDigFinished : 0u);
        const GizmoProgressItem* bytes = record->Item(4);
        s->done = uint8_t(bytes ? bytes->GetByte(i) : 0);
        // A saved count above what the spot now needs is cut down: 5 saved strokes with 3 required
        // give 3.
        if (s->done > s->required)
            s->done = s->required;
        // Progress is set level with the strokes, so the saved ones are not played again.
        s->progress = float(s->done);
    }
}

int GizmoDigManager::GetSectionVersion() { return kDigSectionVersion; }

void GizmoDigManager::PostLoad(WorldInfo* world) {
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next()) {
        GizmoDig* s = DigSpots_of(g);
        // Links are saved as names and can be resolved only once the gizmos exist. This must come
        // before Init, which builds the pieces through the link.
        if (!s->templateGizmo && s->linkedName[0] && world && world->gizmos)
            s->linked = Gizmos_FindObjectByName(world->gizmos, -1, s->linkedName);
        s->Init(world);
    }
}

void GizmoDigManager::CollectSounds(WorldInfo*, int32_t* list, int32_t* count, int max) {
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next())
        if (DigSpots_of(g)->sound != -1)
            IdList_AddUnique(list, count, max, DigSpots_of(g)->sound);
}

void GizmoDigManager::AfterLevelLoad(WorldInfo*) {
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next())
        GameAnimSet_MarkObjects(DigSpots_of(g)->animSet);
}

void GizmoDigManager::OnGizmoRemoved(GizmoBase* gizmo) {
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next()) {
        GizmoDig* s = DigSpots_of(g);
        // A link to the gizmo that goes is cut here, as SetMatrix and UpdateBuildItArray would
        // otherwise call into it.
        if (s->linked == gizmo)
            s->linked = nullptr;
        if (s->pieces && s->pieces->owner == gizmo) {
            if (gizmo == s)
                delete s->pieces;
            s->pieces = nullptr;
        }
    }
}

void GizmoDigManager::OnGizmoDeleted(GizmoBase*) {}

GizmoBase* GizmoDigManager::CreateGizmo(WorldInfo* world, const QoVec* position, uint16_t yaw) {
    GizmoDig* s = new GizmoDig;
    if (!s)
        return nullptr;
    s->animSet = GameAnimSet_Create(world, kDigExtraBytes);
    s->SetDefaults(world);
    if (position)
        s->position = s->centre = s->endCentre = *position;
    s->angleY = yaw;
    return s;
}

// Copies the settings but not the state: strokes, progress and flags are those of a new spot.
GizmoBase* GizmoDigManager::CloneGizmo(WorldInfo* world, GizmoBase* source, const QoVec* position,
                                       uint16_t, uint16_t yaw, uint16_t, void*) {
    GizmoDig* from = GizmoDig_From(source);
    if (!world || !from)
        return nullptr;
    GizmoDig* s = GizmoDig_From(AddGizmo(world, position, yaw, 0));
    if (!s)
        return nullptr;
    s->storedCentre = from->storedCentre;
    s->linked = from->linked;
    std::memcpy(s->linkedName, from->linkedName, sizeof s->linkedName);
    s->reachFactor = from->reachFactor;
    s->speed = from->speed;
    s->options = from->options;
    s->storedRadius = from->storedRadius;
    s->coinOffset = from->coinOffset;
    s->coinThrow = from->coinThrow;
    s->coinAngleX = from->coinAngleX;
    s->coinAngleY = from->coinAngleY;
    s->kind = from->kind;
    s->required = from->required;
    s->sound = from->sound;
    s->coinAmount = from->coinAmount;
    // The set must be copied before the pieces are built below, as they are made from its nodes
    // and objects. The source's array cannot serve, since its items point into the source's set.
    if (s->animSet && from->animSet)
        GameAnimSet_Copy(from->animSet, s->animSet, GameAnimSys_Of(world));
    s->pieces = static_cast<GizBuildItArray*>(s->UpdateBuildItArray(world, nullptr, 1));
    return s;
}

// Picks the nearest spot by flat distance among those the mode lets through. Mode 2 takes a spot
// in any state; the others need it shown and active; 1 and 3 also need it unfinished, and 1 skips
// a spot that another player slot's character is digging. A filter of -1 or 2 takes both kinds.
GizmoDig* GizmoDigManager::FindNearest(GameObject* ch, int32_t mode, int32_t kindFilter) {
    if (!ch)
        return nullptr;
    GizmoDig* best = nullptr;
    float bestSq = 1000000.0f;
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next()) {
        GizmoDig* s = DigSpots_of(g);
        if (kindFilter != -1 && kindFilter != 2 && kindFilter != s->kind)
            continue;
        if (mode == 3) {
            if (!DigSpots_on(s) || s->IsDone())
                continue;
        } else if (mode != 2) {
            if (!DigSpots_on(s))
                continue;
            if (mode == 1) {
                if (s->IsDone())
                    continue;
                bool worked = false;
                for (int32_t p = 0; p < 32 && !worked; ++p) {
                    const GameObject* other = Player_GetCharacter(p);
                    worked =
                        other && other != ch && DigSpots_inState(other) && other->interaction == s;
                }
                if (worked)
                    continue;
            }
        }
        const float r = s->Reach();
        // The character's lowest and top points: its collision box when it
        // has one (its position is not its feet), else its height up from
        // its position.
        const bool boxed = ch->boxMax.y > ch->boxMin.y;
        const float bottom = boxed ? ch->boxMin.y : ch->pos.y;
        const float top = boxed ? ch->boxMax.y : ch->pos.y + ch->height;
        // Height is a test of overlap only: the spot's reach above and below its centre must touch
        // the character's span. It has no part in which spot is nearest.
        if (s->centre.y + r < bottom || s->centre.y - r > top)
            continue;
        const float dx = s->centre.x - ch->pos.x;
        const float dz = s->centre.z - ch->pos.z;
        const float sq = dx * dx + dz * dz;
        // The character's own radius is added: a reach of 1.5 and a radius of 0.25 let it dig from
        // anywhere nearer than 1.75.
        const float reach = r + ch->radius;
        if (sq < reach * reach && sq < bestSq) {
            best = s;
            bestSq = sq;
        }
    }
    return best;
}

// ---------------------------------------------------------------------------
// The kind

GizmoManager* Dig_CreateManager(WorldInfo* world) {
    const int32_t kind = Gizmo_LinkedKindIndex[0];
    if (kind < 0 || kind >= kGizTypeMaxKinds)
        return nullptr;
    return new GizmoDigManager(world, uint16_t(kind));
}

void Dig_ResetProgress(WorldInfo*, void* progress) {
    auto* p = static_cast<GizmoProgress*>(progress);
    if (!p)
        return;
    for (int32_t a = 0; a < 6; ++a)
        if (GizmoProgressItem* item = p->Item(a))
            item->SetAll(a < 2 ? 1 : 0);
}

GizmoDig* GizmoDig_From(void* gizmo) {
    auto* header = static_cast<GIZMO*>(gizmo);
    const int32_t kind = Gizmo_LinkedKindIndex[0];
    // The kind index is what makes the cast below valid, so a gizmo of another kind gives null, as
    // does a kind that has no index yet.
    if (!header || !header->classFlag || kind < 0 || header->kindIndex != uint8_t(kind))
        return nullptr;
    return static_cast<GizmoDig*>(static_cast<GizmoBase*>(header));
}

uint8_t GizDig_StateByte(const GIZMO* dig) {
    const GizmoDig* s = GizmoDig_From(const_cast<GIZMO*>(dig));
    return s ? uint8_t(s->stateFlags & 0xFFu) : 0;
}

GizmoDigManager* GizmoDig_GetManager(WorldInfo* world) {
    const int32_t kind = Gizmo_LinkedKindIndex[0];
    if (!world || !world->gizmos || kind < 0)
        return nullptr;
    // The cast gives null if the manager at that index is of another type.
    return dynamic_cast<GizmoDigManager*>(Gizmos_GetManager(world->gizmos, kind));
}

// Makes a spot that works the pieces of the given gizmo, at its position and yaw. The link must be
// set before Init at the end, which asks the linked gizmo for the pieces.
GizmoDig* Digs_CreateFor(WorldInfo* world, const char* name, GizmoBase* gizmo) {
    GizmoDigManager* m = GizmoDig_GetManager(world);
    if (!m || !gizmo)
        return nullptr;
    GizmoDig* s = GizmoDig_From(m->AddGizmo(world, &gizmo->position, gizmo->angleY, 0));
    if (!s)
        return nullptr;
    s->SetDefaults(world);
    s->linked = gizmo;
    std::snprintf(s->linkedName, sizeof s->linkedName, "%s", gizmo->name);
    char made[kGizmoNameSize] = {};
    const char* base = name && name[0] ? name : "dig";
    // Names are tried until one is free: "dig", then "dig1", "dig2" and so on. The base is cut to
    // 27 characters when a number follows, to leave room for up to three digits. Digs_FindByName
    // stops at the first match, so a shared name would hide the later spot.
    for (int32_t n = 0; n < 1000 && !made[0]; ++n) {
        char candidate[kGizmoNameSize];
        std::snprintf(candidate, sizeof candidate, n ? "%.27s%d" : "%.31s", base, n);
        if (!Digs_FindByName(world, candidate))
            std::memcpy(made, candidate, sizeof made);
    }
    std::memcpy(s->name, made, sizeof s->name);
    s->Init(world);
    return s;
}

GizmoDig* Digs_FindByName(WorldInfo* world, const char* name) {
    GizmoDigManager* m = GizmoDig_GetManager(world);
    if (!m || !name)
        return nullptr;
    for (GizmoBase* g = m->gizmos.Head(); g; g = g->Next())
        if (Gizmo_NameIs(g, name))
            return DigSpots_of(g);
    return nullptr;
}

int32_t Digs_TotalCoins(WorldInfo* world) {
    GizmoDigManager* m = GizmoDig_GetManager(world);
    int32_t total = 0;
    for (GizmoBase* g = m ? m->gizmos.Head() : nullptr; g; g = g->Next())
        total += DigSpots_of(g)->coinAmount;
    return total;
}

int32_t Dig_HintTest(HintRecord* hint) {
    if (!hint || hint->state != 0)
        return 0;
    // The four hints form two pairs, one per kind: one of a pair is for a character near a spot
    // who can dig there, the other for one who cannot.
    const bool mechanic = hint->id == kDigSpotsHintMechanic || hint->id == kDigSpotsHintMechanicNeg;
    const bool positive = hint->id == kDigSpotsHintNormal || hint->id == kDigSpotsHintMechanic;
    if (!positive && hint->id != kDigSpotsHintNormalNeg && hint->id != kDigSpotsHintMechanicNeg)
        return 0;
    GizmoDigManager* m = GizmoDig_GetManager(WorldInfo_Current);
    if (!m)
        return 0;
    const int32_t kind = mechanic ? 1 : 0;
    for (int32_t p = 0; p < 32; ++p) {
        GameObject* ch = Player_GetCharacter(p);
        if (!ch || !leap::IsPlayer(ch) || DigSpots_inState(ch))
            continue;
        GizmoDig* s = m->FindNearest(ch, 3, kind);
        if (!s || !s->animSet || !s->animSet->head)
            continue;
        // A character that needs no tool meets the positive hint at once; it can never call up the
        // negative one.
        const bool noTool = DigSpots_noTool(ch, kind);
        if (positive && noTool)
            return 1;
        const bool equipped =
            Char_EquipBestItem(ch, DigSpots_toolMask(kind), 0, 0, 0, 2, 0) != nullptr;
        // The negative hint needs both to fail: no natural ability and no tool that can be
        // equipped.
        if ((positive && equipped) || (!positive && !noTool && !equipped))
            return 1;
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Digging

float Dig_Rate(GameObject* ch) {
    // The rate divides the stroke time. A player with the party ability for the spot's kind, or
    // with power-up time left, gets a flat 3; otherwise it is 1 plus the tap bonus, so a bonus of
    // 1.6 gives 2.6.
    GizmoDig* s = ch && leap::IsPlayer(ch) ? GizmoDig_From(ch->ctx.ctxObject) : nullptr;
    if (s) {
        const uint32_t bit = s->kind == 0 ? 0x10000000u : 0x20000000u;
        if ((Party_AbilityMask() & bit) || ch->powerUpTime > 0.0f)
            return 3.0f;
    }
    return Dig_Bonus + 1.0f;
}

// Chooses at random among the animations the character has, avoiding the one now playing when
// there is another. With none, ctxAnim becomes -1.
void Dig_PickMechanicAnim(GameObject* ch) {
    if (!ch)
        return;
    int32_t found[4];
    int32_t n = 0;
    for (const char* name : {"mechanic", "mechanic2", "mechanic3", "mechanic4"}) {
        const int32_t a = leap::Anim(name);
        if (a >= 0 && leap::Has(ch, a))
            found[n++] = a;
    }
    if (n == 0) {
        ch->ctx.ctxAnim = -1;
        return;
    }
    // The divisor splits the 16-bit range into n nearly equal parts: for n = 4 it is 16384, so 0
    // to 65535 gives 0 to 3.
    int32_t i = Rand16() / (0xFFFF / n + 1);
    if (i >= n)
        i = n - 1;
    // The same animation again moves on to the next in the list; with n = 1 that is itself.
    if (found[i] == ch->ctx.ctxAnim)
        i = (i + 1) % n;
    ch->ctx.ctxAnim = int16_t(found[i]);
    CharAnimPlayer_SetAnim(&ch->anim, found[i]);
}

void Dig_StrokeEffect(GameObject* ch, int32_t effectId, int32_t partsId) {
    if (!ch)
        return;
    const float s = QoSinAng(ch->heading);
    const float c = QoCosAng(ch->heading);
    // The point lies 0.2 ahead of the character and 0.1 to its side: at heading 0 that is x + 0.1
    // and z + 0.2.
    const QoVec at = {ch->pos.x + 0.1f * c + 0.2f * s, ch->pos.y, ch->pos.z + 0.2f * c - 0.1f * s};
    if (effectId != -1)
        Particles_FireEffect(effectId, &at, 1.0f);
    (void)partsId;  // the level's parts list is not built: nothing is spawned
}

int32_t Dig_StateControl(GameObject* ch, uint16_t, PadInput*, float, float*) {
    GizmoDig* s = ch ? GizmoDig_From(ch->ctx.ctxObject) : nullptr;
    if (!s)
        return 0;
    if (!(ch->modeFlags & kModeFlagHeadingLocked)) {
        const float dx = s->endCentre.x - ch->pos.x;
        const float dz = s->endCentre.z - ch->pos.z;
        // The factor is 65536 / 2 pi, turning radians into 16-bit angles. Going through a signed
        // integer lets negative angles wrap: a quarter turn back, about -16384, becomes about
        // 49152.
        ch->heading = ch->targetHeading = uint16_t(int32_t(std::atan2(dx, dz) * 10430.378f));
    }
    const float dx = s->centre.x - ch->pos.x;
    const float dz = s->centre.z - ch->pos.z;
    // Nearer than 0.3 (0.09 is its square) the character backs away from its heading, so that it
    // does not stand in the middle of the spot; farther out it stands still.
    if (dx * dx + dz * dz < 0.09f) {
        ch->wantedVel.x = -QoSinAng(ch->heading);
        ch->wantedVel.z = -QoCosAng(ch->heading);
    } else if (s->kind == 0 || s->kind == 1) {
        ch->wantedVel.x = 0.0f;
        ch->wantedVel.z = 0.0f;
    }
    return 1;
}

namespace {

void DigSpots_leaveWithCamera(GameObject* ch) {
    DigSpots_leave(ch);
    GameCam_BlendFromCurrent(nullptr, 1.0f, 0.0f, 1);
}

// In the state: the strokes.
void DigSpots_digging(GameObject* ch, GizmoDig* s, float dt) {
    // One frame of digging. Two clocks run: `timer` decides when a stroke is over and whether
    // another follows, while for kind 0 the animation's second key frame decides when the stroke
    // counts. Kind 1, or an animation without that key frame, counts when the timer ends.
    const uint32_t held = leap::Held(ch) & kPadInputCarry;
    const uint32_t pressed = leap::Pressed(ch) & kPadInputCarry;
    bool strokeFrame = false;
    bool secondEvent = false;
    if (s->kind == 1) {
        DigSpots_hints(1);
        Sfx_Play(kDigSpotsSfxMechanic, &ch->pos, -1);
        if (RandomEventCount(5.0f, dt) >= 1)
            DigSpots_rumble(ch, 1);
    } else if (s->kind == 0 && leap::Has(ch, ch->ctx.ctxAnim) &&
               leap::Playing(ch, ch->ctx.ctxAnim) &&
               CharAnim_GetKeyFrame(ch->model, ch->ctx.ctxAnim, 1) > 0.0f) {
        DigSpots_hints(0);
        strokeFrame = true;
        // The animation's two dig events are its key frames 0 and 1.
        const auto crossed = [ch](int32_t key) {
            return CharAnimPlayer_CrossedKeyFrame(&ch->anim, ch->model, ch->ctx.ctxAnim, key) >
                   0.0f;
        };
        if (crossed(0)) {
            Sfx_Play(kDigSpotsSfxSpade1, &ch->pos, -1);
            DigSpots_rumble(ch, 2);
            Dig_StrokeEffect(ch, Dig_DirtEffectId, -1);
        }
        if (crossed(1)) {
            secondEvent = true;
            Sfx_Play(kDigSpotsSfxSpade2, &ch->pos, -1);
            Char_PlayGruntSfx(ch);
            DigSpots_rumble(ch, 1);
            Dig_StrokeEffect(ch, -1, Dig_PartsId);
        }
    }
    // A 0.9 s animation at rate 3 takes 0.3 s; a 0.45 s one would take 0.15 and is held at 0.2.
    const float stroke = std::fmax(DigSpots_duration(ch) / Dig_Rate(ch), 0.2f);
    if (s->kind != 0 && s->kind != 1) {
        DigSpots_leaveWithCamera(ch);
        return;
    }
    if (!DigSpots_noTool(ch, s->kind)) {
        // The tool is tested again on each frame, so a character that loses it in the middle of a
        // dig leaves the state.
        if (!DigSpots_hasTool(ch, s->kind) ||
            !Char_EquipBestItem(ch, DigSpots_toolMask(s->kind), 0, 0, 0, 0, 1)) {
            DigSpots_leaveWithCamera(ch);
            return;
        }
    }
    // The finish is seen on the update after the last stroke was counted. A digger that left
    // before then does not pass here; DigSpots_offer sets the finished flag for such a spot when
    // someone is near it.
    if (s->done >= s->required) {
        if (leap::IsPlayer(ch))
            GameCam_JudderRandom(nullptr);
        GameCam_BlendFromCurrent(nullptr, 1.0f, 0.0f, 1);
        Sfx_Play(kDigSpotsSfxFinished, &s->centre, -1);
        DigSpots_rumble(ch, 2);
        s->stateFlags |= kDigFinished;
        if (leap::IsPlayer(ch))
            DigSpots_hints(s->kind);
        DigSpots_leave(ch);
        return;
    }
    // Bit 0 says that a stroke is being timed, bit 1 that a press has asked for the next one. The
    // byte is 0 on entering, so the first frame starts the timer.
    uint8_t& digByte = ch->ctx.ctxByte3;
    float& timer = ch->ctx.ctxTimer2;
    if (!(digByte & 1u)) {
        timer = stroke;
        digByte |= 1u;
    }
    timer -= dt;
    // In a key-framed dig the timer's end does not count a stroke, or one swing could count twice.
    if (strokeFrame ? secondEvent : timer <= 0.0f)
        if (s->done < s->required) {
            ++s->done;
            if (GameCam_RecordsOn()) {
                char line[128];
                std::snprintf(line, sizeof line, "dig spot: %s stroke %d of %d by %s\n", s->name,
                              int(s->done), int(s->required), ch->name ? ch->name : "?");
                QoDebugPrint(line);
            }
        }
    if (timer <= 0.0f) {
        digByte &= uint8_t(~1u);
        // A queued press or a held button goes straight on with a new stroke, and kind 1 picks
        // another animation; otherwise the dig ends here.
        if ((digByte & 2u) || held) {
            digByte &= uint8_t(~2u);
            timer = stroke;
            digByte |= 1u;
            if (s->kind == 1)
                Dig_PickMechanicAnim(ch);
        } else {
            DigSpots_leaveWithCamera(ch);
            return;
        }
    }
    // Tapping beats holding: a held button wears the bonus down by 0.02 per update, and letting go
    // sets it from the accumulator again. The bonus matters at the moment a stroke starts, as the
    // timer takes its length only then.
    if (held) {
        Dig_Bonus = std::fmax(Dig_Bonus - 0.02f, 0.0f);
        Dig_TapAccumulator = 2.0f;
    } else {
        Dig_TapAccumulator -= 0.4f;
        Dig_Bonus = std::fmax(Dig_TapAccumulator, 0.0f);
    }
    // A press counts for the next stroke when less than 1.5 s of this one is left; an earlier one
    // in a long stroke is ignored.
    if (pressed && timer < 1.5f)
        digByte |= 2u;
}

// Outside the state: the spot near, and the press that starts digging.
void DigSpots_offer(WorldInfo* world, GameObject* ch, float dt, bool wasAt) {
    if (Builder_ModeWord() == 1)
        return;
    const bool normal = DigSpots_noTool(ch, 0) || DigSpots_hasTool(ch, 0);
    const bool mechanic = DigSpots_noTool(ch, 1) || DigSpots_hasTool(ch, 1);
    if (!normal && !mechanic)
        return;
    // Filter 2 lets FindNearest take either kind; otherwise the search is limited to the one kind
    // the character can dig, with or without a tool.
    const int32_t filter = normal && mechanic ? 2 : (normal ? 0 : 1);
    GizmoDigManager* m = GizmoDig_GetManager(world);
    if (m && Char_IsNotBusy(ch, kDigInteractionKind))
        if (GizmoDig* near = m->FindNearest(ch, 1, filter))
            Character_SetInteractTarget(ch, near, kDigInteractionKind);
    // The target set for this frame comes before the lasting one, and the kind must be read from
    // the same pair as the pointer.
    void* target = ch->interactFrameTarget ? ch->interactFrameTarget : ch->interaction;
    const int32_t kind = ch->interactFrameTarget ? ch->interactFrameKind : ch->interactionKind;
    GizmoDig* s = kind == kDigInteractionKind ? GizmoDig_From(target) : nullptr;
    const bool waiting = Char_IsWaitingFor(ch, CharContextId_DigIt);
    // A character waiting for the dig state has a limited time: ctxTimer runs down, and at 0 it
    // leaves.
    if (waiting) {
        ch->ctx.ctxTimer -= dt;
        if (ch->ctx.ctxTimer <= 0.0f)
            DigSpots_leave(ch);
    }
    if (!s)
        return;
    // Catches a spot whose digger left before the finish was marked; from the next search on, mode
    // 1 passes it over.
    if (s->done >= s->required)
        s->stateFlags |= kDigFinished;
    ch->charFlags3 |= kDigSpotsAtBit;
    // The tool is taken out on arrival alone: `wasAt` holds the last frame's bit, so standing
    // there does not repeat it.
    if (!wasAt && !DigSpots_noTool(ch, s->kind))
        Char_EquipBestItem(ch, DigSpots_toolMask(s->kind), 0, 0, 0, 0, 1);
    if (!leap::IsPlayer(ch) || !(Char_InHoldingState(ch) || waiting))
        return;
    s->stateFlags |= kDigCharacterAt;
    // From normal standing it takes a fresh press, so a button held since before does not start a
    // dig; a character already waiting for the state needs only to hold it.
    const bool go = waiting ? (leap::Held(ch) & kPadInputCarry) != 0
                            : (leap::Pressed(ch) & kPadInputCarry) != 0;
    if (!go)
        return;
    if (!DigSpots_noTool(ch, s->kind) &&
        !Char_EquipBestItem(ch, DigSpots_toolMask(s->kind), 0, 0, 0, 2, 1))
        return;
    if (s->kind == 0) {
        leap::Enter(ch, CharContextId_DigIt);
        ch->ctx.ctxAnim = int16_t(kAnimSpadeDig);
        CharAnimPlayer_SetAnim(&ch->anim, kAnimSpadeDig);
    } else if (s->kind == 1) {
        leap::Enter(ch, CharContextId_DigIt);
        Dig_PickMechanicAnim(ch);
    } else {
        s->stateFlags &= ~kDigCharacterAt;
        return;
    }
    // Without the spot here the next update would find none and leave the state at once.
    ch->ctx.ctxObject = s;
    ch->ctx.ctxByte3 = 0;
    ch->ctx.ctxHit = 0;
    ch->charFlags &= ~0x40u;
    GameCam_BlendFromCurrent(nullptr, 1.0f, 0.0f, 1);
}

}  // namespace

void Dig_UpdateCharacter(GameObject* ch) {
    if (!ch || CharContextId_DigIt < 0 || leap::Ability(ch, 0x2010u))
        return;
    // The bit is read before it is cleared, as DigSpots_offer needs last frame's value to tell an
    // arrival from a stay.
    const bool wasAt = (ch->charFlags3 & kDigSpotsAtBit) != 0;
    ch->charFlags3 &= ~kDigSpotsAtBit;
    const float dt = GameFrameTime;
    if (DigSpots_inState(ch)) {
        GizmoDig* s = GizmoDig_From(ch->ctx.ctxObject);
        // The state without a spot has nothing to work on, for instance when ctxObject is empty,
        // so it is left.
        if (!s) {
            DigSpots_leave(ch);
            return;
        }
        ch->charFlags3 |= kDigSpotsAtBit;
        DigSpots_digging(ch, s, dt);
        return;
    }
    DigSpots_offer(WorldInfo_Current, ch, dt, wasAt);
}

void DigSpotsResetForTests() {
    Dig_TapAccumulator = 2.0f;
    Dig_Bonus = 0.0f;
    Dig_DirtEffectId = -1;
    Dig_PartsId = -1;
    Dig_DustIds = DigDustIds{};
}
