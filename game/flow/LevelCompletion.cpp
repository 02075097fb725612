/*
 * Handles the end of a level and the screens shown around it. Game_CompleteLevel picks what
 * follows a finished level and, on the door path, marks the progress table before the door is
 * entered. The titles and credits code looks up named pictures when it is reset and eases their
 * fades each frame. The load-wait and world-map handlers are small state machines called once a
 * frame that return -1 until they can hand over the next game state. These screens share
 * Game_ScreenTimer, so each one sets or eases it for its own use, and the draw functions read the
 * state the update functions leave behind.
 */
#include "game/flow/LevelCompletion.h"

#include "davade/pc/qolanguage.h"
#include "davade/qo3d/qoinsthandle.h"
#include "davade/qo3d/qonamedinst.h"
#include "davade/qocore/qobgproc.h"
#include "davade/qocore/qoseams.h"
#include "davade/qocore/qostr.h"
#include "davade/qofile/qogametext.h"
#include "davade/qomath/qomtx.h"
#include "dovidaz/GUI/ApiMenu.h"
#include "dovidaz/GUI/ApiText.h"
#include "dovidaz/Sound/LevelMusic.h"
#include "game/characters/CharacterSeams.h"
#include "game/characters/gameobject.h"
#include "game/cutscenes/CutsceneStart.h"
#include "game/flow/AreaLoad.h"
#include "game/flow/AreaLoadSeams.h"
#include "game/flow/GameFlags.h"
#include "game/flow/GameFlowSeams.h"
#include "game/flow/LevelLogic.h"
#include "game/flow/WorldInfoLoad.h"
#include "game/flow/gameflow.h"
#include "game/flow/levelstate.h"
#include "game/flow/savegamedata.h"
#include "game/framework/ZuboGameFramework.h"
#include "game/framework/ZuboGameThing.h"
#include "game/frontend/ScreenCallbacks.h"
#include "game/gizmokinds/doors/DoorSystem.h"
#include "game/gizmokinds/doors/Doors.h"
#include "game/gizmos/MessageBoard.h"
#include "game/hud/HudSeams.h"
#include "game/levels/LevelChange.h"
#include "game/levels/LevelList.h"
#include "game/levels/LevelProgress.h"
#include "game/levels/LevelSeams.h"
#include "game/levels/leveldata.h"
#include "game/maths/gamemaths.h"

#include <cmath>
#include <cstdio>
#include <cstring>

constinit int32_t Game_Completing = 0;
constinit int32_t Game_HubStoryIndex = 0;
constinit LevelProgressEntry* LevelProgress_Table = nullptr;
constinit int32_t LevelProgress_Count = 0;
constinit PlayerAdventure Adventure_Current = {0, 0, 0, nullptr, 0, 0, -1};

int32_t PlayerAdventure_LevelComplete(int32_t) { return 0; }
constinit int32_t Replay_Active = 0;
constinit float Titles_Fades[2] = {};
constinit int32_t Credits_PictureCount = 0;
constinit int32_t Game_CreditsShown = 0;
constinit float Game_ScreenTimer = 0.0f;
constinit float Game_ScreenTimerTarget = 0.0f;
constinit LoadWaitState Game_LoadWait = {};
constinit WorldMapFlowState Game_WorldMapFlow = {};
constinit int32_t Game_WorldMapFlag = 0;
constinit StateDrawCalls Game_StateDrawCalls = {};
LevelData* (*Levels_PartnerHook)(LevelData* played, LevelData* selected) = nullptr;
constinit int64_t Players_PendingPegs[2] = {};
constinit float Credits_PictureScale = 1.0f;
constinit float Attract_LastAlpha = 0.0f;
constinit float WorldMap_PromptPos[2] = {0.775f, -0.745f};

