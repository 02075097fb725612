// The per-frame life of the build-it piles: the rattle of the loose pieces,
// the placing of the pieces one by one while a builder works or a source
// feeds an auto-built pile, each piece's flight from the pile to its place,
// the finishing hop with its sound, rumble, judder and coins, the reset and
// the forced finish, and the level builder's looping preview.
#include "davade/pc/qoreport.h"
#include "davade/qo3d/qorndrswitch.h"
#include "davade/qo3d/qoscenedraw.h"
#include "davade/qomath/qoangle.h"
#include "davade/qomath/qomtx.h"
#include "davade/qomath/qoquat.h"
#include "davade/qomath/qovec.h"
#include "dovidaz/Effects/CharEffectSeams.h"
#include "dovidaz/Effects/SlabBursts.h"
#include "game/ai/GameHints.h"
#include "game/builder/BuilderCameraSeams.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharHits.h"
#include "game/characters/CharStateSeams.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/flow/CameraRecords.h"
#include "game/flow/GameCamera.h"
#include "game/flow/GameHooks.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/BuildPieces.h"
#include "game/gizmokinds/building/BuildIt.h"
#include "game/gizmokinds/building/GizmoBuildIt.h"
#include "game/gizmokinds/pickups/CoinSpawn.h"
#include "game/gizmos/LevelProp.h"
#include "game/hud/HintSystem.h"
#include "game/interactions/GameSfx.h"
#include "game/interactions/Rumble.h"
#include "game/levels/GameCamExtras.h"
#include "game/levels/PropGroups.h"
#include "game/maths/gamemaths.h"
#include "game/maths/gamemtx.h"

#include <cmath>
#include <cstdio>

// One instance serves every pile: the cooldown between hop sounds, which Wobble restarts, and the
// index of the source piece that autoBuild last showed. Piles updated in the same frame read and
// write the same values, so nothing that belongs to a single pile may be kept here.
constinit BuildItShared BuildIt_Shared = {};

