/*
 * Carries characters through paired hatches and runs the hatches themselves: loading, saving,
 * pairing, drawing and AI links. Each frame Teleport_UpdateCharacter either offers a nearby hatch
 * to a character or advances one already inside. A passage crawls into the entry, travels between
 * the far points and crawls out of the exit, while a walk-through entry uses one single leg. The
 * character's context holds the passage, and the hatches share only their occupied state and flap
 * target with it. The manager's Update clears flap targets, the crawl sets them again, and
 * PostUpdate eases the flaps and frees hatches no character is using.
 */
#include "game/gizmokinds/transport/GizmoTeleport.h"

#include "davade/pc/qoreport.h"
#include "davade/qo3d/qoinsthandle.h"
#include "davade/qo3d/qoscenedraw.h"
#include "davade/qocore/qostr.h"
#include "davade/qofile/qobinfile.h"
#include "davade/qomath/qoangle.h"
#include "davade/qomath/qomtx.h"
#include "davade/qomath/qoxform.h"
#include "dovidaz/Framework/WorldQuery.h"
#include "dovidaz/Maths/vuvec.h"
#include "dovidaz/ai/ConvexGraph.h"
#include "dovidaz/ai/Locators.h"
#include "dovidaz/ai/NavKeeper.h"
#include "game/builder/BuilderSeams.h"
#include "game/characters/CharAnimPlayer.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharContexts.h"
#include "game/characters/CharLeapCommon.h"
#include "game/characters/CharPlacement.h"
#include "game/characters/CharSight.h"
#include "game/characters/CharStateSeams.h"
#include "game/characters/CharSupport.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/flow/CameraRecords.h"
#include "game/flow/GameCamera.h"
#include "game/flow/gameflow.h"
#include "game/frontend/LinkBits.h"
#include "game/gizmokinds/GizDescribe.h"
#include "game/gizmokinds/LBGizmoKindSeams.h"
#include "game/gizmokinds/transport/TransportParts.h"
#include "game/gizmos/GizKeep.h"
#include "game/gizmos/GizStream.h"
#include "game/gizmos/GizTypes.h"
#include "game/gizmos/GlowTargets.h"
#include "game/gizmos/KindSet.h"
#include "game/gizmos/LevelProp.h"
#include "game/hud/HintSystem.h"
#include "game/interactions/GameSfx.h"
#include "game/interactions/Rumble.h"
#include "game/levels/LevelBorrow.h"
#include "game/levels/leveldata.h"
#include "game/maths/gamemarkers.h"
#include "game/maths/gamemaths.h"
#include "game/maths/gameprobe.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Both the reach given to the ground probe and the largest height change Init accepts when it
// snaps the near point to the ground.
constexpr float kTeleportGroundReach = 0.2f;
// The level flags: the hatch frames are live objects; no hatch hints.
constexpr uint32_t kTeleportLevelMakesBase = 0x2;
constexpr uint32_t kTeleportLevelNoHints = 0x40;
constexpr float kTeleportGroundLift = 0.005f;
// A squared distance, as are the other Sqr values: 0.35 * 0.35 = 0.1225, so a character must have
// its feet within 0.35 of a near point.
constexpr float kTeleportDefaultRangeSqr = 0.1225f;
// Squared as well, a radius of roughly 31600 units, so in practice pairing takes the nearest hatch
// wherever it stands.
constexpr float kTeleportPairRangeSqr = 1e9f;
constexpr float kTeleportFlapReachY = 0.4f;
constexpr float kTeleportFlapReachSqr = 0.1225f;
constexpr float kTeleportFlapRate = 5.0f;
// Brightness change per second: from 0 to 1 takes a quarter of a second.
constexpr float kTeleportMarkerRate = 4.0f;
constexpr float kTeleportCameraBlend = 0.5f;
constexpr float kTeleportPointRadius = 0.35f;
constexpr float kTeleportPositionRate = 10.0f;
constexpr float kTeleportCrawlRise = 0.0025f;
constexpr float kTeleportFinishFall = -0.1f;
constexpr float kTeleportWalkThroughTime = 3.0f;
constexpr float kTeleportCrawlTime = 1.0f;
// 65536 / (2 * pi): turns radians into 16-bit angles, where a full turn is 65536.
constexpr float kTeleportAngleScale = 10430.378f;
// The control mode of a character the AI walks through hatches.
constexpr uint32_t kTeleportAiControlMode = 3;
// The context record's sound bits: open bits 0 and 1, close bits 8 and 9.
constexpr uint32_t kTeleportCloseShift = 8;
// The row flags of a state a character may start from.
constexpr uint32_t kTeleportFreeRowBits = 0x1004;
// The characters (by index) whose last frame at a hatch would have let them
// in: what the can-use hint reads.
uint64_t g_teleportCanUse = 0;

// Unchecked cast, valid only for gizmos from this manager's own list. Pointers of unknown kind go
// through GizmoTeleport_From.
GizmoTeleport* Teleport_of(GizmoBase* g) { return static_cast<GizmoTeleport*>(g); }

bool Teleport_visibleActive(const GizmoBase* g) {
    return (g->flags & (kGizmoVisible | kGizmoActive)) == (kGizmoVisible | kGizmoActive);
}

// The step from the hatch's centre to its far point; the near point lies the same step the other
// way. At yaw 0 it runs along +z.
QoVec Teleport_offset(uint16_t yaw) {
    const QoVec v = {0.0f, 0.0f, kTeleportPointOffset};
    QoVec out;
    QoVecRotateY(&out, &v, yaw);
    return out;
}