namespace {

constexpr int32_t kFadeKindLoad = 6;
constexpr int32_t kFadeIn = 1;
constexpr int32_t kFadeOut = 2;
constexpr int32_t kGameStateLoadLevel = 9;
constexpr int32_t kLevelBitBigBoss = 56;
// Levels_FindByFlagMask takes the flags as two 32-bit words, so flag 53 is bit 21 of the second
// one.
constexpr int32_t kLevelBitMinicut = 53 - 32;  // of the second flag word
constexpr float kTitlesScreenDelay = 4.0f;

// The hub story states by the hub's area name.
struct HubStoryRow {
    const char* area;
    const char* message;
};
constexpr HubStoryRow kHubStories[6] = {
    {"Quorrels", "OpenArchCompleteState"}, {"Morvane", "BridgeCompleteState"},
    {"Varnesse", "PellowCompleteState"},   {"Tirrel1", "CraneTrainCompleteState"},
    {"Tirrel2", "JungleCompleteState"},    {"Tirrel3", "MorvaneBCompleteState"},
};

// The credits music, by track number 1 to 4.
struct CreditsTrack {
    const char* name;
    float length;
};
constexpr CreditsTrack kCreditsTracks[4] = {
    {"Credits1", 318.157f},
    {"Credits2", 377.353f},
    {"Credits3", 636.288f},
    {"Credits4", 558.924f},
};
// Indexed by the world's creditsHub, 0 to 5. Credits_Reset appends 1 to 8, so hub 0 looks for
// "QUORRELS_1" to "QUORRELS_8".
constexpr const char* kCreditsPrefixes[6] = {"QUORRELS_", "MORVANE_", "VARNESSE_",
                                             "TIRREL1_",  "TIRREL2_", "TIRREL3_"};

// The title name suffixes by text language; every other language "uk".
struct TitleSuffix {
    int32_t language;
    const char* suffix;
};
constexpr TitleSuffix kTitleSuffixes[] = {
    {AMERICAN, "us"},     {GERMAN, "german"},   {FRENCH, "french"},
    {SPANISH, "spanish"}, {ITALIAN, "italian"}, {DANISH, "danish"},
};

const char* Titles_suffix() {
    const int32_t language = QoGetLanguage();
    for (const TitleSuffix& t : kTitleSuffixes)
        if (t.language == language)
            return t.suffix;
    return "uk";
}

struct TitlesState {
    QoHSpecial specials[2];
};
TitlesState g_titles = {};

// Only the first Credits_PictureCount pictures hold found handles. The base matrix gives the
// position and the uniform scale that every picture is drawn with.
struct CreditsState {
    QoHSpecial pictures[kCreditsPicturesMax];
    QoMtx base;
};
CreditsState g_credits = {};

// An empty queue is not enough, since a job may still be running after it has left the queue.
bool LevelCompletion_runnerIdle() { return bgProcQueuedCount() == 0 && !g_qoJobRunning.load(); }

// A character type's base form when the type is a linked form.
int16_t LevelCompletion_baseForm(const GameObject* character) {
    // A linked type below zero counts as no link, and the character's own type is used.
    if (character->linked && character->linked->typeIndex >= 0)
        return static_cast<int16_t>(character->linked->typeIndex);
    return static_cast<int16_t>(character->typeIndex);
}

// Gives null for a missing table, a null level or an index outside the table, so callers can pass
// on a failed level lookup unchecked and need only test the result.
LevelProgressEntry* LevelCompletion_progress(const LevelData* level) {
    if (!LevelProgress_Table || !level || level->index < 0 || level->index >= LevelProgress_Count)
        return nullptr;
    return &LevelProgress_Table[level->index];
}

void LevelCompletion_markStory(const char* name) {
    if (LevelProgressEntry* e = LevelCompletion_progress(Levels_FindByName(name, nullptr)))
        e->flags |= kLevelProgressStoryCounted;
}

LevelData* LevelCompletion_partner(LevelData* played, LevelData* selected) {
    return Levels_PartnerHook ? Levels_PartnerHook(played, selected) : nullptr;
}

// The level-script's adventure step: true when the completion ends here.
bool LevelCompletion_adventureStep() {
    PlayerAdventure& a = Adventure_Current;
    if (!a.running)
        return false;
    if (a.stage < a.stageCount) {
        if (!a.resetFlag) {
            a.restartByte = 0;
            // The level is read before stage is advanced, so stage always names the next entry to
            // be played. Without a stage list the index passed on is -1.
            const int32_t level = a.stageLevels ? a.stageLevels[a.stage] : -1;
            Levels_SetNext(level);
            ++a.stage;
        } else {
            // A reset goes to the first level with the minicut flag instead of a stage. The stage
            // stays as it is, and restartByte tells this case from a normal step, which clears it.
            int32_t index = -1;
            Levels_FindByFlagMask(0, 0, 1u << kLevelBitMinicut, 1u << kLevelBitMinicut, &index);
            Levels_SetNext(index);
            a.restartByte = 1;
        }
        return true;
    }
    // All stages are done. The outro is queued only if the level list has it, and the caller
    // carries on either way.
    int32_t outro = -1;
    if (Levels_FindByName("QFRG_Outro", &outro))
        Levels_SetNext(outro);
    return false;
}

void LevelCompletion_enterDoor(WorldInfo* world, void* door) {
    Door_Enter(static_cast<GizmoDoor*>(door), world, nullptr, 1, 0, 0);
}

}  // namespace

