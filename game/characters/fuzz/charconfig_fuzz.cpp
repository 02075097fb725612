// libFuzzer target for the character definition reader. The first byte picks
// the input's use: odd, the rest is the archive "chars\charstxt.fpk" read by
// the start-up configuration of a two-type list (its members hostile or cut
// anywhere); even, the rest is one definition text, scanned for a redirect
// and read into a type. The arena's cursor and end must stay inside it and
// its guard bytes untouched. Built by tools/fuzz.sh with clang; not part of
// the normal build.
#include <stdlib.h>
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "davade/pc/qoreport.h"
#include "davade/qofile/qofile.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Memory/MemoryManager.h"
#include "game/characters/CharConfig.h"
#include "game/flow/CharFileKeywords.h"
#include "game/framework/ZuboGameFramework.h"
#include "game/levels/CharLists.h"

namespace {

constexpr size_t kArena = 0x180000;  // the archive's megabyte and room for parts
constexpr size_t kGuard = 64;

struct Setup {
    char root[64] = "/tmp/charconfigXXXXXX";
    std::vector<uint8_t> poolBlock = std::vector<uint8_t>(0x20000);
    MemoryManager pool{"fuzz pool"};
    CharTypeInfo types[2] = {};
    alignas(16) uint8_t gameData[2][kCharTypeGameDataBytes] = {};

    Setup() {
        QoSetWarningHook([](const char*) {});
        if (!mkdtemp(root))
            std::abort();
        std::snprintf(root + std::strlen(root), sizeof root - std::strlen(root), "/");
        QoFileInitEx(nullptr, nullptr, 0, 0, 0);
        std::strcpy(g_qoHostDevice.root, root);
        std::string chars = std::string(root) + "chars";
        mkdir(chars.c_str(), 0755);
        uintptr_t c = reinterpret_cast<uintptr_t>(poolBlock.data());
        uintptr_t e = c + poolBlock.size();
        pool.CarveRegion(&c, &e, uint32_t(poolBlock.size() - 16));
        pool.Init();
        g_frameworkPool = &pool;
        const char* names[2] = {"Hero", "Side"};
        for (int i = 0; i < 2; ++i) {
            types[i].typeId = int16_t(i);
            types[i].folder = "hero";
            types[i].fileName = names[i];
            types[i].gameData = gameData[i];
        }
        CharList_Set(types, 2);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Setup setup;
    if (size < 1 || size > 0x110000)
        return 0;
    std::memset(setup.gameData, 0, sizeof setup.gameData);
    for (CharTypeInfo& t : setup.types)
        t.kindFlags = 0;
    std::vector<uint8_t> arena(kArena + kGuard, 0xA5);
    uintptr_t cursor = reinterpret_cast<uintptr_t>(arena.data());
    uintptr_t end = cursor + kArena;
    const uintptr_t start = cursor;

    if (data[0] & 1) {
        const std::string path = std::string(setup.root) + "chars/charstxt.fpk";
        FILE* f = std::fopen(path.c_str(), "wb");
        if (!f)
            return 0;
        std::fwrite(data + 1, 1, size - 1, f);
        std::fclose(f);
        Game_PackedData = kPackedCharText;
        CharConfig_ConfigureAll(1, CharFile_GameKeywords, &cursor, &end);
    } else {
        std::vector<char> text(data + 1, data + size);
        text.push_back(0);
        std::vector<char> work(kCharConfigWorkBytes);
        char name[kCharConfigNameBytes];
        int32_t index = -1;
        const int32_t result = CharConfig_ReadRedirect(text.data(), name, sizeof name, &index);
        if (result < 0 || result > 2 || (result > 0 && std::strlen(name) >= sizeof name) ||
            index < -1 || index > 1)
            __builtin_trap();
        CharConfig_ReadFile(0, -1, nullptr, nullptr, &cursor, &end, text.data(),
                            int32_t(text.size() - 1), 0, CharFile_GameKeywords, work.data());
    }
    if (cursor < start || end > start + kArena || cursor > end)
        __builtin_trap();
    for (size_t i = 0; i < kGuard; ++i)
        if (arena[kArena + i] != 0xA5)
            __builtin_trap();
    return 0;
}
