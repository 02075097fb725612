/*
 * Simulates and draws the plank chains held in one fixed table. Chains_Create lays out two
 * straight rails between the end points; each Chains_Update then tests a chain's distance from the
 * main camera, moves its inner rail points and rebuilds its plank matrices, which Chains_Draw
 * uses. The two depend on each other: only an update makes a chain visible to drawing, and only a
 * drawn plank makes it active, so a new chain takes its first step in the update after its first
 * drawing. The two end sections of the rails stay fixed throughout.
 */
#include "dovidaz/Effects/PlankChains.h"

#include "davade/pc/qoreport.h"
#include "davade/qo3d/qocamera.h"
#include "davade/qo3d/qoinsthandle.h"
#include "davade/qo3d/qoscenedraw.h"
#include "davade/qomath/qomtx.h"

#include <algorithm>
#include <cmath>

constinit PlankChain PlankChainTable[kPlankChains] = {};
constinit int32_t PlankChainsEnabled = 0;

namespace {

constexpr uint16_t kPlankChainPushFrames = 5;
// Half a turn is 32768 units, so a slope of 45 degrees comes out as 8192.
constexpr float kPlankChainAngleUnits = 32768.0f / 3.14159265f;

QoVec PlankChains_mid(const PlankChain& c, int32_t j) {
    return {(c.left[j].x + c.right[j].x) * 0.5f, (c.left[j].y + c.right[j].y) * 0.5f,
            (c.left[j].z + c.right[j].z) * 0.5f};
}

bool PlankChains_hasSpecial(const QoHSpecial& h) { return QoSpecialExists(&h) != 0; }

// Identity turned about Y by the chain's angle, then about its own X by the
// across tilt and its own Z by the along slope (16-bit angles), at `at`.
void PlankChains_matrix(QoMtx* m, uint16_t angle, int32_t tiltX, int32_t tiltZ, const QoVec& at) {
    QoMtx y, x, z, zx;
    QoMtxSetRotY(&y, angle);
    QoMtxSetRotX(&x, tiltX);
    QoMtxSetRotZ(&z, tiltZ);
    QoMtxMul(&zx, &z, &x);
    QoMtxMul(m, &zx, &y);
    // The place is written after the products, which would otherwise overwrite it.
    m->m[3][0] = at.x;
    m->m[3][1] = at.y;
    m->m[3][2] = at.z;
}

int32_t PlankChains_slope(float rise, float run) {
    return int32_t(std::atan2(rise, run) * kPlankChainAngleUnits);
}

// The push of a point: added downward speed on the two sections around its
// place along the chain, more on the side it stands on.
void PlankChains_push(PlankChain& c, const QoVec& p) {
    const int32_t n = c.sectionCount;
    const QoVec a = PlankChains_mid(c, 0);
    const QoVec b = PlankChains_mid(c, n - 1);
    const float ax = b.x - a.x, ay = b.y - a.y, az = b.z - a.z;
    const float lengthSq = ax * ax + ay * ay + az * az;
    if (!(lengthSq > 0.0f))
        return;
    const float dx = p.x - a.x, dy = p.y - a.y, dz = p.z - a.z;
    // The place along the chain, in sections. The ends never move, so a
    // point beyond either end pushes the end-most inner section.
    float along = (dx * ax + dy * ay + dz * az) / lengthSq * float(n - 1);
    // With two sections both are ends, so the loop below finds nothing to push.
    along = n > 2 ? std::clamp(along, 1.0f, float(n - 2)) : 0.0f;
    int32_t l = int32_t(along);
    // The fraction splits the push between two neighbours. With 5 sections, a point 0.4 of the way
    // along gives 1.6, so section 1 takes 0.4 of the push and section 2 takes 0.6.
    float f = along - float(l);
    if (l >= n - 1) {
        l = n - 2;
        f = 1.0f;
    }
    // Across: toward the right rail, in half widths.
    const float horizontal = std::sqrt(ax * ax + az * az);
    // Without a width there is no side to favour, and 0 pushes both rails alike.
    float u = 0.0f;
    if (horizontal > 0.0f && c.width > 0.0f)
        u = (dx * -az + dz * ax) / horizontal / (c.width * 0.5f);
    u = std::clamp(u, -1.0f, 1.0f);
    // The factors run from 0.5 to 1: a point in the middle gives each rail 0.75 of sag times
    // pushStrength, one on the right rail gives 0.5 to the left and 1 to the right.
    const float leftPush = c.sag * c.pushStrength * (3.0f - u) / 4.0f;
    const float rightPush = c.sag * c.pushStrength * (3.0f + u) / 4.0f;
    for (int32_t k : {l, l + 1}) {
        if (k <= 0 || k >= n - 1)
            continue;  // the ends never move
        const float share = k == l ? 1.0f - f : f;
        c.leftVelocity[k].y += leftPush * share;
        c.rightVelocity[k].y += rightPush * share;
    }
}

// All velocities are worked out from the positions of the last step before any point moves, so the
// result does not depend on the order of rails or sections. The rails share no spring; each point
// is tied only to its two neighbours on its own rail.
void PlankChains_springs(PlankChain& c) {
    const int32_t n = c.sectionCount;
    for (QoVec* rail : {c.left, c.right}) {
        QoVec* velocity = rail == c.left ? c.leftVelocity : c.rightVelocity;
        for (int32_t j = 1; j < n - 1; ++j) {
            QoVec& v = velocity[j];
            // Damping takes a fixed share of the speed each step, and sag is a constant pull added
            // to the vertical speed. Both are per step, not per second, so the motion follows the
            // update rate.
            v.x -= c.damping * v.x;
            v.z -= c.damping * v.z;
            v.y += c.sag - c.damping * v.y;
            for (int32_t k : {j - 1, j + 1}) {
                const float d[3] = {rail[k].x - rail[j].x, rail[k].y - rail[j].y,
                                    rail[k].z - rail[j].z};
                // The springs have no rest length: evenly spaced neighbours cancel out, which
                // leaves a new chain at rest horizontally. The pull grows faster than the
                // distance, separately on each axis: a difference of 1 gives 1.5 times the
                // stiffness, a difference of 2 gives 4 times.
                v.x += c.stiffness * d[0] * (1.0f + 0.5f * std::fabs(d[0]));
                v.y += c.stiffness * d[1] * (1.0f + 0.5f * std::fabs(d[1]));
                v.z += c.stiffness * d[2] * (1.0f + 0.5f * std::fabs(d[2]));
            }
        }
    }
    for (int32_t j = 1; j < n - 1; ++j) {
        c.left[j].x += c.leftVelocity[j].x;
        c.left[j].y += c.leftVelocity[j].y;
        c.left[j].z += c.leftVelocity[j].z;
        c.right[j].x += c.rightVelocity[j].x;
        c.right[j].y += c.rightVelocity[j].y;
        c.right[j].z += c.rightVelocity[j].z;
    }
}

void PlankChains_matrices(PlankChain& c) {
    const int32_t n = c.sectionCount;
    for (int32_t j = 0; j < n; ++j) {
        const QoVec& l = c.left[j];
        const QoVec& r = c.right[j];
        const float acrossRun = std::sqrt((r.x - l.x) * (r.x - l.x) + (r.z - l.z) * (r.z - l.z));
        // Raising the right rail turns the plank's +Z (toward it) up: a
        // negative turn about X.
        const int32_t tiltX = -PlankChains_slope(r.y - l.y, acrossRun);
        // An inner plank takes its slope from the neighbours on both sides, an end plank from
        // itself and its one neighbour, which keeps the indices within the chain.
        const int32_t prev = j > 0 ? j - 1 : j;
        const int32_t next = j < n - 1 ? j + 1 : j;
        const QoVec a = PlankChains_mid(c, prev);
        const QoVec b = PlankChains_mid(c, next);
        const float alongRun = std::sqrt((b.x - a.x) * (b.x - a.x) + (b.z - a.z) * (b.z - a.z));
        const int32_t tiltZ = PlankChains_slope(b.y - a.y, alongRun);
        QoVec at = PlankChains_mid(c, j);
        if (j == 0 || j == n - 1) {
            const int32_t k = j == 0 ? 1 : n - 2;
            // An end plank is drawn at the mean height of its own and the next section, though its
            // rail points stay put: ends at 10 beside a section at 8 put the plank at 9.
            at.y = (c.left[j].y + c.right[j].y + c.left[k].y + c.right[k].y) * 0.25f;
        }
        PlankChains_matrix(&c.matrices[j], c.angle, tiltX, tiltZ, at);
    }
}

}  // namespace