int32_t HubStory_ForArea(const char* areaName, const char** messageName) {
    // A null area name never enters the loop and gets the same answer as an unknown one. The
    // result is the row plus one, which keeps 0 free for "none": "Varnesse" is row 2 and gives 3.
    for (int32_t i = 0; areaName && i < 6; ++i)
        if (QoStrICmp(areaName, kHubStories[i].area) == 0) {
            if (messageName)
                *messageName = kHubStories[i].message;
            return i + 1;
        }
    if (messageName)
        *messageName = nullptr;
    return 0;
}

void Replay_Finalise() { QoSeamCall("Replay_Finalise"); }

// A running adventure with stages left takes over first. Without a door, an existing cutscene
// comes before a new level, and the plain Level_Complete is the last resort. Only the door path
// marks progress and records the best time here.
void Game_CompleteLevel(const char* cutsceneName, LevelData* newLevel, void* door) {
    WorldInfo* world = WorldInfo_Current;
    Game_Completing = 1;
    if (LevelCompletion_adventureStep())
        return;

    if (!door) {
        if (cutsceneName && Cutscene_Exists(world, cutsceneName)) {
            // In free play the cutscene is not started, yet the completion still ends here and
            // neither newLevel nor Level_Complete is used.
            if (!freePlay)
                Cutscene_StartNamed(world, cutsceneName);
            return;
        }
        if (newLevel) {
            Levels_SetNext(newLevel->index);
            return;
        }
        Level_Complete(world);
        return;
    }

    LevelData* played = world ? world->level : nullptr;
    LevelData* selected = Levels_Get(g_gameFlow.selectedLevel);
    // With no valid selection the played level's own record is marked. If there is no world
    // either, both are null and the progress lookup gives no entry.
    if (!selected)
        selected = played;
    bool isNew = false;
    LevelProgressEntry* entry = LevelCompletion_progress(selected);
    if (entry) {
        LevelProgressEntry* partner =
            LevelCompletion_progress(LevelCompletion_partner(played, selected));
        // After this a non-null partner is always a different record from entry.
        if (partner == entry)
            partner = nullptr;
        if (freePlay) {
            entry->flags |= kLevelProgressFreePlay;
        } else {
            // Must be read before the flag is set on the next line, or no completion would ever
            // count as the first.
            isNew = !(entry->flags & kLevelProgressCompleted);
            entry->flags |= kLevelProgressCompleted;
            if (partner)
                partner->flags |= kLevelProgressCompleted;
            if (playMode != 0) {
                // Neither an adventure nor a replay may count towards the story, but both still
                // set Game_PlayModeComplete below.
                if (!Adventure_Current.running && !Replay_Active) {
                    // These two levels also mark a second level, found by name, besides the
                    // selected one and its partner.
                    if (played && QoStrICmp(played->file, "ControlRoomStory") == 0)
                        LevelCompletion_markStory("DrossmoorStory");
                    if (played && QoStrICmp(played->file, "AlienChamberStory_B") == 0)
                        LevelCompletion_markStory("AlienChamberStory");
                    entry->flags |= kLevelProgressStoryCounted;
                    if (partner)
                        partner->flags |= kLevelProgressStoryCounted;
                }
                if (Replay_Active)
                    Replay_Finalise();
                Game_PlayModeComplete = 1;
            } else {
                for (int32_t p = 0; p < 2; ++p)
                    if (const GameObject* c = Player_GetCharacter(p)) {
                        // The base form is stored, so a character finished in a linked form is
                        // recorded under the linked type. A player without a character keeps the
                        // types from an earlier completion.
                        entry->charTypes[p] = LevelCompletion_baseForm(c);
                        if (partner)
                            partner->charTypes[p] = entry->charTypes[p];
                    }
            }
        }
    }

    // Runs for free play and repeated completions too, and even when the level has no progress
    // entry.
    Levels_RecordBestTime(selected, played);

    // True only for a first completion outside free play with a progress entry. All other cases go
    // straight through the door and leave Game_Completing set.
    if (!isNew) {
        LevelCompletion_enterDoor(world, door);
        return;
    }
    if (!(played && LevelData_HasFlag(played, kLevelBitBigBoss))) {
        LevelCompletion_enterDoor(world, door);
        Game_Completing = 0;
        return;
    }
    // The world's area takes precedence, and the played level's area stands in when the world has
    // none.
    const AreaData* area = world ? world->area : nullptr;
    if (!area && played)
        area = played->area;
    const char* message = nullptr;
    const int32_t hub = HubStory_ForArea(area ? area->file : nullptr, &message);
    if (hub) {
        Game_HubStoryIndex = hub;
        // The message value and the cleared arrival door come before the save, so
        // LevelState_SaveForLevel runs with both changes made. The door is entered last.
        if (ZUBOMessage* m = ZUBOMessageSys::FindOrAdd(Game_MessageSys, {message, 0, nullptr}))
            m->value = 1.0f;
        theDoorSystem.arrivalDoorName[0] = 0;
        if (g_saveGameData)
            LevelState_SaveForLevel(world, g_saveGameData);
        LevelCompletion_enterDoor(world, door);
    }
    Game_Completing = 0;
}

