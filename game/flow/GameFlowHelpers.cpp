/*
 * Joins the game flow to the level, camera, menu, text and sound systems, mostly by reading and
 * writing main-thread globals. A challenge lives in Game_Challenge: Challenge_Begin starts it,
 * Challenge_SetState picks the player and rearms the halfway sound, and Challenge_Tick plays that
 * sound once and later completes the level. The assist routines share Game_Assist and recentre its
 * level after each step. World_SetEffectSwitch changes only the world's bits, so
 * World_ApplyEffectSwitches has to run before the particle table shows the change.
 */
#include "game/flow/GameFlowHelpers.h"

#include "davade/qocore/qoseams.h"
#include "davade/qofile/qofpar.h"
#include "davade/qofile/qogametext.h"
#include "dovidaz/Framework/GameFramework.h"
#include "dovidaz/GUI/ApiMenu.h"
#include "dovidaz/GUI/ApiText.h"
#include "dovidaz/Memory/MemoryManager.h"
#include "dovidaz/Serialise/EdStream.h"
#include "dovidaz/Sound/SoundInterface.h"
#include "game/bosses/BigBossManager.h"
#include "game/characters/CharResetSeams.h"
#include "game/characters/CharacterSeams.h"
#include "game/characters/ClimbHelpers.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/flow/GameCamera.h"
#include "game/flow/GameFlags.h"
#include "game/flow/GameTopLevel.h"
#include "game/flow/LevelLogic.h"
#include "game/flow/LevelStart.h"
#include "game/flow/gameflow.h"
#include "game/flow/savegamedata.h"
#include "game/framework/GameHelpers.h"
#include "game/framework/ZuboGameFramework.h"
#include "game/gizmokinds/doors/Doors.h"
#include "game/hud/GameMessages.h"
#include "game/hud/HudSeams.h"
#include "game/levels/AreaList.h"
#include "game/levels/LevelList.h"
#include "game/levels/LevelProgress.h"
#include "game/levels/LevelSeams.h"
#include "game/levels/leveldata.h"
#include "game/maths/gamemaths.h"
#include "game/progress/ProgressSeams.h"

#include <cmath>
#include <cstdio>
#include <cstring>

constinit int32_t Game_PadMessageFlags[2] = {};
constinit char Game_FirstWord[64] = {};
constinit AssistState Game_Assist = {};
constinit ChallengeState Game_Challenge = {};
constinit int32_t Challenge_MenuPage = -1;
constinit int32_t GameSound_Last = -1;
constinit int32_t World_PushBlockSurface = 0;

namespace {

constexpr float kChallengeBlendTime = 1.5f;
constexpr float kChallengeCompleteTime = 5.0f;
constexpr float kChallengeHalfwayTime = 1.5f;
constexpr int32_t kSoundChallengeFinished = 59;
constexpr int32_t kSoundChallengeHalfway = 64;
constexpr int32_t kChallengeMessageText = 116;
constexpr int32_t kCreditsResetValue = 32;

void GameFlowHelpers_challengeCamera() {
    GameCam_BlendFromCurrent(&GameCam_Main, kChallengeBlendTime, 0.0f, 1);
    Game_Challenge.cameraFlag = 1;
}

// An empty slot and a character without the player-controlled flag both count as not playable.
bool GameFlowHelpers_playable(int32_t player) {
    const GameObject* c = Player_GetCharacter(player);
    return c && (c->charFlags & kCharFlagPlayerControlled);
}

// While this holds, Assist_Add and Assist_Update return early, so the level, counter and timer are
// frozen, not reset.
bool GameFlowHelpers_assistOff() {
    const AssistState& a = Game_Assist;
    return !a.assistedKindActive || a.inBonusArea || a.attract;
}

// The direction is 1 or -1. Recentring the level matters: left at 1.0 or above, it would step the
// counter again on the next Assist_Add.
void GameFlowHelpers_assistStep(int32_t direction) {
    AssistState& a = Game_Assist;
    a.counter += direction;
    a.level = 0.5f;
    a.timer = 0.0f;
}

}  // namespace

