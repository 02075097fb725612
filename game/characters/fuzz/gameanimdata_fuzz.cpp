// libFuzzer target for the game's animation data in the character system's
// object files: the bytes (after a first byte of switches) are read as an
// anim-set file over the registered character-system classes with
// "GAMEANIMDATA" installed as the entries' application data; every set read
// is bound (each entry's game data must then know its entry and take its
// id), then everything is deleted. With bit 0 of the first byte the bytes overwrite a
// valid file of a set with two entries carrying game data instead of
// standing alone. Every run starts from fresh pools.
// Built by tools/fuzz.sh with clang; not part of the normal build.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "davade/pc/qoreport.h"
#include "dovidaz/Editor/ClassEditor.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Memory/MemoryManager.h"
#include "dovidaz/Serialise/EdClassRegistry.h"
#include "dovidaz/charsys/CharAnimSet.h"
#include "dovidaz/charsys/CharSysClasses.h"
#include "dovidaz/charsys/CharSysModule.h"
#include "dovidaz/charsys/CharSysObjectFile.h"
#include "dovidaz/charsys/CharSysSettings.h"
#include "dovidaz/charsys/CharSysStrings.h"
#include "dovidaz/charsys/tests/object_file_writer.h"
#include "game/characters/GameAnimData.h"

namespace {

constexpr uint32_t kGameAnimDataFuzzPool = 3 << 20;
constexpr uintptr_t kGameAnimDataFuzzTables = 0x20000;
alignas(16) uint8_t g_gameAnimDataFuzzPool[kGameAnimDataFuzzPool + 64];
alignas(16) uint8_t g_gameAnimDataFuzzTables[kGameAnimDataFuzzTables];

void GameAnimDataFuzzCheck(bool condition) {
    if (!condition)
        std::abort();
}

int32_t GameAnimDataFuzzId(const char* name) {
    return name && name[0] ? int32_t(uint8_t(name[0])) % 16 : -1;
}

// A set with two entries whose game data is filled in.
std::string GameAnimDataFuzzValid() {
    CharAnimSetParams params;
    params.name = CharSysStrDup("hero_default");
    auto* set = static_cast<CharAnimSet*>(
        CharAnimSetHelper::Instance()->CreateObject(&params, 4, 32, nullptr, nullptr));
    GameAnimDataFuzzCheck(set != nullptr);
    for (const char* action : {"Walk", "Run"}) {
        CharAnimEntryParams entryParams;
        entryParams.action = CharSysStrDup(action);
        auto* entry = static_cast<CharAnimEntry*>(
            CharAnimEntryHelper::Instance()->CreateObject(&entryParams, 4, 32, set, nullptr));
        GameAnimDataFuzzCheck(entry && entry->gameData.object);
        auto* data =
            static_cast<GAMEANIMDATA*>(static_cast<CharAnimAppData*>(entry->gameData.object));
        data->flags = 0x11;
        data->xSpeed = 1.5f;
        data->zSpeed = 2.5f;
        data->keyFrames[0] = 3;
        data->keyFrames[3] = 9;
        data->punchStreakLocator = 2;
    }
    std::string file = CharSysWriteObjectFile();
    CharAnimSetHelper::Instance()->DeleteObject(set, 0, nullptr, nullptr);
    return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > (1u << 16))
        return 0;
    QoSetWarningsOff(1);
    MemoryManager pool("game anim data fuzz");
    uintptr_t cursor = reinterpret_cast<uintptr_t>(g_gameAnimDataFuzzPool);
    uintptr_t end = cursor + sizeof g_gameAnimDataFuzzPool;
    GameAnimDataFuzzCheck(pool.CarveRegion(&cursor, &end, kGameAnimDataFuzzPool));
    pool.Init();
    g_frameworkPool = &pool;
    CMListBase::SetDefaultNodePool(&pool);
    CharSys_SetMemory(&pool);
    uintptr_t tables = reinterpret_cast<uintptr_t>(g_gameAnimDataFuzzTables);
    GameAnimDataFuzzCheck(g_classEditor.Init(&tables, tables + kGameAnimDataFuzzTables, 0));
    CharSys_RegisterClasses(&g_edClassRegistry);
    GameAnimDataFuzzCheck(GameAnimData_Install(&g_edClassRegistry) != nullptr);
    CharSys_InstallSettings({30.0f, 0.2f, 0.2f, 16, GameAnimDataFuzzId, nullptr, 0});

    std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    if (data[0] & 1) {
        std::string valid = GameAnimDataFuzzValid();
        const size_t at = bytes.empty() ? 0 : size_t(uint8_t(bytes[0])) * 4 % valid.size();
        valid.replace(at, std::min(bytes.size(), valid.size() - at), bytes);
        bytes = valid;
    }
    CharSys_LoadObjectFile(bytes.data(), int32_t(bytes.size()), nullptr, nullptr);

    // Each set read is bound.
    CharAnimSetHelper& sets = *CharAnimSetHelper::Instance();
    for (void* s = sets.NextObject(nullptr, nullptr); s; s = sets.NextObject(s, nullptr)) {
        auto* set = static_cast<CharAnimSet*>(s);
        set->Bind();
        for (CharAnimEntry* e = set->entries.Head(); e; e = e->Next()) {
            if (e->gameData.object && e->gameData.classInfo == CharSys_GetAnimAppDataClass()) {
                auto* d =
                    static_cast<GAMEANIMDATA*>(static_cast<CharAnimAppData*>(e->gameData.object));
                GameAnimDataFuzzCheck(d->owner == e && d->animId == e->actionId);
            }
        }
    }

    while (void* s = sets.NextObject(nullptr, nullptr))
        sets.DeleteObject(s, 0, nullptr, nullptr);
    GameAnimDataResetForTests();
    CharSysSettingsResetForTests();
    CharSysClassesResetForTests();
    EdClassRegistryResetForTests();
    CharSysModuleResetForTests();
    FrameworkMemoryResetForTests();
    return 0;
}