namespace {

constexpr int32_t kBuildItSoundClunk = 79;  // "buildit_clunk": the build is finished
constexpr int32_t kBuildItSoundPiece = 80;  // "buildit_piece": a piece snaps in
constexpr int32_t kBuildItSoundHop = 81;    // "buildit_hop": a loose piece hops

void BuildItSequence_setTrans(QoMtx* m, const QoVec& v) {
    m->m[3][0] = v.x;
    m->m[3][1] = v.y;
    m->m[3][2] = v.z;
}

// Does nothing for a null object or one without a scene object, so callers can pass an item's
// object straight in.
void BuildItSequence_show(ZuboSpecial* o, int32_t on) {
    if (o && o->sceneObject)
        o->sceneObject->SetVisible(on ? 1 : 0);
}

// The time a piece's object holds when it is in place: its node's end time,
// or the object's own clip length without a node.
float BuildItSequence_endTime(const GizBuildItItem* item) {
    if (item->node)
        return item->node->end;
    return item->object ? item->object->GetAnimLength() : 1.0f;
}

bool BuildItSequence_animated(const ZuboSpecial* o) {
    return o && (o->flags & kZuboSpecialAnimated);
}

// A piece's object put in its built place and kept there.
void BuildItSequence_snapIn(GizBuildItItem* item, float time) {
    // The object must not be null here: the two helpers accept null, but the calls after them do
    // not.
    ZuboSpecial* o = item->object;
    BuildItSequence_show(o, 1);
    if (BuildItSequence_animated(o)) {
        o->SetAnimPlaying(0);
        o->SetAnimStop(time);
    }
    // The hold that Wobble puts on loose pieces is released before the time is applied.
    // GizmoBuildIt_Reset ends with the same sequence at the start time, so a change to one of them
    // usually belongs in both.
    o->SetWorldMatrix(o->GetWorldMatrix());
    o->SetAnimHold(0);
    o->SetAnimTime(time, true);
}

void BuildItSequence_burstBuilt(const GizmoBuildIt* b, int32_t upTo) {
    // Bounded by the array as well as by upTo, so a placed count larger than the pile cannot read
    // past its pieces.
    for (int32_t i = 0; i < upTo && i < b->items->count; ++i) {
        const QoVec at = GizBuildIt_Translation(b->items->items[i]->endPose);
        GizmoBuildIt_SlabBurst(&at);
    }
}

QoPad* BuildItSequence_pad(const GameObject* c) {
    return c && c->input ? c->input->enginePad : nullptr;
}

// The finishing hop: state 1 for 0.6 s, then the reward.
void BuildItSequence_finishing(GizmoBuildIt* b, float dt) {
    // The timer counts up in this state, while it counts down during building. Both building paths
    // therefore set it to zero just before they switch to kBuildItFinishing.
    b->pieceTimer += dt;
    const bool done = b->pieceTimer >= kBuildItHopTime;
    const float t = done ? 1.0f : b->pieceTimer / kBuildItHopTime;
    // Angles run 65536 to a full turn, so t sweeps half a turn: the height is 0 at t = 0, 0.2 at t
    // = 0.5 and 0 again at t = 1. Forcing t to 1 on the last frame is what brings the pieces back
    // to their places.
    const float h = QoSinAng(int32_t(t * 32768.0f)) * 0.2f;
    QoVec offset = {0.0f, h, 0.0f};
    if (b->options & kBuildItSidewaysHop) {
        // The heading is in degrees and is turned with the pile. With angleY 0, a heading of 90
        // gives 90 * 65536 / 360 = 16384, a quarter turn, so the whole offset goes along x and
        // none along z.
        const int32_t turn = int32_t(b->bounceHeading) * 65536 / 360 + b->angleY;
        offset = {h * QoSinAng(turn), 0.0f, h * QoCosAng(turn)};
    }
    for (int32_t i = 0; i < b->items->count; ++i) {
        GizBuildItItem* item = b->items->items[i];
        if (!item->object)
            continue;
        if (b->items->ObjectDriven()) {
            // The hop lifts the piece from its own place: the offset is not
            // added again every frame, so the model comes down where it was
            // built.
            QoMtx m = item->object->startMatrix;
            m.m[3][0] += offset.x;
            m.m[3][1] += offset.y;
            m.m[3][2] += offset.z;
            item->object->SetWorldMatrix(&m);
        } else {
            // Pieces that are not object-driven are drawn from currentPose by the manager's Draw,
            // so moving that pose is enough. It starts from endPose each frame, which keeps the
            // offsets from adding up.
            item->currentPose = item->endPose;
            const QoVec e = GizBuildIt_Translation(item->endPose);
            BuildItSequence_setTrans(&item->currentPose,
                                     {e.x + offset.x, e.y + offset.y, e.z + offset.z});
        }
    }
    if (!done)
        return;
    Hint_Show(HintId_BuildIt);
    // This moves the state on to kBuildItFinished, so PostUpdate does not enter the hop again and
    // everything below runs once per build.
    GizmoBuildIt_Finish(b);
    const QoVec at = {b->builtCentre.x + b->finishOffset.x, b->builtCentre.y + b->finishOffset.y,
                      b->builtCentre.z + b->finishOffset.z};
    Sfx_Play(kBuildItSoundClunk, &at, -1);
    Rumble_AllPlayers(0.75f, 0.1f, 0);
    GameCam_Judder(&GameCam_Main, -0.4f, 0, nullptr);
    // The bit outlives a rebuild: GizmoBuildIt_Reset leaves it alone, SetActive carries it over
    // unless kBuildItRewardAgain is set, and the saved progress stores it. A pile built a second
    // time then gets its sound and judder but no coins.
    if (b->stateBits & kBuildItRewardPaid)
        return;
    b->stateBits |= kBuildItRewardPaid;
    // Rolled before the coin value is looked at, so a pile worth no coins can still give a heart
    // when the roll answers 1.
    const int32_t heart = Pickups_RollHeartDrop();
    if (b->coinValue > 0 || heart == 1) {
        // Up, turned about x by the pitch and then about y by the heading.
        const float sp = QoSinAng(b->coinPitch), cp = QoCosAng(b->coinPitch);
        const float sh = QoSinAng(b->coinHeading), ch = QoCosAng(b->coinHeading);
        const QoVec up = {0.0f, cp, sp};
        // With pitch and heading both 0 this is straight up, (0, 1, 0). With both at 16384, a
        // quarter turn, up becomes (0, 0, 1) and the direction comes out as (1, 0, 0).
        const QoVec dir = {up.x * ch + up.z * sh, up.y, -up.x * sh + up.z * ch};
        Pickups_SpawnCoins(int32_t(b->coinValue), 0, heart, 0, 0, &at, &dir, 2.0f, -1, 1.75f,
                           2000000.0f, 0, 1, 0);
        if (GameCam_RecordsOn()) {
            char line[96];
            std::snprintf(line, sizeof line, "build-it reward: %s pays %d coins, %d hearts\n",
                          b->name, int(b->coinValue), int(heart));
            QoDebugPrint(line);
        }
    }
}

// An auto-built pile: its source places a piece every timer run.
void BuildItSequence_autoBuild(GizmoBuildIt* b, WorldInfo* world, float dt) {
    const int32_t count = b->items->count;
    QoVec from = {};
    uint16_t yaw = 0;
    if (BuildHook_PlaceInfo && BuildHook_PlaceInfo(world, &b->pileCentre, &from, &yaw)) {
        // Runs from the last piece down to the next one due. Pieces further on are hidden until
        // their turn, and the next one is shown when its index differs from the last one shown,
        // not on every frame.
        for (int32_t i = count - 1; i >= b->placed; --i) {
            ZuboSpecial* o = b->items->items[i]->object;
            if (!o)
                continue;
            if (i == b->placed && i != BuildIt_Shared.lastShownSourcePiece) {
                BuildItSequence_show(o, 1);
                BuildIt_Shared.lastShownSourcePiece = i;
            } else if (i > b->placed) {
                BuildItSequence_show(o, 0);
            }
        }
        // Set again on each frame the source answers, because the manager's Update clears it.
        // GizmoBuildIt_IsUntouched reads it.
        b->beingBuilt = 1;
    }
    const float previous = b->pieceTimer;
    // The countdown does not depend on the hook's answer; FlyPieceFromSource has its own starting
    // point for a pile without a source.
    b->pieceTimer -= dt;
    if (b->placed >= count)
        return;
    GizBuildItItem* item = b->items->items[b->placed];
    if (b->pieceTimer <= 0.0f) {
        if (ZuboSpecial* o = item->object) {
            BuildItSequence_show(o, 1);
            if (BuildItSequence_animated(o)) {
                o->SetAnimPlaying(0);
                const float time = item->node ? item->node->end : 1.0f;
                o->SetAnimStop(time);
                o->SetAnimTime(time, true);
            }
            const QoVec at = o->GetPosition();
            Sfx_Play(kBuildItSoundPiece, &at, -1);
        }
        b->placed++;
        if (b->placed >= count) {
            b->beingBuilt = 0;
            // Zero is the starting value the finishing hop needs, since it counts this same timer
            // upwards.
            b->pieceTimer = 0.0f;
            b->state = kBuildItFinishing;
            BuildItSequence_burstBuilt(b, count);
        } else if (BuildHook_StepTime) {
            // The hook is left to set the time for the next piece. Without a hook the timer stays
            // at or below zero, and the next piece goes in on the following frame.
            BuildHook_StepTime(b);
        }
    } else if (item->object) {
        // The two are equal just after the timer was set, before any time has been taken off, so
        // the burst marks the start of a flight and is not repeated along it.
        if (previous == b->pieceDuration) {
            const QoVec at = item->object->GetPosition();
            GizmoBuildIt_SlabBurst(&at);
        }
        GizmoBuildIt_FlyPieceFromSource(b, item);
    }
}

// A pile a builder works on.
void BuildItSequence_build(GizmoBuildIt* b, float dt) {
    const int32_t count = b->items->count;
    // May be null when no player-controlled character is in this pile's context. The piece is
    // still placed then, at normal speed for the next one, and the rumble and the release of the
    // builder are skipped.
    GameObject* builder = GizmoBuildIt_FindBuilder(b);
    const float previous = b->pieceTimer;
    b->pieceTimer -= dt;
    if (b->pieceTimer > 0.0f) {
        if (b->placed < count && b->items->ObjectDriven()) {
            GizBuildItItem* item = b->items->items[b->placed];
            if (ZuboSpecial* o = item->object) {
                // Equality again means that the flight has just begun, which gives one burst where
                // the piece lay.
                if (previous == b->pieceDuration) {
                    const QoVec at = o->GetPosition();
                    GizmoBuildIt_SlabBurst(&at);
                }
                BuildItSequence_show(o, 0);  // its builder draws it in flight
            }
        }
        return;
    }
    if (b->placed < count) {
        GizBuildItItem* item = b->items->items[b->placed];
        // These pieces need just the sound here. Wobble gives a placed piece its endPose later in
        // the same update, and for the last piece the finishing hop does so.
        if (!b->items->ObjectDriven()) {
            const QoVec at = GizBuildIt_Translation(item->currentPose);
            Sfx_Play(kBuildItSoundPiece, &at, -1);
        } else if (item->object) {
            BuildItSequence_snapIn(item, BuildItSequence_endTime(item));
            const QoVec at = item->object->GetPosition();
            Sfx_Play(kBuildItSoundPiece, &at, -1);
        }
    }
    b->placed++;
    float rumble = 0.0f;
    if (b->placed >= count) {
        // The state changes before the builder is dealt with below, because both the test for
        // carrying on and the result handed to Char_EndBuildIt read it.
        b->placed = uint8_t(count);
        b->pieceTimer = 0.0f;
        b->state = kBuildItFinishing;
        BuildItSequence_burstBuilt(b, count);
        rumble = 0.1f;
    } else {
        // Must follow the raised count: it makes timer and duration equal again, which the next
        // piece's burst test relies on.
        GizmoBuildIt_StartPieceTimer(b, builder);
    }
    if (!builder)
        return;
    // A non-zero rumble stands for "that was the last piece": it gets the weak rumble of 0.1, the
    // earlier pieces a single tick.
    if (rumble > 0.0f)
        Rumble_PadWeak(BuildItSequence_pad(builder), 0.1f);
    else
        Rumble_PadForTicks(BuildItSequence_pad(builder), 1);
    const bool held = builder->input && (builder->input->held & kBuildItButton);
    // The builder stays at work while the button is held or its AI flag is set and pieces remain.
    // The flipped bit alternates with each piece, and ctxByte3 counts pieces up to 10 and stops
    // there.
    if (b->state == kBuildItUnbuilt && (held || builder->buildAIFlag)) {
        builder->ctx.ctxBits ^= kBuildItAnimAlternate;
        if (builder->ctx.ctxByte3 < 10)
            builder->ctx.ctxByte3++;
        return;
    }
    // FindBuilder matched this context object against the pile, so current is b itself, passed
    // through the checked cast. The code is reached when the builder lets go or when the pile has
    // just been completed.
    auto* current = GizmoBuildIt_From(builder->ctx.ctxObject);
    if (current && (current->options & kBuildItHurts) && !BuildIt_IsProtected(builder)) {
        // A hurting pile takes back the piece just placed, but never
        // un-finishes a pile whose last piece is in.
        current->beingBuilt = 0;
        // The test for a positive count keeps the unsigned byte from wrapping round to 255.
        if (current->state == kBuildItUnbuilt && current->placed > 0)
            current->placed--;
        Char_TakeHit(nullptr, builder, 1.0f, 0, 0, 1);
    }
    // The second argument tells the builder's side whether the pile was completed (1) or left
    // unfinished (0).
    Char_EndBuildIt(builder, b->state != kBuildItUnbuilt ? 1 : 0);
}

}  // namespace

