/*
 * Decides which level comes next and signals that the current one is over; around that it keeps
 * best times, delayed triggers, per-frame update and draw work and the level title. Completing a
 * level, a direct request and a trigger that sets the next level all write the one next-level
 * record, nextLevel with nextLevelIndex, and separate flags announce the change. The trigger
 * functions share numbered slots, each firing once until LevelTriggers_Reset. Hooks and
 * Levels_GameWords supply the game's side, and a null hook is skipped or replaced by a default.
 */
#include "game/levels/LevelProgress.h"

#include "davade/qocore/qostr.h"
#include "davade/qocore/qotexttable.h"
#include "davade/qofile/qofile.h"
#include "davade/qofile/qogametext.h"
#include "davade/qomath/qoangle.h"
#include "dovidaz/GUI/ApiText.h"
#include "game/builder/BuilderSeams.h"
#include "game/characters/CharInteractions.h"
#include "game/characters/Cheats.h"
#include "game/flow/GameFlags.h"
#include "game/flow/gameflow.h"
#include "game/levels/LevelList.h"
#include "game/levels/LevelSeams.h"
#include "game/levels/leveldata.h"
#include "game/progress/LevelProgressRecords.h"
#include "game/progress/ProgressSeams.h"

#include <climits>
#include <cstdio>

constinit int32_t Levels_ChangeRequested = 0;
constinit int32_t Levels_EntryValue = 0;
constinit int32_t Levels_EntryDoor = 0;
constinit int32_t Levels_PendingEntry = 0;
constinit int32_t Levels_LevelChange = 0;
constinit int32_t Levels_LevelCompleted = 0;
constinit LevelsChangeRequestHook Levels_ChangeRequestHook = nullptr;
constinit LevelsIndexHook Levels_LevelCompleteHook = nullptr;
constinit LevelsIndexHook Levels_BestTimeHook = nullptr;
constinit LevelsRecordChooser Levels_BestTimeChooser = nullptr;

constinit LevelProgressGameWords Levels_GameWords = {};
constinit const char* const kLevelsMainIntroFile = "cut\\mainintro.cut";
constinit LevelsPrepareHook Levels_PrepareChangeHook = nullptr;
constinit LevelsQueryHook Levels_GameStateBusyHook = nullptr;
constinit LevelsTitleTextHook Levels_TitleTextHook = nullptr;
constinit LevelsUserLevelStateHook Levels_UserLevelStateHook = nullptr;
constinit LevelTriggerConditionHook LevelTrigger_ConditionHook = nullptr;
constinit LevelTriggerCutsceneHook LevelTrigger_CutsceneHook = nullptr;
constinit LevelsBossOverlayHook Levels_BossOverlayHook = nullptr;
constinit LevelTitleState LevelTitle = {};

namespace {

constexpr uint32_t kLevelProgressUserArea = 1u << 27;
constexpr uint64_t kLevelProgressCheatBit = 1u << 14;
constexpr int32_t kLevelProgressTickSound = 74;
// The tick of the first frame after a reset: no half second has passed yet.
constexpr int32_t kLevelProgressNoTick = INT32_MIN;

// Waiting must stay 0, because a reset clears the states to zero.
enum : uint8_t {
    kLevelTriggerWaiting = 0,
    kLevelTriggerDelaying = 1,
    kLevelTriggerFired = 2,
};

struct LevelProgressTriggers {
    uint8_t state[kLevelTriggerSlots];
    float time[kLevelTriggerSlots];
    int32_t lastTick;  // the level timer's half seconds at the last frame
};
constinit LevelProgressTriggers g_levelProgressTriggers = {{}, {}, kLevelProgressNoTick};

bool LevelProgress_isCutScene(const LevelData* level) {
    return level && LevelData_IsCutScene(level);
}

// With no current level (-1) no change is raised, but a next level chosen beforehand stays set.
void LevelProgress_raiseChange() {
    if (Levels_Current != -1)
        Levels_LevelChange = 1;
}

// The one next-level record of the game: the in-level frame ends the level
// when it is set, and the level load takes it up.
void LevelProgress_setNext(LevelData* level) {
    nextLevel = level;
    nextLevelIndex = level ? level->index : -1;
}

LevelData* LevelProgress_currentLevel() {
    if (WorldInfo_Current && WorldInfo_Current->level)
        return WorldInfo_Current->level;
    return Levels_Get(Levels_Current);
}

// The record the chooser picks; null for a null first record.
LevelData* LevelProgress_choose(LevelData* level, LevelData* other) {
    if (!level)
        return nullptr;
    // A true answer from the chooser means the first record, false the other; without a chooser or
    // a second record the first one stands.
    if (Levels_BestTimeChooser && other)
        return Levels_BestTimeChooser(level, other) ? level : other;
    return level;
}

const char* LevelProgress_labelText(const char* label) {
    const void* text = QoTextTableFind(label);
    return g_zuboapiText.IsMissingText(text) ? label : static_cast<const char*>(text);
}

}  // namespace

