// The camera sock search: the geometry helpers, the touching table and its
// buffer, the search's passes and slots, the one-player approach and the
// blend of two partner socks.
#include "game/levels/SockSearch.h"

#include "game/levels/SockTable.h"
#include "game/levels/tests/SockFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

TEST(SockGeometry, AnglesLengthsSidesAndPlanes) {
    const struct {
        int32_t a, b, diff;
    } kAngles[] = {{1, 65535, 2}, {65535, 1, -2}, {0, 32768, 32768}, {100, 40, 60}, {0, 0, 0}};
    for (const auto& c : kAngles)
        EXPECT_EQ(Angle16_Diff(c.a, c.b), c.diff) << c.a << " " << c.b;

    const QoVec square[4] = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}};
    EXPECT_FLOAT_EQ(PointList_Length(square, 4, true), 4.0f);
    EXPECT_FLOAT_EQ(PointList_Length(square, 4, false), 3.0f);
    EXPECT_EQ(PointList_Length(square, 1, true), 0.0f);
    EXPECT_EQ(PointList_Length(nullptr, 4, true), 0.0f);

    QoVec min = {0, 0, 0}, max = {0, 0, 0};
    const QoVec p = {-1, 2, 3};
    Aabb_Grow(&p, &min, &max);
    EXPECT_EQ(min.x, -1.0f);
    EXPECT_EQ(max.y, 2.0f);
    EXPECT_EQ(max.z, 3.0f);

    // Going from a to b along +z, +x is the left in this turn sense; a
    // point on the line counts as left.
    EXPECT_TRUE(Side2D_IsLeft(1, 5, 0, 0, 0, 10));
    EXPECT_FALSE(Side2D_IsLeft(-1, 5, 0, 0, 0, 10));
    EXPECT_TRUE(Side2D_IsLeft(0, 5, 0, 0, 0, 10));
    const QoVec up = {0, 1, 0}, down = {0, -1, 0}, origin = {0, 0, 0}, top = {0, 4, 0};
    const QoVec at = {5, 1, 5};
    EXPECT_TRUE(HalfSpace_IsFront(&up, &origin, &at));
    EXPECT_FALSE(HalfSpace_IsFront(&down, &origin, &at));
    EXPECT_FLOAT_EQ(Plane_Distance(&up, &origin, &at), 1.0f);
    EXPECT_FLOAT_EQ(PlanePair_Fraction(&at, &origin, &up, &top, &down), 0.25f);
    const QoVec ahead = {0, 0, 10}, beside = {3, 5, 7};
    EXPECT_NEAR(HeadingLine_Distance(&ahead, &origin, &beside), 3.0f, 1e-3f);
}

class SockSearchTest : public ::testing::Test {
protected:
    void SetUp() override {
        SockSearchResetForTests();
        // Socks 0 and 1 end to end (z 0 .. 10, 10 .. 20); socks 2 to 6 on
        // one spot far away (z 100 .. 110), touching each other only.
        cams.Strip(0, 0.0f, 10.0f, 2, 2.0f);
        cams.Strip(1, 10.0f, 20.0f, 2, 2.0f);
        for (int32_t i = 2; i <= 6; ++i)
            cams.Strip(i, 100.0f, 110.0f, 2, 2.0f + float(i));
        set = std::make_unique<SockSet>();
        Socks_BuildFromScene(set.get(), &cams.scene);
        buffer.resize(1u << 16);
    }
    void TearDown() override { SockSearchResetForTests(); }
    int32_t Build(size_t bytes) {
        uintptr_t cursor = reinterpret_cast<uintptr_t>(buffer.data());
        return GameCam_BuildSockData(set.get(), &cursor, cursor + bytes);
    }
    SockTestScene cams;
    std::unique_ptr<SockSet> set;
    std::vector<uint8_t> buffer;
};

TEST_F(SockSearchTest, TheTouchingTableHoldsApartOnlySocksThatDoNotMeet) {
    ASSERT_EQ(Build(buffer.size()), kSockMax);
    ASSERT_NE(g_sockSetData, nullptr);
    EXPECT_FALSE(GameCam_SocksApart(0, 1));
    EXPECT_FALSE(GameCam_SocksApart(1, 0));
    EXPECT_TRUE(GameCam_SocksApart(0, 2));
    EXPECT_TRUE(GameCam_SocksApart(2, 0));
    EXPECT_FALSE(GameCam_SocksApart(2, 6));
    EXPECT_FLOAT_EQ(g_sockSetData->totalLength[0], 10.0f);
    EXPECT_FLOAT_EQ(g_sockSetData->runningLength[1][1], 5.0f);
    // Too small a buffer: nothing is made current and no sock is apart.
    EXPECT_EQ(Build(sizeof(SockSetData) + 8), 0);
    EXPECT_EQ(g_sockSetData, nullptr);
    EXPECT_FALSE(GameCam_SocksApart(0, 2));
    EXPECT_EQ(Build(16), 0);
}

