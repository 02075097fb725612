/*
 * Turns game sound ids into the sound interface's sample ids through one table and plays them for
 * the game, its levels and its characters. The table starts empty and is filled from a text file
 * whose sample names are looked up while reading, so the samples must be known to the interface
 * first. The character functions choose a sound from the type's own samples, its flags, the
 * surface and the level, then go through GameSfx_playEngine, which drops invalid ids. Level
 * sources use SoundObj_Play and a schedule of delayed repeats instead. The random timer is shared
 * by chatter and random named sounds; it and the schedule move on only when their update functions
 * are called with the frame time.
 */
#include "game/interactions/GameSfx.h"

#include "davade/pc/qoreport.h"
#include "davade/qofile/qofpar.h"
#include "dovidaz/Sound/SoundInterface.h"
#include "dovidaz/Sound/SoundInternal.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharTypeAssign.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/CharTypes.h"
#include "game/characters/gameobject.h"
#include "game/flow/CameraRecords.h"
#include "game/flow/LoadPerm.h"
#include "game/flow/gameflow.h"
#include "game/interactions/Rumble.h"
#include "game/levels/LevelList.h"
#include "game/levels/LevelSfx.h"
#include "game/levels/leveldata.h"
#include "game/maths/gamemaths.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// Unset entries must be -1, because 0 is a valid sample id and a zeroed table would play sample 0
// for every id.
constexpr GameSfxTable kGameSfxEmpty = [] {
    GameSfxTable t{};
    for (int16_t& id : t.engineIds)
        id = -1;
    return t;
}();
constinit GameSfxTable GameSfx_table = kGameSfxEmpty;

// The player-mask value of players 0 and 1, the only ones a punch names.
constexpr int32_t kGameSfxPunchPlayers = 2;

// Type kind flags and game-data flags the sounds read.
constexpr uint32_t kGameSfxKindMagic = 0x8;
constexpr uint32_t kGameSfxKindRobot = 0x10;
constexpr uint32_t kGameSfxKind40 = 0x40;
constexpr uint32_t kGameSfxKindVehicle = 0x2000;
constexpr uint32_t kGameSfxKindCurio = 0x4000000;
constexpr uint32_t kGameSfxKindBeast = 0x40000000;
// The ability word (flag word "1" of the sounds).
constexpr uint32_t kGameSfxCannon = 0x800;
constexpr uint32_t kGameSfxSuperStrength = 0x800000;
constexpr uint32_t kGameSfxCarWheels = 0x100000;
// flagWords[1] and flagWords[2].
constexpr uint32_t kGameSfxSilentVoice = 0x400;
constexpr uint32_t kGameSfxNoHorn = 0x100;
constexpr uint32_t kGameSfxCritter = 0x400;
constexpr uint32_t kGameSfxFlyingVehicle = 0x4000;
constexpr uint32_t kGameSfxWaterVehicle = 0x2000;
constexpr uint32_t kGameSfxMoveOnly = 0x20;
// Level kinds without vehicle engine sounds.
constexpr uint32_t kGameSfxNoEngineLevels = 0x4E0;

// Landing kinds.
enum : int32_t {
    kGameSfxLandNormal = 0,
    kGameSfxLandLunge = 1,
    kGameSfxLandSlam = 2,
    kGameSfxLandHard = 3,
    kGameSfxLandRoll = 4,
};

}  // namespace

// The outside view of the table: a write through this pointer changes what the next lookup in
// Sfx_ToEngineId returns.
GameSfxTable* const GameSfx_Table = &GameSfx_table;
// Seconds until Sfx_MaybePlayNamed or Char_PlayChatterSfx may play again. Both test and restart
// this one timer, so a play by either silences the other for a while.
constinit float Sfx_RandomTimer = 3.0f;
// The sample id of the last chatter line, -1 for none. Char_PlayChatterSfx compares against it to
// avoid the same line twice in a row.
constinit int32_t Sfx_LastChatter = -1;
// Called at the end of Char_PlayHurtSfx, for audible characters only and also when no voice was
// found.
void (*CharSfx_HurtHook)(GameObject*) = nullptr;
void (*CharSfx_DeathHook)(GameObject*) = nullptr;
// Vehicle_UpdateEngineSfx treats an engine as boosted when this is non-zero and GameSfx_NotBoosted
// is zero.
constinit int32_t GameSfx_TurboFlag = 0;
constinit int32_t GameSfx_NotBoosted = 0;
constinit SfxPlayRecord Sfx_PlayRecord = {};
constinit GameSfxPlayLog GameSfx_Log = {};
constinit SfxVolumeRecord Sfx_VolumeRecord = {};
constinit SfxEngineRecord Sfx_EngineRecord = {};
constinit SfxRawRecord Sfx_RawRecord = {};
constinit CharSfxRecord CharSfx_Record = {};

