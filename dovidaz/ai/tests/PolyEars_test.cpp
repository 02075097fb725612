#include "dovidaz/ai/PolyEars.h"

#include "dovidaz/ai/PolyPlane.h"
#include "dovidaz/ai/tests/navkit.h"

#include <vector>

namespace {

// Points on the ground (x, z) and a point-list ring over them; the outlines
// below are wound with their inside on the positive side in the up plane.
struct PolyEarsOutline {
    explicit PolyEarsOutline(std::initializer_list<std::pair<float, float>> xz) {
        for (const auto& p : xz)
            points.push_back(GraphPoint(p.first, 0.0f, p.second));
        for (VuVec& p : points)
            ring.AddTail(&p);
    }
    std::vector<VuVec> points;
    CMList<VuVec*> ring;
};

struct PolyEarsTest : GraphTest {
    void SetUp() override {
        GraphTest::SetUp();
        Poly_SetCallbacks(&PolyCallbacks_PointList);
    }
};

float PolyEarsTriangleArea(const VuVec& a, const VuVec& b, const VuVec& c) {
    return 0.5f * PolyPlane_Side(a, b, c);
}

TEST_F(PolyEarsTest, TriangulateCoversTheOutlineWithItsOwnPoints) {
    const struct {
        const char* what;
        PolyEarsOutline* outline;
        float area;
    } cases[] = {
        {"L shape", new PolyEarsOutline({{0, 0}, {0, 2}, {2, 2}, {2, 1}, {1, 1}, {1, 0}}), 3.0f},
        {"square", new PolyEarsOutline({{0, 0}, {0, 1}, {1, 1}, {1, 0}}), 1.0f},
        {"hexagon", new PolyEarsOutline({{0, 1}, {1, 2}, {2, 2}, {3, 1}, {2, 0}, {1, 0}}), 4.0f},
        {"triangle", new PolyEarsOutline({{0, 0}, {0, 1}, {1, 0}}), 0.5f},
        {"U shape",
         new PolyEarsOutline({{0, 0}, {0, 3}, {3, 3}, {3, 0}, {2, 0}, {2, 2}, {1, 2}, {1, 0}}),
         7.0f},
    };
    for (const auto& c : cases) {
        CMList<const VuVec*> triangles;
        const int32_t n = int32_t(c.outline->points.size());
        ASSERT_TRUE(Poly_Triangulate(&c.outline->ring, &triangles)) << c.what;
        ASSERT_EQ(triangles.GetCount(), 3 * (n - 2)) << c.what;
        float area = 0.0f;
        for (auto* l = triangles.Head(); l;) {
            const VuVec* t[3];
            for (auto*& p : t) {
                p = l->value;
                EXPECT_TRUE(p >= c.outline->points.data() && p < c.outline->points.data() + n)
                    << c.what;
                l = CMList<const VuVec*>::NodeOf(l->next);
            }
            const float piece = PolyEarsTriangleArea(*t[0], *t[1], *t[2]);
            EXPECT_GT(piece, 0.0f) << c.what;
            area += piece;
        }
        EXPECT_FLOAT_EQ(area, c.area) << c.what;
        // The caller's callbacks and ring are as they were.
        EXPECT_EQ(Poly_GetCallbacks(), &PolyCallbacks_PointList);
        EXPECT_EQ(c.outline->ring.GetCount(), n);
        delete c.outline;
    }
}

TEST_F(PolyEarsTest, TriangulateEndsWithoutAnEarAndAppendsNothing) {
    const struct {
        const char* what;
        PolyEarsOutline* outline;
    } cases[] = {
        {"bow tie", new PolyEarsOutline({{0, 0}, {0, 1}, {1, 0}, {1, 1}})},
        {"wound backwards", new PolyEarsOutline({{0, 0}, {1, 0}, {1, 1}, {0, 1}})},
        {"two points", new PolyEarsOutline({{0, 0}, {1, 0}})},
    };
    for (const auto& c : cases) {
        CMList<const VuVec*> triangles;
        const VuVec kept = GraphPoint(9, 9, 9);
        triangles.AddTail(&kept);
        EXPECT_FALSE(Poly_Triangulate(&c.outline->ring, &triangles)) << c.what;
        ASSERT_EQ(triangles.GetCount(), 1) << c.what;
        EXPECT_EQ(triangles.Head()->value, &kept);
        EXPECT_EQ(Poly_GetCallbacks(), &PolyCallbacks_PointList);
        delete c.outline;
    }
}

}  // namespace
