// libFuzzer target for the flow-box text: the input is read through
// LoadGizFlow from a memory stream into a set of five kinds (a plain kind
// with three gizmos, the timer and random kinds with their real managers, the
// special kind and the socket kind), written back with GizFlow_Save into a
// memory stream and deleted. The first byte: bit 0 loads for a builder
// level's world (the links are pruned), bit 1 installs a small action table.
// Every link must end at no box or at a box of the graph, every name be
// terminated, and the save give 0 or a count inside the stream. The saved
// text, read into a fresh set and saved again, must give the same text.
// Built by tools/fuzz.sh with clang; not part of the normal build.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "davade/qocore/qolisttemplate.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Memory/MemoryManager.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/GizDescribe.h"
#include "game/gizmokinds/flow/GizmoRandom.h"
#include "game/gizmokinds/flow/GizmoSpecial.h"
#include "game/gizmokinds/flow/GizmoTimer.h"
#include "game/gizmos/FlowBoxes.h"
#include "game/gizmos/GizTypes.h"
#include "game/gizmos/gizmomanager.h"
#include "game/levels/leveldata.h"

namespace {

constexpr uint32_t kFlowloadFuzzPool = 32u << 20;
constexpr int32_t kFlowloadFuzzKinds = 5;

class FlowloadFuzzManager : public GizmoManager {
public:
    FlowloadFuzzManager(WorldInfo* w, uint16_t kind) : GizmoManager(w, kind) {}
    GizmoBase* CreateGizmo(WorldInfo*, const QoVec*, uint16_t) override { return new GizmoBase(); }
};

const char* const kFlowloadFuzzNames[kFlowloadFuzzKinds] = {"FuzzGiz", "GizTimer", "GizRandom",
                                                            "QoSpecial", "Socket"};
const char* const kFlowloadFuzzPrefixes[kFlowloadFuzzKinds] = {"", "", "rnd_", "qaz_", ""};

void FlowloadFuzzDescribe(int32_t kind, GizmoTypeDesc* desc) {
    *desc = GizmoType_Defaults;
    desc->typeName = kFlowloadFuzzNames[kind];
    desc->prefix = kFlowloadFuzzPrefixes[kind];
}

void FlowloadFuzzAction(GIZFLOW*, FLOWBOX*, char** args, int32_t count) {
    for (int32_t i = 0; i < count; ++i)
        if (!args[i] || std::strlen(args[i]) > 63)
            __builtin_trap();
}

const FlowActionEntry kFlowloadFuzzActions[] = {
    {"SetVisibility", FlowloadFuzzAction, nullptr},
    {"PlaySfx", FlowloadFuzzAction, FlowloadFuzzAction},
    {nullptr, nullptr, nullptr},
};

struct FlowloadFuzzEnv {
    MemoryManager pool{"flowload fuzz"};
    std::vector<uint8_t> arena = std::vector<uint8_t>(16384);

    FlowloadFuzzEnv() {
        void* region = std::malloc(kFlowloadFuzzPool + 16);
        uintptr_t cursor = reinterpret_cast<uintptr_t>(region);
        if (!pool.CarveRegion(&cursor, nullptr, kFlowloadFuzzPool))
            __builtin_trap();
        pool.Init();
        g_frameworkPool = &pool;
        CMListBase::SetDefaultNodePool(&pool);
        static const GizmoTypeEntry kinds[] = {
            {FlowloadFuzzDescribe, nullptr}, {FlowloadFuzzDescribe, nullptr},
            {FlowloadFuzzDescribe, nullptr}, {FlowloadFuzzDescribe, nullptr},
            {FlowloadFuzzDescribe, nullptr}, {nullptr, nullptr}};
        uintptr_t at = (reinterpret_cast<uintptr_t>(arena.data()) + 15) & ~uintptr_t(15);
        uintptr_t end = at + 8192;
        GizmoTypes_Register(&at, &end, kinds, 0);
        GizKind_Timer = 1;
        GizKind_Random = 2;
        GizKind_Special = 3;
        GizKind_Socket = 4;
    }
};

bool FlowloadFuzzTerminated(const char* text) {
    return !text || text == kFlowTemplateName || std::memchr(text, 0, 4096) != nullptr;
}

// Reads the text into a fresh set, checks the graph and saves it into *out;
// the save's count.
int32_t FlowloadFuzzRound(bool builder, const uint8_t* text, size_t size, std::vector<char>* out) {
    // A fresh set: the gizmos the load makes go with its managers.
    GizmoKindEntry entries[kFlowloadFuzzKinds] = {};
    GizmoSet set = {};
    set.kinds = entries;
    set.kindCount = kFlowloadFuzzKinds;
    WorldInfo world{};
    LevelData level{};
    level.flags = kLevelFlagPlay;
    world.level = &level;
    world.gizmos = &set;
    for (int32_t k = 0; k < kFlowloadFuzzKinds; ++k) {
        entries[k].record = GizmoTypes_Get(k);
        if (k == 1)
            entries[k].manager = GizmoTimer_CreateManager(&world);
        else if (k == 2)
            entries[k].manager = GizmoRandom_CreateManager(&world);
        else if (k == 0 || k == 4)
            entries[k].manager = new FlowloadFuzzManager(&world, uint16_t(k));
        if (entries[k].manager)
            entries[k].manager->SetGizmoSet(&set);
    }
    for (const char* name : {"door", "lever", "gate"})
        if (GizmoBase* g = entries[0].manager->AddGizmo(&world, nullptr, 0, 0))
            std::snprintf(g->name, sizeof g->name, "%s", name);

    GIZFLOW* graph = LoadGizFlow(builder ? &world : nullptr, &set, nullptr, text, int32_t(size));
    if (!graph)
        __builtin_trap();
    for (FLOWBOX* b = graph->boxes.Head(); b; b = b->Next()) {
        if (!FlowloadFuzzTerminated(b->name))
            __builtin_trap();
        for (CSListHeader<FLOWLINK>* list : {&b->parents, &b->children})
            for (FLOWLINK* l = list->Head(); l; l = l->Next())
                if (l->box && !graph->boxes.Contains(l->box))
                    __builtin_trap();
        if (FLOWGIZMOSET* gizmos = b->GizmoEntries())
            for (FLOWGIZMO* e = gizmos->gizmos.Head(); e; e = e->Next())
                if (!FlowloadFuzzTerminated(e->name))
                    __builtin_trap();
    }
    graph->changed = 1;
    out->assign(kFlowSaveStreamMax, 0);
    const int32_t written = GizFlow_Save(graph, nullptr, out->data(), int32_t(out->size()));
    if (written < 0 || written > kFlowSaveStreamMax)
        __builtin_trap();
    out->resize(size_t(written));
    delete graph;
    world.gizFlow = nullptr;
    for (GizmoKindEntry& e : entries)
        delete e.manager;
    return written;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 0x40000)
        return 0;
    static FlowloadFuzzEnv* env = new FlowloadFuzzEnv;
    (void)env;
    GizFlow_SetActionTable((data[0] & 2) ? kFlowloadFuzzActions : nullptr);
    const bool builder = (data[0] & 1) != 0;
    std::vector<char> first, second;
    if (FlowloadFuzzRound(builder, data + 1, size - 1, &first) > 0) {
        FlowloadFuzzRound(builder, reinterpret_cast<const uint8_t*>(first.data()), first.size(),
                          &second);
        if (second != first)
            __builtin_trap();
    }
    return 0;
}