// ---- Titles ------------------------------------------------------------------------

void Titles_GetSpecialNames(char* first, char* second) {
    const char* suffix = Titles_suffix();
    if (first)
        std::snprintf(first, kTitleNameSize, "titles_%s", suffix);
    if (second)
        std::snprintf(second, kTitleNameSize, "titles2_%s", suffix);
}

void Titles_GetScenePath(char* buffer) {
    char first[kTitleNameSize];
    Titles_GetSpecialNames(first, nullptr);
    if (buffer)
        std::snprintf(buffer, 64, "levels\\titles\\%s", first);
}

const char* Titles_PicturePath() {
    // The buffer is shared by all calls: a later call after a language change rewrites the text
    // behind a pointer returned earlier.
    static char path[64];
    Titles_GetScenePath(path);
    return path;
}

// Finds both title pictures and puts the fades, the screen timer, the doors and the play mode in
// their starting state. Titles_Update relies on the handles found here.
void Titles_Reset(WorldInfo* world) {
    QoSeamCall("Titles_Prepare");  // the preparation call with 1024 and 512
    char second[kTitleNameSize];
    Titles_GetSpecialNames(nullptr, second);
    const char* names[2] = {"titles1", second};
    for (int32_t i = 0; i < 2; ++i) {
        QoHSpecial& h = g_titles.specials[i];
        // Cleared first so that a handle from an earlier visit does not survive when there is no
        // world or the name is not found.
        QoSpecialClear(&h);
        // The level scene is searched first and the screen scene only if that fails.
        if (!world || !QoSpecialFind(world->levelScene, &h, names[i]))
            if (world)
                QoSpecialFind(world->screenScene, &h, names[i]);
    }
    Titles_Fades[0] = Titles_Fades[1] = 1.0f;
    if (!g_attract.attractMode)
        QoSeamCall("Players_ResetGizmoAttachments");
    theDoorSystem.Reset();
    Game_ScreenTimer = 1.0f;
    if (!g_attract.attractMode)
        Game_ScreenTimerTarget = 0.0f;
    playMode = 0;
    Adventure_Current.characterChoice = -1;
}

void Titles_Update(WorldInfo* world) {
    const int32_t page = ApiMenu_CurrentPageId();
    // Scaling by the frame time keeps the fade speed the same at any frame rate.
    const float step = 2.0f * GameFrameTime;
    const float toward = page == 0 || page == 1 || page == -1 ? 1.0f : 0.0f;
    // When the first picture was not found, its fade is left alone and keeps the 1 set by
    // Titles_Reset. The second fade moves regardless.
    if (g_titles.specials[0].entry || g_titles.specials[0].instance)
        Titles_Fades[0] = SeekValue(Titles_Fades[0], toward, step);
    Titles_Fades[1] = SeekValue(Titles_Fades[1], toward, step);
    // Counts the level's own frames. At a frame rate of 60, frame 240 gives 4 seconds, and from
    // then on page 0 raises the screen timer; any other page lowers it again.
    const float levelTime = world ? float(world->frameCounter) / GameFrameRate : 0.0f;
    const float screen = page == 0 && levelTime >= kTitlesScreenDelay ? 1.0f : 0.0f;
    Game_ScreenTimer = SeekValue(Game_ScreenTimer, screen, step);
}

// ---- Credits ---------------------------------------------------------------------------

