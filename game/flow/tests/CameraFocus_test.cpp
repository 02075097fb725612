/*
 * These tests check where the camera looks and when a character is drawn through walls. FocusBed
 * gives every test a level, a world and four plain characters, and scripted records take the place
 * of what the states, builder, gizmos and grabber report. Focus tests set a record, ask for the
 * focus point and compare it with a pull worked out here. See-through tests add a physics world
 * with a wall and run the update frame by frame. Begin has to run before a test touches the shared
 * globals, and End puts them back.
 */
#include "game/flow/CameraFocus.h"

#include "davade/qocore/qosettingswords.h"
#include "dovidaz/Framework/WorldQuery.h"
#include "dovidaz/GUI/ApiMenu.h"
#include "game/builder/BuilderCameraSeams.h"
#include "game/characters/CharActionSeams.h"
#include "game/characters/CharStateRecordSeams.h"
#include "game/characters/CharStateSeams.h"
#include "game/characters/CharTypes.h"
#include "game/characters/CharacterSeams.h"
#include "game/characters/gameobject.h"
#include "game/flow/GameCamera.h"
#include "game/flow/GameHooks.h"
#include "game/flow/gameflow.h"
#include "game/gizmos/GizmoCameraSeams.h"
#include "game/hud/HudSeams.h"
#include "game/levels/LevelCameraSeams.h"
#include "game/levels/leveldata.h"
#include "game/maths/gamemarkers.h"
#include "game/progress/GrabberCameraSeams.h"
#include "physics/dynamics/tests/world_support.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Compares with a small tolerance, because the expected values are worked out separately and can
// differ in the last bits.
void ExpectVec(const QoVec& got, const QoVec& want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 1e-4f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-4f) << what;
    EXPECT_NEAR(got.z, want.z, 1e-4f) << what;
}

float Dist(const QoVec& a, const QoVec& b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) +
                     (a.z - b.z) * (a.z - b.z));
}

// The focus F pulled toward P by distance from the eye E.
QoVec DistancePull(const QoVec& f, const QoVec& p, const QoVec& e) {
    // `a` is the eye's distance to the focus and `b` its distance to the pull point. Equal
    // distances give 0.5. With the focus 10 away and the pull point 5 away, k is 10 / 15, so the
    // result lies two thirds of the way to the nearer point. The eye must not lie on both points,
    // since a + b would be 0.
    const float a = Dist(e, f), b = Dist(e, p);
    const float k = a / (a + b);
    return {f.x + (p.x - f.x) * k, f.y + (p.y - f.y) * k, f.z + (p.z - f.z) * k};
}

// The scripted record of the state under test.
CharStateRecord g_record;
// Copies g_record at the time of the query, so a test can install this once and change the record
// afterwards. It ignores the character, so every character in a scripted state gets the same
// record.
bool ScriptedRecord(const GameObject*, CharStateRecord* out) {
    *out = g_record;
    return true;
}

// The level, the hooks' inputs, a type of height range 0 to 2 at scale 1
// (middle height 1) and four characters of it (no player, no body), with
// every seam the camera reads back at its start.
struct FocusBed {
    void Begin() {
        // The old values are taken before anything is replaced, or End would put the test's own
        // values back.
        savedWorld = WorldInfo_Current;
        savedInputs = GameHook_Inputs;
        savedFrameTime = GameFrameTime;
        GameHook_Inputs = GameHookInputs{};
        ResetSeams();
        CharacterSeamsResetForTests();
        GameMarkersResetForTests();
        HudSeamsResetForTests();
        ApiMenuResetForTests();
        Players_ClearSlots();
        g_record = CharStateRecord{};
        level = LevelData{};
        info = WorldInfo{};
        // The camera reaches the level's flags through the current world, so a test that changes
        // `level` changes what the next call sees.
        info.level = &level;
        WorldInfo_Current = &info;
        type = CharTypeInfo{};
        // The height comes from entries 2 and 3 as bottom and top and entry 4 as scale: (0 + 2) x
        // 1 x 0.5 gives the middle height of 1 in most expected points.
        type.defaults[3] = 2.0f;
        type.defaults[4] = 1.0f;
        for (GameObject& c : chars) {
            c = GameObject{};
            c.type = &type;
            // -1 keeps the characters from being players, so neither the aim search nor the
            // builder is asked until a test gives an index.
            c.playerIndex = -1;
            c.entity = EntityNone();
        }
        // An eighth of a second is exact in binary, so the sums of several frames carry no
        // rounding error into the timer checks.
        GameFrameTime = 0.125f;
    }
    void End() {
        // The slots may still point at characters of this fixture, which are about to go.
        Players_ClearSlots();
        WorldInfo_Current = savedWorld;
        GameHook_Inputs = savedInputs;
        GameFrameTime = savedFrameTime;
        ResetSeams();
    }
    static void ResetSeams() {
        CameraFocusResetForTests();
        CharStateRecordSeamsResetForTests();
        BuilderCameraSeamsResetForTests();
        GizmoCameraSeamsResetForTests();
        GrabberCameraSeamsResetForTests();
        LevelCameraSeamsResetForTests();
        CharActionSeamsResetForTests();
        GameCameraResetForTests();
    }

    WorldInfo* savedWorld = nullptr;
    GameHookInputs savedInputs = {};
    float savedFrameTime = 0.0f;
    LevelData level = {};
    WorldInfo info = {};
    CharTypeInfo type = {};
    GameObject chars[4] = {};
};

struct CameraFocusTest : ::testing::Test, FocusBed {
    void SetUp() override { Begin(); }
    void TearDown() override { End(); }
    QoVec Focus(GameObject* c, const QoVec* eye = nullptr) {
        // Filled with an unlikely value, so a call that writes nothing cannot pass for a right
        // answer.
        QoVec f = {-99, -99, -99};
        GameCam_CharFocusPoint(c, &f, eye);
        return f;
    }
};

// ---- The focus request ----------------------------------------------------------

