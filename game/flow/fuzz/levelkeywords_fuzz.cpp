// libFuzzer target for the game's level configuration keywords: the bytes
// are read as a level's text, whose "levelbeforeload" section fills one level
// record (the
// capacities, wind and slide values and the sound packs), then its sound
// pack names are read back. Nothing may be read or written outside the
// record. Built by tools/fuzz.sh with clang; not part of the normal build.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "game/flow/LevelKeywords.h"
#include "game/flow/gameflow.h"
#include "game/levels/LevelOptions.h"
#include "game/levels/leveldata.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x10000)
        return 0;
    std::vector<char> text(data, data + size);
    text.push_back(0);
    LevelData level{};
    Level_SetOptionDefaults(&level);
    WorldInfo world{};
    Level_ReadBeforeLoadOptions(&world, &level, text.data(), Level_GameKeywordTable());
    if (level.soundPackCount < 0 || level.soundPackCount > kLevelSoundPacks)
        __builtin_trap();
    for (int32_t i = 0; i < level.soundPackCount; ++i)
        if (std::strlen(level.soundPacks[i]) >= sizeof level.soundPacks[i])
            __builtin_trap();
    if (level.maxSpinners > 32 || level.slideScale < 0.0f)
        __builtin_trap();
    return 0;
}
