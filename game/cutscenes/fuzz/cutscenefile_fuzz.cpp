// libFuzzer target for the cutscene text files. The first byte chooses: bit 0
// clear, the rest is a cutscene's own file ("cut\<name>.txt") read into a
// record whose subtitles, map overlays, actor objects and hidden gizmos and
// specials are laid into a small arena (so that its end is met): the laid
// counts match what was laid and the record's names stay terminated. Bit 0
// set, the rest cut at the first 0xFF byte is the start-up cutscene table and
// the gizmo cutscene table, whose entries are laid into the arena: every
// entry's texts are there. The arena cursor always stays inside it.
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

void CutscenefileFuzzWrite(const std::string& path, const uint8_t* data, size_t size) {
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
}

// A text laid into the arena below the cursor, terminated there.
bool CutscenefileFuzzInArena(const char* text, uintptr_t start, uintptr_t cursor) {
    const auto at = reinterpret_cast<uintptr_t>(text);
    return text && at >= start && at < cursor && std::memchr(text, 0, cursor - at) != nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 0x10000)
        return 0;
    static CutscenefileFuzzEnv* env = new CutscenefileFuzzEnv;
    const bool table = data[0] & 1;
    const uint8_t* text = data + 1;
    const size_t length = size - 1;
    const auto* cut = static_cast<const uint8_t*>(std::memchr(text, 0xFF, length));
    const size_t first = table && cut ? size_t(cut - text) : length;
    CutscenefileFuzzWrite(env->dir + (table ? "/cut/cutscenes.txt" : "/cut/fuzz.txt"), text, first);
    if (table)
        CutscenefileFuzzWrite(env->dir + "/cut/gizcutscenes.txt", cut ? cut + 1 : text,
                              cut ? length - first - 1 : 0);
    std::vector<uint8_t> arena(kCutscenefileFuzzArena);
    uintptr_t cursor = reinterpret_cast<uintptr_t>(arena.data());
    uintptr_t end = cursor + arena.size();
    const uintptr_t start = cursor, last = end;
    if (table) {
        CutScenes_ConfigureList("cut\\cutscenes.txt", "cut\\gizcutscenes.txt", &cursor, &end);
        for (int32_t i = 0; i < CutsceneConfig_Count; ++i) {
            const CutsceneConfigEntry& e = CutsceneConfig_Entries[i];
            for (const char* t : {e.folder, e.name, e.door})
                if (!CutscenefileFuzzInArena(t, start, cursor))
                    __builtin_trap();
        }
    } else {
        WorldInfo world{};
        world.level = &env->level;
        CutsceneRecord record{};
        CutsceneFile_Parse(&record, &cursor, &end, "cut\\fuzz.txt", nullptr, &world);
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
    }
    if (cursor < start || cursor > last || end != last)
        __builtin_trap();
    QoFParResetForTests();
    return 0;
}