TEST_F(CameraFocusTest, TheFocusRequestIsOnlyEverSwitchedOffWhilePlayerOneHasACharacter) {
    EXPECT_EQ(GameCam_IsFocusOn(), 0);
    EXPECT_EQ(GameCam_GetFocusOwner(), nullptr);
    ExpectVec(*GameCam_GetFocusPoint(), {1e9f, 0, 0}, "the pivot starts far away");
    int32_t owner = 0;
    // The request is switched on by hand, because GameCam_SetFocus is seen to do no more than
    // switch it off.
    GameCam_FocusRequest.on = 1;
    GameCam_FocusRequest.owner = &owner;
    GameCam_SetFocus(0, nullptr);
    EXPECT_EQ(GameCam_IsFocusOn(), 1) << "no player 1 character: nothing changes";
    EXPECT_EQ(GameCam_GetFocusOwner(), &owner);
    PlayerCharacters[0] = &chars[0];
    // Even a request for on, with an owner, ends as off and without an owner once player 1 has a
    // character.
    GameCam_SetFocus(1, &owner);
    EXPECT_EQ(GameCam_IsFocusOn(), 0) << "always off";
    EXPECT_EQ(GameCam_GetFocusOwner(), nullptr);
    // The same address, not an equal copy: the caller gets the request's own pivot.
    EXPECT_EQ(GameCam_GetFocusPoint(), &GameCam_FocusRequest.pivot);
}

// ---- Focus points ----------------------------------------------------------------------

TEST_F(CameraFocusTest, AFocusWithoutPullsIsTheMiddleOfTheMountsOrOwnHeight) {
    GameObject& c = chars[0];
    c.pos = {1, 2, 3};
    ExpectVec(Focus(&c), {1, 3, 3}, "the middle height");
    type.defaults[2] = 1.0f;
    type.defaults[4] = 2.0f;
    ExpectVec(Focus(&c), {1, 5, 3}, "(1 + 2) x 2 x 0.5 above the feet");

    // The mount has the same type as the rider and stands at height 0, so its middle is at 3. The
    // link alone does not count: its kind must be the mount kind.
    GameObject& mount = chars[1];
    mount.pos = {10, 0, 0};
    c.linked = &mount;
    c.linkKind = 1;
    ExpectVec(Focus(&c), {1, 5, 3}, "another link kind keeps the rider");
    c.linkKind = kGameObjectLinkMount;
    ExpectVec(Focus(&c), {10, 3, 0}, "the mount is framed");

    // Without a character the output is not written, so the caller keeps what it had.
    QoVec untouched = {7, 7, 7};
    GameCam_CharFocusPoint(nullptr, &untouched, nullptr);
    ExpectVec(untouched, {7, 7, 7}, "no character");
}

// The partner is linked in every row, yet it pulls only in the last one, where the level flag
// allows it. A doomed character outside a vehicle is framed at its held position, and its type can
// put that off for the first part of the doom time.
TEST_F(CameraFocusTest, VehiclesAndTheDoomedAreFramedWithoutPulls) {
    GameObject& c = chars[0];
    GameObject& partner = chars[1];
    int32_t vehicle = 0;
    c.pos = {0, 0, 0};
    c.heldPosition = {5, 0, 5};
    partner.pos = {4, 0, 0};
    c.partner = &partner;
    // The lowest bit lets the partner pull. The pull point is the midpoint (2, 0, 0), and halfway
    // to it from the focus (0, 1, 0) is the (1, 0.5, 0) of the last row.
    c.linkFlags = 1;
    const struct {
        const char* what;
        bool inVehicle;
        int32_t state;
        uint32_t typeFlags;
        float doomTime;
        uint32_t levelFlags;
        QoVec want;
    } cases[] = {
        {"in a vehicle: its own place", true, 0, 0, 0.0f, 0, {0, 1, 0}},
        {"doomed in a vehicle: its own place", true, kCharStateDoomed, 0, 0.0f, 0, {0, 1, 0}},
        {"doomed: the held place", false, kCharStateDoomed, 0, 0.0f, 0, {5, 1, 5}},
        {"doomed, type bit 29, early: its place",
         false,
         kCharStateDoomed,
         kCharTypeDoomedKeepsPlace,
         0.25f,
         0,
         {0, 1, 0}},
        {"doomed, type bit 29, late: held",
         false,
         kCharStateDoomed,
         kCharTypeDoomedKeepsPlace,
         0.5f,
         0,
         {5, 1, 5}},
        {"level bit 18: the partner pulls", true, 0, 0, 0.0f, kLevelFlagFocusDoomed, {1, 0.5f, 0}},
    };
    for (const auto& k : cases) {
        // What counts here is that the pointer is set, so the address of a plain integer will do.
        c.vehicle = k.inVehicle ? reinterpret_cast<GameObject*>(&vehicle) : nullptr;
        c.ctx.contextId = k.state;
        type.kindFlags = k.typeFlags;
        c.ctx.ctxTimer = k.doomTime;
        level.flags = k.levelFlags;
        ExpectVec(Focus(&c), k.want, k.what);
    }
}

// The velocity is scaled by a factor that rises along a sine and falls in a straight line. The
// vertical speed of 9 never shows: the focus stays at height 1.
TEST_F(CameraFocusTest, OnADriftLevelAMovingCharactersFocusDriftsWithItsVelocity) {
    GameObject& c = chars[0];
    int32_t vehicle = 0;
    c.vehicle = reinterpret_cast<GameObject*>(&vehicle);
    c.vel = {2, 9, -4};
    c.charFlags = kCharFlagPlayerControlled;
    GameHook_Inputs.driftSwitch = 1;
    // H is 1 minus half the move timer. At 1.5 it is 0.25, and sin(0.25 pi) is about 0.707, so the
    // x speed of 2 moves the focus by about 1.41. At 0.5 it is 0.75, where a sine would give 0.707
    // again, but the straight fall gives 0.5.
    const float rise = std::sin(3.14159265f * 0.25f);
    const struct {
        float moveTimer;
        float factor;
    } cases[] = {
        {1.5f, rise},  // H 0.25: rising
        {1.0f, 1.0f},  // H 0.5: the top
        {0.5f, 0.5f},  // H 0.75: half way down
        {0.0f, 0.0f},  // not moving
    };
    for (const auto& k : cases) {
        c.moveTimer = k.moveTimer;
        ExpectVec(Focus(&c), {2 * k.factor, 1, -4 * k.factor}, "drift");
    }
    c.moveTimer = 1.0f;
    c.charFlags = 0;
    ExpectVec(Focus(&c), {0, 1, 0}, "an inactive character does not drift");
    c.charFlags = kCharFlagPlayerControlled;
    GameHook_Inputs.driftSwitch = 0;
    ExpectVec(Focus(&c), {0, 1, 0}, "not a drift level");
}

