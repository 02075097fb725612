/*
 * Runs a queue of camera commands held in one global record. CamScript_Build turns a set of
 * arguments into commands, value commands first and the timed ones that use them after;
 * CamScript_Run then collects values up to the first timed command, works towards them over its
 * time and drops both together when it is done. The resulting eye and look-at point go to the
 * camera, while GameCam_ScriptedMove carries the start, release and end of the whole move.
 * Subtitles share the record and its totalTime, which CamScript_TickSubtitles carries on once the
 * queue is empty.
 */
#include "game/levels/CamPaths.h"

#include "davade/qofile/qogametext.h"
#include "davade/qomath/qovec.h"
#include "davade/qomath/qoxform.h"
#include "dovidaz/GUI/ApiText.h"
#include "game/ai/AIScriptSeams.h"
#include "game/flow/GameCamera.h"
#include "game/hud/HintSystem.h"
#include "game/maths/gamemaths.h"
#include "game/maths/gamepath.h"

#include <cmath>
#include <cstring>
#include <new>

// Null until CamScript_Create has placed it; the functions here that use the record do nothing
// while it is null.
CamScript* CamScript_Record = nullptr;
constinit GameCamScriptedMove GameCam_ScriptedMove = {};
// Non-zero makes CamScript_StartMove leave the mask of the scripted move as it is.
constinit uint8_t GameCam_MaskSwitch = 0;
constinit int32_t Game_PresentationState = 0;