void Levels_SetNext(int32_t position) {
    LevelProgress_setNext(Levels_Get(position));
    LevelProgress_raiseChange();
}

// Raises Levels_ChangeRequested and not Levels_LevelChange, and clears Game_LevelWon, so a
// requested change does not count as a win the way Level_Complete does.
void Levels_RequestChange(LevelData* level, int32_t entryValue, int32_t entryDoor, int32_t flag) {
    g_levelChangeRecord.calls++;
    g_levelChangeRecord.level = level;
    g_levelChangeRecord.entryValue = entryValue;
    g_levelChangeRecord.entryDoor = entryDoor;
    g_levelChangeRecord.flag = flag;

    LevelProgressGameWords& game = Levels_GameWords;
    Game_LevelWon = 0;
    if (Levels_ChangeRequestHook)
        Levels_ChangeRequestHook();
    // changePrepared holds the prepare hook back on later requests until something clears the
    // word.
    if (!game.changePrepared) {
        if (Levels_PrepareChangeHook)
            Levels_PrepareChangeHook(1);
        game.changePrepared = 1;
    }
    LevelProgress_setNext(level);
    Levels_ChangeRequested = 1;
    Levels_EntryValue = entryValue;
    Levels_EntryDoor = entryDoor;
    Levels_PendingEntry = 0;

    const AreaData* area = WorldInfo_Current && WorldInfo_Current->area
                               ? WorldInfo_Current->area
                               : Areas_Get(currentAreaIndex);
    // Leaving a hub area keeps returnEntry as it is. From other areas a stored entry goes before
    // the mission's, which is used only when the target is a hub level.
    if (area && (area->flags & kAreaFlagHub))
        return;
    if (game.keepEntrySwitch) {
        game.returnEntry = game.storedEntry;
        return;
    }
    if (const MissionState* mission = Mission_GetActive();
        mission && level && (level->flags & kLevelFlagHub))
        game.returnEntry = mission->hubEntry;
}

void Level_Complete(WorldInfo* world) {
    Levels_LevelCompleted = 1;
    // The level was won: its end saves the game and keeps the party.
    Game_LevelWon = 1;
    // A next level set earlier, by Levels_SetNext for instance, is kept. The area's next story
    // level replaces it when there is none, or when it is a cut scene and those are being skipped.
    // That can give null, and the change is raised all the same.
    if (!nextLevel || (LevelProgress_isCutScene(nextLevel) && Levels_GameWords.skipCutscenes))
        LevelProgress_setNext(Areas_NextStoryLevel(world ? world->area : nullptr, 0));
    LevelProgress_raiseChange();
    if (Levels_LevelCompleteHook) {
        const LevelData* level = world ? world->level : nullptr;
        Levels_LevelCompleteHook(level ? level->index : -1);
    }
}

// The new-game level is set first and stands unless an intro level is known and the cut-scene file
// exists, so a missing file leads straight to the new-game level.
void Levels_StartMainIntro() {
    LevelProgressGameWords& game = Levels_GameWords;
    LevelProgress_setNext(Levels_NewGameLevel);
    LevelData* intro = game.mainIntroLevel ? game.mainIntroLevel : game.introLevel;
    if (intro && QoFileExists(kLevelsMainIntroFile)) {
        LevelProgress_setNext(intro);
        game.introState = 2;
        Levels_PendingEntry = game.introEntry;
    }
}

// A record whose time is 0 still sets chosen, which lets a caller tell a level without a time from
// a missing record, where chosen is null.
float Levels_GetBestTime(LevelData* level, LevelData* other, LevelData** chosen) {
    if (chosen)
        *chosen = nullptr;
    if (!LevelProgress_Records || Builder_Adventure)
        return 0.0f;
    LevelData* pick = LevelProgress_choose(level, other);
    const LevelProgressRecord* record = pick ? LevelProgress_Get(pick->index) : nullptr;
    if (!record)
        return 0.0f;
    if (chosen)
        *chosen = pick;
    return record->bestTime;
}