TEST_F(SockSearchTest, TheSearchTakesTheHintedNeighboursThenASecondPass) {
    ASSERT_EQ(Build(buffer.size()), kSockMax);
    SockResult r;
    const QoVec inFirst = {0, 0, 2.5f};
    EXPECT_EQ(GameCam_FindSockAtPoint(set.get(), &inFirst, 1, -1, &r), 1);
    EXPECT_EQ(r.sock, 0);
    EXPECT_EQ(r.foundCount, 1);
    EXPECT_EQ(r.secondPass, 0);
    EXPECT_EQ(r.mask, 1u);

    // Far from sock 0 and from every sock that touches it: only the second
    // pass finds them, and of the five only four are kept.
    const QoVec far = {0, 0, 105};
    EXPECT_EQ(GameCam_FindSockAtPoint(set.get(), &far, 0, -1, &r), kSockSearchSlots);
    EXPECT_EQ(r.secondPass, 1);
    EXPECT_EQ(r.foundCount, kSockSearchSlots);
    EXPECT_EQ(g_sockSearch.results[kSockSearchSlots - 1].sock, 5) << "sock 6 found no slot";
    EXPECT_EQ(r.mask, 0x3Cu);

    // A forced sock that does not hold the point gives none without a scan;
    // the force lasts one search.
    GameCam_ForceSock(1);
    EXPECT_EQ(GameCam_FindSockAtPoint(set.get(), &inFirst, -1, -1, &r), 0);
    EXPECT_EQ(r.sock, -1);
    EXPECT_EQ(r.segment, -1);
    EXPECT_EQ(GameCam_FindSockAtPoint(set.get(), &inFirst, -1, -1, &r), 1);
    EXPECT_EQ(r.sock, 0);

    Socks_TurnOff(set.get(), 0);
    EXPECT_EQ(GameCam_FindSockAtPoint(set.get(), &inFirst, -1, -1, &r), 0);
}

TEST_F(SockSearchTest, OnePlayerZoomStopsOneUnitShortOfTheLookPoint) {
    ASSERT_EQ(Build(buffer.size()), kSockMax);
    const QoVec player = {0, 1, 5}, fallback = {9, 9, 9};
    SockResult r = {};
    r.sock = -1;
    SockEval eval;
    ASSERT_EQ(GameCam_EvalSocks(set.get(), &fallback, false, &player, nullptr, 1, &r, &eval), 1);
    EXPECT_NEAR(eval.camera.y, 3.0f, 1e-4f) << "on the camera path";
    EXPECT_NEAR(eval.camera.z, 1.0f, 1e-4f);
    EXPECT_FLOAT_EQ(eval.look.z, 5.0f);
    EXPECT_FLOAT_EQ(eval.values[0], 5.0f) << "the position seek";

    set->records[0].onePlayerZoom = 100.0f;
    ASSERT_EQ(GameCam_EvalSocks(set.get(), &fallback, false, &player, nullptr, 1, &r, &eval), 1);
    const float dx = eval.look.x - eval.camera.x, dy = eval.look.y - eval.camera.y,
                dz = eval.look.z - eval.camera.z;
    EXPECT_NEAR(std::sqrt(dx * dx + dy * dy + dz * dz), 1.0f, 1e-4f);

    const QoVec outside = {50, 0, 50};
    EXPECT_EQ(GameCam_EvalSocks(set.get(), &fallback, false, &outside, nullptr, 1, &r, &eval), 0);
    EXPECT_EQ(eval.camera.x, 9.0f) << "the fallback";
    EXPECT_EQ(r.sock, -1);
}

TEST_F(SockSearchTest, TwoPartnerSocksBlendFromTheCurrentOne) {
    // Socks 2 and 3 overlap; as partners (sharing a side) their
    // evaluations blend. Their camera paths differ in height.
    ASSERT_EQ(Build(buffer.size()), kSockMax);
    for (int32_t i = 4; i <= 6; ++i)
        Socks_TurnOff(set.get(), i);
    set->records[2].blends[0] = {3, 0};
    set->records[2].blendCount = 1;
    set->records[3].blends[0] = {2, 0};
    set->records[3].blendCount = 1;
    set->records[3].camOffset[1] = 4.0f;  // sock 3's camera 4 above the players
    const QoVec player = {3.0f, 1.0f, 105.0f}, fallback = {};
    SockEval single[2];
    for (int32_t i = 0; i < 2; ++i) {
        SockResult r = {};
        r.sock = -1;
        GameCam_ForceSock(2 + i);
        ASSERT_EQ(
            GameCam_EvalSocks(set.get(), &fallback, false, &player, nullptr, 1, &r, &single[i]), 1);
    }
    ASSERT_NE(single[0].camera.y, single[1].camera.y);
    SockResult r = {};
    r.sock = -1;
    SockEval blended;
    ASSERT_EQ(
        GameCam_EvalSocksBlended(set.get(), &fallback, false, &player, nullptr, 1, &r, &blended),
        1);
    const float lo = std::fmin(single[0].camera.y, single[1].camera.y);
    const float hi = std::fmax(single[0].camera.y, single[1].camera.y);
    EXPECT_GT(blended.camera.y, lo);
    EXPECT_LT(blended.camera.y, hi);
    EXPECT_EQ(g_sockSearch.current, 2) << "the first found was current";

    // Without the partner entries the first found sock alone is evaluated.
    set->records[3].blendCount = 0;
    EXPECT_EQ(
        GameCam_EvalSocksBlended(set.get(), &fallback, false, &player, nullptr, 1, &r, &blended),
        1);
    EXPECT_FLOAT_EQ(blended.camera.y, (single[0].camera.y + single[1].camera.y) * 0.5f)
        << "both found socks averaged";
}

}  // namespace