namespace {

// ---- Reading the table --------------------------------------------------------------------

struct GameSfxReadState {
    // Used in warnings; when null the reader's own name stands in.
    const char* fileName;
    // Counts distinct ids: seen marks those already counted, so an id on two lines adds one.
    int32_t set;
    uint8_t seen[kGameSfxCount];
};
// The keyword callback receives only the reader, so the state of the running read reaches it
// through this pointer. It is null when no read is running, and the callback then does nothing.
constinit GameSfxReadState* GameSfx_reading = nullptr;

// Handles one sfx line, an id followed by a sample name. A bad line is warned about and skipped,
// and the read goes on with the next.
void GameSfx_sfxLine(QoFPar* reader) {
    GameSfxReadState* st = GameSfx_reading;
    if (!st)
        return;
    const char* file = st->fileName ? st->fileName : reader->name;
    const int32_t line = reader->lineNumber;
    char idWord[16];
    char name[kQoFParKeywordChars + 1];
    if (!QoFParCopyWord(reader, idWord, int32_t(sizeof idWord)) ||
        !QoFParCopyWord(reader, name, int32_t(sizeof name))) {
        QoWarning("%s(%d) : sfx line without an id and a sample name, skipped\n", file, line);
        return;
    }
    char* end = nullptr;
    const long id = std::strtol(idWord, &end, 10);
    // The whole word must be a number: "12x" leaves end at the x and is refused instead of being
    // taken as 12.
    if (end == idWord || *end != '\0' || id < 0 || id >= kGameSfxCount) {
        QoWarning("%s(%d) : sfx id \"%s\" is not one of 0 to %d, skipped\n", file, line, idWord,
                  kGameSfxCount - 1);
        return;
    }
    // Names are resolved here and not at play time. Without a sound interface every line therefore
    // ends in the warning below and the table keeps its earlier entries.
    const int32_t engineId = g_soundInterface ? g_soundInterface->FindSample(name) : -1;
    if (engineId < 0 || engineId >= kSoundSampleMax) {
        QoWarning("%s(%d) : sfx %ld names the unknown sample \"%s\", skipped\n", file, line, id,
                  name);
        return;
    }
    // With two lines for one id the later one wins.
    GameSfx_table.engineIds[id] = int16_t(engineId);
    if (!st->seen[id]) {
        st->seen[id] = 1;
        ++st->set;
    }
}

constexpr QoFParCommand kGameSfxKeywords[] = {
    {"sfx", GameSfx_sfxLine},
    {nullptr, nullptr},
};

// ---- Playing ------------------------------------------------------------------------------

void GameSfx_note(int32_t engineId, const QoVec* position, const SoundHandle* handle, float volume,
                  float pitch, int32_t mask) {
    // Logged after the range check but before the interface check, so a valid request shows up
    // here even when there is no sound interface to play it.
    ++GameSfx_Log.plays;
    GameSfx_Log.engineId = engineId;
    GameSfx_Log.hasPosition = position != nullptr;
    GameSfx_Log.position = position ? *position : QoVec{};
    GameSfx_Log.handle = handle;
    GameSfx_Log.volume = volume;
    GameSfx_Log.pitch = pitch;
    GameSfx_Log.playerMask = mask;
}

// The sound interface reads a whole four-float point.
struct GameSfxPoint {
    float v[4];
    const float* at;
};
GameSfxPoint GameSfx_point(const QoVec* position) {
    GameSfxPoint p{};
    if (position) {
        p.v[0] = position->x;
        p.v[1] = position->y;
        p.v[2] = position->z;
        p.v[3] = 1.0f;
        p.at = p.v;
    }
    return p;
}

// One call into the sound interface. The player mask only names the view a
// sound belongs to; this interface mixes every sound for every view.
int32_t GameSfx_playEngine(int32_t engineId, const QoVec* position, SoundHandle* handle,
                           float volume, float pitch, int32_t mask) {
    // The -1 of an unset table entry or a missing type sound ends here quietly, which is why many
    // callers pass ids on unchecked.
    if (engineId < 0 || engineId >= kSoundSampleMax)
        return 0;
    GameSfx_note(engineId, position, handle, volume, pitch, mask);
    // With the frame records on (QO_DUMP_FRAMES) every sound asked shows.
    if (GameCam_RecordsOn()) {
        char line[96];
        std::snprintf(line, sizeof line, "sound record: sample %d volume %.2f mask 0x%x\n",
                      int(engineId), double(volume), unsigned(mask));
        QoDebugPrint(line);
    }
    if (!g_soundInterface)
        return 0;
    const GameSfxPoint p = GameSfx_point(position);
    // A null handle is replaced by the shared one, which then refers to this play until another
    // takes it over. The result 1 means the request was handed over, not that it is heard.
    g_soundInterface->PlaySample(engineId, p.at, handle ? handle : Sfx_LastHandle(), volume, pitch,
                                 -1, mask);
    return 1;
}

// Notes a request by game id, before anything is known about its sample. The history keeps the
// first kSfxPlayHistory ids and then stops, while calls goes on counting; an id outside the table
// counts as a call but not in byId.
void GameSfx_record(int32_t id, const QoVec* position) {
    SfxPlayRecord& r = Sfx_PlayRecord;
    if (r.calls >= 0 && r.calls < kSfxPlayHistory)
        r.history[r.calls] = id;
    ++r.calls;
    if (id >= 0 && id < kGameSfxCount)
        ++r.byId[id];
    r.sound = id;
    r.hasPosition = position != nullptr;
    r.position = position ? *position : QoVec{};
}

// ---- Characters ---------------------------------------------------------------------------

uint32_t GameSfx_kind(const GameObject* ch) { return CharType_KindFlags(ch ? ch->type : nullptr); }

const CharTypeData* GameSfx_data(const GameObject* ch) {
    return CharType_Data(ch ? ch->type : nullptr);
}

// Characters without type data read as having no abilities, so flag tests on the result simply
// fail.
uint32_t GameSfx_ability(const GameObject* ch) {
    const CharTypeData* d = GameSfx_data(ch);
    return d ? d->abilities : 0u;
}

uint32_t GameSfx_word(const GameObject* ch, int32_t word) {
    return CharType_FlagWord(ch ? ch->type : nullptr, word);
}

// Gives the type's own sample id, -1 when it has none or there is no type data. The index is not
// checked and must be one of the kCharSound values.
int32_t GameSfx_typeSound(const GameObject* ch, int32_t which) {
    const CharTypeData* d = GameSfx_data(ch);
    return d ? d->sounds[which] : -1;
}

bool GameSfx_player(const GameObject* ch) {
    return ch && (ch->charFlags & kCharFlagPlayerControlled);
}

bool GameSfx_female(const GameObject* ch) { return ch && (ch->moveFlags3 & kCharAbilityGirl); }

// Players and bosses are heard even off screen; others need to have been drawn in the last frame.
bool GameSfx_audible(const GameObject* ch) {
    return ch && (GameSfx_player(ch) || ch->bossFlag || ch->drawnLastFrame);
}

// kLevelBitMetal is a bit number, not a mask, hence the shift. Without a current world or level
// the answer is no.
bool GameSfx_metalLevel() {
    const WorldInfo* w = WorldInfo_Current;
    return w && w->level && (w->level->flags & (1u << kLevelBitMetal));
}

// Whether the character wears something over its own model (a hat or a
// carried-model override): no character wears one yet.
int32_t GameSfx_wearing(const GameObject*) { return 0; }

bool GameSfx_inLiquid(const GameObject* ch) { return ch->underWater || ch->atWaterSurface; }

// The character's own voice when set and its type's female flag equals its
// own (a customised character may differ from its type), else -1.
int32_t GameSfx_ownVoice(const GameObject* ch, int32_t which) {
    const int32_t own = GameSfx_typeSound(ch, which);
    // On a mismatch the callers that have a default voice use it, and that one follows the
    // character's own flag instead of the type's.
    const bool typeFemale = (GameSfx_ability(ch) & kCharAbilityGirl) != 0;
    return own >= 0 && typeFemale == GameSfx_female(ch) ? own : -1;
}

// The default hurt (36, 37, 38) or grunt (31, 32, 33) voice as an engine id.
int32_t GameSfx_defaultVoice(const GameObject* ch, int32_t beast, int32_t female, int32_t other) {
    // The beast flag is tested first, so a type that is also a vehicle, curio or robot still gets
    // the beast voice. Without it those three kinds, and types with the silent flag, have no
    // default voice.
    const uint32_t kind = GameSfx_kind(ch);
    if (kind & kGameSfxKindBeast)
        return Sfx_ToEngineId(uint32_t(beast));
    if ((kind & (kGameSfxKindVehicle | kGameSfxKindCurio | kGameSfxKindRobot)) ||
        (GameSfx_word(ch, 1) & kGameSfxSilentVoice))
        return -1;
    return Sfx_ToEngineId(uint32_t(GameSfx_female(ch) ? female : other));
}

// Picks the death voice as a sample id, -1 for silence. The first match counts: a type with the
// cannon ability gets 39 even if it is a flying vehicle, which would otherwise get 40, and a
// critter is silent only when none of the kinds above it applies.
int32_t GameSfx_deathVoice(const GameObject* ch) {
    const int32_t own = GameSfx_ownVoice(ch, kCharSoundDie);
    if (own >= 0)
        return own;
    const uint32_t kind = GameSfx_kind(ch);
    int32_t id = 46;
    if (GameSfx_ability(ch) & kGameSfxCannon)
        id = 39;
    else if (kind & kGameSfxKindVehicle)
        id = GameSfx_word(ch, 2) & kGameSfxFlyingVehicle  ? 40
             : GameSfx_word(ch, 2) & kGameSfxWaterVehicle ? 41
                                                          : 39;
    else if (kind & kGameSfxKindCurio)
        id = 42;
    else if (kind & kGameSfxKindRobot)
        id = 43;
    else if (kind & kGameSfxKindBeast)
        id = 44;
    else if (GameSfx_word(ch, 2) & kGameSfxCritter)
        return -1;
    else if (GameSfx_female(ch))
        id = 45;
    return Sfx_ToEngineId(uint32_t(id));
}

// A voice at the feet, volume 1, pitch 1, no player mask.
void GameSfx_voice(GameObject* ch, int32_t engineId, SoundHandle* handle) {
    if (engineId >= 0)
        GameSfx_playEngine(engineId, &ch->pos, handle, 1.0f, 1.0f, 0);
}

// Movement sounds at the body centre: players and bosses at volume 1
// through the shared handle, others at 0.5 as positional one-shots.
void GameSfx_movement(GameObject* ch, int32_t engineId) {
    if (engineId < 0)
        return;
    // The null handle becomes g_soundNullHandle in GameSfx_playEngine, so both branches play
    // through that handle; what differs in the sound is the volume and the player mask.
    if (GameSfx_player(ch) || ch->bossFlag)
        GameSfx_playEngine(engineId, &ch->centre, nullptr, 1.0f, 1.0f, Char_PlayerBit(ch));
    else
        GameSfx_playEngine(engineId, &ch->centre, &g_soundNullHandle, 0.5f, 1.0f, 0);
}

void GameSfx_movementId(GameObject* ch, int32_t id) {
    GameSfx_movement(ch, Sfx_ToEngineId(uint32_t(id)));
}

}  // namespace