namespace {

constexpr float kCamScriptPi = 3.14159265f;
// The angle lerp rate of the orbit mode (per second, frame scaled).
constexpr float kCamScriptAngleRate = 10.0f;
// How fast the eased look-at point follows the look-at target plus its
// offset (units per second, per axis).
constexpr float kCamScriptLookSeek = 20.0f;
constexpr float kCamScriptHoldForever = 1e9f;
// A blend just above zero, which keeps a move out of the zero-time branch of CamScript_Run.
constexpr float kCamScriptTinyBlend = 0.01f;

// The state a timed command works towards. The set flags mark the targets a
// command of this collection gave (an orbit mode recompute keeps those).
struct CamPathsTargets {
    float distance;
    bool distanceSet;
    int32_t angles[3];
    bool angleSet[3];
    float speeds[3];
    bool speedSet[3];
    QoVec focus;
    bool focusSet;
};

// The target is read through its pointer at each call, so the camera follows a point that moves,
// and that point must stay alive while it is set. Without a target the current look-at point is
// its own target, and the view stays where it is.
QoVec CamPaths_lookTargetPos(const CamScript* r) {
    return r->lookTarget ? *r->lookTarget : r->lookPoint;
}

// Distance and the two orbit angles that place the eye at `eye` around the
// eased look-at point (the direction from the eye to the look-at point:
// its pitch negated and its yaw turned by a half turn).
void CamPaths_anglesFromEye(CamScript* r, const QoVec* eye) {
    const QoVec dir = {r->lookPoint.x - eye->x, r->lookPoint.y - eye->y, r->lookPoint.z - eye->z};
    uint16_t pitch = 0, yaw = 0;
    DirToYawPitch(&dir, &pitch, &yaw);
    r->distance = std::sqrt(dir.x * dir.x + dir.y * dir.y + dir.z * dir.z);
    // Both angles wrap in 16 bits: a pitch of 0x1000 becomes 0xF000, and a yaw of 0xC000 becomes
    // 0x4000.
    r->angles[0] = uint16_t(-int32_t(pitch));
    r->angles[1] = uint16_t(yaw + 0x8000);
}

// The orbit eye: (0, 0, distance) turned about X by the first angle and
// about Y by the second, plus the eased look-at point.
QoVec CamPaths_orbitEye(const CamScript* r) {
    const QoVec back = {0.0f, 0.0f, r->distance};
    QoVec aboutX, turned;
    QoVecRotateX(&aboutX, &back, r->angles[0]);
    QoVecRotateY(&turned, &aboutX, r->angles[1]);
    return {turned.x + r->lookPoint.x, turned.y + r->lookPoint.y, turned.z + r->lookPoint.z};
}

// In mode 0 the orbit result is stored in focus, so focus holds the eye in all three modes and a
// later change of mode starts from where the eye is. This happens even without a camera. The
// matrices are built last, after the look-at and the roll are in place.
void CamPaths_placeEye(CamScript* r, GameCamera* camera) {
    if (r->mode == 0)
        r->focus = CamPaths_orbitEye(r);
    if (!camera)
        return;
    GameCam_SetLookAt(camera, &r->focus, &r->lookPoint);
    camera->roll = r->angles[2];
    GameCam_BuildMatrices(camera, false);
}

// The target angle of an angular speed held for `time` seconds, as a 16-bit
// turn; a product out of range (infinite or not a number) gives 0.
int32_t CamPaths_speedAngle(float speed, float time) {
    const float v = speed * time;
    if (!std::isfinite(v))
        return 0;
    // The remainder keeps the conversion to an integer in range. A speed of 40000 over 2 s gives
    // 80000, which becomes 14464.
    return int32_t(std::fmod(double(v), 65536.0));
}

// Drops the commands up to and including `last`.
void CamPaths_drop(CamScript* r, int32_t last) {
    const int32_t keep = r->commandCount - (last + 1);
    if (keep > 0)
        std::memmove(r->commands, r->commands + last + 1, size_t(keep) * sizeof(CamScriptCommand));
    r->commandCount = uint8_t(keep > 0 ? keep : 0);
    r->current = 0;
    r->stepTime = 0.0f;
}

// The eased look-at point moves towards the target plus the offset, the
// offset by its velocity.
void CamPaths_easeLook(CamScript* r, float frameTime) {
    r->lookOffset.x += r->lookOffsetVelocity.x * frameTime;
    r->lookOffset.y += r->lookOffsetVelocity.y * frameTime;
    r->lookOffset.z += r->lookOffsetVelocity.z * frameTime;
    const QoVec target = CamPaths_lookTargetPos(r);
    // At 60 frames a second this is a third of a unit per axis and frame, so a target that jumps
    // is caught up with gradually.
    const float step = kCamScriptLookSeek * frameTime;
    r->lookPoint.x = SeekValue(r->lookPoint.x, target.x + r->lookOffset.x, step);
    r->lookPoint.y = SeekValue(r->lookPoint.y, target.y + r->lookOffset.y, step);
    r->lookPoint.z = SeekValue(r->lookPoint.z, target.z + r->lookOffset.z, step);
}

// The state at eased fraction g.
void CamPaths_interpolate(CamScript* r, float g, float frameTime) {
    switch (r->mode) {
        case 0:
            for (int32_t k = 0; k < 3; ++k) {
                // The wanted angle is always measured from the latched start, not from the current
                // angle, so errors do not add up. The current angle then chases it at a limited
                // rate and can trail behind, while the distance below is set directly.
                const int32_t want =
                    r->startAngles[k] +
                    int32_t(g * float(AngleDiff16(r->startAngles[k], r->targetAngles[k])));
                r->angles[k] = uint16_t(AngleLerp16(r->angles[k], want, kCamScriptAngleRate));
            }
            r->distance = r->startDistance + g * (r->targetDistance - r->startDistance);
            break;
        case 1:
            r->focus.x += r->focusVelocity.x * frameTime;
            r->focus.y += r->focusVelocity.y * frameTime;
            r->focus.z += r->focusVelocity.z * frameTime;
            break;
        case 2:
            if (r->path)
                PathEvalAtFraction(r->path, g, &r->focus, nullptr, nullptr, 0);
            break;
    }
    CamPaths_easeLook(r, frameTime);
}

// Snaps the state to the targets (the end of a move).
void CamPaths_snap(CamScript* r) {
    r->distance = r->targetDistance;
    for (int32_t k = 0; k < 3; ++k)
        r->angles[k] = r->targetAngles[k];
    if (r->mode == 2 && r->path)
        PathEvalAtFraction(r->path, 1.0f, &r->focus, nullptr, nullptr, 0);
    r->lookOffset = {};
    r->lookOffsetVelocity = {};
    r->lookPoint = CamPaths_lookTargetPos(r);
}

// The end of a scripted move: the camera takes its end values.
void CamPaths_end(CamScript* r, GameCamera* camera) {
    CamPaths_placeEye(r, camera);
    GameCam_ScriptedMove.ended = 1;
    GameCam_ScriptedMove.modeValue = GameCam_ScriptedMove.endValue;
}

// Marks the move as released, which is separate from ended: a finished zero-time move sets only
// this, while CamPaths_end sets the other.
void CamPaths_release() { GameCam_ScriptedMove.released = 1; }

// Appends without the duplicate test (a timed command of the builder).
void CamPaths_append(int32_t type, float time) {
    CamScript* r = CamScript_Record;
    if (!r || r->commandCount >= kCamScriptCommands)
        return;
    r->commands[r->commandCount++] = CamScriptCommand{type, CamScriptArg::Float(time), {}, {}};
}

}  // namespace

