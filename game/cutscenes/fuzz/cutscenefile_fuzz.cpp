// libFuzzer target for a cutscene's text file ("cut\<name>.txt"): the bytes
// are the file, read into a record whose subtitles, map overlays, actor
// objects and hidden gizmos and specials are laid into a small arena (so that
// its end is met). The arena cursor stays inside it, the laid counts match
// what fits, and the record's names stay terminated.
// Built by tools/fuzz.sh with clang; not part of the normal build.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "davade/qofile/qofile.h"
#include "davade/qofile/qofiledevice.h"
#include "davade/qofile/qofpar.h"
#include "game/cutscenes/CutsceneFile.h"
#include "game/cutscenes/CutsceneList.h"
#include "game/flow/gameflow.h"
#include "game/levels/leveldata.h"

namespace {

constexpr size_t kCutscenefileFuzzArena = 2048;

struct CutscenefileFuzzEnv {
    std::string dir;
    LevelData level{};

    CutscenefileFuzzEnv() {
        char pattern[] = "/tmp/qo-cutscenefile-fuzz-XXXXXX";
        if (!mkdtemp(pattern))
            __builtin_trap();
        dir = pattern;
        if (mkdir((dir + "/cut").c_str(), 0755) != 0)
            __builtin_trap();
        QoFileInitEx(nullptr, nullptr, 0, 0, 0);
        std::snprintf(g_qoHostDevice.root, sizeof g_qoHostDevice.root, "%s/", dir.c_str());
    }
};

bool CutscenefileFuzzTerminated(const char* text, size_t size) {
    return std::memchr(text, 0, size) != nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x10000)
        return 0;
    static CutscenefileFuzzEnv* env = new CutscenefileFuzzEnv;
    const std::string path = env->dir + "/cut/fuzz.txt";
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    std::vector<uint8_t> arena(kCutscenefileFuzzArena);
    uintptr_t cursor = reinterpret_cast<uintptr_t>(arena.data());
    uintptr_t end = cursor + arena.size();
    const uintptr_t start = cursor, last = end;
    WorldInfo world{};
    world.level = &env->level;
    CutsceneRecord record{};
    CutsceneFile_Parse(&record, &cursor, &end, "cut\\fuzz.txt", nullptr, &world);
    if (cursor < start || cursor > last || end != last)
        __builtin_trap();
    if ((record.subtitleCount && !record.subtitles) ||
        (record.mapOverlayCount && !record.mapOverlays) ||
        (record.actorObjectCount && !record.actorObjects) ||
        (record.hiddenGizmoCount && !record.hiddenGizmos) ||
        (record.hiddenSpecialCount && !record.hiddenSpecials))
        __builtin_trap();
    if (!CutscenefileFuzzTerminated(record.door, sizeof record.door) ||
        !CutscenefileFuzzTerminated(record.skipToLevelDoor, sizeof record.skipToLevelDoor) ||
        !CutscenefileFuzzTerminated(record.nextCutScene, sizeof record.nextCutScene))
        __builtin_trap();
    QoFParResetForTests();
    return 0;
}