// ---- The table --------------------------------------------------------------------------------

int32_t GameSfx_ReadTableFrom(QoFPar* reader, const char* fileName) {
    // Reads the lines from an open reader and returns how many distinct ids were set. The reader
    // stays open for the caller to close, and entries the lines do not name keep their values.
    if (!reader)
        return 0;
    GameSfxReadState state{};
    state.fileName = fileName;
    // The previous state is put back at the end, so a read started inside another one does not cut
    // the outer one off.
    GameSfxReadState* const outer = GameSfx_reading;
    GameSfx_reading = &state;
    QoFParPushCommands(reader, kGameSfxKeywords);
    // Only the first word of a line is looked up as a keyword; the callback takes the remaining
    // words itself. Lines without a word are passed over.
    while (QoFParGetLine(reader))
        if (QoFParGetWord(reader))
            QoFParInterpretWord(reader);
    QoFParPopCommands(reader);
    GameSfx_reading = outer;
    return state.set;
}

int32_t GameSfx_ReadTable(const char* fileName, GameSfxFootstepHook footstepHook,
                          GameSfxMusicReadyHook musicReadyHook) {
    // Both hooks are stored before the file is opened, so they take effect even if it cannot be
    // opened. Passing null removes an earlier hook.
    GameSfx_table.footstepHook = footstepHook;
    GameSfx_table.musicReadyHook = musicReadyHook;
    QoFPar* reader = fileName ? QoFParOpen(fileName) : nullptr;
    if (!reader) {
        QoWarning("game sounds: no %s\n", fileName ? fileName : "(no file)");
        return 0;
    }
    const int32_t set = GameSfx_ReadTableFrom(reader, fileName);
    QoFParClose(reader);
    char line[300];
    std::snprintf(line, sizeof line, "game sounds: %d ids from %s\n", int(set), fileName);
    QoDebugPrint(line);
    return set;
}