void Credits_LoadImages(WorldInfo* world) {
    if (!world)
        return;
    // Set before the early returns, so that each of them leaves the world without a credits hub.
    // Credits_GetTrack and Credits_Reset both test for that.
    world->creditsHub = -1;
    const LevelData* played = playedLevel;
    if (!played || played->areaIndex < 0)
        return;
    int32_t hub = played->areaIndex;
    const AreaData* area = Areas_Get(hub);
    // A bonus area is not a hub itself. The hub becomes the first area that lists the played level
    // with a sub-area other than 255.
    if (hub > 6 && area && (area->flags & kAreaFlagBonusBuilder)) {
        for (int32_t a = 0; a < Areas_Count; ++a) {
            const AreaData* other = Areas_Get(a);
            for (int32_t i = 0; other && i < other->levelCount && i < kAreaLevelsMax; ++i)
                if (other->levels[i] == played->index && other->levelSubArea[i] != 255) {
                    hub = a;
                    // Ends the outer loop as well, since break leaves only the inner one.
                    a = Areas_Count;
                    break;
                }
        }
    }
    // Areas that matched no hub are turned away here, so the prefix table is only ever indexed
    // with 0 to 5.
    if (hub < 0 || hub > 5)
        return;
    world->creditsHub = hub;
    char file[64];
    // The files count from 1, so hub 2 loads pictures_3.gsc.
    std::snprintf(file, sizeof file, "levels\\credits\\pictures\\pictures_%i.gsc", hub + 1);
    world->screenScene = WorldInfo_LoadScene(world, file);
}

const char* Credits_GetTrack(WorldInfo* world, float* length) {
    if (!world || world->creditsHub < 0)
        return nullptr;
    // Six hubs share four tracks: hubs 0 to 2 get tracks 1 to 3, and hubs 3, 4 and 5 all get track
    // 4.
    const int32_t track = world->creditsHub + 1 < 4 ? world->creditsHub + 1 : 4;
    const CreditsTrack& t = kCreditsTracks[track - 1];
    if (length)
        *length = t.length;
    return t.name;
}

void Credits_Reset(WorldInfo* world) {
    // The coins are zeroed once banked, so a second reset does not add them again.
    for (int32_t p = 0; p < 2; ++p) {
        SaveGame_AddCoins(Players_PendingPegs[p]);
        Players_PendingPegs[p] = 0;
    }
    CreditsRoll_Reset();
    Credits_PictureCount = 0;
    const int32_t hub = world ? world->creditsHub : -1;
    if (hub >= 0 && hub <= 5 && world->screenScene) {
        // The same eight names are taken three times so that the pictures repeat during the roll.
        // All found makes 3 x 8 = 24, the size of the array; five found makes 15.
        for (int32_t pass = 0; pass < 3; ++pass)
            for (int32_t i = 1; i <= 8 && Credits_PictureCount < kCreditsPicturesMax; ++i) {
                char name[32];
                std::snprintf(name, sizeof name, "%s%d", kCreditsPrefixes[hub], i);
                // A failed lookup does not advance the count, so the next name reuses this slot
                // and the list has no gaps.
                QoHSpecial& h = g_credits.pictures[Credits_PictureCount];
                if (QoSpecialFind(world->screenScene, &h, name)) {
                    QoSeamCall("Credits_HidePicture");
                    ++Credits_PictureCount;
                }
            }
    }
    QoMtxSetIdentity(&g_credits.base);
    const float scale = Credits_PictureScale;
    g_credits.base.m[0][0] = g_credits.base.m[1][1] = g_credits.base.m[2][2] = scale;
}

void Credits_PostUpdate(WorldInfo* world) {
    // While a message box is up, the credits track and the screen timer wait. The "Congrats" track
    // is requested on each frame until there is an answer.
    if (MessageBox_Present) {
        if (MessageBox_Answer < 0)
            TrackPlayer_Play("Congrats");
        return;
    }
    // True on every frame of the fade-in, so the hook can be called many times in a row.
    if (Fade_GetMode() == kFadeIn && Fade_GetLevel() > 0.0f)
        CreditsRoll_StartHook();
    float length = CreditsRoll_Length;
    if (const char* track = Credits_GetTrack(world, &length)) {
        TrackPlayer_Play(track);
        CreditsRoll_Length = length;
    }
    Game_ScreenTimerTarget = CreditsRoll_Running ? 1.0f : 0.0f;
    Game_ScreenTimer = SeekValue(Game_ScreenTimer, Game_ScreenTimerTarget, 2.0f * GameFrameTime);
}

