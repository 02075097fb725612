// A test driver of the running game for the boss attacks while no boss
// fight starts them: QO_BOSS_ATTACKS="<frame>" runs, from that level frame
// of the first level played on, a fixed round of attacks on the first
// player's character through the boss manager's attack list: two shock
// waves at her feet a second apart, a beam fired at her that stops at her,
// a vortex that catches and throws her, and a wave grown while the level is
// frozen for 20 frames. While the round runs her hit immunity is off. It
// reports on the log what came of each ("boss probe: ..."). A bad value is
// refused with a warning naming the variable.
#pragma once

#include <cstdint>

struct GameObject;
struct WorldInfo;

// One level frame (frozen or not); nothing while the variable is not set.
void BossAttackProbe_Step(WorldInfo* world, bool frozen);

// The frame of the value, for the tests; -1 for a value that is not a whole
// number from 0 to 100000.
int32_t BossAttackProbe_ParseFrame(const char* text);
// The frame the environment variable of that name holds; -1 when it is not
// set, or (with a warning) when its value is no such frame.
int32_t BossAttackProbe_FrameFromEnv(const char* name);

// A probe's run: whether its variable was read, the level frame it names
// (-1 off), the frame of its round (-1 before it) and whether it is done.
struct BossProbeRun {
    int32_t decided = 0;
    int32_t startFrame = -1;
    int32_t frame = -1;
    int32_t done = 0;
};
enum class BossProbeStep { Wait, Run, Finish };
// A probe's frame before its round's own step: the variable read once;
// before the round, waiting for its frame with the player's character in
// play, then for the boss manager (without one the round is refused:
// `report` says "no boss manager" and the probe is done). Run (the round's
// frame counted on) while both are there, Finish once either is gone. A
// null world waits.
BossProbeStep BossAttackProbe_Begin(BossProbeRun& run, const char* variable, const WorldInfo* world,
                                    const GameObject* player, void (*report)(const char*));
