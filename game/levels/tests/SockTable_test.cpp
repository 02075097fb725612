// Camera socks: building from a camera scene, the position search, moving
// along a sock, switching socks, and the "socks" section.
#include "game/levels/SockTable.h"

#include "davade/qo3d/qonamedinst.h"
#include "game/flow/gameflow.h"
#include "game/levels/tests/SockFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// One scene covers the ways a sock can turn out: a flat strip, a closed tube, a tube that falls
// back to flat, and two that stay invalid. The tests address the socks by the number in their path
// names, and may change the built records freely because each test builds its own set.
class SockTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Sock 0: a flat strip from z 0 to 10 in two segments, x -2 .. 2.
        cams.Strip(0, 0.0f, 10.0f, 2, 2.0f);
        // Sock 1: a tube along x, a square of side 2 from y 0 to 2.
        cams.Add("sock_cam_", 1, {{20, 1, -5}, {25, 1, -5}});
        // The sides a, b, c and d go round the cross-section: low at z -1, low at z 1, high at z
        // 1, high at z -1. The middle of the tube is therefore at y 1, z 0.
        cams.Add("sock_a_", 1, {{20, 0, -1}, {25, 0, -1}});
        cams.Add("sock_b_", 1, {{20, 0, 1}, {25, 0, 1}});
        cams.Add("sock_c_", 1, {{20, 2, 1}, {25, 2, 1}});
        cams.Add("sock_d_", 1, {{20, 2, -1}, {25, 2, -1}});
        // Sock 2: c has another point count, d matches: flat.
        cams.Add("sock_cam_", 2, {{40, 1, 0}, {40, 1, 5}});
        cams.Add("sock_a_", 2, {{39, 0, 0}, {39, 0, 5}});
        cams.Add("sock_b_", 2, {{41, 0, 0}, {41, 0, 5}});
        // Three points here against two in the other paths, so the corners of the sides cannot be
        // paired segment by segment.
        cams.Add("sock_c_", 2, {{41, 2, 0}, {41, 2, 2}, {41, 2, 5}});
        cams.Add("sock_d_", 2, {{39, 2, 0}, {39, 2, 5}});
        // Sock 3: no b path: invalid. Sock 4: a one-point camera path.
        cams.Add("sock_cam_", 3, {{60, 1, 0}, {60, 1, 5}});
        cams.Add("sock_a_", 3, {{59, 0, 0}, {59, 0, 5}});
        cams.Add("sock_cam_", 4, {{70, 1, 0}});
        set = std::make_unique<SockSet>();
        Socks_BuildFromScene(set.get(), &cams.scene);
    }
    SockTestScene cams;
    std::unique_ptr<SockSet> set;
};

TEST_F(SockTableTest, BuildingFindsTheSocksOfTheScene) {
    // The count is that of the valid socks, not the highest index in the scene.
    EXPECT_EQ(set->header.count, 3);
    const Sock& flat = set->records[0];
    ASSERT_EQ(flat.valid, 1);
    EXPECT_EQ(flat.segmentCount, 2);
    EXPECT_TRUE(flat.flags & kSockFlat);
    EXPECT_EQ(flat.boundsMin[0], -2.0f);
    EXPECT_EQ(flat.boundsMax[2], 10.0f);
    EXPECT_EQ(flat.centre[2], 5.0f);
    // The half extents are 2 in x and 5 in z.
    EXPECT_EQ(flat.halfWidth, 2.0f);  // the smaller of the x and z half extents
    // Until a "socks" section gives another name, a sock is called by the two digits of its paths.
    EXPECT_STREQ(flat.name, "00");
    // From here to sideView these are the values a sock has when no section configures it.
    EXPECT_EQ(flat.blendTime, 0.5f);
    EXPECT_EQ(flat.maxPoiBackoff, 40.0f);
    EXPECT_EQ(flat.lookRatio[3], 1.0f);
    EXPECT_EQ(flat.closeLift, -1.0f);
    EXPECT_EQ(flat.ellipse, 1.0f);
    EXPECT_EQ(flat.sideView, 0);
    // The radii: nearest and farthest side point from the centre.
    EXPECT_FLOAT_EQ(flat.innerRadius, 2.0f);
    // The centre is at x 0, z 5. The farthest side points are the corners, 2 across and 5 along,
    // so sqrt(4 + 25); the nearest are the middle points at z 5, straight across at 2.
    EXPECT_FLOAT_EQ(flat.outerRadius, std::sqrt(29.0f));
    // A missing side is marked by a height far below any real one, so code that reads edge[2] has
    // to expect it.
    EXPECT_EQ(flat.edge[2].y, -20000.0f);  // no c path

    const Sock& tube = set->records[1];
    ASSERT_EQ(tube.valid, 1);
    EXPECT_FALSE(tube.flags & kSockFlat);
    EXPECT_EQ(tube.boundsMax[1], 2.0f);
    EXPECT_EQ(tube.edge[2].y, 2.0f);

    const Sock& odd = set->records[2];
    ASSERT_EQ(odd.valid, 1);
    EXPECT_TRUE(odd.flags & kSockFlat) << "c of another point count makes it flat";
    // The c path exists in the scene but is dropped as a whole; a sock does not keep part of a
    // tube.
    EXPECT_EQ(odd.side[2], nullptr);

    EXPECT_EQ(set->records[3].valid, 0);  // no b
    EXPECT_EQ(set->records[4].valid, 0);  // one point
    EXPECT_EQ(set->records[5].valid, 0);
}

