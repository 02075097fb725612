// The mini-cutscene gizmo kind: its section (round trip, the old forms and
// records of more than 32 shots), its outputs, the shots it queues and its
// play state against the camera's mode.
#include "game/gizmokinds/scenes/GizmoMiniCut.h"
#include "davade/qofile/qobinfile.h"
#include "game/flow/CamShots.h"
#include "game/flow/GameCamera.h"
#include "game/gizmos/GizStream.h"
#include "game/gizmos/gizmomanager.h"
#include "scenes_support.h"

#include <cstring>

namespace {

// Fixture for the mini-cutscene tests: they build gizmos by hand or from bytes, then drive the
// shot queue through CamShot_Update and the gizmo's state through the manager's PostUpdate, with
// the test itself playing the camera's part.
struct GizmoMiniCutTest : ScenesTest {
    // The cut request and the camera mode are globals that the tests write directly. A mode left
    // at CAM_CUT would make the next test's SetActive(1) wait instead of start, so both are put
    // back here.
    void TearDown() override {
        GameCam_CutRequest = GameCamCut{};
        GameCam_Main.mode = CAM_NONE;
        ScenesTest::TearDown();
    }
    GizmoMiniCutManager* Cuts() const {
        return dynamic_cast<GizmoMiniCutManager*>(Manager(kScenesMiniCut));
    }
    // Fills the shots directly, without LoadData, so shots must fit the gizmo's array. Shot i
    // looks at x = i and only shot 0 has a zero hold. Add(0) gives a gizmo without shots for
    // LoadData to fill.
    GizmoMiniCut* Add(int32_t shots) {
        const QoVec at = {1.0f, 0.0f, 2.0f};
        auto* g = static_cast<GizmoMiniCut*>(Cuts()->AddGizmo(&world, &at, 0, 0));
        if (!g)
            return nullptr;
        std::strcpy(g->name, "look");
        for (int32_t i = 0; i < shots; ++i) {
            MiniCutShot& s = g->shots[i];
            s.fallback = {float(i), 0.0f, 0.0f};
            s.distance = 3.0f;
            // A full turn is 0x10000, so each shot is an eighth further round: shot 2 gets 0x4000,
            // a quarter turn, which the round trip checks.
            s.angleY = uint16_t(i * 0x2000);
            s.lead = -1.0f;
            s.hold = i == 0 ? 0.0f : 1.0f;
        }
        g->shotCount = shots;
        return g;
    }
    // One shot record of the section, as the kind writes it.
    static void WriteShot(const char* name, float x) {
        // The name is a length byte followed by its characters, with no terminator. The order of
        // the writes from here on is the record's layout and has to match what LoadData reads.
        GizWrite_UChar(uint8_t(std::strlen(name)));
        GizWrite_Bytes(name, int32_t(std::strlen(name)));
        const QoVec p = {x, 0.0f, 0.0f};
        GizWrite_Vec3(&p);
        GizWrite_Float(2.0f);
        GizWrite_Short(1);
        GizWrite_Short(2);
        // The third short comes back as angleZ. The three values differ, so a read shifted by one
        // angle would not give 3.
        GizWrite_Short(3);
        GizWrite_Float(0.5f);
        GizWrite_Float(1.5f);
    }
};

TEST_F(GizmoMiniCutTest, TheSectionRoundTripsSoASavedLevelKeepsItsShots) {
    GizmoMiniCut* g = Add(3);
    g->options = 1;
    g->timing[1] = 4.0f;
    std::strcpy(g->shots[1].name, "crate1");
    const std::vector<uint8_t> bytes = Scenes_Write([&] { EXPECT_EQ(g->SaveData(nullptr), 1); });
    // The second gizmo starts without shots, so the count of 3, the name "crate1" and the angles
    // can only come out of the bytes.
    GizmoMiniCut* back = Add(0);
    EXPECT_EQ(Scenes_Read(bytes, [&] { return back->LoadData(&world, 3); }), 1);
    EXPECT_STREQ(back->name, "look");
    EXPECT_EQ(back->options, 1);
    EXPECT_EQ(back->timing[1], 4.0f);
    ASSERT_EQ(back->shotCount, 3);
    EXPECT_STREQ(back->shots[1].name, "crate1");
    EXPECT_EQ(back->shots[2].angleY, 0x4000);
    EXPECT_EQ(back->shots[2].hold, 1.0f);
    EXPECT_EQ(back->shots[1].fallback.x, 1.0f);
}

TEST_F(GizmoMiniCutTest, OldFormsAndOverlongRecordsAreReadToTheirEnd) {
    // LoadData answers 1 for version 3 and 0 for the older forms, although those are filled in as
    // well. The shots kept are the smaller of the number written and 32.
    struct Case {
        int32_t version;
        int32_t shots;
        int32_t answer;
        int32_t kept;
    } cases[] = {{3, 2, 1, 2}, {2, 2, 0, 2}, {1, 1, 0, 1}, {3, 40, 1, 32}};
    for (const Case& c : cases) {
        const std::vector<uint8_t> bytes = Scenes_Write([&] {
            // The head of the record grew at both ends: version 3 puts an int before the name,
            // version 2 brought the options byte after it, and version 1 has neither.
            if (c.version == 3)
                GizWrite_Int(77);
            GizWrite_UChar(4);
            GizWrite_Bytes("cut1", 4);
            if (c.version >= 2)
                GizWrite_UChar(0x3);  // only bit 0 is kept
            for (int32_t i = 0; i < kMiniCutTimingValues; ++i)
                GizWrite_Float(float(i));
            GizWrite_UChar(uint8_t(c.shots));
            for (int32_t i = 0; i < c.shots; ++i)
                WriteShot("s", float(i));
            // A marker right behind the record. With 40 shots written and 32 kept, a reader that
            // stopped after the last kept one would next meet the name length of shot 32, which is
            // 1, and not 0xEE.
            GizWrite_UChar(0xEE);
        });
        GizmoMiniCut* g = Add(0);
        int32_t next = -1;
        EXPECT_EQ(Scenes_Read(bytes,
                              [&] {
                                  const int32_t r = g->LoadData(&world, c.version);
                                  next = BinFileReadByte();
                                  return r;
                              }),
                  c.answer)
            << c.version << " " << c.shots;
        EXPECT_EQ(next, 0xEE) << "every shot was read past: " << c.shots;
        EXPECT_STREQ(g->name, "cut1");
        // The byte 0x3 is cut down to 1. Version 1 has no options byte, so there the value stays
        // 0.
        EXPECT_EQ(g->options, c.version >= 2 ? 1 : 0);
        EXPECT_EQ(g->shotCount, c.kept);
        // The last kept shot is still the one written at that place: for 40 shots, index 31 with x
        // = 31.
        EXPECT_EQ(g->shots[c.kept - 1].fallback.x, float(c.kept - 1));
        EXPECT_EQ(g->shots[0].angleZ, 3);
    }
}

TEST_F(GizmoMiniCutTest, OutputsFollowThePlayState) {
    GizmoMiniCut* g = Add(1);
    struct Case {
        uint8_t state;
        int32_t played, playing;
    } cases[] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 1}, {4, 1, 1}};
    for (const Case& c : cases) {
        // The state is set by hand, so the outputs are checked without a camera or a queue. Played
        // is on only in state 4 and Playing only in state 3; the states before that give neither.
        g->state = c.state;
        EXPECT_EQ(g->GetOutput(0, 0), c.played) << int(c.state);
        EXPECT_EQ(g->GetOutput(1, 0), c.playing) << int(c.state);
    }
    EXPECT_STREQ(g->GetOutputName(0), "Played");
    EXPECT_STREQ(g->GetOutputName(1), "Playing");
    EXPECT_STREQ(g->GetOutputName(5), "Unknown!");
    // An index past the two outputs reads as 0, just as its name falls back to "Unknown!".
    EXPECT_EQ(g->GetOutput(5, 0), 0);
}