// ---------------------------------------------------------------------------

void GizmoBuildIt_SlabBurst(const QoVec* point) {
    if (!point)
        return;
    // Adding 1 to the divisor keeps the index below the count even for the highest random value.
    // With a count of 4, for example, the divisor is 16384 and 65535 / 16384 gives 3.
    const int32_t id = Effects_SlabBurstIds[Rand16() / (65535 / kSlabBurstCount + 1)];
    // Table entries below zero stand for no effect and are passed over.
    if (id >= 0)
        Particles_FireEffect(id, point, 1.0f);
}

void GizmoBuildIt_StartPieceTimer(GizmoBuildIt* gizmo, GameObject* builder) {
    if (!gizmo)
        return;
    // A speed of 2 halves the time for a piece. Zero or a negative speed counts as 1, so the
    // division cannot fail or give a negative time.
    const float speed = builder ? BuildIt_GetSpeed(builder) : 1.0f;
    gizmo->pieceDuration = kBuildItPieceTime / (speed > 0.0f ? speed : 1.0f);
    // Timer and duration have to start out equal: the burst tests recognise a new flight by it,
    // and the flight's progress is 1 - timer / duration.
    gizmo->pieceTimer = gizmo->pieceDuration;
}

GameObject* GizmoBuildIt_FindBuilder(const GizmoBuildIt* gizmo) {
    // Leaving early while the context id is negative keeps a character whose own context id is
    // negative from matching.
    if (!gizmo || CharContextId_BuildIt < 0)
        return nullptr;
    // The first match wins, so when several players work on one pile the earliest in
    // PlayerCharacters sets the speed and gets the rumble.
    for (GameObject* c : PlayerCharacters)
        if (c && (c->charFlags & kCharFlagPlayerControlled) &&
            c->ctx.contextId == CharContextId_BuildIt && c->ctx.ctxObject == gizmo)
            return c;
    return nullptr;
}

