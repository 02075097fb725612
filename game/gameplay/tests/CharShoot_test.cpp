// Characters shooting: the spread of shots at a character, a bolt from the
// muzzle of a character without weapon points, the repeat that waits for
// the refire delay, and the target search the "no_target" types skip.
#include "game/gameplay/tests/bolt_fixture.h"

#include "game/characters/CharTypeData.h"
#include "game/characters/CharTypes.h"
#include "game/gameplay/CharShoot.h"

namespace bolt_test {
namespace {

struct CharShootTest : BoltFixture {
    BoltType types[1] = {};
    CharTypeData data{};
    CharTypeInfo type{};

    void SetUp() override {
        BoltFixture::SetUp();
        types[0] = kBoltTypeTemplate;
        types[0].speed = 10.0f;
        types[0].lifeTime = 1.0f;
        types[0].specials[0].instance = &types[0];  // a bolt object to fly
        BoltType_Records = types;
        BoltType_RecordCount = 1;
        BoltSys_Current = &BoltSystem_Main;
        for (uint8_t& l : data.weaponShootLocators)
            l = 255;
        data.boltType = data.defaultBoltType = 0;
        type.gameData = &data;
    }
    GameObject* Shooter(bool player) {
        GameObject* c = Char(0, {}, player);
        c->type = &type;
        return c;
    }
};

TEST_F(CharShootTest, TheSpreadStaysWithinTheCharactersSpreadAndIsZeroWithout) {
    GameObject* c = Char(1, {});
    EXPECT_EQ(Bolt_RandomSpread(c), 0.0f);
    c->shotSpread = 0.5f;
    bool varied = false;
    const float first = Bolt_RandomSpread(c);
    for (int32_t i = 0; i < 200; ++i) {
        const float s = Bolt_RandomSpread(c);
        EXPECT_GE(s, -0.5f);
        EXPECT_LE(s, 0.5f);
        varied = varied || s != first;
    }
    EXPECT_TRUE(varied);
}

TEST_F(CharShootTest, WithoutWeaponPointsOneBoltLeavesTheMuzzleTowardTheTarget) {
    GameObject* c = Shooter(true);
    GameObject* foe = Char(1, {3.0f, 0.0f, 4.0f});
    Character_SetShootTarget(c, foe);
    ASSERT_EQ(Character_FireBolt(c, 0, 0), 1);
    const Bolt& b = Bolt_Pool[0];
    EXPECT_TRUE(b.live);
    EXPECT_EQ(b.owner, c);
    EXPECT_FLOAT_EQ(b.position.y, c->centre.y);
    EXPECT_NEAR(b.direction.x, 0.6f, 1e-4f);
    EXPECT_NEAR(b.direction.z, 0.8f, 1e-4f);
    EXPECT_EQ(b.flags & (kBoltLivePlayer1 | kBoltLiveProtected),
              kBoltLivePlayer1 | kBoltLiveProtected);
    EXPECT_FLOAT_EQ(c->muzzleFlash[4], 0.1f);
    EXPECT_EQ(Character_FireBolt(c, 7, 0), 0);  // no such type
}

TEST_F(CharShootTest, RepeatShootsAgainOnlyOnceTheRefireDelayRanOut) {
    GameObject* c = Shooter(false);
    EXPECT_EQ(Character_TryShoot(c, 0, 0, 0.5f), 0);  // neither asked
    EXPECT_EQ(Character_TryShoot(c, 1, 0, 0.5f), 1);
    EXPECT_EQ(c->shotCount, 3);
    EXPECT_EQ(c->shotBoltType, 0);
    int32_t frames = 0;
    while (!Character_TryShoot(c, 0, 1, 0.5f) && frames < 100)
        ++frames;
    EXPECT_GE(frames, 14);
    EXPECT_LE(frames, 15);
    c->health = 0;
    EXPECT_EQ(Character_TryShoot(c, 1, 0, 0.5f), 0);
}

TEST_F(CharShootTest, ANoTargetTypeNeverLooksForATarget) {
    for (const uint32_t flags : {0u, uint32_t(kBoltFlagNoTarget)}) {
        SCOPED_TRACE(flags);
        types[0].flags = flags;
        GameObject* c = Shooter(true);
        GameObject* foe = Char(1, {0.0f, 0.0f, 5.0f});
        ASSERT_EQ(Character_TryShoot(c, 1, 0, 0.0f), 1);
        EXPECT_EQ(c->shootTarget, flags ? nullptr : foe);
    }
}

}  // namespace
}  // namespace bolt_test
