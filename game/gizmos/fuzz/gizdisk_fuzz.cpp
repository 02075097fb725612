// libFuzzer target for the level gizmo file (.giz): the whole file is read
// through LoadGizmoSys into a set of the test kinds of
// game/gizmos/tests/gizfixture_support (a kind with a manager, a light-weight
// kind and a kind that makes no gizmos). The first byte chooses the first
// kind's flags: bit 0 the short section head (0x200), bit 1 attachments in
// version-6 instances (0x4000). The rest is the file. The load must end with
// the stream closed, every name terminated, no more gizmos than the file has
// bytes and the error text inside its size. What was read is saved, and the
// saved file, loaded into fresh kinds and saved again, must give the same
// bytes.
// Built by tools/fuzz.sh with clang; not part of the normal build.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include "davade/qocore/qolisttemplate.h"
#include "davade/qofile/qobinfile.h"
#include "davade/qofile/qofile.h"
#include "davade/qofile/qofiledevice.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Memory/MemoryManager.h"
#include "game/flow/gameflow.h"
#include "game/gizmos/GizDisk.h"
#include "game/gizmos/GizTypes.h"
#include "game/gizmos/tests/gizfixture_support.h"

namespace {

constexpr uint32_t kGizdiskFuzzPool = 16u << 20;

struct GizdiskFuzzEnv {
    MemoryManager pool{"gizdisk fuzz"};
    std::string dir;

    GizdiskFuzzEnv() {
        void* region = std::malloc(kGizdiskFuzzPool + 16);
        uintptr_t cursor = reinterpret_cast<uintptr_t>(region);
        if (!pool.CarveRegion(&cursor, nullptr, kGizdiskFuzzPool))
            __builtin_trap();
        pool.Init();
        g_frameworkPool = &pool;
        CMListBase::SetDefaultNodePool(&pool);
        char pattern[] = "/tmp/qo-gizdisk-fuzz-XXXXXX";
        if (!mkdtemp(pattern))
            __builtin_trap();
        dir = pattern;
        QoFileInitEx(nullptr, nullptr, 0, 0, 0);
        std::snprintf(g_qoHostDevice.root, sizeof g_qoHostDevice.root, "%s/", dir.c_str());
    }
};

bool GizdiskFuzzTerminated(const char* text, size_t size) {
    return std::memchr(text, 0, size) != nullptr;
}

// The host file of a name the file layer wrote (its letter case as the layer
// chose it), read whole and removed, so that no later save keeps a backup.
std::vector<uint8_t> GizdiskFuzzTake(const std::string& dir, const char* upper, const char* lower) {
    std::vector<uint8_t> bytes;
    for (const char* name : {upper, lower}) {
        const std::string path = dir + "/" + name;
        if (FILE* f = std::fopen(path.c_str(), "rb")) {
            int c;
            while ((c = std::fgetc(f)) != EOF)
                bytes.push_back(uint8_t(c));
            std::fclose(f);
            std::remove(path.c_str());
            break;
        }
    }
    return bytes;
}

// Saves the set as "saved.giz"; its bytes, and false when the save failed.
bool GizdiskFuzzSave(GizdiskFuzzEnv* env, GizmoSet* set, std::vector<uint8_t>* bytes) {
    const int32_t saved = SaveGizmoSys(set, nullptr, "saved.giz", nullptr);
    *bytes = GizdiskFuzzTake(env->dir, "SAVED.GIZ", "saved.giz");
    return saved == 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 0x20000)
        return 0;
    static GizdiskFuzzEnv* env = new GizdiskFuzzEnv;
    const uint32_t flags =
        ((data[0] & 1) ? kGizTypeShortSection : 0u) | ((data[0] & 2) ? kGizTypeAttachRecords : 0u);
    const std::string path = env->dir + "/LEVEL.GIZ";
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data + 1, 1, size - 1, f);
        std::fclose(f);
    }
    WorldInfo world{};
    {
        GizFixtureKinds kinds(flags);
        GizmoSet* set = kinds.MakeSet(&world);
        LoadGizmoSys(set, &world, "level");
        if (g_binFileSource.kind != kBinFileSourceNone)
            __builtin_trap();
        if (!GizdiskFuzzTerminated(set->errorText, kGizmoSetErrorTextSize))
            __builtin_trap();
        int64_t count = 0;
        for (GizmoBase* g = kinds.Test()->gizmos.Head(); g; g = g->Next(), ++count)
            if (!GizdiskFuzzTerminated(g->name, sizeof g->name))
                __builtin_trap();
        if (count > int64_t(size) || kinds.Spare()->gizmos.Count() != 0)
            __builtin_trap();

        // Written, read back and written again: the same bytes.
        std::vector<uint8_t> first;
        if (GizdiskFuzzSave(env, set, &first)) {
            const std::string again = env->dir + "/SAVED.GIZ";
            if (FILE* f = std::fopen(again.c_str(), "wb")) {
                std::fwrite(first.data(), 1, first.size(), f);
                std::fclose(f);
            }
            WorldInfo backWorld{};
            GizFixtureKinds backKinds(flags);
            GizmoSet* back = backKinds.MakeSet(&backWorld);
            LoadGizmoSys(back, &backWorld, "saved");
            std::remove(again.c_str());  // no backups of it
            if (GizLoad_LastResult() != kGizLoadOk)
                __builtin_trap();
            std::vector<uint8_t> second;
            if (!GizdiskFuzzSave(env, back, &second) || second != first)
                __builtin_trap();
        }
    }
    return 0;
}