void GizmoBuildIt_Finish(GizmoBuildIt* gizmo) {
    if (!gizmo)
        return;
    // Both the hop and ForceFinish end here. Sound, judder and coins belong to the hop alone, so a
    // forced finish passes without a reward.
    gizmo->state = kBuildItFinished;
    // The pile's record for whoever checks the running game from outside
    // (with the camera records): its pieces where they stand.
    if (GameCam_RecordsOn()) {
        char line[128];
        std::snprintf(line, sizeof line, "build-it finished: %s, %d pieces\n", gizmo->name,
                      int(gizmo->items ? gizmo->items->count : 0));
        QoDebugPrint(line);
        for (int32_t i = 0; gizmo->items && i < gizmo->items->count; ++i) {
            const ZuboSpecial* o = gizmo->items->items[i]->object;
            QoMtx at = gizmo->items->items[i]->currentPose;
            if (o && gizmo->items->ObjectDriven())
                at = o->GetAnimInstance() ? o->GetAnimInstance()->mtx : *o->GetWorldMatrix();
            std::snprintf(line, sizeof line, "build-it piece: %s %d at %.3f %.3f %.3f\n",
                          gizmo->name, int(i), double(at.m[3][0]), double(at.m[3][1]),
                          double(at.m[3][2]));
            QoDebugPrint(line);
        }
    }
    if (gizmo->options & kBuildItHideWhenDone) {
        GameAnimSet_SetVisible(gizmo->pieces, 0);
        // Without this flag PostUpdate skips the pile, and GetOutput answers 0 unless it is
        // forced.
        gizmo->flags &= uint16_t(~kGizmoVisible);
    }
    if (BuildHook_Done)
        BuildHook_Done(gizmo);
}

