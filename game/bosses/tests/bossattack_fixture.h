// Shared by the boss attack tests: a boss manager (not in any thing list)
// whose attacks come from a pool of their own, a physics world with a floor
// whose top is y = 0, and up to four characters in the player table, each
// with a body in that world and 8 hit points. Frames are 1/30 s.
#pragma once

#include "davade/pc/qoreport.h"
#include "dovidaz/Framework/WorldQuery.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Memory/tests/arena_pool.h"
#include "game/bosses/BigBossManager.h"
#include "game/bosses/BossSeams.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/GameObjects.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/flow/gameflow.h"
#include "physics/dynamics/character.h"
#include "physics/dynamics/tests/world_support.h"

#include <memory>

struct BossAttackTest : WorldTest {
    static constexpr float kDt = 1.0f / 30.0f;
    static constexpr int32_t kChars = 4;

    void SetUp() override {
        WorldTest::SetUp();
        WorldQueryResetForTests();
        BossAttackResetForTests();
        CharContextIds_SetAll();
        g_frameworkPool = &arena.pool;
        Game_Pool = &arena.pool;
        GameFrameTime = kDt;
        Players_ClearSlots();
        chars.reset(new GameObject[kChars]());
        GameObjects = chars.get();
        NumGameObjects = kChars;
        world = NewWorld();
        ASSERT_TRUE(world->AddEntity(Floor(50.0f)));
        World_SetPhysicsWorld(world);
        manager = std::make_unique<BigBossManager>();
        manager->currentBoss = &boss;
        boss.manager = manager.get();
        errors = 0;
        QoSetErrorHook([](const char*) { ++errors; });
    }
    void TearDown() override {
        manager->boss = nullptr;  // the fixture's own
        manager.reset();
        for (int32_t i = 0; i < kChars; ++i)
            if (chars[size_t(i)].body)
                world->RemoveEntity(chars[size_t(i)].body);
        World_SetPhysicsWorld(nullptr);
        WorldQueryResetForTests();
        Players_ClearSlots();
        GameObjects = nullptr;
        NumGameObjects = 0;
        chars.reset();
        EXPECT_TRUE(arena.AllReturned());
        g_frameworkPool = nullptr;
        Game_Pool = nullptr;
        BossAttackResetForTests();
        CharContextIdsResetForTests();
        QoReportResetForTests();
        WorldTest::TearDown();
    }
    // Character i at (x, y, z): in use, placed, player-controlled unless
    // `controlled` is false, with a body in the world.
    GameObject* Wren(int32_t i, float x, float z, float y = 0.0f, bool controlled = true) {
        GameObject* c = &chars[size_t(i)];
        Character* body = c->body;
        *c = GameObject{};
        c->body = body;
        c->index = i;
        c->charFlags = kCharFlagInUse | kCharFlagActive |
                       (controlled ? uint32_t(kCharFlagPlayerControlled) : 0u);
        c->health = c->maxHealth = 8;
        c->pos = {x, y, z};
        c->centre = {x, y + 0.5f, z};
        c->collisionRadius = 0.3f;
        c->halfHeight = 0.5f;
        c->scale = 1.0f;
        c->ctx.contextId = -1;
        c->ctx.ctxAnim = -1;
        if (!c->body) {
            c->body = Own(new Character());
            world->AddEntity(c->body);
        }
        PlayerCharacters[i] = c;
        return c;
    }
    int32_t Attacks() const { return manager->attacks.Count(); }

    inline static int32_t errors = 0;
    TestArenaPool arena{"boss attack tests", 1 << 20};
    std::unique_ptr<GameObject[]> chars;
    PholmWorld* world = nullptr;
    BigBoss boss;
    std::unique_ptr<BigBossManager> manager;
};