TEST_F(SockTableTest, CreateReservesTheSetOnlyWhenItFits) {
    // The spare 32 bytes leave room to align the set when the cursor starts at an odd address.
    std::vector<uint8_t> buffer(sizeof(SockSet) + 32);
    const uintptr_t base = reinterpret_cast<uintptr_t>(buffer.data());
    uintptr_t cursor = base + 1;  // misaligned
    // The set would fit from base itself, but the cursor is one byte further and has to be aligned
    // up, so the end is passed.
    EXPECT_EQ(Socks_Create(&cursor, base + sizeof(SockSet), &cams.scene), nullptr);
    EXPECT_EQ(cursor, base + 1) << "nothing reserved";
    SockSet* made = Socks_Create(&cursor, base + buffer.size(), &cams.scene);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(made) % alignof(SockSet), 0u);
    // The bytes skipped for alignment are used up as well: the cursor ends right behind the set,
    // not at its old value plus the size.
    EXPECT_EQ(cursor, reinterpret_cast<uintptr_t>(made) + sizeof(SockSet));
    EXPECT_EQ(made->header.count, 3);
    EXPECT_EQ(made->header.splitUpperYRatio, 1.0f);
    // This pointer leads into the set itself, so a byte-wise copy would still point at the records
    // of the first one.
    EXPECT_EQ(made->header.socks, made->records);
    EXPECT_EQ(Socks_Create(nullptr, base + buffer.size(), &cams.scene), nullptr);
}

TEST_F(SockTableTest, TheLoadBuildsTheSetFromTheScenesNamedArrays) {
    // A scene from a file: its paths are named arrays of points.
    const float cam[] = {0, 3, -4, 0, 3, 6};
    const float a[] = {-2, 0, 0, -2, 0, 10};
    const float b[] = {2, 0, 0, 2, 0, 10};
    const float odd[] = {1, 2};  // not points
    // Each row gives the point count, the size of one point in bytes, the name and the data. Three
    // floats make 12 bytes; the row of 8 does not qualify as a path and must not hide the later
    // row of the same name.
    QoSceneNamedArray arrays[] = {{2, 12, "sock_cam_07", const_cast<float*>(cam)},
                                  {2, 12, "sock_a_07", const_cast<float*>(a)},
                                  {1, 8, "sock_b_07", const_cast<float*>(odd)},
                                  {2, 12, "sock_b_07", const_cast<float*>(b)}};
    QoScene scene{};
    scene.namedArrays = arrays;
    scene.namedArrayCount = 4;
    std::vector<uint8_t> buffer(sizeof(SockSet) + 512);
    uintptr_t cursor = reinterpret_cast<uintptr_t>(buffer.data());
    const uintptr_t end = cursor + buffer.size();
    WorldInfo world{};
    void* made = CamSettings_Build(&world, &scene, &cursor, end);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made, static_cast<void*>(world.sockSet));
    // Four arrays went in and three became paths: the one with points of 8 bytes was left out.
    EXPECT_EQ(scene.splineCount, 3);
    EXPECT_EQ(world.sockSet->header.count, 1);
    // The record is chosen by the number in the name, so a set with a count of 1 can have its only
    // sock at index 7. Loops over socks have to check valid and not stop at the count.
    EXPECT_EQ(world.sockSet->records[7].valid, 1);
    EXPECT_LE(cursor, end);

    // Without room for the set nothing is built.
    QoScene again{};
    again.namedArrays = arrays;
    again.namedArrayCount = 4;
    uintptr_t small = reinterpret_cast<uintptr_t>(buffer.data());
    WorldInfo none{};
    EXPECT_EQ(CamSettings_Build(&none, &again, &small, small + 256), nullptr);
    // A failed build must not leave the world pointing at a set that was not made.
    EXPECT_EQ(none.sockSet, nullptr);
}

