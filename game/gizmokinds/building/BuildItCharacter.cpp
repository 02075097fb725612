/*
 * Drives the character's half of building, once a frame from BuildIt_UpdateCharacter. A character
 * outside the state is offered a free pile as its interaction target, and a player's button press
 * there enters the state; from then on BuildItCharacter_building keeps it alive or ends it. The
 * two sides meet in ctx and the pile: ctxObject names the pile, ctxTimer holds the remaining grace
 * and ctxByte3 the streak, while the pile's beingBuilt and kBuildItPlayerNear are set here and
 * read by the drawing and hint code. The spot, speed, look and repel functions work from the same
 * pile and its placed count.
 */
#include "davade/qo3d/qoinsthandle.h"
#include "davade/qomath/qoangle.h"
#include "game/ai/GameHints.h"
#include "game/builder/BuilderCameraSeams.h"
#include "game/characters/CharAnimPlayer.h"
#include "game/characters/CharAsk.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharContexts.h"
#include "game/characters/CharHits.h"
#include "game/characters/CharInteractions.h"
#include "game/characters/CharLookAt.h"
#include "game/characters/CharStateSeams.h"
#include "game/characters/CharSupport.h"
#include "game/characters/CharTickSeams.h"
#include "game/characters/CharTypes.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/flow/GameCamera.h"
#include "game/flow/GameHooks.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/BuildPieces.h"
#include "game/gizmokinds/building/BuildIt.h"
#include "game/gizmokinds/building/GizmoBuildIt.h"
#include "game/gizmos/GlowTargets.h"
#include "game/gizmos/LevelProp.h"
#include "game/hud/HintSystem.h"
#include "game/interactions/CharInteractHelpers.h"
#include "game/levels/leveldata.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr uint32_t kBuildItCharacterFastBuildAbility = 0x8000;  // the party's ability bit
constexpr float kBuildItCharacterGrace = 0.2f;
// Entry starts the timer above kBuildItCharacterGrace, and a held button refills it only once it
// is below that value. The first 0.2 s therefore run down whether or not the button is held, and a
// single tap keeps the state for 0.4 s of counted time.
constexpr float kBuildItCharacterStartGrace = 0.4f;
constexpr float kBuildItCharacterGain = 3.0f;
// How far outside its radius a pile is still offered.
constexpr float kBuildItCharacterOffer = 0.3f;

bool BuildItCharacter_isPlayer(const GameObject* c) {
    return c && (c->charFlags & kCharFlagPlayerControlled);
}

bool BuildItCharacter_inState(const GameObject* c) {
    // The id is tested first so that a negative, unset id cannot match a character whose contextId
    // is negative too.
    return CharContextId_BuildIt >= 0 && c->ctx.contextId == CharContextId_BuildIt;
}

bool BuildItCharacter_hasItems(const GizmoBuildIt* b) {
    return b && b->items && b->items->count > 0;
}

void BuildItCharacter_leave(GameObject* c) { Char_EnterContext(c, kCharContextNone, -1); }

void BuildItCharacter_hurt(GameObject* c) { Char_TakeHit(nullptr, c, 1.0f, 0, 0, 1); }

// The character in the state: its hold renews the pile's being-built byte.
void BuildItCharacter_building(GameObject* c) {
    GizmoBuildIt* b = GizmoBuildIt_From(c->ctx.ctxObject);
    if (!b)
        return;
    BuildIt_LookAtPiece(b, c);
    const int32_t anim = c->ctx.ctxAnim;
    // If the model has the animation but no frame of it can be fetched yet, the update stops here:
    // the timer does not run and beingBuilt is not renewed this frame.
    if (anim >= 0 && c->model && CharModel_HasAnim(c->model, anim) &&
        !CharAnimPlayer_GetFramePtr(&c->anim, anim, 1, 0))
        return;
    const bool held = c->input && (c->input->held & kBuildItButton);
    // A held button tops the timer up to 0.2 s. Once the button is let go, or the pile is no
    // longer unbuilt, the other branch counts down and leaves at zero.
    if (b->state == kBuildItUnbuilt && held && c->ctx.ctxTimer < kBuildItCharacterGrace) {
        if ((b->options & kBuildItHurts) && !BuildIt_IsProtected(c)) {
            // Leaving comes before the hit, so the character is already out of the state when the
            // damage arrives and BuildIt_OnBuilderHit would not act on it.
            BuildItCharacter_leave(c);
            b->beingBuilt = 0;
            BuildItCharacter_hurt(c);
        }
        c->ctx.ctxTimer = kBuildItCharacterGrace;
    } else {
        c->ctx.ctxTimer -= GameFrameTime;
        if (c->ctx.ctxTimer <= 0.0f)
            BuildItCharacter_leave(c);
    }
    // Asked again because either branch above may have left the state; a builder that just left
    // must not mark the pile as being built.
    if (BuildItCharacter_inState(c)) {
        b->beingBuilt = 1;
        b->stateBits |= kBuildItPlayerNear;
    }
}

}  // namespace