int32_t Game_RequestLevelExit() {
    levelExitRequested = 1;
    levelExitArmed = 1;
    return 1;
}

// Both arguments are ignored. The result can be null even with the mode on, when no return level
// is set.
LevelData* Level_GetReturnTarget(WorldInfo*, int32_t) {
    return Game_ReturnMode ? Game_ReturnModeLevel : nullptr;
}

LevelData* Level_ExitTarget(const LevelData* current) {
    // Quitting the hub level itself must not lead back into it, so that case falls through to the
    // front end.
    if (Game_HubLevel && Game_HubLevel != current)
        return Game_HubLevel;
    return frontEndLevel;
}

// The level-timer words and the spring value are left alone here; Game_ResetForLevelStart clears
// those.
int32_t Game_ResetLevelFlow() {
    GameFlowWords& f = g_gameFlow;
    for (float& t : f.countdowns)
        t = 0.0f;
    for (float& t : f.levelCountdowns)
        t = 0.0f;
    f.gameFloats[0] = f.gameFloats[1] = 0.0f;
    f.interactionWord = 0;
    f.lockWord = 0;
    f.mathsWord = 0;
    f.freezeWord = 0;
    f.pauseChanged = 0;
    f.adaptiveTotal = 0;
    f.doorIndex = -1;
    return -1;
}

void Game_ResetForLevelStart() {
    if (Level_AreaRecord)
        Level_AreaRecord->flags |= kLevelAreaVisited;
    g_gameFlow.levelTimerWords[0] = g_gameFlow.levelTimerWords[1] = 0;
    // The mode applied is the one each character already holds in bits 5 to 7 of controlFlags, so
    // 0xA0 gives mode 5. Empty slots are skipped.
    for (int32_t slot = 0; slot < 2; ++slot)
        if (GameObject* ch = PlayerCharacters[slot])
            CharControl_ApplyMode(ch, int32_t((ch->controlFlags >> 5) & 0x7u));
    SpringValue_Init(&g_gameFlow.springValue, 0.0f);
    Game_Challenge.springValue = 0.0f;
    Game_Challenge.missionSpring = 0.0f;
    Doors_DoorUsed = 0;
    g_gameFlow.levelStarted = 1;
}

// A challenge left in its finished state still counts as a challenge; the state has to be back at
// kChallengeNone before story mode is reported.
bool Game_IsStoryMode() {
    return !freePlay && Game_Challenge.state == kChallengeNone && !Mission_GetActive() &&
           !Arcade_On;
}

// The pair is ordered, so the same two levels swapped do not match. Nulls are refused first
// because a story pointer that is itself null would otherwise equal a null argument.
bool Levels_IsStoryPair(const LevelData* level, const LevelData* next) {
    if (!level || !next)  // a level missing from the list makes no pair
        return false;
    return (level == Levels_DrossmoorStory && next == Levels_ControlRoomStory) ||
           (level == Levels_AlienChamberStory && next == Levels_AlienChamberStoryB);
}

bool Game_IsStoryPairContinued() { return playMode && Levels_IsStoryPair(playedLevel, nextLevel); }

WorldInfo* Game_GetWorld() { return WorldInfo_Current; }

bool Area_CanShrinkCharacterBuffer(int32_t area) {
    if (area < 0)
        return true;
    const AreaData* a = Areas_Get(area);
    return a && (a->flags & kAreaFlagShrink) && !(a->flags & kAreaFlagHub);
}

namespace {
// The game names no area of its own yet.
constexpr AreaLink kAreasNamed[] = {{nullptr, nullptr}};
}  // namespace

// The only entry is the terminator, so no area is looked up by name. The pointer itself can be
// changed, but a replacement table also has to end with a null name and be set before
// Areas_ResolveNamed runs.
constinit const AreaLink* Areas_NamedTable = kAreasNamed;

