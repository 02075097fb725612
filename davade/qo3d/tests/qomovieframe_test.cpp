// The movie frame draw: the device states and constants it sets, the
// blending by alpha and alpha plane, what it refuses, the colours it draws
// from known Y, Cr and Cb planes; and the movie clip's stream status.
#include "davade/qo3d/qomovieframe.h"

#include "davade/qo3d/qotimebar.h"
#include "davade/qo3d/tests/devlayer_fixture.h"
#include "davade/qo3d/tests/draw_capture.h"
#include "davade/qocore/qothread.h"
#include "davade/qovideo/qofmv.h"
#include "platform/gfx/device_state.h"
#include "platform/os.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

namespace gfx = plat::gfx;

// What a draw saw of the state the movie frame sets.
struct MovieFrameSeen {
    gfx::BaseTexture* textures[4];
    gfx::PixelShader* shader;
    gfx::VertexDeclaration* declaration;
    uint32_t blend, srcBlend, destBlend;
    // Pixel constant register 3, which carries (1, 0, 0, alpha).
    float c3[4];
    gfx::DrawCall call;
    // A copy of the vertex floats. The pointer kept in call belongs to whoever drew, so checks
    // made after the draw read this vector and not call.vertexData.
    std::vector<float> vertices;
};
// Outlives a single draw call because the handler has nowhere else to put its records. Tests that
// draw more than once clear it between draws, so that size() == 1 means one draw.
std::vector<MovieFrameSeen> g_movieFrameSeen;

// Stands in for the drawing itself: it records and reports success. The state has to be copied
// here, during the draw, because the movie frame unbinds its texture stages before it returns.
plat::Result MovieFrameCapture(gfx::Device& device, const gfx::DrawCall& call) {
    const gfx::PipelineState& p = device.state().pipeline;
    MovieFrameSeen seen{};
    for (int32_t i = 0; i < 4; ++i)
        seen.textures[i] = p.textures[i];
    seen.shader = p.pixelShader;
    seen.declaration = p.declaration;
    seen.blend = p.renderStates[gfx::rs::kAlphaBlendEnable];
    seen.srcBlend = p.renderStates[gfx::rs::kSrcBlend];
    seen.destBlend = p.renderStates[gfx::rs::kDestBlend];
    std::memcpy(seen.c3, p.pixelFloats[3], sizeof seen.c3);
    seen.call = call;
    if (call.vertexData) {
        const auto* v = static_cast<const float*>(call.vertexData);
        // The stride is in bytes, hence the division: 4 vertices of 24 bytes give 96 / 4 = 24
        // floats.
        seen.vertices.assign(v, v + call.vertexCount * call.vertexStride / 4);
    }
    g_movieFrameSeen.push_back(seen);
    return plat::kOk;
}

class MovieFrame : public devlayer_test::DevLayerTest {
protected:
    void SetUp() override {
        DevLayerTest::SetUp();
        g_movieFrameSeen.clear();
        // The target is 8 x 8 so that the default Draw, a 4 x 4 frame scaled by 2, covers it
        // exactly.
        MakeDevice(8, 8, 6);
        ASSERT_EQ(QoFmvCreateShaders(Dev()), 1);
    }
    // Planes and shaders go before the base class tears down, since they were made on its device.
    void TearDown() override {
        for (gfx::Texture*& t : set_.video)
            if (t) {
                t->release();
                t = nullptr;
            }
        QoFmvReleaseShaders();
        g_movieFrameSeen.clear();
        DevLayerTest::TearDown();
    }