float Teleport_distSqr(const QoVec& a, const QoVec& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

// The context id is negative while the state is not registered, so it is tested before being
// compared.
bool Teleport_inState(const GameObject* ch) {
    return CharContextId_Teleport >= 0 && leap::In(ch, CharContextId_Teleport);
}

bool Teleport_mayUse(const GameObject* ch) {
    return leap::Kind(ch, kTeleportTypeFlag) || (leap::SuitFlags(ch) & kTeleportSuitFlag);
}

// Takes the head afresh each turn, because the entry just handled is gone. Only the entries are
// deleted, not the hatches they point to.
void Teleport_freeList(GizmoTeleport* t) {
    while (TeleportDestination* d = t->destinations.Head()) {
        t->destinations.Remove(d);
        delete d;
    }
}

uint16_t Teleport_heading(const QoVec& from, const QoVec& to) {
    // Zero faces +z. Towards +x the angle is pi/2, giving 16384; towards -x it is -16384, which
    // wraps to 49152. The step through int32_t matters, since converting a negative float straight
    // to uint16_t is undefined.
    return uint16_t(int32_t(std::atan2(to.x - from.x, to.z - from.z) * kTeleportAngleScale));
}

void Teleport_rumble(GameObject* ch, int32_t frames) {
    if (leap::IsPlayer(ch) && ch->input)
        Rumble_PadForTicks(ch->input->enginePad, frames);
}

void Teleport_playAt(GameObject* ch, int32_t sound) {
    // The last argument is a mask with the player's own bit, or 0 for a character that is not a
    // player.
    Sfx_Play(sound, &ch->pos, leap::IsPlayer(ch) ? (1 << (ch->playerIndex & 31)) : 0);
}

void Teleport_setCanUse(const GameObject* ch, bool on) {
    // The mask has 64 bits, so a character with an index outside 0 to 63 is never recorded and
    // Teleport_CanUseNow answers false for it.
    if (ch->index < 0 || ch->index >= 64)
        return;
    const uint64_t bit = uint64_t(1) << ch->index;
    g_teleportCanUse = on ? g_teleportCanUse | bit : g_teleportCanUse & ~bit;
}

// ---- The character's legs ----

// How far the character's position stands above its feet (the hatch's
// points lie on the ground).
float Teleport_feetLift(const GameObject* ch) {
    // A size of zero or less counts as 1. With a bottomOffset of -0.2 and a size of 1.5 the lift
    // is 0.3; a bottom above the position gives 0 rather than a negative lift.
    const float scale = ch->sizeFactor > 0.0f ? ch->sizeFactor : 1.0f;
    const float lift = -ch->bottomOffset * scale;
    return lift > 0.0f ? lift : 0.0f;
}

// The inverse of Teleport_place: path points and distances are in feet positions, and only these
// two functions convert to and from the character's own position.
QoVec Teleport_feet(const GameObject* ch) {
    return {ch->pos.x, ch->pos.y - Teleport_feetLift(ch), ch->pos.z};
}

// The character placed with its feet on the point.
void Teleport_place(GameObject* ch, const QoVec& feet) {
    const QoVec at = {feet.x, feet.y + Teleport_feetLift(ch), feet.z};
    Char_SetPosition(ch, &at);
}

// Null when the context object is unset or is not a hatch, so callers test the result. The same
// holds for Teleport_exit.
GizmoTeleport* Teleport_entry(const GameObject* ch) {
    return GizmoTeleport_From(ch->ctx.ctxObject);
}
GizmoTeleport* Teleport_exit(const GameObject* ch) {
    return GizmoTeleport_From(ch->ctx.ctxObject2);
}

bool Teleport_hasCrawl(const GameObject* ch) { return leap::Has(ch, ch->ctx.ctxAnim); }

// The leg's two points and its length.
void Teleport_setPath(GameObject* ch) {
    // Chooses the leg from the context, so ctxObject, ctxObject2, ctxKind and ctxAnim must be set
    // before the call. A walk-through goes from the entry's near point to the exit's far point.
    // Otherwise ctxKind 0 goes in, near to far at the entry, and ctxKind 1 comes out, far to near
    // at the exit.
    GizmoTeleport* in = Teleport_entry(ch);
    GizmoTeleport* out = Teleport_exit(ch);
    const bool walk = in && (in->options & kTeleportWalkThrough);
    // References into the context: the assignments below store the leg directly. With neither
    // hatch present the old points stay.
    QoVec& from = ch->ctx.ctxPoints[0];
    QoVec& to = ch->ctx.ctxPoints[1];
    if (walk && out) {
        from = in->nearPoint;
        to = out->farPoint;
    } else if (ch->ctx.ctxKind && out) {
        from = out->farPoint;
        to = out->nearPoint;
    } else if (in) {
        from = in->nearPoint;
        to = in->farPoint;
    }
    float d = walk ? kTeleportWalkThroughTime : kTeleportCrawlTime;
    if (Teleport_hasCrawl(ch)) {
        // With a crawl animation the leg lasts as long as the animation needs to cover the
        // horizontal distance, so feet and movement match: 1.4 units at a speed of 0.7 take 2
        // seconds. The fixed times serve only when there is no animation or its speed is 0.
        const float speed = std::fabs(CharAnim_GetZSpeed(ch->model, ch->ctx.ctxAnim));
        if (speed > 0.0f) {
            const float dx = to.x - from.x, dz = to.z - from.z;
            d = std::sqrt(dx * dx + dz * dz) / speed;
        }
    }
    // Points directly above each other give a duration of 0. Teleport_crawl divides by this value,
    // so it must stay above zero.
    ch->ctx.ctxDuration = d > 0.0f ? d : kTeleportCrawlTime;
}

void Teleport_closeSound(GameObject* ch, int32_t i) {
    // One bit for each hatch, 0x100 for the entry and 0x200 for the exit, so each closes audibly
    // at most once in a passage.
    const uint32_t bit = 1u << (kTeleportCloseShift + i);
    if (ch->ctx.ctxBits & bit)
        return;
    ch->ctx.ctxBits |= bit;
    Teleport_playAt(ch, kTeleportSfxClose);
    Teleport_rumble(ch, 1);
}

// Holds open the flap the character's feet are near. It has to run on every crawl frame, because
// the manager's Update sets the targets back to 0.
void Teleport_flaps(GameObject* ch) {
    GizmoTeleport* hatches[2] = {Teleport_entry(ch), Teleport_exit(ch)};
    const uint16_t angles[2] = {kTeleportFlapEntryAngle, kTeleportFlapExitAngle};
    for (int32_t i = 0; i < 2; ++i) {
        GizmoTeleport* h = hatches[i];
        // When a hatch leads back to itself, it counts only as the entry on the way in. On the way
        // out both turns handle it, and the exit angle, written last, wins.
        if (!h || (i == 1 && h == hatches[0] && !ch->ctx.ctxKind))
            continue;
        const QoVec feet = Teleport_feet(ch);
        const float dx = feet.x - h->position.x, dz = feet.z - h->position.z;
        // Height and horizontal distance are tested apart: less than 0.4 up or down, and less than
        // 0.35 across the ground.
        const bool near = std::fabs(feet.y - h->position.y) < kTeleportFlapReachY &&
                          dx * dx + dz * dz < kTeleportFlapReachSqr;
        if (near) {
            h->flapTarget = angles[i];
            // The open bit makes sound and rumble play once, on the first near frame. It stays
            // set, which later tells that this hatch has a close sound due.
            if (!(ch->ctx.ctxBits & (1u << i))) {
                ch->ctx.ctxBits |= 1u << i;
                Teleport_playAt(ch, kTeleportSfxOpen);
                Teleport_rumble(ch, 2);
            }
        } else if (ch->ctx.ctxBits & (1u << i)) {
            Teleport_closeSound(ch, i);
        }
    }
}

void Teleport_finish(GameObject* ch) {
    GizmoTeleport* in = Teleport_entry(ch);
    // Lets go of the character in the air with a slight downward speed, so that it drops onto the
    // ground from the raised crawl position.
    ch->onGround = 0;
    ch->vel.y = kTeleportFinishFall;
    // Only the entry is freed here. The exit is freed by the manager's PostUpdate once no
    // character in the state refers to it.
    if (in)
        in->SetOccupied(false);
    // Both close bits, 0x300. If either sound is still due, a single one plays for both; if both
    // have played, the end is silent.
    const uint32_t both = 3u << kTeleportCloseShift;
    if ((ch->ctx.ctxBits & both) != both) {
        ch->ctx.ctxBits |= both;
        Teleport_playAt(ch, kTeleportSfxClose);
        Teleport_rumble(ch, 1);
    }
    if (GameCam_RecordsOn()) {
        char line[160];
        std::snprintf(line, sizeof line, "teleport: %s out of %s at %.3f %.3f %.3f\n",
                      ch->name ? ch->name : "?", Teleport_exit(ch) ? Teleport_exit(ch)->name : "-",
                      double(ch->pos.x), double(Teleport_feet(ch).y), double(ch->pos.z));
        QoDebugPrint(line);
    }
    // Comes last, since the steps above still read the hatches and sound bits from the context.
    leap::Leave(ch);
}

// One frame of a crawl leg, in or out: ctxTimer counts down from ctxDuration and the character
// follows the matching point on the leg. At the end it either finishes or hands over to
// Teleport_travel.
void Teleport_crawl(GameObject* ch, float dt) {
    Teleport_flaps(ch);
    // The timer does not run until the crawl animation is playing, so movement and animation start
    // together.
    if (Teleport_hasCrawl(ch) && !leap::Playing(ch, ch->ctx.ctxAnim)) {
        CharAnimPlayer_SetAnim(&ch->anim, ch->ctx.ctxAnim);
        return;
    }
    bool ended = false;
    ch->ctx.ctxTimer -= dt;
    if (ch->ctx.ctxTimer <= 0.0f) {
        ch->ctx.ctxTimer = 0.0f;
        Char_RaiseAlert(ch, &ch->pos, 0);
        ended = true;
    }
    // The share of the leg covered, 0 to 1: with a duration of 2 and 0.5 left it is 0.75. The
    // clamp above makes the last frame exactly 1.
    const float t = 1.0f - ch->ctx.ctxTimer / ch->ctx.ctxDuration;
    const QoVec& from = ch->ctx.ctxPoints[0];
    const QoVec& to = ch->ctx.ctxPoints[1];
    const QoVec target = {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t,
                          from.z + (to.z - from.z) * t};
    const QoVec feet = Teleport_feet(ch);
    QoVec at = feet;
    // Eases from the present feet position towards the point on the leg instead of jumping to it,
    // which smooths the start when the character stood a little off the near point.
    VecLerpFrameScaled(&at, &feet, &target, kTeleportPositionRate);
    Teleport_place(ch, at);
    ch->vel = {};
    // A lift that grows with the leg, up to 0.0025 at its end, keeping the feet just clear of the
    // ground.
    at.y += t * kTeleportCrawlRise;
    Teleport_place(ch, at);
    if (!ended)
        return;
    GizmoTeleport* in = Teleport_entry(ch);
    GizmoTeleport* out = Teleport_exit(ch);
    // The passage is over after a walk-through's single leg, after the leg out (ctxKind 1), or
    // when there is no exit to travel to.
    if ((in && (in->options & kTeleportWalkThrough)) || ch->ctx.ctxKind || !out) {
        Teleport_finish(ch);
        return;
    }
    ch->ctx.ctxTimer = kTeleportTravelTime;
    // ctxKind now marks the second half of the passage, and ctxStage 1 sends the next frames to
    // Teleport_travel.
    ch->ctx.ctxKind = 1;
    ch->ctx.ctxStage = 1;
    Teleport_place(ch, out->farPoint);
    // Keeps the jump between hatches out of the difference between the previous and current
    // positions.
    ch->prevPos = ch->pos;
    GameCam_BlendFromCurrent(nullptr, kTeleportCameraBlend, 0.0f, 0);
    // Teleport_flaps does not run during the travel, so the entry's close sound is played now if
    // its flap was opened. The close bit stops the leg out from playing it again.
    if (ch->ctx.ctxBits & 1u)
        Teleport_closeSound(ch, 0);
}

void Teleport_travel(GameObject* ch, float dt) {
    GizmoTeleport* in = Teleport_entry(ch);
    GizmoTeleport* out = Teleport_exit(ch);
    // Either hatch may be gone by now; without both there is no line to travel, so the passage
    // ends where the character is.
    if (!in || !out) {
        Teleport_finish(ch);
        return;
    }
    ch->ctx.ctxTimer -= dt;
    if (ch->ctx.ctxTimer < 0.0f)
        ch->ctx.ctxTimer = 0.0f;
    // Runs from 0 at the entry's far point to 1 at the exit's. The timer is clamped first, so it
    // cannot overshoot the exit.
    const float k = 1.0f - ch->ctx.ctxTimer * (1.0f / kTeleportTravelTime);
    const QoVec at = {in->farPoint.x + (out->farPoint.x - in->farPoint.x) * k,
                      in->farPoint.y + (out->farPoint.y - in->farPoint.y) * k,
                      in->farPoint.z + (out->farPoint.z - in->farPoint.z) * k};
    Teleport_place(ch, at);
    ch->vel = {};
    if (ch->ctx.ctxTimer > 0.0f)
        return;
    // Back to crawling. ctxKind is still 1, so Teleport_setPath now yields the exit's leg from far
    // to near, and the heading is taken from those new points.
    ch->ctx.ctxStage = 0;
    Teleport_setPath(ch);
    ch->ctx.ctxTimer = ch->ctx.ctxDuration;
    const uint16_t heading = Teleport_heading(ch->ctx.ctxPoints[0], ch->ctx.ctxPoints[1]);
    ch->targetHeading = heading;
    if (!(ch->modeFlags & kModeFlagHeadingLocked))
        ch->heading = heading;
    Teleport_place(ch, out->farPoint);
}

// A character already waiting for this state also passes, so that Teleport_offer can run its wait
// down or start it.
bool Teleport_mayStartFrom(GameObject* ch) {
    if (Char_InHoldingState(ch))
        return true;
    if (CharContextId_WallShuffle >= 0 && leap::In(ch, CharContextId_WallShuffle))
        return true;
    return Char_IsWaitingFor(ch, CharContextId_Teleport);
}

void Teleport_start(GameObject* ch, GizmoTeleport* entry, GizmoTeleport* exit) {
    leap::Enter(ch, CharContextId_Teleport);
    ch->ctx.ctxObject = entry;
    ch->ctx.ctxObject2 = exit;
    // From here FindNearest and PickDestination pass over both hatches, so no second character is
    // offered them. For a hatch that leads to itself the two calls mark the same one.
    entry->SetOccupied(true);
    exit->SetOccupied(true);
    Char_PlayGruntSfx(ch);
    GameCam_BlendFromCurrent(nullptr, kTeleportCameraBlend, 0.0f, 0);
    if (leap::IsPlayer(ch)) {
        Hint_Show(kTeleportHintCanUse);
        Hint_Show(kTeleportHintCantUse);
    }
    // The animation, the kind and both hatches must be in place before Teleport_setPath, which
    // reads them to choose the points and the duration.
    ch->ctx.ctxAnim = int16_t(kTeleportDefaultCrawlAnim);
    ch->ctx.ctxStage = 0;
    ch->ctx.ctxKind = 0;
    ch->ctx.ctxBits = 0;
    Teleport_setPath(ch);
    ch->ctx.ctxTimer = ch->ctx.ctxDuration;
    if (!(ch->modeFlags & kModeFlagHeadingLocked))
        ch->heading = ch->targetHeading =
            Teleport_heading(ch->ctx.ctxPoints[0], ch->ctx.ctxPoints[1]);
    ch->vel = {};
    if (GameCam_RecordsOn()) {
        char line[160];
        std::snprintf(line, sizeof line, "teleport: %s into %s, bound for %s\n",
                      ch->name ? ch->name : "?", entry->name, exit->name);
        QoDebugPrint(line);
    }
}

// The character not yet in the state: the nearest hatch offered, and the
// start on the press.
void Teleport_offer(WorldInfo* world, GameObject* ch, int32_t pressed) {
    GizmoTeleportManager* m = GizmoTeleport_GetManager(world);
    // Nothing is offered while the builder is editing with this character, while it is off the
    // ground, or while its status is not 0.
    if (!m || Builder_IsEditing(ch) || !ch->onGround || ch->status != 0)
        return;
    // The control mode is the three bits 5 to 7: flags of 0x60 give 3, the only mode in which a
    // character that is not a player may use hatches.
    const uint32_t controlMode = (ch->controlFlags >> 5) & 7u;
    if (!leap::IsPlayer(ch) && controlMode != kTeleportAiControlMode)
        return;
    if (!Teleport_mayStartFrom(ch))
        return;
    if (Char_IsNotBusy(ch, kTeleportInteractionKind))
        if (GizmoTeleport* near = m->FindNearest(ch, nullptr, 0.0f, nullptr, nullptr))
            Character_SetInteractTarget(ch, near, kTeleportInteractionKind);
    // Only a shown hatch is read: the free-target query would drop another
    // kind's target.
    const InteractTargetKind* row =
        ch->interaction ? InteractTargetKind_Row(ch->interactionKind) : nullptr;
    if (!row || row->targetType != kGlowTargetTeleport)
        return;
    GizmoTeleport* target = GizmoTeleport_From(Char_GetFreeInteractTarget(ch));
    // The target may have been chosen on an earlier frame, so range, occupancy and free exits are
    // tested again, for this one hatch only.
    if (!target || !m->FindNearest(ch, nullptr, 0.0f, target, nullptr))
        return;
    const bool waiting = Char_IsWaitingFor(ch, CharContextId_Teleport);
    if (waiting) {
        // A waiting character has until ctxTimer runs out. Then it leaves the state and its start
        // request, bit 0 of ctxBits2, is dropped.
        ch->ctx.ctxTimer -= leap::FrameTime();
        if (ch->ctx.ctxTimer <= 0.0f) {
            leap::Leave(ch);
            ch->ctx.ctxBits2 &= ~1u;
            return;
        }
    }
    // A start needs a press, or a wait that carries the request bit. Without either, a player is
    // only noted as able to use the hatch, which feeds the hint.
    if (!pressed && !(waiting && (ch->ctx.ctxBits2 & 1u))) {
        if (leap::IsPlayer(ch))
            Teleport_setCanUse(ch, true);
        return;
    }
    // A start needs a way out: the hatch itself, a free listed hatch or a
    // free pair.
    GizmoTeleport* exit = target->PickDestination();
    if (!exit)
        return;
    Teleport_start(ch, target, exit);
}

}  // namespace

