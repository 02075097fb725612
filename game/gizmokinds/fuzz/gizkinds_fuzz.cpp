// libFuzzer target for the game's own gizmo kinds reading their sections of
// the level gizmo file (.giz): every kind of a game variant is registered and
// the file is read through LoadGizmoSys into a fresh set of a small level
// (a scene of a few named objects, the animated-object system, a sound
// interface), as the level load does. The first byte chooses the variant
// (bits 0-1: 0 or 3 the variant with the magic kind and networked doors, 1
// the default, 2 the one with the walking kind) and the file: the rest of the
// bytes, or with bit 2 a patch of two offset bytes and the bytes laid over
// the variant's sample file (one new gizmo of every kind that makes one,
// saved by the game's writer), cut after them with bit 3. The load must end
// with the stream closed, the error text inside its size, every name
// terminated and the world's arena cursor inside the arena.
// Built by tools/fuzz.sh with clang; not part of the normal build.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include "davade/qo3d/qoscene.h"
#include "davade/qofile/qobinfile.h"
#include "davade/qofile/qofile.h"
#include "davade/qofile/qofiledevice.h"
#include "davade/qomath/qomtx.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Memory/MemoryManager.h"
#include "dovidaz/Sound/SoundInterface.h"
#include "game/ai/GameGizTypes.h"
#include "game/flow/gameflow.h"
#include "game/gizmos/GizDisk.h"
#include "game/gizmos/GizTypes.h"
#include "game/gizmos/KindSet.h"
#include "game/gizmos/LevelProp.h"
#include "game/gizmos/gizmomanager.h"
#include "game/levels/PropGroups.h"
#include "game/levels/leveldata.h"

namespace {

constexpr uint32_t kGizkindsFuzzArena = 24u << 20;
constexpr uint32_t kGizkindsFuzzPool = 20u << 20;
constexpr uint32_t kGizkindsFuzzLevelArena = 1u << 20;

struct GizkindsFuzzEnv {
    FrameworkArena arena{};
    MemoryManager pool{"gizkinds fuzz"};
    std::vector<uint8_t> registry = std::vector<uint8_t>(64 * 1024);
    std::vector<uint8_t> levelArena = std::vector<uint8_t>(kGizkindsFuzzLevelArena + 16);
    QoSceneSpecialEntry entries[4] = {{nullptr, "door", nullptr},
                                      {nullptr, "lift", nullptr},
                                      {nullptr, "rock", nullptr},
                                      {nullptr, "yard_gate", nullptr}};
    QoSceneInstance instances[4] = {};
    QoSceneInstanceInfo info = {0, nullptr, 0};
    QoScene scene = {};
    ZuboSpecialList specials;
    LevelData level{};
    AreaData area{};
    SoundInterface* sound = nullptr;
    std::string dir;
    int32_t variant = -1;

    GizkindsFuzzEnv() {
        if (!FrameworkArenaTake(&arena, kGizkindsFuzzArena) ||
            !FrameworkMemoryStartUp(&pool, &arena.cursor, &arena.end, kGizkindsFuzzPool, 0,
                                    nullptr))
            __builtin_trap();
        Game_Pool = &pool;
        for (int32_t i = 0; i < 4; ++i) {
            QoSceneInstance& inst = instances[i];
            QoMtxSetIdentity(&inst.matrix);
            inst.baseMatrix = inst.matrix;
            inst.sphereRadius = 0.5f;
            entries[i].instance = &instances[i];
        }
        scene.specials = entries;
        scene.specialCount = 4;
        scene.instanceInfo = &info;
        sound = new SoundInterface;
        if (!sound->Init())
            __builtin_trap();
        char pattern[] = "/tmp/qo-gizkinds-fuzz-XXXXXX";
        if (!mkdtemp(pattern))
            __builtin_trap();
        dir = pattern;
        QoFileInitEx(nullptr, nullptr, 0, 0, 0);
        std::snprintf(g_qoHostDevice.root, sizeof g_qoHostDevice.root, "%s/", dir.c_str());
    }