// Floats, integers and pointers share one field of raw bits with no tag, so the command type alone
// tells which accessor fits. The 32-bit kinds leave the upper half zero; Int(-1) stores 0xFFFFFFFF
// and AsInt gives -1 back.
CamScriptArg CamScriptArg::Float(float value) {
    uint32_t w;
    std::memcpy(&w, &value, sizeof(w));
    return CamScriptArg{w};
}
CamScriptArg CamScriptArg::Int(int32_t value) { return CamScriptArg{uint32_t(value)}; }
CamScriptArg CamScriptArg::Ptr(const void* pointer) {
    return CamScriptArg{uint64_t(reinterpret_cast<uintptr_t>(pointer))};
}
float CamScriptArg::AsFloat() const {
    const uint32_t w = uint32_t(bits);
    float f;
    std::memcpy(&f, &w, sizeof(f));
    return f;
}
int32_t CamScriptArg::AsInt() const { return int32_t(uint32_t(bits)); }
const void* CamScriptArg::AsPtr() const { return reinterpret_cast<const void*>(uintptr_t(bits)); }

// The record lives in the caller's region and is not freed here. The start is rounded up to 16
// bytes, so a cursor at 0x1004 places it at 0x1010.
CamScript* CamScript_Create(uintptr_t* cursor, uintptr_t end) {
    if (!cursor)
        return nullptr;
    const uintptr_t at = (*cursor + 15) & ~uintptr_t(15);
    // The first test catches a round-up that wraps past the top of the address range. On failure
    // the cursor has not moved and the previous record stays in use.
    if (at < *cursor || at > end || end - at < sizeof(CamScript))
        return nullptr;
    *cursor = at + sizeof(CamScript);
    CamScript_Record = new (reinterpret_cast<void*>(at)) CamScript{};
    return CamScript_Record;
}

void CamScript_Clear() {
    if (CamScript_Record)
        *CamScript_Record = CamScript{};
}

void CamScript_SetEnabled(int32_t on) {
    if (!CamScript_Record)
        return;
    if (on)
        CamScript_Record->flags |= kCamScriptEnabled;
    else
        CamScript_Record->flags &= uint16_t(~kCamScriptEnabled);
}

int32_t CamScript_IsEnabled() {
    return CamScript_Record && (CamScript_Record->flags & kCamScriptEnabled) ? 1 : 0;
}

// Returns 1 when the command was queued and 0 when the queue is full or the command would repeat a
// value already set.
int32_t CamScript_AddCommand(int32_t type, CamScriptArg a, CamScriptArg b, CamScriptArg c) {
    CamScript* r = CamScript_Record;
    if (!r || r->commandCount >= kCamScriptCommands)
        return 0;
    // Only a focus uses three arguments; clearing the others keeps stray values from defeating the
    // comparison below.
    if (type != kCamCmdFocus)
        b = c = CamScriptArg{};
    // Types above kCamCmdHold are compared with the latest queued command of the same type only.
    // Look-at A, then B, then A again queues all three, since A differs from B; A followed
    // directly by A queues one. Types up to kCamCmdHold skip the test, because two equal holds in
    // a row must both run.
    if (type > kCamCmdHold) {
        for (int32_t i = r->commandCount - 1; i >= 0; --i) {
            const CamScriptCommand& old = r->commands[i];
            if (old.type != type)
                continue;
            if (old.a == a && old.b == b && old.c == c)
                return 0;
            break;
        }
    }
    r->commands[r->commandCount++] = CamScriptCommand{type, a, b, c};
    return 1;
}

