// One player character of a model with the locators 0 to 7 (each placed at
// (index, 2 x index, 0) in the character's locator matrices) for the tests
// of the hand glows and blade effects: hand pairs 0 (0, 1) and 2 (4, 5),
// pair 1 naming locator 9 that the model lacks, the hand locators 2 and 3,
// and the effect recorders emptied.
#pragma once

#include "davade/pc/qoframetime.h"
#include "davade/qocore/qoseams.h"
#include "dovidaz/Effects/CharEffectSeams.h"
#include "dovidaz/Effects/EmitterCalls.h"
#include "game/characters/CharBladeFx.h"
#include "game/characters/CharMelee.h"
#include "game/characters/CharStrikeSeams.h"
#include "game/characters/HandGlowColours.h"
#include "game/characters/tests/RtlTestLights.h"
#include "game/characters/tests/charleap_fixture.h"
#include "game/maths/gamemaths.h"

#include <memory>

namespace bladefx_test {

constexpr uint32_t kKindMagic = 0x8;

class BladeFxFixture : public charleap_test::CharLeapFixture {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(CharLeapFixture::SetUp());
        fixture = std::make_unique<CharModelFixtureDef>(
            true, std::initializer_list<int>{0, 1, 2, 3, 4, 5, 6, 7});
        set = fixture->AddSet(0);
        model = {0, kCharModelLoaded, 0, &fixture->def};
        global->models[0] = model;
        ch.model = &model;
        std::memset(data.streakLocators, 255, sizeof data.streakLocators);
        std::memset(data.streakColours, 255, sizeof data.streakColours);
        const uint8_t pairs[4][2] = {{0, 1}, {9, 1}, {4, 5}, {255, 255}};
        std::memcpy(data.streakLocators, pairs, sizeof pairs);
        data.handLocators[0] = 2;
        data.handLocators[1] = 3;
        for (int32_t i = 0; i < kGameObjectLocators; ++i) {
            QoMtx& m = ch.locators[i];
            m = {};
            m.m[0][0] = m.m[1][1] = m.m[2][2] = m.m[3][3] = 1.0f;
            m.m[3][0] = float(i);
            m.m[3][1] = 2.0f * float(i);
        }
        for (int32_t i = 0; i < 4; ++i) {
            ch.handColour[i] = -1;
            ch.bladeColour[i] = -1;
        }
        ch.handEffectLocator = -1;
        ch.beamLight = -1;
        ch.radius = 0.5f;
        ch.onScreen = 1;
        QoSeamsResetForTests();
        GameRandom_Reset();
    }
    void TearDown() override {
        CharBladeFxResetForTests();
        CharColourTableResetForTests();
        CharMeleeBladeResetForTests();
        CharMeleeResetForTests();
        RtlTestLights_Reset();
        CharEffectSeamsResetForTests();
        EmitterCallsResetForTests();
        CharStrikeSeamsResetForTests();
        QoSeamsResetForTests();
        CharLeapFixture::TearDown();
    }
    // An anim of the model with its game data's trail locator and flags.
    void GiveAnim(int16_t id, uint8_t trailLocator, uint32_t flags = 0) {
        CharAnimEntry* e = AddEntry(id, 9);
        Data(e)->punchStreakLocator = trailLocator;
        Data(e)->flags = flags;
        fixture->def.BuildAnimTable();
    }
    static QoVec At(int32_t locator) { return {float(locator), 2.0f * float(locator), 0.0f}; }
};

}  // namespace bladefx_test
