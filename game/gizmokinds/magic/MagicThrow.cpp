/*
 * Lets a character seize a throwable magic object and hurl it at another character as a flying
 * part. MagicThrow_Update runs the whole sequence: a press or an AI request enters the state, the
 * state timer counts down, and when it crosses the launch time MagicThrow_Launch spawns the part
 * and hides the object. Entering sets the timer, the target, the part pointer and the launched bit
 * that later frames depend on. Char_ThrowPart uses the same spawning helper but needs no state or
 * magic object.
 */
#include "game/gizmokinds/magic/MagicThrow.h"

#include "davade/qomath/qorand.h"
#include "dovidaz/Effects/FlyingParts.h"
#include "game/characters/CharContexts.h"
#include "game/characters/CharLeapCommon.h"
#include "game/characters/CharLookAt.h"
#include "game/characters/CharMeleeImpact.h"
#include "game/characters/CharSight.h"
#include "game/characters/GameObjects.h"
#include "game/characters/gameobject.h"
#include "game/flow/GameCamera.h"
#include "game/flow/ThrownParts.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/GizmoMagic.h"
#include "game/gizmokinds/magic/MagicPush.h"
#include "game/gizmokinds/magic/MagicTarget.h"
#include "game/gizmos/LevelProp.h"
#include "game/interactions/GameSfx.h"
#include "game/interactions/Rumble.h"
#include "game/levels/GameCamExtras.h"
#include "game/levels/PropGroups.h"
#include "game/maths/gamegeom.h"

#include <cmath>

namespace {

constexpr int32_t kMagicThrowPlayers = 32;
constexpr uint32_t kMagicThrowNotATarget = 0x80000;  // kind flags
constexpr uint32_t kMagicThrowPartFlags = 50075;
constexpr int32_t kMagicThrowSfx = 228;
constexpr int32_t kMagicThrowImpactSfx = 139;

bool MagicThrow_in(const GameObject* c) {
    // The id is negative while the context is not registered; without the first test a character
    // whose own context id is the same negative number would seem to be throwing.
    return CharContextId_MagicThrow >= 0 && c->ctx.contextId == CharContextId_MagicThrow;
}

// The result lies from 0 up to but not including upTo: a sample of 32768 with upTo 0.5 gives 0.25.
float MagicThrow_rand(float upTo) { return upTo * float(QoRand16() & 0xFFFF) / 65536.0f; }

// The nearest live, targetable character; a player-controlled one gives
// way to a nearer one only for a player-controlled thrower.
GameObject* MagicThrow_target(const GameObject* c) {
    GameObject* best = nullptr;
    float bestD = 0.0f;
    // Only the first 32 entries of the character array are considered.
    const int32_t n = NumGameObjects < kMagicThrowPlayers ? NumGameObjects : kMagicThrowPlayers;
    for (int32_t i = 0; i < n; ++i) {
        GameObject* o = &GameObjects[i];
        if (o == c || !GameObject_IsActive(o) || o->deadKind != 0 ||
            leap::Kind(o, kMagicThrowNotATarget) || leap::Kind(o, 1u << 19))
            continue;
        const float dx = o->pos.x - c->pos.x, dy = o->pos.y - c->pos.y, dz = o->pos.z - c->pos.z;
        const float d = dx * dx + dy * dy + dz * dz;
        // For a thrower that is not a player, the search is settled once a player is the best so
        // far, even if a later entry is nearer. A player must still beat the earlier best on
        // distance to get there, so array order affects the result.
        if (best && leap::IsPlayer(best) && !leap::IsPlayer(c))
            continue;
        if (!best || d < bestD) {
            best = o;
            bestD = d;
        }
    }
    return best;
}

// Both callers get a part aimed once, at the position passed in, and owned by the thrower. Returns
// null when no part could be spawned.
FlyingPart* MagicThrow_spawn(GameObject* c, const QoVec& from, const QoVec& to, int32_t special,
                             uint32_t flags, float speed, float gravity,
                             const QoHSpecial* model = nullptr) {
    QoVec velocity;
    const QoVec still = {0.0f, 0.0f, 0.0f};
    CalcThrowVelocity(&velocity, &from, &to, &still, speed, gravity);
    PartSpawnDescriptor q = Parts_DefaultDescriptor;
    // The descriptor holds pointers to the caller's start point and the local velocity, so both
    // must stay alive until Parts_Spawn returns.
    q.position = &from;
    q.velocity = &velocity;
    q.owner = c;
    q.model = model;
    q.radius = q.radius2 = 0.15f;
    q.gravity = gravity;
    q.callbacks.perFrame = Parts_RunGameUpdate;
    q.callbacks.bounce = MagicThrow_OnImpact;
    FlyingPart* part = Parts_Spawn(&q, 0);
    if (!part)
        return nullptr;
    part->special = special;
    part->flagsA = flags;
    part->hitOwner = c;
    // Narrowed to a byte, so a playerIndex of -1 would be stored as 255.
    part->team = uint8_t(c->playerIndex);
    return part;
}

}  // namespace