    // A 4 x 4 plane whose texel (x, y) is value(x, y).
    template <typename F>
    gfx::Texture* Plane(F value) {
        // The caller owns the returned reference. The checks are EXPECT and not ASSERT because a
        // gtest ASSERT can only be used in a function returning void.
        gfx::Texture* t = nullptr;
        EXPECT_EQ(Dev()->createTexture(4, 4, 1, 0, gfx::kFormatL8, gfx::kPoolManaged, &t),
                  plat::kOk);
        gfx::LockedRect lr{};
        EXPECT_EQ(t->lockRect(0, &lr, nullptr, 0), plat::kOk);
        for (int32_t y = 0; y < 4; ++y)
            for (int32_t x = 0; x < 4; ++x)
                static_cast<uint8_t*>(lr.bits)[y * lr.pitch + x] = value(x, y);
        t->unlockRect(0);
        return t;
    }
    // Fills the slots in the order Y, Cr, Cb, alpha. It overwrites the pointers without releasing
    // them, so the slots must be empty; a test that calls it again releases the old planes first.
    // Without an alpha plane slot 3 is left as it was.
    void UniformPlanes(uint8_t y, uint8_t cr, uint8_t cb, bool alphaPlane = false,
                       uint8_t a = 255) {
        set_.video[0] = Plane([y](int, int) { return y; });
        set_.video[1] = Plane([cr](int, int) { return cr; });
        set_.video[2] = Plane([cb](int, int) { return cb; });
        if (alphaPlane)
            set_.video[3] = Plane([a](int, int) { return a; });
        set_.info.hasAlpha = alphaPlane ? 1 : 0;
    }
    void Draw(float alpha, float x = 0, float y = 0, float sx = 2, float sy = 2) {
        Dev()->beginScene();
        QoMovieDrawFrame(Dev(), &set_, 4, 4, x, y, sx, sy, alpha);
        Dev()->endScene();
    }
    static uint32_t Pixel(int x, int y) { return BackBufferPixel(x, y); }

    // Starts zeroed, because TearDown takes a non-null slot to be a plane it must release.
    QoFmvFrameTextures set_{};
};

TEST_F(MovieFrame, SetsItsStatesConstantsAndStripAndUnbindsTheStages) {
    UniformPlanes(100, 110, 150);
    // Depth and culling start at values other than those expected at the end, so the final checks
    // prove that the draw wrote them.
    QoD3DSetRenderState(gfx::rs::kZEnable, 1);
    QoD3DSetRenderState(gfx::rs::kZWriteEnable, 1);
    QoD3DSetRenderState(gfx::rs::kCullMode, 3);
    gfx::setDrawHandler(MovieFrameCapture);
    Draw(1.0f, 1.5f, 2.0f, 0.5f, 1.25f);
    ASSERT_EQ(g_movieFrameSeen.size(), 1u);
    const MovieFrameSeen& d = g_movieFrameSeen[0];
    for (int32_t p = 0; p < 3; ++p)
        EXPECT_EQ(d.textures[p], set_.video[p]) << p;
    EXPECT_EQ(d.textures[3], nullptr);
    // Shader 0 serves frames without an alpha plane, shader 1 those with one.
    EXPECT_EQ(d.shader, QoFmvPixelShaders[0]);
    EXPECT_EQ(d.declaration, QoFmvVertexDecl);
    EXPECT_EQ(d.call.kind, gfx::DrawKind::PrimitiveUP);
    EXPECT_EQ(d.call.primitiveType, gfx::kPrimitiveTriangleStrip);
    EXPECT_EQ(d.call.primitiveCount, 2u);
    ASSERT_EQ(d.call.vertexStride, 24u);
    // (x, y) = (1.5, 2); the frame 4 x 4 scaled by (0.5, 1.25).
    const std::vector<float> strip = {1.5f, 2, 0, 1, 0, 0, 3.5f, 2, 0, 1, 1, 0,
                                      1.5f, 7, 0, 1, 0, 1, 3.5f, 7, 0, 1, 1, 1};
    // Six floats a vertex: position x, y, z, w, then u, v. The right edge is 1.5 + 4 * 0.5 = 3.5
    // and the bottom 2 + 4 * 1.25 = 7, with no half-pixel shift.
    EXPECT_EQ(d.vertices, strip);
    // The conversion rows and (1, 0, 0, alpha).
    float c[4][4];
    Dev()->getPixelShaderConstantF(0, &c[0][0], 4);
    // Columns weigh Y, Cr, Cb and a constant. The constant folds in the black level at 16/256 and
    // the chroma centre at 1/2: for red, -(1.164124 * 0.0625 + 1.595795 * 0.5) = -0.870655.
    const float rows[3][4] = {{1.164124f, 1.595795f, 0.0f, -0.870655f},
                              {1.164124f, -0.813477f, -0.391449f, 0.529705f},
                              {1.164124f, 0.0f, 2.017822f, -1.081669f}};
    for (int32_t r = 0; r < 3; ++r)
        for (int32_t k = 0; k < 4; ++k)
            EXPECT_EQ(c[r][k], rows[r][k]) << r << "," << k;
    EXPECT_EQ(c[3][0], 1.0f);
    EXPECT_EQ(c[3][1], 0.0f);
    EXPECT_EQ(c[3][2], 0.0f);
    EXPECT_EQ(c[3][3], 1.0f);
    // Left as set: samplers 0 to 3 linear and clamped, no depth, no culling.
    for (uint32_t s = 0; s < 4; ++s) {
        EXPECT_EQ(SamplerState(s, gfx::ss::kMagFilter), gfx::kFilterLinear) << s;
        EXPECT_EQ(SamplerState(s, gfx::ss::kMinFilter), gfx::kFilterLinear) << s;
        for (uint32_t a : {gfx::ss::kAddressU, gfx::ss::kAddressV, gfx::ss::kAddressW})
            EXPECT_EQ(SamplerState(s, a), gfx::kAddressClamp) << s;
        EXPECT_EQ(Dev()->state().pipeline.textures[s], nullptr) << s;
    }
    EXPECT_EQ(RenderState(gfx::rs::kZEnable), 0u);
    EXPECT_EQ(RenderState(gfx::rs::kZWriteEnable), 0u);
    EXPECT_EQ(RenderState(gfx::rs::kCullMode), gfx::kCullNone);
}

