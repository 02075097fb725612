/*
 * Works out where the camera looks for a character, whether that character is hidden from it, and
 * which field of view a lens gives. A focus starts at the body's middle height and gathers at most
 * one pull point, which later sources may replace, before the two are blended by a weight. The
 * see-through update casts rays, settles their results over time and leaves an amount on the
 * character, which the alpha hook later turns into an outline. Last aimed-at targets persist
 * between calls, so asking for a focus point can itself start a camera blend.
 */
#include "game/flow/CameraFocus.h"

#include "davade/qocore/qosettingswords.h"
#include "davade/qomath/qoangle.h"
#include "davade/qomath/qovec.h"
#include "dovidaz/Framework/WorldQuery.h"
#include "dovidaz/GUI/ApiMenu.h"
#include "game/builder/BuilderCameraSeams.h"
#include "game/characters/CharActionSeams.h"
#include "game/characters/CharStateRecordSeams.h"
#include "game/characters/CharStateSeams.h"
#include "game/characters/CharTypes.h"
#include "game/characters/CharacterSeams.h"
#include "game/characters/gameobject.h"
#include "game/flow/GameCamera.h"
#include "game/flow/GameHooks.h"
#include "game/flow/gameflow.h"
#include "game/gizmos/GizmoCameraSeams.h"
#include "game/hud/HudSeams.h"
#include "game/levels/LevelCameraSeams.h"
#include "game/levels/leveldata.h"
#include "game/maths/gamemarkers.h"
#include "game/maths/gamemaths.h"
#include "game/progress/GrabberCameraSeams.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr QoVec kFocusPivotStart = {1.0e9f, 0.0f, 0.0f};

// The object each player slot's aim last chose.
constinit GameObject* g_focusTargets[kPlayerSlots] = {};

// Without a world or a level this gives 0, so every level flag tests as clear.
uint32_t CameraFocus_levelFlags() {
    const WorldInfo* world = WorldInfo_Current;
    return world && world->level ? world->level->flags : 0u;
}

bool CameraFocus_isActive(const GameObject* c) {
    return (c->charFlags & kCharFlagPlayerControlled) != 0;
}

bool CameraFocus_builderMode1() { return Builder_ModeWord() == 1; }

// The type's collision height range and model scale (bottom, top, scale).
float CameraFocus_middleHeight(const GameObject* c) {
    // A character without a type gets height 0, which leaves the focus at its position. Otherwise
    // a range of 0 to 2 at scale 1.5 gives (0 + 2) * 1.5 * 0.5 = 1.5.
    if (!c->type)
        return 0.0f;
    const float* d = c->type->defaults;
    return (d[2] + d[3]) * d[4] * 0.5f;
}

// The drift of a moving character on a drift level: a rise to the middle of
// its movement, then an eased fall.
float CameraFocus_driftFactor(float moveTimer) {
    // The timer counts from 2 down to 0 while h goes from 0 to 1. Timer 2 gives 0, timer 1 gives h
    // = 0.5 and the peak of 1, timer 0.5 gives h = 0.75 and 0.5, and timer 0 gives 0 again. Both
    // halves meet at 1, so the focus doesn't jump at the middle.
    const float h = 1.0f - moveTimer * 0.5f;
    const float pi = std::numbers::pi_v<float>;
    if (h < 0.5f)
        return std::sin(pi * h);
    return (std::sin(pi * 0.5f + 2.0f * pi * (h - 0.5f)) + 1.0f) * 0.5f;
}

// The focus of a character in a vehicle or doomed: its body (or held place)
// with the drift; no pulls.
void CameraFocus_fixedFocus(const GameObject* c, float h, QoVec* f) {
    *f = c->pos;
    // A doomed character on foot is looked at where it was held, not where its body goes. Types
    // with the keeps-place flag stay on the body for the first half second of the state timer.
    if (c->ctx.contextId == kCharStateDoomed && !c->vehicle) {
        const bool keepsPlace =
            (CharType_KindFlags(c->type) & kCharTypeDoomedKeepsPlace) && c->ctx.ctxTimer < 0.5f;
        if (!keepsPlace)
            *f = c->heldPosition;
    }
    f->y += h;
    // The velocity is used directly as an offset scaled by the factor, on x and z only. It fades
    // to nothing as the timer runs out.
    if (GameHook_Inputs.driftSwitch && CameraFocus_isActive(c) && c->moveTimer > 0.0f) {
        const float k = CameraFocus_driftFactor(c->moveTimer);
        f->x += c->vel.x * k;
        f->z += c->vel.z * k;
    }
}

