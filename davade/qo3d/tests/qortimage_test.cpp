// Render-target images: the atlas areas, area choice and levels, the refresh
// through corners, the distance bands and the image quads.
#include "davade/qo3d/qortimage.h"

#include "davade/qo3d/qocamera.h"
#include "davade/qo3d/qodevice.h"
#include "davade/qo3d/qolayout.h"
#include "davade/qo3d/qoview.h"
#include "davade/qomath/qomtx.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace {

// Checks how render-target images share a pool of atlas areas. The fixture clears the global pool,
// cameras, views and screen size around each test and offers small builders for images, areas and
// a known camera. Tests fill the free pool with QoRtAtlasCut or QoRtAreaAdd, let an image choose
// or refresh, and then follow the area as it moves between the pool and the image. The refresh
// tests need LookAlongZ first, because levels and distances depend on the current camera.
class RtImage : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset() {
        QoRtAreaResetForTests();
        QoCameraResetForTests();
        QoViewResetForTests();
        QoScreenWidth = QoScreenHeight = 0;
        QoRtImageQuadsDrawn = 0;
    }
    static QoRtImage Image(int32_t w, int32_t h) {
        QoRtImage im{};
        im.fullWidth = w;
        im.fullHeight = h;
        QoMtxSetIdentity(&im.world);
        return im;
    }
    // Fills storage that the caller owns, and the pool links to it in place. The four coordinates
    // differ from each other, so a mixed-up copy shows: ub must come out as 0.3.
    static QoRtArea* Area(QoRtArea* a, int32_t w, int32_t h) {
        *a = QoRtArea{nullptr, nullptr, w, h, 0.1f, 0.2f, 0.3f, 0.4f};
        return a;
    }
    // The main camera at the origin looking along +z, 90 degrees, near 1 far 100.
    static void LookAlongZ() {
        QoCamera& c = QoCameraMain;
        QoMtxSetIdentity(&c.mtx);
        c.fov = 1.5707964f;
        c.aspect = 1.0f;
        c.nearclip = 1.0f;
        c.farclip = 100.0f;
        // The matrices and planes are derived from the fields, so both updates follow the last
        // assignment.
        QoCameraUpdateMatrices(&c);
        QoCameraUpdatePlanes(&c);
        QoCameraCurrent = &c;
    }
};

TEST_F(RtImage, TheAtlasIsCutIntoElevenAreasOnce) {
    EXPECT_EQ(QoRtAtlasCut(512, 256), 11);
    EXPECT_EQ(QoRtAreaFree.count, 11);
    EXPECT_EQ(QoRtAtlasCut(512, 256), 0) << "made once";
    // A multiset, since several areas share a size and the order of the free list should not
    // matter here.
    std::multiset<std::pair<int32_t, int32_t>> sizes;
    float covered = 0;
    for (QoRtArea* a = QoRtAreaFree.head; a; a = a->next) {
        sizes.insert({a->width, a->height});
        // Sums each area's share of the atlas: 1/2 + 3/8 + 3/32 + 1/32 = 1.
        covered += (a->ub - a->ua) * (a->vb - a->va);
    }
    const std::multiset<std::pair<int32_t, int32_t>> expect = {
        {256, 256}, {128, 128}, {128, 128}, {128, 128}, {64, 64}, {64, 64},
        {64, 64},   {32, 32},   {32, 32},   {32, 32},   {32, 32}};
    EXPECT_EQ(sizes, expect);
    EXPECT_FLOAT_EQ(covered, 1.0f) << "the areas tile the atlas";
    // The first area is 256 of the 512 texels wide, so it ends at 0.5.
    EXPECT_EQ(QoRtAreaFree.head->ub, 0.5f);
    // Small atlases: a halved dimension of 3 or less is 1.
    QoRtAreaResetForTests();
    QoRtAtlasCut(16, 16);
    EXPECT_EQ(QoRtAreaFree.tail->width, 1);
    EXPECT_EQ(QoRtAreaFree.tail->height, 1);
}

TEST_F(RtImage, ChoosingAnArea) {
    QoRtArea a128, a64, empty;
    QoRtImage im = Image(512, 256);
    QoRtAreaAdd(Area(&a128, 128, 128));
    EXPECT_TRUE(QoRtImageChooseArea(&im, 128, 128));
    EXPECT_EQ(im.area, &a128);
    // 512 / 128 is two halvings and 256 / 128 is one; the smaller number is taken.
    EXPECT_EQ(im.areaLevel, 1) << "from the area taken: min(2, 1)";
    EXPECT_EQ(im.ub, 0.3f);
    EXPECT_FALSE(QoRtImageChooseArea(&im, 64, 64)) << "empty pool: the area is kept";
    EXPECT_EQ(im.area, &a128);

    QoRtAreaAdd(Area(&a64, 64, 64));
    EXPECT_TRUE(QoRtImageChooseArea(&im, 64, 64));
    EXPECT_EQ(im.area, &a64);
    EXPECT_EQ(QoRtAreaFree.head, &a128) << "the old area given back";
    // Asked for 60 x 60, the held 64 x 64 area is closer than the free 128 x 128 one, so nothing
    // is exchanged.
    EXPECT_FALSE(QoRtImageChooseArea(&im, 60, 60)) << "the held area is nearer";
    EXPECT_EQ(QoRtAreaFree.count, 1);

    // A width of 0 asks for no area: the held one goes back to the pool, and the call reports a
    // change.
    EXPECT_TRUE(QoRtImageChooseArea(&im, 0, 64));
    EXPECT_EQ(im.area, nullptr);
    EXPECT_EQ(QoRtAreaFree.count, 2);

    // An empty area changes nothing instead of dividing by zero.
    QoRtAreaResetForTests();
    QoRtAreaAdd(Area(&empty, 0, 0));
    EXPECT_FALSE(QoRtImageChooseArea(&im, 8, 8));
    EXPECT_EQ(im.area, nullptr);
    EXPECT_EQ(QoRtAreaFree.count, 1);
}