// The returned value is the squared distance to the middle of the cross-section. In the tube, y
// 1.5 is 0.5 from the middle at y 1, which gives 0.25.
TEST_F(SockTableTest, FindingAPositionGivesTheDistanceToTheMidPoint) {
    struct Case {
        const char* name;
        int32_t sock;
        int32_t hint;
        QoVec pos;
        float expected;
        int32_t segment;
        float fraction;
    };
    // The hint is only the segment where the search starts, so a wrong one still leads to the
    // right segment. A flat sock leaves y out of the inside test but not out of the distance: 50
    // above the strip is found and gives 2500. Fractions are within the segment: z 9 lies 4 into
    // the segment from 5 to 10, so 0.8.
    const Case cases[] = {
        {"flat, first segment", 0, -1, {1.0f, 0.0f, 2.5f}, 1.0f, 0, 0.5f},
        {"flat ignores y", 0, -1, {0.0f, 50.0f, 7.5f}, 2500.0f, 1, 0.5f},
        {"flat, hint at the last segment walks back", 0, 1, {0.0f, 0.0f, 1.0f}, 0.0f, 0, 0.2f},
        {"flat, hint at the first segment walks on", 0, 0, {0.0f, 0.0f, 9.0f}, 0.0f, 1, 0.8f},
        {"flat, outside in x", 0, -1, {3.0f, 0.0f, 2.5f}, kSockOutside, -1, 0.0f},
        {"flat, outside in z", 0, -1, {0.0f, 0.0f, 11.0f}, kSockOutside, -1, 0.0f},
        {"tube, inside", 1, -1, {22.0f, 1.5f, 0.0f}, 0.25f, 0, 0.4f},
        {"tube, above", 1, -1, {22.0f, 2.5f, 0.0f}, kSockOutside, -1, 0.0f},
        {"invalid sock", 3, -1, {60.0f, 0.0f, 1.0f}, 0.0f, -1, 0.0f},
        {"index beyond the set", 200, -1, {0.0f, 0.0f, 1.0f}, 0.0f, -1, 0.0f},
    };
    for (const Case& c : cases) {
        SockResult r = {};
        // The last two cases return 0, which is also the distance of a perfect hit. Only the sock
        // field tells them apart, so it starts at -1.
        r.sock = -1;
        EXPECT_NEAR(Socks_FindPosition(c.hint, set.get(), &c.pos, &r, c.sock), c.expected, 1e-3f)
            << c.name;
        if (c.segment >= 0) {
            EXPECT_EQ(r.sock, c.sock) << c.name;
            EXPECT_EQ(r.segment, c.segment) << c.name;
            EXPECT_NEAR(r.fraction, c.fraction, 1e-4f) << c.name;
            EXPECT_EQ(r.mask, 1u << c.sock) << c.name;
        } else {
            EXPECT_EQ(r.sock, -1) << c.name;
        }
    }
    SockResult r;
    const QoVec pos = {1.0f, 0.0f, 2.5f};
    Socks_FindPosition(-1, set.get(), &pos, &r, 0);
    // The strip's camera path runs 4 behind it in z: 2.5 - 4 = -1.5.
    EXPECT_FLOAT_EQ(r.camPoint.z, -1.5f);  // the camera path point
    EXPECT_EQ(r.next, 1);
    // pathFraction runs over the whole path, fraction over one segment: (0 + 0.5) / 2.
    EXPECT_FLOAT_EQ(r.pathFraction, 0.25f);
    set->records[0].circuit = 1;
    const QoVec late = {0.0f, 0.0f, 9.0f};
    Socks_FindPosition(-1, set.get(), &late, &r, 0);
    EXPECT_EQ(r.next, 0) << "after the last segment of a circuit";
}

