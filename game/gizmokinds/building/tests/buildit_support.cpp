/*
 * Builds and takes down the world the build-it tests run in. SetUp clears the global seams, carves
 * the pool and publishes it before the animation system and the gizmo set are made, then registers
 * the one gizmo kind and creates the set in the arena. AddPile and Player fill that world with
 * pieces and characters whose storage the fixture owns. TearDown runs the other way: gizmo set,
 * animation system, specials, and only then the pool pointers.
 */
#include "buildit_support.h"

#include <cstdio>

#include "davade/qocore/qolisttemplate.h"
#include "davade/qomath/qomtx.h"
#include "dovidaz/Effects/CharEffectSeams.h"
#include "dovidaz/Effects/FlyingParts.h"
#include "dovidaz/Effects/SlabBursts.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "game/builder/BuilderCameraSeams.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharTickSeams.h"
#include "game/characters/PlayerSlots.h"
#include "game/flow/GameHooks.h"
#include "game/framework/GameHelpers.h"
#include "game/gizmokinds/BuildPieces.h"
#include "game/gizmokinds/GizDescribe.h"
#include "game/gizmokinds/pickups/CoinSpawn.h"
#include "game/gizmos/GizTypes.h"
#include "game/gizmos/KindSet.h"
#include "game/hud/HintSystem.h"
#include "game/interactions/GameSfx.h"
#include "game/maths/gamemaths.h"

namespace {

constexpr uint32_t kBuildItSupportPoolBytes = 2u << 20;
constexpr uint32_t kBuildItSupportArenaBytes = 64 * 1024;

const GizmoTypeEntry kBuildItSupportList[] = {
    {GizmoBuildIt_Describe, nullptr},
    {nullptr, nullptr},
};

// Runs at both ends of a test: first against whatever an earlier suite left in the globals, last
// so that PlayerCharacters and WorldInfo_Current do not point into a destroyed fixture.
void BuildItSupport_resetGlobals() {
    GizmoTypes_ResetForTests();
    GizDescribeResetForTests();
    GizmoBuildItResetForTests();
    GameHooksResetForTests();
    SlabBurstsResetForTests();
    CharEffectSeamsResetForTests();
    FlyingPartsResetForTests();
    CoinSpawnResetForTests();
    CharTickSeamsResetForTests();
    BuilderCameraSeamsResetForTests();
    Sfx_PlayRecord = SfxPlayRecord{};
    GameRandom_Reset();
    for (GameObject*& p : PlayerCharacters)
        p = nullptr;
    WorldInfo_Current = nullptr;
}

}  // namespace

void BuildItTest::SetUp() {
    BuildItSupport_resetGlobals();
    poolBlock_.reset(new uint8_t[kBuildItSupportPoolBytes]);
    uintptr_t cursor = reinterpret_cast<uintptr_t>(poolBlock_.get());
    uintptr_t end = cursor + kBuildItSupportPoolBytes;
    pool_ = std::make_unique<MemoryManager>("build-it tests");
    ASSERT_TRUE(pool_->CarveRegion(&cursor, &end, kBuildItSupportPoolBytes - 16));
    pool_->Init();
    g_frameworkPool = pool_.get();
    Game_Pool = pool_.get();
    CMListBase::SetDefaultNodePool(pool_.get());
    CharContextId_BuildIt = 44;
    animSys = std::make_unique<GameAnimSys>(&specials);
    world.gameAnimSys = animSys.get();

    registryArena_.assign(16 * 1024, 0);
    // A byte vector promises no 16-byte alignment, so the start is rounded up by at most 15 bytes;
    // 15 KB from there still ends inside the 16 KB block.
    uintptr_t r = (reinterpret_cast<uintptr_t>(registryArena_.data()) + 15) & ~uintptr_t(15);
    uintptr_t rEnd = r + 15 * 1024;
    ASSERT_NE(GizmoTypes_Register(&r, &rEnd, kBuildItSupportList, 0), nullptr);

    // Filled with 0xCD and not zero, so gizmo code that counts on cleared arena memory reads junk
    // and shows it. The 16 spare bytes cover the rounding below.
    arena.assign(kBuildItSupportArenaBytes + 16, 0xCD);
    world.arenaCursor = (reinterpret_cast<uintptr_t>(arena.data()) + 15) & ~uintptr_t(15);
    world.arenaEnd = world.arenaCursor + kBuildItSupportArenaBytes;
    level.area = &area;
    world.level = &level;
    world.area = &area;
    world.gizmos = CreateGizmoSys(&world, &world.arenaCursor, &world.arenaEnd);
    ASSERT_NE(world.gizmos, nullptr);
    WorldInfo_Current = &world;
}