// Only finds the lowest free index and reserves nothing; the entry counts as taken once
// Chains_Create sets inUse.
int32_t Chains_FindFree() {
    for (int32_t i = 0; i < kPlankChains; ++i)
        if (!PlankChainTable[i].inUse)
            return i;
    return -1;
}

int32_t Chains_Create(uintptr_t owner, const QoHSpecial* plank, const QoHSpecial* post,
                      const QoVec* start, const QoVec* end, float width, uint16_t angle,
                      float stiffness, float damping, float sag, float pushStrength,
                      int32_t sectionCount, float postOffset, float postHeight,
                      int32_t postInterval, uint32_t flags) {
    if (!start || !end)
        return -1;
    if (sectionCount > kPlankChainSections) {
        QoDebugPrint("to many sections\n");
        sectionCount = kPlankChainSections;
    }
    // Fewer than two sections have no spacing, and ends with no horizontal
    // distance no across direction: both would divide by zero.
    const float dx = end->x - start->x, dz = end->z - start->z;
    const float length = std::sqrt(dx * dx + dz * dz);
    if (sectionCount < 2 || !(length > 0.0f))
        return -1;
    // Set before the search, so a call that finds the table full also turns updating and drawing
    // on, as does any later creation after Chains_SetEnabled(0).
    PlankChainsEnabled = 1;
    const int32_t index = Chains_FindFree();
    if (index == -1)
        return -1;
    PlankChain& c = PlankChainTable[index];
    // Clears what an earlier chain left in the entry. Velocities start at 0, and visible and
    // active at 0 hold back drawing and stepping until the first update and the first drawn plank.
    c = PlankChain{};
    c.inUse = 1;
    c.owner = owner;
    if (plank)
        c.plank = *plank;
    if (post)
        c.post = *post;
    c.width = width;
    // The angle is taken as given and not checked against the two ends. The rails follow the ends
    // but the planks turn by this angle, so the caller must pass one that matches.
    c.angle = angle;
    c.stiffness = stiffness;
    c.damping = damping;
    c.sag = sag;
    c.pushStrength = pushStrength;
    c.postOffset = postOffset;
    c.postHeight = postHeight;
    c.sectionCount = uint8_t(sectionCount);
    // Clamped to fit the byte: 300 becomes 255, and a negative interval becomes 0, which means no
    // posts.
    c.postInterval = uint8_t(std::clamp(postInterval, 0, 255));
    c.flags = flags;
    c.centre = {(start->x + end->x) * 0.5f, (start->y + end->y) * 0.5f, (start->z + end->z) * 0.5f};
    const float sx = end->x - start->x, sy = end->y - start->y, sz = end->z - start->z;
    // A quarter of the squared span is the square of half of it: a span of 20 gives 101.
    c.radiusSq = (sx * sx + sy * sy + sz * sz) * 0.25f + 1.0f;
    // Half the width, square to the chain on the ground plane. A chain of length 10 along +X with
    // width 4 gives (0, 0, 2), so the right rail lies toward +Z, the same side that the push
    // counts as positive.
    const QoVec o = {width * -dz / length * 0.5f, 0.0f, width * dx / length * 0.5f};
    for (int32_t j = 0; j < sectionCount; ++j) {
        const float t = float(j) / float(sectionCount - 1);
        const QoVec at = {start->x + sx * t, start->y + sy * t, start->z + sz * t};
        PlankChains_matrix(&c.matrices[j], angle, 0, 0, at);
        c.left[j] = {at.x - o.x, at.y, at.z - o.z};
        c.right[j] = {at.x + o.x, at.y, at.z + o.z};
        // Plank bodies come from the physics layer's special bodies, which
        // the planks do not have yet.
        c.bodies[j] = -1;
    }
    return index;
}

