#include "pickups_support.h"

#include <cstdio>
#include <cstring>

#include "davade/qocore/qolisttemplate.h"
#include "davade/qofile/qobinfile.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "game/characters/GameObjects.h"
#include "game/characters/PickupCharSeams.h"
#include "game/characters/PlayerSlots.h"
#include "game/flow/GameFlags.h"
#include "game/framework/ZuboGameFramework.h"
#include "game/gizmokinds/GizDescribe.h"
#include "game/gizmokinds/pickups/CoinSpawn.h"
#include "game/gizmokinds/pickups/GizmoPickup.h"
#include "game/gizmokinds/pickups/PickupTypes.h"
#include "game/gizmos/GizStream.h"
#include "game/gizmos/GizTypes.h"
#include "game/gizmos/KindSet.h"
#include "game/gizmos/tests/gizsection_bytes.h"
#include "game/hud/GameMessages.h"
#include "game/hud/PickupHudSeams.h"
#include "game/interactions/GameSfx.h"
#include "game/levels/LevelSeams.h"
#include "game/maths/gamemaths.h"
#include "game/progress/PickupProgressSeams.h"

namespace {

constexpr uint32_t kPickupsSupportPoolBytes = 8u << 20;
constexpr uint32_t kPickupsSupportArenaBytes = 64 * 1024;
constexpr int32_t kPickupsSupportModels = 240;

const GizmoTypeEntry kPickupsSupportKinds[] = {
    {GizmoPickup_Describe, nullptr},
    {nullptr, nullptr},
};

void PickupsSupport_reset() {
    GizmoTypes_ResetForTests();
    GizDescribeResetForTests();
    PickupTypesResetForTests();
    PickupCollectResetForTests();
    CoinSpawnResetForTests();
    GizmoPickupResetForTests();
    PickupProgressSeamsResetForTests();
    PickupCharSeamsResetForTests();
    PickupHudSeamsResetForTests();
    GameMessagesResetForTests();
    GameSfxResetForTests();
    GameRandom_Reset();
    Players_ClearSlots();
}

}  // namespace

void PickupsTest::SetUp() {
    PickupsSupport_reset();
    poolBlock_.reset(new uint8_t[kPickupsSupportPoolBytes]);
    uintptr_t cursor = reinterpret_cast<uintptr_t>(poolBlock_.get());
    uintptr_t end = cursor + kPickupsSupportPoolBytes;
    pool_ = std::make_unique<MemoryManager>("pickups tests");
    ASSERT_TRUE(pool_->CarveRegion(&cursor, &end, kPickupsSupportPoolBytes - 16));
    pool_->Init();
    g_frameworkPool = pool_.get();
    CMListBase::SetDefaultNodePool(pool_.get());
    registryArena_.assign(32 * 1024, 0);
    uintptr_t r = (reinterpret_cast<uintptr_t>(registryArena_.data()) + 15) & ~uintptr_t(15);
    uintptr_t rEnd = r + 30 * 1024;
    ASSERT_NE(GizmoTypes_Register(&r, &rEnd, kPickupsSupportKinds, 0), nullptr);
    PickupTypes_Select(kGameVariantTavi2);
    arena.assign(kPickupsSupportArenaBytes + 16, 0xCD);
    world.arenaCursor = (reinterpret_cast<uintptr_t>(arena.data()) + 15) & ~uintptr_t(15);
    world.arenaEnd = world.arenaCursor + kPickupsSupportArenaBytes;
    world.level = &level;
    world.area = &area;
    models.assign(kPickupsSupportModels, WorldSpecial{});
    for (WorldSpecial& m : models)
        m.present = 1;
    world.specials = models.data();
    world.specialCount = kPickupsSupportModels;
    savedWorld_ = WorldInfo_Current;
    WorldInfo_Current = &world;
    world.gizmos = CreateGizmoSys(&world, &world.arenaCursor, &world.arenaEnd);
    ASSERT_NE(world.gizmos, nullptr);
    ASSERT_NE(world.pickupManager, nullptr);
    characters.assign(4, GameObject{});
    GameObjects = characters.data();
    NumGameObjects = int32_t(characters.size());
}

void PickupsTest::TearDown() {
    Gizmos_DestroySet(world.gizmos);
    world.gizmos = nullptr;
    WorldInfo_Current = savedWorld_;
    GameObjects = nullptr;
    NumGameObjects = 0;
    PickupsSupport_reset();
    CMListBase::SetDefaultNodePool(nullptr);
    g_frameworkPool = nullptr;
}

GizmoPickupManager* PickupsTest::Manager() const { return GizmoPickupManager_Of(&world); }

GizmoPickup* PickupsTest::Add(char key, const QoVec& at, const char* name) {
    auto* p = static_cast<GizmoPickup*>(Manager()->AddGizmo(&world, &at, 0, 0));
    if (!p)
        return nullptr;
    std::snprintf(p->name, sizeof p->name, "%s", name);
    p->key = uint8_t(key);
    p->Init(&world);
    p->state |= kPickupDrawn;
    return p;
}

GameObject* PickupsTest::Player(const QoVec& feet) {
    GameObject* c = &characters[0];
    *c = GameObject{};
    c->charFlags = kCharFlagInUse | kCharFlagActive;
    c->active = 1;
    c->playerIndex = 0;
    c->radius = 0.2f;
    c->halfHeight = 0.4f;
    c->height = 0.4f;
    c->maxHealth = 4;
    c->health = 4;
    c->purse = Purse_ForPlayer(0);
    c->ctx.contextId = -1;
    PlayerCharacters[0] = c;
    MoveTo(c, feet);
    return c;
}

void PickupsTest::MoveTo(GameObject* c, const QoVec& feet) {
    c->pos = feet;
    c->centre = {feet.x, feet.y + 0.4f, feet.z};
    c->boxMin = {feet.x - c->radius, feet.y, feet.z - c->radius};
    c->boxMax = {feet.x + c->radius, feet.y + 0.8f, feet.z + c->radius};
}

std::vector<uint8_t> Pickups_Write(const std::function<void()>& record) {
    return GizSectionBytes_Write(record);
}

void Pickups_Read(std::vector<uint8_t> bytes, const std::function<void()>& read) {
    GizSectionBytes_Read(std::move(bytes), [&] {
        read();
        return 0;
    });
}