// The unsigned compare also catches negative ids: -1 converts to 4294967295, is not below the
// count and gives -1.
int32_t Sfx_ToEngineId(uint32_t id) {
    return id < uint32_t(kGameSfxCount) ? GameSfx_table.engineIds[id] : -1;
}

// A sample id out of range clears the entry to -1; a game id out of range changes nothing.
void GameSfx_SetEngineId(int32_t gameSfx, int32_t sampleId) {
    if (gameSfx >= 0 && gameSfx < kGameSfxCount)
        GameSfx_table.engineIds[gameSfx] =
            sampleId >= 0 && sampleId < kSoundSampleMax ? int16_t(sampleId) : int16_t(-1);
}

// ---- Playing --------------------------------------------------------------------------------

SoundHandle* Sfx_LastHandle() { return &g_soundNullHandle; }

int32_t Sfx_Play(int32_t id, const QoVec* position, int32_t playerMask) {
    // Recorded before the lookup, so a request for an id without a sample is counted although it
    // plays nothing.
    GameSfx_record(id, position);
    return GameSfx_playEngine(Sfx_ToEngineId(uint32_t(id)), position, nullptr, 1.0f, 1.0f,
                              playerMask);
}

int32_t Sfx_PlayEx(int32_t id, const QoVec* position, SoundHandle* handle, int32_t playerMask) {
    GameSfx_record(id, position);
    return GameSfx_playEngine(Sfx_ToEngineId(uint32_t(id)), position, handle, 1.0f, 1.0f,
                              playerMask);
}

void Sfx_PlayAtVolume(int32_t id, const QoVec* position, float volume) {
    // These plays are kept in their own record and do not appear in Sfx_PlayRecord.
    ++Sfx_VolumeRecord.calls;
    Sfx_VolumeRecord.sound = id;
    Sfx_VolumeRecord.volume = volume;
    GameSfx_playEngine(Sfx_ToEngineId(uint32_t(id)), position, nullptr, volume, 1.0f, 0);
}

void Sfx_PlayOrUpdate(int32_t id, const QoVec* position, float volume, SoundHandle* handle) {
    // An id outside the table plays nothing, and leaves a live sound alone.
    if (id < 0 || id >= kGameSfxCount || !g_soundInterface)
        return;
    // A live sound is adjusted instead of started again. The shared handle is excluded because any
    // other play may have taken it over, and the change would hit that sound. With a null position
    // the sound stays where it is.
    if (handle && handle != &g_soundNullHandle && handle->IsValid()) {
        const GameSfxPoint p = GameSfx_point(position);
        g_soundInterface->SetSoundVolume(handle, volume);
        if (p.at)
            g_soundInterface->SetSoundPosition(handle, p.at);
        return;
    }
    // Only a new start is recorded, so a caller that updates the same live handle every frame
    // counts once. With a null or the shared handle each call starts another play.
    GameSfx_record(id, position);
    GameSfx_playEngine(Sfx_ToEngineId(uint32_t(id)), position, handle, volume, 1.0f, 0);
}

void Sfx_PlayEngineEx(int32_t engineId, const QoVec* position, SoundHandle* handle,
                      int32_t playerMask) {
    // Takes a sample id, not a game id, so the table is not consulted; the request is recorded
    // even if the id turns out invalid.
    SfxEngineRecord& r = Sfx_EngineRecord;
    ++r.calls;
    r.sound = engineId;
    r.position = position ? *position : QoVec{};
    r.handle = handle;
    r.flags = playerMask;
    GameSfx_playEngine(engineId, position, handle, 1.0f, 1.0f, playerMask);
}

void Sfx_PlayRaw(int32_t engineId, const QoVec* position, int32_t playerMask) {
    ++Sfx_RawRecord.calls;
    Sfx_RawRecord.sound = engineId;
    Sfx_RawRecord.position = position ? *position : QoVec{};
    Sfx_RawRecord.playerBit = playerMask;
    GameSfx_playEngine(engineId, position, nullptr, 1.0f, 1.0f, playerMask);
}

void Sfx_PlayNamedWithParams(const char* name, int32_t engineId, float a, uint8_t mode, float b,
                             const QoVec* position) {
    // Only -1 asks for the lookup by name; any other negative id is passed on and plays nothing.
    if (engineId == -1)
        engineId = name && g_soundInterface ? g_soundInterface->FindSample(name) : -1;
    // Leaving here matters: after a refused play the shared handle still refers to some earlier
    // sound, and the parameters would be applied to that one.
    if (!GameSfx_playEngine(engineId, position, nullptr, 1.0f, 1.0f, 0))
        return;
    // Works on the play just made because its null handle was replaced by this same shared handle.
    // Note the order, b before a.
    SoundHandle_SetParams(Sfx_LastHandle(), mode, b, a);
}

void Sfx_MaybePlayNamed(const char* name, const QoVec* position) {
    // The timer is tested first, so no random number is drawn while it runs. With Rand16 reaching
    // 65535, as the division below takes it, values under 1024 let through one call in 64.
    if (Sfx_RandomTimer > 0.0f || Rand16() >= 1024)
        return;
    const int32_t engineId = name && g_soundInterface ? g_soundInterface->FindSample(name) : -1;
    GameSfx_playEngine(engineId, position, nullptr, 1.0f, 1.0f, 0);
    // Waits 3 to 5 seconds, also when the name was not found and nothing played.
    Sfx_RandomTimer = 3.0f + 2.0f * float(Rand16()) / 65535.0f;
}