// ---------------------------------------------------------------------------
// The hatch

GizmoTeleport::~GizmoTeleport() {
    Teleport_freeList(this);
    // The world is needed to reach the list that owns the live frame. Only a run-time instance,
    // such as CreateGizmo adds, is deleted; any other object is merely let go.
    WorldInfo* w = Gizmo_GetWorld(this);
    auto* list = w ? static_cast<ZuboSpecialList*>(w->specialList) : nullptr;
    if (baseObject && list && baseObject->IsRunTimeInstance())
        list->Delete(baseObject);
    baseObject = nullptr;
}

int GizmoTeleport::GetOutputCount() { return 2; }

// The two outputs are opposites, so exactly one of them is 1. Any other index gives 0.
int GizmoTeleport::GetOutput(int index, int) {
    if (index == 0)
        return IsOccupied() ? 1 : 0;
    if (index == 1)
        return IsOccupied() ? 0 : 1;
    return 0;
}

const char* GizmoTeleport::GetOutputName(int index) {
    static const char* const names[2] = {"Occupied", "Not Occupied"};
    return index >= 0 && index < 2 ? names[index] : nullptr;
}

// Switching on also frees the hatch. Switching off leaves its occupied state alone, so a passage
// under way is not cut short here.
int GizmoTeleport::SetActive(int on) {
    if (on) {
        flags |= kGizmoActive;
        SetOccupied(false);
    } else {
        flags &= uint16_t(~kGizmoActive);
    }
    return 1;
}