// A state's row of the pull table with the state's record r: 1 with its
// point and weight (0: by distance), 0 when the row gives none, -1 for a
// state without a row.
int32_t CameraFocus_pullRow(const GameObject* c, const CharStateRecord& r, const QoVec& f, QoVec* p,
                            float* w) {
    *w = 0.0f;
    // The weight is cleared before the switch, so a row that sets only a point is weighted by
    // distance. The difference between 0 and -1 matters to the caller: 0 stops the search for a
    // pull, while -1 still lets the aim choose one.
    switch (c->ctx.contextId) {
        case kCharStateMagic:
        case kCharStateBuildIt:
            if (r.weight <= 0.0f)
                return 0;
            *p = r.point;
            *w = r.weight;
            return 1;
        case kCharStateMagicPush:
            if (!r.other)
                return 0;
            *p = r.other->pos;
            return 1;
        case kCharStateMagicDeflect:
            if (!(r.flags & 1u))
                return 0;
            *p = r.point;
            return 1;
        case kCharStateGrapple:
        case kCharStateGrappleBoomerang:
        case kCharStateGrappleCatch:
        case kCharStateDigIt:
        case kCharStateGizPuzzle:
            *p = r.point;
            return 1;
        case kCharStateTechno:
            if (r.phase != 1 || r.weight <= 0.0f)
                return 0;
            *p = r.point;
            *w = r.weight;
            return 1;
        case kCharStatePushObstacle:
            if (r.kind != 0 || (r.flags & (1u << 22)))
                return 0;
            *p = r.point;
            return 1;
        case kCharStateWhip:
            if (r.phase != 8 && r.kind != 8)
                return 0;
            *p = r.point;
            return 1;
        case kCharStateSpecialMoveAttacker:
            if (!r.other || !(r.flags & 1u))
                return 0;
            *p = r.other->pos;
            return 1;
        case kCharStateSpellIt:
        case kCharStateStackEm:
            *p = r.point;
            *w = r.weight;
            return 1;
        case kCharStateLightBeam: {
            // Forward, the point lies one unit ahead along the yaw and the weight of 1.15 carries
            // the focus past it. At yaw 0 that is 1.15 units along z. Sideways, the point is one
            // unit to the side, at x - 1 for yaw 0, and is weighted by distance.
            const float s = QoSinAng(r.yaw), co = QoCosAng(r.yaw);
            if (r.sideways) {
                *p = {f.x - co, f.y, f.z + s};
            } else {
                *p = {f.x + s, f.y, f.z + co};
                *w = kGameCamBeamWeight;
            }
            return 1;
        }
        default:
            return -1;
    }
}

// A state's pull as its row gives it; a row without the state's record
// gives none.
int32_t CameraFocus_statePull(const GameObject* c, const QoVec& f, QoVec* p, float* w) {
    CharStateRecord r;
    // The row is chosen even when no record was found, because -1 must reach the caller for states
    // without a row. Only a positive row is turned into 0, since its point would not come from a
    // real record.
    const bool known = CharState_Record(c, &r);
    const int32_t row = CameraFocus_pullRow(c, r, f, p, w);
    return row > 0 && !known ? 0 : row;
}

// The default pull: a player aiming hard enough looks at its nearest target;
// a change of target blends the main camera.
bool CameraFocus_aimPull(GameObject* c, QoVec* p) {
    // The index check also guards the array access below. Aiming below the threshold returns
    // before the remembered target is touched, so aiming again at the same target starts no new
    // blend.
    if (c->playerIndex < 0 || c->playerIndex >= kPlayerSlots || c->aim < kGameCamAimThreshold)
        return false;
    GameObject* target = Char_FindTarget(c, kGameCamAimRange);
    GameObject*& last = g_focusTargets[c->playerIndex];
    // Losing the target counts as a change too, so the blend must start before the null check
    // below. It smooths the way back to the plain focus as well as the move to a new target.
    if (target != last) {
        GameCam_BlendFromCurrent(nullptr, kGameCamTargetBlend, 0.0f, 0);
        last = target;
    }
    if (!target)
        return false;
    *p = target->pos;
    return true;
}

}  // namespace

