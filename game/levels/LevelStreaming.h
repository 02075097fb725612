// Level streaming: while one world-info record is played, the next level of
// the same area is loaded into the other one by the loader job on the
// background job thread, so that it can be entered without a loading screen.
// The same job serves the game-state machine's ordinary loads, called
// directly or from the area load's job. The streaming words shared with the
// job (the preloaded level Levels_StreamingIndex, the requested level
// Levels_LastAsked, the abort flag and the progress) are atomics; the main
// thread only reads the first two while a job runs and sets the abort flag.
//
// The job only fills its record: it publishes the loaded record with a
// release store, and the main thread takes it (an acquire load) while no
// load runs, enters it in the framework (WorldInfo_Link) and makes it the
// current world. WorldInfo_Current changes on the main thread only.
//
// A test run may set QO_STREAM_LEVEL=<level file> in the game's environment:
// that level stands as the forced prediction (Levels_ForcedNext), so that it
// loads in the background beside the level played when the streaming
// conditions allow it.
//
// A test run may set QO_CHANGE_LEVEL=<frame>:<level file>[,<frame>:<level
// file>...]: each entry serves one level play in turn, the first the first
// level played. When the level has been played for <frame> frames of its
// in-level frame (counted from 0 at its play start), the game is asked for
// a change to that level as its own level exit asks (the game thing's next
// level), and the next entry waits for the next level's play start. A bad
// value (more than 16 entries, a frame above 100000, a malformed entry, a
// level the level list does not have) is refused whole with a warning
// naming the variable.
#pragma once

#include <atomic>
#include <cstdint>

struct QoVec;
struct WorldInfo;

// ---- Switches and words --------------------------------------------------
// Streaming enabled (1 at start) and streaming switched off by a debug
// option (0 at start).
extern int32_t Levels_StreamingEnabled;
extern int32_t Levels_StreamingDebugOff;
// Non-zero: the debug texts of the loader are drawn (0 at start).
extern int32_t Levels_StreamingDebugText;
// The last prediction of Levels_UpdateStreaming, -1 none.
extern int32_t Levels_Predicted;
// -1, or the level the game forces as the prediction (the level update and
// the level triggers set it).
extern int32_t Levels_ForcedNext;
// Non-zero: a hub level (level flag bit 24) streams nothing (0 at start).
extern int32_t Levels_HubStreamBlock;
// The two game words of the front end and hub that hold the prediction: a
// cut-scene flagged kCutsceneFlagHoldsPrediction predicts nothing while [0]
// is 0 and [1] is set (both 0 at start).
extern int32_t Levels_PredictHoldWords[2];
// The load's progress: cleared when a background load starts, advanced by
// the load.
extern std::atomic<float> Levels_LoadProgress;
// The level-change-requested switch that stops predictions is
// Levels_ChangeRequested (game/levels/LevelProgress.h).

// ---- The streaming table ---------------------------------------------------
// The entries of the level texts' "streaming" lines are LevelText_Loads'
// streaming table (game/levels/LevelText.h).

// ---- The streaming split line ----------------------------------------------
// The gizmo kind the game registers as the split line (-1 none: no level has
// one) and the finder that gives the first gizmo of that kind in a world's
// gizmo set as the line's two x-z points (false: none). The finder is null
// until the gizmo kinds exist.
extern int32_t Levels_StreamingSplitKind;
using StreamingSplitFinder = bool (*)(WorldInfo* world, int32_t kind, float a[2], float b[2]);
extern StreamingSplitFinder Levels_StreamingSplitFind;

// ---- Operations --------------------------------------------------------------
// Per frame from the level update: starts a background load of the predicted
// level of the same area, or aborts the running one when the prediction
// moved to another level of the area.
void Levels_UpdateStreaming(WorldInfo* world);
// Main thread: sets the abort flag when a background load is queued or
// running (the level it loads is not the one wanted); nothing otherwise. The
// flag ends with the job (the job clears it at its end; a flag still left
// set is cleared by the next Levels_UpdateStreaming).
void Levels_AbortStream();
// The level index the players are heading for, -1 for none.
int32_t Levels_PredictNext(WorldInfo* world);
// Chooses between `first` and `second` by the side of the level's split
// line on which `point` (null: the first controlled player's position)
// lies. With the line from A to B in the x-z plane, the side is the sign of
// the cross product (B - A) x (P - A) taken as (bx-ax)*(pz-az) -
// (bz-az)*(px-ax): >= 0 (left of the line looking from A to B, or on it)
// gives `first`, < 0 gives `second`. Returns 1 when it wrote *out, 0 when
// the level has no split line or there is no point.
int32_t Levels_StreamingSide(const QoVec* point, WorldInfo* world, int32_t* out, int32_t first,
                             int32_t second);
