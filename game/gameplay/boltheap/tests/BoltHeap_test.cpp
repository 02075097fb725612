// A second of 32 flying bolts beside 32 characters: no frame takes heap
// memory (operator new is counted for this program, which has no other
// tests), and each bolt probes the terrain once at firing and once every
// 0.2 s of flight.
#include "tools/testsupport/qo_counting_new.h"

#include "davade/qomath/qomtx.h"
#include "game/characters/GameObjects.h"
#include "game/characters/gameobject.h"
#include "game/flow/gameflow.h"
#include "game/gameplay/BoltTypes.h"
#include "game/gameplay/Bolts.h"
#include "game/progress/GameplayLookups.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(BoltHeap, ASecondOf32BoltsProbesEvery0Point2SecondsAndNeverAllocates) {
    BoltTypesResetForTests();
    BoltsResetForTests();
    GameplayLookupsResetForTests();
    GameFrameTime = 1.0f / 30.0f;
    BoltType type = kBoltTypeTemplate;
    type.speed = 4.0f;
    type.lifeTime = 3.0f;
    type.specials[0].instance = &type;  // a bolt object to fly
    BoltType_Records = &type;
    BoltType_RecordCount = 1;
    BoltSys_Current = &BoltSystem_Main;
    auto chars = std::make_unique<GameObject[]>(32);
    for (int32_t i = 0; i < 32; ++i) {
        GameObject& c = chars[size_t(i)];
        c.charFlags = kCharFlagInUse | kCharFlagActive;
        c.health = 3;
        c.pos = {float(i) * 2.0f, 0.0f, -20.0f};
        c.centre = {c.pos.x, 0.5f, c.pos.z};
        c.collisionRadius = 0.4f;
        c.collisionHeight = 1.0f;
    }
    GameObjects = chars.get();
    NumGameObjects = 32;
    QoMtx m;
    QoMtxSetIdentity(&m);
    const uint64_t before = QoCountingNewCount();
    for (int32_t i = 0; i < 32; ++i) {
        const QoVec at = {float(i) * 2.0f, 0.5f, 0.0f};
        ASSERT_NE(Bolt_Fire(nullptr, &at, &m, 0, 0), nullptr);
    }
    for (int32_t frame = 0; frame < 30; ++frame)
        Bolt_UpdateAll(nullptr);
    EXPECT_EQ(QoCountingNewCount(), before);
    for (const Bolt& b : Bolt_Pool)
        EXPECT_TRUE(b.live);
    EXPECT_EQ(Bolts_Counts.probes, 32 * (1 + 4));  // at firing, then at 0.2, 0.4, 0.6 and 0.8 s
    GameObjects = nullptr;
    NumGameObjects = 0;
    BoltsResetForTests();
    GameplayLookupsResetForTests();
    BoltTypesResetForTests();
}

}  // namespace