bool BuildIt_HasFastBuild(const GameObject* c) {
    if (!c)
        return false;
    return (Party_AbilityMask() & kBuildItCharacterFastBuildAbility) || Cheats_FastBuildOn(c);
}

bool BuildIt_IsProtected(const GameObject* c) { return c && (c->buildProtection & 1); }

// The bonus k follows the streak s at first and the pieces left, n - p, towards the end. The
// streak began at piece p - s, and the switch comes halfway between there and n. With n = 30, p =
// 5 and s = 5 the halfway point is 15, so k = 5 and the speed is 1.5; with p = 24 and s = 10 it is
// 22, so k = 6 and the speed is 1.6. A finished pile gives 1.0.
float BuildIt_GetSpeed(GameObject* c) {
    if (!c)
        return 1.0f;
    // The ability mask belongs to the whole party, so without the player test every other
    // character would build at 3.0 too.
    if (BuildItCharacter_isPlayer(c) && BuildIt_HasFastBuild(c))
        return 3.0f;
    const GizmoBuildIt* b = GizmoBuildIt_From(c->ctx.ctxObject);
    if (!BuildItCharacter_hasItems(b))
        return 1.0f;
    const int32_t n = b->items->count;
    const int32_t p = b->placed;
    const int32_t s = c->ctx.ctxByte3;
    int32_t k = s;
    if (p >= (n + p - s) / 2)
        k = n - p;
    k = std::clamp(k, 0, 10);
    return 1.0f + float(k) / 10.0f;
}

int32_t BuildIt_GetBuildSpot(GameObject* c, QoVec* spot, QoVec* pieceEnd) {
    const GizmoBuildIt* b = c ? GizmoBuildIt_From(c->ctx.ctxObject) : nullptr;
    if (!BuildItCharacter_hasItems(b))
        return 0;
    const int32_t count = b->items->count;
    // placed equals count once the last piece is in; the clamp keeps the index on the last piece.
    const int32_t current = std::min(int32_t(b->placed), count - 1);
    if (spot) {
        const int32_t group = b->groupSize > 0 ? b->groupSize : 1;
        const int32_t first = group * (current / group);
        QoVec sum = {};
        int32_t n = 0;
        // The last group may be short, so n counts the pieces really summed. With groups of 4, 7
        // pieces and 6 placed, first is 4 and pieces 4, 5 and 6 are averaged.
        for (int32_t i = first; i < first + group && i < count; ++i, ++n) {
            const QoVec s = GizBuildIt_Translation(b->items->items[i]->startPose);
            sum = {sum.x + s.x, sum.y + s.y, sum.z + s.z};
        }
        if (n > 0)
            sum = {sum.x / float(n), sum.y / float(n), sum.z / float(n)};
        *spot = c->pos;
        // Only x and z are worked out: halfway between the group's average and the pile's centre,
        // then one character radius away from the current piece's built place. The height stays
        // the character's own.
        spot->x = (sum.x + b->pileCentre.x) * 0.5f;
        spot->z = (sum.z + b->pileCentre.z) * 0.5f;
        const QoVec end = GizBuildIt_Translation(b->items->items[current]->endPose);
        const float dx = spot->x - end.x, dz = spot->z - end.z;
        // The floor of 0.1 avoids a division by zero when the spot lies on the built place; closer
        // than that, the push is shorter than a full radius.
        const float d = std::max(std::sqrt(dx * dx + dz * dz), 0.1f);
        spot->x += dx / d * c->radius;
        spot->z += dz / d * c->radius;
    } else if (pieceEnd) {
        *pieceEnd = GizBuildIt_Translation(b->items->items[current]->endPose);
    }
    return 1;
}