void Sfx_UpdateTimers(float frameTime) {
    // The last step may leave the timer slightly below zero, such as 0.010 - 0.016 = -0.006, where
    // it then rests; its readers test for more than zero.
    if (Sfx_RandomTimer > 0.0f)
        Sfx_RandomTimer -= frameTime;
}

int32_t Sfx_FindByName(const char* name) {
    const int32_t engineId = name && g_soundInterface ? g_soundInterface->FindSample(name) : -1;
    // This check is needed for the search below: unset entries hold -1, so an unknown name would
    // otherwise match the first of them.
    if (engineId < 0)
        return -1;
    // Several game ids may share one sample; the lowest is returned.
    for (int32_t g = 0; g < kGameSfxCount; ++g)
        if (GameSfx_table.engineIds[g] == engineId)
            return g;
    return -1;
}

// ---- Level sound sources --------------------------------------------------------------------

namespace {

struct LevelSfxWaiting {
    int32_t engineId;
    int32_t repeats;  // plays left after the next one
    float delay;      // seconds to the next play
    // Reloaded into delay after each play that has repeats left.
    float repeatDelay;
    QoVec position;
};
// The first count entries are in use. Their order means nothing, since a finished entry is
// replaced by the last one.
struct LevelSfxSchedule {
    LevelSfxWaiting waiting[kLevelSfxScheduled];
    int32_t count;
};
constinit LevelSfxSchedule LevelSfx_schedule = {};

void LevelSfx_playNow(int32_t engineId, const QoVec& position) {
    // These plays bypass GameSfx_playEngine and so appear in this log, not in GameSfx_Log.
    ++LevelSfx_PlayLog.plays;
    LevelSfx_PlayLog.engineId = engineId;
    LevelSfx_PlayLog.position = position;
    const float at[3] = {position.x, position.y, position.z};
    SoundObj_Play(engineId, at, 1.0f, 1.0f);
}

// Queues a play; a full schedule drops it.
void LevelSfx_wait(int32_t engineId, float delay, int32_t repeats, float repeatDelay,
                   const QoVec& position) {
    LevelSfxSchedule& q = LevelSfx_schedule;
    if (q.count >= kLevelSfxScheduled)
        return;
    q.waiting[q.count++] = {engineId, repeats, delay, repeatDelay, position};
}

}  // namespace

constinit LevelSfxPlayLog LevelSfx_PlayLog = {};

void LevelSfx_PlayNamed(const char* name, int32_t engineId, float startDelay, int32_t repeats,
                        float repeatDelay, const QoVec* position) {
    if (engineId == -1)
        engineId = name && g_soundInterface ? g_soundInterface->FindSample(name) : -1;
    // Unlike the other named plays, one without a position is dropped altogether.
    if (engineId < 0 || !position)
        return;
    repeats = repeats > 0 ? repeats : 0;
    // Written as a negation so that a delay that is not a number also plays at once. With repeats
    // 2 and repeatDelay 1.5 the sound plays now and is queued with one repeat left, giving plays
    // at 0, 1.5 and 3 seconds.
    if (!(startDelay > 0.0f)) {
        LevelSfx_playNow(engineId, *position);
        if (repeats > 0)
            LevelSfx_wait(engineId, repeatDelay, repeats - 1, repeatDelay, *position);
        return;
    }
    // Here the first play is queued too, with all its repeats: a start delay of 2, repeats 2 and
    // repeatDelay 1.5 give plays at 2, 3.5 and 5 seconds. If the schedule is full, none of them
    // happens.
    LevelSfx_wait(engineId, startDelay, repeats, repeatDelay, *position);
}

void LevelSfx_UpdateScheduled(float frameTime) {
    LevelSfxSchedule& q = LevelSfx_schedule;
    // The index is advanced inside the loop because a removal moves another entry into place i,
    // and that entry still needs its time taken off in this pass.
    for (int32_t i = 0; i < q.count;) {
        LevelSfxWaiting& w = q.waiting[i];
        w.delay -= frameTime;
        if (w.delay > 0.0f) {
            ++i;
            continue;
        }
        LevelSfx_playNow(w.engineId, w.position);
        if (w.repeats > 0) {
            --w.repeats;
            // Starts again from the full delay and drops any overshoot, so an entry plays at most
            // once per call: with 0.1 left, a frame of 0.25 and a repeatDelay of 1, the next play
            // is 1 second away, not 0.85.
            w.delay = w.repeatDelay;
            ++i;
            continue;
        }
        q.waiting[i] = q.waiting[--q.count];
    }
}

void LevelSfx_ClearScheduled() { LevelSfx_schedule = {}; }

void LevelSfx_Reset(WorldInfo* world) {
    // The schedule is cleared even without a world, as it belongs to no particular one.
    LevelSfx_ClearScheduled();
    if (!world)
        return;
    LevelSfxSources& s = world->sfxSources;
    for (LevelSfxSource& e : s.entries)
        e.engineId = -1;
    s.count = 0;
}

int32_t LevelSfx_Register(WorldInfo* world, const QoVec* position, const char* name,
                          int32_t engineId) {
    // Noted before any check, so names that cannot be found are noted as well.
    LevelSfx_NoteRequest(name);
    if (engineId == -1) {
        if (!name)
            return -1;
        engineId = g_soundInterface ? g_soundInterface->FindSample(name) : -1;
        if (engineId < 0)
            return -1;
    }
    // Without a world the sample is still resolved and returned, but nothing is registered.
    if (!world)
        return engineId;
    LevelSfxSources& s = world->sfxSources;
    // Keeps the loop and the new entry inside the array whatever count the world holds.
    const int32_t n = std::clamp(s.count, 0, kLevelSfxSources);
    for (int32_t i = 0; i < n; ++i) {
        LevelSfxSource& e = s.entries[i];
        // One entry per sample: a second registration raises uses, which stops at 255, and keeps
        // the first position even if another is given.
        if (e.engineId == engineId) {
            if (e.uses < 255)
                ++e.uses;
            return engineId;
        }
    }
    // With the list full the source is not registered, but the caller still gets a sample id it
    // can play.
    if (n >= kLevelSfxSources)
        return engineId;
    LevelSfxSource& e = s.entries[n];
    if (position) {
        e.position = *position;
    } else {
        // A source without a position is placed where the listener is at the moment of
        // registering; it does not follow the listener afterwards.
        float at[4] = {};
        SoundListenerPoint(at);
        e.position = {at[0], at[1], at[2]};
    }
    e.engineId = int16_t(engineId);
    e.uses = 1;
    s.count = n + 1;
    return engineId;
}