// Finished means not active. With bit 0 of flagsIn set nothing changes, and the result tells
// whether the call would have changed something: asking for finished gives 1 on an active hatch
// and 0 on one already inactive.
int GizmoTeleport::SetFinished(int finished, int flagsIn) {
    if (flagsIn & 1)
        return (finished != 0) != IsActive() ? 0 : 1;
    flags = uint16_t(finished ? flags & ~kGizmoActive : flags | kGizmoActive);
    return 1;
}

void GizmoTeleport::SetVisible(int on) {
    flags = uint16_t(on ? flags | kGizmoVisible : flags & ~kGizmoVisible);
    // The live frame has a visibility of its own and must follow the flag. The flap and the marker
    // need no such step, as this kind draws them itself.
    if (baseObject && baseObject->sceneObject)
        baseObject->sceneObject->SetVisible(on ? 1 : 0);
}

// Derives everything from position and angleY and puts the hatch back to visible, active and free.
// Callers that need other flags, such as RestoreProgress, must set them afterwards.
void GizmoTeleport::Init(WorldInfo* world) {
    markerBrightness = 0.0f;
    flags |= kGizmoVisible | kGizmoActive;
    SetOccupied(false);
    const QoVec off = Teleport_offset(angleY);
    nearPoint = {position.x - off.x, position.y - off.y, position.z - off.z};
    farPoint = {position.x + off.x, position.y + off.y, position.z + off.z};
    flapAngle = flapTarget = 0;
    markerTiltX = markerTiltZ = 0;
    // Without a loaded level there is nothing to probe, and the near point stays level with the
    // hatch. Only the near point is moved to the ground; the far point keeps the hatch's height.
    if (world && world->levelScene) {
        GroundProbe_FlagNext();
        const float h = ProbeGroundHeight(nullptr, &nearPoint, kTeleportGroundReach, 0);
        // The no-ground value is ruled out before the difference is measured. Ground more than 0.2
        // away is taken for another floor and ignored.
        if (h != kNoGroundHeight && std::fabs(h - nearPoint.y) <= kTeleportGroundReach) {
            nearPoint.y = h + kTeleportGroundLift;
            const QoVec up = {0.0f, 1.0f, 0.0f};
            DirToAnglesXZ(&up, &markerTiltX, &markerTiltZ);
        }
    }
    // The live frame does not read the gizmo's position, so it gets a matrix built from the same
    // yaw and position that Draw uses.
    if (baseObject) {
        QoMtx m;
        Gizmo_MtxFromAngles(&m, 0, angleY, 0);
        m.m[3][0] = position.x;
        m.m[3][1] = position.y;
        m.m[3][2] = position.z;
        baseObject->SetWorldMatrix(&m);
    }
}

