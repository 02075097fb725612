// libFuzzer target for the level text's blocks read once the level's gizmos
// and scene are in: the magic sound block (a level of the magic kind alone
// with two magic objects, "rock" and "crate", and a sound interface of two
// samples) and the plank chain lines (a scene of a plank and a post), whose
// chains then take a few frame steps. The bytes are the level text, held as
// the callers hold it (no terminator within its length). Samples stay -1 or
// one of the two; the chains' table stays the table.
// Built by tools/fuzz.sh with clang; not part of the normal build.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "davade/qo3d/qocamera.h"
#include "davade/qo3d/qoscene.h"
#include "davade/qocore/qostr.h"
#include "davade/qomath/qomtx.h"
#include "dovidaz/Effects/PlankChains.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Memory/MemoryManager.h"
#include "dovidaz/Sound/SoundInterface.h"
#include "dovidaz/Sound/SoundInternal.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/GizmoMagic.h"
#include "game/gizmos/GizTypes.h"
#include "game/gizmos/KindSet.h"
#include "game/gizmos/LevelProp.h"
#include "game/levels/LevelChains.h"
#include "game/levels/PropGroups.h"
#include "game/levels/leveldata.h"

namespace {

struct LevelblocksFuzzEnv {
    FrameworkArena arena{};
    MemoryManager pool{"levelblocks fuzz"};
    std::vector<uint8_t> registry = std::vector<uint8_t>(16 * 1024);
    std::vector<uint8_t> levelArena = std::vector<uint8_t>(64 * 1024);
    QoSceneSpecialEntry entries[2] = {{nullptr, "plank", nullptr}, {nullptr, "post", nullptr}};
    QoSceneInstance instances[2] = {};
    QoSceneInstanceInfo info = {0, nullptr, 0};
    QoScene scene = {};
    ZuboSpecialList specials;
    LevelData level{};
    AreaData area{};
    WorldInfo world{};
    GameAnimSys* sys = nullptr;
    SoundInterface* sound = nullptr;
    GizmoMagic* magic[2] = {};

    LevelblocksFuzzEnv() {
        if (!FrameworkArenaTake(&arena, 0x400000) ||
            !FrameworkMemoryStartUp(&pool, &arena.cursor, &arena.end, 0x300000, 0, nullptr))
            __builtin_trap();
        Game_Pool = &pool;
        static const GizmoTypeEntry kList[] = {{GizmoMagic_Describe, nullptr}, {nullptr, nullptr}};
        uintptr_t r = (reinterpret_cast<uintptr_t>(registry.data()) + 15) & ~uintptr_t(15);
        uintptr_t rEnd = reinterpret_cast<uintptr_t>(registry.data()) + registry.size();
        if (!GizmoTypes_Register(&r, &rEnd, kList, 0))
            __builtin_trap();
        for (int32_t i = 0; i < 2; ++i) {
            QoMtxSetIdentity(&instances[i].matrix);
            instances[i].baseMatrix = instances[i].matrix;
            instances[i].sphereRadius = 0.5f;
            entries[i].instance = &instances[i];
        }
        scene.specials = entries;
        scene.specialCount = 2;
        scene.instanceInfo = &info;
        world.arenaCursor = (reinterpret_cast<uintptr_t>(levelArena.data()) + 15) & ~uintptr_t(15);
        world.arenaEnd = reinterpret_cast<uintptr_t>(levelArena.data()) + levelArena.size();
        world.level = &level;
        world.area = &area;
        world.levelScene = &scene;
        sys = new GameAnimSys(&specials);
        world.gameAnimSys = sys;
        world.gizmos = CreateGizmoSys(&world, &world.arenaCursor, &world.arenaEnd);
        GizmoMagicManager* manager = GizmoMagic_GetManager(&world);
        if (!manager)
            __builtin_trap();
        WorldInfo_Current = &world;
        const char* const names[2] = {"rock", "crate"};
        for (int32_t i = 0; i < 2; ++i) {
            magic[i] = GizmoMagic_From(manager->AddGizmo(&world, nullptr, 0, 0));
            if (!magic[i])
                __builtin_trap();
            QoStrNCpy(magic[i]->name, names[i], sizeof magic[i]->name);
        }
        sound = new SoundInterface;
        if (!sound->Init())
            __builtin_trap();
        for (const char* name : {"hum", "clunk"}) {
            SoundSample s{};
            s.name = SoundPoolStrDup(name);
            s.flags = uint32_t(sound->sampleCount);
            sound->AddSample(&s);
        }
        QoCameraMain.farclip = 1000.0f;
    }
};

bool LevelblocksFuzzSampleFits(int16_t sample) { return sample >= -1 && sample <= 1; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x20000)
        return 0;
    static LevelblocksFuzzEnv* env = new LevelblocksFuzzEnv;
    const std::vector<char> text(data, data + size);
    WorldInfo& world = env->world;
    world.levelTextLength = int32_t(size);
    for (GizmoMagic* g : env->magic)
        g->processSample = g->completeSample = g->returnSample = -1;
    MagicSfx_ReadSection(&world, text.data());
    for (const GizmoMagic* g : env->magic)
        if (!LevelblocksFuzzSampleFits(g->processSample) ||
            !LevelblocksFuzzSampleFits(g->completeSample) ||
            !LevelblocksFuzzSampleFits(g->returnSample))
            __builtin_trap();

    Chains_Clear();
    const int32_t made = PlankChains_Load(&world, text.data());
    if (made < 0 || made > kPlankChains)
        __builtin_trap();
    const QoVec push = {0.0f, 0.0f, 0.0f};
    for (int32_t frame = 0; frame < 3; ++frame)
        Chains_Update(&push);
    Chains_Clear();
    return 0;
}