TEST_F(CameraFocusTest, DistancePullsFavourThePointNearerTheCamera) {
    GameObject& c = chars[0];
    GameObject& partner = chars[1];
    c.partner = &partner;
    c.linkFlags = 1;
    partner.pos = {4, 0, 0};
    // F (0, 1, 0), P the midpoint (2, 0, 0).
    const QoVec equal = {1, 0.5f, 10};
    ExpectVec(Focus(&c, &equal), {1, 0.5f, 0}, "equal distances: halfway");
    // The eye is 1 from the pull point and about 2.45 from the focus, so k is about 0.71 and x
    // comes out near 1.42, past the halfway value of 1.
    const QoVec nearP = {2, 0, -1};
    const QoVec want = DistancePull({0, 1, 0}, {2, 0, 0}, nearP);
    ExpectVec(Focus(&c, &nearP), want, "nearer P: pulled more than halfway");
    EXPECT_GT(want.x, 1.0f);
    ExpectVec(Focus(&c), {1, 0.5f, 0}, "no eye: halfway");
    // The partner stays set and only the bit goes, which shows that the pointer alone does not
    // pull.
    c.linkFlags = 0;
    ExpectVec(Focus(&c, &equal), {0, 1, 0}, "the link bit is off: no partner pull");
}

// Each row scripts one state's record and says whether it pulls, how hard and toward which point.
// A state differs from the next in what it needs: magic without a weight does not pull at all,
// while a spell without one pulls by distance.
TEST_F(CameraFocusTest, StatesPullByTheirRecords) {
    GameObject& c = chars[0];
    GameObject& other = chars[1];
    other.pos = {0, 1, 6};
    const QoVec eye = {3, 1, -2};
    const QoVec f = {0, 1, 0};
    const QoVec point = {0, 1, 4};
    // With a weight the focus moves by that share: magic at 0.5 goes from z 0 to z 2 on the way to
    // z 4. Without one the eye decides: it is about 3.61 from the focus and 6.71 from the point,
    // so k is about 0.35 and z about 1.4.
    const struct {
        const char* what;
        int32_t state;
        CharStateRecord record;
        bool pulls;
        float weight;  // 0: by distance
        bool toOther;
    } cases[] = {
        {"magic with weight", kCharStateMagic, {.point = point, .weight = 0.5f}, true, 0.5f, false},
        {"magic without weight", kCharStateMagic, {.point = point}, false, 0, false},
        {"magic push", kCharStateMagicPush, {.other = &other}, true, 0, true},
        {"deflect, active", kCharStateMagicDeflect, {.point = point, .flags = 1}, true, 0, false},
        {"deflect, inactive", kCharStateMagicDeflect, {.point = point}, false, 0, false},
        {"build-it", kCharStateBuildIt, {.point = point, .weight = 0.25f}, true, 0.25f, false},
        {"grapple", kCharStateGrapple, {.point = point}, true, 0, false},
        {"grapple boomerang", kCharStateGrappleBoomerang, {.point = point}, true, 0, false},
        {"grapple catch", kCharStateGrappleCatch, {.point = point}, true, 0, false},
        {"techno phase 1",
         kCharStateTechno,
         {.point = point, .weight = 0.75f, .phase = 1},
         true,
         0.75f,
         false},
        {"techno phase 0", kCharStateTechno, {.point = point, .weight = 0.75f}, false, 0, false},
        {"push obstacle", kCharStatePushObstacle, {.point = point}, true, 0, false},
        {"push override", kCharStatePushObstacle, {.point = point, .kind = 1}, false, 0, false},
        {"push flag 22",
         kCharStatePushObstacle,
         {.point = point, .flags = 1u << 22},
         false,
         0,
         false},
        {"whip phase 8", kCharStateWhip, {.point = point, .phase = 8}, true, 0, false},
        {"whip kind 8", kCharStateWhip, {.point = point, .kind = 8}, true, 0, false},
        {"whip otherwise",
         kCharStateWhip,
         {.point = point, .phase = 7, .kind = 7},
         false,
         0,
         false},
        {"dig", kCharStateDigIt, {.point = point}, true, 0, false},
        {"puzzle", kCharStateGizPuzzle, {.point = point}, true, 0, false},
        {"special move asks",
         kCharStateSpecialMoveAttacker,
         {.flags = 1, .other = &other},
         true,
         0,
         true},
        {"special move does not ask",
         kCharStateSpecialMoveAttacker,
         {.other = &other},
         false,
         0,
         false},
        {"spell with weight",
         kCharStateSpellIt,
         {.point = point, .weight = 0.4f},
         true,
         0.4f,
         false},
        {"spell without weight", kCharStateSpellIt, {.point = point}, true, 0, false},
        {"stack", kCharStateStackEm, {.point = point, .weight = 0.6f}, true, 0.6f, false},
        {"light beam forward", kCharStateLightBeam, {}, true, kGameCamBeamWeight, false},
        {"a state without a row", 3, {.point = point, .weight = 1.0f}, false, 0, false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        // Clears the query of the row before, so only the state under test can answer.
        CharStateRecordSeamsResetForTests();
        CharState_RecordQueries[k.state] = ScriptedRecord;
        g_record = k.record;
        c.ctx.contextId = k.state;
        QoVec want = f;
        // A row that pulls nothing expects the plain focus. Magic push and the special move go to
        // the other character's position instead of the record's point.
        if (k.pulls) {
            QoVec p = k.toOther ? other.pos : point;
            if (k.state == kCharStateLightBeam)
                p = {0, 1, 1};  // unit z turned by yaw 0
            if (k.weight > 0.0f)
                want = {f.x + (p.x - f.x) * k.weight, f.y + (p.y - f.y) * k.weight,
                        f.z + (p.z - f.z) * k.weight};
            else
                want = DistancePull(f, p, eye);
        }
        ExpectVec(Focus(&c, &eye), want, k.what);
    }
    // The same state with no query installed: a missing record has to count as no pull, not as a
    // record of zeros or old values.
    CharStateRecordSeamsResetForTests();
    c.ctx.contextId = kCharStateMagic;
    ExpectVec(Focus(&c, &eye), f, "no record: no pull");
}

TEST_F(CameraFocusTest, ALightBeamAimedForwardPullsPastItsPointAndSidewaysByDistance) {
    GameObject& c = chars[0];
    c.ctx.contextId = kCharStateLightBeam;
    CharState_RecordQueries[kCharStateLightBeam] = ScriptedRecord;
    // Headings divide a full turn into 65536 steps, so 0x4000 is a quarter of it.
    g_record.yaw = 0x4000;  // a quarter turn: unit z turns to +x
    // No eye is given and the result is still 1.15 and not 0.5, so the forward beam uses its fixed
    // weight and goes beyond its own pull point.
    ExpectVec(Focus(&c), {1.15f, 1, 0}, "F + 1.15 x (beam direction)");
    g_record.sideways = 1;
    // The eye is 5 from the focus and 6 from the pull point at z 1, so k is 5 / 11 and the focus
    // moves to z of about 0.45.
    const QoVec eye = {0, 1, -5};
    // Unit x turned a quarter turn points to -z; the pull point is F minus it.
    ExpectVec(Focus(&c, &eye), DistancePull({0, 1, 0}, {0, 1, 1}, eye), "sideways");
}

// The camera remembers the last target of each player. It starts a blend when a search gives a
// different one and none while the target stays the same.
TEST_F(CameraFocusTest, AnAimingPlayerLooksAtItsTargetAndBlendsOnAChange) {
    GameObject& c = chars[0];
    GameObject& target = chars[1];
    GameObject& other = chars[2];
    target.pos = {0, 1, 8};
    other.pos = {8, 1, 0};
    c.playerIndex = 0;
    // Just under the limit of 0.3, so neither a search nor a pull may happen. The value 0.3 itself
    // already counts as aiming.
    c.aim = 0.29f;
    CharAction_Record.targetAnswer = &target;
    const QoVec eye = {0, 1, -8};
    ExpectVec(Focus(&c, &eye), {0, 1, 0}, "aim below 0.3: no search");
    EXPECT_EQ(CharAction_Record.targetSearches, 0);

    c.aim = 0.3f;
    GameCam_Main.mode = CAM_FOLLOW;  // a camera blends only while it has a mode
    // The eye is 8 from the focus and 16 from the target, so k is a third and the focus moves to z
    // of about 2.67.
    ExpectVec(Focus(&c, &eye), DistancePull({0, 1, 0}, target.pos, eye), "the target");
    EXPECT_EQ(CharAction_Record.targetSearches, 1);
    EXPECT_FLOAT_EQ(GameCam_Main.blendDuration, kGameCamTargetBlend) << "a new target";
    // Zeroed by hand before each step, so a duration seen afterwards must come from the call just
    // made.
    GameCam_Main.blendDuration = 0.0f;
    Focus(&c, &eye);
    EXPECT_EQ(GameCam_Main.blendDuration, 0.0f) << "the same target: no blend";

    // Another player keeps its own memory.
    GameObject& second = chars[3];
    // Player index 1 gets the very target that player 0 has, and still blends, because its own
    // memory is empty.
    second.playerIndex = 1;
    second.aim = 1.0f;
    Focus(&second, &eye);
    EXPECT_FLOAT_EQ(GameCam_Main.blendDuration, kGameCamTargetBlend);
    GameCam_Main.blendDuration = 0.0f;

    CharAction_Record.targetAnswer = &other;
    ExpectVec(Focus(&c, &eye), DistancePull({0, 1, 0}, other.pos, eye), "changed");
    EXPECT_FLOAT_EQ(GameCam_Main.blendDuration, kGameCamTargetBlend);

    // A new level forgets the targets: the same one blends in again.
    GameCam_Main.blendDuration = 0.0f;
    GameCam_ResetFocusTargets();
    Focus(&c, &eye);
    EXPECT_FLOAT_EQ(GameCam_Main.blendDuration, kGameCamTargetBlend);

    const int32_t searches = CharAction_Record.targetSearches;
    c.ctx.contextId = kCharStateMagic;
    // The scripted record is blank, and magic without a weight does not pull. The state still
    // counts as handled, so the aim is not tried in its place.
    CharState_RecordQueries[kCharStateMagic] = ScriptedRecord;
    ExpectVec(Focus(&c, &eye), {0, 1, 0}, "a state of the table without its pull");
    EXPECT_EQ(CharAction_Record.targetSearches, searches) << "only other states aim";
    c.ctx.contextId = 0;

    c.playerIndex = -1;
    GameCam_Main.blendDuration = 0.0f;
    ExpectVec(Focus(&c, &eye), {0, 1, 0}, "not a player: no search");
    EXPECT_EQ(GameCam_Main.blendDuration, 0.0f);
}

// The order is builder, then gizmo, then state: the first one that applies decides, and the later
// ones are not used. The partner's pull is applied as well, on top of a replaced focus.
TEST_F(CameraFocusTest, TheBuilderAndGizmosGivePointsBeforeTheState) {
    GameObject& c = chars[0];
    GameObject& partner = chars[1];
    c.playerIndex = 0;
    CharState_RecordQueries[kCharStateGrapple] = ScriptedRecord;
    // Far away on the negative side, so a pull by the state would show up at once in any of the
    // expected points.
    g_record.point = {0, 1, -50};
    c.ctx.contextId = kCharStateGrapple;
    const QoVec eye = {10, 1, 0};

    Gizmo_CameraRecord.interacting = &c;
    Gizmo_CameraRecord.point = {0, 1, 4};
    ExpectVec(Focus(&c, &eye), DistancePull({0, 1, 0}, {0, 1, 4}, eye), "the gizmo wins");

    Builder_CameraRecord.mode = 1;
    Builder_CameraRecord.focusPoint = {3, 3, 3};
    // Result 0 gives no pull, and the gizmo and the grapple stay out although both are set up to
    // pull. Mode 1 alone shuts them off for a player.
    ExpectVec(Focus(&c, &eye), {0, 1, 0}, "builder mode 1 without a point: nothing else pulls");
    Builder_CameraRecord.focusResult = 1;
    ExpectVec(Focus(&c, &eye), DistancePull({0, 1, 0}, {3, 3, 3}, eye), "a pull point");
    Builder_CameraRecord.focusResult = 2;
    ExpectVec(Focus(&c, &eye), {3, 3, 3}, "result 2 replaces the focus");
    // The partner's midpoint is (0, 0, 1). The pull toward it starts from the replaced focus (3,
    // 3, 3), not from the character's own middle.
    partner.pos = {0, 0, 2};
    c.partner = &partner;
    c.linkFlags = 1;
    ExpectVec(Focus(&c, &eye), DistancePull({3, 3, 3}, {0, 0, 1}, eye),
              "result 2 after a partner pull: the partner still pulls");
    c.playerIndex = -1;
    c.partner = nullptr;
    ExpectVec(Focus(&c, &eye), DistancePull({0, 1, 0}, {0, 1, 4}, eye),
              "not a player: the builder is not asked");
}

// The attractor pulls with its weight or, at weight 0, by distance. A grabber comes before it, but
// only for a type that has the grabber flag.
TEST_F(CameraFocusTest, TheGrabberAndTheAttractorPull) {
    GameObject& c = chars[0];
    const QoVec eye = {0, 1, -10};
    Level_CameraAttractorRecord = {1, {0, 5, 0}, 0.5f};
    // Half of the way from height 1 to height 5 is 3.
    ExpectVec(Focus(&c, &eye), {0, 3, 0}, "the attractor with its weight");
    Level_CameraAttractorRecord.weight = 0.0f;
    ExpectVec(Focus(&c, &eye), DistancePull({0, 1, 0}, {0, 5, 0}, eye), "by distance");

    // The midpoint between the character at the origin and the grabber is (2, 4.5, 3), but the
    // height is replaced by that of the focus, so the expected point has y 1.
    GrabberCameraRecord grabber = {{4, 9, 6}, 0, nullptr};
    Grabber_LevelRecord = &grabber;
    ExpectVec(Focus(&c, &eye), DistancePull({0, 1, 0}, {0, 5, 0}, eye),
              "the type lacks the grabber flag");
    type.kindFlags = kCharTypeGrabberCamera;
    ExpectVec(Focus(&c, &eye), {2, 1, 3}, "the midpoint at the focus height, weight 1");
    grabber.flags = kGrabberFlagFramesLoad;
    ExpectVec(Focus(&c, &eye), DistancePull({0, 1, 0}, {2, 1, 3}, eye),
              "bit 9 without a load: the grabber's midpoint by distance");
    const QoVec load = {-4, 0, 2};
    // With a load the midpoint is taken to the load instead of the grabber: (-4, 0, 2) gives (-2,
    // 1, 1) at the focus height.
    grabber.load = &load;
    ExpectVec(Focus(&c, &eye), DistancePull({0, 1, 0}, {-2, 1, 1}, eye), "the load's midpoint");
}

// The average runs over the focus points of the player slots, skipping inactive characters unless
// the include switch or a running blend request lets them in.
TEST_F(CameraFocusTest, TheAverageFocusCountsActivePlayersOrAllWhileAsked) {
    chars[0].pos = {2, 0, 0};
    chars[0].charFlags = kCharFlagPlayerControlled;
    chars[1].pos = {6, 0, 0};
    PlayerCharacters[0] = &chars[0];
    // A slot well past the first two shows that the whole slot list is walked.
    PlayerCharacters[5] = &chars[1];
    QoVec out = {9, 9, 9};
    GameCam_AveragePlayerFocus(&out, nullptr);
    ExpectVec(out, {2, 1, 0}, "the active one");
    GameCam_IncludeInactive = 1;
    GameCam_AveragePlayerFocus(&out, nullptr);
    ExpectVec(out, {4, 1, 0}, "both while included");
    GameCam_IncludeInactive = 0;
    GameCam_BlendRequest = 2;
    GameCam_AveragePlayerFocus(&out, nullptr);
    ExpectVec(out, {4, 1, 0}, "both while the blend request runs");
    GameCam_BlendRequest = 0;
    chars[0].charFlags = 0;
    GameCam_AveragePlayerFocus(&out, nullptr);
    // With nobody to count the output is set to zero. It neither keeps its old value nor comes
    // from a division by 0.
    ExpectVec(out, {0, 0, 0}, "none counts");
}

// ---- See-through -------------------------------------------------------------------------

// A small world: a wall between the camera at z = -10 and a player character
// standing at the origin (the point tested is 1 above its feet).
struct SeeThroughTest : WorldTest, FocusBed {
    void SetUp() override {
        WorldTest::SetUp();
        Begin();
        WorldQueryResetForTests();
        world = NewWorld();
        wall = StaticBox({2.0f, 2.0f, 0.1f, 0.0f}, Pose(0, 1, -5));
        // An ordinary surface type, which hides what is behind it. A test changes this byte to
        // make the same wall see-through.
        wall->geom->SetUserByte(1);
        ASSERT_TRUE(world->AddEntity(wall));
        World_SetPhysicsWorld(world);
        GameCam_Main.eye = {0, 1, -10};
        c = &chars[0];
        c->charFlags = kCharFlagPlayerControlled;
        c->collisionHeight = 1.0f;
        c->playerIndex = 0;
        PlayerCharacters[0] = c;
        info.frameCounter = 0;
    }
    void TearDown() override {
        // The query layer lets go of the world before the base fixture is torn down, so it never
        // points at a world that is gone.
        World_SetPhysicsWorld(nullptr);
        WorldQueryResetForTests();
        End();
        WorldTest::TearDown();
    }
    // Runs the update n times; gives the hidden bit after the last.
    bool Frames(int32_t n) {
        for (int32_t i = 0; i < n; ++i)
            GameCam_UpdateSeeThrough();
        // The settled bit, which follows kRenderFlagHiddenNow only after the delay. Tests read the
        // other one straight from the flags.
        return (c->renderFlags & kRenderFlagHidden) != 0;
    }
    PholmWorld* world = nullptr;
    RigidBody* wall = nullptr;
    GameObject* c = nullptr;
};

// The result of the ray goes into kRenderFlagHiddenNow at once, and the timer restarts whenever it
// changes. The lasting bit follows only when the timer is full, so a short passage behind a post
// does not make the character flicker.
TEST_F(SeeThroughTest, HidingMustLast0Point3SecondsEitherWay) {
    // 0.125 s frames: the bit changes, then holds 0.125, 0.25, 0.3 s.
    EXPECT_FALSE(Frames(1));
    EXPECT_TRUE(c->renderFlags & kRenderFlagHiddenNow);
    EXPECT_EQ(c->seeThroughTimer, 0.0f) << "the bit changed";
    EXPECT_FALSE(Frames(2)) << "hidden for 0.25 s: never drawn through walls";
    EXPECT_EQ(c->seeThroughAmount, 0.0f);
    // The fourth frame would bring the timer to 0.375, past 0.3, so the bit settles. The amount
    // moves in the same frame: 3 per second times 0.125 s is 0.375, then 0.75, then held at 1.
    EXPECT_TRUE(Frames(1)) << "0.3 s";
    EXPECT_FLOAT_EQ(c->seeThroughAmount, 0.375f) << "3 per second";
    EXPECT_TRUE(Frames(2));
    EXPECT_EQ(c->seeThroughAmount, 1.0f) << "up to 1";

    // The way back takes the same four frames: one for the change, two up to 0.25 s, and one that
    // settles and takes the first 0.375 off the amount.
    GameCam_Main.eye = {10, 1, 0};  // in plain view
    EXPECT_TRUE(Frames(3)) << "visible again for 0.25 s: keeps its see-through state";
    EXPECT_FALSE(c->renderFlags & kRenderFlagHiddenNow);
    EXPECT_EQ(c->seeThroughAmount, 1.0f);
    EXPECT_FALSE(Frames(1));
    EXPECT_FLOAT_EQ(c->seeThroughAmount, 0.625f);
}

TEST_F(SeeThroughTest, SeeThroughSurfacesAndTheCharactersOwnBodyNeverHide) {
    wall->geom->SetUserByte(kSurfaceSeeThrough);
    EXPECT_FALSE(Frames(4)) << "surface type 5";
    EXPECT_FALSE(c->renderFlags & kRenderFlagHiddenNow);

    // The character's own body around the point is seen through.
    World_SetPhysicsWorld(nullptr);
    PholmWorld* open = NewWorld();
    // The box lies around the tested point, so a ray from the camera meets it before it gets
    // there. Only its being the character's own entity keeps it from hiding the character.
    RigidBody* body = UnitBox(Pose(0, 1, 0));
    ASSERT_TRUE(open->AddEntity(body));
    World_SetPhysicsWorld(open);
    c->entity = body;
    EXPECT_FALSE(Frames(4));
    EXPECT_FALSE(c->renderFlags & kRenderFlagHiddenNow);
}

// Half of the slots are tested in a frame, by the parity of slot and frame counter. In the other
// frames no ray is cast, but the timer and the amount still run on the last result.
TEST_F(SeeThroughTest, FramesOfTheOtherParityKeepTheBit) {
    info.frameCounter = 1;
    // Comparing the count of casts proves that no test was made. An unhidden result alone could
    // also come from a ray that hit nothing.
    const uint32_t casts = WorldRayCast_GetCount();
    EXPECT_FALSE(Frames(4));
    EXPECT_EQ(WorldRayCast_GetCount(), casts) << "slot 0 is tested on even frames";
    // The bit started as visible and did not change, so the timer ran up to its limit and stopped
    // there.
    EXPECT_EQ(c->seeThroughTimer, kSeeThroughSettle) << "the bit held its value";
    PlayerCharacters[0] = nullptr;
    PlayerCharacters[1] = c;
    EXPECT_TRUE(Frames(4)) << "slot 1 is tested on odd frames";
    // Further slots take the frames of their slot's parity: slot 2 the even
    // ones, so on odd frames it keeps the bit it has.
    PlayerCharacters[1] = nullptr;
    PlayerCharacters[2] = c;
    // The part before left the character hidden. Cleared here, so a hidden result below can only
    // come from a new test.
    c->renderFlags = 0;
    c->seeThroughTimer = 0.0f;
    EXPECT_FALSE(Frames(4));
    info.frameCounter = 2;
    EXPECT_TRUE(Frames(4)) << "slot 2 is tested on even frames";
}

// The exception needs the pushing state, this character as the pusher and the hit body as the
// pushed one. The two later parts take away the state and then the body, and the wall hides the
// character again.
TEST_F(SeeThroughTest, APushingCharacterIsNotHiddenByWhatItPushes) {
    c->ctx.contextId = kCharStatePushObstacle;
    Gizmo_CameraRecord.pusher = c;
    Gizmo_CameraRecord.pushedBody = wall;
    EXPECT_FALSE(Frames(4));
    c->ctx.contextId = 0;
    EXPECT_TRUE(Frames(4)) << "not pushing: the wall hides it";
    c->renderFlags = 0;
    c->seeThroughTimer = 0.0f;
    Gizmo_CameraRecord.pushedBody = nullptr;
    c->ctx.contextId = kCharStatePush;
    EXPECT_TRUE(Frames(4)) << "pushing something else";
}

// Each row sets up one condition that stops the test altogether. The update then casts no ray and
// clears both bits, the timer and the amount at once, without the usual delay.
TEST_F(SeeThroughTest, TheTestIsNotDoneAndEverythingClearedWhen) {
    GameObject partner = {};
    CharTypeInfo fading = type;
    fading.kindFlags = kCharTypeFadeOutline;
    const struct {
        const char* what;
        // A plain function pointer, which works because the lambdas in the rows capture nothing.
        // They get what they need as arguments.
        void (*set)(GameObject* c, GameObject* partner, const CharTypeInfo* fading);
    } cases[] = {
        {"a screen fade",
         [](GameObject*, GameObject*, const CharTypeInfo*) {
             Fade_Select(0);
             Fade_SetLevel(0.5f);
         }},
        {"a menu page",
         [](GameObject*, GameObject*, const CharTypeInfo*) {
             ApiMenuRegisterBlankPagesForTests(kApiMenuGameMax);
             ApiMenu_PushPage(3, 0);
         }},
        {"in a vehicle", [](GameObject* c, GameObject* p, const CharTypeInfo*) { c->vehicle = p; }},
        {"doomed", [](GameObject* c, GameObject*, const CharTypeInfo*) { c->ctx.contextId = 42; }},
        {"teleporting",
         [](GameObject* c, GameObject*, const CharTypeInfo*) { c->ctx.contextId = 14; }},
        {"hidden", [](GameObject* c, GameObject*, const CharTypeInfo*) { c->hideTime = 1.0f; }},
        {"a partner", [](GameObject* c, GameObject* p, const CharTypeInfo*) { c->partner = p; }},
        {"a shadow", [](GameObject* c, GameObject*, const CharTypeInfo*) { c->shadowIndex = 2; }},
        {"a fading type",
         [](GameObject* c, GameObject*, const CharTypeInfo* t) {
             c->type = t;
             c->fadeValue = 0.5f;
         }},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        const GameObject saved = *c;
        // The extra lowest bit belongs to neither of the two, so it shows that the other render
        // flags are kept.
        c->renderFlags = kRenderFlagHidden | kRenderFlagHiddenNow | 1u;
        c->seeThroughTimer = 0.2f;
        c->seeThroughAmount = 0.7f;
        k.set(c, &partner, &fading);
        const uint32_t casts = WorldRayCast_GetCount();
        Frames(1);
        EXPECT_EQ(WorldRayCast_GetCount(), casts);
        EXPECT_EQ(c->renderFlags, 1u) << "only the two bits go";
        EXPECT_EQ(c->seeThroughTimer, 0.0f);
        EXPECT_EQ(c->seeThroughAmount, 0.0f);
        *c = saved;
        HudSeamsResetForTests();
        ApiMenuResetForTests();
    }
    // An inactive character is left alone.
    c->charFlags = 0;
    c->seeThroughAmount = 0.7f;
    Frames(1);
    EXPECT_EQ(c->seeThroughAmount, 0.7f);
}

// Two answers come before the ray: a slot claimed by the builder is never hidden, and a character
// standing on an outline gizmo is always hidden if the level has the flag.
TEST_F(SeeThroughTest, TheBuilderAndOutlineGizmosDecideTheBitAndDriftHoldSkipsTheUpdate) {
    Builder_CameraRecord.mode = 1;
    Builder_CameraRecord.claimedSlot = 0;
    EXPECT_FALSE(Frames(4)) << "the builder claims the slot";
    Builder_CameraRecord = BuilderCameraRecord{};

    // In plain view the ray alone would say visible, so a hidden result can come only from the
    // gizmo.
    GameCam_Main.eye = {10, 1, 0};
    Gizmo_CameraRecord.standing = c;
    EXPECT_FALSE(Frames(4)) << "the level lacks flag 0x10000000";
    level.flags = kLevelFlagGizmoOutline;
    EXPECT_TRUE(Frames(4)) << "standing on an outline gizmo";

    // The update is skipped when the drift switch and the hold flag are both on. The gizmo would
    // still hide the character, so the bit staying clear proves the skip.
    GameHook_Inputs.driftSwitch = 1;
    GameHook_Inputs.levelHoldFlag = 1;
    c->renderFlags = 0;
    const float amount = c->seeThroughAmount;
    EXPECT_TRUE(GameCam_SeeThroughSkipped());
    EXPECT_FALSE(Frames(4)) << "skipped";
    EXPECT_EQ(c->seeThroughAmount, amount);
    Builder_CameraRecord.mode = 1;
    EXPECT_FALSE(GameCam_SeeThroughSkipped()) << "the builder's mode 1 keeps it";
}

// ---- The alpha hook ------------------------------------------------------------------------

TEST_F(CameraFocusTest, TheAlphaHookBlinksHiddenCharactersAndOutlinesSeenThroughOnes) {
    GameObject& c = chars[0];
    c.charFlags = kCharFlagPlayerControlled;
    const struct {
        float hideTime;
        int32_t blink;
    } blinks[] = {{2.0f, 128}, {2.5f, 128}, {0.9f, 0}, {1.5f, 128}, {0.1f, 0}, {0.25f, 128}};
    // The blink is either 128 or 0 with nothing between, and depends on the time left. Zeroing the
    // alpha first keeps one row's result out of the next.
    for (const auto& k : blinks) {
        c.blinkAlpha = 0;
        c.hideTime = k.hideTime;
        Char_SeeThroughAlpha(&c);
        EXPECT_EQ(c.blinkAlpha, k.blink) << k.hideTime;
    }
    // The hide time is still the 0.25 of the last row, which gave 128, so the 0 here comes from
    // the builder's mode alone.
    Builder_CameraRecord.mode = 1;
    c.blinkAlpha = 0;
    Char_SeeThroughAlpha(&c);
    EXPECT_EQ(c.blinkAlpha, 0) << "no blinking in the builder's mode 1";
    Builder_CameraRecord.mode = 0;

    c.hideTime = 0.0f;
    c.seeThroughAmount = 0.5f;
    Char_SeeThroughAlpha(&c);
    // The pulse runs between 0.8 and 1 of full strength: at its start the outline is 0.8 x 128 x
    // 0.5 = 51.2, and at the top it is 64.
    EXPECT_FLOAT_EQ(c.outlineAlpha, 0.8f * 128.0f * 0.5f) << "the pulse at its start";
    MarkerPulse.time = MarkerPulse.period * 0.25f;  // a quarter of the pulse: its top
    Char_SeeThroughAlpha(&c);
    EXPECT_FLOAT_EQ(c.outlineAlpha, 128.0f * 0.5f);

    const struct {
        const char* what;
        uint32_t levelFlags;
        int32_t state;
        uint32_t charFlags;
    } none[] = {
        {"level flag 0x800000", kLevelFlagNoOutline, 0, kCharFlagPlayerControlled},
        {"state 59", 0, kCharStateDrawLess, kCharFlagPlayerControlled},
        {"inactive", 0, 0, 0},
    };
    // The amount is still 0.5, so an outline would appear but for the one condition of each row.
    for (const auto& k : none) {
        level.flags = k.levelFlags;
        c.ctx.contextId = k.state;
        c.charFlags = k.charFlags;
        c.outlineAlpha = 0.0f;
        Char_SeeThroughAlpha(&c);
        EXPECT_EQ(c.outlineAlpha, 0.0f) << k.what;
    }
}

// ---- Lenses and facing ---------------------------------------------------------------------

TEST_F(CameraFocusTest, LensesGiveTheFieldOfViewOfTheirFocalLength) {
    // 12.7 is half an inch in millimetres, so this is the angle over a film one inch wide, about
    // 40 degrees. A focal length of 12.7 makes the ratio 1 and the angle a right angle.
    const float lens35 = 2.0f * std::atan2(12.7f / 35.0f, 1.0f);
    EXPECT_FLOAT_EQ(CameraLens_FovFromFocal(35.0f), lens35);
    EXPECT_FLOAT_EQ(CameraLens_FovFromFocal(0.0f), lens35) << "no focal length: 35 mm";
    EXPECT_FLOAT_EQ(CameraLens_FovFromFocal(-3.0f), lens35);
    EXPECT_FLOAT_EQ(CameraLens_FovFromFocal(12.7f), 3.14159265f * 0.5f);

    QoSettingsWordsResetForTests();  // a 4:3 screen
    // Read after the reset, so the expected values use the same screen ratio as the code under
    // test.
    const float r = QoGetAspectRatio();
    const auto fov = [](float d) { return 2.0f * std::atan2(12.7f / d, 1.0f); };
    // A 36 x 24 mm film given in inches: 50 mm over the width is 35.3 mm
    // over one inch.
    const float w = 1.417f, h = 0.945f;
    // A lens is given as focal length, film width, film height, fit and aspect. The last three
    // rows cover missing values: no focal length counts as 35 mm, and with no film or no aspect
    // the film size is left out of the sum.
    const struct {
        const char* what;
        int32_t shape;
        CameraLens lens;
        float want;
    } cases[] = {
        {"shape 2, fit 2: focal over width", 2, {50, w, h, 2, 0.75f}, fov(50.0f / w)},
        {"shape 2, fit 0: ratio x focal over height", 2, {50, w, h, 0, 0.75f}, fov(r * 50.0f / h)},
        {"shape 0, the screen wider than the camera", 0, {50, w, h, 2, 0.5f}, fov(50.0f / w)},
        {"shape 0, a camera wider than the screen",
         0,
         {50, w, h, 2, 2.0f},
         fov(50.0f / (2.0f * r * w))},
        {"shape 1, fit 0", 1, {50, w, h, 0, 0.5f}, fov(50.0f / (0.5f * h))},
        {"no focal length", 2, {0, w, h, 2, 0.75f}, fov(35.0f / w)},
        {"no film: the focal length alone", 2, {50, 0, 0, 2, 0.75f}, fov(50.0f)},
        {"no aspect: the focal length alone", 1, {50, w, h, 0, 0.0f}, fov(50.0f)},
    };
    // Checks the expected values themselves: 1.417 inches are 35.99 mm, so the angle must match
    // that of a 36 mm film, up to the rounding of the inches.
    EXPECT_NEAR(fov(50.0f / w), 2.0f * std::atan(18.0f / 50.0f), 1e-3f) << "a 50 mm lens";
    for (const auto& k : cases) {
        CameraLens_Shape = k.shape;
        EXPECT_FLOAT_EQ(CameraLens_FovFromLens(&k.lens), k.want) << k.what;
    }
    EXPECT_FLOAT_EQ(CameraLens_FovFromLens(nullptr), lens35);
}

TEST_F(CameraFocusTest, FacingTheWantedHeadingWithinAQuarterTurn) {
    GameObject& c = chars[0];
    // Without this flag the answer is false for any heading, as the end of the test shows with two
    // equal headings.
    c.hasWantedHeading = 1;
    CharState_RecordQueries[kCharStateTurn] = ScriptedRecord;
    CharState_RecordQueries[kCharStateFloat] = ScriptedRecord;
    const struct {
        const char* what;
        // The headings are 16 bits wide and wrap, so 0xF000 to 0x2000 is a turn of 0x3000 across
        // zero, less than the quarter of 0x4000. The quarter itself no longer counts as facing.
        uint16_t heading, wanted;
        int32_t state;
        int32_t phase;
        // The time of the state's record can reverse the answer: a turn does so after 0.8, and
        // phase 2 of floating does so while it is early. Equal headings then answer false, and
        // opposite ones true.
        float time;
        bool want;
    } cases[] = {
        {"the same heading", 0x1000, 0x1000, 0, 0, 0, true},
        {"just inside a quarter turn", 0x3FFF, 0, 0, 0, 0, true},
        {"a quarter turn", 0x4000, 0, 0, 0, 0, false},
        {"across zero", 0xF000, 0x2000, 0, 0, 0, true},
        {"half a turn", 0x8000, 0, 0, 0, 0, false},
        {"turning, early", 0, 0, kCharStateTurn, 0, 0.8f, true},
        {"turning, late: reversed", 0, 0, kCharStateTurn, 0, 0.81f, false},
        {"floating phase 2 early: reversed", 0x8000, 0, kCharStateFloat, 2, 0.5f, true},
        {"floating phase 2 late", 0x8000, 0, kCharStateFloat, 2, 0.8f, false},
        {"floating phase 1", 0, 0, kCharStateFloat, 1, 0.5f, true},
    };
    for (const auto& k : cases) {
        c.heading = k.heading;
        c.targetHeading = k.wanted;
        c.ctx.contextId = k.state;
        g_record.phase = k.phase;
        g_record.time = k.time;
        EXPECT_EQ(Char_IsFacingWanted(&c), k.want) << k.what;
    }
    // Both headings are made equal in a state that reverses nothing, so only the missing wanted
    // heading can make the answer false.
    c.ctx.contextId = 0;
    c.heading = c.targetHeading = 0;
    c.hasWantedHeading = 0;
    EXPECT_FALSE(Char_IsFacingWanted(&c)) << "no wanted heading";
    EXPECT_FALSE(Char_IsFacingWanted(nullptr));
}

}  // namespace