void Areas_ResolveNamed() { Areas_LinkLevels(Areas_NamedTable); }

void Area_SelectHubLevel() {
    const AreaData* area = nextLevel ? nextLevel->area : nullptr;
    if (!area) {
        Game_HubLevel = Levels_TitlesLevel;
        return;
    }
    // The stored count is clamped so that the loop stays between 0 and kAreaLevelsMax entries: -1
    // gives no pass at all.
    const int32_t count = area->levelCount < 0                ? 0
                          : area->levelCount > kAreaLevelsMax ? kAreaLevelsMax
                                                              : area->levelCount;
    for (int32_t i = 0; i < count; ++i) {
        LevelData* level = Levels_Get(area->levels[i]);
        if (level && LevelData_HasFlag(level, kLevelBitHubNew)) {
            Game_HubLevel = level;
            return;
        }
    }
}

void Sound_RestoreVolumes() {
    const SaveOptions* options = g_saveGameOptions;
    SoundInterface* sound = g_gameFramework ? g_gameFramework->soundInterface : nullptr;
    if (!options || !sound)
        return;
    // The options hold volumes in tenths, so a stored 7 becomes 0.7. Nothing is clamped here.
    sound->musicVolume = float(options->musicVolume) / 10.0f;
    sound->sfxVolume = float(options->sfxVolume) / 10.0f;
}

bool Game_IsAnyPadMessagePending() { return Game_PadMessageFlags[0] || Game_PadMessageFlags[1]; }

// On failure Game_FirstWord keeps its earlier contents, so callers have to check the result before
// using it.
bool Game_ReadFirstWord(const char* fileName) {
    QoFPar* reader = fileName ? QoFParOpen(fileName) : nullptr;
    if (!reader)
        return false;
    bool copied = false;
    // UTF-16 words are refused because the copy below moves single bytes. The strict length test
    // keeps one byte for the terminator: 63 characters fit, 64 do not.
    if (QoFParGetLine(reader) && QoFParGetWord(reader) && !reader->utf16 &&
        reader->wordLength < int32_t(sizeof Game_FirstWord)) {
        std::memcpy(Game_FirstWord, reader->word, size_t(reader->wordLength));
        Game_FirstWord[reader->wordLength] = '\0';
        copied = true;
    }
    QoFParClose(reader);
    return copied;
}

// Negative zero counts as 0 or more and selects b; a NaN fails the comparison and selects c.
float Math_SelectBySign(float a, float b, float c) { return a >= 0.0f ? b : c; }

float Math_Abs(float x) { return std::fabs(x); }

void LoadingIcon_Draw(float x, float alpha) {
    // The cast is needed where char is signed: 0xA7 does not fit there, and the braces would
    // reject the narrowing.
    static const char kGlyph[] = {char(0xA7), '\0'};
    // An alpha of 1.0 gives 64, about a quarter of full opacity. The clamp comes before the cast
    // because converting an out-of-range float to uint8_t is undefined.
    const float a = 64.0f * alpha;
    ApiText_Print(kGlyph, x, 0.8f, 1.0f, 0.75f, 0.75f, 0, 1, 255, 223, 0,
                  uint8_t(a < 0.0f     ? 0.0f
                          : a > 255.0f ? 255.0f
                                       : a));
}

// ---- Effect switches -----------------------------------------------------------

int32_t World_SetEffectSwitch(WorldInfo* world, int32_t index, int32_t on) {
    if (!world || index < 0 || index >= kWorldEffects)
        return 0;
    // Index 37 lands in word 1, bit 5.
    uint32_t& word = world->effectSwitches[index / 32];
    const uint32_t bit = 1u << (index % 32);
    // The bits are inverted, set meaning off, so a world whose words are all zero has every effect
    // on.
    word = on ? word & ~bit : word | bit;
    return 1;
}