namespace {

// The destination list of the section body: a signed count byte (0 or
// negative: none), then each name as a .giz string.
bool Teleport_readList(GizmoTeleport* t) {
    // Replaces the old list rather than adding to it. Only names are stored here; PostLoad turns
    // them into hatches once they all exist. On failure the entries read so far remain.
    Teleport_freeList(t);
    const int8_t count = BinFileReadChar();
    for (int32_t i = 0; i < count; ++i) {
        char text[kGizmoNameSize];
        if (GizRead_String(text, kGizmoNameSize) < 0 || BinFileBytesPastEnd() > 0)
            return false;
        auto* d = new TeleportDestination;
        if (!d)
            return false;
        std::memcpy(d->name, text, sizeof d->name);
        d->name[kGizmoNameSize - 1] = 0;
        t->destinations.InsertAfter(d, nullptr);
    }
    // Also catches a section that ended at the count byte itself.
    return BinFileBytesPastEnd() <= 0;
}

// Writes the count and then the names, as Teleport_readList expects. Entries without a hatch are
// left out, and the count stops at 127 because it is read back signed: 130 would come back as -126
// and mean no list. The hatch's present name is written, so a rename since loading is kept.
void Teleport_writeList(const GizmoTeleport* t) {
    int32_t n = 0;
    for (TeleportDestination* d = t->destinations.Head(); d; d = d->Next())
        if (d->gizmo && n < 127)
            ++n;
    GizWrite_Char(int8_t(n));
    int32_t written = 0;
    for (TeleportDestination* d = t->destinations.Head(); d && written < n; d = d->Next())
        if (d->gizmo) {
            GizWrite_String(d->gizmo->name);
            ++written;
        }
}

}  // namespace

// Reads by version. Up to 1 a name comes first; up to 2 follow two vectors and two words that are
// read only to move past them, then the options, with no angle and no list. From 3 on it is angle,
// options and list, the order SaveData writes.
int GizmoTeleport::LoadData(WorldInfo*, int v) {
    if (v <= 1) {
        char text[kGizmoNameSize];
        if (GizRead_String(text, kGizmoNameSize) < 0)
            return 0;
        std::memcpy(name, text, sizeof name);
    }
    if (v <= 2) {
        QoVec skipped;
        BinFileReadVec(&skipped);
        BinFileReadVec(&skipped);
        BinFileReadUShort();
        BinFileReadUShort();
        options = BinFileReadByte();
        Teleport_freeList(this);
        return BinFileBytesPastEnd() > 0 ? 0 : 1;
    }
    angleY = BinFileReadUShort();
    options = BinFileReadByte();
    return Teleport_readList(this) ? 1 : 0;
}

int GizmoTeleport::SaveData(GizSaveContext*) {
    GizWrite_UShort(angleY);
    GizWrite_UChar(options);
    Teleport_writeList(this);
    return 1;
}

void GizmoTeleport::LoadInstanceData(WorldInfo*, int value) {
    // Here the value acts as the version: data older than 3 has no list, so nothing may be read.
    if (value >= 3)
        Teleport_readList(this);
}

void GizmoTeleport::SaveInstanceData(GizSaveContext*) { Teleport_writeList(this); }

// With no world, Init skips the ground probe. It also makes the hatch visible, active and free
// again.
void GizmoTeleport::UpdatePlacement() { Init(nullptr); }

// A null or already listed hatch is ignored. The hatch itself is accepted, which makes a way back
// out at the same place.
void GizmoTeleport::AddDestination(GizmoTeleport* gizmo) {
    if (!gizmo || HasDestination(gizmo))
        return;
    auto* d = new TeleportDestination;
    if (!d)
        return;
    d->gizmo = gizmo;
    std::memcpy(d->name, gizmo->name, sizeof d->name);
    destinations.InsertAfter(d, nullptr);
    // A hatch has either a list or an automatic pair, so the first entry ends the pairing.
    autoPair.gizmo = nullptr;
    autoPair.aiLink = nullptr;
}

// Returns right after the delete, since the loop could not step on from a deleted entry. When the
// last entry goes, no pair is chosen until PairAll runs again, and until then the hatch leads back
// to itself.
void GizmoTeleport::RemoveDestination(GizmoTeleport* gizmo) {
    for (TeleportDestination* d = destinations.Head(); d; d = d->Next())
        if (d->gizmo == gizmo) {
            destinations.Remove(d);
            delete d;
            return;
        }
}

bool GizmoTeleport::HasDestination(const GizmoTeleport* gizmo) const {
    for (TeleportDestination* d = destinations.Head(); d; d = d->Next())
        if (d->gizmo == gizmo)
            return true;
    return false;
}

// An empty list counts as 1, because the hatch then relies on its pair or on itself. Entries whose
// name matched no hatch are not counted.
int32_t GizmoTeleport::CountFreeDestinations() const {
    if (!destinations.Head())
        return 1;
    int32_t n = 0;
    for (TeleportDestination* d = destinations.Head(); d; d = d->Next())
        if (d->gizmo && d->gizmo->IsActive() && !d->gizmo->IsOccupied())
            ++n;
    return n;
}

