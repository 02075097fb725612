// libFuzzer target for a level's option sections: the bytes are a level text
// (no terminator within its length) whose "levelbeforeload" section, with the
// game's level-settings table second, and "levelafterload" section are read
// into one level record and the world's sock set. Nothing may be read or
// written outside the text, the record and the sock set, and the clamped
// values and names must keep their bounds. Built by tools/fuzz.sh with clang;
// not part of the normal build.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "game/flow/LevelKeywords.h"
#include "game/flow/gameflow.h"
#include "game/levels/LevelList.h"
#include "game/levels/LevelOptions.h"
#include "game/levels/leveldata.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0xffff)
        return 0;
    std::vector<char> text(data, data + size);
    LevelData level{};
    Levels_SetDefaults(&level, 0);
    Level_SetOptionDefaults(&level);
    CamSockSetHeader socks;
    WorldInfo world{};
    world.level = &level;
    world.levelTextLength = int32_t(size);
    world.camSettings = &socks;
    Level_ReadBeforeLoadOptions(&world, &level, text.data(), Level_GameKeywordTable());
    Level_ReadAfterLoadOptions(&world, &level, text.data(), nullptr);
    if (strnlen(level.hubDoorName, sizeof level.hubDoorName) >= sizeof level.hubDoorName ||
        strnlen(level.hubLevelName, sizeof level.hubLevelName) >= sizeof level.hubLevelName)
        __builtin_trap();
    if (level.farclip < 10 || level.farclip > 20000 || level.terrainLowLimit < -100 ||
        level.terrainLowLimit > 100 || !(level.nearclip >= 0.001f && level.nearclip <= 1.0f) ||
        !(level.farclipHack >= 0.1f && level.farclipHack <= 50.0f))
        __builtin_trap();
    if (LevelData_HasFlag(&level, 0) && level.blobShadowFade[0] > level.blobShadowFade[1])
        __builtin_trap();
    if (level.cameraPullBack < 0.0f || level.cameraLateral < 0.0f)
        __builtin_trap();
    return 0;
}
