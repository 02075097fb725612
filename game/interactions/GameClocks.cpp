/*
 * Advances a set of clocks once a frame under different conditions and derives shared fade, blink,
 * pulse and combat values from them. GameClocks_Update runs the menu fade first, then either the
 * paused clock or the unpaused and play clocks, and last the values that change in every state.
 * Time limits are tested right after their clock advances and reported through the end-state and
 * mission-end helpers, which use a hook when one is set. FramePhases_Update is a separate step
 * that cycles small counters.
 */
#include "game/interactions/GameClocks.h"

#include "davade/qomath/qoangle.h"
#include "davade/qomath/qovec.h"
#include "dovidaz/GUI/ApiMenu.h"
#include "game/characters/PlayerSlots.h"
#include "game/cutscenes/CutsceneSeams.h"
#include "game/flow/gameflow.h"
#include "game/hud/GameMessages.h"
#include "game/levels/GamePause.h"
#include "game/levels/leveldata.h"
#include "game/maths/gamemaths.h"

#include <cmath>
#include <limits>

namespace {

// The two -1 entries are noFadePage and endStatePlayer, where -1 means none.
constexpr GameClockWords kGameClockWordsStart = {0, 0, 0, 0, -1, 0, 0, -1, 0, 0, 0};
constexpr GameClockValues kGameClockValuesStart = {};
// Level flags of the play clocks.
constexpr uint32_t kGameClocksPlayLevel = 0x02;
constexpr uint32_t kGameClocksLongPlayLevel = 0x2000;
// The area flag of a time trial.
constexpr uint32_t kGameClocksTrialArea = 0x10;

// A hook replaces the default fully, so it has to move endState off 1 itself; otherwise the
// time-trial limit fires again on the next play frame.
void GameClocks_endState(int32_t state, int32_t flag) {
    if (GameClocks_EndStateHook)
        GameClocks_EndStateHook(state, flag);
    else
        GameClock_Words.endState = state;
}

// Without a hook the result is dropped and state 0 stops the mission clock, so the end is reported
// once.
void GameClocks_missionEnd(int32_t result, int32_t flag) {
    if (GameClocks_MissionEndHook)
        GameClocks_MissionEndHook(result, flag);
    else
        GameClock_Words.missionState = 0;
}

// The 2 Hz wave of a clock's fraction.
float GameClocks_pulse(const GameClock& c) {
    // One full turn of 65536 units every half second: fraction 0.625 leaves 0.125, which is 16384
    // units, a quarter turn and the wave's peak. Half a second divides the second evenly, so the
    // wave does not jump when the fraction wraps.
    const float f = QoFMod(c.fraction, 0.5f);
    return QoSinAng(int32_t(std::trunc(f * 2.0f * 65536.0f)));
}

}  // namespace

constinit GameClock GameClock_Game = {};
constinit GameClock GameClock_Level = {};
constinit GameClock GameClock_Swap = {};
constinit GameClock GameClock_Unpaused4 = {};
constinit GameClock GameClock_Paused = {};
constinit GameClock GameClock_Play[4] = {};
constinit GameClock GameClock_MenuFreePlay = {};
constinit GameClock GameClock_NoEndStatePlay = {};
constinit GameClock GameClock_LongPlay = {};
constinit GameClock GameClock_TimeTrial = {};
constinit GameClock GameClock_Mission = {};
constinit GameClock GameClock_Real = {};
constinit GameClockValues GameClock_Values = kGameClockValuesStart;
constinit GameClockWords GameClock_Words = kGameClockWordsStart;
void (*GameClocks_EndStateHook)(int32_t, int32_t) = nullptr;
void (*GameClocks_MissionEndHook)(int32_t, int32_t) = nullptr;
constinit FramePhaseBytes FramePhases = {0, -1, -1, -1, {-1, -1}};

void Clock_Init(GameClock* clock, float time) {
    if (!clock)
        return;
    clock->time = clock->previous = time;
    clock->fraction = QoFMod(time, 1.0f);
    clock->frames = clock->seconds = 0;
}

void Clock_Advance(GameClock* clock) {
    if (!clock)
        return;
    const float dt = GameFrameTime;
    clock->previous = clock->time;
    clock->time += dt;
    clock->fraction += dt;
    // Every whole second passed at once (a long frame adds several).
    if (clock->fraction >= 1.0f) {
        // With fraction 0.75 and a frame of 2.5 s the sum is 3.25: seconds grows by 3 and 0.25
        // remains.
        const float whole = std::floor(clock->fraction);
        clock->fraction -= whole;
        constexpr uint32_t kMax = std::numeric_limits<uint32_t>::max();
        // Added in double, which holds every 32-bit count exactly, so the largest value can be
        // tested before the conversion back.
        const double sum = double(clock->seconds) + double(whole);
        clock->seconds = sum >= double(kMax) ? kMax : uint32_t(sum);
    }
    if (clock->frames != std::numeric_limits<uint32_t>::max())
        ++clock->frames;
}