void BuildItTest::TearDown() {
    // The set goes first, while the pool, the arena and the specials its piles were given still
    // exist.
    Gizmos_DestroySet(world.gizmos);
    world.gizmos = nullptr;
    animSys.reset();
    // Delete has to take the special off the list, because the loop asks for the head again. The
    // specials AddPile made with new end here.
    while (ZuboSpecial* s = specials.Head())
        specials.Delete(s);
    CMListBase::SetDefaultNodePool(nullptr);
    Game_Pool = nullptr;
    g_frameworkPool = nullptr;
    CharContextIdsResetForTests();
    BuildItSupport_resetGlobals();
}

GizmoBuildItManager* BuildItTest::Manager() const { return GizmoBuildItManager_Of(&world); }

// The pieces are added before Init and the poses written over the items after it. Returns null
// when the manager gives no build-it gizmo.
GizmoBuildIt* BuildItTest::AddPile(const char* name, int32_t n, const QoVec& at) {
    auto* b = GizmoBuildIt_From(Manager()->AddGizmo(&world, &at, 0, 0));
    if (!b)
        return nullptr;
    std::snprintf(b->name, sizeof b->name, "%s", name);
    for (int32_t i = 0; i < n; ++i) {
        auto* s = new ZuboSpecial();
        std::snprintf(s->name, sizeof s->name, "%s_%d", name, i);
        s->flags |= kZuboSpecialAnimated;
        specials.Link(s);
        GameAnimSet_AddObject(b->pieces, s, nullptr, 1.0f, 16.0f, 1, 0);
    }
    b->Init(&world);
    for (int32_t i = 0; b->items && i < b->items->count; ++i) {
        GizBuildItItem* item = b->items->items[i];
        QoMtxSetIdentity(&item->startPose);
        QoMtxSetIdentity(&item->endPose);
        // For a pile at the origin, piece 2 starts at x 0.1524, y 0.2 and ends at x 2.1524, y 0.4.
        item->startPose.m[3][0] = at.x + 0.0762f * float(i);
        item->startPose.m[3][1] = at.y + 0.1f * float(i);
        item->startPose.m[3][2] = at.z;
        item->endPose.m[3][0] = at.x + 2.0f + 0.0762f * float(i);
        item->endPose.m[3][1] = at.y + 0.2f * float(i);
        item->endPose.m[3][2] = at.z;
        item->currentPose = item->startPose;
        item->object->SetWorldMatrix(&item->startPose);
    }
    // The pile's centres and radius as Init takes them from such poses.
    const float last = 0.0762f * float(n > 0 ? n - 1 : 0);
    // Three pieces give last = 0.1524, so the loose centre is at x 0.0762, y 0.1 and the built one
    // at x 2.0762, y 0.2.
    b->pileCentre = {at.x + last * 0.5f, at.y + 0.05f * float(n > 0 ? n - 1 : 0), at.z};
    b->builtCentre = {at.x + 2.0f + last * 0.5f, at.y + 0.1f * float(n > 0 ? n - 1 : 0), at.z};
    // The floor of 0.1 keeps a pile of one piece, whose last is 0, from having no radius: it gets
    // about 0.071.
    b->pileRadius = (last > 0.1f ? last : 0.1f) * 0.70710678f;
    return b;
}

GameObject* BuildItTest::Player(const QoVec& at) {
    for (int32_t i = 0; i < 2; ++i) {
        GameObject& p = players[i];
        // A set input pointer marks the slot as taken, so a third call finds none and returns
        // null.
        if (p.input)
            continue;
        p.charFlags |= kCharFlagPlayerControlled;
        p.playerIndex = int8_t(i);
        p.ctx.contextId = -1;
        p.radius = 0.3f;
        p.pos = at;
        p.centre = {at.x, at.y + 0.5f, at.z};
        p.topPoint = {at.x, at.y + 1.0f, at.z};
        p.bottomPoint = at;
        p.onGround = 1;
        p.input = &pads[i];
        PlayerCharacters[i] = &p;
        return &p;
    }
    return nullptr;
}