void World_ApplyEffectSwitches(const WorldInfo* world) {
    for (int32_t i = 0; i < kWorldEffects; ++i)
        g_particleSwitches[i] =
            world ? uint8_t(!((world->effectSwitches[i / 32] >> (i % 32)) & 1u)) : 1;
}

// ---- Adaptive assist -----------------------------------------------------------

void Assist_Reset() {
    // Only the running values are reset; the tuning values and the three condition flags stay as
    // they are.
    Game_Assist.level = 0.5f;
    Game_Assist.counter = 0;
    Game_Assist.timer = 0.0f;
}

float Assist_Add(float amount) {
    AssistState& a = Game_Assist;
    if (GameFlowHelpers_assistOff())
        return a.level;
    a.level += amount;
    // The limit is tested before the step, so the counter can reach 4 or -4 here. With the level
    // at 0.9 and the counter at 3, adding 0.2 gives 1.1, the counter becomes 4 and the level 0.5;
    // the excess is dropped. At 4 no step follows and the level stays above 1.
    if (a.level >= 1.0f && a.counter <= 3)
        GameFlowHelpers_assistStep(1);
    else if (a.level <= 0.0f && a.counter >= -3)
        GameFlowHelpers_assistStep(-1);
    return a.level;
}

float Assist_Update(float timeStep) {
    AssistState& a = Game_Assist;
    if (GameFlowHelpers_assistOff())
        return a.level;
    // Both ends are strict. With a dead band of 0.1, a level of 0.95 is near the top but 1.0 is
    // not, so a level that Assist_Add left at its counter limit does not step by time.
    const bool nearTop = a.level > 1.0f - a.deadBand && a.level < 1.0f;
    const bool nearBottom = a.level > 0.0f && a.level < a.deadBand;
    // The timer is not cleared when the level leaves a band, so separate stays add up, at either
    // end, until a step or Assist_Reset zeroes it.
    if (nearTop || nearBottom) {
        a.timer += timeStep;
        if (a.timer >= a.holdTime)
            GameFlowHelpers_assistStep(nearTop ? 1 : -1);
    }
    return a.level;
}

// ---- Missions and the challenge -----------------------------------------------------

void GameSound_Play(int32_t sound) {
    QoSeamCall("GameSound_Play");
    GameSound_Last = sound;
}

void Mission_Begin(int32_t index) {
    ChallengeState& c = Game_Challenge;
    Mission_Global.active = 1;
    c.missionIndex = index;
    c.missionSpring = 0.0f;
    c.bonusFlag = c.replayFlag = c.freePlayFlag = 0;
    // This is the game-wide switch, separate from the freePlayFlag cleared above; Game_IsStoryMode
    // reads this one.
    freePlay = 0;
    Party_Count = 0;
}

// The halfway latch is not cleared here; Challenge_SetState does that.
void Challenge_Begin() {
    ChallengeState& c = Game_Challenge;
    c.state = kChallengeStarting;
    c.springValue = 0.0f;
    c.counter = 0;
    Party_Count = 0;
}

void Challenge_SetState(int32_t state, int32_t skip) {
    ChallengeState& c = Game_Challenge;
    // A non-zero skip keeps the stored state, yet everything below still runs. The finished sound
    // tests the argument, so it plays even then.
    if (!skip)
        c.state = state;
    // Integer division splits a 16-bit value into two halves: 20000 gives player 0, 40000 gives
    // player 1.
    c.player = Rand16() / 32768;
    GameFlowHelpers_challengeCamera();
    // The other player is taken without a test of its own, so with no playable character the index
    // is still 0 or 1.
    if (!GameFlowHelpers_playable(c.player))
        c.player = 1 - c.player;
    // Rearms the latch so that Challenge_Tick can play the halfway sound again.
    c.halfwaySoundPlayed = 0;
    if (Challenge_MenuPage >= 0)
        ApiMenu_PushPage(Challenge_MenuPage, -1);
    GameMessages_ClearAll();
    if (state == kChallengeFinished)
        GameSound_Play(kSoundChallengeFinished);
}

