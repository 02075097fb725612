/*
 * Defines the top-level globals and the small checked readers over the settings, the device record
 * and the special table. The pointers start null and the reset drops them without freeing, so
 * whoever sets one keeps charge of what it points to.
 */
#include "game/flow/GameTopLevel.h"

#include "davade/pc/pcsettings.h"
#include "davade/qo3d/qodevice.h"
#include "game/flow/gameflow.h"

constinit HudViewSettingsRecord HudViewSettings = {1.0f, 1.0f};
constinit const uint8_t* SpecialFadeTable = nullptr;
constinit int32_t SpecialFadeTableCount = 0;
constinit QoScene* ThingsScene = nullptr;
constinit LevelData* Game_HubLevel = nullptr;
constinit int32_t Game_ModeWord = 0;
constinit int32_t Game_MessageRedirectType = -1;
constinit GameNamedObject* Game_NamedObjects = nullptr;
constinit int32_t Game_NamedObjectCount = 0;

bool SpecialFadeTable_Marks(int32_t index) {
    return SpecialFadeTable && index >= 0 && index < SpecialFadeTableCount &&
           SpecialFadeTable[index] != 0;
}

float GetScreenAspectRatio() {
    switch (g_pcSettings.AspectRatio) {
        case kQoAspect16x9:
            return 1.7777778f;
        case kQoAspect16x10:
            return 1.6f;
        case kQoAspectFromScreen:
            if (QoDeviceRecord.displayAspectRatio > 0.0f)
                return QoDeviceRecord.displayAspectRatio;
            // A zero or negative display ratio is no usable aspect, so the 4:3 value stands in.
            return 1.3333334f;
        default:
            return 1.3333334f;
    }
}

bool Game_WidescreenSetting() { return g_pcSettings.AspectRatio != kQoAspect4x3; }

// Null covers four cases alike: no world, no table, an index outside 0 to specialCount - 1, and an
// entry not marked present. The result points into the world's own table, so it lasts no longer
// than that table.
const QoHSpecial* WorldInfo_GetSpecial(const WorldInfo* world, int32_t index) {
    if (!world || !world->specials || index < 0 || index >= world->specialCount)
        return nullptr;
    const WorldSpecial& entry = world->specials[index];
    return entry.present ? &entry.handle : nullptr;
}

void GameTopLevelResetForTests() {
    HudViewSettings = {1.0f, 1.0f};
    SpecialFadeTable = nullptr;
    SpecialFadeTableCount = 0;
    ThingsScene = nullptr;
    Game_HubLevel = nullptr;
    Game_ModeWord = 0;
    Game_MessageRedirectType = -1;
    Game_NamedObjects = nullptr;
    Game_NamedObjectCount = 0;
}