int32_t BuildIt_StateControl(GameObject* c, uint16_t, PadInput*, float, float*) {
    if (!c)
        return kCharContextMoved;
    // Starting from the character's own position makes the velocity zero when there is no pile.
    // Otherwise it shrinks with the distance: 0.5 away on an axis gives 1.5, 0.1 away gives 0.3.
    QoVec spot = c->pos;
    BuildIt_GetBuildSpot(c, &spot, nullptr);
    c->wantedVel.x = (spot.x - c->pos.x) * kBuildItCharacterGain;
    c->wantedVel.z = (spot.z - c->pos.z) * kBuildItCharacterGain;
    return kCharContextMoved;
}

void BuildIt_LookAtPiece(GizmoBuildIt* b, GameObject* c) {
    if (!BuildItCharacter_hasItems(b) || !c)
        return;
    const int32_t i = std::min(int32_t(b->placed), b->items->count - 1);
    const QoVec at = GizBuildIt_Translation(b->items->items[i]->startPose);
    Char_SetLookTarget(c, &at, 0, 2.0f, 1.0f, 2.0f);
}

// Pushes characters other than the builder out of a circle around the pile. With
// kBuildItRepelNearest the circle sits on the piece nearest the builder, sized by that piece's
// bounding sphere; otherwise it is centred on the pile and covers every piece's start position.
void BuildIt_RepelFromPile(GameObject* c, GizmoBuildIt* b) {
    if (!c || !BuildItCharacter_hasItems(b))
        return;
    GameObject* const exclude[1] = {c};
    QoVec centre = b->pileCentre;
    float radius = 0.0f;
    if (b->options & kBuildItRepelNearest) {
        float best = 0.0f;
        const GizBuildItItem* nearest = nullptr;
        for (int32_t i = 0; i < b->items->count; ++i) {
            const QoVec s = GizBuildIt_Translation(b->items->items[i]->startPose);
            const float dx = s.x - c->centre.x, dz = s.z - c->centre.z;
            const float d = dx * dx + dz * dz;
            if (!nearest || d < best) {
                best = d;
                nearest = b->items->items[i];
            }
        }
        // nearest is set here, because the check at the top guarantees at least one item. Without
        // a handle the radius stays 0.
        centre = GizBuildIt_Translation(nearest->startPose);
        if (const QoHSpecial* h = nearest->object ? nearest->object->GetHandle() : nullptr) {
            QoVec sphere = {};
            QoSpecialGetBoundSphere(h, &sphere, &radius);
        }
    } else {
        float mx = 0.0f, mz = 0.0f;
        for (int32_t i = 0; i < b->items->count; ++i) {
            const QoVec s = GizBuildIt_Translation(b->items->items[i]->startPose);
            mx = std::max(mx, std::fabs(s.x - b->pileCentre.x));
            mz = std::max(mz, std::fabs(s.z - b->pileCentre.z));
        }
        // The widest x and z offsets may come from different pieces, so the diagonal is taken:
        // offsets of 3 and 4 give a radius of 5.
        radius = std::sqrt(mx * mx + mz * mz);
    }
    Chars_RepelFromPoint(&centre, radius, nullptr, nullptr, nullptr, exclude, 1, 1.0f, 0);
}

void BuildIt_RepelFromBuilt(GameObject* c) {
    GizmoBuildItManager* m = c ? GizmoBuildItManager_Of(WorldInfo_Current) : nullptr;
    GameObject* const exclude[1] = {c};
    for (GizmoBase* g = m ? m->gizmos.Head() : nullptr; g; g = g->Next()) {
        auto* b = static_cast<GizmoBuildIt*>(g);
        // A pile with nothing placed is skipped, which also keeps the averaging below from
        // dividing by zero.
        if (!BuildItCharacter_hasItems(b) || !(b->options & kBuildItRepelFromBuilt) ||
            !(b->flags & kGizmoVisible) || b->placed == 0)
            continue;
        const int32_t placed = std::min(int32_t(b->placed), int32_t(b->items->count));
        QoVec centre = {};
        float radius = 0.0f;
        for (int32_t i = 0; i < placed; ++i) {
            const QoVec e = GizBuildIt_Translation(b->items->items[i]->endPose);
            centre = {centre.x + e.x / float(placed), centre.y + e.y / float(placed),
                      centre.z + e.z / float(placed)};
            const float dx = e.x - b->builtCentre.x, dz = e.z - b->builtCentre.z;
            radius = std::max(radius, std::sqrt(dx * dx + dz * dz));
        }
        Chars_RepelFromPoint(&centre, radius, nullptr, nullptr, nullptr, exclude, 1, 1.0f, 0);
    }
}

