// Which pixels a primitive covers: the pixel-centre and top-left rules,
// shared edges, culling, clipping, strips, fans and lines.
#include <cmath>

#include "platform/gfx/raster/tests/raster_fixture.h"

namespace {

constexpr uint32_t kCoverageWhite = 0xFFFFFFFFu;

struct CoveragePoint {
    float x, y;
};

std::vector<RasterScreenVertex> coverageScreen(std::initializer_list<CoveragePoint> points,
                                               uint32_t colour = kCoverageWhite) {
    std::vector<RasterScreenVertex> out;
    for (const CoveragePoint& p : points)
        out.push_back({p.x, p.y, 0.5f, 1.0f, colour});
    return out;
}

// The pixels a triangle list of pre-transformed vertices writes into a
// cleared back buffer, as a vector of flags.
std::vector<bool> coverageOf(RasterTest& t, const std::vector<RasterScreenVertex>& vertices,
                             gfx::Surface* target) {
    t.clear();
    EXPECT_EQ(t.drawUp(gfx::kPrimitiveTriangleList, uint32_t(vertices.size() / 3), vertices), kOk);
    std::vector<bool> out;
    for (uint32_t y = 0; y < t.height(); ++y)
        for (uint32_t x = 0; x < t.width(); ++x)
            out.push_back(RasterTest::pixel32(target, x, y) != 0);
    return out;
}

TEST_F(RasterTest, FullTargetQuadWithHalfTexelOffsetCoversEachPixelOnceAtTexelCentres) {
    const struct { uint32_t w, h; } sizes[] = {{4, 4}, {16, 16}, {64, 64}, {32, 8}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size.w) + " x " + std::to_string(size.h));
        open(size.w, size.h);
        useClipLayout();
        usePrograms(kRasterPassVertex, kRasterTexCoordPixel);
        gfx::Surface* target = floatTarget(0);
        // Half a pixel left and up: (-1 / W, 1 / H) in clip units.
        const float dx = 1.0f / float(size.w), dy = 1.0f / float(size.h);
        const RasterClipVertex tl{-1 - dx, 1 + dy, 0, 1, 0, 0, 0, 1};
        const RasterClipVertex tr{1 - dx, 1 + dy, 0, 1, 1, 0, 0, 1};
        const RasterClipVertex bl{-1 - dx, -1 + dy, 0, 1, 0, 1, 0, 1};
        const RasterClipVertex br{1 - dx, -1 + dy, 0, 1, 1, 1, 0, 1};

        // Each triangle alone: together they cover every pixel, none twice.
        std::vector<uint32_t> hits(size.w * size.h, 0);
        for (const auto& tri : {std::vector<RasterClipVertex>{tl, tr, bl},
                                std::vector<RasterClipVertex>{bl, tr, br}}) {
            clear();
            ASSERT_EQ(drawUp(gfx::kPrimitiveTriangleList, 1, tri), kOk);
            for (uint32_t y = 0; y < size.h; ++y)
                for (uint32_t x = 0; x < size.w; ++x)
                    hits[y * size.w + x] += texel(target, x, y)[3] == 1.0f;
        }
        for (uint32_t i = 0; i < size.w * size.h; ++i)
            ASSERT_EQ(hits[i], 1u) << "pixel " << i % size.w << ", " << i / size.w;

        // The strip: every pixel reads the centre of its texel.
        clear();
        ASSERT_EQ(
            drawUp(gfx::kPrimitiveTriangleStrip, 2, std::vector<RasterClipVertex>{tl, tr, bl, br}),
            kOk);
        for (uint32_t y = 0; y < size.h; ++y)
            for (uint32_t x = 0; x < size.w; ++x) {
                const RasterFloat4 want = {(float(x) + 0.5f) / float(size.w),
                                           (float(y) + 0.5f) / float(size.h), 0.0f, 1.0f};
                ASSERT_EQ(texel(target, x, y), want) << x << ", " << y;
            }
    }
}

