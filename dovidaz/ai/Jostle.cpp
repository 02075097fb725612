// The avoidance pass: creatures push each other's avoidance targets apart
// by priority, then every avoidance target that lies inside an obstacle (a
// cylinder, an ellipse or a box) is moved to the obstacle's edge, round it
// on a side the creature holds for a while. Obstacles are the level's own
// records and a pool of temporary ones that live for one pass.
//
// Angles are 16-bit units; the angle of a horizontal vector (x, z) is
// QoATan2Ang(x, z), so 0 points along +z and 0x4000 along +x. A vector in
// an obstacle's frame is turned into the world by the obstacle's yaw.
#include "dovidaz/ai/AIFlock.h"

#include "davade/qo3d/qoinsthandle.h"
#include "davade/qomath/qoangle.h"
#include "davade/qomath/qoxform.h"
#include "dovidaz/ai/AICritter.h"
#include "dovidaz/ai/AIPlugs.h"
#include "dovidaz/ai/AISys.h"

#include <climits>
#include <cstring>

namespace {

AIObstacle g_jostlePool[kAIObstaclePool] = {};

// Body flag words the pass reads.
constexpr uint32_t kJostleNoPush = 0x100;
constexpr uint32_t kJostleIgnoreObstacles = 0x40100;
constexpr uint32_t kJostleAvoiding = 0x80000;
// Ten degrees: below this angle to the steering target the slide step shrinks.
constexpr int32_t kJostleSlowAngle = 1820;

AIObstacle* JostleTake(const VuVec& point, float radius, uint8_t flags) {
    for (AIObstacle& o : g_jostlePool) {
        if (o.inUse)
            continue;
        std::memset(&o, 0, sizeof(o));
        o.inUse = 1;
        o.flags = flags;
        o.shape = kAIObstacleCylinder;
        const float h = AIObstacle_GetHalfHeight();
        AIObstacle_Set(&o, point, radius, h, h);
        return &o;
    }
    return nullptr;
}

bool JostleHeightsOverlap(float bottomA, float topA, float bottomB, float topB) {
    return bottomA <= topB && bottomB <= topA;
}

// World vector of (x, z) given in a frame turned by `yaw`.
void JostleToWorld(int32_t yaw, float x, float z, float* wx, float* wz) {
    const QoVec v{x, 0.0f, z};
    QoVec w;
    QoVecRotateY(&w, &v, yaw);
    *wx = w.x;
    *wz = w.z;
}

// The frame's vector of the world vector (x, z). Written out: QoSinAng(-yaw)
// is not always -QoSinAng(yaw) to the last bit, so QoVecRotateY(-yaw) would
// not give the same values.
void JostleToLocal(int32_t yaw, float x, float z, float* lx, float* lz) {
    const float s = QoSinAng(yaw);
    const float c = QoCosAng(yaw);
    *lx = x * c - z * s;
    *lz = x * s + z * c;
}

// The side to pass the obstacle on: +1 towards growing angles, -1 the
// other way. Also hands back g, the angle from the creature to the
// steering target as seen from the obstacle.
int32_t JostleChooseSide(AICreature* c, const AIObstacle* o, int32_t* gOut) {
    const int32_t a = QoATan2Ang(c->position.x - o->position.x, c->position.z - o->position.z);
    const int32_t b =
        QoATan2Ang(c->steerTarget.x - o->position.x, c->steerTarget.z - o->position.z);
    const int32_t g = QoAngleDiff(b, a);
    *gOut = g;
    if (c->sideHoldTimer > 0.0f) {
        if (c->sideHoldTimer < 1.0f) {
            const float stuck = c->body ? c->body->stuckTime : 0.0f;
            const bool blocked = (c->moveFlags & 0x2) && !(c->moveFlags & 0x1);
            if (stuck > 1.0f || blocked) {
                c->aiFlags ^= kAIFlagSide;
                c->sideHoldTimer = 1.0f + 1.0f;
            }
        }
    } else if (g >= 1) {
        c->aiFlags |= kAIFlagSide;
    } else {
        c->aiFlags &= ~kAIFlagSide;
    }
    if (!(o->flags & kAIObstacleNoHold) && c->sideHoldTimer < 1.0f)
        c->sideHoldTimer = 1.0f;
    return (c->aiFlags & kAIFlagSide) ? 1 : -1;
}

// The one-unit slide along the edge, shortened when the steering target
// is nearly in line (|g| below ten degrees).
float JostleSlideStep(int32_t g) {
    const int32_t ag = g < 0 ? -g : g;
    return ag < kJostleSlowAngle ? float(ag) / float(kJostleSlowAngle) : 1.0f;
}

void JostleCylinder(AICreature* c, const AIObstacle* o, float r) {
    const float dx = c->avoidTarget.x - o->position.x;
    const float dz = c->avoidTarget.z - o->position.z;
    if (dx * dx + dz * dz >= r * r)
        return;
    c->body->flags |= kJostleAvoiding;
    if (o->flags & kAIObstacleFlagOnly)
        return;
    int32_t g = 0;
    const int32_t side = JostleChooseSide(c, o, &g);
    const int32_t a = QoATan2Ang(c->position.x - o->position.x, c->position.z - o->position.z);
    // An arc of 0.1 round the circle, no further than the steering target.
    int32_t turn = QoFtoI(0.1f / r * kQoRadToAng);
    if (turn > 0x8000)
        turn = 0x8000;
    if ((g > 0) == (side > 0) && g != 0) {
        const int32_t ag = g < 0 ? -g : g;
        if (ag < turn)
            turn = ag;
    }
    const int32_t angle = a + side * turn;
    c->avoidTarget.x = o->position.x + r * QoSinAng(angle);
    c->avoidTarget.z = o->position.z + r * QoCosAng(angle);
    c->avoidTarget.y = c->steerTarget.y;
}

void JostleEllipse(AICreature* c, const AIObstacle* o, float) {
    const float ex = o->halfX + c->moveRadius;
    const float ez = o->halfZ + c->moveRadius;
    if (!(ex > 0.0f) || !(ez > 0.0f))
        return;
    float tx = 0.0f;
    float tz = 0.0f;
    JostleToLocal(o->yaw, c->avoidTarget.x - o->position.x, c->avoidTarget.z - o->position.z, &tx,
                  &tz);
    const float u = tx / ex;
    const float w = tz / ez;
    if (u * u + w * w >= 1.0f)
        return;
    c->body->flags |= kJostleAvoiding;
    if (o->flags & kAIObstacleFlagOnly)
        return;
    int32_t g = 0;
    const float side = float(JostleChooseSide(c, o, &g));
    float cx = 0.0f;
    float cz = 0.0f;
    JostleToLocal(o->yaw, c->position.x - o->position.x, c->position.z - o->position.z, &cx, &cz);
    // In the frame where the ellipse is the unit circle.
    const int32_t theta = QoATan2Ang(cx / ex, cz / ez);
    const float s = QoSinAng(theta);
    const float co = QoCosAng(theta);
    float px = ex * s;
    float pz = ez * co;
    float dx = ex * co;  // tangent towards growing angles
    float dz = -ez * s;
    const float len = QoSqrt(dx * dx + dz * dz);
    if (len > 0.0f) {
        const float step = side * JostleSlideStep(g) / len;
        px += dx * step;
        pz += dz * step;
    }
    float wx = 0.0f;
    float wz = 0.0f;
    JostleToWorld(o->yaw, px, pz, &wx, &wz);
    c->avoidTarget.x = o->position.x + wx;
    c->avoidTarget.z = o->position.z + wz;
}

void JostleBox(AICreature* c, const AIObstacle* o, float) {
    const float ex = o->halfX + c->moveRadius;
    const float ez = o->halfZ + c->moveRadius;
    float tx = 0.0f;
    float tz = 0.0f;
    JostleToLocal(o->yaw, c->avoidTarget.x - o->position.x, c->avoidTarget.z - o->position.z, &tx,
                  &tz);
    if (!(tx > -ex && tx < ex && tz > -ez && tz < ez))
        return;
    c->body->flags |= kJostleAvoiding;
    if (o->flags & kAIObstacleFlagOnly)
        return;
    int32_t g = 0;
    const float step = float(JostleChooseSide(c, o, &g)) * JostleSlideStep(g);
    float cx = 0.0f;
    float cz = 0.0f;
    JostleToLocal(o->yaw, c->position.x - o->position.x, c->position.z - o->position.z, &cx, &cz);
    // The face the creature stands before: its angle against the corner's.
    const int32_t theta = QoATan2Ang(cx, cz);
    const int32_t corner = QoATan2Ang(ex, ez);
    const int32_t absTheta = theta < 0 ? -theta : theta;
    if (absTheta <= corner) {  // +z face; growing angles run towards +x
        tz = ez;
        tx += step;
    } else if (absTheta >= 0x8000 - corner) {  // -z face; towards -x
        tz = -ez;
        tx -= step;
    } else if (theta > 0) {  // +x face; towards -z
        tx = ex;
        tz -= step;
    } else {  // -x face; towards +z
        tx = -ex;
        tz += step;
    }
    float wx = 0.0f;
    float wz = 0.0f;
    JostleToWorld(o->yaw, tx, tz, &wx, &wz);
    c->avoidTarget.x = o->position.x + wx;
    c->avoidTarget.z = o->position.z + wz;
}

using JostleHandler = void (*)(AICreature* c, const AIObstacle* o, float r);
constexpr JostleHandler kJostleHandlers[3] = {JostleCylinder, JostleEllipse, JostleBox};

// An obstacle counts when it is in use and its object, if any, is shown.
bool JostleActive(const AIObstacle& o) {
    if (!o.inUse)
        return false;
    if (o.hasObject && o.object && !QoSpecialIsVisible(static_cast<const QoHSpecial*>(o.object)))
        return false;
    return true;
}

bool JostleIsTarget(const AICreature* c, const AICreature* other) {
    return c->goalObject && (c->goalObject == other->body || c->goalObject->creature == other);
}

// Pushes `pushed` (index i in the creature list) away from `pusher`.
void JostlePush(AICreature* pushed, AICreature* pusher, int32_t i, const uint8_t* pairAllowance,
                float d) {
    if (JostleIsTarget(pushed, pusher) || (pushed->body->flags & kJostleNoPush) ||
        (pairAllowance && pairAllowance[i]))
        return;
    if (!(pushed->lastPushPriority < pusher->priority))
        return;
    pushed->lastPushPriority = pusher->priority;
    QoVec apart;
    const float dist = QoVecDistXZ(&pushed->avoidTarget, &pusher->avoidTarget, &apart);
    float dx = apart.x;
    float dz = apart.z;
    if (!(dist < d))
        return;
    if (dist > 0.0f) {
        dx /= dist;
        dz /= dist;
    } else {  // on top of each other: any way out will do
        dx = 1.0f;
        dz = 0.0f;
    }
    pushed->avoidTarget.x += dx * (d - dist);
    pushed->avoidTarget.z += dz * (d - dist);
}

void JostleShareSide(AICreature* a, AICreature* b) {
    auto take = [](AICreature* to, const AICreature* from) {
        to->sideHoldTimer = from->sideHoldTimer;
        to->aiFlags = (to->aiFlags & ~kAIFlagSide) | (from->aiFlags & kAIFlagSide);
    };
    const float ta = a->sideHoldTimer;
    const float tb = b->sideHoldTimer;
    if (ta > 1.0f && tb > 1.0f) {
        if (ta < tb)
            take(a, b);
        else if (tb < ta)
            take(b, a);
    } else if (ta > 1.0f || tb > 1.0f) {
        if (ta > 1.0f)
            take(b, a);
        else
            take(a, b);
    } else if ((ta > 0.0f) != (tb > 0.0f)) {
        if (ta > 0.0f)
            take(b, a);
        else
            take(a, b);
    }
}

}  // namespace