void GizmoBuildIt_ForceFinish(GizmoBuildIt* gizmo) {
    if (!gizmo)
        return;
    // Shown first and finished last: Finish may hide the pile again, and showing it after that
    // would undo kBuildItHideWhenDone.
    gizmo->flags |= kGizmoVisible;
    GameAnimSet_SetVisible(gizmo->pieces, 1);
    GameAnimSet_SnapToEnd(gizmo->pieces);
    gizmo->pieceTimer = gizmo->pieceDuration = kBuildItPieceTime;
    gizmo->placed = uint8_t(gizmo->items ? gizmo->items->count : 0);
    gizmo->stateBits &= uint16_t(~kBuildItPlayerNear);
    gizmo->beingBuilt = 0;
    GizmoBuildIt_Finish(gizmo);
}

void GizmoBuildIt_Reset(GizmoBuildIt* gizmo, int32_t burst, int32_t keepQuarters) {
    if (!gizmo || !gizmo->pieces || !gizmo->items)
        return;
    GizBuildItArray* a = gizmo->items;
    const int32_t count = a->count;
    int32_t keep = 0;
    if (keepQuarters && count > 0) {
        // Progress is rounded down to a quarter of the pile. With 5 of 8 pieces placed, f is 0.625
        // and 2 * 8 / 4 = 4 pieces stay; a complete pile of 8 keeps 6. The division is whole, so 2
        // of 5 placed keeps 5 / 4 = 1.
        const float f = float(gizmo->placed) / float(count);
        keep = f < 0.25f ? 0 : f < 0.5f ? count / 4 : f < 0.75f ? 2 * count / 4 : 3 * count / 4;
    }
    gizmo->flags |= kGizmoVisible;
    // Has to come before placed is overwritten below, since it bursts at each piece that was in.
    if (burst)
        BuildItSequence_burstBuilt(gizmo, gizmo->placed);
    if (a->ObjectDriven()) {
        GameAnimSet_SetVisible(gizmo->pieces, 1);
        // Pieces below keep are not touched and stay in their built places; the rest go back to
        // the start of their animation.
        for (int32_t i = keep; i < count; ++i) {
            GizBuildItItem* item = a->items[i];
            ZuboSpecial* o = item->object;
            if (!o)
                continue;
            BuildItSequence_show(o, 1);
            if (BuildItSequence_animated(o))
                o->SetAnimPlaying(0);
            const float time = item->node ? item->node->start : 1.0f;
            o->SetAnimStop(time);
            o->SetWorldMatrix(o->GetWorldMatrix());
            o->SetAnimHold(0);
            o->SetAnimTime(time, true);
        }
    } else {
        for (int32_t i = keep; i < count; ++i)
            a->items[i]->currentPose = a->items[i]->startPose;
    }
    gizmo->pieceTimer = gizmo->pieceDuration = kBuildItPieceTime;
    gizmo->stateBits &= uint16_t(~kBuildItPlayerNear);
    gizmo->placed = uint8_t(keep);
    gizmo->beingBuilt = 0;
    gizmo->state = kBuildItUnbuilt;
}

