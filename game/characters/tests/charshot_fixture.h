// The fight fixture with one bolt type to shoot: a bolt of speed 10 that
// lives 1 s, the shooters' default type, no shoot locators. The bolts and
// the type table are cleared on both sides of each test.
#pragma once

#include "game/characters/tests/charfight_fixture.h"
#include "game/gameplay/BoltType.h"
#include "game/gameplay/Bolts.h"
#include "game/progress/GameplayLookups.h"

namespace charfight_test {

class CharShotFixture : public CharFightFixture {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(CharFightFixture::SetUp());
        bolt.speed = 10.0f;
        bolt.lifeTime = 1.0f;
        bolt.specials[0].instance = &bolt;  // a bolt object to fly
        BoltType_Records = &bolt;
        BoltType_RecordCount = 1;
        BoltsResetForTests();
        data.boltType = data.defaultBoltType = 0;
        for (uint8_t& l : data.weaponShootLocators)
            l = 255;
    }
    void TearDown() override {
        BoltsResetForTests();
        BoltType_Records = nullptr;
        BoltType_RecordCount = 0;
        CharFightFixture::TearDown();
    }

    BoltType bolt = {};
};

}  // namespace charfight_test