TEST_F(MovieFrame, BlendsBelowOpaqueAlphaAndAlwaysWithAnAlphaPlane) {
    // The opaque limit lies between 0.998 and 0.9990: just under one still counts as opaque. An
    // alpha plane forces blending even at alpha 1.
    const struct {
        bool alphaPlane;
        float alpha;
        bool blended;
    } cases[] = {
        {false, 1.0f, false}, {false, 0.9990f, false}, {false, 0.998f, true},
        {false, 0.0f, true},  {true, 1.0f, true},      {true, 0.5f, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.alphaPlane << " " << c.alpha);
        // UniformPlanes overwrites the slots, so the planes of the previous case are released
        // here.
        for (gfx::Texture*& t : set_.video)
            if (t) {
                t->release();
                t = nullptr;
            }
        UniformPlanes(128, 128, 128, c.alphaPlane);
        // Starts from the opposite of what is expected, so leaving the state alone fails in both
        // directions.
        QoD3DSetRenderState(gfx::rs::kAlphaBlendEnable, c.blended ? 0 : 1);
        g_movieFrameSeen.clear();
        gfx::setDrawHandler(MovieFrameCapture);
        Draw(c.alpha);
        ASSERT_EQ(g_movieFrameSeen.size(), 1u);
        const MovieFrameSeen& d = g_movieFrameSeen[0];
        EXPECT_EQ(d.blend, c.blended ? 1u : 0u);
        // The blend factors have no effect while blending is off, so they are checked only for
        // blended cases.
        if (c.blended) {
            EXPECT_EQ(d.srcBlend, gfx::kBlendSrcAlpha);
            EXPECT_EQ(d.destBlend, gfx::kBlendInvSrcAlpha);
        }
        EXPECT_EQ(d.shader, QoFmvPixelShaders[c.alphaPlane ? 1 : 0]);
        EXPECT_EQ(d.textures[3], c.alphaPlane ? set_.video[3] : nullptr);
        // The alpha reaches the shader unrounded, even at 0.9990 where blending is off.
        EXPECT_EQ(d.c3[3], c.alpha);
        EXPECT_EQ(Dev()->state().pipeline.textures[3], nullptr);
    }
}

