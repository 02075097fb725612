// The level's ice shells: when a frozen character thaws, a shell of two
// halves bounces open around it, swings apart and breaks into debris two
// seconds later. The pool lives in the level arena (WorldInfo::iceShells)
// and is cleared when the level restarts. Main thread only.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct WorldInfo;

// How many shells a level keeps.
constexpr int32_t kIceShellCount = 16;
// A shell breaks into debris once it has run this long.
constexpr float kIceShellLife = 2.0f;
// A half's offset in the shell's frame (x is -1 for the left half, +1 for
// the right) and the roll of its debris.
constexpr float kIceShellHalfLift = 0.175f;
constexpr int32_t kIceShellDebrisRoll = 0x4000;
// The shell's game sound, played as it starts and as it opens.
constexpr int32_t kIceShellSound = 195;
// The level models of the left and right halves.
constexpr int32_t kIceShellModelLeft = 90;
constexpr int32_t kIceShellModelRight = 91;

// IceShellRecord::flags.
enum : uint8_t {
    kIceShellActive = 0x1,
    kIceShellOpened = 0x2,
};

struct IceShellRecord {
    QoMtx matrix;  // where the thawed character stood
    float timer;   // seconds since the shell started
    uint8_t flags;
};

struct IceShellPool {
    int32_t count;
    IceShellRecord* records;
};

// The particle type of the open shell and the level part-list slot of its
// debris (-1 none each); set with the level's effects.
struct IceShellSettings {
    int32_t particleType = -1;
    int32_t debrisSlot = -1;
};
extern IceShellSettings IceShell_Settings;

// Takes a pool of `count` records from the level arena (zeroed) and stores
// it in the world info. Returns the world's old pool (null for a null
// world) when an argument is missing, the count is not above 0 or the
// arena has no room (the cursor is then left where it was).
IceShellPool* IceShells_Alloc(WorldInfo* world, uintptr_t* cursor, uintptr_t* end, int32_t count);
// Every shell becomes free. Nothing for null.
void IceShells_Clear(IceShellPool* pool);
// Starts a shell at the matrix in the first free record (timer 0, not yet
// opened) and plays kIceShellSound at the matrix's translation. 0 when the
// pool is full or missing (or the matrix is null), else 1.
int32_t IceShell_Start(IceShellPool* pool, const QoMtx* matrix);
// Runs each active shell's timer; a shell past kIceShellLife becomes free
// and throws the debris of both halves (the shell's debris slot of the
// level's part list) at the halves' points: (-1, 0.175, 0) and
// (1, 0.175, 0) rotated by the shell's matrix pre-rotated about z by
// kIceShellDebrisRoll (left) and -kIceShellDebrisRoll (right), added to
// its translation.
void IceShells_Update(IceShellPool* pool, float dt);
// Draws each active shell's halves (level models 90 and 91, when the level
// has them) bouncing open, at rest, then swinging apart; once open (1.8 s)
// shell particles rise at both halves every frame and, on the frame it
// opens, kIceShellSound plays at the right half.
void IceShells_Draw(IceShellPool* pool);

// One half's opening at shell time t: the opening value v, the roll (a
// 16-bit angle), the spread and whether the shell counts as opened.
struct IceShellPose {
    float open;
    int32_t roll;
    float spread;
    bool opened;
};
IceShellPose IceShell_Pose(float t);

void IceShellsResetForTests();