// ---- The focus request --------------------------------------------------------------

constinit GameCamFocusRequest GameCam_FocusRequest = {0, nullptr, kFocusPivotStart};

// Both arguments are ignored, and the pivot keeps its value.
void GameCam_SetFocus(int32_t, void*) {
    if (!Player_GetCharacter(0))
        return;
    GameCam_FocusRequest.on = 0;
    GameCam_FocusRequest.owner = nullptr;
}

int32_t GameCam_IsFocusOn() { return GameCam_FocusRequest.on; }
void* GameCam_GetFocusOwner() { return GameCam_FocusRequest.owner; }
QoVec* GameCam_GetFocusPoint() { return &GameCam_FocusRequest.pivot; }

// ---- Focus points ------------------------------------------------------------------

void GameCam_CharFocusPoint(GameObject* c, QoVec* focus, const QoVec* eye) {
    if (!c || !focus)
        return;
    // The swap comes first so that everything below, from the height to the state and the player
    // index, is read from the mount instead of its rider.
    if (c->linkKind == kGameObjectLinkMount && c->linked)
        c = c->linked;
    const float h = CameraFocus_middleHeight(c);
    QoVec f;
    // These characters skip every pull, including the grabber and the attractor, unless the
    // level's flag lets them through.
    if ((c->vehicle || c->ctx.contextId == kCharStateDoomed) &&
        !(CameraFocus_levelFlags() & kLevelFlagFocusDoomed)) {
        CameraFocus_fixedFocus(c, h, &f);
        *focus = f;
        return;
    }
    f = {c->pos.x, c->pos.y + h, c->pos.z};
    QoVec p = {};
    float w = 0.0f;
    bool pull = false;
    // The midpoint uses the two raw positions, without the middle height that was added to f.
    if ((c->linkFlags & 1u) && c->partner) {
        const QoVec& q = c->partner->pos;
        p = {(c->pos.x + q.x) * 0.5f, (c->pos.y + q.y) * 0.5f, (c->pos.z + q.z) * 0.5f};
        pull = true;
    }
    // In builder mode 1 a player's gizmo, state and aim are not consulted, even when the builder
    // answers 0. Answer 2 moves the base point itself and ends here unless a partner already
    // pulls; any other nonzero answer replaces the partner's point.
    if (c->playerIndex >= 0 && CameraFocus_builderMode1()) {
        QoVec b;
        const int32_t result = Builder_FocusPoint(c, &b);
        if (result == 2) {
            f = b;
            if (!pull) {
                *focus = f;
                return;
            }
        } else if (result != 0) {
            p = b;
            pull = true;
        }
    } else if (Gizmo_InteractionCameraPoint(c, &p)) {
        pull = true;
    } else {
        QoVec q;
        float qw;
        // The state's point goes into q first, so a partner's midpoint in p survives when neither
        // the state nor the aim gives a pull.
        const int32_t state = CameraFocus_statePull(c, f, &q, &qw);
        if (state > 0) {
            p = q;
            w = qw;
            pull = true;
        } else if (state < 0 && CameraFocus_aimPull(c, &q)) {
            p = q;
            pull = true;
        }
    }
    // The grabber comes last and replaces whatever point was gathered before. With weight 1 the
    // focus lands on the midpoint itself: f.x = 0 and a grabber at x = 10 give 5. The height stays
    // that of f.
    if ((CharType_KindFlags(c->type) & kCharTypeGrabberCamera) && Grabber_LevelRecord) {
        const GrabberCameraRecord& g = *Grabber_LevelRecord;
        if (!(g.flags & kGrabberFlagFramesLoad)) {
            p = {(f.x + g.position.x) * 0.5f, f.y, (f.z + g.position.z) * 0.5f};
            w = 1.0f;
        } else {
            const QoVec& q = g.load ? *g.load : g.position;
            p = {(f.x + q.x) * 0.5f, f.y, (f.z + q.z) * 0.5f};
        }
        pull = true;
    }
    // The attractor is asked only when nothing else pulls, so it never competes with a state, a
    // partner or a target.
    if (!pull) {
        float aw = 0.0f;
        if (!Level_CameraAttractor(&f, &p, &aw)) {
            *focus = f;
            return;
        }
        w = aw;
    }
    // A weight above zero is used as it is, even beyond 1. Otherwise distances of 2 to f and 6 to
    // p give 2 / 8 = 0.25, which keeps the focus close to f.
    float k = w;
    if (k <= 0.0f) {
        // The point nearer the camera pulls harder; without an eye (or with
        // both points on it) the pull goes halfway.
        const float a = eye ? QoVecDistOnly(eye, &f) : 1.0f;
        const float b = eye ? QoVecDistOnly(eye, &p) : 1.0f;
        k = a + b > 0.0f ? a / (a + b) : 0.5f;
    }
    QoVecLerpTo(focus, &f, &p, &k);
}