TEST_F(GizmoMiniCutTest, PlayingQueuesEveryShotWithItsFlags) {
    GizmoMiniCut* g = Add(3);
    // The other shots keep a lead of -1. Zero already counts as a lead, so this shot is expected
    // to carry kCamShotLead.
    g->shots[2].lead = 0.0f;
    g->options = 1;
    g->SetActive(1);
    EXPECT_EQ(g->state, kMiniCutStarted);
    // All three shots are queued at once by SetActive; nothing has reached the camera yet.
    EXPECT_EQ(CamShot_Pending(), 3);
    // The shots reach the cut one by one: the next only once the last ended.
    const uint32_t flags[3] = {655u, 143u | kCamShotHold,
                               143u | kCamShotLast | kCamShotLead | kCamShotHold};
    for (int32_t i = 0; i < 3; ++i) {
        CamShot_Update();
        ASSERT_NE(CamShot_Current(), nullptr);
        EXPECT_EQ(CamShot_Current()->flags, flags[i]) << i;
        EXPECT_EQ(CamShot_Current()->key, 255);
        EXPECT_EQ(CamShot_Current()->kind, 2);
        EXPECT_EQ(CamShot_Current()->restore, 1);
        // These shots have no name set, so the fallback point is what they look at and the
        // request's target x equals i.
        const QoVec expected = MiniCut_CameraPoint(g->shots[i], g->shots[i].fallback);
        EXPECT_FLOAT_EQ(GameCam_CutRequest.eye.x, expected.x) << i;
        EXPECT_FLOAT_EQ(GameCam_CutRequest.target.x, float(i)) << i;
        // The first update handed shot i to the cut request. This one finds the request still
        // active and must not feed another, so the count stays at i + 1.
        CamShot_Update();
        EXPECT_EQ(CamShot_Fed(), i + 1) << "a running cut holds the next shot";
        // Stands in for the camera ending the cut; without it the next pass would find the same
        // shot still current.
        GameCam_CutRequest.active = 0;
    }
    // Straight behind at distance 3, turned a quarter about Y: +x.
    MiniCutShot s{};
    s.distance = 3.0f;
    s.angleY = 0x4000;
    // The point looked at is (1, 1, 1); 3 units along +x give x = 1 + 3 = 4, while y and z stay 1.
    const QoVec p = MiniCut_CameraPoint(s, {1.0f, 1.0f, 1.0f});
    EXPECT_NEAR(p.x, 4.0f, 1e-5f);
    EXPECT_NEAR(p.y, 1.0f, 1e-5f);
    EXPECT_NEAR(p.z, 1.0f, 1e-5f);
}