// With a list, picks a free entry at random, or this hatch if none is free. Without one, takes the
// pair, or this hatch if there is no pair. Null means the pair is busy or inactive, and the caller
// must not start.
GizmoTeleport* GizmoTeleport::PickDestination() {
    if (destinations.Head()) {
        const int32_t n = CountFreeDestinations();
        if (n == 0)
            return this;
        // Maps a 16-bit random number to 0 to n - 1. With n = 3 the divisor is 21846, so 65535
        // still gives 2; without the + 1 it would give 3, one past the end.
        int32_t r = Rand16() / (0xFFFF / n + 1);
        // The countdown comes last in the condition, so only free entries use it up and r picks
        // among those alone.
        for (TeleportDestination* d = destinations.Head(); d; d = d->Next())
            if (d->gizmo && d->gizmo->IsActive() && !d->gizmo->IsOccupied() && r-- == 0)
                return d->gizmo;
        return nullptr;
    }
    GizmoTeleport* pair = autoPair.gizmo;
    if (!pair)
        return this;
    return pair->IsActive() && !pair->IsOccupied() ? pair : nullptr;
}

// ---------------------------------------------------------------------------
// The manager

namespace {

// Bit 30 of the link's flags blocks it.
void Teleport_enableLink(AIConvexLocatorLink* link, bool on) {
    if (!link)
        return;
    link->capabilityFlags = on ? link->capabilityFlags & ~kConvexEdgePermBlock
                               : link->capabilityFlags | kConvexEdgePermBlock;
    // The flag is held on the locator link and on the graph link that owns it, and both must
    // agree.
    if (auto* graphLink = static_cast<ConvexLink*>(link->owner))
        graphLink->flags =
            on ? graphLink->flags & ~kConvexEdgePermBlock : graphLink->flags | kConvexEdgePermBlock;
}

// Works from the hatch's own height rather than from the near point, searches downwards for a
// navigation node and puts the locator on it. With no node below there is no locator, and so no
// link.
AIConvexLocator* Teleport_aiPoint(AIManager* ai, GizmoTeleport* t) {
    const QoVec off = Teleport_offset(t->angleY);
    const QoVec p = {t->position.x - off.x, t->position.y - off.y, t->position.z - off.z};
    ConvexNode* node =
        ai->FindNodeBelow(VuVecMake(p.x, p.y, p.z), VuVecMake(0.0f, -1000.0f, 0.0f, 0.0f));
    if (!node)
        return nullptr;
    VuVec at = VuVecMake(p.x, p.y, p.z);
    node->ProjectOnto(&at);
    return ai->AddLocator(at, kTeleportPointRadius, t->nearPoint.y, 0, t->name, 0);
}

// The link runs one way, from a to b. A way back exists only if b lists or is paired with a. A
// hatch that leads to itself needs no link.
AIConvexLocatorLink* Teleport_makeLink(AIManager* ai, GizmoTeleport* a, GizmoTeleport* b) {
    if (!a || !b || a == b)
        return nullptr;
    AIConvexLocator* from = Teleport_aiPoint(ai, a);
    AIConvexLocator* to = from ? Teleport_aiPoint(ai, b) : nullptr;
    if (!from || !to)
        return nullptr;
    return ai->AddLocatorLink(from, to, AiLinkFlag_Register("UseHatch", "Use Hatch"), 0.0f,
                              nullptr);
}

}  // namespace

void GizmoTeleportManager::Update(WorldInfo* world, float) {
    if (!world || !world->aiDisabled)
        for (GizmoBase* g = gizmos.Head(); g; g = g->Next()) {
            GizmoTeleport* t = Teleport_of(g);
            // A link is open only while both of its ends are visible and active. Being occupied
            // does not close it.
            const bool self = Teleport_visibleActive(t);
            for (TeleportDestination* d = t->destinations.Head(); d; d = d->Next())
                Teleport_enableLink(d->aiLink,
                                    self && d->gizmo && Teleport_visibleActive(d->gizmo));
            Teleport_enableLink(t->autoPair.aiLink, self && t->autoPair.gizmo &&
                                                        Teleport_visibleActive(t->autoPair.gizmo));
        }
    // Flaps close by default. A crawling character sets its target again each frame, so a flap
    // starts to fall as soon as that stops, even if the passage was broken off.
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next())
        Teleport_of(g)->flapTarget = 0;
}

void GizmoTeleportManager::PostUpdate(WorldInfo* world, float dt) {
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next()) {
        GizmoTeleport* t = Teleport_of(g);
        t->flapAngle = uint16_t(AngleLerp16(t->flapAngle, t->flapTarget, kTeleportFlapRate));
        // Looks for any character in use that is in the state with this hatch as entry or exit. If
        // there is none the hatch is freed, which covers the exit after a normal finish and
        // hatches left behind by a passage cut short.
        if (CharContextId_Teleport >= 0 && t->IsOccupied()) {
            bool used = false;
            for (int32_t i = 0; world && world->charList && i < world->charListCount && !used;
                 ++i) {
                const GameObject* ch = world->charList[i].character;
                used = ch && (ch->charFlags & kCharFlagInUse) && Teleport_inState(ch) &&
                       (ch->ctx.ctxObject == t || ch->ctx.ctxObject2 == t);
            }
            if (!used)
                t->SetOccupied(false);
        }
        // The marker fades in only at a hatch that can be entered now, and fades out when it is
        // hidden, switched off or occupied.
        const float target = Teleport_visibleActive(t) && !t->IsOccupied() ? 1.0f : 0.0f;
        t->markerBrightness = SeekValue(t->markerBrightness, target, kTeleportMarkerRate * dt);
    }
}

void GizmoTeleportManager::Draw(WorldInfo* world, float) {
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next()) {
        GizmoTeleport* t = Teleport_of(g);
        if (!(t->flags & kGizmoVisible))
            continue;
        QoMtx m;
        Gizmo_MtxFromAngles(&m, 0, t->angleY, 0);
        m.m[3][0] = t->position.x;
        m.m[3][1] = t->position.y;
        m.m[3][2] = t->position.z;
        // A hatch with a live frame is drawn with the scene, so the shared definition is drawn
        // only for hatches without one.
        if (!t->baseObject && baseDefinition)
            if (const QoHSpecial* h = baseDefinition->GetHandle())
                QoSpecialDrawAt(h, &m);
        if (flapDefinition)
            if (const QoHSpecial* h = flapDefinition->GetHandle()) {
                QoMtx flap;
                Gizmo_MtxFromAngles(&flap, t->flapAngle, 0, 0);
                QoMtx placed;
                // The flap turns about its own x axis first and is then placed by the hatch's
                // matrix. The height is added last, in world units, so it does not turn with the
                // flap.
                QoMtxMul(&placed, &flap, &m);
                placed.m[3][1] += kTeleportFlapHeight;
                QoSpecialDrawAt(h, &placed);
            }
        if (t->markerBrightness > 0.0f && world)
            DrawPulsingMarkers(world, &t->nearPoint, t->markerTiltX, t->markerTiltZ,
                               t->markerBrightness, 1.0f, -1, -1);
    }
}