float GizmoBuildIt_WobbleChance(int32_t remaining, int32_t playerNear) {
    // Fewer loose pieces rattle more often: 10 left give 0.08, while 50 left would give 0 and are
    // raised to 0.01. With no player near, a tenth of that remains, so 10 left give 0.008. The
    // chance is drawn per piece and per call.
    float chance = 0.1f - float(remaining) * 0.002f;
    if (chance < 0.01f)
        chance = 0.01f;
    return playerNear ? chance : chance * 0.1f;
}

void GizmoBuildIt_Wobble(GizmoBuildIt* b, float dt, int32_t preview) {
    if (!b || !b->items || b->state != kBuildItUnbuilt || (b->options & kBuildItAutoBuild))
        return;
    GizBuildItArray* a = b->items;
    const bool near = (b->stateBits & kBuildItPlayerNear) != 0;
    const float chance = GizmoBuildIt_WobbleChance(a->count - b->placed, near);
    // The preview puts its result into currentPose and leaves the level's objects alone, even for
    // an object-driven pile.
    const bool driven = !preview && a->ObjectDriven();
    for (int32_t i = 0; i < a->count; ++i) {
        GizBuildItItem* item = a->items[i];
        ZuboSpecial* o = item->object;
        if (!o)
            continue;
        const bool placedPiece = i < b->placed;
        QoMtx pose;
        if (driven) {
            if (placedPiece) {
                pose = *o->GetWorldMatrix();
                o->SetAnimHold(0);
                item->wobbleTimer = 0.0f;
            } else {
                // The loose pose is taken afresh from startPose, so tilts do not pile up. The hold
                // stays on the object until the piece is placed or the pile is reset.
                pose = item->startPose;
                o->SetAnimHold(1);
            }
        } else {
            pose = placedPiece ? item->endPose : item->startPose;
        }
        if (item->wobbleTimer > 0.0f) {
            item->wobbleTimer -= dt;
            // Heard when a hop ends. With no player near, about half of the landings stay silent,
            // and the shared cooldown of 0.1 to 0.3 seconds keeps many pieces from sounding
            // together.
            if (item->wobbleTimer <= 0.0f && BuildIt_Shared.rattleCooldown <= 0.0f &&
                (near || Rand16() < 0x8000)) {
                Sfx_Play(kBuildItSoundHop, &b->pileCentre, -1);
                BuildIt_Shared.rattleCooldown = float(Rand16()) / 65535.0f * 0.2f + 0.1f;
            }
        }
        // A new hop needs a loose piece that has come to rest and is being drawn, so unseen piles
        // stay still.
        if (item->wobbleTimer <= 0.0f && !placedPiece && o->sceneObject &&
            (o->sceneObject->sceneFlags & SceneObject::kDrawn) &&
            float(Rand16()) / 65535.0f < chance) {
            item->wobbleTimer = 0.2f;
            // Gives 0 to 5, as 65535 / 10923 is 5. The lowest bit picks the direction of the turn
            // and the value halved picks one of the pose's three axes.
            item->wobbleAxis = uint8_t(Rand16() / 10923);
        }
        if (item->wobbleTimer > 0.0f) {
            const float m = item->wobbleTimer / 0.2f;
            // As m falls from 1 to 0 the sine runs a full turn, so the piece tips one way, then
            // the other, and ends level. The peak of 3640 units is about 20 degrees.
            float angle = QoSinAng(int32_t((1.0f - m) * 65536.0f)) * 3640.0f;
            if (item->wobbleAxis & 1)
                angle = -angle;
            const int32_t row = item->wobbleAxis / 2 < 3 ? item->wobbleAxis / 2 : 2;
            QoVec axis = {pose.m[row][0], pose.m[row][1], pose.m[row][2]};
            const float len = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
            if (len > 0.0f) {
                axis = {axis.x / len, axis.y / len, axis.z / len};
                const float d = std::fabs(axis.y);
                // Turns about a near-vertical axis are damped. At d = 0 the angle is kept whole,
                // at d = 0.5 it shrinks to about 0.85 of itself, and at d = 1 nothing is left.
                angle *= 1.0f - d * (1.0f - QoCosAng(int32_t(d * 16384.0f)));
                // The turn about the axis, put in front of the pose.
                const int32_t half = int32_t(angle * 0.5f);
                const float s = QoSinAng(half);
                const QoQuat q = {axis.x * s, axis.y * s, axis.z * s, QoCosAng(half)};
                QoMtx turn;
                QoQuatToMtx(&q, &turn);
                const QoVec t = GizBuildIt_Translation(pose);
                // The translation is taken out so that the turn goes about the piece's own origin
                // and not the world's. It is put back afterwards with a lift that peaks at 0.05 *
                // wobbleHeight halfway through the hop.
                BuildItSequence_setTrans(&pose, {0.0f, 0.0f, 0.0f});
                QoMtx turned;
                QoMtxMul(&turned, &turn, &pose);
                pose = turned;
                BuildItSequence_setTrans(
                    &pose,
                    {t.x, t.y + QoSinAng(int32_t(m * 32768.0f)) * 0.05f * b->wobbleHeight, t.z});
            }
        }
        if (driven)
            o->SetWorldMatrix(&pose);
        else
            item->currentPose = pose;
    }
}