float Levels_RecordBestTime(LevelData* level, LevelData* other) {
    const LevelProgressGameWords& game = Levels_GameWords;
    if (!LevelProgress_Records || Builder_Adventure || Builder_TestWord)
        return 0.0f;
    if ((Levels_GameStateBusyHook && Levels_GameStateBusyHook()) ||
        (game.noRecordSwitch && !game.noRecordCompanion))
        return 0.0f;
    LevelData* pick = LevelProgress_choose(level, other);
    LevelProgressRecord* record = pick ? LevelProgress_Get(pick->index) : nullptr;
    const float time = game.levelTime;
    // The negated comparison turns away not-a-number along with 0 and negative times.
    if (!record || !(time > 0.0f))
        return 0.0f;
    // A stored time of 0 means none yet, so the first time is taken. After that only a shorter one
    // counts: against 90, 88.5 is stored and returned, while another 90 gives 0.
    if (record->bestTime > 0.0f && !(time < record->bestTime))
        return 0.0f;
    record->bestTime = time;
    if (Levels_BestTimeHook)
        Levels_BestTimeHook(pick->index);
    return time;
}

void LevelTriggers_Reset() {
    g_levelProgressTriggers = LevelProgressTriggers{{}, {}, kLevelProgressNoTick};
}

void Level_RunUpdateHook(WorldInfo* world) {
    LevelData* level = world ? world->level : nullptr;
    if (level && level->callbacks[kLevelCallbackUpdate2])
        level->callbacks[kLevelCallbackUpdate2](world);
    LevelProgressGameWords& game = Levels_GameWords;
    // Counts half seconds: 3.4 seconds give 6 and 3.5 give 7, so the sound plays on the frame that
    // crosses the boundary, once even if a long frame crosses several.
    const int32_t tick = QoFtoI(QoFloor(game.levelTimer * 2.0f));
    int32_t& lastTick = g_levelProgressTriggers.lastTick;
    if (game.tickVolume > 0.0f && lastTick != kLevelProgressNoTick && tick != lastTick)
        Sfx_PlayAtVolume(kLevelProgressTickSound, nullptr, game.tickVolume);
    // Kept up to date with the volume at 0 too, so raising the volume does not sound a tick at
    // once.
    lastTick = tick;
    if (!game.cheatSeen && Cheats_FlagMask(uint32_t(kLevelProgressCheatBit), 0) != 0)
        game.cheatSeen = 1;
}

void Level_RunDrawHook(WorldInfo* world) {
    LevelData* level = world ? world->level : nullptr;
    if (level && level->callbacks[kLevelCallbackDraw])
        level->callbacks[kLevelCallbackDraw](world);
    if (LevelBossOverlay* overlay =
            Levels_BossOverlayHook ? Levels_BossOverlayHook(world) : nullptr)
        overlay->Draw();
}

int32_t LevelTrigger_Update(int32_t slot, int32_t condition, float delay) {
    if (slot < 0 || slot >= kLevelTriggerSlots)
        return 0;
    uint8_t& state = g_levelProgressTriggers.state[slot];
    float& time = g_levelProgressTriggers.time[slot];
    switch (state) {
        case kLevelTriggerWaiting:
            if (!LevelTrigger_ConditionHook || !LevelTrigger_ConditionHook(condition))
                return 0;
            if (delay <= 0.0f) {
                state = kLevelTriggerFired;
                return 1;
            }
            state = kLevelTriggerDelaying;
            // The condition is not asked again once the delay runs, and the frame that starts it
            // adds no time: with a delay of 0.5 and frames of 0.2 the slot fires on the third call
            // after this one, at 0.6.
            time = 0.0f;
            return 0;
        case kLevelTriggerDelaying:
            time += GameFrameTime;
            if (time < delay)
                return 0;
            state = kLevelTriggerFired;
            return 1;
        default:
            return 0;
    }
}

void LevelTrigger_Complete(int32_t condition, int32_t slot, float delay) {
    if (LevelTrigger_Update(slot, condition, delay))
        Level_Complete(WorldInfo_Current);
}

void LevelTrigger_SetNext(int32_t condition, int32_t slot, float delay, int32_t position) {
    if (LevelTrigger_Update(slot, condition, delay))
        Levels_SetNext(position);
}

void LevelTrigger_PlayCutscene(int32_t condition, int32_t slot, float delay, const char* name) {
    // The slot is updated before the hook is tested, so it is used up even without a hook.
    if (LevelTrigger_Update(slot, condition, delay) && LevelTrigger_CutsceneHook)
        LevelTrigger_CutsceneHook(name);
}