// One array for active and one for visible, with a bit for each hatch. With no hatches there is no
// record, and both store and restore accept null.
void* GizmoTeleportManager::CreateProgress(WorldInfo*) {
    return gizmos.GetCount() > 0 ? GizmoProgress_CreateArrays(2, gizmos.GetCount()) : nullptr;
}

void GizmoTeleportManager::StoreProgress(WorldInfo* world, void* progress) {
    auto* record = static_cast<GizmoProgress*>(progress);
    if (!record)
        return;
    GizmoTeleport_ResetProgress(world, record);
    // A bit belongs to a hatch only by its place in the list, so store and restore must walk the
    // same hatches in the same order.
    int32_t i = 0;
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next(), ++i) {
        if (GizmoProgressItem* item = record->Item(0))
            item->SetBit(i, (g->flags & kGizmoActive) ? 1 : 0);
        if (GizmoProgressItem* item = record->Item(1))
            item->SetBit(i, (g->flags & kGizmoVisible) ? 1 : 0);
    }
}

void GizmoTeleportManager::RestoreProgress(WorldInfo* world, void* progress) {
    PairAll();
    auto* record = static_cast<GizmoProgress*>(progress);
    int32_t i = 0;
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next(), ++i) {
        // Init switches both flags on, so the record must be applied after it. Without a record
        // the hatch stays active and visible; an array absent from the record counts as all zero.
        g->Init(world);
        if (!record)
            continue;
        const GizmoProgressItem* a = record->Item(0);
        const GizmoProgressItem* v = record->Item(1);
        g->flags = uint16_t((g->flags & ~(kGizmoActive | kGizmoVisible)) |
                            (a && a->GetBit(i) ? kGizmoActive : 0) |
                            (v && v->GetBit(i) ? kGizmoVisible : 0));
    }
}

// Gives each hatch without a list the nearest usable other one. The choice need not be mutual:
// with hatches at about 0, 5 and 7 along a line, the first takes the second, but the second and
// third take each other. Passing t as excluded keeps a hatch from finding itself.
void GizmoTeleportManager::PairAll() {
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next()) {
        GizmoTeleport* t = Teleport_of(g);
        t->autoPair.gizmo = nullptr;
        if (!t->destinations.Head())
            t->autoPair.gizmo =
                FindNearest(nullptr, &t->position, kTeleportPairRangeSqr, nullptr, t);
    }
}

int GizmoTeleportManager::GetSectionVersion() { return kTeleportSectionVersion; }

// Ignores case and returns the first match, so of two hatches with the same name only the first
// can be a destination.
GizmoTeleport* GizmoTeleportManager::FindByName(const char* name) {
    for (GizmoBase* g = name ? gizmos.Head() : nullptr; g; g = g->Next())
        if (QoStrICmp(g->name, name) == 0)
            return Teleport_of(g);
    return nullptr;
}

// Has to wait until all hatches are loaded, as a list may name one that comes later. An unmatched
// name keeps its entry with a null hatch, which the counting and picking code skips.
void GizmoTeleportManager::PostLoad(WorldInfo*) {
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next())
        for (TeleportDestination* d = Teleport_of(g)->destinations.Head(); d; d = d->Next())
            d->gizmo = d->name[0] ? FindByName(d->name) : nullptr;
}

void GizmoTeleportManager::OnGizmoRemoved(GizmoBase* gizmo) {
    GizmoTeleport* gone = GizmoTeleport_From(gizmo);
    if (!gone)
        return;
    // Lists and pairs hold plain pointers, so every reference to the removed hatch must go before
    // it is deleted.
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next()) {
        GizmoTeleport* t = Teleport_of(g);
        for (TeleportDestination* d = t->destinations.Head(); d;) {
            // The next entry is fetched first, because d may be deleted below.
            TeleportDestination* next = d->Next();
            if (d->gizmo == gone) {
                t->destinations.Remove(d);
                delete d;
            }
            d = next;
        }
        if (t->autoPair.gizmo == gone)
            t->autoPair = TeleportDestination{};
    }
}

// Builds the AI links for the list entries, or for the pair when there is no list. Names must be
// resolved and pairs chosen beforehand, since a null hatch gets no link.
void GizmoTeleportManager::OnSceneLinked(void* aiManager) {
    auto* ai = static_cast<AIManager*>(aiManager);
    if (!ai)
        return;
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next()) {
        GizmoTeleport* t = Teleport_of(g);
        t->autoPair.aiLink = nullptr;
        if (t->destinations.Head()) {
            for (TeleportDestination* d = t->destinations.Head(); d; d = d->Next())
                d->aiLink = Teleport_makeLink(ai, t, d->gizmo);
        } else {
            t->autoPair.aiLink = Teleport_makeLink(ai, t, t->autoPair.gizmo);
        }
    }
}

void GizmoTeleportManager::OnGizmoDeleted(GizmoBase*) {}

GizmoBase* GizmoTeleportManager::CreateGizmo(WorldInfo* world, const QoVec*, uint16_t) {
    auto* t = new GizmoTeleport;
    if (!t)
        return nullptr;
    auto* list = world ? static_cast<ZuboSpecialList*>(world->specialList) : nullptr;
    // Only levels with this flag get a frame as a live object. The position and yaw passed in are
    // not used; Init places the frame later.
    if (list && baseDefinition && world->level && (world->level->flags & kTeleportLevelMakesBase))
        t->baseObject = list->Add(baseDefinition, nullptr, nullptr, 0);
    return t;
}

GizmoBase* GizmoTeleportManager::CloneGizmo(WorldInfo* world, GizmoBase* source,
                                            const QoVec* position, uint16_t, uint16_t yaw, uint16_t,
                                            void*) {
    GizmoTeleport* from = GizmoTeleport_From(source);
    GizmoTeleportManager* m = GizmoTeleport_GetManager(world);
    if (!from || !m)
        return nullptr;
    GizmoTeleport* t = GizmoTeleport_From(m->AddGizmo(world, position, yaw, 0));
    // Only the options carry over. The copy starts with no destinations and is not tied to the
    // source's list.
    if (t)
        t->options = from->options;
    return t;
}

