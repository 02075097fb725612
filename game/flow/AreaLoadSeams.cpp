/*
 * Answers the area load's questions with fixed or scriptable values and records its steps by name
 * in the seam log. The list queries ignore their arguments and hand back the matching answer
 * pointer, so a scripted list must outlive its use. The counting queries answer 0 and leave the
 * caller's buffer untouched. The reset puts the start values back between tests.
 */
#include "game/flow/AreaLoadSeams.h"

#include "davade/qocore/qoseams.h"

constinit const AreaCharEntry* Levels_ReadyCharSetAnswer = nullptr;
constinit const AreaCharEntry* Levels_CharListAnswer = nullptr;
constinit const AreaCharEntry* Areas_CharSetAnswer = nullptr;
constinit const AreaCharEntry* Areas_VehicleListAnswer = nullptr;
constinit int32_t Party_VehicleChoice = -1;
constinit int32_t CharSelect_Pending = 0;
// The start value is -1 because 0 could be read as a character type.
constinit int32_t CharSelect_Players[2] = {-1, -1};
constinit int32_t CharSelect_Vehicles[2] = {-1, -1};
constinit int32_t CharSelect_VehicleCount = 0;

const AreaCharEntry* Levels_ReadyCharSet(int32_t, int32_t) {
    QoSeamCall("Levels_ReadyCharSet");
    return Levels_ReadyCharSetAnswer;
}

// Nothing is written to the type buffer, so a caller may read only as many entries as the returned
// count, here none. The skip flag is cleared when its pointer is given, which keeps the level's
// own entries in play.
int32_t Levels_SupplyCharacters(int32_t, int16_t*, int32_t, int32_t* skipOwn) {
    QoSeamCall("Levels_SupplyCharacters");
    if (skipOwn)
        *skipOwn = 0;
    return 0;
}

const AreaCharEntry* Levels_CharacterList(int32_t) { return Levels_CharListAnswer; }
const AreaCharEntry* Areas_CharacterSet(int32_t) { return Areas_CharSetAnswer; }
const AreaCharEntry* Areas_VehicleList(int32_t) { return Areas_VehicleListAnswer; }

bool CharList_HasClass(int32_t, uint32_t) { return false; }
bool CharList_IsAvailable(int32_t) { return true; }
bool CharList_HasTypeMark(int32_t) { return false; }
bool CharList_IsExcluded(int32_t) { return false; }
int32_t CharList_SelectableOfClass(uint32_t, int16_t*, int32_t) { return 0; }
int32_t Extras_UnlockedCharacters(int16_t*, int32_t) { return 0; }
int32_t Story_AvailableCharacters(int16_t*, int32_t) { return 0; }
int32_t Adventure_StageCharacters(int32_t, int16_t*, int32_t) { return 0; }
bool Adventure_StageRunning() { return false; }
uint32_t Arcade_CurrentEntryFlags() { return 0; }

// The macro turns the step's name into the logged text, so the two cannot drift apart. The
// arguments are bare parameter types, as no body reads them.
#define AREALOADSEAMS_STEP(name, ...) \
    void name(__VA_ARGS__) { QoSeamCall(#name); }
AREALOADSEAMS_STEP(Levels_PreChange, int32_t)
AREALOADSEAMS_STEP(Levels_RegisterAreaSecondSet, int32_t)
AREALOADSEAMS_STEP(CharRecords_ReleaseResources)
AREALOADSEAMS_STEP(IconScenes_Load, const AreaCharEntry*)
AREALOADSEAMS_STEP(IconSets_Free)
AREALOADSEAMS_STEP(CharScenes_AreaLoad, const AreaCharEntry*)
AREALOADSEAMS_STEP(CharScenes_AreaFree)
AREALOADSEAMS_STEP(WorldMap_StopIfShowing)
AREALOADSEAMS_STEP(LoadScreen_SetCamera, float)
AREALOADSEAMS_STEP(LoadScreen_RestoreSfxVolume)
AREALOADSEAMS_STEP(LoadScreen_PreloadAreaSounds, AreaData*)
AREALOADSEAMS_STEP(LoadScreen_StartAreaMusic)
#undef AREALOADSEAMS_STEP

void AreaLoadSeamsResetForTests() {
    // The answer pointers are dropped, not freed: the lists stay with whoever scripted them. The
    // seam log is not cleared here.
    Levels_ReadyCharSetAnswer = nullptr;
    Levels_CharListAnswer = nullptr;
    Areas_CharSetAnswer = nullptr;
    Areas_VehicleListAnswer = nullptr;
    Party_VehicleChoice = -1;
    CharSelect_Pending = 0;
    CharSelect_Players[0] = CharSelect_Players[1] = -1;
    CharSelect_Vehicles[0] = CharSelect_Vehicles[1] = -1;
    CharSelect_VehicleCount = 0;
}