// Runs one image through a far quad, a near quad and one behind the camera, with three areas to
// choose from.
TEST_F(RtImage, RefreshThroughCornersTakesGivesAndSkips) {
    LookAlongZ();
    QoScreenWidth = 640;
    QoScreenHeight = 480;
    QoRtArea areas[3];
    QoRtAreaAdd(Area(&areas[0], 256, 256));
    QoRtAreaAdd(Area(&areas[1], 8, 8));
    QoRtAreaAdd(Area(&areas[2], 16, 16));
    QoRtImage im = Image(256, 256);
    QoMtx m;
    QoMtxSetIdentity(&m);
    // A small far quad: many texels a pixel, so a high level and the 8 floor.
    float far[16] = {-0.5f, 0.5f,  90, 0, 0.5f, 0.5f,  90, 0,
                     -0.5f, -0.5f, 90, 0, 0.5f, -0.5f, 90, 0};
    QoRtImageRefresh(&im, &m, far);
    // At depth 90 the view is 180 wide, so a quad of width 1 covers about 640 / 180 = 3.6 pixels.
    // That is some 72 of the 256 texels to a pixel, a level above 6.
    EXPECT_GT(im.level, 5.0f);
    EXPECT_EQ(far[3], 1.0f) << "fourth components set to 1";
    ASSERT_NE(im.area, nullptr);
    EXPECT_EQ(im.area->width, 8);

    // A quad filling the view: level 0, the full-size area.
    float nearQuad[16] = {-10, 10, 10, 0, 10, 10, 10, 0, -10, -10, 10, 0, 10, -10, 10, 0};
    im.skipOnce = 1;
    QoRtImageRefresh(&im, &m, nearQuad);
    EXPECT_EQ(im.area->width, 8) << "skipped once";
    // The flag clears itself, so the same call made again does the work.
    EXPECT_EQ(im.skipOnce, 0);
    QoRtImageRefresh(&im, &m, nearQuad);
    EXPECT_EQ(im.level, 0.0f);
    EXPECT_EQ(im.area, &areas[0]);

    // Without corners nothing changes but the level.
    QoRtImageRefresh(&im, nullptr, nullptr);
    EXPECT_EQ(im.area, &areas[0]);

    // Behind the camera: level 1000, the area given back, the draw draws nothing.
    float behind[16] = {-1, 1, -10, 0, 1, 1, -10, 0, -1, -1, -10, 0, 1, -1, -10, 0};
    QoRtImageDrawCorners3d(&im, &m, behind, 1.0f);
    EXPECT_EQ(im.level, 1000.0f);
    EXPECT_EQ(im.area, nullptr);
    // All three areas are free again, so none was lost in the exchanges.
    EXPECT_EQ(QoRtAreaFree.count, 3);
    EXPECT_EQ(QoRtImageQuadsDrawn, 1);
}

// The camera sits at the origin, so the z translation of the world matrix is the distance. From 10
// to 40 the bands rise from 1 to 3; at 40 and beyond it is 4.
TEST_F(RtImage, DistanceBands) {
    LookAlongZ();
    QoRtImage im = Image(64, 64);
    im.bandSwitch = 1;
    im.nearDistance = 10;
    im.farDistance = 40;
    const struct {
        float d;
        int32_t band;
    } cases[] = {{0, 1}, {10, 1}, {25, 2}, {39, 3}, {40, 4}, {100, 4}};
    for (const auto& k : cases) {
        im.world.m[3][2] = k.d;
        QoRtImageRefresh(&im, nullptr, nullptr);
        EXPECT_EQ(im.distanceBand, k.band) << k.d;
    }
    im.farDistance = im.nearDistance;  // no range: no division by zero
    im.world.m[3][2] = 5;
    QoRtImageRefresh(&im, nullptr, nullptr);
    EXPECT_EQ(im.distanceBand, 1);
    // At distance 100 the band would be 4 with the switch on; off, it keeps the 1 from the refresh
    // before.
    im.bandSwitch = 0;
    im.world.m[3][2] = 100;
    QoRtImageRefresh(&im, nullptr, nullptr);
    EXPECT_EQ(im.distanceBand, 1) << "switched off";
}

}  // namespace