// ---- Character sounds -----------------------------------------------------------------------

int32_t Char_PlayerBit(const GameObject* character) {
    // The range check keeps the shift within 32 bits. Player 3 gives 8; anyone not
    // player-controlled gives 0.
    if (!GameSfx_player(character) || character->playerIndex < 0 || character->playerIndex >= 32)
        return 0;
    return int32_t(1u << character->playerIndex);
}

int32_t Char_PlayHurtSfx(GameObject* character) {
    // Counted before the audibility test, so the record holds requests, not sounds heard. The
    // result is 1 for any audible character, even one without a voice.
    ++CharSfx_Record.hurtSounds;
    if (!GameSfx_audible(character))
        return 0;
    int32_t id = GameSfx_ownVoice(character, kCharSoundHurt);
    if (id < 0)
        id = GameSfx_defaultVoice(character, 36, 37, 38);
    // Played through the character's own handle, where the other voices use the shared one.
    GameSfx_voice(character, id, &character->hurtSound);
    if (CharSfx_HurtHook)
        CharSfx_HurtHook(character);
    return 1;
}

void Char_PlayGruntSfx(GameObject* character) {
    ++CharSfx_Record.grunts;
    if (!GameSfx_audible(character))
        return;
    int32_t id = GameSfx_ownVoice(character, kCharSoundGrunt);
    if (id < 0)
        id = GameSfx_defaultVoice(character, 31, 32, 33);
    GameSfx_voice(character, id, nullptr);
}

int32_t Char_PlayDoomedSfx(GameObject* character) {
    ++CharSfx_Record.doomedSounds;
    if (!GameSfx_audible(character))
        return 0;
    // There is no default for this voice: a character without its own stays silent and 0 is
    // returned.
    const int32_t id = GameSfx_ownVoice(character, kCharSoundDoomed);
    if (id < 0)
        return 0;
    GameSfx_voice(character, id, nullptr);
    return 1;
}

void Char_PlayDeathCry(GameObject* character) {
    // Chooses the same voice as Char_PlayDieSfx but leaves the death hook alone.
    ++CharSfx_Record.deathCries;
    if (GameSfx_audible(character))
        GameSfx_voice(character, GameSfx_deathVoice(character), nullptr);
}

void Char_PlayDieSfx(GameObject* character) {
    ++CharSfx_Record.deathSounds;
    if (!GameSfx_audible(character))
        return;
    GameSfx_voice(character, GameSfx_deathVoice(character), nullptr);
    if (CharSfx_DeathHook)
        CharSfx_DeathHook(character);
}

void Char_PlayExertSfx(GameObject* character) {
    if (!character)
        return;
    // Goes through Sfx_Play without the audibility test, so an undrawn character is heard too and
    // the request is recorded by game id.
    Sfx_Play(GameSfx_female(character) ? 34 : 35, &character->pos, 0);
}

void Char_PlayAnswerSfx(GameObject* character) {
    if (!character)
        return;
    Sfx_Play(GameSfx_female(character) ? 36 : 37, &character->pos, 0);
}

void Char_PlayPunchSfx(GameObject* character) {
    if (!character)
        return;
    int32_t engineId = -1;
    // voiceSfx is a game id and needs the table, while the type's sound is already a sample id. A
    // voiceSfx whose entry is unset gives silence; the type's sound and 112 are tried only when
    // voiceSfx is negative.
    if (character->voiceSfx >= 0)
        engineId = Sfx_ToEngineId(uint32_t(character->voiceSfx));
    else if ((engineId = GameSfx_typeSound(character, kCharSoundPunch)) < 0)
        engineId = Sfx_ToEngineId(112);
    const int32_t slot = character->playerIndex;
    // Player 1 gives mask 2; a player in slot 2 or above still plays the sound, with mask 0.
    const int32_t mask =
        GameSfx_player(character) && slot >= 0 && slot < kGameSfxPunchPlayers ? 1 << slot : 0;
    GameSfx_playEngine(engineId, &character->pos, &character->punchSound, 1.0f, 1.0f, mask);
}

void Char_PlayAttackSfx(GameObject* character) {
    ++CharSfx_Record.attackShouts;
    Char_PlayPunchSfx(character);
}

void Char_PlayJumpSfx(GameObject* character, int32_t kind) {
    if (!character)
        return;
    const uint32_t typeKind = GameSfx_kind(character);
    int32_t id = 0;
    // This kind has a single jump sound, and types of neither kind use id 0; kind is read only for
    // the magic types below.
    if (typeKind & kGameSfxKind40) {
        id = 1;
    } else if (typeKind & kGameSfxKindMagic) {
        // Indexed by the jump kind and not in numeric order: kind 2 gives sound 6 and kind 3 gives
        // sound 4.
        static constexpr int8_t kMagicJumps[5] = {2, 3, 6, 4, 5};
        if (kind < 0 || kind > 4)
            return;
        id = kMagicJumps[kind];
    }
    GameSfx_movementId(character, id);
}

void Char_PlayMoveSfx(GameObject* character, int32_t kind) {
    ++CharSfx_Record.moves;
    CharSfx_Record.moveKind = kind;
    Char_PlayJumpSfx(character, kind);
}