GizmoBuildIt* GizmoBuildIt_FindNearest(WorldInfo* world, GameObject* c, int32_t mode) {
    GizmoBuildItManager* m = GizmoBuildItManager_Of(world);
    if (!m || !c)
        return nullptr;
    GizmoBuildIt* best = nullptr;
    float bestD = 1000000.0f;
    for (GizmoBase* g = m->gizmos.Head(); g; g = g->Next()) {
        auto* b = static_cast<GizmoBuildIt*>(g);
        // Mode 2 skips all these filters, so even a hidden or empty pile can be returned. Other
        // modes need a visible, active pile with items, and mode 1 also rejects one that is not
        // unbuilt or has a builder.
        if (mode != 2) {
            if (!(b->flags & kGizmoVisible) || !(b->flags & kGizmoActive) ||
                !BuildItCharacter_hasItems(b))
                continue;
            if (mode == 1 && (b->state != kBuildItUnbuilt || GizmoBuildIt_FindBuilder(b)))
                continue;
        }
        // The height test uses the character's whole extent. With reachPercent 50 and a radius of
        // 2 the reach is 1, so the body must overlap the band from 1 below to 1 above the pile's
        // centre.
        const float reach = float(b->reachPercent) / 100.0f * b->pileRadius;
        if (c->topPoint.y < b->pileCentre.y - reach || c->bottomPoint.y > b->pileCentre.y + reach)
            continue;
        const float dx = c->centre.x - b->pileCentre.x, dz = c->centre.z - b->pileCentre.z;
        const float d = dx * dx + dz * dz;
        // Compared as squares, without a root: a radius of 1 gives a limit of 1.3 * 1.3 = 1.69.
        const float limit =
            (b->pileRadius + kBuildItCharacterOffer) * (b->pileRadius + kBuildItCharacterOffer);
        if (d < limit && d < bestD) {
            bestD = d;
            best = b;
        }
    }
    return best;
}

void BuildIt_UpdateCharacter(GameObject* c) {
    if (!c || CharContextId_BuildIt < 0 || (CharType_KindFlags(c->type) & kBuildItForbiddenKinds))
        return;
    if (BuildItCharacter_inState(c)) {
        BuildItCharacter_building(c);
        return;
    }
    // A character still playing the build animation after leaving the state gets no new pile until
    // that animation has gone.
    if (Builder_ModeWord() == 1 || !c->model || !CharModel_HasAnim(c->model, kBuildItAnim) ||
        CharAnimPlayer_GetAnim(&c->anim) == kBuildItAnim || !c->onGround)
        return;
    // A character waiting for this state has a context of its own, so it is let past the test that
    // turns other busy characters away.
    const bool waiting = Char_IsWaitingFor(c, CharContextId_BuildIt);
    if (!waiting && c->ctx.contextId != kCharContextNone && !Char_InHoldingState(c))
        return;
    if (Char_IsNotBusy(c, kBuildItTargetKind)) {
        GizmoBuildIt* pile = GizmoBuildIt_FindNearest(WorldInfo_Current, c, 1);
        if (pile && !(pile->options & kBuildItAutoBuild))
            Character_SetInteractTarget(c, pile, kBuildItTargetKind);
    }
    // The kind is checked before the pointer is used, since interaction may refer to some other
    // sort of target.
    GizmoBuildIt* target =
        c->interactionKind == kBuildItTargetKind ? GizmoBuildIt_From(c->interaction) : nullptr;
    if (waiting) {
        c->ctx.ctxTimer -= GameFrameTime;
        if (c->ctx.ctxTimer <= 0.0f) {
            BuildItCharacter_leave(c);
            c->ctx.ctxBits2 = 0;
        }
    }
    // Characters not controlled by a player stop here: they can be given a pile as target, but do
    // not enter the state through this function.
    if (!BuildItCharacter_hasItems(target) || !BuildItCharacter_isPlayer(c))
        return;
    if (c->onGround && (target->options & kBuildItRepelAtPile))
        BuildIt_RepelFromPile(c, target);
    BuildIt_LookAtPiece(target, c);
    target->stateBits |= kBuildItPlayerNear;
    const bool pressed = c->input && (c->input->pressed & kBuildItButton);
    const bool held = c->input && (c->input->held & kBuildItButton);
    // Normally a fresh press is needed, so walking up with the button already down does not start
    // a build; a waiting character may simply hold it. With no afford hook installed, building is
    // always allowed.
    if ((pressed || (waiting && held)) &&
        (!BuildHook_CanAfford || BuildHook_CanAfford(target, c))) {
        Char_EnterContext(c, CharContextId_BuildIt, kBuildItAnim);
        // Written after the context is entered, so these values stand whatever the entry does to
        // ctx. BuildIt_GetSpeed reads ctxObject and ctxByte3, and both are in place before the
        // piece timer starts.
        c->ctx.ctxTimer = kBuildItCharacterStartGrace;
        c->ctx.ctxBits &= ~kBuildItAnimAlternate;
        c->ctx.ctxObject = target;
        c->ctx.ctxByte3 = 0;
        GizmoBuildIt_StartPieceTimer(target, c);
        GameCam_BlendFromCurrent(&GameCam_Main, 0.5f, 0.0f, 1);
        Hint_Show(HintId_BuildIt);
    }
    if (c->onGround)
        BuildIt_RepelFromBuilt(c);
}