// Each curve maps 0 to 0 and 1 to 1. At f = 0.25 easing 1 gives about 0.08 (slow start), 2 gives
// 0.15 (slow at both ends), 3 gives 0.38 (slow end) and 4 gives 0.35, as it slows down around the
// middle instead. Other values are linear.
float CamScript_Ease(int32_t easing, float f) {
    switch (easing) {
        case 1:
            return 1.0f - std::cos(0.5f * kCamScriptPi * f);
        case 2:
            return 1.0f - (std::cos(kCamScriptPi * f) + 1.0f) * 0.5f;
        case 3:
            return std::sin(0.5f * kCamScriptPi * f);
        case 4:
            if (f < 0.5f)
                return std::sin(kCamScriptPi * f) * 0.5f;
            if (f > 0.5f)
                return 0.5f + (1.0f - std::cos(kCamScriptPi * (f - 0.5f))) * 0.5f;
            return 0.5f;
        default:
            return f;
    }
}

void CamScript_StartMove(const void* target, float a, float hold, float b, float endValue,
                         int32_t flag, uint32_t mask) {
    CamScript_SetEnabled(0);
    GameCamScriptedMove& m = GameCam_ScriptedMove;
    m.target = target;
    m.a = a;
    m.hold = hold;
    m.b = b;
    m.endValue = endValue;
    m.flag = flag;
    if (GameCam_MaskSwitch == 0)
        m.mask = mask;
    // Both marks are cleared before the test at the end, which may set released again at once for
    // a move without any time in a or b.
    m.released = 0;
    m.ended = 0;
    Hint_Dismiss();
    if (flag && a == 0.0f && b <= 0.0f)
        m.modeValue = 1.0f;
    if (a <= 0.0f && b <= 0.0f)
        CamPaths_release();
}

// The record is cleared first, so whatever a caller wants in it has to be written after this call.
// The points are copied into pointTarget, but a follow flag also keeps the caller's pointer, which
// must then outlive the move.
void CamScript_StartMoveAt(const QoVec* eye, const QoVec* lookAt, int32_t kind, float a, float hold,
                           float b, float endValue, int32_t followLook, int32_t followEye,
                           int32_t flag) {
    CamScript_Clear();
    GameCamScriptedMove& m = GameCam_ScriptedMove;
    m.pointTarget.kind = kind;
    m.pointTarget.eye = eye ? *eye : QoVec{};
    m.pointTarget.lookAt = lookAt ? *lookAt : QoVec{};
    CamScript_StartMove(&m.pointTarget, a, hold, b, endValue, flag, 0);
    m.followLook = followLook ? lookAt : nullptr;
    m.followEye = followEye ? eye : nullptr;
}

