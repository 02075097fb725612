// The characters' lighting: a character near the yard's lamp is drawn in
// other directional lights than one far from it; the studio rig, the zero
// direction and the one-shot tint.
#include "game/characters/CharLighting.h"
#include "davade/qo3d/qoirradiance.h"
#include "davade/qo3d/qolightstack.h"
#include "davade/qo3d/qoscenedraw.h"
#include "davade/qo3d/tests/probe_grid.h"
#include "game/characters/gameobject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace {

struct CharLightingTest : ::testing::Test {
    void SetUp() override {
        rtlResetForTests();
        CharLightingResetForTests();
        QoRndrLightingStackResetForTests();
        block.reset(new uint8_t[kRtlTableBlockSize + 16]);
        table = reinterpret_cast<RTL_TABLE*>((reinterpret_cast<uintptr_t>(block.get()) + 15) &
                                             ~uintptr_t(15));
        std::memset(table, 0, kRtlTableBlockSize);
        table->version = kRtlVersion;
        // The yard's sun and lamp as its lighting layer places them.
        const float sun[3] = {-0.4f, -1.0f, 0.3f};
        const float len = std::sqrt(sun[0] * sun[0] + sun[1] * sun[1] + sun[2] * sun[2]);
        Light(0, kRtlTypeDirectional, 0, 10, 0, 60, 80, 1.0f, 0.96f, 0.86f);
        for (int i = 0; i < 3; ++i)
            table->lights[0].direction[i] = sun[i] / len;
        Light(1, kRtlTypePoint, 10, 3, 8, 2, 12, 1.0f, 0.75f, 0.47f);
        ch = std::make_unique<GameObject>();
        ch->groundY = 0.0f;
    }
    void TearDown() override {
        rtlResetForTests();
        CharLightingResetForTests();
        QoRndrLightingStackResetForTests();
    }
    void Light(int32_t slot, uint8_t type, float x, float y, float z, float inner, float outer,
               float r, float g, float b) {
        RTL_LIGHT& l = table->lights[slot];
        l.type = type;
        l.position[0] = x;
        l.position[1] = y;
        l.position[2] = z;
        l.inner = inner;
        l.outer = outer;
        l.multiplier = 1.0f;
        l.next = l.previous = -1;
        l.hiColour[0] = r;
        l.hiColour[1] = g;
        l.hiColour[2] = b;
    }
    // The character drawn at the point: the directional lights it was drawn in.
    QoLightingTrackedState DrawnAt(float x, float z) {
        ch->pos = {x, 0.5f, z};
        ch->light.flags |= kCharLightSnap;
        rtlUpdateLights(table, 0.0f);
        Lighting_UpdateCharacter(ch.get(), table);
        Lighting_ApplyCharacter(ch.get());
        return QoLightingTracked;
    }
    std::unique_ptr<uint8_t[]> block;
    RTL_TABLE* table = nullptr;
    std::unique_ptr<GameObject> ch;
};

TEST_F(CharLightingTest, NearTheLampTheCharacterIsLitOtherwiseThanFarFromIt) {
    const QoLightingTrackedState near = DrawnAt(9.0f, 7.0f);
    const QoLightingTrackedState far = DrawnAt(-10.0f, -10.0f);
    // Far away only the sun reaches: it shines down along its direction.
    EXPECT_NEAR(far.directions[0][1], -1.0f / std::sqrt(1.25f), 1e-4f);
    EXPECT_EQ(far.colours[1][0], 0.0f);
    // Near the lamp its warm light comes in as a second light from its side.
    bool differs = false;
    for (int i = 0; i < 3; ++i)
        for (int c = 0; c < 3; ++c)
            differs |= std::fabs(near.colours[i][c] - far.colours[i][c]) > 1e-3f ||
                       std::fabs(near.directions[i][c] - far.directions[i][c]) > 1e-3f;
    EXPECT_TRUE(differs);
    float lampRed = 0.0f;
    for (int i = 0; i < 3; ++i)
        lampRed = std::max(lampRed, near.colours[i][0] - near.colours[i][2]);
    EXPECT_GT(lampRed, 0.0f);
}

TEST_F(CharLightingTest, TheStudioRigAndTheOneShotTint) {
    Lighting_ApplyDefaultRig(2.0f);
    EXPECT_FLOAT_EQ(QoLightingTracked.colours[0][0], 1.0f);
    EXPECT_FLOAT_EQ(QoLightingTracked.ambient[0], 1.0f);
    Lighting_ApplyDefaultRig(1.0f);
    EXPECT_FLOAT_EQ(QoLightingTracked.colours[0][1], 0.25f);
    EXPECT_FLOAT_EQ(QoLightingTracked.ambient[2], 0.5f);
    // A zero smoothed direction takes the set's at once.
    DrawnAt(-10.0f, -10.0f);
    ch->light.directions[0] = {0.0f, 0.0f, 0.0f};
    Lighting_UpdateCharacter(ch.get(), table);
    EXPECT_NEAR(ch->light.directions[0].y, -1.0f / std::sqrt(1.25f), 1e-4f);
    // The tint lasts for one character.
    Lighting_GlobalTint[0] = 2.0f;
    Lighting_ApplyCharacter(ch.get());
    const float tinted = QoLightingTracked.colours[0][0];
    Lighting_ApplyCharacter(ch.get());
    EXPECT_FLOAT_EQ(tinted, 2.0f * QoLightingTracked.colours[0][0]);
}

// Sees whether the dynamic RTL lights were on while the sample ran.
struct CharLightingProbeWatch : QoIrradianceModifier {
    CharLightingProbeWatch() : QoIrradianceModifier(kQoIrradianceEmbedded) {}
    void Modify(const QoVec4*, QoLightingRecord*) override {
        dynamicOn = rtlSetDynamicEnabled(0);
        rtlSetDynamicEnabled(dynamicOn);
    }
    int32_t dynamicOn = -1;
};