// Picture i rises for one second, holds, then falls over two, so neighbours cross-fade. For n = 4
// and length 42 the step is 10: picture 0 rises from t = 1 to 2, holds until 10 and is gone at 12,
// while picture 1 starts at 11. At t = 11.5 their weights are 0.25 and 0.5.
float Credits_PictureWeight(int32_t i, int32_t n, float t, float length, float* progress) {
    if (progress)
        *progress = 0.0f;
    if (n <= 0 || i < 0 || i >= n)
        return 0.0f;
    // The two seconds taken off are the one before the first picture and the last second of the
    // final fall, so the last picture reaches zero exactly at the roll's length.
    const float step = (length - 2.0f) / float(n);
    const float s = float(i) * step + 1.0f;
    float ramp = 0.0f;
    if (t >= s && t < s + 1.0f)
        ramp = t - s;
    else if (t >= s + 1.0f && t <= s + step - 1.0f)
        ramp = 1.0f;
    else if (t > s + step - 1.0f && t < s + step + 1.0f)
        ramp = (s + step + 1.0f - t) * 0.5f;
    if (progress && step + 1.0f > 0.0f) {
        // The window runs from the start of the rise to the end of the fall, step + 1 seconds. In
        // the example above, picture 0 is at 0.5 when t = 6.5.
        const float u = (t - s) / (step + 1.0f);
        *progress = u < 0.0f ? 0.0f : u > 1.0f ? 1.0f : u;
    }
    return ramp;
}

void Credits_Draw(WorldInfo*) {
    if (Credits_PictureCount <= 0 || Game_ScreenTimer <= 0.0f || Game_Paused)
        return;
    for (int32_t i = 0; i < Credits_PictureCount; ++i) {
        float u = 0.0f;
        // Even a fully shown picture is drawn at half strength, and the timer and visibility can
        // only dim it further while they stay within 0 to 1.
        const float weight = Credits_PictureWeight(i, Credits_PictureCount, CreditsRoll_Position,
                                                   CreditsRoll_Length, &u) *
                             0.5f * Game_ScreenTimer * CreditsRoll_Visibility;
        if (weight <= 0.0f)
            continue;
        QoMtx m;
        // Over its window a picture turns from -546 to 546, grows from 1.1 to 1.3 and moves up by
        // 0.15 in y. At u = 0.5 it is unrotated, at 1.2 and at the base height.
        QoMtxSetRotZ(&m, int(1092.0f * u - 546.0f));
        const float scale = 1.1f + 0.2f * u;
        // Only the 3 x 3 part is scaled; the position is written afterwards. One diagonal element
        // of the base is enough because its scale is uniform.
        for (int32_t r = 0; r < 3; ++r)
            for (int32_t c = 0; c < 3; ++c)
                m.m[r][c] *= scale * g_credits.base.m[0][0];
        m.m[3][0] = g_credits.base.m[3][0];
        m.m[3][1] = g_credits.base.m[3][1] + 0.15f * u - 0.075f;
        m.m[3][2] = g_credits.base.m[3][2];
        QoRndrDrawInstanceFaded(&g_credits.pictures[i], &m, weight, 0);
    }
}

void Credits_Leave(WorldInfo*) {
    LevelMusic_StopAll();
    if (nextLevel)
        Game_CreditsShown = 5;
}

// ---- Status and attract -------------------------------------------------------------------

void Status_Start(WorldInfo*) {
    QoSeamCall("Status_FindAttractSpecial");
    if (g_attract.attractMode)
        Game_ScreenTimer = 0.0f;
}

void Attract_Overlay(WorldInfo*) {
    Game_ScreenTimer += GameFrameTime;
    // In attract mode 1 the timer is held at 9.3, just before the fade, until a next level is set.
    if (g_attract.attractMode == 1 && !nextLevel && Game_ScreenTimer > 9.3f)
        Game_ScreenTimer = 9.3f;
    if (Game_ScreenTimer >= 9.9f)
        return;
    float alpha = 1.0f;
    // A quarter cosine takes the alpha from 1 at 9.3 to 0 at 9.9; at 9.6 it is about 0.71.
    if (Game_ScreenTimer > 9.3f)
        alpha = std::cos((Game_ScreenTimer - 9.3f) / 0.6f * 1.5707964f);
    Attract_LastAlpha = alpha;
    QoSeamCall("Attract_DrawSpecial");
}

// ---- Load wait and world map -----------------------------------------------------------------