// One call handles at most one timed command; the next one starts on the following call with its
// step time at zero, and any time left over is not carried across.
void CamScript_Run(GameCamera* camera, float frameTime) {
    CamScript* r = CamScript_Record;
    if (!r || r->commandCount == 0)
        return;
    // A negative frame time, or one that is not a number, counts as zero.
    if (!(frameTime >= 0.0f))
        frameTime = 0.0f;
    // True only until the front timed command has latched its values. The current flag is needed
    // as well as the time, because a frame time of zero leaves stepTime at 0 after the latch.
    const bool first = r->stepTime == 0.0f && !r->current;
    CamPathsTargets t = {};
    // Starting from the present state means that a value no command gives keeps its current
    // setting.
    t.distance = first ? r->distance : r->targetDistance;
    for (int32_t k = 0; k < 3; ++k)
        t.angles[k] = first ? r->angles[k] : r->targetAngles[k];
    t.focus = r->focus;
    // The collection: value commands up to the first timed one.
    int32_t timed = -1;
    // Value commands stay queued in front of their timed command and are read again each frame
    // until both are dropped. Mode, easing, look-at and path go straight into the record; the
    // others wait in t.
    for (int32_t i = 0; i < r->commandCount && timed < 0; ++i) {
        const CamScriptCommand& c = r->commands[i];
        switch (c.type) {
            // The halt is not dropped, so the queue stays blocked here on every later call until
            // the record is cleared.
            case kCamCmdHalt:
                return;
            case kCamCmdMode: {
                const int32_t mode = c.a.AsInt();
                r->mode = uint8_t(mode >= 0 && mode <= 2 ? mode : 0);
                // Entering the orbit takes distance and angles from the present eye, so the camera
                // does not jump. Values that commands before this one gave are kept, and later
                // ones overwrite the result anyway.
                if (r->mode == 0 && first) {
                    const QoVec eye = r->focus;
                    CamPaths_anglesFromEye(r, &eye);
                    if (!t.distanceSet)
                        t.distance = r->distance;
                    for (int32_t k = 0; k < 2; ++k)
                        if (!t.angleSet[k])
                            t.angles[k] = r->angles[k];
                }
                break;
            }
            case kCamCmdEasing: {
                const int32_t easing = c.a.AsInt();
                r->easing = uint8_t(easing >= 0 && easing <= 4 ? easing : 0);
                break;
            }
            case kCamCmdLookAt:
                r->lookTarget = static_cast<const QoVec*>(c.a.AsPtr());
                break;
            case kCamCmdDistance:
                t.distance = c.a.AsFloat();
                t.distanceSet = true;
                break;
            case kCamCmdAngle1:
            case kCamCmdAngle2:
            case kCamCmdAngle3:
                t.angles[c.type - kCamCmdAngle1] = uint16_t(c.a.AsInt());
                t.angleSet[c.type - kCamCmdAngle1] = true;
                t.speedSet[c.type - kCamCmdAngle1] = false;
                break;
            case kCamCmdSpeed1:
            case kCamCmdSpeed2:
            case kCamCmdSpeed3:
                t.speeds[c.type - kCamCmdSpeed1] = c.a.AsFloat();
                // An angle and a speed for the same axis replace each other, the later one
                // winning. A speed also sets angleSet, so that a mode command after it leaves the
                // axis alone.
                t.speedSet[c.type - kCamCmdSpeed1] = true;
                t.angleSet[c.type - kCamCmdSpeed1] = true;
                break;
            case kCamCmdFocus:
                t.focus = {c.a.AsFloat(), c.b.AsFloat(), c.c.AsFloat()};
                t.focusSet = true;
                break;
            case kCamCmdPath:
                r->path = static_cast<const PointPath*>(c.a.AsPtr());
                break;
            case kCamCmdWaitTakeCam:
            case kCamCmdStep:
            case kCamCmdWaitEnd:
            case kCamCmdMove:
            case kCamCmdHold:
                timed = i;
                break;
            default:
                // Unknown: skipped, and nothing more this frame.
                CamPaths_drop(r, i);
                return;
        }
    }
    // With value commands alone nothing moves; they wait until a timed command is queued behind
    // them.
    if (timed < 0)
        return;
    const int32_t type = r->commands[timed].type;
    float time = r->commands[timed].a.AsFloat();
    if (!(time >= 0.0f))
        time = 0.0f;
    // A step ignores its argument and takes effect within this call.
    if (type == kCamCmdStep)
        time = 0.0f;

    // Start and target are fixed once per timed command, so the interpolation runs between steady
    // ends.
    if (first) {
        r->targetDistance = t.distance;
        for (int32_t k = 0; k < 3; ++k)
            r->targetAngles[k] =
                uint16_t(t.speedSet[k] ? CamPaths_speedAngle(t.speeds[k], time) : t.angles[k]);
        r->startDistance = r->distance;
        for (int32_t k = 0; k < 3; ++k)
            r->startAngles[k] = r->angles[k];
        r->current = 1;
        // A hold makes the present state its own target, overriding the distance and angles
        // collected, and stops the glide of the look-at point and focus.
        if (type == kCamCmdHold) {
            r->targetDistance = r->distance;
            for (int32_t k = 0; k < 3; ++k)
                r->targetAngles[k] = r->angles[k];
            r->lookOffsetVelocity = {};
            r->focusVelocity = {};
            r->lookOffset = {};
        } else if (type == kCamCmdMove && time > 0.0f) {
            // The look-at point glides from where it looks now to the new
            // target: the offset starts at the difference and runs to zero.
            const QoVec now = r->lookPoint;
            const QoVec want = CamPaths_lookTargetPos(r);
            // With the view at x = 10, a new target at x = 4 and 2 s to go, the offset starts at 6
            // and changes by -3 a second: after 1 s the aim is x = 7, and after 2 s it is the
            // target.
            r->lookOffset = {now.x - want.x, now.y - want.y, now.z - want.z};
            r->lookOffsetVelocity = {-r->lookOffset.x / time, -r->lookOffset.y / time,
                                     -r->lookOffset.z / time};
            r->focusVelocity =
                t.focusSet ? QoVec{(t.focus.x - r->focus.x) / time, (t.focus.y - r->focus.y) / time,
                                   (t.focus.z - r->focus.z) / time}
                           : QoVec{};
        }
    }

    r->totalTime += frameTime;
    // The limit on the whole script goes before any single command: the values of the current one
    // are taken at once, the rest of the queue is dropped and the move ends. A duration of 0 means
    // no limit.
    if (r->duration > 0.0f && r->totalTime > r->duration) {
        if (t.focusSet)
            r->focus = t.focus;
        CamPaths_snap(r);
        CamPaths_drop(r, r->commandCount - 1);
        CamPaths_end(r, camera);
        return;
    }

    switch (type) {
        case kCamCmdWaitTakeCam:
        case kCamCmdWaitEnd:
            r->stepTime += frameTime;
            if (r->stepTime < time)
                return;
            // After this wait the record takes over the eye of the real camera, so the next
            // command starts from what is on screen. The look-at point is set first because the
            // angles are measured from it.
            if (type == kCamCmdWaitTakeCam) {
                if (camera) {
                    r->lookPoint = CamPaths_lookTargetPos(r);
                    CamPaths_anglesFromEye(r, &camera->eye);
                    r->focus = camera->eye;
                }
                CamPaths_drop(r, timed);
            } else {
                CamPaths_drop(r, timed);
                CamPaths_end(r, camera);
            }
            return;
        default:
            break;
    }

    // Types 2, 4 and 5.
    if (time <= 0.0f) {
        if (t.focusSet)
            r->focus = t.focus;
        CamPaths_snap(r);
        CamPaths_drop(r, timed);
        CamPaths_placeEye(r, camera);
        // Only a move releases the scripted move here; a step or a hold without time does not.
        if (type == kCamCmdMove)
            CamPaths_release();
        return;
    }
    r->stepTime += frameTime;
    // The fraction is held at 1 on the last frame, so the curve gets its end value before the
    // command is dropped.
    const float fraction = r->stepTime >= time ? 1.0f : r->stepTime / time;
    CamPaths_interpolate(r, CamScript_Ease(r->easing, fraction), frameTime);
    CamPaths_placeEye(r, camera);
    if (r->stepTime >= time)
        CamPaths_drop(r, timed);
}