AIObstacle* AIObstacle_Add(const VuVec& point, float radius) {
    return JostleTake(point, radius, kAIObstaclePoint | kAIObstacleTemporary);
}

AIObstacle* AIObstacle_AddPermanent(const VuVec& point, float radius) {
    return JostleTake(point, radius, kAIObstaclePoint);
}

void AIObstacle_Set(AIObstacle* obstacle, const VuVec& point, float radius, float below,
                    float above) {
    if (!obstacle)
        return;
    obstacle->position.x = point.x;
    obstacle->position.y = point.y;
    obstacle->position.z = point.z;
    obstacle->position.w = 1.0f;
    obstacle->radius = radius;
    obstacle->bottom = point.y - below;
    obstacle->top = point.y + above;
}

void AIObstacle_Release(AIObstacle* obstacle) {
    if (obstacle && (obstacle->flags & kAIObstaclePoint))
        std::memset(obstacle, 0, sizeof(*obstacle));
}

void AIObstacle_ClearTemporary() {
    for (AIObstacle& o : g_jostlePool)
        if (o.inUse && (o.flags & kAIObstacleTemporary))
            std::memset(&o, 0, sizeof(o));
}

AIObstacle* AIObstacle_Pool() { return g_jostlePool; }

void AIObstacleResetForTests() { std::memset(g_jostlePool, 0, sizeof(g_jostlePool)); }