namespace {

// The pose between two poses: rotation slerped, translation straight with a
// hop of `hop` at its top.
void BuildItSequence_blend(QoMtx* out, const QoMtx& from, const QoVec& start, const QoMtx& to,
                           float t, float hop) {
    // The hop term is zero at t = 0 and t = 1 and full at t = 0.5, so it leaves both ends of the
    // flight where they are.
    QoQuat a, b, q;
    QoMtxToQuat(&from, &a);
    QoMtxToQuat(&to, &b);
    QoQuatSlerp(&q, &a, &b, t);
    QoQuatToMtx(&q, out);
    const QoVec e = GizBuildIt_Translation(to);
    BuildItSequence_setTrans(out,
                             {start.x + (e.x - start.x) * t,
                              start.y + (e.y - start.y) * t + QoSinAng(int32_t(t * 32768.0f)) * hop,
                              start.z + (e.z - start.z) * t});
}

}  // namespace

void GizmoBuildIt_DrawFlyingPiece(GizmoBuildIt* b, int32_t draw, int32_t mirrorAxis,
                                  float mirrorHeight) {
    if (!b || !b->items || b->placed >= b->items->count)
        return;
    GizBuildItItem* item = b->items->items[b->placed];
    // Runs from 0 to 1 over the flight. A duration of zero counts as not yet started and leaves
    // the piece at its startPose.
    const float t = b->pieceDuration > 0.0f ? 1.0f - b->pieceTimer / b->pieceDuration : 0.0f;
    QoMtx pose = item->startPose;
    if (t > 0.0f)
        BuildItSequence_blend(&pose, item->startPose, GizBuildIt_Translation(item->startPose),
                              item->endPose, t, b->hopHeight * 0.1f);
    const QoHSpecial* handle = item->object ? item->object->GetHandle() : nullptr;
    // In builder mode 1 the piece is not drawn here; BuilderDrawUnbuilt draws it from the
    // currentPose stored below.
    if (Builder_ModeWord() != 1 && b->items->ObjectDriven() && handle) {
        QoSpecialDraw(handle, &pose, 0);
        QoMtx mirrored;
        // The draw argument decides about the mirrored copy alone; the piece itself is drawn above
        // whatever its value is.
        if (draw && MtxMirrorAxis(&pose, mirrorAxis, mirrorHeight, 0.0f, &mirrored)) {
            QoRndrBeginReflection(0);
            QoSpecialDraw(handle, &mirrored, 0);
            QoRndrEndReflection();
        }
    }
    // Stored in every mode, because the placing sound, the finish record and the preview read the
    // pose from here.
    item->currentPose = pose;
}

void GizmoBuildIt_FlyPieceFromSource(GizmoBuildIt* b, GizBuildItItem* item) {
    if (!b || !item || !item->object)
        return;
    ZuboSpecial* o = item->object;
    const float t = b->pieceTimer != 0.0f && b->pieceDuration != 0.0f
                        ? 1.0f - b->pieceTimer / b->pieceDuration
                        : 0.0f;
    QoMtx pose = *o->GetWorldMatrix();
    // Without a source the piece flies from where it lies.
    QoVec from = GizBuildIt_Translation(item->startPose);
    uint16_t yaw = 0;
    if (BuildHook_PlaceInfo)
        BuildHook_PlaceInfo(WorldInfo_Current, &b->pileCentre, &from, &yaw);
    if (t > 0.0f) {
        const QoMtx now = pose;
        // The rotation is blended from the matrix the object holds now, the position from the
        // source's point. Before the flight has progressed the object keeps its matrix.
        BuildItSequence_blend(&pose, now, from, item->endPose, t, 0.1f);
    }
    o->SetWorldMatrix(&pose);
}

