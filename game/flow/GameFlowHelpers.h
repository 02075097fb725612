// Small routines of the game flow that the game-state machine, the level
// update, the game hooks, the level scripts and the HUD call: level-exit
// requests, the story-mode tests, the mission and challenge switches, the
// adaptive assist level, a world's effect switches, the adventure record's
// serialiser, the world-reset hooks and a few helpers. Main thread only.
#pragma once

#include <cstdint>
#include "dovidaz/Effects/ParticleRuntime.h"

class EdStream;
struct AreaData;
struct LevelData;
struct WorldInfo;

// ---- Level-flow requests and tests -------------------------------------------
// Raises levelExitRequested and levelExitArmed; returns 1.
int32_t Game_RequestLevelExit();
// Run when a level has loaded: the level update's per-level words start
// afresh (the game's and the level systems' countdowns, the interaction,
// lock, maths, freeze and pause-change words, the two game floats and the
// adaptive total at 0, the door index -1). Returns -1.
int32_t Game_ResetLevelFlow();
// Run when a level starts in another area or in a level sequence: the
// level's area record is marked visited, the level-timer words, the game's,
// the challenge's and the mission's spring values and the door-used flag
// are cleared, both players' characters take their control modes again,
// and the level-started flag is set.
void Game_ResetForLevelStart();
// Not in free play, no challenge, no active mission and the arcade mode off.
bool Game_IsStoryMode();
// Whether the second level continues the first: one of the two story pairs
// (false when either is null).
bool Levels_IsStoryPair(const LevelData* level, const LevelData* next);
// While playMode is not 0: the played and next levels are a story pair.
bool Game_IsStoryPairContinued();
// The current world-info record.
WorldInfo* Game_GetWorld();
// The level to return to from the world's level (entry -1: any): the
// return-mode level while the return mode is on, else null.
LevelData* Level_GetReturnTarget(WorldInfo* world, int32_t entry);
// The level the flow leaves to from a level that is quit: the hub level it
// returns to when that is another level, else the front-end level (null
// before the level list names them).
LevelData* Level_ExitTarget(const LevelData* current);
// True for an index below 0; else true when the area keeps the character
// buffer shrink and is not a hub area (false for an index past the list).
bool Area_CanShrinkCharacterBuffer(int32_t area);
// The level to return to from the next level (Game_HubLevel): the titles
// level when the next level has no area, else the first level of its area's
// list with "hub_new_level"; unchanged when the area has none.
void Area_SelectHubLevel();
// Run once by the permanent-data load after the area list is read: the
// game's named areas are looked up (Areas_NamedTable, ended by a null name)
// and the levels of hub areas are marked.
struct AreaLink;
extern const AreaLink* Areas_NamedTable;
void Areas_ResolveNamed();
// Re-applies the options' volumes to the sound (music and effects).
void Sound_RestoreVolumes();
// Either controller-message flag set.
extern int32_t Game_PadMessageFlags[2];
bool Game_IsAnyPadMessagePending();
// Copies the first word of the text file into Game_FirstWord when it is
// shorter than 64 characters; true when copied.
bool Game_ReadFirstWord(const char* fileName);
extern char Game_FirstWord[64];
// b when a is 0 or more, else c.
float Math_SelectBySign(float a, float b, float c);
float Math_Abs(float x);
// Draws the loading glyph (character 0xA7 of the HUD font) centred at x.
void LoadingIcon_Draw(float x, float alpha);

// ---- Effect switches -----------------------------------------------------------
// The effect table is the particle system's switch table (g_particleSwitches,
// dovidaz/Effects/ParticleRuntime.h): 1 for every effect that is on.
constexpr int32_t kWorldEffects = kParticleSwitches;
// On clears the effect's bit (the effect is on), off sets it. 0 for a null
// world or an index outside 0 to 127 (nothing changes), else 1.
int32_t World_SetEffectSwitch(WorldInfo* world, int32_t index, int32_t on);
// Fills the effect table from the world's set; every entry 1 without one.
void World_ApplyEffectSwitches(const WorldInfo* world);

