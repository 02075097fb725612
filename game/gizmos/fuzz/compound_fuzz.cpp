// libFuzzer target for the complex gizmos' .giz section: the input (after its
// first byte) is the body of a "ComplexGizmo" section in a .giz file written
// with game/gizmos/tests/gizfixture_support, read through LoadGizmoSys into a
// set of three kinds (a plain kind with named gizmos, the timer kind with its
// real manager and the complex kind's manager). The complex gizmos are then
// built over a small flow graph read from text, updated once and torn down.
// The first byte: bit 0 loads for a converted level (the loaded templates and
// their complex gizmos are dropped again), bit 1 builds with add set. Every
// output name must be terminated inside its buffer and the stream closed.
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
#include "game/gizmokinds/GizDescribe.h"
#include "game/gizmokinds/flow/GizmoRandom.h"
#include "game/gizmokinds/flow/GizmoSpecial.h"
#include "game/gizmokinds/flow/GizmoTimer.h"
#include "game/gizmos/FlowBoxes.h"
#include "game/gizmos/GizCompound.h"
#include "game/gizmos/GizDisk.h"
#include "game/gizmos/GizTypes.h"
#include "game/gizmos/GizmoKindsSeams.h"
#include "game/gizmos/GizmoUnlink.h"
#include "game/gizmos/tests/gizfixture_support.h"
#include "game/levels/leveldata.h"

namespace {

constexpr uint32_t kCompoundFuzzPool = 32u << 20;
constexpr int32_t kCompoundFuzzKinds = 3;
constexpr int32_t kCompoundFuzzComplex = 2;

// A plain gizmo with two outputs.
class CompoundFuzzGizmo : public GizmoBase {
public:
    int GetOutputCount() override { return 2; }
    const char* GetOutputName(int i) override { return i == 0 ? "on" : "off"; }
};

class CompoundFuzzManager : public GizmoManager {
public:
    CompoundFuzzManager(WorldInfo* w, uint16_t kind) : GizmoManager(w, kind) {}
    GizmoBase* CreateGizmo(WorldInfo*, const QoVec*, uint16_t) override {
        return new CompoundFuzzGizmo;
    }
    GizmoBase* CloneGizmo(WorldInfo* w, GizmoBase*, const QoVec* p, uint16_t, uint16_t yaw,
                          uint16_t, void*) override {
        return AddGizmo(w, p, yaw, 0);
    }
};

const char* const kCompoundFuzzNames[kCompoundFuzzKinds] = {"FuzzGiz", "GizTimer", "ComplexGizmo"};

void CompoundFuzzDescribe(int32_t kind, GizmoTypeDesc* desc) {
    *desc = GizmoType_Defaults;
    desc->typeName = kCompoundFuzzNames[kind];
    desc->prefix = "";
}

// Members "lever" and "door" with a timer and a condition between them; "far"
// stands alone.
const char kCompoundFuzzFlow[] =
    "FlowBox {\nChild 2\nChild 3\nGizmo {\nType \"FuzzGiz\"\nName \"lever\"\n}\n}\n"
    "FlowBox {\nChild 4\nGizmo {\nType \"FuzzGiz\"\nName \"other\"\n}\n}\n"
    "FlowBox {\nParent 0 0\nParent 3 0\nChild 4\nCondition {\nType Sum 2\n}\n}\n"
    "FlowBox {\nParent 0 0\nChild 2\nGizmo {\nType \"GizTimer\"\nName \"tick\"\nTimer 2 5\n}\n}\n"
    "FlowBox {\nParent 2 0\nParent 1 0\nGizmo {\nType \"FuzzGiz\"\nName \"door\"\nReverse\n}\n}\n"
    "FlowBox {\nGizmo {\nType \"FuzzGiz\"\nName \"far\"\n}\n}\n";

struct CompoundFuzzEnv {
    MemoryManager pool{"compound fuzz"};
    std::vector<uint8_t> arena = std::vector<uint8_t>(16384);
    std::string dir;