void GizmoBuildItManager::PostUpdate(WorldInfo* world, float dt) {
    if (BuildIt_Shared.rattleCooldown > 0.0f)
        BuildIt_Shared.rattleCooldown -= dt;
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next()) {
        auto* b = static_cast<GizmoBuildIt*>(g);
        if (!(b->flags & kGizmoVisible) || !(b->flags & kGizmoActive) || !b->items ||
            b->items->count <= 0)
            continue;
        // The states are tested as one chain, so a pile whose last piece goes in during this call
        // begins its hop on the next one.
        if (b->state == kBuildItFinishing) {
            BuildItSequence_finishing(b, dt);
        } else if (b->state == kBuildItUnbuilt) {
            if (b->options & kBuildItAutoBuild) {
                BuildItSequence_autoBuild(b, world, dt);
            } else if (b->beingBuilt) {
                BuildItSequence_build(b, dt);
            } else {
                // With nobody building, a flight that was broken off starts over, and the object
                // that build had hidden for its flight is shown again. The pieces already placed
                // stay.
                b->pieceTimer = b->pieceDuration = kBuildItPieceTime;
                if (b->items->ObjectDriven() && b->placed < b->items->count)
                    BuildItSequence_show(b->items->items[b->placed]->object, 1);
            }
        }
        // Comes after the placing, so a piece that went in during this call is already treated as
        // placed.
        GizmoBuildIt_Wobble(b, dt, 0);
    }
}

void GizmoBuildItManager_BuilderPreview(GizmoBuildItManager* manager, WorldInfo* world, float dt) {
    if (!manager || Builder_ModeWord() != 1)
        return;
    BuildIt_Shared.rattleCooldown -= dt;
    for (GizmoBase* g = manager->gizmos.Head(); g; g = g->Next()) {
        auto* b = static_cast<GizmoBuildIt*>(g);
        if (!b->items || b->items->count <= 0 || (b->options & kBuildItAutoBuild))
            continue;
        const int32_t count = b->items->count;
        if (b->state == kBuildItFinishing) {
            // Unlike in the game, the timer counts down here: the finished preview stands for 2
            // seconds and then starts over.
            b->pieceTimer -= dt;
            if (b->pieceTimer < 0.0f) {
                b->Init(world);
                // Init sets the visible flag, and BuilderDrawUnbuilt skips piles that have it, so
                // it is cleared again at once.
                b->flags &= uint16_t(~kGizmoVisible);
            }
        } else if (b->state == kBuildItUnbuilt && b->beingBuilt) {
            const float previous = b->pieceTimer;
            b->pieceTimer -= dt;
            if (b->pieceTimer <= 0.0f) {
                if (b->placed < count)
                    b->items->items[b->placed]->currentPose = b->items->items[b->placed]->endPose;
                b->placed++;
                if (b->placed >= count) {
                    b->placed = uint8_t(count);
                    b->state = kBuildItFinishing;
                    b->beingBuilt = 0;
                    b->pieceTimer = 2.0f;
                } else {
                    b->pieceDuration = b->pieceTimer = kBuildItPieceTime;
                }
            } else if (b->placed < count && previous == b->pieceDuration) {
                const QoVec at = GizBuildIt_Translation(b->items->items[b->placed]->currentPose);
                GizmoBuildIt_SlabBurst(&at);
            }
        }
        GizmoBuildIt_Wobble(b, dt, 1);
        if (b->beingBuilt) {
            // Must follow Wobble, which has just written the resting pose into the currentPose of
            // the piece in flight. Drawn the other way round, the piece would not leave the pile.
            GizmoBuildIt_DrawFlyingPiece(b, 0, 2, 2000000.0f);
        } else if (b->state == kBuildItUnbuilt) {
            // Init gave each pile its own random wait. The timer stands at zero when building
            // starts, so the first piece goes in on the next call and the later ones take
            // kBuildItPieceTime each.
            b->pieceTimer -= dt;
            if (b->pieceTimer < 0.0f) {
                b->pieceTimer = 0.0f;
                b->beingBuilt = 1;
            }
        }
    }
}

void GizmoBuildItManager_BuilderDrawUnbuilt(GizmoBuildItManager* manager, WorldInfo*) {
    if (!manager || Builder_ModeWord() != 1)
        return;
    for (GizmoBase* g = manager->gizmos.Head(); g; g = g->Next()) {
        auto* b = static_cast<GizmoBuildIt*>(g);
        if ((b->flags & kGizmoVisible) || !b->items)
            continue;
        // Starts at the first unplaced piece, so a completed pile draws nothing here.
        for (int32_t i = b->placed; i < b->items->count; ++i) {
            const GizBuildItItem* item = b->items->items[i];
            if (const QoHSpecial* handle = item->object ? item->object->GetHandle() : nullptr)
                QoSpecialDraw(handle, &item->currentPose, 0);
        }
    }
}

void GizmoBuildItResetForTests() { BuildIt_Shared = {}; }