TEST_F(SockTableTest, AnglesFollowThePathDirection) {
    SockTestScene s;
    // The path turns from +z to +x and then straight up, so each inner point lies between two
    // directions a quarter turn apart.
    s.Add("p", 0, {{0, 0, 0}, {0, 0, 5}, {5, 0, 5}, {5, 5, 5}});
    // One entry is written per point, not per segment.
    std::vector<SockAngles> out(4);
    Socks_ComputeAngles(nullptr, &s.paths[0], out.data());
    EXPECT_EQ(out[0].yaw, 0);  // along +z
    EXPECT_EQ(out[0].pitch, 0);
    // 65536 is a full turn, so 8192 is 45 degrees, the average of yaw 0 and yaw 16384.
    EXPECT_NEAR(out[1].yaw, 8192, 1);      // half way between +z and +x
    EXPECT_NEAR(out[2].pitch, -8192, 1);   // half way to straight up (negative pitch)
    EXPECT_NEAR(out[3].pitch, -16384, 1);  // the end point uses its one segment
    // The shorter arc: from yaw -170 to 170 degrees averages to 180, not 0.
    SockTestScene w;
    // The first step heads to yaw -170 degrees and the second to 170. A plain average would be 0,
    // the opposite direction.
    w.Add("w", 0, {{0, 0, 0}, {-0.17365f, 0, -0.98481f}, {0, 0, -1.96962f}});
    Socks_ComputeAngles(nullptr, &w.paths[0], out.data());
    // The cast brings the half turn to 32768 whether the stored value is just above or just below
    // the signed limit.
    EXPECT_NEAR(static_cast<uint16_t>(out[1].yaw), 32768, 2);
}

TEST_F(SockTableTest, SnapAndAdvanceMoveAlongTheCameraPath) {
    SockResult r;
    Socks_Snap(set.get(), &r, 0, 1, 1.5f);
    EXPECT_EQ(r.segment, 1);
    EXPECT_EQ(r.fraction, 1.0f);  // clamped
    Socks_Snap(set.get(), &r, 0, 7, 0.5f);
    EXPECT_EQ(r.segment, 1);  // an open path ends at its last segment
    // Past the end of an open path the fraction becomes 1 whatever was asked for, so the result is
    // the end point and not the middle of the last segment.
    EXPECT_EQ(r.fraction, 1.0f);
    set->records[0].circuit = 1;
    Socks_Snap(set.get(), &r, 0, 7, 0.5f);
    EXPECT_EQ(r.segment, 0);  // a circuit starts over
    // The stops at both ends, checked next, hold only for an open path.
    set->records[0].circuit = 0;

    SockResult start, out;
    Socks_Snap(set.get(), &start, 0, 0, 0.0f);
    // 5 uses up segment 0 and the remaining 2.5 is half of segment 1.
    Socks_Advance(set.get(), &start, 7.5f, &out);  // segments of 5
    EXPECT_EQ(out.segment, 1);
    EXPECT_NEAR(out.fraction, 0.5f, 1e-5f);
    Socks_Advance(set.get(), &start, 40.0f, &out);  // stops at the end
    EXPECT_EQ(out.segment, 1);
    EXPECT_EQ(out.fraction, 1.0f);
    Socks_Advance(set.get(), &start, -3.0f, &out);  // and at the start
    EXPECT_EQ(out.segment, 0);
    EXPECT_EQ(out.fraction, 0.0f);
    set->records[0].circuit = 1;
    // Going back from the start lands 2.5 before the end of segment 1. The gap between the last
    // and the first point is not counted as part of the way.
    Socks_Advance(set.get(), &start, -2.5f, &out);  // wraps on a circuit
    EXPECT_EQ(out.segment, 1);
    EXPECT_NEAR(out.fraction, 0.5f, 1e-5f);
}