int32_t Game_UpdateLoadWait(int32_t targetState) {
    LoadWaitState& s = Game_LoadWait;
    s.timer += GameFrameTime;
    const bool busy =
        !LevelCompletion_runnerIdle() || !Area_IsDataReady() || Levels_IsChangeRunning();
    // The record being loaded is the loader job's while the runner is busy:
    // it is read only once the runner is idle.
    const bool ready =
        targetState == kGameStateLoadLevel ||
        (!busy && WorldInfo_Loading && nextLevel && WorldInfo_Loading->level == nextLevel);
    // Read before substate 0 can reset the icon, so the rest of this call still sees the icon as
    // it was on entry.
    const bool icon = LoadingIcon_State.present != 0;
    if (s.subState == 0) {
        if ((icon && LoadingIcon_State.timer <= 3.0f) || Fade_GetLevel() == 1.0f) {
            Fade_Select(kFadeKindLoad);
            Fade_Begin(kFadeOut);
            Fade_SetLevel(1.0f);
            LoadingIcon_Reset();
        }
        s.timer = 0.0f;
        // Clears what the world map left behind, so its prompt cannot reappear from an old alpha.
        Game_WorldMapFlow.blocked = 0;
        Game_WorldMapFlow.promptAlpha = 0;
        Game_WorldMapFlow.alpha = 0.0f;
        s.subState = 1;
    }
    if (s.subState == 1) {
        if (busy)
            return -1;
        s.subState = 2;
    }
    if (s.subState == 2) {
        if (icon && ready) {
            LoadingIcon_Reset();
            if (Fade_GetMode() != kFadeOut) {
                Fade_Select(kFadeKindLoad);
                Fade_Begin(kFadeOut);
                return -1;
            }
            if (Fade_GetLevel() != 1.0f)
                return -1;
        }
        s.subState = 3;
    }
    // The state is left fully faded out, and substate 0 makes the next call start a new wait.
    Fade_SetLevel(1.0f);
    s.subState = 0;
    s.timer = 0.0f;
    return targetState;
}

// Enters, waits for the area data, holds while the player has a map choice to make, then fades out
// and asks for the level load.
int32_t Game_UpdateWorldMap() {
    WorldMapFlowState& s = Game_WorldMapFlow;
    s.timer += GameFrameTime;
    if (s.subState == 0) {
        Game_WorldMapFlag = 1;
        if (playedLevel) {
            Fade_Select(kFadeKindLoad);
            Fade_Begin(kFadeOut);
            Fade_SetLevel(1.0f);
            LoadingIcon_Reset();
        }
        // Clears the timer and the blocked latch from the last visit. It also zeroes subState, so
        // the move to 1 must come after it.
        s = WorldMapFlowState{};
        s.subState = 1;
    }
    if (s.subState == 1) {
        if (!Area_IsDataReady()) {
            // The map may be shown while the data still loads. fadeInStarted keeps the fade from
            // being restarted on every frame of that wait.
            if (WorldMap_IsShowing(1) && WorldMap_State.ready && !s.fadeInStarted) {
                if (playedLevel)
                    Fade_Select(kFadeKindLoad);
                Fade_Begin(kFadeIn);
                s.fadeInStarted = 1;
            }
            return -1;
        }
        s.subState = 2;
    }
    if (s.subState == 2) {
        if (WorldMap_State.present) {
            const bool top = Fade_GetLevel() == 1.0f;
            // A latch: one blocked frame, such as one with the screen fully covered, rules out the
            // prompt until the state is entered again.
            s.blocked |= uint8_t(WorldMap_BlockTest() != 0 ||
                                 (nextLevel && nextLevel == Levels_TitlesLevel) || top);
            if (WorldMap_State.hasChoice && WorldMap_State.entryCount >= 2 &&
                !WorldMap_State.locked && !s.blocked) {
                s.alpha = LerpFrameScaled(s.alpha, 255.0f, 6.0f);
                // Clamped before the conversion, because turning an out-of-range float into a
                // uint8_t is undefined in C++.
                s.promptAlpha = uint8_t(s.alpha < 0.0f ? 0 : s.alpha > 255.0f ? 255 : s.alpha);
                return -1;
            }
            s.alpha = 0.0f;
            s.promptAlpha = 0;
            // The mode test starts the fade and the music fade once. Later frames wait for full
            // cover, so the map is closed out of sight.
            if (Fade_GetMode() != kFadeOut) {
                Music_FadeVolume(0.0f, 0.5f);
                Fade_Select(kFadeKindLoad);
                Fade_Begin(kFadeOut);
                return -1;
            }
            if (!top)
                return -1;
            WorldMap_Close();
        }
        s.subState = 3;
    }
    Fade_SetLevel(1.0f);
    LevelMusic_StopAll();
    QoSeamCall("Game_ResetSoundAndEffects");
    LoadScreen_RestoreSfxVolume();
    Game_AreaLoadScreen = 0;
    Area_LoadLevelAfter = 0;
    LoadingIcon_Reset();
    s.subState = 0;
    return kGameStateLoadLevel;
}

