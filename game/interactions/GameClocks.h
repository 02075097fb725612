// The game clocks: records that count seconds, whole seconds and frames, a
// set of them that run under different conditions (always, unpaused, paused,
// during play, per time trial or mission), the shared values derived from
// them each frame (blink, pulses, combat intensity, menu fade) and the frame
// phases. The level update runs GameClocks_Update and FramePhases_Update
// once a frame; a clock restarts with Clock_Init. Main thread.
#pragma once

#include <cstdint>

struct WorldInfo;

struct GameClock {
    float time;        // seconds
    float previous;    // the time before the last advance
    float fraction;    // 0 <= fraction < 1 within the current second
    uint32_t frames;   // frames advanced, stops at its largest value
    uint32_t seconds;  // whole seconds since the clock was set, stops at its largest value
};

// time = previous = t, fraction = t modulo 1, the counters 0.
void Clock_Init(GameClock* clock, float time);
// One frame of GameFrameTime: previous = time, time and fraction go on, the
// whole seconds the fraction passes go to seconds at once, frames + 1.
void Clock_Advance(GameClock* clock);

// The clocks. Unpaused: the game clock, the level clock (set to 0 at each
// level start), the swap clock and one more. Then the paused clock, four
// play clocks, the menu-free and no-end-state play clocks, the long play
// clock (held at 36,000 s), the time-trial and mission clocks, and the
// real-time clock, which always runs.
extern GameClock GameClock_Game;
extern GameClock GameClock_Level;
extern GameClock GameClock_Swap;
extern GameClock GameClock_Unpaused4;
extern GameClock GameClock_Paused;
extern GameClock GameClock_Play[4];
extern GameClock GameClock_MenuFreePlay;
extern GameClock GameClock_NoEndStatePlay;
extern GameClock GameClock_LongPlay;
extern GameClock GameClock_TimeTrial;
extern GameClock GameClock_Mission;
extern GameClock GameClock_Real;
constexpr float kGameClockLongPlayLimit = 36000.0f;

// The derived values.
struct GameClockValues {
    int32_t blink;        // 1 for the first 0.1 s of every 0.2 s of real time
    float pulse[2];       // 2 Hz waves -1 to 1 on the game and real-time clocks
    float combat;         // 0 to 1, towards 1 while the combat word is set
    float menuFade;       // 0 to 1
    float menuFadeTimer;  // seconds
    float seek;           // follows seekTarget by at most the frame time
    float seekTarget;
};
extern GameClockValues GameClock_Values;

// The game's words the step reads. The game flow and the other systems set
// them; each counts as zero or non-zero unless noted.
struct GameClockWords {
    int32_t pauseClockBlock;   // the paused clock stands still
    int32_t playBlock;         // the play clocks stand still
    int32_t combat;            // combat this frame (the level update clears it)
    int32_t menuHold;          // the menu layer's hold word
    int32_t noFadePage;        // the game's no-fade menu page, -1 none
    uint32_t flowFlags;        // bit 0x1 set when the menu fade reaches 1
    int32_t endState;          // the game's end state (1 running a trial)
    int32_t endStatePlayer;    // -1 none chosen
    int32_t missionState;      // the running mission's state (1 running), 0 none
    int32_t missionTimeLimit;  // whole seconds
    int32_t framePhaseEnable;  // 0: the frame phases stay reset
};
extern GameClockWords GameClock_Words;
// The end-state change and the mission end (state or result, flag); null:
// the end state word takes the state, the mission state becomes 0.
extern void (*GameClocks_EndStateHook)(int32_t state, int32_t flag);
extern void (*GameClocks_MissionEndHook)(int32_t result, int32_t flag);

// The per-frame step (world null: no play clocks); extra, when given, grows
// by the frame time while the game is not paused.
void GameClocks_Update(WorldInfo* world, float* extra);

// The frame phases: a counter and five phase bytes (-1 when reset).
struct FramePhaseBytes {
    uint8_t counter;
    int8_t started;
    int8_t two;
    int8_t three;
    int8_t four[2];
};
extern FramePhaseBytes FramePhases;
void FramePhases_Reset();
void FramePhases_Update();

void GameClocksResetForTests();