TEST_F(SockTableTest, AdvancingFromOutsideThePathStaysOnIt) {
    // A start whose segment lies outside the path is put on it first, as
    // the snap does: an open path's end, or a circuit's start.
    const struct {
        int16_t segment;
        float fraction;
        uint8_t circuit;
        int16_t wantSegment;
        // On an open path a segment past the end gives the end point, but one before the start
        // gives segment 0 with its fraction kept. On a circuit both directions lead to segment 0:
        // -1 does not mean the last segment. The fraction is then limited to 1, as the 2.0 shows.
        // 32767 is the largest int16_t, where stepping on by one would not fit the field.
        float wantFraction;
    } cases[] = {{7, 0.5f, 0, 1, 1.0f},
                 {-5, 0.5f, 0, 0, 0.5f},
                 {32767, 0.0f, 0, 1, 1.0f},
                 {2, 0.25f, 1, 0, 0.25f},
                 {-1, 2.0f, 1, 0, 1.0f}};
    for (const auto& c : cases) {
        set->records[0].circuit = c.circuit;
        SockResult start;
        // The snap fills in the rest of the start as a proper result of sock 0; only the segment
        // and fraction are then spoiled.
        Socks_Snap(set.get(), &start, 0, 0, 0.0f);
        start.segment = c.segment;
        start.fraction = c.fraction;
        SockResult out = {};
        // A distance of 0 means that any change in the result comes from putting the start back on
        // the path.
        Socks_Advance(set.get(), &start, 0.0f, &out);
        EXPECT_EQ(out.sock, 0) << c.segment;
        EXPECT_EQ(out.segment, c.wantSegment) << c.segment;
        EXPECT_NEAR(out.fraction, c.wantFraction, 1e-5f) << c.segment;
    }
}

TEST_F(SockTableTest, SwitchingSoloingAndIgnoring) {
    Socks_TurnOff(set.get(), 1);
    Socks_TurnOff(set.get(), 500);  // ignored
    EXPECT_TRUE(set->records[1].flags & kSockTurnedOff);
    // The solo switches off all the others, including sock 0, which was on, and sock 1, which was
    // already off.
    Socks_SoloOn(set.get(), 2);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ((set->records[i].flags & kSockTurnedOff) != 0, i != 2) << i;
    // The restore has to tell socks the solo switched off from those that were off before, so the
    // earlier state must be kept in between.
    Socks_RestoreAfterSolo(set.get());
    EXPECT_FALSE(set->records[0].flags & kSockTurnedOff);
    EXPECT_TRUE(set->records[1].flags & kSockTurnedOff) << "it was off before the solo";
    EXPECT_FALSE(set->records[2].flags & kSockTurnedOff);
    Socks_TurnOn(set.get(), 1);
    EXPECT_FALSE(set->records[1].flags & kSockTurnedOff);

    Sock& s = set->records[0];
    Socks_Ignore(&s, 127);
    // 127 is the last sock number that can be ignored; 128 has to leave the list unchanged and not
    // touch a neighbouring field.
    Socks_Ignore(&s, 128);
    EXPECT_TRUE(Socks_IsIgnored(&s, 127));
    EXPECT_FALSE(Socks_IsIgnored(&s, 128));
    EXPECT_FALSE(Socks_IsIgnored(&s, 1));
    EXPECT_EQ(Socks_FindByName(set.get(), "01"), 1);
    // Only valid socks are found by name, though a section can still configure an invalid one by
    // number.
    EXPECT_EQ(Socks_FindByName(set.get(), "03"), -1);  // not valid
}

