// The ground crack: a crack that runs along the floor from a boss towards a
// point, bursting the manager's crack effect at every point it reaches and
// hurting the player characters that stand on it while it is fresh. Having
// run its length it glows for a second, is covered over and goes.
//
// Its path is traced once, when it is made, over the level's collision
// triangles: two parallel lines of points (A and B, 0.2 apart) spaced 0.25
// apart. Its look is built from the level's crack locator sets (the
// manager's "CRACK", "GLOWS" and "COVER" sets): start pieces, a run of
// middle pieces in blocks of four and end pieces, each placed between the
// two lines. Main thread only.
#pragma once

#include "game/bosses/BossAttack.h"

#include <cstdint>

struct WorldInfo;
struct QoHSpecial;

// The largest number of points a trace writes (and keeps while it works).
constexpr int32_t kGroundCrackMaxPoints = 256;
// The spacing of a crack's points and half the distance between its lines.
constexpr float kGroundCrackStep = 0.25f;
constexpr float kGroundCrackHalfWidth = 0.1f;

// A four-stage timer: 0 glowing, 1 glow out and cover in, 2 cover out, 3
// done; stages 0 to 2 last a second each once the timer runs.
struct CrackFade {
    int32_t stage = 0;
    float time = 0.0f;

    void Update(float dt);
    // Time in stage 1, 1 - time in stage 2, else 0 (within 0 to 1).
    float In() const;
    // 1 in stage 0, 1 - time in stage 1, else 0 (within 0 to 1).
    float Out() const;
};

class alignas(16) GroundCrackAttack : public BossAttack {
public:
    FRAMEWORK_CLASS_ALLOCATION(GroundCrackAttack, g_frameworkPool)
    // Takes copies of `count` points of each line (none, and a count of 0,
    // when the pool has no room for them). The crack's length is (count +
    // 2) x 0.25; from 7 points on, the points used are cut back so that the
    // middle is a whole number of blocks of four.
    GroundCrackAttack(BigBossManager* owner, const QoMtx* frame, const QoVec4* target, float speed,
                      const QoVec4* lineA, const QoVec4* lineB, int32_t count, bool bent);
    ~GroundCrackAttack() override;
    // Grows, starts the effect at each point reached, runs the fade once
    // the crack has run its length and hurts while the fade is in stage 0.
    void Update(float dt) override;
    // The reached part's pieces (nothing before the first point is reached).
    void Draw() override;
    int32_t GetType() const override { return kBossAttackGroundCrack; }
    // One hit test over the reached segments.
    void HitTest();

    QoMtx frame{};
    QoVec4 target{};
    QoVec4 direction{};
    float speed = 0.0f;
    float length = 0.0f;
    QoVec4* pathA = nullptr;
    QoVec4* pathB = nullptr;
    int32_t pointCount = 0;
    int32_t startVariant = 0;
    int32_t endVariant = 0;
    int32_t middleOrder[5] = {};
    CrackFade fade{};
    float progress = 0.0f;
    int32_t firstPoint = 0;
    int32_t reached = 0;
    uint8_t hurts = 1;
    float hitRadius = 0.3f;
    uint8_t bendy = 0;

private:
    int32_t allocated = 0;  // the points each line's block holds
};

// Traces one straight line from start along dir over the kind-2 collision
// triangles within (length, 1, length) of the start (materials 16 and 20
// left out); writes at most `capacity` points 0.25 apart horizontally and
// returns their number (0 without a physics world or crossings).
int32_t GroundCrack_TracePath(WorldInfo* world, const QoVec4* start, const QoVec4* dir,
                              float length, QoVec4* out, int32_t capacity);
// Walks the spline through the control points (at least 4) until `length`
// is walked, writing the two lines 0.2 apart, then drops every point onto
// the floor triangles found within 1 above or below it. Returns the number
// of points written to each line.
int32_t GroundCrack_TraceBentPath(WorldInfo* world, float length, const QoVec4* control,
                                  int32_t controlCount, QoVec4* outA, QoVec4* outB,
                                  int32_t capacity);
// The boss matrix made upright: row 1 straight up, rows 0 and 2 level, the
// translation kept.
void GroundCrack_UprightFrame(QoMtx* out, const QoMtx* boss);

// When set, the crack's piece draws go here instead of the renderer (alpha
// below 0: a plain draw).
extern void (*GroundCrack_DrawHook)(const QoHSpecial* special, const QoMtx* matrix, float alpha);
void GroundCrackResetForTests();