// Zeroing the entry frees it and drops its flags. The other chains are not moved, so their indices
// stay valid.
void Chains_Remove(int32_t index) {
    if (index < 0 || index >= kPlankChains)
        return;
    PlankChainTable[index] = PlankChain{};
}

void Chains_Clear() {
    for (int32_t i = 0; i < kPlankChains; ++i)
        Chains_Remove(i);
}

void Chains_Update(const QoVec* push) {
    if (!PlankChainsEnabled)
        return;
    const QoMtx& camera = QoCameraMain.mtx;
    const float far = QoCameraMain.farclip;
    for (PlankChain& c : PlankChainTable) {
        if (!c.inUse)
            continue;
        const float ex = camera.m[3][0] - c.centre.x, ey = camera.m[3][1] - c.centre.y,
                    ez = camera.m[3][2] - c.centre.z;
        // Compares squared distances and ignores the view direction, so a chain behind the camera
        // still counts as visible.
        c.visible = ex * ex + ey * ey + ez * ez < far * far + c.radiusSq ? 1 : 0;
        // A chain out of range keeps its points and speeds and goes on from there later. The
        // active flag stays set until the entry is cleared, so a chain whose planks never draw
        // keeps its straight shape.
        if (!c.visible || !c.active)
            continue;
        if (c.pushCounter != 0 && push) {
            PlankChains_push(c, *push);
            --c.pushCounter;
        }
        PlankChains_springs(c);
        PlankChains_matrices(c);
        c.pushCounter = kPlankChainPushFrames;
    }
}

