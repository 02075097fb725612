/*
 * Checks how a character's blade and its hum follow the character's state. BladeGlow_Update moves
 * bladeOut towards 0 or 1 by the anim shown, and BladeHum_Update chooses or releases a looped
 * sample by team and glow level. The hum fixture extends the glow fixture with a sound interface
 * on its own memory arena.
 */
#include "game/characters/BladeGlow.h"

#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Memory/MemoryManager.h"
#include "dovidaz/Sound/SoundInterface.h"
#include "dovidaz/Sound/SoundInternal.h"
#include "game/characters/tests/bladefx_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace bladefx_test;

namespace {

constexpr int16_t kSheathe = 720;  // an anim that puts the blade away
constexpr int16_t kSwing = 721;

class BladeGlowTest : public BladeFxFixture {
protected:
    void TearDown() override {
        BladeGlowResetForTests();
        BladeFxFixture::TearDown();
    }
    // Only its address is used, to make heldItem non-null.
    int32_t item = 0;  // stands for the held item
};

TEST_F(BladeGlowTest, TheBladeSeeksInOrOutByTheAnimShownAtFiveASecond) {
    GiveAnim(kSheathe, kGameAnimNoLocator, kGameAnimBladeIn);
    GiveAnim(kSwing, kGameAnimNoLocator);
    // The most bladeOut may change in one update. The two "stops at" cases start closer to the
    // limit than this, so they show the clamp.
    const float step = 5.0f * charleap_test::kDt;
    const struct {
        const char* name;
        bool held;
        int16_t anim;
        float from, to;
    } cases[] = {
        {"out while swinging", true, kSwing, 0.0f, step},
        {"in while sheathing", true, kSheathe, 1.0f, 1.0f - step},
        {"stops at 0", true, kSheathe, 0.05f, 0.0f},
        {"stops at 1", true, kSwing, 0.95f, 1.0f},
        {"anim the model lacks: out", true, 799, 0.5f, 0.5f + step},
        {"nothing held: unchanged", false, kSheathe, 0.7f, 0.7f},
    };
    for (const auto& c : cases) {
        ch.heldItem = c.held ? &item : nullptr;
        ch.anim.currentAnim = c.anim;
        ch.bladeOut = c.from;
        BladeGlow_Update(&ch);
        EXPECT_FLOAT_EQ(ch.bladeOut, c.to) << c.name;
    }
}

// The framework pool must be running before the sound interface is created, and sample names are
// copied with SoundPoolStrDup before they are added.
class BladeHumTest : public BladeGlowTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(BladeGlowTest::SetUp());
        ASSERT_TRUE(FrameworkArenaTake(&arena, 0x400000));
        ASSERT_TRUE(FrameworkMemoryStartUp(&pool, &arena.cursor, &arena.end, 0x300000, 0, nullptr));
        sound = new SoundInterface;
        ASSERT_TRUE(sound->Init());
        for (const char* name : {"Other", "Glaivelight", "Glaivedark"}) {
            SoundSample s{};
            s.name = SoundPoolStrDup(name);
            s.flags = uint32_t(sound->sampleCount);
            sound->AddSample(&s);
        }
    }
    void TearDown() override {
        // Teardown runs in reverse: the interface goes before the pool and the arena block. A test
        // that deletes it early must null the pointer, or it would be deleted twice here.
        delete sound;
        FrameworkMemoryResetForTests();
        std::free(reinterpret_cast<void*>(arena.base));
        SoundInterfaceResetForTests();
        BladeGlowTest::TearDown();
    }
    FrameworkArena arena{};
    MemoryManager pool{"BladeHumTestPool"};
    SoundInterface* sound = nullptr;
};

TEST_F(BladeHumTest, TheHumPlaysItsTeamsLoopWhileTheGlowLasts) {
    const int32_t light = sound->FindSample("Glaivelight"), dark = sound->FindSample("Glaivedark");
    ASSERT_GE(light, 0);
    ASSERT_GE(dark, 0);
    const struct {
        const char* name;
        uint32_t kind;
        float level;
        int32_t sample;
    } cases[] = {
        {"light team", 0, 0.5f, light},
        {"dark team", 0x4, 1.0f, dark},
        {"glow gone: released", 0x4, 0.0f, -1},
        {"back again", 0, 0.1f, light},
    };
    // The rows share one character and run in order: the third releases the dark loop, so the
    // fourth shows that a hum can start again.
    for (const auto& c : cases) {
        types[0].kindFlags = c.kind;
        ch.glowLevel = c.level;
        BladeHum_Update(&ch);
        EXPECT_EQ(BladeHum_Sample(&ch), c.sample) << c.name;
    }
    // Without a sound interface the hum lets go.
    delete sound;
    sound = nullptr;
    BladeHum_Update(&ch);
    EXPECT_EQ(BladeHum_Sample(&ch), -1);
    // A null character must be accepted.
    BladeHum_Update(nullptr);
}

}  // namespace