namespace {

// The area's display name: its text, else its file name; text 17 without
// an area.
const char* LevelCompletion_areaName(const AreaData* area) {
    if (!area)
        return g_zuboapiText.GetText(17);
    if (area->nameText && !g_zuboapiText.IsMissingText(area->nameText))
        return area->nameText;
    return area->file;
}

// Swings between 0.5 and 1 twice a second: 1 at 0.125 seconds and 0.5 at 0.375.
float LevelCompletion_pulse(float timer) {
    return 0.75f + 0.25f * std::sin(timer / 0.5f * 6.2831855f);
}

const AreaData* LevelCompletion_currentArea() { return Areas_Get(currentAreaIndex); }

}  // namespace

void Game_DrawLoadWait(int32_t phase) {
    ++Game_StateDrawCalls.loadWait;
    // Substate 0 is both "not entered" and "finished", so nothing is drawn in either case.
    if (phase != 7 || Game_LoadWait.subState == 0)
        return;
    if (LoadScreen_Draw())
        return;
    const AreaData* area = LevelCompletion_currentArea();
    if (GameVariant == 2 || !area || Game_LoadWait.timer <= 1.0f)
        return;
    if (nextLevel && LevelData_HasFlag(nextLevel, kLevelBitStatus))
        return;
    // The name appears after one second and fades in over half a second. At 1.25 the fade is 0.5
    // and the pulse 0.75, giving an alpha of 95.
    float fade = (Game_LoadWait.timer - 1.0f) / 0.5f;
    fade = fade > 1.0f ? 1.0f : fade;
    const float alpha = 255.0f * fade * LevelCompletion_pulse(Game_LoadWait.timer);
    ApiText_Print(LevelCompletion_areaName(area), 0.0f, 0.0f, 0.0f, 0.5f, 0.5f, 0, 0, 255, 255, 255,
                  uint8_t(alpha));
}

bool Game_DrawFadeScreen(int32_t phase) {
    ++Game_StateDrawCalls.fadeScreen;
    // In other phases LoadScreen_Draw is not called at all, though the request is still counted.
    return phase == 7 && LoadScreen_Draw();
}

void Game_DrawWorldMapState(int32_t phase) {
    ++Game_StateDrawCalls.worldMap;
    if (phase != 7 || Game_WorldMapFlow.subState == 3)
        return;
    // With the map on screen only the prompt may be drawn; the area name below is for when it is
    // not.
    if (WorldMap_State.present && WorldMap_IsShowing(1)) {
        if (Game_WorldMapFlow.subState == 2 && Game_WorldMapFlow.promptAlpha > 0) {
            char prompt[256];
            std::snprintf(prompt, sizeof prompt, kWorldMapPromptFormat, g_zuboapiText.GetText(7));
            ApiText_PrintWrapped(prompt, WorldMap_PromptPos[0], WorldMap_PromptPos[1], 0.0f, 0.5f,
                                 0.5f, 0, 8, 255, 255, 255, 1.7f, 0, nullptr, 0,
                                 Game_WorldMapFlow.promptAlpha, 0);
        }
        return;
    }
    if (LoadScreen_Draw() || GameVariant == 2)
        return;
    // Dimmer than the load-wait name: the pulse keeps it between 32 and 64.
    const float alpha = 64.0f * LevelCompletion_pulse(Game_WorldMapFlow.timer);
    ApiText_Print(LevelCompletion_areaName(LevelCompletion_currentArea()), 0.0f, -0.745f, 0.0f,
                  0.5f, 0.5f, 0, 0, 255, 255, 255, uint8_t(alpha));
}

// Titles_Fades goes to 0 here, not to the 1 that Titles_Reset gives. WorldMap_PromptPos is not
// restored, so a test that moves it has to put it back.
void LevelCompletionResetForTests() {
    Game_Completing = Game_HubStoryIndex = 0;
    LevelProgress_Table = nullptr;
    LevelProgress_Count = 0;
    Adventure_Current = {0, 0, 0, nullptr, 0, 0, -1};
    Replay_Active = 0;
    Titles_Fades[0] = Titles_Fades[1] = 0.0f;
    Credits_PictureCount = 0;
    Game_CreditsShown = 0;
    Game_ScreenTimer = Game_ScreenTimerTarget = 0.0f;
    Game_LoadWait = {};
    Game_WorldMapFlow = {};
    Game_WorldMapFlag = 0;
    Game_StateDrawCalls = {};
    Levels_PartnerHook = nullptr;
    Attract_LastAlpha = 0.0f;
    Credits_PictureScale = 1.0f;
    Players_PendingPegs[0] = Players_PendingPegs[1] = 0;
    g_titles = {};
    g_credits = {};
}