void GameCam_AveragePlayerFocus(QoVec* out, const QoVec* eye) {
    if (!out)
        return;
    const bool all = GameCam_IncludeInactive || GameCam_BlendRequest > 0;
    QoVec sum = {};
    int32_t count = 0;
    for (GameObject* c : PlayerCharacters) {
        if (!c || (!all && !CameraFocus_isActive(c)))
            continue;
        QoVec p;
        GameCam_CharFocusPoint(c, &p, eye);
        sum.x += p.x;
        sum.y += p.y;
        sum.z += p.z;
        ++count;
    }
    // The check avoids dividing by zero; with nobody counted the sum is still zero.
    if (count > 0) {
        const float k = 1.0f / static_cast<float>(count);
        sum = {sum.x * k, sum.y * k, sum.z * k};
    }
    *out = sum;
}

// The stored pointers are only compared, never followed. Clearing them keeps a new object at an
// old address from passing for the same target.
void GameCam_ResetFocusTargets() {
    for (GameObject*& t : g_focusTargets)
        t = nullptr;
}

// ---- See-through ---------------------------------------------------------------------

namespace {

// The amount drops to zero at once instead of easing out, and the next test starts from "not
// hidden" with a full settle time ahead.
void SeeThrough_clear(GameObject* c) {
    c->renderFlags &= ~(kRenderFlagHiddenNow | kRenderFlagHidden);
    c->seeThroughTimer = 0.0f;
    c->seeThroughAmount = 0.0f;
}

// One true condition is enough to drop the outline state. The fade value counts only for types
// that carry the fade-outline flag.
bool SeeThrough_notTested(const GameObject* c) {
    return Fade_GetLevel() != 0.0f || c->vehicle || c->ctx.contextId == kCharStateDoomed ||
           c->ctx.contextId == kCharStateTeleport || c->hideTime > 0.0f ||
           ApiMenu_CurrentPageId() != -1 || c->partner || c->shadowIndex != 0 ||
           ((CharType_KindFlags(c->type) & kCharTypeFadeOutline) && c->fadeValue > 0.0f);
}

// A random point on the character: within its collision radius, raised by
// its scaled model height and its collision height.
QoVec SeeThrough_randomPoint(const GameObject* c) {
    // Each test picks a new point, so over several tests different parts of the body are tried. A
    // Rand16 value of 32768 gives half the radius.
    const float r = c->radius * static_cast<float>(Rand16()) * (1.0f / 65536.0f);
    const int pitch = Rand16();
    const int yaw = Rand16();
    const float cp = QoCosAng(pitch);
    QoVec p = c->pos;
    p.x += r * cp * QoSinAng(yaw);
    p.y += r * QoSinAng(pitch) + c->modelHeight * CharType_ModelScale(c->type) + c->collisionHeight;
    p.z += r * cp * QoCosAng(yaw);
    return p;
}

// The hidden-now bit of one test: a ray from the main camera's eye to a
// random point on the character hits something other than a see-through
// surface. A pushing character is never hidden by what it pushes.
bool SeeThrough_hiddenNow(GameObject* c) {
    const QoVec point = SeeThrough_randomPoint(c);
    const QoVec& eye = GameCam_Main.eye;
    const QoVec toEye = {eye.x - point.x, eye.y - point.y, eye.z - point.z};
    if (c->ctx.contextId == kCharStatePush || c->ctx.contextId == kCharStatePushSpinner ||
        c->ctx.contextId == kCharStatePushObstacle) {
        // The cast takes its displacement through a non-const pointer, so it gets a copy and toEye
        // stays intact for the second ray. This ray runs from the character toward the eye, and
        // the hit entity must be read before another cast replaces it.
        QoVec disp = toEye;
        if (WorldRayCast(&point, &disp, 0.0f, nullptr, 0, 0xFFFF) != kWorldRayMiss &&
            Gizmo_IsPushedBody(c, WorldRayCast_GetHitEntityAny()))
            return false;
    }
    QoVec disp = {-toEye.x, -toEye.y, -toEye.z};
    if (WorldRayCast(&eye, &disp, 0.0f, nullptr, 0, 0xFFFF, c->entity) == kWorldRayMiss)
        return false;
    return WorldRayCast_GetHitSurface() != kSurfaceSeeThrough;
}

void SeeThrough_update(GameObject* c, int32_t slot, int32_t frameCounter, uint32_t levelFlags) {
    if (SeeThrough_notTested(c)) {
        SeeThrough_clear(c);
        return;
    }
    // On frames without a test the old bit carries over and counts as unchanged, so the settle
    // timer keeps running. Slot 1, for example, is tested on frames 1, 3 and 5. The gizmo's
    // request comes after the builder's claim and therefore overrides it.
    const bool before = (c->renderFlags & kRenderFlagHiddenNow) != 0;
    bool now = before;
    if (CameraFocus_builderMode1() && Builder_ClaimsCharacter(c, slot))
        now = false;
    else if ((frameCounter & 1) == (slot & 1))
        now = SeeThrough_hiddenNow(c);
    if (Gizmo_StandingAsksSeeThrough(c) && (levelFlags & kLevelFlagGizmoOutline))
        now = true;
    c->renderFlags =
        now ? c->renderFlags | kRenderFlagHiddenNow : c->renderFlags & ~kRenderFlagHiddenNow;
    // Each flip restarts the timer, so brief changes never reach the settled bit, which holds its
    // old value meanwhile. At 60 frames per second a result must stand for about 18 frames.
    if (now == before) {
        c->seeThroughTimer = std::min(c->seeThroughTimer + GameFrameTime, kSeeThroughSettle);
        if (c->seeThroughTimer >= kSeeThroughSettle)
            c->renderFlags =
                now ? c->renderFlags | kRenderFlagHidden : c->renderFlags & ~kRenderFlagHidden;
    } else {
        c->seeThroughTimer = 0.0f;
    }
    // The amount follows the settled bit, not the latest test. A frame of 0.1 s allows a step of
    // 0.3, so a full change takes about a third of a second.
    const float goal = (c->renderFlags & kRenderFlagHidden) ? 1.0f : 0.0f;
    const float step = kSeeThroughRate * GameFrameTime;
    c->seeThroughAmount = SeekValue(c->seeThroughAmount, goal, step);
}

}  // namespace

