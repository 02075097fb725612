// Game sound effects: game code names a game sound id (0 to 284), never an
// engine sample. One table maps the ids to engine samples (indices into the
// sound interface's sample table); it is read from "audio\sfx.txt" when the
// permanent data loads. Around it: the play operations, the per-level list of
// placed sound sources, and the characters' voices and movement sounds, which
// take their sample from the character's type and fall back to game sounds
// chosen by the type's kind.
//
// Every operation is a table lookup and one call into the sound interface;
// nothing allocates. Without a sound interface nothing plays. Main thread.
#pragma once

#include "davade/qomath/qotypes.h"
#include "game/characters/SfxIdList.h"
#include "game/interactions/LevelSfxSources.h"

#include <cstdint>

struct GameObject;
struct QoFPar;
struct SoundHandle;
struct WorldInfo;

// ---- The game sound table ----------------------------------------------------------------

// Called as (character, wearing-flag) for a character without a footstep
// sound of its own: an engine id, or -1 for none.
using GameSfxFootstepHook = int32_t (*)(const GameObject* character, int32_t wearing);
// Asked by the level-start sound: non-zero when the music is ready.
using GameSfxMusicReadyHook = int32_t (*)();

struct GameSfxTable {
    GameSfxFootstepHook footstepHook;
    GameSfxMusicReadyHook musicReadyHook;
    int16_t engineIds[kGameSfxCount];  // -1: no sound
};
// The one table (never null; every id -1 until the table is read).
extern GameSfxTable* const GameSfx_Table;

// Reads the game sound table from a text file through the keyword reader and
// keeps the two hooks. The file's lines:
//     sfx <id> <sample name>
// give game sound <id> (0 to 284) the sample of that name in the sound
// interface's sample table. A line whose id is outside 0 to 284, which lacks a
// word, or whose sample the table does not have is skipped with a warning
// naming the file and line; a repeated id keeps the last line; words other
// than "sfx" are ignored. A missing file leaves every id without a sound.
// Logs "game sounds: <n> ids from <file>". Returns the count of ids set.
int32_t GameSfx_ReadTable(const char* fileName, GameSfxFootstepHook footstepHook,
                          GameSfxMusicReadyHook musicReadyHook);
// The same over an open reader (the caller closes it); fileName names it in
// the warnings.
int32_t GameSfx_ReadTableFrom(QoFPar* reader, const char* fileName);

// The engine id of a game sound; -1 for none and for an id above 284.
int32_t Sfx_ToEngineId(uint32_t id);
// The game sound id (0 to 284) whose sample has that name: the lowest id
// mapped to the sample; -1 for a name the sound interface does not know, one
// no game sound uses, a null name or no sound interface.
int32_t Sfx_FindByName(const char* name);

// ---- Playing -----------------------------------------------------------------------------

// The shared last-sound handle: calls without a handle of their own pass it;
// the sound interface writes the handle of each sound it starts through it.
SoundHandle* Sfx_LastHandle();

// Plays a game sound at the position (null: the listener) at volume 1, pitch
// 1, through the shared handle. Ids above 284 (and negative ones) and ids
// without a sample play nothing. 1 when the sound interface was asked, else 0.
int32_t Sfx_Play(int32_t id, const QoVec* position, int32_t playerMask);
// As Sfx_Play with the caller's handle: a live handle's sound is moved and
// kept instead of a new one starting.
int32_t Sfx_PlayEx(int32_t id, const QoVec* position, SoundHandle* handle, int32_t playerMask);
// Plays at the volume, pitch 1, no player mask.
void Sfx_PlayAtVolume(int32_t id, const QoVec* position, float volume);
// A live handle has its volume set and is moved to the position (x, y, z, 1);
// otherwise the sound starts with that volume into the handle. Ids outside
// 0 to 284 play nothing.
void Sfx_PlayOrUpdate(int32_t id, const QoVec* position, float volume, SoundHandle* handle);
// As Sfx_PlayEx for an engine id.
void Sfx_PlayEngineEx(int32_t engineId, const QoVec* position, SoundHandle* handle,
                      int32_t playerMask);