    // The kinds of the variant, registered afresh when it changes.
    void Register(int32_t wanted) {
        if (wanted == variant)
            return;
        GizmoTypes_ResetForTests();
        const GizmoTypeEntry* list = wanted == 0   ? GameGizTypes_Variant1()
                                     : wanted == 1 ? GameGizTypes_Variant2
                                                   : GameGizTypes_Variant3();
        uintptr_t cursor = (reinterpret_cast<uintptr_t>(registry.data()) + 15) & ~uintptr_t(15);
        uintptr_t end = reinterpret_cast<uintptr_t>(registry.data()) + registry.size();
        if (!GizmoTypes_Register(&cursor, &end, list, kGameGizTypesWord))
            __builtin_trap();
        variant = wanted;
    }
};

bool GizkindsFuzzTerminated(const char* text, size_t size) {
    return std::memchr(text, 0, size) != nullptr;
}

// The small level's world over the env's arena, its gizmo set made.
struct GizkindsFuzzWorld {
    WorldInfo world{};
    GameAnimSys* sys = nullptr;
    uintptr_t arenaStart = 0, arenaEnd = 0;

    explicit GizkindsFuzzWorld(GizkindsFuzzEnv* env) {
        arenaStart = (reinterpret_cast<uintptr_t>(env->levelArena.data()) + 15) & ~uintptr_t(15);
        arenaEnd = arenaStart + kGizkindsFuzzLevelArena;
        world.arenaCursor = arenaStart;
        world.arenaEnd = arenaEnd;
        world.level = &env->level;
        world.area = &env->area;
        world.levelScene = &env->scene;
        sys = new GameAnimSys(&env->specials);
        world.gameAnimSys = sys;
        WorldInfo_Current = &world;
        world.gizmos = CreateGizmoSys(&world, &world.arenaCursor, &world.arenaEnd);
    }
    ~GizkindsFuzzWorld() {
        if (world.gizmos)
            Gizmos_DestroySet(world.gizmos);
        delete sys;
        WorldInfo_Current = nullptr;
    }
};

// The host file's bytes, read whole and removed.
std::vector<uint8_t> GizkindsFuzzTake(const std::string& dir, const char* upper,
                                      const char* lower) {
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

// The variant's sample file: a new gizmo of every kind that makes one, saved.
const std::vector<uint8_t>& GizkindsFuzzSample(GizkindsFuzzEnv* env, int32_t variant) {
    static std::vector<uint8_t> samples[3];
    static bool made[3] = {};
    if (!made[variant]) {
        made[variant] = true;
        GizkindsFuzzWorld level(env);
        if (GizmoSet* set = level.world.gizmos) {
            const QoVec origin = {0.0f, 0.0f, 0.0f};
            for (int32_t kind = 0; kind < GizmoTypes_Count(); ++kind)
                if (GizmoManager* m = Gizmos_GetManager(set, kind))
                    m->AddGizmo(&level.world, &origin, 0, 0);
            if (SaveGizmoSys(set, nullptr, "sample.giz", nullptr) == 1)
                samples[variant] = GizkindsFuzzTake(env->dir, "SAMPLE.GIZ", "sample.giz");
        }
    }
    return samples[variant];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 0x20000)
        return 0;
    static GizkindsFuzzEnv* env = new GizkindsFuzzEnv;
    const int32_t variant = (data[0] & 3) % 3;
    env->Register(variant);
    std::vector<uint8_t> file;
    if (data[0] & 4) {
        if (size < 3)
            return 0;
        file = GizkindsFuzzSample(env, variant);
        const size_t at = size_t(data[1]) | size_t(data[2]) << 8;
        const size_t n = size - 3;
        if (file.size() < at + n)
            file.resize(at + n);
        std::memcpy(file.data() + at, data + 3, n);
        if (data[0] & 8)
            file.resize(at + n);
    } else {
        file.assign(data + 1, data + size);
    }
    const std::string path = env->dir + "/LEVEL.GIZ";
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(file.data(), 1, file.size(), f);
        std::fclose(f);
    }
    {
        GizkindsFuzzWorld level(env);
        WorldInfo& world = level.world;
        if (GizmoSet* set = world.gizmos) {
            LoadGizmoSys(set, &world, "level");
            if (g_binFileSource.kind != kBinFileSourceNone)
                __builtin_trap();
            if (set->errorText && !GizkindsFuzzTerminated(set->errorText, kGizmoSetErrorTextSize))
                __builtin_trap();
            for (int32_t kind = 0; kind < GizmoTypes_Count(); ++kind)
                if (GizmoManager* m = Gizmos_GetManager(set, kind))
                    for (GizmoBase* g = m->gizmos.Head(); g; g = g->Next())
                        if (!GizkindsFuzzTerminated(g->name, sizeof g->name))
                            __builtin_trap();
            if (world.arenaCursor < level.arenaStart || world.arenaCursor > level.arenaEnd)
                __builtin_trap();
        }
    }
    std::remove(path.c_str());
    return 0;
}