FlyingPart* MagicThrow_Launch(GameObject* c, GizmoMagic* g, float speed, float gravity) {
    GameObject* target = c ? c->ctx.ctxTarget : nullptr;
    // A null character ends up here as a null target. On this return the object is untouched:
    // still visible and not marked destroyed.
    if (!target || !g || !g->animSet || !g->animSet->head || !g->animSet->head->special)
        return nullptr;
    const QoVec from = g->animSet->head->special->GetPosition();
    int32_t special = -1;
    FlyingPart* part =
        MagicThrow_spawn(c, from, target->pos, special, kMagicThrowPartFlags, speed, gravity);
    Rumble_Pad(Char_RumblePad(c), 0.5f);
    Sfx_Play(kMagicThrowSfx, &c->pos, 0);
    g->SetVisible(0);
    g->runFlags |= kMagicRunDestroyed;
    return part;
}

FlyingPart* Char_ThrowPart(GameObject* c, GameObject* target, const QoHSpecial* model,
                           uint32_t partType, float speed, const QoVec* offset) {
    if (!c || !target)
        return nullptr;
    QoVec from = c->pos;
    // The offset is added along the world axes and is not turned by the character's heading.
    if (offset) {
        from.x += offset->x;
        from.y += offset->y;
        from.z += offset->z;
    }
    return MagicThrow_spawn(c, from, target->pos, -1, partType, speed, -9.81f, model);
}

void MagicThrow_OnImpact(FlyingPart* part) {
    Rumble_AllPlayers(0.7f, 0.0f, 0);
    // One random bit picks the direction of the judder.
    GameCam_Judder(nullptr, (QoRand16() & 1) ? 0.4f : -0.4f, 2, nullptr);
    GameCam_Shake(nullptr, 0.6f, 0.6f, 0.6f, 1);
    // Without a part the rumble and camera effects still happen; only the sound needs a position.
    if (part) {
        const QoVec at = Parts_Position(part);
        Sfx_Play(kMagicThrowImpactSfx, &at, 0);
    }
}

void MagicThrow_Update(GameObject* c, uint32_t pressed, uint32_t) {
    if (!c || CharContextId_MagicThrow < 0)
        return;
    if (!MagicThrow_in(c)) {
        if (!Magic_IsUser(c) || !(pressed || (c->magicRequest & kMagicRequestPush)))
            return;
        // Only a player searches again at the press. Other characters use the candidate already
        // stored on them.
        if (leap::IsPlayer(c))
            FindMagicTarget(WorldInfo_Current, c);
        auto* g = static_cast<GizmoMagic*>(c->magicObjectCandidate);
        if (!g || !(g->fileFlags & kMagicFileThrowable))
            return;
        const int32_t force2 = leap::Anim("force2");
        Char_EnterContext(c, CharContextId_MagicThrow,
                          leap::Has(c, force2) ? force2 : leap::Anim("force"));
        // Cleared for each new throw, since a bit left over from the last one would prevent the
        // launch below.
        c->ctx.ctxBits &= ~kMagicThrowLaunched;
        c->stateTimer = kMagicThrowTime;
        c->magicThrownPart = nullptr;
        c->ctx.ctxTarget = MagicThrow_target(c);
        Rumble_Pad(Char_RumblePad(c), 0.6f);
        // Claims the object: MagicTarget_skip rejects anything with a user. That includes the
        // thrower itself, so running FindMagicTarget on it during the throw would lose the stored
        // candidate.
        g->user = c;
        GameCam_BlendFromCurrent(nullptr, 0.5f, 0.0f, 0);
        Char_TurnToFace(c, &g->centre);
        return;
    }
    auto* g = static_cast<GizmoMagic*>(c->magicObjectCandidate);
    if (g)
        Char_RaiseAlert(c, &g->centre, 0);
    const int32_t anim = c->ctx.ctxAnim;
    const float before = c->stateTimer;
    // The timer runs only while the throw animation plays, or when the character has no such
    // animation; otherwise it would never leave the state.
    if (!leap::Has(c, anim) || leap::Playing(c, anim)) {
        c->stateTimer -= leap::FrameTime();
        if (c->stateTimer <= 0.0f) {
            leap::Leave(c);
            c->magicObjectCandidate = nullptr;
            return;
        }
    }
    Rumble_Pad(Char_RumblePad(c), MagicThrow_rand(0.5f));
    auto* part = static_cast<FlyingPart*>(c->magicThrownPart);
    // Until the launch the character faces the object and renews its claim; afterwards it follows
    // the part. If no part was spawned neither branch applies and the timer ends the state.
    if (!(c->ctx.ctxBits & kMagicThrowLaunched)) {
        if (g) {
            g->user = c;
            Char_TurnToFace(c, &g->centre);
        }
    } else if (part) {
        const QoVec at = Parts_Position(part);
        Char_TurnToFace(c, &at);
        // The throw ends early once the part is no longer live, without waiting for the timer.
        if (!(part->flags & kFlyingPartLive)) {
            leap::Leave(c);
            c->magicObjectCandidate = nullptr;
            return;
        }
    }
    // Tests for crossing the launch time, not for equality, as frame steps rarely land on it: were
    // it 1.0, a step from 1.01 to 0.98 would launch.
    if (before > kMagicThrowLaunchAt && c->stateTimer <= kMagicThrowLaunchAt && g &&
        !(c->ctx.ctxBits & kMagicThrowLaunched)) {
        c->magicThrownPart = MagicThrow_Launch(c, g);
        Rumble_Pad(Char_RumblePad(c), 0.5f);
        // Set even when the launch returned null, so it is tried only once per throw.
        c->ctx.ctxBits |= kMagicThrowLaunched;
    }
}