// Plays an engine id through the shared handle, volume 1, pitch 1.
void Sfx_PlayRaw(int32_t engineId, const QoVec* position, int32_t playerMask);
// Plays the sample (looked up by name when engineId is -1) through the shared
// handle, then sets the new sound's parameters (mode, b, a).
void Sfx_PlayNamedWithParams(const char* name, int32_t engineId, float a, uint8_t mode, float b,
                             const QoVec* position);
// Now and then (the shared random-sound timer run out and a 1-in-64 draw)
// plays the named sample and sets the timer to 3 to 5 seconds.
void Sfx_MaybePlayNamed(const char* name, const QoVec* position);

// The shared random-sound timer (seconds; 3 at game start) and the last
// chatter id (-1). The level update lowers the timer.
extern float Sfx_RandomTimer;
extern int32_t Sfx_LastChatter;
// Lowers the random-sound timer by the frame time while it is above 0.
void Sfx_UpdateTimers(float frameTime);

// ---- Level sound sources ------------------------------------------------------------------

// Every entry free, the count 0.
void LevelSfx_Reset(WorldInfo* world);
// Registers a level sound source: with engineId -1 the name is looked up (a
// null name does nothing; an unknown one answers -1). A listed id counts one
// more use; otherwise a free entry takes the position (the listener's when
// null), the id and one use; a full table ignores it. The engine id, or -1.
int32_t LevelSfx_Register(WorldInfo* world, const QoVec* position, const char* name,
                          int32_t engineId);

// Plays a sample (by name when engineId is -1) at the position, after the
// start delay (seconds), then `repeats` more times, each after the repeat
// delay. Without delays the first play is at once; waiting plays (at most
// kLevelSfxScheduled) go with the level. A name the sound interface does
// not know, or no position, plays nothing.
constexpr int32_t kLevelSfxScheduled = 16;
void LevelSfx_PlayNamed(const char* name, int32_t engineId, float startDelay, int32_t repeats,
                        float repeatDelay, const QoVec* position);
// Once a frame: the waiting plays whose delay has run out play.
void LevelSfx_UpdateScheduled(float frameTime);
// Every waiting play dropped (a level's start).
void LevelSfx_ClearScheduled();
// The plays LevelSfx_PlayNamed made: the count and the last engine id and
// position.
struct LevelSfxPlayLog {
    int32_t plays;
    int32_t engineId;
    QoVec position;
};
extern LevelSfxPlayLog LevelSfx_PlayLog;

// ---- Character sounds ----------------------------------------------------------------------

// 1 << player slot for a player-controlled character, else 0 (also null).
int32_t Char_PlayerBit(const GameObject* character);
// The voices. Each plays only for a player-controlled character, one with the
// boss flag or one drawn this frame; the character's own voice when it has
// one and its type's female flag matches its own, else the kind's default.
// Hurt: 1 when the character was audible (then the hurt hook runs), else 0.
int32_t Char_PlayHurtSfx(GameObject* character);
void Char_PlayGruntSfx(GameObject* character);
// Only the character's own doomed voice: 1 when it played, else 0.
int32_t Char_PlayDoomedSfx(GameObject* character);
// The death voice, then the death hook (whether or not a sound played).
void Char_PlayDieSfx(GameObject* character);
// The death voice alone (a death cry; the death hook runs with the death).
void Char_PlayDeathCry(GameObject* character);
// Game sound 34 for a female character, 35 otherwise, at the feet.
void Char_PlayExertSfx(GameObject* character);
// The answer to a greeting: game sound 36 for a female character, 37
// otherwise, at the feet.
void Char_PlayAnswerSfx(GameObject* character);
// The punch (attack) sound into the character's punch handle.
void Char_PlayPunchSfx(GameObject* character);
void Char_PlayAttackSfx(GameObject* character);
// Movement sounds at the body centre: jump kinds 0 to 4, landing kinds -1 to
// 4 (0 normal, 1 lunge, 2 slam, 3 hard, 4 combat roll), the footstep.
void Char_PlayJumpSfx(GameObject* character, int32_t kind);
void Char_PlayMoveSfx(GameObject* character, int32_t kind);
void Char_PlayLandSfx(GameObject* character, int32_t kind);
void Char_PlayHeldItemSfx(GameObject* character, int32_t kind, int32_t unused);
void Char_PlayFootstepSfx(GameObject* character);
// The sword sound: the given engine id (-1: the type's, else game sound 88)
// at the position (null: the feet).
void Char_PlaySwordSfx(int32_t engineId, GameObject* character, const QoVec* position);
// Idle chatter, now and then, for a living character in no state.
void Char_PlayChatterSfx(GameObject* character, int32_t engineId, float holdTime);
// A vehicle's engine loop and siren, once a frame.
void Vehicle_UpdateEngineSfx(GameObject* character, int32_t noSiren, float throttle);
// The horn of a character type: its own, else game sound 114 for a car
// without the no-horn flag, else 0.
int32_t Char_GetBeepSfx(int32_t typeIndex);