void BuildIt_DrawCarriedPiece(GameObject* c, int32_t draw) {
    GizmoBuildIt* b = c ? GizmoBuildIt_From(c->ctx.ctxObject) : nullptr;
    // A remembered pile alone is not enough: the piece is drawn only while the pile is unbuilt and
    // marked as being built.
    if (b && b->beingBuilt && b->state == kBuildItUnbuilt && BuildItCharacter_hasItems(b))
        GizmoBuildIt_DrawFlyingPiece(b, draw, c->reflectAxis, c->reflectHeight);
}

void Char_EndBuildIt(GameObject* c, int32_t finished) {
    // Does nothing outside the state, so the camera blend is not started for a character that was
    // not building.
    if (!c || !BuildItCharacter_inState(c))
        return;
    BuildItCharacter_leave(c);
    GameCam_BlendFromCurrent(&GameCam_Main, 0.5f, finished ? 0.6f : 0.0f, 1);
}

GizmoBuildIt* GizmoBuildIt_AnyAwaitingBuilder(const WorldInfo* world) {
    GizmoBuildItManager* m = GizmoBuildItManager_Of(world);
    for (GizmoBase* g = m ? m->gizmos.Head() : nullptr; g; g = g->Next()) {
        auto* b = static_cast<GizmoBuildIt*>(g);
        // Relies on the near bit that BuildIt_UpdateCharacter sets for players, and returns the
        // first match in list order, not the nearest.
        if ((b->flags & kGizmoVisible) && (b->flags & kGizmoActive) &&
            (b->stateBits & kBuildItPlayerNear) && !b->beingBuilt)
            return b;
    }
    return nullptr;
}

int32_t BuildIt_HintTest(HintRecord* hint) {
    if (!hint || hint->state != kHintReady)
        return 0;
    const WorldInfo* world = WorldInfo_Current;
    const AreaData* area = world ? world->area : nullptr;
    // The level's area stands in when the world has none set. Hub areas give no hint.
    if (!area && world && world->level)
        area = world->level->area;
    if (area && (area->flags & kAreaFlagHub))
        return 0;
    return GizmoBuildIt_AnyAwaitingBuilder(world) ? 1 : 0;
}

void BuildIt_OnBuilderHit(GameObject* c) {
    // Unlike BuildIt_GetSpeed, this does not ask for a player, so the party's ability protects the
    // progress of any builder.
    if (!c || !BuildItCharacter_inState(c) || BuildIt_HasFastBuild(c))
        return;
    GizmoBuildIt_Reset(GizmoBuildIt_From(c->ctx.ctxObject), 1, 1);
}
