// The camera, cut-scene, sock and hint actions on the kit's level. The AI
// system holds the locators "pit" (6, -1, 4) and "perch" (0, 5, 0) facing a
// quarter turn; the game camera stands at (1, 2, 3).
#include "game/aiactions/CameraActions.h"

#include "game/aiactions/tests/AIActionKit.h"

#include "davade/qocore/qoseams.h"
#include "davade/qofile/qogametext.h"
#include "dovidaz/ai/Locators.h"
#include "dovidaz/charsys/CutsceneInst.h"
#include "game/characters/gameobject.h"
#include "game/cutscenes/CutsceneList.h"
#include "game/flow/CamShots.h"
#include "game/flow/GameCamera.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/LAGizmoKindSeams.h"
#include "game/hud/HintSeams.h"
#include "game/hud/HintSystem.h"
#include "game/levels/CamPaths.h"
#include "game/levels/GameCamExtras.h"
#include "game/levels/SockTable.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Runs the camera, subtitle, sock, hint and cut-scene actions by name and reads the requests and
// records they leave in globals such as GameCam_CutRequest, GameCam_Main, CameraActions_LastShot
// and CamScript_Record. SetUp clears the camera and hint state, then builds the locators, a
// character, the camera script and a local world for the actions to work on. Within a test that
// state carries over from one action to the next, and many expectations depend on it. Points that
// went through angle maths are compared within kCamNear.
constexpr float kCamNear = 1e-3f;

// The globals and the AI system hold plain pointers into these members, so the locators, the
// arena, the sock set and the world must stay in place for the whole test.
class CameraActionsTest : public AIActionKit {
protected:
    void SetUp() override {
        AIActionKit::SetUp();
        // The state is cleared here as well as in TearDown, so a test does not depend on what ran
        // before it in the same process.
        ResetCamera();
        Locator("pit", {6, -1, 4}, 0);
        Locator("perch", {0, 5, 0}, 0x4000);
        // Both locators must be in the vector by now: a later push_back could move the array and
        // leave the system with an old address.
        sys.locators = locators.data();
        sys.locatorCount = int32_t(locators.size());
        // 0x4000 is 16384, a quarter of the 65536 steps in a full turn. The follow test adds its
        // relative angle to this heading.
        Char(0, 0, {10, 0, 10})->targetHeading = 0x4000;
        GameCam_Main.eye = {1, 2, 3};
        scriptArena.resize(sizeof(CamScript) + 64);
        // The address is taken after the resize, which may move the bytes. CamScript_Create gets
        // the cursor by address and the arena's end as its limit; if it gives null, the ASSERT
        // fails SetUp and the test body does not run.
        uintptr_t cursor = reinterpret_cast<uintptr_t>(scriptArena.data());
        ASSERT_NE(CamScript_Create(&cursor, cursor + scriptArena.size()), nullptr);
        world.sockSet = socks.get();
        WorldInfo_Current = &world;
    }
    void TearDown() override {
        // The world is a member of the fixture, so the global pointer to it is dropped before the
        // fixture is destroyed.
        WorldInfo_Current = nullptr;
        ResetCamera();
        AIActionKit::TearDown();
    }
    static void ResetCamera() {
        GameCam_Main = GameCamera{};
        GameCam_CutRequest = GameCamCut{};
        GameCamExtrasResetForTests();
        CamPathsResetForTests();
        CameraActionsResetForTests();
        HintSeamsResetForTests();
        HintSystemResetForTests();
    }
    void Locator(const char* name, QoVec at, int32_t yaw) {
        AILOCATOR l{};
        AIRecordName_Set(l.fixedName, name);
        l.position = at;
        l.yaw = yaw;
        locators.push_back(l);
    }
    // The index follows the order of creation in SetUp: 0 is "pit", 1 is "perch".
    const AILOCATOR& Loc(int32_t i) const { return locators[size_t(i)]; }
    GameObject* Own() { return &chars[0]; }
    const GameCamCut& Cut() const { return GameCam_CutRequest; }

    std::vector<AILOCATOR> locators;
    std::vector<uint8_t> scriptArena;
    std::unique_ptr<SockSet> socks = std::make_unique<SockSet>();
    WorldInfo world{};
};

