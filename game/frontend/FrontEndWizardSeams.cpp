/*
 * Keeps globals the front-end wizard reads and writes, logs calls such as the hub work's start or
 * a box dive, and maps user levels between three forms: the number in a level's name, the
 * zero-based index and the record. A level record goes through its name to a number, then to an
 * index, which UserLevel_Record turns into a pointer.
 */
#include "game/frontend/FrontEndWizardSeams.h"

#include "davade/qocore/qoseams.h"
#include "game/builder/BuilderHudSeams.h"
#include "game/levels/LevelList.h"
#include "game/levels/leveldata.h"

#include <cstdio>

constinit uint8_t SaveBuffer_CurrentBox = 0;
constinit uint8_t SaveBuffer_OpenedBoxes = 0;
constinit int32_t PartySource_Party = 0;
constinit int32_t HubCompleteState = 0;
constinit int32_t ApiMenu_HoldFlag = 0;
constinit int32_t ApiMenu_ReturnFlag = 0;
constinit int32_t ApiMenu_Level = 0;
constinit int32_t ApiMenu_GameLoaded = 0;
constinit int32_t FrontEnd_PendingFreeplayLevel = -1;
constinit int32_t FrontEnd_LevelSelectMark = 0;
constinit int32_t Hud_SaveIconRequest = 0;
constinit QoVec GUI_SelectionMarker = {};
constinit QoVec FrontEnd_CameraEye = {};
constinit int32_t UserLevelCopySource = -1;
constinit int32_t Game_HubWorkDone = 1;
constinit CreatorDiveCall Creator_LastDive = {-1, 0, 0};

void Game_StartHubWork() { QoSeamCall("Game_StartHubWork"); }
bool Game_IsHubWorkDone() { return Game_HubWorkDone != 0; }

void Creator_DiveIntoBox(int32_t box, int32_t quadrant, int32_t open) {
    QoSeamCall("Creator_DiveIntoBox");
    Creator_LastDive = {box, quadrant, open};
}

void TextEntry_SetUp() { QoSeamCall("TextEntry_SetUp"); }
void RenderTrigger_Fire(const char*) { QoSeamCall("RenderTrigger_Fire"); }

namespace {

constexpr int32_t kFrontEndWizardUserLevels = 87;
UserLevelRecord g_frontEndWizardUserLevels[kFrontEndWizardUserLevels];

}  // namespace

UserLevelRecord* UserLevel_Records = g_frontEndWizardUserLevels;

int32_t UserLevel_IndexOf(int32_t n) {
    char name[32];
    std::snprintf(name, sizeof name, "UserBuilder%d", int(n));
    // The range test limits n to the record table, and the level list must also know the name.
    // With n = 5 and a listed UserBuilder5 the index is 4; n = 0 gives -1.
    if (n < 1 || n > kFrontEndWizardUserLevels || !Levels_FindByName(name, nullptr))
        return -1;
    return n - 1;
}

// Gives null for an index outside the table, so the -1 of a failed lookup can be passed in
// directly.
UserLevelRecord* UserLevel_Record(int32_t index) {
    return index >= 0 && index < kFrontEndWizardUserLevels && UserLevel_Records
               ? &UserLevel_Records[index]
               : nullptr;
}

int32_t UserLevel_IndexOfLevel(const LevelData* level) {
    int n = 0;
    // tail catches text after the number: UserBuilder12 converts one item and passes, while
    // UserBuilder12b converts two and is rejected.
    char tail = 0;
    if (!level || std::sscanf(level->file, "UserBuilder%d%c", &n, &tail) != 1)
        return -1;
    return UserLevel_IndexOf(n);
}

void SaveGame_AreaDoneCounts(int32_t, int32_t* done, int32_t* total) {
    if (done)
        *done = 0;
    if (total)
        *total = 0;
}

void FrontEndWizardSeamsResetForTests() {
    SaveBuffer_CurrentBox = SaveBuffer_OpenedBoxes = 0;
    PartySource_Party = 0;
    HubCompleteState = 0;
    ApiMenu_HoldFlag = ApiMenu_ReturnFlag = 0;
    ApiMenu_Level = ApiMenu_GameLoaded = 0;
    FrontEnd_PendingFreeplayLevel = -1;
    FrontEnd_LevelSelectMark = 0;
    Hud_SaveIconRequest = 0;
    GUI_SelectionMarker = {};
    FrontEnd_CameraEye = {};
    UserLevelCopySource = -1;
    Game_HubWorkDone = 1;
    Creator_LastDive = {-1, 0, 0};
    // The loop below clears the built-in table, so the pointer must be brought back to it if a
    // test aimed it elsewhere.
    UserLevel_Records = g_frontEndWizardUserLevels;
    for (UserLevelRecord& r : g_frontEndWizardUserLevels)
        r = {};
}
