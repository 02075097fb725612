// The game's top-level thing. Its update is the game-state machine: one
// integer, the game state, says whether the game shows its boot screens, the
// attract loop, a loading screen, the world map, loads a level or plays one;
// each frame runs the work of that state and the changes out of it. Inside a
// level the in-level frame (LevelFrame) runs the level update (Level_Update,
// game/flow/LevelUpdate.h). Main thread only, in update phase 0; phase 5 runs
// the game's late step.
#pragma once

#include "dovidaz/Framework/BaseThing.h"
#include "dovidaz/Framework/FrameworkEvents.h"

#include <cstdint>

// Game states.
enum : int32_t {
    GS_NONE = -1,
    GS_BOOT = 0,
    GS_WORLDMAP = 1,
    GS_LOADWAIT = 2,
    GS_LEVELENDWAIT = 3,
    GS_ATTRACT = 4,
    GS_FRONTENDREQ = 5,
    GS_PRESSSTART = 6,
    GS_LEVELSTART = 7,
    GS_PLAYSTART = 8,
    GS_LOADLEVEL = 9,
    GS_LEVELINTRO = 10,
    GS_LEVELPLAY = 11,
    GS_BOOKENDIN = 12,
    GS_BOOKENDINWAIT = 13,
    GS_BOOKENDOUT = 14,
    GS_BOOKENDOUTWAIT = 15,
    GS_LEVELDONE = 16,
    GS_IDLE = 17,
    GS_FADEIN = 18,
};

// Frames the fade-in state holds the black screen.
constexpr int32_t kGameFadeHoldFrames = 10;
// The fade-in's rate once the hold is over (per second).
constexpr float kGameFadeInRate = -0.5f;
// The menu page a pause request opens.
constexpr int32_t kGamePauseMenuPage = 1011;
// The framework event the level end broadcasts.
constexpr int32_t kGameEventLevelEnded = 0x400c;

class ZuboGameThing : public BaseThing, public IFrameworkEventListener {
public:
    // State -1 and no request; update phase 0 and 5; render phases 0, 10,
    // 8, 6 and 7; active.
    ZuboGameThing();
    const char* GetName() const override { return "ZuboGameThing"; }
    // The framework events the game answers (every one with 1): 0x4007 and
    // 0x4008 show "OptionsMenu"; 0x8001 and 0x8003 add or release the game's
    // specials of created and deleted objects; 0x20001 (a GUI clip finished,
    // payload an EventDataFinished) ends the boot screens' clip when it is
    // "Legal" or "Nunchuk"; 0x80001 and 0x100001 refresh the front end's
    // menus; 0x100002 runs the creature-attack step.
    int OnEvent(int32_t eventId, FrameworkEventData* data) override;
    // The drawing of the game state, then the interactive displays' and the
    // variant-1 overlay's drawing for the phase.
    void Render(int32_t phase, FrameworkEventData* data) override;
    // UpdateStep, its answer kept in lastResult.
    void Update(int32_t phase, ThingUpdateData* data) override;

    // Phase 5: the game's late step, whose byte it answers. Phase 0: the
    // game-state machine; answers the render-view set-up's result. Other
    // phases do nothing and answer 0.
    int32_t UpdateStep(int32_t phase, ThingUpdateData* data);
    // The in-level frame of states 10 and 11.
    void LevelFrame();
    // The attract step of state 4.
    void AttractStep();

    int32_t state = -1;
    int32_t nextState = -1;  // a state requested for the end of this update
    int32_t levelTimer = 0;  // cleared when level play starts and by the level update
    int32_t fadeHold = 0;    // frames still to hold the black screen in state 18
    uint8_t active = 1;
    int32_t lastResult = 0;

private:
    void RunState();
    void PressStartScan();
    void PrepareLevelChange();
    // State 9: false when it stops (the rest runs in a later frame).
    bool LoadLevel();
    void PlayStart();
    void LevelDone();
    void ChooseNextLevel();
    void FadeIn();
};

// The attract loop's words.
struct AttractEntry {
    uint8_t area;  // 255 none
};
struct AttractWords {
    const AttractEntry* entries;  // the attract levels (null: none)
    int32_t entryCount;
    int32_t index;  // -1 none
    int32_t area;
    void* character;
    void* record;
    int32_t attractMode;
    int32_t demoMode;
    int32_t counter;
    int32_t overlay[6];
    int32_t frontEndTimers[2];
    int32_t variant2;
    int32_t returnFromAttract;
};
extern AttractWords g_attract;

// The movie queue: the queued index into the movie table (-1 none), whether
// the list is loaded, its current entry and the movie last started.
struct MovieQueue {
    int32_t queued;
    int32_t played;
    int32_t listLoaded;
    int32_t current;
    int32_t lastStarted;
    const char* const* table;  // names, entries from index 2
    int32_t tableCount;
    const char* frontEndMovie;  // the front-end world's movie
};
extern MovieQueue g_movieQueue;

// Plays the queued movie, if any: 0 when none is queued or it did not play.
int32_t Game_PlayQueuedMovie();

// Set while the world map's prompt is up (state 7 then draws no boot screen).
extern uint8_t Game_WorldMapPromptUp;

// Framework events the game thing answers.
enum : int32_t {
    kGameEventOptionsA = 0x4007,
    kGameEventOptionsB = 0x4008,
    kGameEventObjectCreated = 0x8001,
    kGameEventObjectDeleted = 0x8003,
    kGameEventClipFinished = 0x20001,
    kGameEventMenuRefreshA = 0x80001,
    kGameEventMenuRefreshB = 0x100001,
    kGameEventCreatureAttack = 0x100002,
};

void ZuboGameThingResetForTests();
