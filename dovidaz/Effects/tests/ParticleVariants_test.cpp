// Particle-type variants on a small particle system: which entry a scale
// asks for, what scaling and tinting change, the cache, a full table and the
// refresh after an edit of the base.
#include <gtest/gtest.h>

#include "dovidaz/Effects/EmitterCalls.h"
#include "dovidaz/Effects/ParticleEmitter.h"
#include "dovidaz/Effects/ParticleSystem.h"
#include "dovidaz/Effects/ParticleTypes.h"
#include "dovidaz/Effects/ParticleVariants.h"

#include <cstring>
#include <string>

namespace {

struct ParticleVariantsTest : ::testing::Test {
    void SetUp() override {
        // Two types are loaded, so an index above 2 in the tests means a newly made variant.
        ParticlesStartForTests(2);
        ParticleType* t = Particles_GetType(1);
        // Mostly ones and simple values, so that a scaled field can be read directly as the scale
        // or a small multiple of it.
        t->minSize = 1.0f;
        t->maxSize = 2.0f;
        t->gravity = -4.0f;
        t->emitterVelocity = 3.0f;
        for (int32_t i = 0; i < kParticleEnvelopeSize; ++i)
            t->width[i].value = t->height[i].value = 0.5f;
        for (int32_t k = 0; k < 3; ++k)
            t->randomStart[k] = t->emitterVariation[k] = 1.0f;
        t->jitter[1] = t->jitter[3] = 1.0f;
        for (ParticleColourEntry& c : t->colours)
            c.colour[0] = c.colour[1] = c.colour[2] = 200;
    }
    void TearDown() override { ParticleSystemResetForTests(); }
    static ParticleType* Type(int32_t i) { return Particles_GetType(i); }
};

// A request within 10 % of an existing scale reuses that type; anything further away makes a new
// entry. With a variant at 2.0, 2.1 is 5 % off and reuses it, while 2.5 is 25 % off and does not.
TEST_F(ParticleVariantsTest, AScaleFindsTheBaseANearVariantOrANewOne) {
    EXPECT_EQ(Particles_GetScaledType(1, 1.05f), 1);
    EXPECT_EQ(Particles_GetScaledType(1, 0.95f), 1);
    const int32_t small = Particles_GetScaledType(1, 0.9f);
    const int32_t large = Particles_GetScaledType(1, 1.1f);
    EXPECT_GT(small, 2);
    EXPECT_GT(large, small) << "0.9 and 1.1 are outside the base's band";
    const int32_t two = Particles_GetScaledType(1, 2.0f);
    EXPECT_EQ(Particles_GetScaledType(1, 2.0f), two) << "the cache";
    EXPECT_EQ(Particles_GetScaledType(1, 2.1f), two) << "within 10 %";
    EXPECT_EQ(Particles_GetScaledType(two, 2.1f), two) << "a variant asks for its base's";
    const int32_t twoAndAHalf = Particles_GetScaledType(1, 2.5f);
    EXPECT_NE(twoAndAHalf, two);
    EXPECT_FLOAT_EQ(Type(twoAndAHalf)->variantScale, 2.5f);
    EXPECT_EQ(Type(twoAndAHalf)->variantBase, 1);
    // Scales have a floor of 0.01, so 0.001 and 0.01 end at the same variant.
    const int32_t tiny = Particles_GetScaledType(1, 0.001f);
    EXPECT_FLOAT_EQ(Type(tiny)->variantScale, 0.01f);
    EXPECT_EQ(Particles_GetScaledType(1, 0.01f), tiny);
    // The name: "test01" and the entry's index.
    char name[16];
    // The index is padded to three digits: entry 5 would be named "test01005".
    std::snprintf(name, sizeof name, "test01%03d", int(two));
    EXPECT_STREQ(Type(two)->name, name);
    EXPECT_EQ(Particles_FindType(name), two);
    // Entry 0, a negative index and indices that hold no type all give -1 rather than a variant.
    for (int32_t bad : {0, -1, 2000, 40})
        EXPECT_EQ(Particles_GetScaledType(bad, 2.0f), -1) << bad;
}

TEST_F(ParticleVariantsTest, ScalingMultipliesSizesSpeedsAndTheShapesOffsets) {
    struct Row {
        // The emitter shape decides how many components of the two offset vectors are lengths that
        // grow with the scale.
        uint8_t shape;
        int axes;  // components of the random start and variation scaled
    } const rows[] = {{0, 3}, {9, 3}, {6, 1}, {12, 1}, {1, 0}, {5, 0}};
    for (const Row& r : rows) {
        // Set on the base before the request, because the variant is built from the base as it is
        // at that moment.
        Type(1)->shape = r.shape;
        // The scales are 3, 12, 9, 15, 4 and 8. The closest pair, 8 and 9, is still more than 10 %
        // apart, so each row gets a fresh variant. A closer pair would return an earlier row's
        // variant, made with another shape.
        const int32_t v = Particles_GetScaledType(1, 3.0f + float(r.shape));
        ASSERT_GT(v, 2);
        const float s = 3.0f + float(r.shape);
        const ParticleType* t = Type(v);
        EXPECT_FLOAT_EQ(t->minSize, s);
        EXPECT_FLOAT_EQ(t->maxSize, 2.0f * s);
        EXPECT_FLOAT_EQ(t->gravity, -4.0f * s);
        EXPECT_FLOAT_EQ(t->emitterVelocity, 3.0f * s);
        EXPECT_FLOAT_EQ(t->width[7].value, 0.5f * s);
        EXPECT_FLOAT_EQ(t->height[0].value, 0.5f * s);
        EXPECT_FLOAT_EQ(t->jitter[3], s);
        EXPECT_FLOAT_EQ(t->jitter[0], Type(1)->jitter[0]) << "frequencies stay";
        for (int k = 0; k < 3; ++k) {
            // Components past the scaled axes keep the base's 1: shape 6 at scale 9 gives 9, 1, 1.
            EXPECT_FLOAT_EQ(t->randomStart[k], k < r.axes ? s : 1.0f) << int(r.shape) << k;
            EXPECT_FLOAT_EQ(t->emitterVariation[k], k < r.axes ? s : 1.0f) << int(r.shape) << k;
        }
        // A new variant starts without emitters or a baked table of its own.
        EXPECT_EQ(t->ownedEmitters[0], -1);
        EXPECT_EQ(t->bakedTable, nullptr);
    }
}

TEST_F(ParticleVariantsTest, ALongNameKeepsTwelveCharacters) {
    // Fifteen characters, three too many to keep beside a three-digit index.
    std::strcpy(Type(2)->name, "fifteen_chars_x");
    const int32_t v = Particles_GetScaledType(2, 2.0f);
    // Twelve characters, three digits and the terminator make sixteen bytes, so index 3 gives
    // "fifteen_char003". The padding here needs an index of at most three digits; with four, the
    // unsigned 3 - size would wrap.
    EXPECT_EQ(std::string(Type(v)->name),
              "fifteen_char" + std::string(3 - std::to_string(v).size(), '0') + std::to_string(v));
}

TEST_F(ParticleVariantsTest, AFullTableGivesTheClosestCandidateAndAFullCacheStillFinds) {
    const int32_t size = g_particleTypeTable.size;
    // Twenty cached variants, then one past the cache, 1.5 times apart.
    float scale = 2.0f;
    int32_t last = -1;
    // A step of 1.5 is well outside the 10 % band, so every request makes a new entry, and the
    // last one finds the cache already full.
    for (int32_t i = 0; i < kParticleVariantCacheSize + 1; ++i, scale *= 1.5f) {
        const int32_t v = Particles_GetScaledType(1, scale);
        EXPECT_GT(v, last);
        last = v;
    }
    // The loop multiplied once more after its last request, so dividing by 1.5 returns to that
    // scale. The variant has no cache place left and has to be found in the type table itself.
    EXPECT_EQ(Particles_GetScaledType(1, scale / 1.5f), last);
    // Scales 1.5 times apart until no entry is left.
    for (; g_particleTypeTable.count < size; scale *= 1.5f)
        ASSERT_GT(Particles_GetScaledType(1, scale), 2);
    EXPECT_EQ(g_particleTypeTable.count, size);
    // The second scale of the first loop was 2 x 1.5 = 3, so both requests end at that variant.
    EXPECT_EQ(Particles_GetScaledType(1, 3.1f), Particles_GetScaledType(1, 3.0f))
        << "the nearest variant, 3";
    EXPECT_EQ(Particles_GetScaledType(1, 0.2f), 1) << "nothing near: the base";
    // Tinting needs a free entry too, and without one it hands back the untinted base.
    EXPECT_EQ(Particles_MakeTintedType(1, 0, 0, 0), 1);
}

TEST_F(ParticleVariantsTest, AStaleCacheEntryIsDroppedAndANewVariantMade) {
    const int32_t v = Particles_GetScaledType(1, 2.0f);
    // The removal leaves the cache naming an empty entry. A lookup that trusted the cache would
    // return an index without a type.
    Particles_RemoveType(v);
    ASSERT_EQ(Type(v), nullptr);
    // The new variant may reuse the freed index, so the test checks its contents and not that the
    // index differs.
    const int32_t again = Particles_GetScaledType(1, 2.0f);
    ASSERT_NE(again, -1);
    EXPECT_EQ(Type(again)->variantBase, 1);
    EXPECT_FLOAT_EQ(Type(again)->minSize, 2.0f);
}

TEST_F(ParticleVariantsTest, TintingAndTheRefreshAfterAnEdit) {
    const int32_t tinted = Particles_MakeTintedType(1, 255, 128, 0);
    ASSERT_GT(tinted, 2);
    EXPECT_EQ(Type(tinted)->colours[3].colour[0], 200);
    EXPECT_EQ(Type(tinted)->colours[3].colour[1], 100);  // 200 x 128 / 255, truncated
    EXPECT_EQ(Type(tinted)->colours[3].colour[2], 0);
    EXPECT_EQ(Type(tinted)->variantBase, 1);
    EXPECT_FLOAT_EQ(Type(tinted)->variantScale, 1.0f);
    // The tint of a variant starts from its base's colours, not from colours already tinted, and
    // takes the next free entry.
    EXPECT_EQ(Particles_MakeTintedType(tinted, 0, 0, 0), tinted + 1) << "tints the base again";
    EXPECT_EQ(Particles_MakeTintedType(0, 1, 1, 1), -1);
    const int32_t scaled = Particles_GetScaledType(1, 2.0f);
    // The editor changes the base: the scaled variant follows with its
    // scale, the tinted one takes the base's colours again.
    Type(1)->minSize = 5.0f;
    Type(1)->colours[3].colour[2] = 50;
    Particles_RefreshType(1);
    // The base's new 5 times the variant's kept scale of 2.
    EXPECT_FLOAT_EQ(Type(scaled)->minSize, 10.0f);
    EXPECT_FLOAT_EQ(Type(scaled)->variantScale, 2.0f);
    EXPECT_EQ(Type(tinted)->colours[3].colour[2], 50);
    // Green was 100 under the tint and is the base's 200 again: a refresh carries the scale over
    // but not the tint.
    EXPECT_EQ(Type(tinted)->colours[3].colour[1], 200);
    EXPECT_FLOAT_EQ(Type(tinted)->minSize, 5.0f);
}

TEST_F(ParticleVariantsTest, ScaledFormsUseTheVariantAndDoNothingWithoutAType) {
    int32_t h = -1;
    Particles_StartEmitterScaled(&h, 1, 0.0f, 0.0f, 0.0f, 2.0f);
    ASSERT_NE(h, -1);
    // The second request finds the variant that the start made, so the two indices agree.
    EXPECT_EQ(Particles_GetEmitter(h)->type, Particles_GetScaledType(1, 2.0f));
    int32_t none = -1;
    // Type 0 has no variant, so nothing starts and the handle keeps its -1.
    Particles_StartEmitterScaled(&none, 0, 0.0f, 0.0f, 0.0f, 2.0f);
    EXPECT_EQ(none, -1);
    const VuVec at{};
    // The emit calls return the type they used. Scale 1 lies in the base's own band, so that is
    // type 1 itself.
    EXPECT_EQ(Particles_EmitAtScaled(1, &at, 1, 0.0f, nullptr, nullptr, 1.0f), 1);
    EXPECT_EQ(Particles_EmitAtScaled(-1, &at, 1, 0.0f, nullptr, nullptr, 1.0f), -1);
    EXPECT_EQ(Particles_EmitRotatedScaled(1, &at, 1, 0.0f, 0, 0, 2.0f),
              Particles_GetScaledType(1, 2.0f));
}

}  // namespace