// Clockwise on the screen: the inside of edge a-b is where this is >= 0.
float coverageSide(CoveragePoint a, CoveragePoint b, float x, float y) {
    return (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
}

TEST_F(RasterTest, TrianglesSharingEdgesWriteEachPixelOnce) {
    // Convex polygons, clockwise, cut into a fan from their first corner.
    const std::vector<std::vector<CoveragePoint>> polygons = {
        {{1.0f, 1.0f}, {14.5f, 2.0f}, {13.0f, 13.7f}, {2.3f, 12.0f}},
        {{2.0f, 2.0f}, {12.0f, 2.0f}, {12.0f, 12.0f}, {2.0f, 12.0f}},  // edges on centres
        {{8.0f, 0.5f},
         {14.9f, 4.25f},
         {14.9f, 11.75f},
         {8.0f, 15.5f},
         {1.1f, 11.75f},
         {1.1f, 4.25f}},
        {{0.0f, 7.9f}, {15.9f, 7.0f}, {15.0f, 8.6f}},  // a sliver
        {{3.0f, 1.0f}, {3.5f, 1.0f}, {13.0f, 15.0f}, {12.5f, 15.0f}},
    };
    useScreenLayout();
    usePrograms(nullptr, nullptr);
    for (size_t n = 0; n < polygons.size(); ++n) {
        SCOPED_TRACE("polygon " + std::to_string(n));
        const std::vector<CoveragePoint>& poly = polygons[n];
        std::vector<int> hits(width() * height(), 0);
        for (size_t i = 1; i + 1 < poly.size(); ++i) {
            const std::vector<bool> c =
                coverageOf(*this, coverageScreen({poly[0], poly[i], poly[i + 1]}), backBuffer);
            for (size_t p = 0; p < c.size(); ++p)
                hits[p] += c[p];
        }
        for (uint32_t y = 0; y < height(); ++y)
            for (uint32_t x = 0; x < width(); ++x) {
                // The nearest any edge comes to the centre, inside positive.
                float nearest = 1e9f;
                for (size_t i = 0; i < poly.size(); ++i) {
                    const CoveragePoint a = poly[i], b = poly[(i + 1) % poly.size()];
                    const float length = std::hypot(b.x - a.x, b.y - a.y);
                    nearest = std::min(nearest, coverageSide(a, b, float(x), float(y)) / length);
                }
                const int h = hits[y * width() + x];
                EXPECT_LE(h, 1) << x << ", " << y;
                if (nearest > 1e-3f) {
                    EXPECT_EQ(h, 1) << x << ", " << y;
                }
                if (nearest < -1e-3f) {
                    EXPECT_EQ(h, 0) << x << ", " << y;
                }
            }
    }
}

TEST_F(RasterTest, VerticesOnPixelCentresFollowTheTopLeftRule) {
    open(8, 8);
    useScreenLayout();
    usePrograms(nullptr, nullptr);
    const struct {
        std::vector<CoveragePoint> corners;  // clockwise
        const char* pixels;
    } cases[] = {
        {{{2, 2}, {6, 2}, {2, 6}},  // top and left edges kept, the long one not
         "........\n"
         "........\n"
         "..####..\n"
         "..###...\n"
         "..##....\n"
         "..#.....\n"
         "........\n"
         "........\n"},
        {{{2, 2}, {6, 6}, {2, 6}},  // a right and a bottom edge: not kept
         "........\n"
         "........\n"
         "........\n"
         "..#.....\n"
         "..##....\n"
         "..###...\n"
         "........\n"
         "........\n"},
        {{{1, 4}, {6, 1}, {6, 7}},  // two left edges meet on a centre
         "........\n"
         "........\n"
         ".....#..\n"
         "...###..\n"
         ".#####..\n"
         "...###..\n"
         ".....#..\n"
         "........\n"},
    };
    ASSERT_EQ(device->setRenderState(gfx::rs::kCullMode, gfx::kCullNone), kOk);
    for (const auto& c : cases) {
        const auto& k = c.corners;
        // The same pixels whichever way round the corners are given.
        for (const auto& tri :
             {coverageScreen({k[0], k[1], k[2]}), coverageScreen({k[0], k[2], k[1]})}) {
            clear();
            ASSERT_EQ(drawUp(gfx::kPrimitiveTriangleList, 1, tri), kOk);
            EXPECT_EQ(covered(backBuffer), c.pixels);
        }
    }
}

TEST_F(RasterTest, CullingFollowsTheScreenWindingAndVfaceTellsTheSide) {
    useScreenLayout();
    usePrograms(nullptr,
                "float4 main(float face : VFACE) : COLOR0 { return float4(face, 0, 0, 1); }");
    gfx::Surface* target = floatTarget(0);
    const auto clockwise = coverageScreen({{1, 1}, {12, 2}, {3, 11}});
    const auto counter = coverageScreen({{1, 1}, {3, 11}, {12, 2}});
    const struct {
        uint32_t cull;
        bool clockwise;
        bool drawn;
    } cases[] = {
        {gfx::kCullNone, true, true}, {gfx::kCullNone, false, true}, {gfx::kCullCw, true, false},
        {gfx::kCullCw, false, true},  {gfx::kCullCcw, true, true},   {gfx::kCullCcw, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("cull " + std::to_string(c.cull) + (c.clockwise ? " clockwise" : " counter"));
        ASSERT_EQ(device->setRenderState(gfx::rs::kCullMode, c.cull), kOk);
        clear();
        ASSERT_EQ(drawUp(gfx::kPrimitiveTriangleList, 1, c.clockwise ? clockwise : counter), kOk);
        const RasterFloat4 want = {c.drawn ? (c.clockwise ? 1.0f : -1.0f) : 0.0f, 0.0f, 0.0f,
                                   c.drawn ? 1.0f : 0.0f};
        EXPECT_EQ(texel(target, 4, 4), want);
    }
}

TEST_F(RasterTest, ClippingKeepsWhatLiesBetweenTheNearAndFarPlanes) {
    useClipLayout();
    usePrograms(kRasterPassVertex, kRasterTexCoordPixel);
    gfx::Surface* target = floatTarget(0);
    // A quad over the whole target whose depth runs with x: z = slope * x.
    auto quad = [](float slope, float size) {
        return std::vector<RasterClipVertex>{{-size, size, -slope * size, 1, 0, 0, 0, 1},
                                             {size, size, slope * size, 1, 0, 0, 0, 1},
                                             {-size, -size, -slope * size, 1, 0, 0, 0, 1},
                                             {size, -size, slope * size, 1, 0, 0, 0, 1}};
    };
    const struct {
        float slope, size;
        uint32_t from, to;  // the columns drawn (pixel i lies at x = i / 8 - 1)
    } cases[] = {
        {1.0f, 1.0f, 8, 16},     // z < 0 left of the middle: cut by the near plane
        {2.0f, 1.0f, 8, 12},     // and z > w right of x = 0.5: cut by the far plane
        {0.0f, 1000.0f, 0, 16},  // far outside the target: cut by the guard band
        {0.0f, 1.0f, 0, 16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("slope " + std::to_string(c.slope) + " size " + std::to_string(c.size));
        clear();
        ASSERT_EQ(drawUp(gfx::kPrimitiveTriangleStrip, 2, quad(c.slope, c.size)), kOk);
        for (uint32_t y = 0; y < height(); ++y)
            for (uint32_t x = 0; x < width(); ++x)
                ASSERT_EQ(texel(target, x, y)[3], (x >= c.from && x < c.to) ? 1.0f : 0.0f)
                    << x << ", " << y;
    }
    // A triangle wholly behind the far plane draws nothing.
    clear();
    std::vector<RasterClipVertex> far = quad(0.0f, 1.0f);
    for (auto& v : far)
        v.z = 1.5f;
    ASSERT_EQ(drawUp(gfx::kPrimitiveTriangleStrip, 2, far), kOk);
    EXPECT_EQ(texel(target, 8, 8)[3], 0.0f);
}

TEST_F(RasterTest, StripsAndFansDrawEveryTriangleTheSameWayRound) {
    useScreenLayout();
    usePrograms(nullptr, nullptr);
    const std::string full(16, '#');
    std::string all;
    for (int i = 0; i < 16; ++i)
        all += full + "\n";
    // Two quads side by side as one strip of four triangles, culled
    // counter-clockwise: the odd triangles turn with the strip.
    clear();
    ASSERT_EQ(drawUp(gfx::kPrimitiveTriangleStrip, 4,
                     coverageScreen({{-0.5f, 15.5f},
                                     {-0.5f, -0.5f},
                                     {7.5f, 15.5f},
                                     {7.5f, -0.5f},
                                     {15.5f, 15.5f},
                                     {15.5f, -0.5f}})),
              kOk);
    EXPECT_EQ(covered(backBuffer), all);
    // A fan from the centre around the target, clockwise.
    clear();
    ASSERT_EQ(drawUp(gfx::kPrimitiveTriangleFan, 4,
                     coverageScreen({{7.5f, 7.5f},
                                     {-0.5f, -0.5f},
                                     {15.5f, -0.5f},
                                     {15.5f, 15.5f},
                                     {-0.5f, 15.5f},
                                     {-0.5f, -0.5f}})),
              kOk);
    EXPECT_EQ(covered(backBuffer), all);
}

TEST_F(RasterTest, LinesAreOnePixelWide) {
    open(8, 8);
    useScreenLayout();
    usePrograms(nullptr, nullptr);
    const struct {
        uint32_t type, count;
        std::vector<CoveragePoint> points;
        bool lastPixel;
        const char* pixels;
    } cases[] = {
        {gfx::kPrimitiveLineList,
         1,
         {{1, 2}, {6, 2}},
         true,
         "........\n........\n.######.\n........\n........\n........\n........\n........\n"},
        {gfx::kPrimitiveLineList,
         1,
         {{1, 2}, {6, 2}},
         false,
         "........\n........\n.#####..\n........\n........\n........\n........\n........\n"},
        {gfx::kPrimitiveLineList,
         1,
         {{6.2f, 6.4f}, {0.7f, 1.1f}},
         true,
         "........\n.#......\n..#.....\n...#....\n....#...\n.....#..\n......#.\n........\n"},
        {gfx::kPrimitiveLineStrip,
         2,
         {{1, 1}, {1, 5}, {5, 5}},
         false,
         "........\n.#......\n.#......\n.#......\n.#......\n.####...\n........\n........\n"},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(device->setRenderState(gfx::rs::kLastPixel, c.lastPixel), kOk);
        std::vector<RasterScreenVertex> v;
        for (const CoveragePoint& p : c.points)
            v.push_back({p.x, p.y, 0.5f, 1.0f, kCoverageWhite});
        clear();
        ASSERT_EQ(drawUp(c.type, c.count, v), kOk);
        EXPECT_EQ(covered(backBuffer), c.pixels);
    }
}

}  // namespace