void Char_PlayLandSfx(GameObject* character, int32_t kind) {
    ++CharSfx_Record.landSounds;
    CharSfx_Record.landKind = kind;
    if (!character)
        return;
    const int32_t lunge = GameSfx_typeSound(character, kCharSoundLandLunge);
    const int32_t slam = GameSfx_typeSound(character, kCharSoundLandSlam);
    switch (kind) {
        case kGameSfxLandLunge:
            // A whip character's lunge landing belongs to the whip, which plays
            // no landing sound of its own.
            if ((GameSfx_word(character, 1) & kCharTypeHasWhip) &&
                (GameSfx_ability(character) & 0x4000u))
                return;
            if (lunge >= 0) {
                // Super strength adds the slam sound to the lunge sound and does not replace it. A
                // type without its own lunge sound gets neither here.
                if ((GameSfx_ability(character) & kGameSfxSuperStrength) && slam >= 0)
                    GameSfx_movement(character, slam);
                GameSfx_movement(character, lunge);
            } else if (GameSfx_kind(character) & kGameSfxKindMagic) {
                GameSfx_movementId(character, 11);
            }
            return;
        case kGameSfxLandSlam:
            // No default exists for a slam: -1 is dropped in GameSfx_movement.
            GameSfx_movement(character, slam);
            return;
        case kGameSfxLandHard:
            // The same for every type, with no sound of its own to replace it.
            GameSfx_movementId(character, 13);
            return;
        case kGameSfxLandRoll: {
            const int32_t roll = GameSfx_typeSound(character, kCharSoundLandCombatRoll);
            if (roll >= 0)
                GameSfx_movement(character, roll);
            else
                GameSfx_movementId(character, 14);
            return;
        }
        case kGameSfxLandNormal: {
            // Only the normal landing is silenced in or on water; the other kinds sound there too.
            if (GameSfx_inLiquid(character))
                return;
            const bool metal = GameSfx_metalLevel();
            // Robots and metal levels are decided before the type's own landing sound is read, so
            // that sound is used only by other types on other levels.
            if (GameSfx_kind(character) & kGameSfxKindRobot) {
                GameSfx_movementId(character, metal ? 10 : 9);
                return;
            }
            if (metal) {
                GameSfx_movementId(character, 8);
                return;
            }
            const int32_t own = GameSfx_typeSound(character, kCharSoundLandNormal);
            if (own >= 0)
                GameSfx_movement(character, own);
            else
                GameSfx_movementId(character, 7);
            return;
        }
        default:
            return;  // -1 and kinds above 4 play nothing
    }
}

void Char_PlayHeldItemSfx(GameObject* character, int32_t kind, int32_t) {
    ++CharSfx_Record.heldItem;
    CharSfx_Record.heldItemKind = kind;
    // The kind is a landing kind, so each call is counted in the landing record as well.
    Char_PlayLandSfx(character, kind);
}

void Char_PlayFootstepSfx(GameObject* character) {
    ++CharSfx_Record.footsteps;
    if (!character)
        return;
    const int32_t ctx = character->ctx.contextId;
    // A context of -1 means none, and the named context ids can be -1 as well, so comparing alone
    // could match a character that is in no context.
    if (ctx != -1 && (ctx == CharContextId_Climb || ctx == CharContextId_Ledge)) {
        // Stage 5 has its own sound and also shakes the pad for two ticks.
        if (character->ctx.ctxStage == 5) {
            GameSfx_movementId(character, 25);
            Rumble_PadForTicks(Char_RumblePad(character), 2);
        } else {
            GameSfx_movementId(character, 27);
        }
        return;
    }
    if (ctx != -1 && ctx == CharContextId_Float) {
        GameSfx_movementId(character, 28);
        return;
    }
    // Surface 6 counts only if sound 26 has a sample; otherwise the step falls through to the
    // choices below instead of going silent.
    if (character->surfaceType == 6 && Sfx_ToEngineId(26) >= 0) {
        GameSfx_movementId(character, 26);
        return;
    }
    // The type's own step comes before the hook and the defaults, so it is also used in water and
    // on metal.
    const int32_t own = GameSfx_typeSound(character, kCharSoundFootstep);
    if (own >= 0) {
        GameSfx_movement(character, own);
        return;
    }
    if (GameSfx_table.footstepHook) {
        const int32_t hooked = GameSfx_table.footstepHook(character, GameSfx_wearing(character));
        // The hook returns a sample id, and -1 asks for the defaults. Any other negative value
        // ends the choice in silence, because GameSfx_movement drops it.
        if (hooked != -1) {
            GameSfx_movement(character, hooked);
            return;
        }
    }
    const bool metal = GameSfx_metalLevel();
    int32_t id;
    // Water comes first, so a robot in it steps with 19, not 17 or 18. Beasts use 21 on metal as
    // well.
    if (GameSfx_inLiquid(character))
        id = 19;
    else if (GameSfx_kind(character) & kGameSfxKindRobot)
        id = metal ? 18 : 17;
    else if (GameSfx_kind(character) & kGameSfxKindBeast)
        id = 21;
    else
        id = metal ? 16 : 15;
    GameSfx_movementId(character, id);
}

void Char_PlaySwordSfx(int32_t engineId, GameObject* character, const QoVec* position) {
    ++CharSfx_Record.swordSounds;
    CharSfx_Record.swordCharacter = character;
    if (!character)
        return;
    // A character holding a player slot is heard even when it was not drawn.
    if (character->playerIndex < 0 && !character->drawnLastFrame)
        return;
    // Only a sample given by the caller uses the position argument; the type's own sound and the
    // default 88 play at the character's feet.
    if (engineId >= 0) {
        GameSfx_playEngine(engineId, position ? position : &character->pos, nullptr, 1.0f, 1.0f, 0);
        return;
    }
    const int32_t own = GameSfx_typeSound(character, kCharSoundSword);
    if (own >= 0)
        GameSfx_playEngine(own, &character->pos, nullptr, 1.0f, 1.0f, Char_PlayerBit(character));
    else
        GameSfx_playEngine(Sfx_ToEngineId(88), &character->pos, nullptr, 1.0f, 1.0f, 0);
}