void Chains_Draw() {
    if (!PlankChainsEnabled)
        return;
    for (PlankChain& c : PlankChainTable) {
        if (!c.inUse || !c.visible)
            continue;
        const bool planks = PlankChains_hasSpecial(c.plank);
        // The interval test also guards the remainder below against a division by zero.
        const bool posts = PlankChains_hasSpecial(c.post) && c.postInterval > 0;
        for (int32_t j = 0; j < c.sectionCount; ++j) {
            const QoMtx& m = c.matrices[j];
            if (planks && QoSpecialDraw(&c.plank, &m, 0))
                c.active = 1;
            // Posts stand at section 0 and at every multiple of the interval: 10 sections with an
            // interval of 4 have them at 0, 4 and 8.
            if (!posts || j % c.postInterval != 0)
                continue;
            for (float side : {-c.postOffset, c.postOffset}) {
                QoMtx at = m;
                // Row 2 is the plank's own Z axis, so the two posts shift along the tilted plank
                // and lean with it.
                at.m[3][0] += m.m[2][0] * side;
                at.m[3][1] += m.m[2][1] * side;
                at.m[3][2] += m.m[2][2] * side;
                QoSpecialDraw(&c.post, &at, 0);
            }
        }
    }
}

// Turning the chains off keeps them in the table: they are neither stepped nor drawn, and resume
// as they were.
void Chains_SetEnabled(int32_t on) { PlankChainsEnabled = on ? 1 : 0; }

void PlankChainsResetForTests() {
    Chains_Clear();
    PlankChainsEnabled = 0;
}
