/*
 * Builds a small world with only the five scene gizmo kinds for each test, takes it down again,
 * and offers helpers that turn section writes into bytes and bytes back into reads. SetUp clears
 * global state first, then makes the memory pool, the type registry and the hints, and creates the
 * gizmo set last, since that needs the registered kinds. The pool is reached through globals, so
 * TearDown destroys the gizmo set before it clears them.
 */
#include "scenes_support.h"

#include "davade/qocore/qolisttemplate.h"
#include "davade/qofile/qobinfile.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Memory/MemoryManager.h"
#include "game/cutscenes/CutsceneClips.h"
#include "game/flow/CamShots.h"
#include "game/gizmokinds/GizDescribe.h"
#include "game/gizmokinds/scenes/GizmoCutscene.h"
#include "game/gizmokinds/scenes/GizmoHint.h"
#include "game/gizmokinds/scenes/GizmoMiniCut.h"
#include "game/gizmokinds/scenes/GizmoPainting.h"
#include "game/gizmos/GizStream.h"
#include "game/gizmos/GizTypes.h"
#include "game/gizmos/KindSet.h"
#include "game/gizmos/tests/gizsection_bytes.h"
#include "game/hud/HintSystem.h"
#include "game/maths/gamemaths.h"

namespace {

constexpr uint32_t kScenesPoolBytes = 4u << 20;
constexpr uint32_t kScenesArenaBytes = 64 * 1024;

// The null pair ends the list. The number of kinds before it must equal kScenesCount, which SetUp
// asserts.
const GizmoTypeEntry kScenesSupportList[] = {
    {GizHint_Describe, nullptr},     {GizmoMiniCut_Describe, nullptr},
    {GizPortal_Describe, nullptr},   {GizmoCutscene_Describe, nullptr},
    {GizPainting_Describe, nullptr}, {nullptr, nullptr},
};

// SetUp passes the count 3 to Hints_Init by hand, so a new hint here needs that number changed
// too.
const GameHintDef kScenesSupportHints[] = {
    {0, "NONE", nullptr, 1},
    {3, "BUILDIT", nullptr, 1},
    {4, "DIGIT", nullptr, 1},
};

}  // namespace

void ScenesTest::SetUp() {
    GizmoTypes_ResetForTests();
    GizDescribeResetForTests();
    GizmoHintResetForTests();
    HintSystemResetForTests();
    CamShotsResetForTests();
    CutsceneClipsResetForTests();
    GameRandom_Reset();
    poolBlock_.reset(new uint8_t[kScenesPoolBytes]);
    uintptr_t cursor = reinterpret_cast<uintptr_t>(poolBlock_.get());
    uintptr_t end = cursor + kScenesPoolBytes;
    pool_ = std::make_unique<MemoryManager>("scene kinds tests");
    ASSERT_TRUE(pool_->CarveRegion(&cursor, &end, kScenesPoolBytes - 16));
    pool_->Init();
    // The pool becomes the global one, and the source of list nodes, only after its region is
    // carved and Init has run.
    g_frameworkPool = pool_.get();
    CMListBase::SetDefaultNodePool(pool_.get());

    registryArena_.assign(32 * 1024, 0);
    // Rounds up to a multiple of 16: an address ending in 8 moves on by 8. At most 15 bytes are
    // lost, and using 30 of the 32 KiB leaves room for that.
    uintptr_t r = (reinterpret_cast<uintptr_t>(registryArena_.data()) + 15) & ~uintptr_t(15);
    uintptr_t rEnd = r + 30 * 1024;
    ASSERT_NE(GizmoTypes_Register(&r, &rEnd, kScenesSupportList, 0), nullptr);

    hintArena.assign(4096, 0);
    uintptr_t h = reinterpret_cast<uintptr_t>(hintArena.data());
    Hints_Init(&h, h + hintArena.size(), 3, kScenesSupportHints);

    // Filled with 0xCD and not zero, so code that counts on cleared arena memory shows up. The 16
    // extra bytes cover the rounding below.
    arena.assign(kScenesArenaBytes + 16, 0xCD);
    world.arenaCursor = (reinterpret_cast<uintptr_t>(arena.data()) + 15) & ~uintptr_t(15);
    world.arenaEnd = world.arenaCursor + kScenesArenaBytes;
    world.level = &level;
    world.gizmos = CreateGizmoSys(&world, &world.arenaCursor, &world.arenaEnd);
    ASSERT_NE(world.gizmos, nullptr);
    ASSERT_EQ(world.gizmos->kindCount, kScenesCount);
}

void ScenesTest::TearDown() {
    // Has to come first, while the pool and the registered types that the set was built with are
    // still in place.
    Gizmos_DestroySet(world.gizmos);
    world.gizmos = nullptr;
    GizmoTypes_ResetForTests();
    GizDescribeResetForTests();
    GizmoHintResetForTests();
    HintSystemResetForTests();
    CamShotsResetForTests();
    CutsceneClipsResetForTests();
    CMListBase::SetDefaultNodePool(nullptr);
    g_frameworkPool = nullptr;
    GameRandom_Reset();
}

GizmoManager* ScenesTest::Manager(int32_t kind) const {
    return Gizmos_GetManager(world.gizmos, kind);
}

std::vector<uint8_t> Scenes_Write(const std::function<void()>& record) {
    return GizSectionBytes_Write(record);
}

// Takes the bytes by value, so a test can pass a vector it goes on using; the answer is the one
// the callback returns.
int32_t Scenes_Read(std::vector<uint8_t> bytes, const std::function<int32_t()>& read) {
    return GizSectionBytes_Read(std::move(bytes), read);
}
