// libFuzzer target for the vehicle data files read at start-up and by a
// level: the first byte chooses the file (bit 0 clear: a vehicle set-up file
// read into the vehicle manager's cache; set: the damage class file), the rest
// is its text. A set-up keeps its counts of wheels, emitters and shapes inside
// their arrays, its part names terminated and its numbers finite; every class
// keeps its bit of its own index.
// Built by tools/fuzz.sh with clang; not part of the normal build.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "davade/qofile/qofile.h"
#include "davade/qofile/qofiledevice.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Memory/MemoryManager.h"
#include "game/flow/GameFlowSeams.h"
#include "game/flow/VehicleManager.h"
#include "game/flow/gameflow.h"
#include "game/vehicles/DamageClasses.h"
#include "game/vehicles/VehicleSetup.h"

namespace {

constexpr uint32_t kVehicledataFuzzPool = 4u << 20;

struct VehicledataFuzzEnv {
    MemoryManager pool{"vehicledata fuzz"};
    cZuboVehicleManager* manager = nullptr;
    std::string dir;

    VehicledataFuzzEnv() {
        void* region = std::malloc(kVehicledataFuzzPool + 64);
        uintptr_t cursor = reinterpret_cast<uintptr_t>(region);
        if (!pool.CarveRegion(&cursor, nullptr, kVehicledataFuzzPool))
            __builtin_trap();
        pool.Init();
        g_frameworkPool = &pool;
        char pattern[] = "/tmp/qo-vehicledata-fuzz-XXXXXX";
        if (!mkdtemp(pattern))
            __builtin_trap();
        dir = pattern;
        std::filesystem::create_directories(dir + "/stuff/vehicles/setups");
        QoFileInitEx(nullptr, nullptr, 0, 0, 0);
        std::snprintf(g_qoHostDevice.root, sizeof g_qoHostDevice.root, "%s/", dir.c_str());
        manager = new cZuboVehicleManager;
        Game_VehicleManager = manager;
    }
};

bool VehicledataFuzzTerminated(const char* text, size_t size) {
    return std::memchr(text, 0, size) != nullptr;
}

void VehicledataFuzzCheckSetup(const VehicleSetup* s) {
    if (s->desc.wheelCount < 0 || s->desc.wheelCount > int32_t(std::size(s->desc.wheels)) ||
        s->emitterCount < 0 || s->emitterCount > kVehicleSetupEmitters || s->shapeCount < 0 ||
        s->shapeCount > kVehicleSetupShapes || s->type < 0 || s->type > kVehicleTypeUnknown)
        __builtin_trap();
    for (const VehiclePart* parts : {s->wheelParts, s->axleParts, s->shockParts})
        for (int32_t i = 0; i < kVehicleSetupParts; ++i)
            if (!VehicledataFuzzTerminated(parts[i].special, sizeof parts[i].special))
                __builtin_trap();
    if (!VehicledataFuzzTerminated(s->physicsObjectName, sizeof s->physicsObjectName))
        __builtin_trap();
    for (int32_t i = 0; i < s->desc.wheelCount; ++i) {
        const auto& p = s->desc.wheels[i].position;
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
            __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 0x10000)
        return 0;
    static VehicledataFuzzEnv* env = new VehicledataFuzzEnv;
    const bool classes = data[0] & 1;
    const std::string path = env->dir + (classes ? "/stuff/vehicles/damageclasses.txt"
                                                 : "/stuff/vehicles/setups/fuzz.txt");
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data + 1, 1, size - 1, f);
        std::fclose(f);
    }
    if (classes) {
        DamageClassesResetForTests();
        if (!DamageClasses_Load())
            __builtin_trap();
        for (int32_t i = 0; i < kDamageClassCount; ++i) {
            const DamageClass& c = DamageClass_Get(i);
            if (c.classBit != 0 && c.classBit != 1u << i)
                __builtin_trap();
        }
    } else {
        VehicleSetup* s = VehicleSetups_Load("fuzz");
        if (!s)
            __builtin_trap();
        VehicledataFuzzCheckSetup(s);
        VehicleSetups_Clear();
    }
    std::remove(path.c_str());
    return 0;
}