bool GameCam_SeeThroughSkipped() {
    return GameHook_Inputs.driftSwitch && Builder_ModeWord() != 1 && GameHook_Inputs.levelHoldFlag;
}

void GameCam_UpdateSeeThrough() {
    // A skipped frame freezes the bits, timers and amounts; it doesn't clear them.
    if (GameCam_SeeThroughSkipped())
        return;
    const WorldInfo* world = WorldInfo_Current;
    const int32_t frameCounter = world ? world->frameCounter : 0;
    const uint32_t levelFlags = CameraFocus_levelFlags();
    for (int32_t slot = 0; slot < kPlayerSlots; ++slot) {
        GameObject* c = PlayerCharacters[slot];
        if (c && CameraFocus_isActive(c))
            SeeThrough_update(c, slot, frameCounter, levelFlags);
    }
}

void Char_SeeThroughAlpha(GameObject* c) {
    if (!c || GameCam_SeeThroughSkipped() || Fade_GetLevel() != 0.0f || !CameraFocus_isActive(c) ||
        c->ctx.contextId == kCharStateDrawLess)
        return;
    // From 2 seconds up the blink alpha is set on each call; below that, only in the upper half of
    // each 0.4 s. A hide time of 0.7 leaves 0.3 and sets it, while 0.5 leaves 0.1 and doesn't. The
    // return keeps the outline off during the blink, also in builder mode 1.
    if (c->hideTime > 0.0f) {
        if (!CameraFocus_builderMode1() &&
            (c->hideTime >= 2.0f || std::fmod(c->hideTime, 0.4f) >= 0.2f))
            c->blinkAlpha = 128;
        return;
    }
    if (c->seeThroughAmount > 0.0f && !(CameraFocus_levelFlags() & kLevelFlagNoOutline)) {
        // A pulse factor of 1 and an amount of 0.5 give 64.
        c->outlineAlpha = MarkerPulse_Factor() * 128.0f * c->seeThroughAmount;
    }
}