void LevelTitle_Draw() {
    WorldInfo* world = WorldInfo_Current;
    LevelData* level = world ? world->level : nullptr;
    const LevelProgressGameWords& game = Levels_GameWords;
    if (!level)
        return;
    // With builderSwitch set, titles appear only in areas with the kLevelProgressUserArea flag;
    // the level's own area index serves when the world has no area.
    if (game.builderSwitch) {
        const AreaData* area = world->area ? world->area : Areas_Get(level->areaIndex);
        if (!area || !(area->flags & kLevelProgressUserArea))
            return;
    }
    if (!(LevelTitle.time > 0.0f) || LevelProgress_isCutScene(level) ||
        level == Levels_TitlesLevel || level == game.extraUntitledLevel)
        return;
    const char* title = Levels_TitleTextHook ? Levels_TitleTextHook(level) : level->nameText;
    if (!title)
        title = level->file;
    char text[256];
    int32_t length = QoStrNCpy(text, title, sizeof text);
    const int32_t userState = Levels_UserLevelStateHook ? Levels_UserLevelStateHook(world) : -1;
    // State 2 is the validated one, other values from 0 up count as not validated, and -1, also
    // the value without a hook, adds no suffix.
    if (userState >= 0 && game.userLevelNames && Builder_TestWord) {
        const bool valid = userState == 2;
        std::snprintf(
            text + length, sizeof text - size_t(length), "%s%s)", valid ? " ~2(" : " ~1(",
            LevelProgress_labelText(valid ? "BUILDER_VALIDATED" : "BUILDER_NOTVALIDATED"));
    }
    // Opacity follows the sine of the title time, lowered by the fade: a sine of 1 with fadeLevel
    // 0.25 gives 0.75, drawn as alpha 96.
    float alpha = QoSinAng(QoAngFromUnits(LevelTitle.time * 16384.0f));
    if (game.fadeLevel > 0.0f)
        alpha *= 1.0f - game.fadeLevel;
    alpha = alpha < 0.0f ? 0.0f : alpha > 1.0f ? 1.0f : alpha;
    ApiText_PrintWrapped(text, LevelTitle.x, LevelTitle.y, 0.0f, LevelTitle.xScale,
                         LevelTitle.yScale, 0, 0, 255, 255, 255, LevelTitle.width, 0, nullptr, 0,
                         static_cast<uint8_t>(alpha * 128.0f), 0);
}

LevelData* Areas_NextStoryLevel(AreaData* area, int32_t) {
    const LevelData* current = LevelProgress_currentLevel();
    if (!area || !current)
        return nullptr;
    const int32_t count = area->levelCount < kAreaLevelsMax ? area->levelCount : kAreaLevelsMax;
    int32_t p = 0;
    // Finds the current level's place; the loop below then takes the first later level that is not
    // a cut scene. With levels 4, 5 and 6 where 5 is a cut scene, 4 leads to 6 and 6 to null. A
    // level not in the list leaves p at count, so the answer is null.
    while (p < count && area->levels[p] != current->index)
        ++p;
    for (++p; p < count; ++p) {
        LevelData* next = Levels_Get(area->levels[p]);
        if (next && !LevelProgress_isCutScene(next))
            return next;
    }
    return nullptr;
}

// Lowers the signals only; the next-level record and the entry values stay set.
void Levels_ClearChangeFlags() {
    Levels_ChangeRequested = 0;
    Levels_LevelChange = 0;
    Levels_LevelCompleted = 0;
}

void LevelProgressResetForTests() {
    LevelProgress_setNext(nullptr);
    Levels_ChangeRequested = Levels_EntryValue = Levels_EntryDoor = Levels_PendingEntry = 0;
    Levels_LevelChange = Levels_LevelCompleted = 0;
    Levels_ChangeRequestHook = nullptr;
    Levels_LevelCompleteHook = Levels_BestTimeHook = nullptr;
    Levels_BestTimeChooser = nullptr;
    Levels_GameWords = LevelProgressGameWords{};
    Levels_PrepareChangeHook = nullptr;
    Levels_GameStateBusyHook = nullptr;
    Levels_TitleTextHook = nullptr;
    Levels_UserLevelStateHook = nullptr;
    LevelTrigger_ConditionHook = nullptr;
    LevelTrigger_CutsceneHook = nullptr;
    Levels_BossOverlayHook = nullptr;
    LevelTitle = LevelTitleState{};
    LevelTriggers_Reset();
}