TEST_F(MovieFrame, DrawsNothingWithoutItsPlanesShadersOrDevice) {
    UniformPlanes(128, 128, 128);
    gfx::setDrawHandler(MovieFrameCapture);
    // A marker: a successful draw turns depth off, so a 1 at the end shows that the refusals came
    // before any state was set.
    QoD3DSetRenderState(gfx::rs::kZEnable, 1);
    // These copies share the plane pointers of set_ without taking references; only set_ releases
    // them.
    QoFmvFrameTextures noAlphaPlane = set_;
    noAlphaPlane.info.hasAlpha = 1;  // an alpha frame without its plane
    QoFmvFrameTextures noCb = set_;
    noCb.video[2] = nullptr;
    QoMovieDrawFrame(Dev(), nullptr, 4, 4, 0, 0, 1, 1, 1);
    QoMovieDrawFrame(Dev(), &noAlphaPlane, 4, 4, 0, 0, 1, 1, 1);
    QoMovieDrawFrame(Dev(), &noCb, 4, 4, 0, 0, 1, 1, 1);
    QoMovieDrawFrame(nullptr, &set_, 4, 4, 0, 0, 1, 1, 1);
    // Comes last, since without shaders the earlier calls would be refused for that reason alone.
    // TearDown releases the shaders a second time.
    QoFmvReleaseShaders();
    QoMovieDrawFrame(Dev(), &set_, 4, 4, 0, 0, 1, 1, 1);
    EXPECT_TRUE(g_movieFrameSeen.empty());
    EXPECT_EQ(RenderState(gfx::rs::kZEnable), 1u) << "nothing changed either";
}

// The textbook BT.601 conversion of video-range 8-bit values, clamped.
uint32_t MovieFrameBt601(int y, int cr, int cb) {
    // Video range puts black at 16 and white at 235: 1.164 * 219 = 254.9.
    const double l = 1.164 * (y - 16);
    const double rgb[3] = {l + 1.596 * (cr - 128), l - 0.813 * (cr - 128) - 0.391 * (cb - 128),
                           l + 2.018 * (cb - 128)};
    uint32_t out = 0xFF000000u;
    // Rounds, clamps and packs red, green, blue from bit 16 down. For (81, 240, 90): l = 75.66,
    // red 254.4, green -0.5, blue -1.0, which packs to 0xFFFE0000.
    for (int i = 0; i < 3; ++i)
        out |= uint32_t(std::clamp(int(rgb[i] + 0.5), 0, 255)) << (16 - 8 * i);
    return out;
}

// Compares the three colour bytes one by one and ignores the top byte.
bool MovieFrameNear(uint32_t a, uint32_t b, int tolerance) {
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance)
            return false;
    return true;
}

TEST_F(MovieFrame, KnownPlanesDrawTheirBt601Colours) {
    // Quadrants of the 4 x 4 frame: red, green / blue, a mid colour.
    const int colours[4][3] = {{81, 240, 90}, {145, 34, 54}, {41, 110, 240}, {100, 110, 150}};
    // Maps a texel to its row in colours: 0 top left, 1 top right, 2 bottom left, 3 bottom right.
    auto quadrant = [](int x, int y) { return (y >= 2 ? 2 : 0) + (x >= 2 ? 1 : 0); };
    set_.video[0] = Plane([&](int x, int y) { return uint8_t(colours[quadrant(x, y)][0]); });
    set_.video[1] = Plane([&](int x, int y) { return uint8_t(colours[quadrant(x, y)][1]); });
    set_.video[2] = Plane([&](int x, int y) { return uint8_t(colours[quadrant(x, y)][2]); });
    Dev()->clear(0, nullptr, gfx::kClearTarget, 0xFF000000u, 1.0f, 0);
    Draw(1.0f);
    // Pixels clear of the filtered seams between quadrants.
    for (int y : {0, 1, 2, 5, 6, 7})
        for (int x : {0, 1, 2, 5, 6, 7}) {
            // The frame is drawn at twice its size, so the quadrant boundary at texel 2 falls on
            // pixel 4. Pixels 3 and 4 are skipped because linear filtering may mix neighbours
            // there.
            const int* c = colours[(y >= 4 ? 2 : 0) + (x >= 4 ? 1 : 0)];
            const uint32_t want = MovieFrameBt601(c[0], c[1], c[2]);
            // The tolerance of 2 absorbs the differences between the shader's constants and the
            // rounded textbook ones.
            EXPECT_PRED3(MovieFrameNear, Pixel(x, y), want, 2)
                << x << "," << y << std::hex << " got " << Pixel(x, y) << " want " << want;
        }
}