// ---- Lenses --------------------------------------------------------------------------------

constinit int32_t CameraLens_Shape = 0;

namespace {

// A focal length the formulas can use: 35 mm for none (0) or a nonsense one.
float CameraLens_focal(float f) { return f > 0.0f && std::isfinite(f) ? f : 35.0f; }

}  // namespace

float CameraLens_FovFromFocal(float focal) {
    // For 35 mm this is 2 * atan(0.363), about 0.70 radians or 40 degrees.
    return 2.0f * std::atan2(12.7f / CameraLens_focal(focal), 1.0f);
}

float CameraLens_FovFromLens(const CameraLens* lens) {
    if (!lens)
        return CameraLens_FovFromFocal(0.0f);
    const float f = CameraLens_focal(lens->focal);
    const float w = lens->filmWidth, h = lens->filmHeight, a = lens->aspect;
    const float r = QoGetAspectRatio();
    const bool byWidth = lens->fit >= 2;
    // With shape 0 and an aspect of 0.75 the limit is 1 / 0.75 = 1.33, so a screen ratio of 1.25
    // takes the screen fit and 1.78 doesn't. The test for a > 0 comes first to keep the division
    // valid.
    const bool screenFit =
        CameraLens_Shape == 2 || (CameraLens_Shape == 0 && a > 0.0f && r < 1.0f / a);
    // Here d is the focal length divided by the film size that counts for the chosen fit. A 35 mm
    // lens with film height 1 and aspect 0.75, fitted by height outside the screen fit, gives 35 /
    // 0.75 = 46.7 and about 0.53 radians. The checks below are written as negated comparisons so
    // that NaN falls back too.
    float denominator;
    float d;
    if (screenFit) {
        denominator = byWidth ? w : h;
        d = byWidth ? f / w : r * f / h;
    } else {
        denominator = byWidth ? a * r * w : a * h;
        d = f / denominator;
    }
    // A film or aspect without size leaves the focal length alone.
    if (!(denominator > 0.0f) || !(d > 0.0f) || !std::isfinite(d))
        return CameraLens_FovFromFocal(f);
    return 2.0f * std::atan2(12.7f / d, 1.0f);
}

// ---- Facing --------------------------------------------------------------------------------

bool Char_IsFacingWanted(const GameObject* c) {
    if (!c || !c->hasWantedHeading)
        return false;
    // The 16-bit wrap gives the shortest signed turn: heading 0x0100 against 0xFF00 is 0x0200, not
    // almost a full circle. A difference of exactly a quarter turn doesn't count as facing.
    const int16_t diff = static_cast<int16_t>(static_cast<uint16_t>(c->heading - c->targetHeading));
    bool facing = diff > -0x4000 && diff < 0x4000;
    CharStateRecord r;
    // The record's fields are read only after CharState_Record has succeeded, so the order of
    // these conditions matters.
    if (c->ctx.contextId == kCharStateTurn && CharState_Record(c, &r) && r.time > 0.8f)
        facing = !facing;
    else if (c->ctx.contextId == kCharStateFloat && CharState_Record(c, &r) && r.phase == 2 &&
             r.time < 0.8f)
        facing = !facing;
    return facing;
}

void CameraFocusResetForTests() {
    GameCam_FocusRequest = {0, nullptr, kFocusPivotStart};
    GameCam_ResetFocusTargets();
    CameraLens_Shape = 0;
}