void Challenge_SelectPlayer(int32_t player) {
    Game_Challenge.player = player;
    GameFlowHelpers_challengeCamera();
}

void Challenge_Tick(float timer) {
    // Completion is tested first, so a timer that jumps from 1 s straight to 5 s completes the
    // level without the halfway sound.
    if (timer >= kChallengeCompleteTime) {
        Level_Complete(WorldInfo_Current);
    } else if (timer >= kChallengeHalfwayTime && !Game_Challenge.halfwaySoundPlayed) {
        Game_Challenge.halfwaySoundPlayed = 1;
        GameSound_Play(kSoundChallengeHalfway);
    }
}

void Challenge_DrawHud(float levelTimer, int32_t hudBlink) {
    const ChallengeState& c = Game_Challenge;
    if (Game_Paused)
        return;
    char text[32];
    // The number shows for the first 0.2 s of each 0.3 s: a timer of 1.0 leaves 0.1 and shows it,
    // 0.55 leaves 0.25 and hides it.
    const float phase = std::fmod(levelTimer, 0.3f);
    // In the hidden part of the blink control passes to the next branch, so a raised message
    // appears in the gaps.
    if (c.state == kChallengeRunning && phase < 0.2f) {
        const float left = c.target - c.value;
        // The remainder is cut to whole units, 12.7 showing as 12, and a value past the target
        // shows 0.
        std::snprintf(text, sizeof text, "%d", int(left > 0.0f ? left : 0.0f));
        ApiText_Print(text, 0.0f, 0.745f, 1.0f, 0.6f, 0.6f, 0, 1, 255, 191, 0, 255);
    } else if (c.messageUp) {
        const char* message = g_zuboapiText.GetText(kChallengeMessageText);
        if (hudBlink)
            ApiText_Print(message, 0.0f, 0.745f, 1.0f, 1.7f, 1.7f, 0, 1, 191, 31, 0, 255);
        else
            ApiText_Print(message, 0.0f, 0.745f, 1.0f, 1.7f, 1.7f, 0, 1, 255, 63, 0, 255);
    }
    // The counter is drawn in every unpaused state, padded to ten digits: 1500 becomes 0000001500.
    std::snprintf(text, sizeof text, "%010d", int(c.counter));
    ApiText_Print(text, 0.0f, 0.6f, 1.0f, 0.6f, 0.6f, 0, 1, 255, 255, 255, 255);
}

// ---- The adventure record ------------------------------------------------------------

namespace {

bool GameFlowHelpers_transfer(EdStream* stream, void* data, int32_t size, int32_t count) {
    // Both tests are needed for success: something has to move and the stream must not be marked
    // as failed.
    return stream->Transfer(data, size, count) > 0 && !stream->failed;
}

}  // namespace

bool QuestRecord_Serialise(QuestRecord* record, EdStream* stream) {
    if (!record || !stream)
        return false;
    // Working on a copy keeps a read that stops halfway from leaving the caller's record part old,
    // part new.
    QuestRecord copy = *record;
    // The order and element sizes are the stored layout, 24 + 20 + 60 + 1 + 1 = 106 bytes;
    // changing them makes existing data unreadable. The first part that fails stops the rest.
    bool ok = GameFlowHelpers_transfer(stream, copy.block, 1, int32_t(sizeof copy.block)) &&
              GameFlowHelpers_transfer(stream, copy.stageLevels, 2, kQuestStages);
    for (int32_t i = 0; ok && i < 3; ++i)
        ok = GameFlowHelpers_transfer(stream, copy.stageCharacters[i], 2, kQuestStages);
    ok = ok && GameFlowHelpers_transfer(stream, &copy.stageCount, 1, 1) &&
         GameFlowHelpers_transfer(stream, &copy.flags, 1, 1);
    // When writing, the caller's record is never assigned.
    if (ok && stream->IsReading())
        *record = copy;
    return ok;
}