TEST_F(GizmoMiniCutTest, ASequenceWaitsForABusyCameraAndStepsThroughItsStates) {
    GizmoMiniCut* g = Add(1);
    GameCam_Main.mode = CAM_CUT;  // another sequence has the camera
    g->SetActive(1);
    EXPECT_EQ(g->state, kMiniCutWaiting);
    EXPECT_EQ(CamShot_Pending(), 0);
    Cuts()->PostUpdate(&world, 0.1f);
    EXPECT_EQ(g->state, kMiniCutWaiting);
    // Freeing the camera is enough: the waiting gizmo starts from PostUpdate, without a second
    // SetActive.
    GameCam_Main.mode = CAM_DEFAULT;
    Cuts()->PostUpdate(&world, 0.1f);
    EXPECT_EQ(g->state, kMiniCutStarted);
    Cuts()->PostUpdate(&world, 0.1f);  // its shots wait: the camera is taken
    EXPECT_EQ(g->state, kMiniCutCameraTaken);
    // Hands the one queued shot to the cut, so that clearing the request leaves neither a pending
    // nor a running shot and the next PostUpdate can end the sequence.
    CamShot_Update();
    GameCam_CutRequest.active = 0;  // the shot ended
    Cuts()->PostUpdate(&world, 0.1f);
    EXPECT_EQ(g->state, kMiniCutPlayed);
    // The block byte holds a new play; switching on again plays again.
    MiniCut_BlockByte = 1;
    // With the byte set, the played gizmo falls back to idle and starts nothing; it takes another
    // SetActive(1) after the byte is cleared to play again.
    g->SetActive(1);
    EXPECT_EQ(g->state, kMiniCutIdle);
    // This also restores the global for later tests, since the fixture's TearDown does not write
    // it.
    MiniCut_BlockByte = 0;
    g->SetActive(1);
    EXPECT_EQ(g->state, kMiniCutStarted);
    // Switching off does nothing; the active bit is the gizmo's own.
    g->SetActive(0);
    EXPECT_EQ(g->state, kMiniCutStarted);
    EXPECT_NE(g->flags & kGizmoActive, 0);
}

}  // namespace