void AICreature_AvoidAll(AISys* sys, int32_t count, AICreature** creatures,
                         const uint8_t* pairAllowance, float dt) {
    if (!creatures || count <= 0) {
        AICreature_AvoidObstacles(sys, 0, nullptr);
        return;
    }
    for (int32_t i = 0; i < count; ++i) {
        AICreature* c = creatures[i];
        if (!c)
            continue;
        c->sideHoldTimer -= dt;
        if (!(c->sideHoldTimer > 0.0f))
            c->sideHoldTimer = 0.0f;
        // Each pass starts afresh: a push recorded in an earlier update
        // does not shield the creature from this one's pushes.
        c->lastPushPriority = INT_MIN;
    }
    for (int32_t i = 0; i < count; ++i) {
        AICreature* a = creatures[i];
        if (!a || !a->body)
            continue;
        for (int32_t j = i + 1; j < count; ++j) {
            AICreature* b = creatures[j];
            if (!b || !b->body || b == a)
                continue;
            const float d = a->moveRadius + b->moveRadius;
            const float dx = a->avoidTarget.x - b->avoidTarget.x;
            const float dz = a->avoidTarget.z - b->avoidTarget.z;
            if (!(QoFabs(dx) < d && QoFabs(dz) < d))
                continue;
            if (!JostleHeightsOverlap(a->body->bottom, a->body->top, b->body->bottom, b->body->top))
                continue;
            if (a->partner == b || b->partner == a)
                continue;
            if (a->priority < b->priority)
                JostlePush(a, b, i, pairAllowance, d);
            else if (b->priority < a->priority)
                JostlePush(b, a, j, pairAllowance, d);
            JostleShareSide(a, b);
            if ((a->kindWords[0] ^ b->kindWords[0]) & 1) {
                a->aiFlags |= kAIFlag4000;
                b->aiFlags |= kAIFlag4000;
            }
        }
    }
    AICreature_AvoidObstacles(sys, count, creatures);
}

