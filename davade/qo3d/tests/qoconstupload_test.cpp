// Shader constants uploaded by their registry record (plain, matrices and
// single values, straight to the device or through an effect), the pass word
// of the world and skin-matrix entries, and the main filter's sampler slots.
#include "davade/qo3d/tests/devlayer_fixture.h"

#include "davade/qo3d/qopostfilter.h"
#include "davade/qo3d/qotex.h"

#include <vector>

namespace {

using devlayer_test::DevLayerTest;
namespace gfx = plat::gfx;

// The registry is built for level 6 on a live device, and the call counters are cleared last, so
// the counts in the tests leave out the set-up work.
class ConstUpload : public DevLayerTest {
protected:
    void SetUp() override {
        DevLayerTest::SetUp();
        MakeDevice(8, 8, 6);
        QoShaderConstBuildRegistry(6);
        Dev()->resetStats();
    }
    // The first id whose record matches.
    template <class F>
    static int32_t FindId(F&& match) {
        for (int32_t id = 0; id < kQoShaderConstCount; ++id) {
            const QoShaderConstRecord* r = QoShaderConstGet(id);
            if (r && r->id >= 0 && match(*r))
                return id;
        }
        return -1;
    }
    // Reads back from the device what was really uploaded, four floats to a register.
    static std::vector<float> Vertex(uint32_t reg, uint32_t registers) {
        std::vector<float> out(registers * 4);
        Dev()->getVertexShaderConstantF(reg, out.data(), registers);
        return out;
    }
    static std::vector<float> Pixel(uint32_t reg, uint32_t registers) {
        std::vector<float> out(registers * 4);
        Dev()->getPixelShaderConstantF(reg, out.data(), registers);
        return out;
    }
};

TEST_F(ConstUpload, BothStagesGetTheSameData) {
    const int32_t id = FindId([](const QoShaderConstRecord& r) {
        // Bit 1 of stages is the vertex stage and bit 2 the pixel stage, so 3 needs both. One
        // register per element keeps offsets and counts equal to registers.
        return r.stages == 3 && r.vertexRegister >= 0 && r.pixelRegister >= 0 &&
               r.registersPerElement == 1;
    });
    ASSERT_GE(id, 0);
    const QoShaderConstRecord* r = QoShaderConstGet(id);
    const std::vector<float> data = {1, 2, 3, 4, 5, 6, 7, 8};
    // Offset 1 and count 2 send eight floats to the two registers starting one past the record's
    // own, with one device call per stage.
    EXPECT_EQ(QoShaderSetConstant(id, 1, 2, data.data()), plat::kOk);
    EXPECT_EQ(Calls(gfx::Op::SetVertexShaderConstantF), 1u);
    EXPECT_EQ(Calls(gfx::Op::SetPixelShaderConstantF), 1u);
    EXPECT_EQ(Vertex(uint32_t(r->vertexRegister + 1), 2), data);
    EXPECT_EQ(Pixel(uint32_t(r->pixelRegister + 1), 2), data);

    // Nothing for a negative count or offset, no data, or an unknown id.
    Dev()->resetStats();
    EXPECT_EQ(QoShaderSetConstant(id, 0, -1, data.data()), plat::kOk);
    EXPECT_EQ(QoShaderSetConstant(id, -1, 1, data.data()), plat::kOk);
    EXPECT_EQ(QoShaderSetConstant(id, 0, 1, nullptr), plat::kOk);
    // An id outside the registry is an error, -3, unlike the calls above, which have nothing to
    // send and still return kOk.
    EXPECT_EQ(QoShaderSetConstant(-1, 0, 1, data.data()), -3);
    EXPECT_EQ(QoShaderSetConstant(kQoShaderConstCount, 0, 1, data.data()), -3);
    EXPECT_EQ(QoShaderSetConstantValue(id, 0, nullptr), plat::kOk);
    EXPECT_EQ(Calls(gfx::Op::SetVertexShaderConstantF) + Calls(gfx::Op::SetPixelShaderConstantF),
              0u);
}

TEST_F(ConstUpload, MatricesAreTransposedAndCountedInMatrices) {
    const int32_t id = FindId([](const QoShaderConstRecord& r) {
        // A vertex-only matrix constant, so reading back the vertex registers covers the whole
        // upload.
        return r.registersPerElement == 4 && (r.stages & 1) && r.vertexRegister >= 0 &&
               !(r.stages & 2);
    });
    ASSERT_GE(id, 0);
    const uint32_t reg = uint32_t(QoShaderConstGet(id)->vertexRegister);
    std::vector<float> m(32);
    for (int i = 0; i < 32; ++i)
        m[size_t(i)] = float(i);
    std::vector<float> t(32);
    for (int e = 0; e < 2; ++e)
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                t[size_t(e * 16 + r * 4 + c)] = m[size_t(e * 16 + c * 4 + r)];
    ASSERT_EQ(QoShaderSetConstantMatrices(id, 1, 2, m.data()), plat::kOk);
    EXPECT_EQ(Vertex(reg + 4, 8), t) << "offset 1 is one matrix";
    // Here the offset counts registers, not matrices: 2 lands at reg + 2, in the middle of a
    // matrix. The data is still transposed and fills four registers.
    ASSERT_EQ(QoShaderSetConstantValue(id, 2, m.data()), plat::kOk);
    EXPECT_EQ(Vertex(reg + 2, 4), std::vector<float>(t.begin(), t.begin() + 16));
    // The plain call also counts in elements, so 1 means four registers, but it does not
    // transpose.
    ASSERT_EQ(QoShaderSetConstant(id, 0, 1, m.data() + 16), plat::kOk);
    EXPECT_EQ(Vertex(reg, 4), std::vector<float>(m.begin() + 16, m.end())) << "as they are";

    // More matrices than the local buffer holds go in batches (the device
    // refuses registers past its last one).
    Dev()->resetStats();
    std::vector<float> many(16 * 70, 1.0f);
    QoShaderSetConstantMatrices(id, 0, 70, many.data());
    // 70 matrices are 280 registers. Two calls mean that one batch holds at least 35 matrices and
    // fewer than 70.
    EXPECT_EQ(Calls(gfx::Op::SetVertexShaderConstantF), 2u);
}

// An effect of the tests: it keeps what it is handed and leaves out the ids
// marked excluded.
class ConstUploadEffect : public QoShaderEffect {
public:
    // The top bit of the entry word is what marks an id as left out of the effect.
    uint32_t Entry(int32_t id) const override { return id == excluded ? 0x80000000u : 0u; }
    int32_t SetConstant(int32_t id, const float* data, int32_t count) override {
        // Only the first float is kept, so data must point to at least one value.
        calls.push_back({id, count, data[0]});
        // A value different from kOk, so a test can tell that the effect's own result is passed
        // back to the caller.
        return 7;
    }
    struct Call {
        int32_t id, count;
        float first;
    };
    std::vector<Call> calls;
    int32_t excluded = -1;
};

TEST_F(ConstUpload, ThroughTheEffectWhileTheModeIsOneOrLess) {
    const int32_t id = FindId([](const QoShaderConstRecord& r) {
        return r.registersPerElement == 4 && r.registerCount == 4;
    });
    ASSERT_GE(id, 0);
    std::vector<float> m(16);
    for (int i = 0; i < 16; ++i)
        m[size_t(i)] = float(i + 1);
    ConstUploadEffect effect;
    QoShaderConsts.mode = 1;
    QoShaderConsts.effect = &effect;
    // Effect mode 0 hands the value on without caching it, 1 only caches it and 2 does both. In
    // the last row the effect excludes the id, so mode 2 is left with the cache alone.
    const struct {
        uint8_t effectMode;
        int32_t excluded;
        bool cached, handed;
    } cases[] = {
        {0, -1, false, true}, {2, -1, true, true}, {1, -1, true, false}, {2, id, true, false}};
    for (const auto& c : cases) {
        effect.calls.clear();
        effect.excluded = c.excluded;
        QoShaderConsts.effectMode[id] = c.effectMode;
        // Zeroed for each case, so a 2 found in the cache can only come from the call under test.
        std::fill(std::begin(QoShaderConsts.cached[id]), std::end(QoShaderConsts.cached[id]), 0.0f);
        EXPECT_EQ(QoShaderSetConstantMatrices(id, 0, 1, m.data()), c.handed ? 7 : plat::kOk);
        // m[1] is 2 and m[4] is 5, so a transposed copy would show 5 here.
        EXPECT_EQ(QoShaderConsts.cached[id][1], c.cached ? 2.0f : 0.0f) << "not transposed";
        ASSERT_EQ(effect.calls.size(), c.handed ? 1u : 0u) << int(c.effectMode);
        if (c.handed) {
            EXPECT_EQ(effect.calls[0].id, id);
            EXPECT_EQ(effect.calls[0].count, 1);
        }
    }
    // Without an effect the value is only cached; the device gets nothing.
    QoShaderConsts.effect = nullptr;
    // Mode 0 skipped the cache while an effect was set; with none, the same mode has to store the
    // value.
    QoShaderConsts.effectMode[id] = 0;
    // The cache still holds 1 here from the last case, so 9 proves a new write.
    m[0] = 9.0f;
    EXPECT_EQ(QoShaderSetConstantValue(id, 0, m.data()), plat::kOk);
    EXPECT_EQ(QoShaderConsts.cached[id][0], 9.0f);
    // The counters have run since SetUp, so this covers the effect cases above as well.
    EXPECT_EQ(Calls(gfx::Op::SetVertexShaderConstantF) + Calls(gfx::Op::SetPixelShaderConstantF),
              0u);
}

TEST_F(ConstUpload, EntryPassWordsByLevel) {
    const QoShaderConstEntry world = {"world", 0,          -1, kQoConstIdWorld, "SEMANTIC_MTXWORLD",
                                      0,       0x00958A12u};
    const QoShaderConstEntry other = {"x", 0, -1, 3, "X", 0, 0x00000005u};
    // Same id as the world entry, but its word is the compiler-placed mark, which gives -1 at
    // every level tried.
    const QoShaderConstEntry placed = {
        "world", 0, -1, kQoConstIdWorld, "", 0, kQoShaderConstCompilerPlaced};
    const struct {
        int32_t level;
        // The expected answer depends on the level alone: 6 and 1 share 0x12, 5 and 3 share 0x0A,
        // and 2 has its own, 0x15.
        int32_t pass;
    } cases[] = {{6, 0x12}, {5, 0x0A}, {3, 0x0A}, {2, 0x15}, {1, 0x12}};
    for (const auto& c : cases) {
        QoShaderLevel = c.level;
        EXPECT_EQ(QoShaderEntryPass<kQoConstIdWorld>(&world), c.pass) << c.level;
        EXPECT_EQ(QoShaderEntryPass<kQoConstIdWorld>(&placed), -1);
        EXPECT_EQ(QoShaderEntryPass<kQoConstIdWorld>(&other), QoRndrWorldRegister())
            << "another entry: the look-up answers";
        // The world entry does not carry the skin-matrix id, so this too falls back to a look-up,
        // the skin matrix's own.
        EXPECT_EQ(QoShaderEntryPass<kQoConstIdSkinMatrix>(&world), QoRndrSkinMatrixRegister());
    }
}

TEST_F(ConstUpload, MainFilterSamplerSlotsGoThroughTheCache) {
    // Two separate device textures let the test tell which one a slot was given: clamp binds the
    // target texture, wrap the noise texture.
    gfx::Texture* device[2] = {};
    for (gfx::Texture*& t : device)
        ASSERT_EQ(QoD3DCreateTexture(1, 1, 1, 0, gfx::kFormatA8R8G8B8, gfx::kPoolManaged, &t),
                  plat::kOk);
    QoTexture target{}, noise{};
    target.d3dTexture = device[0];
    noise.d3dTexture = device[1];
    QoMainFilter main;
    main.targetTexture = &target;
    main.noiseTexture = &noise;
    // Starts the slot with a known description, so the test can see that setting the states
    // directly replaces it with all ones.
    QoRndrSamplerDescs[2] = {5, 6};
    Dev()->resetStats();
    main.SetSamplerClamp(2);
    main.SetSamplerClamp(2);
    // Two identical calls cost three states and one texture bind in total, so the second sent
    // nothing.
    EXPECT_EQ(Calls(gfx::Op::SetSamplerState), 3u) << "U, V and W once";
    EXPECT_EQ(Calls(gfx::Op::SetTexture), 1u);
    EXPECT_EQ(SamplerState(2, gfx::ss::kAddressW), gfx::kAddressClamp);
    EXPECT_EQ(QoRndrSamplerDescs[2].packed, 0xFFFFFFFFu);
    EXPECT_EQ(QoRndrSamplerDescs[2].border, 0xFFFFFFFFu);
    gfx::BaseTexture* bound = nullptr;
    Dev()->getTexture(2, &bound);
    EXPECT_EQ(bound, device[0]);
    // getTexture adds a reference to what it returns, so it has to be given back.
    if (bound)
        bound->release();

    main.SetSamplerWrap(2);
    // The counters were not cleared after the clamp calls, so this is 3 + 2. Wrap leaves W alone,
    // which is why W still reads clamp below.
    EXPECT_EQ(Calls(gfx::Op::SetSamplerState), 5u) << "U and V";
    EXPECT_EQ(SamplerState(2, gfx::ss::kAddressU), gfx::kAddressWrap);
    EXPECT_EQ(SamplerState(2, gfx::ss::kAddressW), gfx::kAddressClamp);
    Dev()->getTexture(2, &bound);
    EXPECT_EQ(bound, device[1]);
    if (bound)
        bound->release();

    // Above sampler 7 the states are always sent.
    Dev()->resetStats();
    main.SetSamplerWrap(9);
    main.SetSamplerWrap(9);
    // Two calls with two states each make 4: the repeat on sampler 9 is not filtered out as it was
    // on sampler 2.
    EXPECT_EQ(Calls(gfx::Op::SetSamplerState), 4u);
    for (gfx::Texture* t : device)
        QoD3DReleaseResource(t);
}

}  // namespace