// ---- Adaptive assist -------------------------------------------------------------
struct AssistState {
    float level = 0.5f;
    int32_t counter = 0;
    float timer = 0.0f;
    float deadBand = 0.1f;   // tuning: b
    float holdTime = 30.0f;  // tuning: h
    // The rule applies only while an assisted character kind is active and
    // not in a bonus area or the attract mode.
    int32_t assistedKindActive = 0;
    int32_t inBonusArea = 0;
    int32_t attract = 0;
};
extern AssistState Game_Assist;
void Assist_Reset();
// Adds the amount; at 1.0 or more the counter steps up (unless above 3), at
// 0 or below it steps down (unless below -3); a step puts the level back to
// 0.5 and the timer to 0. Returns the level.
float Assist_Add(float amount);
// A level resting near 1 (or 0) for the hold time goes back to 0.5 and steps
// the counter up (or down), without bound. Returns the level.
float Assist_Update(float timeStep);

// ---- Missions and the challenge ---------------------------------------------------
enum : int32_t {
    kChallengeNone = 0,
    kChallengeStarting = 1,
    kChallengeRunning = 2,
    kChallengeFinished = 3,
};
struct ChallengeState {
    int32_t state;
    int32_t player;      // the chosen player, 0 or 1
    int32_t cameraFlag;  // the camera was sent to the chosen player
    int32_t halfwaySoundPlayed;
    float springValue;
    int32_t counter;  // the challenge counter shown on the HUD
    float value;      // the challenge value compared with the area's target
    int32_t messageUp;
    float target;  // the area's target
    // Missions.
    int32_t missionIndex;
    float missionSpring;
    int32_t bonusFlag, replayFlag, freePlayFlag;
};
extern ChallengeState Game_Challenge;
// The challenge's menu page (-1: none yet; nothing is pushed).
extern int32_t Challenge_MenuPage;

void Mission_Begin(int32_t index);
void Challenge_Begin();
void Challenge_SetState(int32_t state, int32_t skip);
void Challenge_SelectPlayer(int32_t player);
// At 5 s or more the level completes; at 1.5 s or more, once, sound 64.
void Challenge_Tick(float timer);
// The challenge's HUD text; levelTimer drives the 0.3 s blink.
void Challenge_DrawHud(float levelTimer, int32_t hudBlink);
// The game's sounds by number: noted in the seam log, the last kept.
void GameSound_Play(int32_t sound);
extern int32_t GameSound_Last;

// ---- The adventure record ------------------------------------------------------------
constexpr int32_t kQuestStages = 10;
struct QuestRecord {
    uint8_t block[24];
    int16_t stageLevels[kQuestStages];
    int16_t stageCharacters[3][kQuestStages];
    uint8_t stageCount;
    uint8_t flags;
};
// Transfers the record in its fixed order. Reading fills the record only
// when every part was read: false (record untouched) on a short stream.
bool QuestRecord_Serialise(QuestRecord* record, EdStream* stream);
// One element of size 1 or 4; true when it moved.
bool Serialise_Byte(EdStream* stream, uint8_t* value);
bool Serialise_Word(EdStream* stream, int32_t* value);

// ---- World-reset hooks ----------------------------------------------------------------
// The game's callbacks for the hook variables Hook_WorldResetValue and
// Hook_WorldResetGizmos (GameHooks.h).
// Sets *value to 32 when the world's level is the credits level and not the
// titles level; returns the level.
LevelData* WorldReset_ValueHook(WorldInfo* world, int32_t* value, int32_t* other);
// Game variant 2: the tracked character-object pairs, the mixer, signal,
// hat-machine and further gizmo systems, the climbing helpers and the push
// blocks on a push-block surface are reset (noted in the seam log).
void WorldReset_GizmosHook(WorldInfo* world);
// Set when the world's terrain has a push-block surface.
extern int32_t World_PushBlockSurface;

// ---- Level-load memory -----------------------------------------------------------------
struct LevelBuffer {
    void* block;
    int32_t size;  // as taken, for the return
};
// Takes max(size, 8) bytes, 16-byte aligned, from the game pool (Game_Pool).
// False, with the holder empty, when there is no pool or it has no room.
bool LevelBuffer_Init(LevelBuffer* holder, int32_t size);
// Returns the holder's block with its size and empties the holder.
void LevelBuffer_Free(LevelBuffer* holder);
// The distance of a cursor from a block start (0 for a cursor before it).
int32_t Pool_BytesUsed(const void* start, const void* cursor);

void GameFlowHelpersResetForTests();