void Char_PlayChatterSfx(GameObject* character, int32_t engineId, float holdTime) {
    if (!character || Sfx_RandomTimer > 0.0f)
        return;
    // A random event at two a minute over the frame time.
    const float chance = 2.0f / 60.0f * GameFrameTime;
    // The roll is made per call: at 1/60 second a frame the chance is about 0.00056, one call in
    // 1800. With a frame time of 0 the chance is 0 and the function returns here.
    if (float(Rand16()) / 65536.0f >= chance)
        return;
    // Dead characters and those in the middle of any context stay quiet.
    if (character->health == 0 || character->ctx.contextId != -1)
        return;
    if (engineId == Sfx_LastChatter && holdTime > 0.0f) {
        Sfx_RandomTimer = holdTime;
        Sfx_LastChatter = -1;
        return;
    }
    GameSfx_playEngine(engineId, &character->pos, nullptr, 1.0f, 1.0f, 0);
    Sfx_LastChatter = engineId;
    Sfx_RandomTimer = 3.0f + 2.0f * float(Rand16()) / 65535.0f;
}

void Vehicle_UpdateEngineSfx(GameObject* character, int32_t noSiren, float throttle) {
    ++CharSfx_Record.engineCalls;
    CharSfx_Record.engineShare = throttle;
    if (!character)
        return;
    const WorldInfo* w = WorldInfo_Current;
    // On these levels the siren is left out along with the engine.
    if (w && w->level && (w->level->flags & kGameSfxNoEngineLevels))
        return;
    const int32_t engine = GameSfx_typeSound(character, kCharSoundEngine);
    if (engine >= 0) {
        // A move-only engine is silent at level 0 and its level changes at twice the rate; others
        // idle at half volume.
        const bool moveOnly = (GameSfx_word(character, 2) & kGameSfxMoveOnly) != 0;
        const float m = moveOnly ? 0.0f : 0.5f;
        const float k = moveOnly ? 2.0f : 1.0f;
        // Boosting sets the target to 1 whatever the throttle is.
        const bool turbo = GameSfx_TurboFlag && !GameSfx_NotBoosted;
        const float target = turbo ? 1.0f : std::min(throttle, 1.0f);
        // The level is stored on the character and carries on from the previous call, so volume
        // and pitch follow the throttle gradually.
        character->engineLevel = SeekValue(character->engineLevel, target, k * GameFrameTime);
        const float level = character->engineLevel;
        // At level 0.4 this gives 0.5 + 0.5 x 0.4 = 0.7, or 0.4 for a move-only engine. The cut
        // below takes the 0.7 of a non-player to 0.42.
        float volume = m + (1.0f - m) * level;
        if (!GameSfx_player(character))
            volume *= 0.6f;
        // The index detunes each vehicle by a fixed amount, from -0.025 at 0 to +0.025 at 63, so
        // that several of the same type do not sound alike.
        const float b = float(std::clamp(character->index, 0, 63));
        const float r = float(Rand16());
        // At level 0.5 and index 0 the first factor is 0.6 + 0.2 - 0.025 = 0.775. The second is
        // drawn anew in each call and varies the pitch between 0.985 and 1.015 times that.
        float pitch =
            (0.6f + 0.4f * level + (b / 63.0f * 0.05f - 0.025f)) * (0.985f + 0.03f * r / 65535.0f);
        if (turbo ||
            (CharContextId_wheelie != -1 && character->ctx.contextId == CharContextId_wheelie))
            pitch *= 1.25f;
        GameSfx_playEngine(engine, &character->pos, &character->engineSound, volume, pitch, 0);
    }
    const int32_t siren = GameSfx_typeSound(character, kCharSoundSiren);
    // The siren plays at full volume for non-players too and ignores the throttle, but it is not
    // asked for while the frame time is 0.
    if (!noSiren && siren >= 0 && GameFrameTime != 0.0f)
        GameSfx_playEngine(siren, &character->pos, &character->engineSound, 1.0f, 1.0f, 0);
}

// Returns a sample id with 0 for no sound, where the rest of this code uses -1. An index outside
// the type list also gives 0.
int32_t Char_GetBeepSfx(int32_t typeIndex) {
    const CharTypeInfo* type = PermCharTypes && typeIndex >= 0 && typeIndex < PermCharTypeCount
                                   ? &PermCharTypes[typeIndex]
                                   : nullptr;
    const CharTypeData* d = CharType_Data(type);
    if (!d)
        return 0;
    if (d->sounds[kCharSoundBeepBeep] >= 0)
        return d->sounds[kCharSoundBeepBeep];
    // Only types with car wheels and without the no-horn flag fall back on sound 114; its -1 when
    // unset is turned into 0.
    if ((d->abilities & kGameSfxCarWheels) && !(d->flagWords[1] & kGameSfxNoHorn)) {
        const int32_t horn = Sfx_ToEngineId(114);
        return horn >= 0 ? horn : 0;
    }
    return 0;
}

// Puts back the starting values of all state kept here. A new global needs a line in this
// function, or one test's value reaches the next.
void GameSfxResetForTests() {
    GameSfx_table = kGameSfxEmpty;
    GameSfx_reading = nullptr;
    Sfx_RandomTimer = 3.0f;
    Sfx_LastChatter = -1;
    CharSfx_HurtHook = nullptr;
    CharSfx_DeathHook = nullptr;
    GameSfx_TurboFlag = 0;
    GameSfx_NotBoosted = 0;
    Sfx_PlayRecord = {};
    GameSfx_Log = {};
    LevelSfx_PlayLog = {};
    LevelSfx_ClearScheduled();
    Sfx_VolumeRecord = {};
    Sfx_EngineRecord = {};
    Sfx_RawRecord = {};
    CharSfx_Record = {};
    // The shared handle may still refer to a sound from the previous test.
    g_soundNullHandle = SoundHandle{};
}