TEST_F(CharLightingTest, WithoutATableTheLightProbesLightTheCharacter) {
    const qo_test::ProbeGrid probes;  // over 0..2
    ASSERT_GE(QoIrradianceVolumeAdd(&probes.set), 0);
    CharLightingProbeWatch watch;
    QoRndrInstanceSampler()->modifier = &watch;
    const QoVec inside = {1.0f, 1.0f, 1.0f}, outside = {5.0f, 1.0f, 1.0f};
    QoLightingRecord sample;
    const QoVec4 at = {1.0f, 1.0f, 1.0f, 1.0f};
    ASSERT_EQ(QoIrradianceSample(QoRndrInstanceSampler(), &at, &sample, 0, 0), 1);
    ASSERT_GT(sample.colours[0].x, 0.0f);

    // A character with no table to search takes the probes' lights.
    ch->pos = inside;
    ch->light.flags |= kCharLightSnap;
    Lighting_UpdateCharacter(ch.get(), nullptr);
    for (int i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(ch->light.colours[i].x, sample.colours[i].x) << i;
    EXPECT_FLOAT_EQ(ch->light.ambient.y, sample.colours[3].y);

    // The probe set: sampled with the dynamic lights off, which come back on,
    // and applied; a point outside every volume gives none.
    rtlSetDynamicEnabled(1);
    RTL_LIGHTSET set;
    EXPECT_EQ(Lighting_GetProbeSet(&inside, &set), 1);
    EXPECT_EQ(watch.dynamicOn, 0);
    EXPECT_EQ(rtlSetDynamicEnabled(1), 1);
    EXPECT_FLOAT_EQ(set.dirColour[1][2], sample.colours[1].z);
    EXPECT_FLOAT_EQ(rtlAppliedAmbient[0], sample.colours[3].x);
    EXPECT_EQ(Lighting_GetProbeSet(&outside, &set), 0);
    EXPECT_EQ(set.dirColour[0][0], 0.0f);
    EXPECT_EQ(Lighting_GetProbeSet(&outside, nullptr), 0) << "a set of its own";
    EXPECT_EQ(Lighting_GetProbeSet(nullptr, &set), 0);
    QoRndrInstanceSampler()->modifier = nullptr;
    QoIrradianceVolumesClear();
}

// The game-state tints: each row a character state and the multipliers its
// drawn rig shows over the untinted one (red, green, blue).
TEST_F(CharLightingTest, GameStatesTintTheDrawnRig) {
    DrawnAt(-10.0f, -10.0f);
    Lighting_ApplyCharacter(ch.get());
    // The sun's colour: the first directional light.
    const float plain[3] = {QoLightingTracked.colours[0][0], QoLightingTracked.colours[0][1],
                            QoLightingTracked.colours[0][2]};
    ASSERT_GT(plain[0], 0.0f);
    struct Case {
        const char* what;
        bool player;
        int8_t slot;
        uint32_t modeFlags;
        float flashLevel, blinkTime, redFlashTime;
        float tint[3];
    } cases[] = {
        {"nothing", true, 0, 0, 0, 0, 0, {1, 1, 1}},
        {"a flash at full strength", false, -1, 0, 0.4f, 0, 0, {2, 2, 2}},
        {"a flash on a whole-tint type", false, -1, 0x10000000, 0.2f, 0, 0, {1.5f, 1.5f, 1.5f}},
        {"player 2's team blink", true, 1, 0, 0, 2.5f, 0, {1.7f, 2, 1.4f}},
        {"player 1's team blink", true, 0, 0, 0, 2.5f, 0, {1.4f, 1.85f, 2}},
        {"a blink between its shows", true, 0, 0, 0, 0.9f, 0, {1, 1, 1}},
        {"a blink on an AI character", false, 0, 0, 0, 2.5f, 0, {1, 1, 1}},
        {"a glowing AI type", false, -1, 0x8000, 0, 0, 0, {1.4f, 1.85f, 2}},
        {"a full red flash", false, -1, 0, 0, 0, 4.5f, {2, 0, 0}},
    };
    for (const Case& c : cases) {
        ch->charFlags = c.player ? uint32_t(kCharFlagPlayerControlled) : 0u;
        ch->playerIndex = c.slot;
        ch->modeFlags = c.modeFlags;
        ch->light.flashLevel = c.flashLevel;
        ch->light.blinkTime = c.blinkTime;
        ch->light.redFlashTime = c.redFlashTime;
        Lighting_ApplyCharacter(ch.get());
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(QoLightingTracked.colours[0][k], plain[k] * c.tint[k], 1e-4f)
                << c.what << " channel " << k;
    }
}

TEST_F(CharLightingTest, AShortBlinkAlternatesEveryFifthOfASecond) {
    DrawnAt(-10.0f, -10.0f);
    ch->charFlags = kCharFlagPlayerControlled;
    ch->playerIndex = 0;
    Lighting_ApplyCharacter(ch.get());
    const float plain = QoLightingTracked.colours[0][2];
    ASSERT_GT(plain, 0.0f);
    // A time of about 1.0 counted down: shown while its remainder by 0.4 is at
    // least 0.2.
    const struct {
        float time;
        bool shown;
    } steps[] = {{1.05f, true}, {0.95f, false}, {0.75f, true}, {0.55f, false}, {0.35f, true}};
    for (const auto& s : steps) {
        ch->light.blinkTime = s.time;
        Lighting_ApplyCharacter(ch.get());
        EXPECT_NEAR(QoLightingTracked.colours[0][2], s.shown ? plain * 2.0f : plain, 1e-4f)
            << s.time;
    }
}

}  // namespace