// Hooks the game may install (null: none).
extern void (*CharSfx_HurtHook)(GameObject* character);
extern void (*CharSfx_DeathHook)(GameObject* character);

// The game's words the engine loop reads (the vehicles set them): the turbo
// flag and the not-boosted byte, 0 at start.
extern int32_t GameSfx_TurboFlag;
extern int32_t GameSfx_NotBoosted;

// ---- What the tests read -------------------------------------------------------------------

// The game sound requests: the calls, the last id and position, the first
// ids in order and the calls of each id (whether or not the id has a sample).
constexpr int32_t kSfxPlayHistory = 16;
struct SfxPlayRecord {
    int32_t calls;
    int32_t sound;
    QoVec position;
    bool hasPosition;
    int32_t history[kSfxPlayHistory];
    int32_t byId[kGameSfxCount];
};
extern SfxPlayRecord Sfx_PlayRecord;
// The engine plays asked of the sound interface (engine ids 0 to 1599, with
// or without an interface): the count and the last engine id, position,
// handle (null: the shared one), volume, pitch and player mask.
struct GameSfxPlayLog {
    int32_t plays;
    int32_t engineId;
    QoVec position;
    bool hasPosition;
    const SoundHandle* handle;
    float volume;
    float pitch;
    int32_t playerMask;
};
extern GameSfxPlayLog GameSfx_Log;

// The calls of the volume, engine and raw forms as they were asked (also
// for ids without a sample): the calls and the last arguments.
struct SfxVolumeRecord {
    int32_t calls;
    int32_t sound;
    float volume;
};
extern SfxVolumeRecord Sfx_VolumeRecord;
struct SfxEngineRecord {
    int32_t calls;
    int32_t sound;
    QoVec position;
    const SoundHandle* handle;
    int32_t flags;  // the player mask
};
extern SfxEngineRecord Sfx_EngineRecord;
struct SfxRawRecord {
    int32_t calls;
    int32_t sound;
    QoVec position;
    int32_t playerBit;
};
extern SfxRawRecord Sfx_RawRecord;
// The character sounds as they were asked, audible or not: the calls of each
// and the last kind, character or throttle.
struct CharSfxRecord {
    int32_t grunts;
    int32_t moves;  // jump sounds
    int32_t moveKind;
    int32_t heldItem;  // landings asked as held-item sounds
    int32_t heldItemKind;
    int32_t landSounds;  // landings asked as such
    int32_t landKind;
    int32_t attackShouts;
    int32_t hurtSounds;
    int32_t doomedSounds;
    int32_t deathCries;
    int32_t deathSounds;
    int32_t swordSounds;
    GameObject* swordCharacter;
    int32_t footsteps;
    int32_t engineCalls;
    float engineShare;  // the last throttle
};
extern CharSfxRecord CharSfx_Record;

void GameSfxResetForTests();