TEST_F(SockTableTest, TheSocksSectionConfiguresTheSocks) {
    // The first block mixes good values with ones that must be clamped or dropped. Lines before a
    // sock_start, after a sock_end or in a block for a sock that does not exist must change
    // nothing.
    std::string text =
        "<socks>\n"
        "turn_off\n"
        "sock_start 0\n"
        "move_angle 450\n"
        "mid_range_inner 3\n"
        "mid_range_outer 2\n"
        "cam_look_ratio 1.5\n"
        "cam_look_ratio_y -1\n"
        "campos_seek -4\n"
        "ignore_socks 1 127 128 300 -2 4294967298 99999999999999999999\n"
        "name front\n"
        "mid_force xz\n"
        "set_misc_1\n"
        "cam_offset 1 2 3\n"
        "cam_y_offset 7\n"
        "offset_blend_ratio 0.5\n"
        "GAME side_view\n"
        "obj crate barrel nowhere\n";
    // Seventeen partners with SIDE at even numbers and END at odd ones, so that the list runs full
    // and the stored kinds can be told apart.
    for (int32_t i = 0; i < 17; ++i)
        text += "blend " + std::to_string(i) + (i % 2 ? " END\n" : " SIDE\n");
    text +=
        "blend 3 MIDDLE\n"
        "CamCutPlayerReset 1 first\n"
        "CamCutPlayerReset 2 second\n"
        "CamCutPlayerReset 3 third\n"
        "sock_end\n"
        "circuit\n"
        "sock_start 200\n"
        "circuit\n"
        "sock_end\n"
        "sock_start 4294967296\n"
        "circuit\n"
        "sock_end\n"
        "sock_start 2\n"
        "blend 200 SIDE\n"
        "blend -1 END\n"
        "blend 127 END\n"
        "cam_rail_offset 2.5\n"
        "cam_behind_setting 0.25 0.5 0.75\n"
        "sock_end\n"
        "sock_start 3\n"
        "cam_arena_offset 6\n"
        "sock_end\n"
        "sock_start 1\n"
        "name much_too_long_name\n"
        "mid_force xyz\n"
        "mid_range_inner 1\n"
        "mid_range_outer 4\n"
        "circuit\n"
        "GAME one_player_only two_player_only\n"
        "sock_end\n"
        "</socks>\n";
    // The section asks for crate, barrel and nowhere; the last is not among the scene's objects.
    QoSceneSpecialEntry entries[2] = {{nullptr, "crate"}, {nullptr, "barrel"}};
    QoScene objects{};
    objects.specials = entries;
    objects.specialCount = 2;
    // Room for one handle only.
    QoHSpecial room[2] = {};
    uintptr_t cursor = reinterpret_cast<uintptr_t>(&room[0]);
    const uintptr_t end = cursor + sizeof(QoHSpecial);

    // Six blocks are opened and four counted: 0, 2, 3 and 1. The blocks for 200 and 4294967296
    // name no sock.
    EXPECT_EQ(Socks_ReadSection(set.get(), text.c_str(), &cursor, end, &objects), 4);
    const Sock& s = set->records[0];
    // 450 degrees is one full turn and 90 more, and 90 of 360 is 16384 of 65536.
    EXPECT_EQ(s.moveAngle, 16384);
    EXPECT_TRUE(s.flags & kSockMoveAngle);
    EXPECT_EQ(s.midRangeOuter, 3.0f) << "below the inner range: the inner range";
    // The ratios are held between 0 and 1: 1.5 becomes 1 and -1 becomes 0. The line for y comes
    // later and replaces only entries 1 and 3.
    EXPECT_EQ(s.lookRatio[0], 1.0f);
    EXPECT_EQ(s.lookRatio[1], 0.0f);
    EXPECT_EQ(s.lookRatio[2], 1.0f);
    EXPECT_EQ(s.lookRatio[3], 0.0f);
    // The sign of a seek value is dropped.
    EXPECT_EQ(s.camPosSeek, 4.0f);
    EXPECT_TRUE(Socks_IsIgnored(&s, 1));
    EXPECT_TRUE(Socks_IsIgnored(&s, 127));
    // 4294967298 is 2 more than 32 bits can count, so a careless conversion would ignore sock 2.
    // The whole range is checked to show that none of the bad numbers ends up on another sock.
    for (int32_t i = 0; i < kSockMax; ++i)
        EXPECT_EQ(Socks_IsIgnored(&s, i), i == 1 || i == 127) << "long numbers never wrap: " << i;
    EXPECT_STREQ(s.name, "front");
    EXPECT_TRUE(s.flags & kSockMidForceXZ);
    EXPECT_TRUE(s.flags & kSockMisc1);
    EXPECT_FALSE(s.flags & kSockTurnedOff) << "lines outside a block are ignored";
    EXPECT_EQ(s.circuit, 0);
    EXPECT_EQ(s.camOffset[0], 1.0f);
    // Lines apply in order: cam_offset stored 1 2 3, then cam_y_offset replaced the 2.
    EXPECT_EQ(s.camOffset[1], 7.0f);
    EXPECT_EQ(s.camOffset[2], 3.0f);
    EXPECT_EQ(s.offsetBlendRatio[2], 0.5f);
    EXPECT_EQ(s.sideView, kSockSideView);
    // Crate takes the only place. What does not fit is left out, and the sock keeps the handles it
    // has.
    EXPECT_EQ(s.objectCount, 1) << "the second handle does not fit";
    EXPECT_EQ(s.objects, &room[0]);
    // The handles lie in the caller's buffer and the sock only points at them, so that memory has
    // to last as long as the set.
    EXPECT_EQ(cursor, reinterpret_cast<uintptr_t>(&room[1]));
    EXPECT_EQ(s.blendCount, kSockBlendMax);
    EXPECT_EQ(s.blends[1].kind, 1);
    EXPECT_EQ(s.blends[2].kind, 0);
    // A full list keeps its first entries and drops later lines.
    EXPECT_EQ(s.cutResetCount, kSockCutResetMax);
    EXPECT_STREQ(s.cutResets[1].name, "second");

    const Sock& t = set->records[1];
    EXPECT_STREQ(t.name, "01") << "a name of 16 characters or more is ignored";
    // "xyz" is not taken as "xz" with something added.
    EXPECT_FALSE(t.flags & kSockMidForceXZ);
    EXPECT_EQ(t.midRangeOuter, 4.0f);
    EXPECT_EQ(t.circuit, 1);
    // two_player_only on the same line is not read; a second setting needs a GAME line of its own.
    EXPECT_EQ(t.sideView, 0x1) << "one word per GAME line";
    EXPECT_EQ(set->records[0].circuit, 0) << "4294967296 is no sock (it does not wrap to 0)";

    const Sock& u = set->records[2];
    // 200 is above the range and -1 below it; 127 is the highest number accepted, even though the
    // scene has no such sock.
    ASSERT_EQ(u.blendCount, 1) << "blends to no sock are ignored";
    EXPECT_EQ(u.blends[0].sock, 127);
    EXPECT_EQ(u.blends[0].kind, 1);
    EXPECT_EQ(u.railOffset, 2.5f);
    EXPECT_TRUE(u.flags & kSockBehindSetting);
    EXPECT_EQ(u.lateralRatio, 0.25f);
    EXPECT_EQ(u.verticalRatio, 0.5f);
    EXPECT_EQ(u.secondLateralRatio, 0.75f);
    // Sock 3 has no b path and is not valid, yet its settings are stored. Configuring a sock does
    // not make it valid.
    EXPECT_EQ(set->records[3].railOffset, 6.0f) << "the arena offset is the rail offset";

    // A text without the section and a missing set both count as no blocks read, not as an error
    // of their own.
    EXPECT_EQ(Socks_ReadSection(set.get(), "no section here\n", &cursor, end, &objects), 0);
    EXPECT_EQ(Socks_ReadSection(nullptr, text.c_str(), &cursor, end, &objects), 0);
}