TEST_F(MovieFrame, TheAlphaPlaneBlendsTheFrameOverTheTarget) {
    UniformPlanes(235, 128, 128, true, 128);  // white, half covered
    Dev()->clear(0, nullptr, gfx::kClearTarget, 0xFF000000u, 1.0f, 0);
    Draw(1.0f);
    // White at a coverage of 128/255 over black leaves 128, or 0x80, in each channel.
    EXPECT_PRED3(MovieFrameNear, Pixel(3, 3), 0xFF808080u, 2) << std::hex << Pixel(3, 3);
    // The draw's alpha scales the plane's.
    Dev()->clear(0, nullptr, gfx::kClearTarget, 0xFF000000u, 1.0f, 0);
    // Half of 128 is 64, or 0x40. The target was cleared again first, since blending builds on
    // what is already there.
    Draw(0.5f);
    EXPECT_PRED3(MovieFrameNear, Pixel(3, 3), 0xFF404040u, 2) << std::hex << Pixel(3, 3);
}

// ---------------------------------------------------------------------------
// The movie clip's stream status

struct MovieFrameStream : QoFmvStream {
    bool Open(const char*, int32_t, QoFmvBuffer*, QoMaterial*, uint32_t) override { return true; }
    bool OpenOnThread() override { return true; }
    void Close() override {}
    void CloseOnThread() override {}
    void Play() override {}
    void Stop() override {}
    void SetVolume(float) override {}
    int32_t Update() override {
        // Makes the update last a known time, so the time bar test can expect exact totals.
        plat::os::advanceTestClock(30'000);  // 30 us
        return state;
    }
    int32_t state = 0;
};

class MovieStatus : public ::testing::Test {
protected:
    void SetUp() override {
        QoTimeBarResetForTests();
        plat::os::setTestClock(true, 1'000'000);
        QoTimerInit();
    }
    void TearDown() override {
        QoTimeBarResetForTests();
        plat::os::setTestClock(false);
        QoTimerResetForTests();
    }
};

TEST_F(MovieStatus, MapsTheStreamStatesToTheClipsTerms) {
    MovieFrameStream stream;
    QoFmvPlayer holder{nullptr, 1, nullptr, &stream};
    // Indexed by stream state: 2 becomes 1, 3 becomes 4, 4 becomes 2, and the other states tried
    // become 0.
    const int32_t expected[] = {0, 0, 1, 4, 2, 0, 0, 0, 0, 0};
    for (int32_t state = 0; state < 10; ++state) {
        stream.state = state;
        EXPECT_EQ(QoMovieStreamStatus(&holder), expected[state]) << state;
    }
    stream.state = -1;
    EXPECT_EQ(QoMovieStreamStatus(&holder), 0);
    // A player without a stream, like no player at all, reports 0.
    QoFmvPlayer empty{nullptr, 1, nullptr, nullptr};
    EXPECT_EQ(QoMovieStreamStatus(&empty), 0);
    EXPECT_EQ(QoMovieStreamStatus(nullptr), 0);
}

TEST_F(MovieStatus, IsTimedInColumnEightOfTheFrameBarOnlyWhileItIsOn) {
    MovieFrameStream stream;
    stream.state = 4;
    QoFmvPlayer holder{nullptr, 1, nullptr, &stream};
    QoTimeBarInit();
    QoTimeBarSection& section = QoTimeBarTable[0]->sections[8];
    // The section keeps two slots for its counts, and timing goes to the one the selector does not
    // name: selector 0 means slot 1 is written.
    const int32_t written = 1 - section.selector;
    // The frame bar off: untouched.
    EXPECT_EQ(QoMovieStreamStatus(&holder), 2);
    EXPECT_EQ(section.pairs[written], 0);
    EXPECT_EQ(section.totalUs[written], 0);
    EXPECT_EQ(section.rawStart, 0u);
    // On: one pair of 30 us per query.
    QoTimeBarFrameBarOn = true;
    EXPECT_EQ(QoMovieStreamStatus(&holder), 2);
    EXPECT_EQ(QoMovieStreamStatus(&holder), 2);
    EXPECT_EQ(section.pairs[written], 2);
    // Two queries of 30 us each.
    EXPECT_EQ(section.totalUs[written], 60);
    // The time bars off as a whole: untouched again.
    QoTimeBarsOn = false;
    EXPECT_EQ(QoMovieStreamStatus(&holder), 2);
    EXPECT_EQ(section.pairs[written], 2);
}

}  // namespace