// Unlike QuestRecord_Serialise, this transfers straight into the caller's value, with no copy to
// fall back on.
bool Serialise_Byte(EdStream* stream, uint8_t* value) {
    return stream && value && GameFlowHelpers_transfer(stream, value, 1, 1);
}

bool Serialise_Word(EdStream* stream, int32_t* value) {
    return stream && value && GameFlowHelpers_transfer(stream, value, 4, 1);
}

// ---- World-reset hooks ----------------------------------------------------------------

LevelData* WorldReset_ValueHook(WorldInfo* world, int32_t* value, int32_t*) {
    LevelData* level = world ? world->level : nullptr;
    // The second comparison covers the credits and titles being the same record. In every case but
    // the match, *value keeps what the caller put there.
    if (level && value && level == Levels_CreditsLevel && level != Levels_TitlesLevel)
        *value = kCreditsResetValue;
    return level;
}

void WorldReset_GizmosHook(WorldInfo* world) {
    // Everything below belongs to this variant alone, including the boss manager's level reset at
    // the end.
    if (GameVariant != kGameVariantTavi2)
        return;
    QoSeamCall("TrackedPairs_Reset");
    QoSeamCall("MixerGizmos_Reset");
    QoSeamCall("Signals_Reset");
    QoSeamCall("HatMachines_Reset");
    QoSeamCall("GizmoKind_Reset");
    ClimbHelpers_Build(world);
    if (world && World_PushBlockSurface)
        QoSeamCall("PushBlocks_Reset");
    if (g_BigBossManager)
        g_BigBossManager->ResetLevel();
}

// ---- Level-load memory -----------------------------------------------------------------

bool LevelBuffer_Init(LevelBuffer* holder, int32_t size) {
    if (!holder)
        return false;
    *holder = LevelBuffer{};
    // The rounded-up size is what the holder records, because LevelBuffer_Free has to give the
    // pool the same number: a request for 0 is stored as 8. A holder still owning a block has to
    // be freed before Init, which overwrites it.
    const int32_t bytes = size > 8 ? size : 8;
    void* block = Game_Pool ? Game_Pool->AllocMem(bytes, 16) : nullptr;
    if (!block)
        return false;
    *holder = LevelBuffer{block, bytes};
    return true;
}

void LevelBuffer_Free(LevelBuffer* holder) {
    // An empty holder returns here, so a second call after a free does nothing.
    if (!holder || !holder->block)
        return;
    // Without a pool nothing is handed back, but the holder is still emptied.
    if (Game_Pool)
        Game_Pool->FreeMem(holder->block, holder->size);
    *holder = LevelBuffer{};
}

int32_t Pool_BytesUsed(const void* start, const void* cursor) {
    // The addresses are compared as integers because ordering pointers into different blocks is
    // unspecified. A cursor at 0x1040 with a start of 0x1000 gives 64; the result has to fit in 31
    // bits.
    const uintptr_t a = reinterpret_cast<uintptr_t>(start);
    const uintptr_t b = reinterpret_cast<uintptr_t>(cursor);
    return b > a ? int32_t(b - a) : 0;
}

void GameFlowHelpersResetForTests() {
    std::memset(Game_PadMessageFlags, 0, sizeof Game_PadMessageFlags);
    std::memset(Game_FirstWord, 0, sizeof Game_FirstWord);
    // Zero means off in this table, so every effect stays off until World_ApplyEffectSwitches
    // fills it again.
    std::memset(g_particleSwitches, 0, sizeof g_particleSwitches);
    Game_Assist = AssistState{};
    Game_Challenge = ChallengeState{};
    Challenge_MenuPage = -1;
    GameSound_Last = -1;
    World_PushBlockSurface = 0;
}
