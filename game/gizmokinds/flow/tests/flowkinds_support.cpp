/*
 * Builds and takes down the small level world that the flow kinds' tests run in. SetUp clears the
 * global registries, puts a memory pool behind the framework and the lists, registers the kinds
 * and then creates the gizmo set from them in the level arena. Each step relies on the ones before
 * it, and TearDown takes the graph and the set apart while the pool is still in place. The
 * remaining helpers add plain gizmos, make the flow graph on demand and pass section bytes to the
 * shared writer and reader.
 */
#include "flowkinds_support.h"

#include <cstdio>

#include "davade/qocore/qolisttemplate.h"
#include "davade/qofile/qobinfile.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "game/builder/BuilderGizmoTaps.h"
#include "game/gizmokinds/GizDescribe.h"
#include "game/gizmokinds/flow/GizmoGroups.h"
#include "game/gizmokinds/flow/GizmoRandom.h"
#include "game/gizmokinds/flow/GizmoSocket.h"
#include "game/gizmokinds/flow/GizmoSpecial.h"
#include "game/gizmokinds/flow/GizmoTimer.h"
#include "game/gizmokinds/flow/ShadowEditor.h"
#include "game/gizmos/FlowBoxes.h"
#include "game/gizmos/GizStream.h"
#include "game/gizmos/GizTypes.h"
#include "game/gizmos/KindSet.h"
#include "game/gizmos/tests/gizsection_bytes.h"
#include "game/gizmos/tests/gizset_support.h"
#include "game/maths/gamemaths.h"

namespace {

constexpr uint32_t kFlowKindsPoolBytes = 4u << 20;
constexpr uint32_t kFlowKindsArenaBytes = 64 * 1024;

GizmoManager* FlowKindsSupport_plainManager(WorldInfo* world) {
    return new GizTestManager(world, kFlowKindsPlain);
}

// The defaults are copied over the whole description first; done later, they would wipe the fields
// set here.
void FlowKindsSupport_describePlain(int32_t, GizmoTypeDesc* desc) {
    *desc = GizmoType_Defaults;
    desc->typeName = "Plain";
    desc->prefix = "";
    desc->callbacks.createManager = FlowKindsSupport_plainManager;
}

// An entry's position is its kind index, so the order must match the kFlowKinds enum. SetUp checks
// only the count, so two swapped entries would get past it. The null pair ends the list.
const GizmoTypeEntry kFlowKindsSupportList[] = {
    {FlowKindsSupport_describePlain, nullptr},
    {GizmoTimer_Describe, nullptr},
    {GizmoRandom_Describe, nullptr},
    {GizmoSpecial_Describe, nullptr},
    {GizmoGroup_Describe, nullptr},
    {GizmoSocket_Describe, nullptr},
    {ShadowEditor_Describe, nullptr},
    {nullptr, nullptr},
};

}  // namespace

void FlowKindsTest::SetUp() {
    GizmoTypes_ResetForTests();
    GizDescribeResetForTests();
    BuilderGizmoTapsResetForTests();
    GameRandom_Reset();
    poolBlock_.reset(new uint8_t[kFlowKindsPoolBytes]);
    uintptr_t cursor = reinterpret_cast<uintptr_t>(poolBlock_.get());
    uintptr_t end = cursor + kFlowKindsPoolBytes;
    pool_ = std::make_unique<MemoryManager>("flow kinds tests");
    // Asks for 16 bytes less than the block holds, which leaves room for aligning the start.
    ASSERT_TRUE(pool_->CarveRegion(&cursor, &end, kFlowKindsPoolBytes - 16));
    pool_->Init();
    // Published before the registry and the gizmo set are made, so that what they allocate can
    // come from this pool.
    g_frameworkPool = pool_.get();
    CMListBase::SetDefaultNodePool(pool_.get());
    GizmoGroups_InstallHooks();

    registryArena_.assign(32 * 1024, 0);
    // Rounded up to 16 bytes, which skips at most 15; with the 30 KB used that still fits in the
    // 32 KB buffer.
    uintptr_t r = (reinterpret_cast<uintptr_t>(registryArena_.data()) + 15) & ~uintptr_t(15);
    uintptr_t rEnd = r + 30 * 1024;
    ASSERT_NE(GizmoTypes_Register(&r, &rEnd, kFlowKindsSupportList, 0), nullptr);

    // Filled with 0xCD instead of zeros, so code that counts on cleared arena memory shows up. The
    // extra 16 bytes cover the rounding below.
    arena.assign(kFlowKindsArenaBytes + 16, 0xCD);
    world.arenaCursor = (reinterpret_cast<uintptr_t>(arena.data()) + 15) & ~uintptr_t(15);
    world.arenaEnd = world.arenaCursor + kFlowKindsArenaBytes;
    world.level = &level;
    world.gizmos = CreateGizmoSys(&world, &world.arenaCursor, &world.arenaEnd);
    ASSERT_NE(world.gizmos, nullptr);
    ASSERT_EQ(world.gizmos->kindCount, kFlowKindsCount);
}

void FlowKindsTest::TearDown() {
    // The graph points at the gizmo set, so it goes first.
    delete world.gizFlow;
    world.gizFlow = nullptr;
    Gizmos_DestroySet(world.gizmos);
    world.gizmos = nullptr;
    GizmoGroupResetForTests();
    BuilderGizmoTapsResetForTests();
    GizmoTypes_ResetForTests();
    GizDescribeResetForTests();
    FlowBoxesResetForTests();
    // The pool itself lives until the fixture is destroyed; clearing both globals keeps later
    // tests from reaching it.
    CMListBase::SetDefaultNodePool(nullptr);
    g_frameworkPool = nullptr;
    GameRandom_Reset();
}

GizmoManager* FlowKindsTest::Manager(int32_t kind) const {
    return Gizmos_GetManager(world.gizmos, kind);
}

GizmoBase* FlowKindsTest::AddPlain(const char* name, const QoVec& at) {
    GizmoBase* g = Manager(kFlowKindsPlain)->AddGizmo(&world, &at, 0, 0);
    // AddGizmo may give null, which is passed on to the caller. A name too long for the field is
    // cut and still terminated.
    if (g)
        std::snprintf(g->name, sizeof g->name, "%s", name);
    return g;
}

GIZFLOW* FlowKindsTest::Graph() {
    // Made at the first call and shared by later ones; TearDown deletes it.
    if (!world.gizFlow) {
        world.gizFlow = new GIZFLOW;
        world.gizFlow->gizmoSet = world.gizmos;
    }
    return world.gizFlow;
}

std::vector<uint8_t> FlowKinds_Write(const std::function<void()>& record) {
    return GizSectionBytes_Write(record);
}

int32_t FlowKinds_Read(std::vector<uint8_t> bytes, const std::function<int32_t()>& read) {
    return GizSectionBytes_Read(std::move(bytes), read);
}