// Can be called again without kCamBuildStart to append a further section to the queue.
void CamScript_Build(const CamScriptBuildArgs* args) {
    CamScript* r = CamScript_Record;
    if (!args || !r)
        return;
    const uint32_t f = args->flags;
    r->caller = args->caller;
    if (f & kCamBuildStart) {
        if ((f & kCamBuildLookAt) && args->lookAt) {
            // The eye followed is the record's own focus (the argument may
            // not outlive this call).
            const QoVec eye = args->focus;
            CamScript_StartMoveAt(&eye, args->lookAt, args->kind, args->t1, kCamScriptHoldForever,
                                  args->t2, args->endValue, 1, 0, 0);
            GameCam_ScriptedMove.followEye = &r->focus;
        } else
            CamScript_StartMove(nullptr, args->t1, kCamScriptHoldForever, args->t2, args->endValue,
                                0, 0);
        // Needed again: CamScript_StartMoveAt cleared the record, and the caller value with it.
        r->caller = args->caller;
        // Without a look-at the target points at the record's own look-at point, so the easing
        // finds nothing to catch up with.
        r->lookTarget = args->lookAt ? args->lookAt : &r->lookPoint;
        r->lookOffset = {};
        r->lookPoint = args->lookAt ? *args->lookAt : QoVec{};
        r->focus = args->focus;
        r->duration = args->total;
        // Queued before the value commands below, so that these belong to the move after the wait
        // and not to the wait.
        CamPaths_append(kCamCmdWaitTakeCam, args->t2);
    }
    if (f & kCamBuildLookAt)
        CamScript_AddCommand(kCamCmdLookAt, CamScriptArg::Ptr(args->lookAt));
    // At most one of focus, path and distance is queued, in this order of preference.
    if (f & kCamBuildFocus)
        CamScript_AddCommand(kCamCmdFocus, CamScriptArg::Float(args->focus.x),
                             CamScriptArg::Float(args->focus.y),
                             CamScriptArg::Float(args->focus.z));
    else if (f & kCamBuildPath)
        CamScript_AddCommand(kCamCmdPath, CamScriptArg::Ptr(args->path));
    else if (f & kCamBuildDistance)
        CamScript_AddCommand(kCamCmdDistance, CamScriptArg::Float(args->distance));
    const uint32_t speeds[3] = {kCamBuildSpeed1, kCamBuildSpeed2, kCamBuildSpeed3};
    const uint32_t angles[3] = {kCamBuildAngle1, kCamBuildAngle2, kCamBuildAngle3};
    for (int32_t k = 0; k < 3; ++k) {
        // A speed wins over an angle for the same axis. Both come from the same argument slot,
        // whose bits are later read as a float for a speed and as an integer for an angle.
        if (f & speeds[k])
            CamScript_AddCommand(kCamCmdSpeed1 + k, args->angles[k]);
        else if (f & angles[k])
            CamScript_AddCommand(kCamCmdAngle1 + k, args->angles[k]);
    }
    if (args->mode != -1)
        CamScript_AddCommand(kCamCmdMode, CamScriptArg::Int(args->mode));
    if (args->easing != -1)
        CamScript_AddCommand(kCamCmdEasing, CamScriptArg::Int(args->easing));

    float t = (f & 0x1C00) ? args->blend : 0.0f;
    // With a time of exactly 0 the move would snap and release the scripted move at once; the tiny
    // blend makes it take the interpolated route instead.
    if ((f & kCamBuildDistance) && (f & kCamBuildAngle2) && args->t2 > 0.0f && t == 0.0f)
        t = kCamScriptTinyBlend;
    const bool p = (f & 0x1C00) && !(f & kCamBuildBlendA);
    const bool q = !(f & kCamBuildBlendB);
    const float hold = args->hold;
    // The two tests choose the timed part: p alone gives a hold, q alone a move, neither a move
    // followed by the rest of the hold, and both nothing. With blend 0.5 and hold 2, the third
    // case queues a move of 0.5 and a hold of 1.5.
    if (p && !q) {
        CamPaths_append(kCamCmdHold, hold);
    } else if (q && !p) {
        CamPaths_append(kCamCmdMove, t);
    } else if (!p && !q) {
        CamPaths_append(kCamCmdMove, t);
        if (t < hold)
            CamPaths_append(kCamCmdHold, hold - t);
    }
    // The closing wait is t3 less the time the commands above already take. In that third case
    // with t3 = 5 it is 5 - 2 = 3, so move, hold and wait add up to 5. A negative rest becomes 0
    // and ends the script without a wait.
    if (f & kCamBuildEnd) {
        float c;
        if (p && q)
            c = args->t3;
        else if (p)
            c = args->t3 - hold;
        else if (!q && t < hold)
            c = args->t3 - hold;
        else
            c = args->t3 - t;
        CamPaths_append(kCamCmdWaitEnd, c > 0.0f ? c : 0.0f);
    }
    GameCam_ScriptedMove.endHold = args->endValue;
}