TEST_F(SockTableTest, MoveAnglesWrapAtAFullTurn) {
    const struct {
        const char* value;
        uint16_t angle;
    } cases[] = {{"0", 0}, {"90", 16384}, {"450", 16384}, {"180", 32768}, {"720", 0}};
    for (const auto& c : cases) {
        const std::string text =
            std::string("<socks>\nsock_start 2\nmove_angle ") + c.value + "\nsock_end\n</socks>\n";
        // No buffer and no objects are needed as long as the section has no obj line.
        Socks_ReadSection(set.get(), text.c_str(), nullptr, 0, nullptr);
        EXPECT_EQ(set->records[2].moveAngle, c.angle) << c.value;
    }
    // A number too long for a float is infinite: the line is ignored.
    for (const char* sign : {"", "-"}) {
        Sock& s = set->records[2];
        // A value that no case above produces, so an ignored line can be told from one that stored
        // 0.
        s.moveAngle = 123;
        // The cases above set this flag on the same sock, so it has to be cleared before the check
        // below means anything. The cast is there because ~ works on an int.
        s.flags &= static_cast<uint16_t>(~kSockMoveAngle);
        // Fifty nines are about 1e50, far above the largest float of about 3.4e38. The sign is
        // tried both ways because negative infinity has to be refused as well.
        const std::string text = std::string("<socks>\nsock_start 2\nmove_angle ") + sign +
                                 std::string(50, '9') + "\nsock_end\n</socks>\n";
        Socks_ReadSection(set.get(), text.c_str(), nullptr, 0, nullptr);
        EXPECT_EQ(s.moveAngle, 123) << sign;
        EXPECT_FALSE(s.flags & kSockMoveAngle) << sign;
    }
}

}  // namespace