// Finds the closest usable hatch by the distance from the character's feet, or from the point when
// no character is given, to the near point. A range of 0 means the default one. Height counts in
// the distance, and a hatch exactly at the range is not taken.
GizmoTeleport* GizmoTeleportManager::FindNearest(GameObject* ch, const QoVec* point, float rangeSqr,
                                                 GizmoTeleport* only, GizmoTeleport* excluded) {
    const QoVec feet = ch ? Teleport_feet(ch) : QoVec{};
    const QoVec* at = ch ? &feet : point;
    if (!at)
        return nullptr;
    const float range = rangeSqr == 0.0f ? kTeleportDefaultRangeSqr : rangeSqr;
    GizmoTeleport* best = nullptr;
    float bestSq = range;
    // With `only` given the loop runs once, which turns the search into a test of whether that one
    // hatch is usable and in range.
    for (GizmoBase* g = only ? only : gizmos.Head(); g; g = only ? nullptr : g->Next()) {
        GizmoTeleport* t = Teleport_of(g);
        if (t == excluded || t->IsOccupied() || !t->IsActive() || t->CountFreeDestinations() == 0)
            continue;
        // A list-less hatch needs its pair free, when it has one.
        if (!t->destinations.Head() && t->autoPair.gizmo &&
            (t->autoPair.gizmo->IsOccupied() || !t->autoPair.gizmo->IsActive()))
            continue;
        const float sq = Teleport_distSqr(*at, t->nearPoint);
        if (sq < bestSq) {
            best = t;
            bestSq = sq;
        }
    }
    return best;
}

// ---------------------------------------------------------------------------
// The kind

GizmoTeleport* GizmoTeleport_From(const void* gizmo) {
    auto* header = static_cast<const GIZMO*>(gizmo);
    // The header is checked for a class gizmo of this kind before the dynamic_cast, which needs a
    // real class object behind the pointer.
    if (!header || !header->classFlag || GizKind_Teleport < 0 ||
        header->kindIndex != uint8_t(GizKind_Teleport))
        return nullptr;
    return dynamic_cast<GizmoTeleport*>(static_cast<GizmoBase*>(const_cast<GIZMO*>(header)));
}

GizmoTeleportManager* GizmoTeleport_GetManager(WorldInfo* world) {
    if (!world || !world->gizmos || GizKind_Teleport < 0)
        return nullptr;
    return dynamic_cast<GizmoTeleportManager*>(Gizmos_GetManager(world->gizmos, GizKind_Teleport));
}

void Teleport_UpdateCharacter(GameObject* ch, int32_t pressed) {
    if (!ch || !GizmoTeleport_GetManager(WorldInfo_Current) || !Teleport_mayUse(ch))
        return;
    // Cleared every frame before the offer, which sets it again while a usable hatch is in reach,
    // so the hint goes away as soon as the character steps off.
    Teleport_setCanUse(ch, false);
    if (!Teleport_inState(ch)) {
        Teleport_offer(WorldInfo_Current, ch, pressed);
        return;
    }
    const float dt = leap::FrameTime();
    if (ch->ctx.ctxStage == 1)
        Teleport_travel(ch, dt);
    else
        Teleport_crawl(ch, dt);
}

// Frees both hatches for a character leaving early. It must run while the context still holds
// them, and the state test keeps it from reading another state's objects.
void Teleport_ReleaseCharacter(GameObject* ch) {
    if (!ch || !Teleport_inState(ch))
        return;
    if (GizmoTeleport* in = Teleport_entry(ch))
        in->SetOccupied(false);
    if (GizmoTeleport* out = Teleport_exit(ch))
        out->SetOccupied(false);
}

int32_t Teleport_StateControl(GameObject*, uint16_t, PadInput*, float, float*) { return 1; }

bool Teleport_CanUseNow(const GameObject* ch) {
    return ch && ch->index >= 0 && ch->index < 64 && (g_teleportCanUse >> ch->index) & 1u;
}

int32_t Teleport_HintTest(HintRecord* hint) {
    GizmoTeleportManager* m = GizmoTeleport_GetManager(WorldInfo_Current);
    const WorldInfo* w = WorldInfo_Current;
    // A null world gives a null manager, so w is only read once m has been tested.
    if (!hint || !m || !m->gizmos.Head() || (w->level && (w->level->flags & kTeleportLevelNoHints)))
        return 0;
    // This hint is for a player standing at a usable hatch whose character type cannot enter. Any
    // other id asks whether either of the first two players could enter now.
    if (hint->id == kTeleportHintCantUse) {
        for (GameObject* ch : PlayerCharacters)
            if (ch && (ch->charFlags & kCharFlagInUse) && ch->active && leap::IsPlayer(ch) &&
                !leap::Kind(ch, kTeleportTypeFlag) &&
                m->FindNearest(ch, nullptr, 0.0f, nullptr, nullptr))
                return 1;
        return 0;
    }
    return Teleport_CanUseNow(PlayerCharacters[0]) || Teleport_CanUseNow(PlayerCharacters[1]) ? 1
                                                                                              : 0;
}

// Pad 1 is the near point, any other pad the hatch's centre. A gizmo of another kind gives its own
// position. The pointer leads into the gizmo, so it lasts no longer than the gizmo does.
const QoVec* Teleport_PadPosition(GizmoBase* teleport, int32_t pad) {
    LBGizmoKind_Record.padAsked = pad;
    GizmoTeleport* t = GizmoTeleport_From(teleport);
    if (!t)
        return teleport ? &teleport->position : nullptr;
    return pad == 1 ? &t->nearPoint : &t->position;
}

void TeleportResetForTests() { g_teleportCanUse = 0; }

void GizmoTeleport_ResetProgress(WorldInfo*, void* progress) {
    // The default for a fresh record: both arrays start with ones, so hatches begin active and
    // visible.
    GizmoProgress_SetLeadingOnes(static_cast<GizmoProgress*>(progress), 2);
}

GizmoManager* GizmoTeleportManager_Create(WorldInfo* world) {
    if (GizKind_Teleport < 0 || GizKind_Teleport >= kGizTypeMaxKinds)
        return nullptr;
    auto* m = new GizmoTeleportManager(world, uint16_t(GizKind_Teleport));
    if (m && world) {
        // Either special may be absent from the level; Draw and CreateGizmo test for null before
        // using them.
        m->baseDefinition = Transport_LevelSpecial(world, "FlapBase_01");
        m->flapDefinition = Transport_LevelSpecial(world, "Flap_01");
    }
    return m;
}

void GizmoTeleport_Describe(int32_t kind, GizmoTypeDesc* desc) {
    *desc = GizmoType_Defaults;
    desc->typeName = "Teleport";
    desc->prefix = "";
    desc->word = 0;
    desc->callbacks.createManager = GizmoTeleportManager_Create;
    desc->callbacks.progressDefaults = GizmoTeleport_ResetProgress;
    desc->callbacks.flags = 0x1C0;
    // Stores the kind's number, which GizmoTeleport_From, GizmoTeleport_GetManager and the create
    // function all depend on. While it is negative they return null.
    GizKind_Teleport = kind;
}