void CamScript_AddSubtitle(const CamScriptSubtitleSpec* spec) {
    CamScript* r = CamScript_Record;
    if (!r || !spec || spec->textId == -1 || r->subtitleCount >= kCamScriptSubtitles)
        return;
    CamScriptSubtitle& s = r->subtitles[r->subtitleCount++];
    s.textId = spec->textId;
    s.text = spec->text ? spec->text : g_zuboapiText.GetText(spec->textId);
    std::memcpy(s.colour, spec->colour, sizeof(s.colour));
    s.scale = spec->scale;
    // A relative time counts from the present clock: a start of 1 given at totalTime 3 is stored
    // as 4. Start and end are flagged separately.
    s.start = spec->start + ((spec->flags & kCamSubtitleRelativeStart) ? r->totalTime : 0.0f);
    s.end = spec->end + ((spec->flags & kCamSubtitleRelativeEnd) ? r->totalTime : 0.0f);
    s.x = spec->x;
    s.y = spec->y;
    s.width = spec->width;
    s.height = spec->height;
    s.printFlags = spec->printFlags;
    s.fade = spec->fade;
}

// Fades in and out over the same time, taking the smaller of the two. With start 2, end 6 and fade
// 1 it gives 0.25 at 2.25, 1 at 4 and 0.5 at 5.5. A subtitle shorter than two fades does not reach
// 1.
float CamScript_SubtitleAlpha(const CamScriptSubtitle* s, float totalTime) {
    if (!s || totalTime < s->start || totalTime > s->end)
        return 0.0f;
    if (!(s->fade > 0.0f))
        return 1.0f;
    float k = 1.0f;
    const float in = (totalTime - s->start) / s->fade;
    const float out = (s->end - totalTime) / s->fade;
    if (in < k)
        k = in;
    if (out < k)
        k = out;
    return k < 0.0f ? 0.0f : k;
}