void ExpectVec(const QoVec& v, QoVec want) {
    EXPECT_NEAR(v.x, want.x, kCamNear);
    EXPECT_NEAR(v.y, want.y, kCamNear);
    EXPECT_NEAR(v.z, want.z, kCamNear);
}

// Whole degrees first, then 65536 / 360, into a 16-bit angle.
TEST(CameraActionsAngle, TruncatesToWholeDegreesThenToASixteenBitAngle) {
    struct Case {
        float degrees;
        bool negate;
        int32_t angle;
    };
    // 10 degrees times 65536 / 360 is 1820.4, cut to 1820. 10.9 first drops to 10 and gives the
    // same, and -0.9 drops to 0. 180 degrees is 32768, which wraps to -32768 in 16 bits, and 360
    // wraps to 0. NaN and 1e30 fit no integer, and both must give 0.
    const Case cases[] = {
        {10.0f, true, -1820},    {10.9f, false, 1820}, {90.0f, false, 16384},     {-0.9f, false, 0},
        {180.0f, false, -32768}, {360.0f, false, 0},   {std::nanf(""), false, 0}, {1e30f, false, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CameraActions_Angle(c.degrees, c.negate), c.angle) << c.degrees;
}

TEST_F(CameraActionsTest, ACutWithoutWordsOrWithAMissingTargetMakesNoCut) {
    // The action finishes in its first update even when it makes no cut, so the script goes on to
    // its next line.
    EXPECT_EQ(Run("CameraCut", {}, nullptr), 1);
    EXPECT_FALSE(Cut().active);
    // The locator decides even when the point words are given too.
    EXPECT_EQ(Run("CameraCut", {"tgt_locator=nowhere", "tgtpos_x=1", "tgtpos_y=2", "tgtpos_z=3"},
                  nullptr),
              1);
    EXPECT_FALSE(Cut().active);
    // Two of the three point words are no point; nor is "myself" without a
    // character of the script's own.
    Run("CameraCut", {"tgtpos_x=1", "tgtpos_y=2"}, nullptr);
    Run("CameraCut", {"tgt_character=myself"}, nullptr);
    EXPECT_FALSE(Cut().active);
}

TEST_F(CameraActionsTest, TheCameraOrbitsThePitAtTheRangeAndAngles) {
    Run("CameraCut", {"tgtpos_x=6", "tgtpos_y=-1", "tgtpos_z=4", "roty=90", "range=5"}, nullptr);
    ASSERT_TRUE(Cut().active);
    ExpectVec(Cut().target, {6, -1, 4});
    ExpectVec(Cut().eye, {11, -1, 4});  // (0, 0, 5) a quarter turn about y: +x
    // Without "end_time=" a cut ends at 30.
    EXPECT_EQ(Cut().end, 30.0f);
    EXPECT_EQ(Cut().followed[0], nullptr);
    // A positive "rotx=" lifts the camera over the target.
    Run("CameraCut", {"tgt_locator=pit", "rotx=30", "range=2", "end_time=2", "no_borders"},
        nullptr);
    // At range 2 an angle of 30 degrees lifts the eye by 2 * sin 30 = 1, from the pit's y of -1 to
    // about 0. The bound of -0.1 leaves room for rounding but fails if the sign is turned round.
    EXPECT_GT(Cut().eye.y, -1.0f + 0.9f);
    EXPECT_EQ(Cut().end, 2.0f);
    EXPECT_EQ(Cut().borders, 0);
}

TEST_F(CameraActionsTest, TheCameraPointComesFromTheCurrentViewThePointWordsOrALocator) {
    struct Case {
        std::vector<const char*> words;
        QoVec eye;
    };
    // The first eye is the game camera's (1, 2, 3) with 1 added to y. The last is the plain orbit:
    // with no angles the camera sits 3 along +z from the pit, so z is 4 + 3 = 7.
    const Case cases[] = {
        // The current view plus the offset.
        {{"tgt_locator=pit", "use_current_campos", "dcampos_y=1"}, {1, 3, 3}},
        // The three point words as they stand (no offset).
        {{"tgt_locator=pit", "campos_x=7", "campos_y=8", "campos_z=9", "dcampos_x=1"}, {7, 8, 9}},
        // Two point words are no point: the camera locator takes it.
        {{"tgt_locator=pit", "campos_x=7", "campos_y=8", "cam_locator=perch"}, {0, 5, 0}},
        // A camera locator that is not found falls back to the orbit.
        {{"tgt_locator=pit", "cam_locator=nowhere", "range=3"}, {6, -1, 7}},
    };
    for (const Case& c : cases) {
        // The request is cleared for each case, so an active cut can only come from the call
        // below.
        GameCam_CutRequest = {};
        std::vector<char*> words;
        // The action takes writable char pointers while the words are string literals, so the cast
        // holds only as long as the action does not write to them.
        for (const char* w : c.words)
            words.push_back(const_cast<char*>(w));
        AIAction_CameraCut(&sys, Instance(nullptr), nullptr, words.data(), int32_t(words.size()), 1,
                           kDt);
        // The first word is the same in every case, so the second one labels a failure; a new case
        // needs at least two words.
        ASSERT_TRUE(Cut().active) << c.words[1];
        ExpectVec(Cut().eye, c.eye);
    }
}

TEST_F(CameraActionsTest, FollowTgtFollowsALiveCharacterAndAFixedCopyOfAPoint) {
    Run("CameraCut", {"tgt_character=myself", "FollowTgt", "relative_yrot=-90", "range=1"}, Own());
    ASSERT_TRUE(Cut().active);
    // The cut keeps the address of the character's position, not its value, so the target moves
    // along with the character.
    EXPECT_EQ(Cut().followed[0], &Own()->pos);
    EXPECT_TRUE(Cut().followTarget);
    // Its target yaw (a quarter) plus the relative quarter (negated): a half
    // turn, the camera 1 behind it along -z.
    ExpectVec(Cut().eye, {10, 0, 9});
    Run("CameraCut", {"tgtpos_x=1", "tgtpos_y=2", "tgtpos_z=3", "FollowTgt"}, nullptr);
    // A point given in words belongs to no object that could be followed, so the cut points at a
    // global copy of it instead.
    EXPECT_EQ(Cut().followed[0], &CameraActions_FollowCopy);
    ExpectVec(CameraActions_FollowCopy, {1, 2, 3});
}

TEST_F(CameraActionsTest, EndTimesAndResetAnywhereEndsTheRunningCut) {
    Run("CameraCut",
        {"tgt_locator=pit", "end_time=infinite", "start_time=1", "blend_in_time=0.5",
         "blend_out_time=0.25"},
        nullptr);
    // The word "infinite" is stored as the very large time 1e9, so the end remains an ordinary
    // number to compare with.
    EXPECT_EQ(Cut().end, 1e9f);
    EXPECT_EQ(Cut().start, 1.0f);
    EXPECT_EQ(Cut().blendIn, 0.5f);
    EXPECT_EQ(Cut().blendOut, 0.25f);
    // The words before "Reset" count for nothing either.
    Run("CameraCut", {"tgt_locator=perch", "Reset"}, nullptr);
    // The target is still the pit of the first cut, not "perch", which shows that "Reset" acts on
    // the running cut. The blend-out goes from 0.25 to 0, so the cut ends without a blend.
    EXPECT_TRUE(Cut().endNow);
    ExpectVec(Cut().target, {6, -1, 4});
    EXPECT_EQ(Cut().blendOut, 0.0f);
}

TEST_F(CameraActionsTest, TheDynamicShotWithoutWordsHasItsDefaults) {
    Run("DynamicCameraCut", {}, nullptr);
    const DynamicCameraShotRecord& s = CameraActions_LastShot;
    EXPECT_EQ(s.shots, 1);
    EXPECT_EQ(s.flags, 0u);
    EXPECT_EQ(s.target, nullptr);
    // With no words for a camera point, its x is left at 1e9, the same large number that the end
    // time has by default.
    EXPECT_EQ(s.camera.x, 1e9f);
    EXPECT_EQ(s.mode, 0);
    EXPECT_EQ(s.interpolation, -1);
    EXPECT_EQ(s.maxTime, 30.0f);
    EXPECT_EQ(s.end, 1e9f);
    EXPECT_EQ(s.borders, 1);
    EXPECT_EQ(s.range, 1.0f);
}

TEST_F(CameraActionsTest, TheDynamicShotsWordsSetItsFlagsAnglesAndMode) {
    Run("DynamicCameraCut",
        {"tgt_locator=pit", "tgtpos_x=0", "tgtpos_y=0", "tgtpos_z=0", "range=5", "rotx=10",
         "roty=10.9", "start_time=1", "hold_time=2", "MODE=FOLLOW", "slowfastslow"},
        nullptr);
    const DynamicCameraShotRecord& s = CameraActions_LastShot;
    // The flags are compared as a whole, so a bit too many fails just as a missing one does.
    EXPECT_EQ(s.flags, 0x1u | 0x2 | 0x4 | 0x80 | 0x200 | 0x1000);
    // "rotx=" is negated and "roty=" is not: 10 gives -1820, while 10.9 is cut to 10 degrees and
    // gives +1820.
    EXPECT_EQ(s.angles[0], -1820);
    EXPECT_EQ(s.angles[1], 1820);
    EXPECT_EQ(s.target, &Loc(0).position);  // the locator wins over the point
    // Only the distance from the pit is checked, not the direction. The pit's y is -1, hence the +
    // 1.
    EXPECT_NEAR(std::hypot(s.camera.x - 6, s.camera.y + 1, s.camera.z - 4), 5.0f, kCamNear);
    EXPECT_EQ(s.mode, 0);
    EXPECT_EQ(s.interpolation, 2);
    // Placed at the point words plus the offset: default mode 1, flag 0x100;
    // "mode=static" wins over any default.
    Run("DynamicCameraCut",
        {"tgt_character=Guard", "campos_x=1", "campos_y=1", "campos_z=1", "dcampos_z=2"}, nullptr);
    EXPECT_EQ(CameraActions_LastShot.mode, 1);
    EXPECT_TRUE(CameraActions_LastShot.flags & 0x100);
    EXPECT_EQ(CameraActions_LastShot.target, &Own()->pos);
    // The offset is added to the point words here, so z is 1 + 2 = 3; CameraCut takes its point
    // words without it.
    ExpectVec(CameraActions_LastShot.camera, {1, 1, 3});
    Run("DynamicCameraCut", {"tgt_locator=nowhere", "mode=static"}, nullptr);
    // Unlike CameraCut, the dynamic shot is made even when its target is not found; it just has no
    // target.
    EXPECT_EQ(CameraActions_LastShot.target, nullptr);
    EXPECT_EQ(CameraActions_LastShot.mode, 1);
}

TEST_F(CameraActionsTest, ASubtitleNeedsATextIdAndTakesTheShotsClock) {
    CamScript* r = CamScript_Record;
    // The clock is set to 5 to tell the two kinds of time apart: "relative_start_time=1" becomes 5
    // + 1 = 6, while "end_time=9" is taken as it stands.
    r->totalTime = 5.0f;
    Run("DynamicCameraCut_AddSubtitle", {"relative_start_time=1", "end_time=9"}, nullptr);
    // The times alone add nothing, because there is no "text_id=" to say what to show.
    EXPECT_EQ(r->subtitleCount, 0);
    Run("DynamicCameraCut_AddSubtitle",
        {"text_id=12", "relative_start_time=1", "end_time=9", "r=300", "a=-4", "align=LEFT",
         "scale=0.5"},
        nullptr);
    ASSERT_EQ(r->subtitleCount, 1);
    const CamScriptSubtitle& s = r->subtitles[0];
    EXPECT_EQ(s.textId, 12);
    EXPECT_EQ(s.start, 6.0f);
    EXPECT_EQ(s.end, 9.0f);
    // Colour parts are clamped to 0 to 255: 300 becomes 255 and -4 becomes 0.
    EXPECT_EQ(s.colour[0], 255);
    EXPECT_EQ(s.colour[3], 0);
    EXPECT_EQ(s.printFlags, 2u);
    // The scale is stored as a whole number, 0.5 becoming 64.
    EXPECT_EQ(s.scale, 64);
    // Ids outside the text table read its out-of-range text, never past it;
    // a label the table lacks gives text 2.
    Run("DynamicCameraCut_AddSubtitle", {"text_id=30000"}, nullptr);
    // The label takes precedence over the id, so even when it is not found the result is text 2
    // and not text 3.
    Run("DynamicCameraCut_AddSubtitle", {"text_id=3", "text=NO_SUCH_LABEL"}, nullptr);
    ASSERT_EQ(r->subtitleCount, 3);
    EXPECT_STREQ(r->subtitles[1].text, kZuboapiTextInvalidId);
    EXPECT_STREQ(r->subtitles[2].text, g_zuboapiText.GetText(2));
}

TEST_F(CameraActionsTest, TheSubtitlesClockRunsWithoutAShotAndTheyGoWhenEnded) {
    CamScript* r = CamScript_Record;
    Run("DynamicCameraCut_AddSubtitle", {"text_id=3", "end_time=0.5"}, nullptr);
    CamScript_TickSubtitles(0.25f);
    EXPECT_EQ(r->subtitleCount, 1);
    EXPECT_GT(CamScript_SubtitleAlpha(&r->subtitles[0], r->totalTime), 0.0f);
    // The clock reaches 0.25 + 0.5 = 0.75, past the end of 0.5, so the subtitle is removed. With
    // none left and no shot running, the clock goes back to 0.
    CamScript_TickSubtitles(0.5f);
    EXPECT_EQ(r->subtitleCount, 0);
    EXPECT_EQ(r->totalTime, 0.0f);
}

TEST_F(CameraActionsTest, EndCameraCutRetimesARunningShotOnly) {
    CamScript* r = CamScript_Record;
    Run("EndCameraCut", {"end_time=0"}, nullptr);
    EXPECT_EQ(r->duration, 0.0f);  // no shot runs
    // The hold command gives the script a running shot, which EndCameraCut needs before it will
    // change the duration.
    ASSERT_EQ(CamScript_AddCommand(kCamCmdHold, CamScriptArg::Float(9.0f)), 1);
    r->totalTime = 2.0f;
    Run("EndCameraCut", {"end_time=0", "blend_out_time=0.75"}, nullptr);
    // The end time counts from the current clock of 2: "end_time=0" makes the duration 2 + 0, so
    // the shot ends now, and 1.5 below makes it 3.5.
    EXPECT_EQ(r->duration, 2.0f);
    EXPECT_EQ(GameCam_ScriptedMove.b, 0.75f);
    Run("EndCameraCut", {"end_time=1.5"}, nullptr);
    EXPECT_EQ(r->duration, 3.5f);
}

TEST_F(CameraActionsTest, TheLineOfSightSwitchAndTheNarrowSocksSwitch) {
    // For both switches the bare action turns the effect on and the word "FALSE", in either case,
    // turns it off.
    Run("DontRaycastLOS", {}, nullptr);
    EXPECT_TRUE(GameCam_Main.flags & kGameCamNoLineOfSight);
    Run("DontRaycastLOS", {"FALSE"}, nullptr);
    EXPECT_FALSE(GameCam_Main.flags & kGameCamNoLineOfSight);
    Run("DisableNarrowSocks", {}, nullptr);
    EXPECT_EQ(Socks_NarrowOff, 1);
    // It acts on repeated calls too.
    EXPECT_EQ(Call("DisableNarrowSocks", {"false"}, nullptr, 0), 1);
    EXPECT_EQ(Socks_NarrowOff, 0);
}

TEST_F(CameraActionsTest, JudderShakeRollAndReset) {
    Run("JudderGameCamera", {}, nullptr);
    EXPECT_NEAR(GameCam_Main.judderAmplitude, 0.1f, kCamNear);
    Run("JudderGameCamera", {"axis=y", "time=0.5"}, nullptr);
    // The value of "time=" ends up in the amplitude, and it is 0.1 when the word is absent.
    EXPECT_NEAR(GameCam_Main.judderAmplitude, 0.5f, kCamNear);
    EXPECT_EQ(GameCam_Main.judderKind, 1);
    // A weaker judder than the running one changes nothing.
    Run("JudderGameCamera", {"axis=z", "time=0.2"}, nullptr);
    Run("JudderGameCamera", {"time"}, nullptr);  // no value after the key: 0
    EXPECT_NEAR(GameCam_Main.judderAmplitude, 0.5f, kCamNear);
    EXPECT_EQ(GameCam_Main.judderKind, 1);
    Run("CameraShake", {"mul=3", "time=4", "speed=5"}, nullptr);
    // The target stays 1 although "mul=3" was given.
    EXPECT_EQ(GameCam_Main.shakeTarget, 1.0f);
    EXPECT_EQ(GameCam_Main.shakeTime, 0.0f);  // read, not used
    Run("CameraRoll", {"speed=2", "amp=7"}, nullptr);
    EXPECT_EQ(GameCam_Main.rollSpeed, 2.0f);
    EXPECT_EQ(GameCam_Main.rollAmplitude, 7.0f);
    // Without words both values are written as 0, so the bare action stops a running roll.
    Run("CameraRoll", {}, nullptr);
    EXPECT_EQ(GameCam_Main.rollSpeed, 0.0f);
    EXPECT_EQ(GameCam_Main.rollAmplitude, 0.0f);
    // A cut is started first, so that the reset has both a judder and a cut to clear.
    Run("CameraCut", {"tgt_locator=pit"}, nullptr);
    Run("ResetGameCamera", {}, nullptr);
    EXPECT_EQ(GameCam_Main.judderAmplitude, 0.0f);
    EXPECT_FALSE(Cut().active);
}

TEST_F(CameraActionsTest, SocksAreTurnedOnAndOffBySlotOrName) {
    // Slot 3 gets a name as well as the valid mark, so the same sock can be reached by "ix=" and
    // by "name=".
    socks->records[3].valid = 1;
    std::snprintf(socks->records[3].name, sizeof socks->records[3].name, "ledge");
    Run("EnableSock", {"ix=3", "FALSE"}, nullptr);
    // The flag has the opposite sense of the action: "FALSE" sets it, and a call without that word
    // clears it.
    EXPECT_TRUE(socks->records[3].flags & kSockTurnedOff);
    Run("EnableSock", {"name=ledge"}, nullptr);
    EXPECT_FALSE(socks->records[3].flags & kSockTurnedOff);
    // A slot of 128 or more, and no slot at all, do nothing.
    const SockSet before = *socks;
    Run("EnableSock", {"ix=200", "FALSE"}, nullptr);
    Run("EnableSock", {"FALSE"}, nullptr);
    Run("EnableSock", {"name=nowhere", "FALSE"}, nullptr);
    for (int32_t i = 0; i < kSockMax; ++i)
        EXPECT_EQ(socks->records[i].flags, before.records[i].flags) << i;
}

TEST_F(CameraActionsTest, TheHintActionsReachTheHintSystem) {
    Run("SetHint", {"id=4", "ignore_done_flag"}, nullptr);
    EXPECT_EQ(HintSeam_Record.setCurrentId, 4);
    EXPECT_EQ(HintSeam_Record.setCurrentIgnoreDone, 1);
    Run("SetHint", {}, nullptr);
    // Without an id the hint becomes -1 and the current one is dismissed, which is the first of
    // the two dismissals counted here.
    EXPECT_EQ(HintSeam_Record.setCurrentId, -1);
    EXPECT_EQ(HintSeam_Record.setCurrentIgnoreDone, 0);
    EXPECT_EQ(Hint_DismissRecord.calls, 1);
    Run("SetHintComplete", {"id=7"}, nullptr);
    EXPECT_EQ(Hint_ShowRecord.hint, 7);
    // Without an id the hint system is given -1, which shows nothing.
    Run("SetHintComplete", {}, nullptr);
    EXPECT_EQ(Hint_ShowRecord.calls, 2);  // "SetHint" 4 and "SetHintComplete" 7
    Run("CancelHint", {}, nullptr);
    EXPECT_EQ(Hint_DismissRecord.calls, 2);
    static const GameHintDef kTable[] = {{1, "first", nullptr, 1}, {2, "Ledge", nullptr, 1}};
    std::vector<uint8_t> block(4096);
    uintptr_t cursor = reinterpret_cast<uintptr_t>(block.data());
    Hints_Init(&cursor, cursor + block.size(), 2, kTable);
    // The lookup by name ignores case: "ledge" finds the table's "Ledge".
    Run("EnableHint", {"name=ledge", "ignore_done_flag"}, nullptr);
    EXPECT_EQ(HintSeam_Record.enabled, Hints_FindByName("Ledge", false));
    EXPECT_EQ(HintSeam_Record.enableIgnoreDone, 1);
    Run("EnableHint", {"name=nothing"}, nullptr);
    // An unknown name never reaches the enable call, so the count stays at 1.
    EXPECT_EQ(HintSeam_Record.enableCalls, 1);
    // The current hint's own id changes nothing.
    Run("SetHint", {"id=2"}, nullptr);
    // The hint must really be current before the repeat below can prove anything.
    ASSERT_EQ(Hints_CurrentId(), 2);
    const int32_t shows = Hint_ShowRecord.calls;
    Run("SetHint", {"id=2"}, nullptr);
    EXPECT_EQ(Hint_ShowRecord.calls, shows);
    EXPECT_EQ(Hints_CurrentId(), 2);
}

// Cut-scene "gate" is played by a cut-scene gizmo; "intro" and "outro" are
// not.
TEST_F(CameraActionsTest, CutScenesPlayAndStopByNameAndGizmoOnesKeepPlaying) {
    LAGizmoKindSeamsResetForTests();
    CutsceneInst insts[3] = {};
    CutsceneRecord records[3] = {};
    CutsceneRecord* pointers[3] = {};
    const char* names[3] = {"intro", "gate", "outro"};
    for (int32_t i = 0; i < 3; ++i) {
        std::snprintf(records[i].name, sizeof records[i].name, "%s", names[i]);
        records[i].inst = &insts[i];
        pointers[i] = &records[i];
    }
    CutsceneList list{};
    // The list points at arrays local to this test, while world lives on into TearDown, so the
    // last line of the test takes the list off again.
    list.records = pointers;
    list.count = 3;
    world.cutscenes = &list;
    // The hook is set from a lambda without captures, which cannot see local variables but can
    // read a static one.
    static CutsceneInst* gizmoOwned = nullptr;
    gizmoOwned = &insts[1];
    CameraActions_GizmoPlays = [](const CutsceneInst* inst) { return inst == gizmoOwned; };

    Run("PlayCutScene", {"name=outro"}, nullptr);
    // LASeam_Last gives null when no such call was logged, so this is asserted before the result
    // is read.
    ASSERT_NE(LASeam_Last("Cutscene_PlayByName"), nullptr);
    EXPECT_STREQ(LASeam_Last("Cutscene_PlayByName")->text, "outro");
    Run("StopCutScene", {"name=OUTRO"}, nullptr);
    ASSERT_NE(LASeam_Last("Cutscene_Stop"), nullptr);
    EXPECT_EQ(LASeam_Last("Cutscene_Stop")->target, &insts[2]);
    // The log is emptied, or the stop of "outro" would still be found when the unknown name is
    // checked.
    LAGizmoKindSeamsResetForTests();
    Run("StopCutScene", {"name=nosuch"}, nullptr);
    EXPECT_EQ(LASeam_Last("Cutscene_Stop"), nullptr);
    Run("StopAllCutScenes", {}, nullptr);
    std::vector<const void*> stopped;
    for (int32_t i = 0; i < LASeam_Count(); ++i)
        if (std::strcmp(LASeam_At(i)->call, "Cutscene_Stop") == 0)
            stopped.push_back(LASeam_At(i)->target);
    // The targets are compared in call order: the first and third cut-scenes are stopped in list
    // order, and "gate" between them is passed over because the hook says a gizmo plays it.
    EXPECT_EQ(stopped, (std::vector<const void*>{&insts[0], &insts[2]}));
    world.cutscenes = nullptr;
}

}  // namespace
