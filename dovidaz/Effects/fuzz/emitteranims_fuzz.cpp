// libFuzzer target for the level's emitter animation file (.anm): the bytes
// are the file, read for a scene of two instances (the first animated) on a
// small particle system of two types, "test01" and "test02"; the slot is
// activated and updated for a few frames, which resolves the entries' and
// events' names, and then unloaded. The table keeps at most its records and
// each record at most its entries and events; once unloaded no record is in
// use.
// Built by tools/fuzz.sh with clang; not part of the normal build.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include <unistd.h>

#include "davade/qo3d/qoscene.h"
#include "davade/qofile/qobinfile.h"
#include "davade/qofile/qofile.h"
#include "davade/qomath/qomtx.h"
#include "dovidaz/Effects/EmitterAnims.h"
#include "dovidaz/Effects/EmitterCalls.h"
#include "dovidaz/Effects/ParticleSystem.h"
#include "dovidaz/Effects/PtlLibrary.h"
#include "dovidaz/Serialise/BinFileSlots.h"

namespace {

struct EmitteranimsFuzzEnv {
    QoVec camera{0.0f, 0.0f, 0.0f};
    QoSceneInstance instances[2] = {};
    QoSceneTrack tracks[1] = {};
    QoSceneDrawBlock draw{};
    QoScene scene{};
    std::string file;

    EmitteranimsFuzzEnv() {
        char pattern[] = "/tmp/qo-emitteranims-fuzz-XXXXXX";
        if (!mkdtemp(pattern))
            __builtin_trap();
        file = std::string(pattern) + "/level.anm";
        QoFileInitEx(nullptr, nullptr, 0, 0, 0);
        for (int32_t i = 0; i < 2; ++i) {
            QoMtxSetIdentity(&instances[i].matrix);
            instances[i].baseMatrix = instances[i].matrix;
            instances[i].flags = kQoInstanceVisible;
            instances[i].visibilityIndex = i;
        }
        instances[0].name = "wheel";
        instances[1].name = "door_of_the_big_shed";  // 20 characters
        QoMtxSetIdentity(&tracks[0].mtx);
        tracks[0].mtx.m[3][2] = 5.0f;
        tracks[0].time = 7.0f;
        tracks[0].flags = kQoTrackPlaying;
        instances[0].anim = &tracks[0].mtx;
        instances[0].trackIndex = 0;
        draw.instances = instances;
        draw.instanceCount = 2;
        scene.draw = &draw;
        scene.tracks = tracks;
        scene.trackCount = 1;
    }
};

void EmitteranimsFuzzCheck() {
    if (g_anmTable.count < 0 || g_anmTable.count > kAnmRecords)
        __builtin_trap();
    for (const AnimEmitterRecord& r : g_anmTable.records)
        if (r.emitterCount < 0 || r.emitterCount > kAnmEntries || r.eventCount < 0 ||
            r.eventCount > kAnmEntries)
            __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x10000)
        return 0;
    static EmitteranimsFuzzEnv* env = new EmitteranimsFuzzEnv;
    if (FILE* f = std::fopen(env->file.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    ParticlesStartForTests(2);
    PtlLibraryResetForTests();
    EmitterCallsResetForTests();
    AnmResetForTests();
    Particles_SetCameraPoint(&env->camera);
    const int32_t slot = Anm_Load(env->file.c_str(), &env->scene, 1);
    EmitteranimsFuzzCheck();
    if (slot >= 0) {
        Anm_ActivateSlots();
        for (int32_t frame = 0; frame < 3; ++frame) {
            Anm_UpdateAll(0.1f);
            EmitteranimsFuzzCheck();
        }
        Anm_UnloadSlot(slot);
        if (g_anmTable.count != 0)
            __builtin_trap();
    }
    AnmResetForTests();
    PtlLibraryResetForTests();
    ParticleSystemResetForTests();
    EmitterCallsResetForTests();
    BinFileResetForTests();
    BinFileSourceResetForTests();
    return 0;
}