void CamScript_DrawSubtitles() {
    const CamScript* r = CamScript_Record;
    if (!r)
        return;
    for (int32_t i = 0; i < r->subtitleCount && i < kCamScriptSubtitles; ++i) {
        const CamScriptSubtitle& s = r->subtitles[i];
        const float k = CamScript_SubtitleAlpha(&s, r->totalTime);
        if (!(k > 0.0f) || !s.text)
            continue;
        // Scale is in 128ths, so 64 is half size; 0 means normal size.
        const float scale = s.scale ? float(s.scale) / 128.0f : 1.0f;
        ApiText_PrintWrapped(s.text, s.x, s.y, 0.0f, scale, scale, 0, 0, s.colour[0], s.colour[1],
                             s.colour[2], s.width, int32_t(s.printFlags), nullptr, 0,
                             uint8_t(float(s.colour[3]) * k), 0);
    }
}

// CamScript_Run returns early on an empty queue and no longer advances totalTime, so the clock is
// carried on here for subtitles that outlast the commands.
void CamScript_TickSubtitles(float frameTime) {
    CamScript* r = CamScript_Record;
    if (!r || r->commandCount > 0 || r->subtitleCount == 0 || !(frameTime > 0.0f))
        return;
    r->totalTime += frameTime;
    // Entries are not removed one by one: the list empties, and the clock goes back to 0, only
    // when the last of them has ended.
    for (int32_t i = 0; i < r->subtitleCount && i < kCamScriptSubtitles; ++i)
        if (!(r->totalTime > r->subtitles[i].end))
            return;
    r->subtitleCount = 0;
    r->totalTime = 0.0f;
}

bool Game_IsCameraScripted() { return Game_PresentationState == 4 || Game_CameraOverride != 0; }

void CamPathsResetForTests() {
    // The record is only forgotten; its memory belongs to the region given to CamScript_Create.
    CamScript_Record = nullptr;
    GameCam_ScriptedMove = {};
    GameCam_MaskSwitch = 0;
    Game_PresentationState = 0;
}