void AICreature_AvoidObstacles(AISys* sys, int32_t count, AICreature** creatures) {
    const AIObstacle* list[kAIObstaclePassMax];
    int32_t n = 0;
    if (sys && sys->obstacles) {
        for (int32_t i = 0; i < sys->obstacleCount && n < kAIObstaclePassMax; ++i)
            if (JostleActive(sys->obstacles[i]))
                list[n++] = &sys->obstacles[i];
    }
    for (int32_t i = 0; i < kAIObstaclePool && n < kAIObstaclePassMax; ++i)
        if (JostleActive(g_jostlePool[i]))
            list[n++] = &g_jostlePool[i];

    for (int32_t i = 0; creatures && i < count; ++i) {
        AICreature* c = creatures[i];
        if (!c || !c->body || (c->body->flags & kJostleIgnoreObstacles))
            continue;
        const uint64_t idBit = c->creatureId < 64 ? (uint64_t(1) << c->creatureId) : 0;
        for (int32_t k = 0; k < n; ++k) {
            const AIObstacle* o = list[k];
            if (o->position.x == c->position.x && o->position.y == c->position.y &&
                o->position.z == c->position.z)
                continue;  // the creature's own
            if (o->exclude & idBit)
                continue;
            if (o->shape >= 3)
                continue;
            const float r = c->moveRadius + o->radius;
            if (!(QoFabs(c->avoidTarget.x - o->position.x) < r &&
                  QoFabs(c->avoidTarget.z - o->position.z) < r))
                continue;
            if (!JostleHeightsOverlap(c->body->bottom, c->body->top, o->bottom, o->top))
                continue;
            kJostleHandlers[o->shape](c, o, r);
        }
    }
    AIObstacle_ClearTemporary();
}