// The loader job: takes the device lock and resets the cached render states
// (releasing the lock straight after), chooses and prepares the target
// record for the requested level, loads it and publishes it for the main
// thread to take. Returns 1 when the record ends loaded, 0 when it does not
// or cannot be prepared (then the preloaded level is -1). A record holding
// the level being played is never chosen over; one holding an entered level
// not yet released is released first on the main thread and refused on the
// runner (both logged).
int32_t Levels_LoadNextJob();
// The runs of the loader job, and whether the last one ran on the
// background job thread (1) or directly (0); -1 before the first.
extern std::atomic<int32_t> Levels_LoadNextJobCalls;
extern std::atomic<int32_t> Levels_LoadNextJobOnRunner;
// The same as a background job (QoJobStart's signature; the words unused).
void Levels_LoadNextJobEntry(void* arg, uintptr_t word1, uintptr_t word2);
// True on the job thread while it runs a background load (started by
// Levels_UpdateStreaming): such a load leaves the level list's current and
// loading words to the game-state machine.
bool Levels_IsStreamLoad();
// A load the game-state machine waits for: cancels a queued background load
// and aborts a running one (waiting for its end) unless called on the job
// thread itself, clears the abort flag and runs Levels_LoadNextJob (the
// main thread takes the record with Levels_EnterPreloaded). Returns the
// job's result.
int32_t Levels_LoadNextNow();
// Main thread: aborts a background load of another level than
// `levelIndex`, then waits until the background runner has neither a job
// running nor one queued (the level change's own loads end).
void Levels_WaitForLoads(int32_t levelIndex);
// Main thread: takes the record the last load published when it holds
// `levelIndex`, is loaded and no load runs or waits: enters what the area
// load made (Area_LinkScenes) and the level (WorldInfo_Link) in the
// framework and makes it the current world. False (nothing changed)
// otherwise.
bool Levels_EnterPreloaded(int32_t levelIndex);
// The record the last load published and nobody took yet; null for none.
WorldInfo* Levels_LoadedWorld();
// True while the abort flag is set (Levels_SetAbort, LevelChange.h).
bool Levels_IsLoadAborted();
// An aborted load's record: not loaded, level index -1, its level arena
// given back. Nothing for null.
void WorldInfo_ClearLoaded(WorldInfo* world);

// ---- Debug texts (drawn only while Levels_StreamingDebugText is set) ---------
// While a job runs: "Loading ''%s''" or, while the abort flag is set,
// "Aborting ''%s''" with the level's name.
void Levels_DrawLoadingText(int32_t levelIndex, float time);
// The prediction's name, "''%s''", while streaming may run in the world.
void Levels_DrawPredictedLevel(WorldInfo* world);

// ---- The test runs' level changes (QO_CHANGE_LEVEL) -----------------------
constexpr int32_t kLevelsTestChangesMax = 16;
constexpr int32_t kLevelsTestChangeFrameMax = 100000;
// Reads the value (the level list must be loaded): the number of entries
// kept, 0 for none (null or empty), -1 when refused (a warning; none kept).
// Starts over at the first entry; the value stands for the variable's.
int32_t Levels_ParseTestChanges(const char* text);
// From the game thing's play start: reads the variable on the first call,
// then arms the next entry, if any, for this level play.
void Levels_TestChangeLevelStarted();
// Once per in-level frame: the level the armed entry changes to when its
// frame has come (the entry is used up), else -1.
int32_t Levels_TestChangeDue();

// Tests: the load the loader job runs instead of WorldInfo_Load (null:
// WorldInfo_Load).
using LevelLoadFn = void (*)(WorldInfo* world);
void LevelStreamingSetLoaderForTests(LevelLoadFn load);
// Tests: publishes a record as a load would.
void LevelStreamingPublishForTests(WorldInfo* world);
void LevelStreamingResetForTests();