    CompoundFuzzEnv() {
        void* region = std::malloc(kCompoundFuzzPool + 16);
        uintptr_t cursor = reinterpret_cast<uintptr_t>(region);
        if (!pool.CarveRegion(&cursor, nullptr, kCompoundFuzzPool))
            __builtin_trap();
        pool.Init();
        g_frameworkPool = &pool;
        CMListBase::SetDefaultNodePool(&pool);
        static const GizmoTypeEntry kinds[] = {{CompoundFuzzDescribe, nullptr},
                                               {CompoundFuzzDescribe, nullptr},
                                               {CompoundFuzzDescribe, nullptr},
                                               {nullptr, nullptr}};
        uintptr_t at = (reinterpret_cast<uintptr_t>(arena.data()) + 15) & ~uintptr_t(15);
        uintptr_t end = at + 8192;
        GizmoTypes_Register(&at, &end, kinds, 0);
        GizKind_Timer = 1;
        GizFlow_ComplexKindIndex = kCompoundFuzzComplex;
        char pattern[] = "/tmp/qo-compound-fuzz-XXXXXX";
        if (!mkdtemp(pattern))
            __builtin_trap();
        dir = pattern;
        QoFileInitEx(nullptr, nullptr, 0, 0, 0);
        std::snprintf(g_qoHostDevice.root, sizeof g_qoHostDevice.root, "%s/", dir.c_str());
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 0x20000)
        return 0;
    static CompoundFuzzEnv* env = new CompoundFuzzEnv;
    GizFixtureSection section;
    section.typeName = "ComplexGizmo";
    section.raw = true;
    section.body.assign(data + 1, data + size);
    GizFixture_Store(env->dir + "/LEVEL.GIZ", GizFixture_Write(kGizFileVersion, {section}, {}));

    GizmoKindEntry entries[kCompoundFuzzKinds] = {};
    char errorText[kGizmoSetErrorTextSize] = {};
    GizmoSet set = {};
    set.kinds = entries;
    set.kindCount = kCompoundFuzzKinds;
    set.errorText = errorText;
    WorldInfo world{};
    LevelData level{};
    level.flags = kLevelFlagPlay | ((data[0] & 1) ? kLevelFlagGizConverted : 0u);
    world.level = &level;
    world.gizmos = &set;
    auto* complex = new ComplexGizmoManager(&world, kCompoundFuzzComplex);
    entries[0].manager = new CompoundFuzzManager(&world, 0);
    entries[1].manager = GizmoTimer_CreateManager(&world);
    entries[kCompoundFuzzComplex].manager = complex;
    for (int32_t k = 0; k < kCompoundFuzzKinds; ++k) {
        entries[k].record = GizmoTypes_Get(k);
        entries[k].manager->SetGizmoSet(&set);
    }

    LoadGizmoSys(&set, &world, "level");
    if (g_binFileSource.kind != kBinFileSourceNone)
        __builtin_trap();
    for (const char* name : {"lever", "door", "other", "far"})
        if (GizmoBase* g = entries[0].manager->AddGizmo(&world, nullptr, 0, 0))
            std::snprintf(g->name, sizeof g->name, "%s", name);
    LoadGizFlow(&world, &set, nullptr, kCompoundFuzzFlow, int32_t(sizeof kCompoundFuzzFlow - 1));
    ComplexGizmos_BuildFlows(&world, (data[0] & 2) ? 1 : 0);
    ComplexGizmos_Update(&set, 0.1f);
    for (GizmoBase* g = complex->gizmos.Head(); g; g = g->Next())
        for (int32_t i = 0; i < g->GetOutputCount(); ++i)
            if (const char* name = g->GetOutputName(i))
                if (!std::memchr(name, 0, kComplexNameSize))
                    __builtin_trap();

    delete world.gizFlow;
    world.gizFlow = nullptr;
    for (GizmoKindEntry& e : entries)
        delete e.manager;
    return 0;
}