void GameClocks_Update(WorldInfo* world, float* extra) {
    const float dt = GameFrameTime;
    GameClockValues& v = GameClock_Values;
    GameClockWords& w = GameClock_Words;
    const LevelData* level = world ? world->level : nullptr;

    // 1. The menu fade.
    if (v.menuFadeTimer > 0.0f)
        v.menuFadeTimer -= dt;
    const bool noFadePage = w.noFadePage != -1 && ApiMenu_CurrentPageId() == w.noFadePage;
    // The fade rises only while its timer runs, no menu is open and the no-fade page is not
    // showing.
    const float target = noFadePage || ApiMenu_IsOpen() ? 0.0f
                         : v.menuFadeTimer > 0.0f       ? 1.0f
                                                        : 0.0f;
    // At twice the frame time a full fade takes half a second.
    v.menuFade = SeekValue(v.menuFade, target, 2.0f * dt);
    if (v.menuFade == 1.0f)
        w.flowFlags |= 0x1u;
    // Drops the time left once the fade is out, so it does not come back when the page is left.
    if (noFadePage && v.menuFade <= 0.0f)
        v.menuFadeTimer = 0.0f;

    bool combatTarget = false;
    if (Game_Paused) {
        // 2. Paused.
        if (!w.pauseClockBlock) {
            Clock_Advance(&GameClock_Paused);
            // Tops the timer up while paused, so about half a second of fade time remains after
            // the pause ends.
            if (v.menuFadeTimer < 0.5f)
                v.menuFadeTimer = 0.5f;
        }
    } else {
        // 3. Not paused.
        if (extra)
            *extra += dt;
        Clock_Advance(&GameClock_Game);
        Clock_Advance(&GameClock_Level);
        Clock_Advance(&GameClock_Swap);
        Clock_Advance(&GameClock_Unpaused4);
        // A cutscene stops the play clocks and also leaves combatTarget false, so the combat value
        // sinks while it runs.
        if (!Cutscene_Running) {
            // 4. Play.
            if (level && (level->flags & kGameClocksPlayLevel) && !w.playBlock &&
                (PlayerCharacters[0] || PlayerCharacters[1])) {
                for (GameClock& c : GameClock_Play)
                    Clock_Advance(&c);
                if (!ApiMenu_IsOpen() && !w.menuHold)
                    Clock_Advance(&GameClock_MenuFreePlay);
                if (w.endStatePlayer == -1)
                    Clock_Advance(&GameClock_NoEndStatePlay);
                if (level->flags & kGameClocksLongPlayLevel) {
                    Clock_Advance(&GameClock_LongPlay);
                    // Clock_Init holds the time at the limit but also zeroes the clock's frames
                    // and seconds, so those two are no use once the limit is passed.
                    if (GameClock_LongPlay.time > kGameClockLongPlayLimit)
                        Clock_Init(&GameClock_LongPlay, kGameClockLongPlayLimit);
                }
                const AreaData* area = level->area;
                if (area && (area->flags & kGameClocksTrialArea)) {
                    // A running trial takes precedence: the mission clock stands still while
                    // endState is 1. Neither clock is restarted here, so whoever starts a trial or
                    // mission must set its clock first.
                    if (w.endState == 1) {
                        Clock_Advance(&GameClock_TimeTrial);
                        if (float(area->timeTrialTime) <= GameClock_TimeTrial.time)
                            GameClocks_endState(3, 1);
                    } else if (w.missionState == 1) {
                        Clock_Advance(&GameClock_Mission);
                        if (float(w.missionTimeLimit) <= GameClock_Mission.time)
                            GameClocks_missionEnd(3, 1);
                    }
                }
            }
            // Combat counts only with no menu page showing.
            combatTarget = w.combat && ApiMenu_CurrentPageId() == -1;
        }
    }

    // 5. The shared values.
    GameMessages_Update();
    // Moves by the frame time, so going from 0 to 1 takes a second. This also runs when paused,
    // where the target is 0.
    v.combat = SeekValue(v.combat, combatTarget ? 1.0f : 0.0f, dt);
    Clock_Advance(&GameClock_Real);
    // Fraction 0.25 leaves 0.05 and gives 1; fraction 0.35 leaves 0.15 and gives 0.
    v.blink = QoFMod(GameClock_Real.fraction, 0.2f) < 0.1f ? 1 : 0;
    v.pulse[0] = GameClocks_pulse(GameClock_Game);
    v.pulse[1] = GameClocks_pulse(GameClock_Real);
    v.seek = SeekValue(v.seek, v.seekTarget, dt);
    Rand16();
}

void FramePhases_Reset() { FramePhases = {0, -1, -1, -1, {-1, -1}}; }

// The first enabled call only sets the counter. The second takes the phases from -1 to 0, and from
// then on they cycle with periods 2, 3 and 4, so all are 0 together every 12 calls. Switching the
// enable word off starts this over.
void FramePhases_Update() {
    FramePhaseBytes& p = FramePhases;
    if (!GameClock_Words.framePhaseEnable) {
        FramePhases_Reset();
        return;
    }
    if (p.counter == 0) {
        p.counter = 1;
        return;
    }
    p.started = 1;
    // Testing for 0 sends both -1 and 1 to 0, so the reset value needs no case of its own.
    p.two = p.two == 0 ? 1 : 0;
    p.three = int8_t(p.three < 0 || p.three >= 2 ? 0 : p.three + 1);
    for (int8_t& f : p.four)
        f = int8_t(f < 0 || f >= 3 ? 0 : f + 1);
}

// Clears the hooks too, so one test's hook cannot be called in the next.
void GameClocksResetForTests() {
    for (GameClock* c :
         {&GameClock_Game, &GameClock_Level, &GameClock_Swap, &GameClock_Unpaused4,
          &GameClock_Paused, &GameClock_MenuFreePlay, &GameClock_NoEndStatePlay,
          &GameClock_LongPlay, &GameClock_TimeTrial, &GameClock_Mission, &GameClock_Real})
        *c = GameClock{};
    for (GameClock& c : GameClock_Play)
        c = GameClock{};
    GameClock_Values = kGameClockValuesStart;
    GameClock_Words = kGameClockWordsStart;
    GameClocks_EndStateHook = nullptr;
    GameClocks_MissionEndHook = nullptr;
    FramePhases_Reset();
}
