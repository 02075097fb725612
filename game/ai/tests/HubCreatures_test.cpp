// The hub creatures' docking areas, flights, attach records and trackers,
// run frame by frame in a level built in code: named characters, locators
// (and a locator set of the AI manager), a trigger gizmo, a special of the
// level scene, level messages and a main camera at the origin that looks
// along +z (a point with a negative z is out of view).
#include "game/ai/HubCreatures.h"

#include "davade/qo3d/qocamera.h"
#include "davade/qo3d/qoinsthandle.h"
#include "davade/qo3d/qoscene.h"
#include "davade/qocore/qoseams.h"
#include "davade/qomath/qomtx.h"
#include "dovidaz/Memory/tests/arena_pool.h"
#include "dovidaz/ai/AIPlugs.h"
#include "dovidaz/ai/AISys.h"
#include "dovidaz/ai/Locators.h"
#include "dovidaz/ai/NavKeeper.h"
#include "game/ai/AIGameHooks.h"
#include "game/aiactions/AIActionTable.h"
#include "game/characters/CharContacts.h"
#include "game/characters/CharTypeAssign.h"
#include "game/characters/CharTypes.h"
#include "game/characters/GameObjects.h"
#include "game/characters/gameobject.h"
#include "game/flow/gameflow.h"
#include "game/gizmos/MessageBoard.h"
#include "game/gizmos/ProximitySeams.h"
#include "game/gizmos/tests/gizset_support.h"
#include "game/vehicles/VehicleHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// Size of the character array; names and types are set up for each entry, but a character is in
// play only after a test calls Char for it.
constexpr int32_t kDockChars = 8;
constexpr float kDt = 0.1f;

// The locators of the level: a dock start behind the camera, a dock end, and
// a spot in view.
enum : int32_t { kLocStart, kLocEnd, kLocSeen, kLocCount };

// Shared level for the hub creature tests. SetUp wires the globals to members of the fixture, the
// action helpers register records from words as a script would, and Frame advances them by one
// update. Records refer to characters, locators and gizmos by name until a frame binds them, so a
// test normally registers first, runs one frame, and only then expects movement.
class HubCreaturesTest : public ::testing::Test {
protected:
    void SetUp() override {
        HubCreatures_Free();
        ProximitySeamsResetForTests();
        VehicleHelpersResetForTests();
        QoMtxSetIdentity(&QoCameraMain.mtx);
        // A right angle in radians. With an aspect of 1 and the far plane at 200, the spot at z =
        // 20 is well inside the view when the camera looks ahead.
        QoCameraMain.fov = 1.5707964f;
        QoCameraMain.aspect = 1.0f;
        QoCameraMain.nearclip = 0.5f;
        QoCameraMain.farclip = 200.0f;
        // Comes after the camera fields, because it derives the matrices and clip planes from
        // them.
        LookAhead(true);

        chars.reset(new GameObject[kDockChars]());
        GameObjects = chars.get();
        NumGameObjects = kDockChars;
        const char* names[kDockChars] = {"Parrot", "Crab", "Gull", "Mule",
                                         "Goat",   "Yak",  "Bat",  "Owl"};
        for (int32_t i = 0; i < kDockChars; ++i) {
            types[i].fileName = names[i];
            // The AI part of a character needs a way back to its owner, so this link is made for
            // every entry, in play or not.
            chars[size_t(i)].ai.character = &chars[size_t(i)];
        }
        const char* locNames[kLocCount] = {"DockStart", "DockEnd", "Seen"};
        const QoVec locAt[kLocCount] = {{0, 0, -10}, {8, 2, -16}, {0, 0, 20}};
        for (int32_t i = 0; i < kLocCount; ++i) {
            AIRecordName_Set(locators[i].fixedName, locNames[i]);
            locators[i].position = locAt[i];
            // The yaws are 0x1000, 0x2000 and 0x3000, so a heading copied from a locator shows
            // which one was used.
            locators[i].yaw = 0x1000 * (i + 1);
        }
        sys.locators = locators;
        sys.locatorCount = kLocCount;
        world.aiSys = &sys;
        WorldInfo_Current = &world;
        // Creature names in the records are resolved through this hook, which looks among the
        // characters installed above.
        AIHost_SetFindCharacter(AIGame_FindCharacter);
        GameFrameTime = kDt;

        gizmos.emplace(std::initializer_list<GizTestKind>{{"GizTrigger", ""}}, &world);
        pad = gizmos->Add(0, "LaunchPad");
        // Switched off here so that the launch test can see the binding of an area switch it on.
        pad->flags &= ~kGizmoActive;
        ASSERT_NE(ZUBOMessageSys_Make(), nullptr);

        // The level scene's special "Perch" at (5, 1, 30), its z axis along +x.
        QoMtxSetIdentity(&perch.matrix);
        // Angles use 16 bits for a full circle, so 0x4000 is a quarter turn.
        QoMtxSetRotY(&perch.matrix, 0x4000);
        perch.matrix.m[3][0] = 5.0f;
        perch.matrix.m[3][1] = 1.0f;
        perch.matrix.m[3][2] = 30.0f;
        perch.baseMatrix = perch.matrix;
        perch.flags = kQoInstanceVisible;
        // The scene keeps a pointer to the vector's storage, so the entry is added before data()
        // is taken.
        entries.push_back({nullptr, "Perch", &perch});
        scene.specials = entries.data();
        scene.specialCount = 1;
        scene.instanceInfo = &info;
        world.levelScene = &scene;
    }
    void TearDown() override {
        // The hub records hold pointers to characters and gizmos, so they are released while those
        // still exist.
        HubCreatures_Free();
        ZUBOMessageSys_Destroy();
        gizmos.reset();
        AIPlugsResetForTests();
        GameObjectsResetForTests();
        WorldInfo_Current = nullptr;
        GameFrameTime = 0.0f;
    }

    // The camera looks along +z (true) or along -z (false).
    static void LookAhead(bool ahead) {
        // 0x8000 is half a circle. The matrices and planes have to be rebuilt after the turn, or
        // the visibility tests would still use the old direction.
        QoMtxSetRotY(&QoCameraMain.mtx, ahead ? 0 : 0x8000);
        QoCameraUpdateMatrices(&QoCameraMain);
        QoCameraUpdatePlanes(&QoCameraMain);
    }
    // An AI-driven character in play at the point, with collision heights
    // 0.5 and 1.0.
    GameObject* Char(int32_t i, QoVec at = {}) {
        GameObject* c = &chars[size_t(i)];
        c->charFlags = kCharFlagInUse | kCharFlagActive;
        c->modeFlags = kCharKindAIDriven;
        c->type = &types[i];
        // Position and centre start out equal. Tests that teleport a tracked creature a long way
        // also set both.
        c->pos = c->centre = at;
        c->scale = 1.0f;
        c->radius = 0.5f;
        c->bottomOffset = 0.5f;
        c->topOffset = 1.0f;
        return c;
    }
    // Calls an action the way a script would, with writable words. The pointers lead into this
    // function's own copy and die when it returns, so an action has to copy the text it wants to
    // keep.
    static int32_t Act(AIActionFn fn, std::vector<std::string> words) {
        std::vector<char*> argv;
        for (std::string& w : words)
            argv.push_back(w.data());
        return fn(nullptr, nullptr, nullptr, argv.data(), int32_t(argv.size()), 1, 0.0f);
    }
    // The action reports 1 even for an area it ignores, so a refusal has to be read from the
    // records.
    static void Dock(std::vector<std::string> words) {
        EXPECT_EQ(Act(HubAction_CreatureDockingArea, std::move(words)), 1);
    }
    static void Message(const char* name, float value) {
        ZUBOMessageSys::SetValue(Game_MessageSys, name, 0, value, nullptr);
    }
    // Runs one update. Time advances by GameFrameTime, which is 0.1 unless a test changes it.
    void Frame() { HubCreatures_Update(&world); }
    // This and the three accessors below need the record store, which is made by the first
    // accepted action and is gone after HubCreatures_Free. Calling them earlier would go through a
    // null pointer.
    static DockArea& Area(int32_t i) { return HubCreatures_Get()->areas[i]; }
    static DockMover& Mover(int32_t i) { return HubCreatures_Get()->movers[i]; }
    static SpecialAttach& Attach(int32_t i) { return HubCreatures_Get()->attaches[i]; }
    static CreatureTracker& Tracker(int32_t i) { return HubCreatures_Get()->trackers[i]; }

    WorldInfo world{};
    AISys sys;
    AILOCATOR locators[kLocCount] = {};
    std::unique_ptr<GameObject[]> chars;
    CharTypeInfo types[kDockChars] = {};
    // Optional because it can be built only once the world is set up, and so that TearDown can
    // drop it at a chosen point.
    std::optional<GizTestSet> gizmos;
    GizmoBase* pad = nullptr;
    QoSceneInstance perch = {};
    std::vector<QoSceneSpecialEntry> entries;
    QoSceneInstanceInfo info = {0, nullptr, 0};
    QoScene scene = {};
};

// The usual launch: Parrot flies from behind the camera to DockEnd at 30 units a second, starting
// one unit higher than it was parked.
const std::vector<std::string> kLaunchArea = {
    "dockarea=Cliff",     "area=LaunchPad", "creature=Parrot", "startlocator=DockStart",
    "endlocator=DockEnd", "type=launch",    "speed=30",        "offset=1"};

// ---- The docking words ------------------------------------------------------------

TEST_F(HubCreaturesTest, DockingWordsFillTheFirstFreeArea) {
    const std::string long_(200, 'x');
    // Keys and type names match in any letter case. Seek180 counts as set without a value,
    // attach3d=2 is stored as 1, and the unknown long word must be passed over without harming the
    // others.
    Dock({"dockArea=Cliff",  "AREA=Pad",     "dock=D",        "spec=S",     "aimessage=M",
          "creature=Parrot", "locator1=L1",  "locator2=L2",   "minicut=C",  "startlocator=A",
          "endlocator=B",    "type=LANDING", "speed=2.5",     "slowdown=4", "curve=0.5",
          "offset=-1",       "launchtime=6", "landtime=7",    "movespd=8",  "rotspd=9",
          "Seek180",         "attach3d=2",   "stray=" + long_});
    ASSERT_NE(HubCreatures_Get(), nullptr);
    const DockArea& a = Area(0);
    // Words only fill the record; gizmo and creature are looked up by the first update.
    EXPECT_EQ(a.state, kHubRecordPending);
    EXPECT_EQ(a.type, kDockTypeLanding);
    struct NameCase {
        const char* field;
        const char* expected;
    } names[] = {{a.dockArea, "Cliff"}, {a.area, "Pad"},    {a.dock, "D"},
                 {a.special, "S"},      {a.aiMessage, "M"}, {a.creature, "Parrot"},
                 {a.locator1, "L1"},    {a.locator2, "L2"}, {a.miniCut, "C"},
                 {a.startLocator, "A"}, {a.endLocator, "B"}};
    for (const NameCase& c : names)
        EXPECT_STREQ(c.field, c.expected);
    const float reals[] = {a.speed,      a.slowDown, a.curve,     a.heightOffset,
                           a.launchTime, a.landTime, a.moveSpeed, a.turnSpeed};
    const float expected[] = {2.5f, 4.0f, 0.5f, -1.0f, 6.0f, 7.0f, 8.0f, 9.0f};
    for (int32_t i = 0; i < 8; ++i)
        EXPECT_EQ(reals[i], expected[i]) << i;
    EXPECT_EQ(a.seek180, 1);
    EXPECT_EQ(a.attach3D, 1);

    // The defaults, and names kept to 31 characters.
    Dock({"type=launch", "area=" + long_, "creature=" + long_});
    // The second call takes the next record and leaves the first one alone. Words that are not
    // given keep the defaults checked below.
    const DockArea& b = Area(1);
    EXPECT_EQ(b.type, kDockTypeLaunch);
    EXPECT_EQ(std::strlen(b.area), 31u);
    EXPECT_EQ(std::string(b.creature), std::string(31, 'x'));
    EXPECT_EQ(b.speed, 3.0f);
    EXPECT_EQ(b.slowDown, 3.0f);
    EXPECT_EQ(b.curve, 1.0f);
    EXPECT_EQ(b.heightOffset, 0.0f);
    EXPECT_EQ(b.launchTime, 4.0f);
    EXPECT_EQ(b.landTime, 3.0f);
    EXPECT_EQ(b.moveSpeed, 1.0f);
    EXPECT_EQ(b.turnSpeed, 1.0f);
    EXPECT_EQ(b.seek180, 0);
}

TEST_F(HubCreaturesTest, AreasWithoutATypeOrBeyondSixteenAreIgnored) {
    // An unknown type, no type word at all and an empty type are all refused, and a refused area
    // does not even create the record store.
    for (const char* type : {"type=dock", "speed=3", "type="})
        Dock({"area=Pad", type});
    EXPECT_EQ(HubCreatures_Get(), nullptr) << "nothing made";
    // Registers 17 areas named C0 to C16 for 16 places. The last one is dropped and does not
    // replace an earlier one.
    for (int32_t i = 0; i < kHubDockAreas + 1; ++i)
        Dock({"type=landing", "creature=C" + std::to_string(i)});
    EXPECT_STREQ(Area(kHubDockAreas - 1).creature, "C15");
    for (int32_t i = 0; i < kHubDockAreas; ++i)
        EXPECT_STRNE(Area(i).creature, "C16");
}

// The action rows run the hub creatures' actions.
TEST_F(HubCreaturesTest, TheRowsRunTheActions) {
    struct Case {
        int32_t row;
        AIActionFn fn;
    } cases[] = {{365, HubAction_CreatureSpecialAttach},
                 {366, HubAction_CreatureDockingArea},
                 {367, HubAction_CreatureTrackingPosMgr}};
    // Scripts reach the actions through these table rows, so moving a row without changing its
    // number would run a different action.
    for (const Case& c : cases)
        EXPECT_EQ(AIGame_Actions[size_t(c.row)].fn, c.fn) << c.row;
}

// ---- Launches ---------------------------------------------------------------------

TEST_F(HubCreaturesTest, LaunchAreaParksItsCreatureAndFliesOnlyFromTheGizmo) {
    GameObject* parrot = Char(0, {3, 0, 3});
    // Velocity and look yaw start away from zero so that the clearing done by parking can be seen.
    parrot->vel = {1, 2, 3};
    parrot->lookYaw = 100;
    Char(1, {4, 0, 4});  // another creature of another name stays
    Dock(kLaunchArea);
    Frame();
    EXPECT_EQ(Area(0).state, kHubRecordBound);
    EXPECT_EQ(Area(0).gizmo, pad);
    EXPECT_TRUE(pad->flags & kGizmoActive) << "the trigger is switched on";
    // Parked at the start, raised by 1.5 and facing the end locator.
    EXPECT_FLOAT_EQ(parrot->pos.x, 0.0f);
    EXPECT_FLOAT_EQ(parrot->pos.y, 1.5f);
    EXPECT_FLOAT_EQ(parrot->pos.z, -10.0f);
    // From (0, -10) to (8, -16) in x and z the difference is (8, -6), and parking turns the
    // creature to that direction.
    const uint16_t toEnd = uint16_t(QoATan2Ang(8.0f, -6.0f));
    EXPECT_EQ(parrot->heading, toEnd);
    EXPECT_EQ(parrot->heading2, toEnd);
    EXPECT_EQ(parrot->vel.y, 0.0f);
    EXPECT_EQ(parrot->lookYaw, 0);
    EXPECT_FLOAT_EQ(chars[1].pos.x, 4.0f);

    // Off the gizmo (or another character on it): no flight.
    for (int32_t i = 0; i < 20; ++i)
        Frame();
    // The gizmo is now triggered, but by the crab. An area reacts only when the triggering
    // character is its own creature.
    Gizmo_SetProximityTriggerer(pad, &chars[1]);
    Frame();
    EXPECT_EQ(Mover(0).state, kDockMoverFree);

    // Nor while the creature is attached.
    Gizmo_SetProximityTriggerer(pad, parrot);
    // A nonzero index means some attach record already holds the creature, so the launch is held
    // back until it is cleared.
    Char_SetAttachIndex(parrot, 9);
    Frame();
    EXPECT_EQ(Mover(0).state, kDockMoverFree);
    Char_SetAttachIndex(parrot, 0);
    Frame();
    EXPECT_EQ(Mover(0).state, kDockMoverLaunching);
    EXPECT_EQ(Mover(0).creature, parrot);
    EXPECT_EQ(Attach(0).state, kHubRecordBound);
    // The flight takes an attach record of its own, bound at once and marked as driven by a mover
    // and not by a level special.
    EXPECT_EQ(Attach(0).moverDriven, 1);
    EXPECT_EQ(Attach(0).moveSpeed, 1000.0f);
    // The index stored on a character is the record number plus 1, so 0 can mean not attached.
    // Record 0 gives 1.
    EXPECT_EQ(parrot->attachIndex, 1);
    EXPECT_TRUE(parrot->contactFlags & kCharContactAttached);
    EXPECT_EQ(HubCreatures_AttachOf(parrot), &Attach(0));
    // Starting a launch sets the cool-down of one second that spaces out launches from the same
    // area.
    EXPECT_FLOAT_EQ(Area(0).coolDown, 1.0f);
}

TEST_F(HubCreaturesTest, LaunchFlightFollowsTheCurveAndLetsGoAtTheEnd) {
    GameObject* parrot = Char(0);
    Dock(kLaunchArea);
    Frame();
    Gizmo_SetProximityTriggerer(pad, parrot);
    // The step places the creature first and advances t afterwards, so the position is still the
    // start while t has already grown.
    Frame();  // the launch starts; the mover steps in the same frame at t = 0
    // S = start + offset 1 + raise 1.5 = (0, 2.5, -10); E = (8, 2, -16).
    EXPECT_FLOAT_EQ(parrot->pos.x, 0.0f);
    EXPECT_FLOAT_EQ(parrot->pos.y, 2.5f);
    EXPECT_FLOAT_EQ(parrot->pos.z, -10.0f);
    // The flight takes its direction from end to start, (-8, 6), and adds half a turn. That faces
    // the end, but rounding may differ from the direct angle, so the test repeats the same sum.
    const uint16_t heading = uint16_t(QoATan2Ang(-8.0f, 6.0f) + 0x8000);
    EXPECT_EQ(parrot->heading, heading);
    // t grows by speed / |S - E| x dt = 30 / sqrt(100.25) x 0.1.
    const float length = std::sqrt(64.0f + 0.25f + 36.0f);
    const float t = 30.0f / length * kDt;
    EXPECT_FLOAT_EQ(Mover(0).t, t);
    // Clears the trigger so that no new launch can start when this one is over.
    Gizmo_SetProximityTriggerer(pad, nullptr);
    Frame();
    // The cubic through C1 = E + 0.4 d at the start's height, (4.8, 2.5, -13.6),
    // and C2 = E + 0.6 d at the end's, (3.2, 2, -12.4); d = S - E.
    const float u = 1.0f - t;
    const auto curve = [&](float s, float c1, float c2, float e) {
        return u * u * u * s + 3 * t * u * u * c1 + 3 * t * t * u * c2 + t * t * t * e;
    };
    EXPECT_NEAR(parrot->pos.x, curve(0.0f, 4.8f, 3.2f, 8.0f), 1e-4f);
    EXPECT_NEAR(parrot->pos.y, curve(2.5f, 2.5f, 2.0f, 2.0f), 1e-4f);
    EXPECT_NEAR(parrot->pos.z, curve(-10.0f, -13.6f, -12.4f, -16.0f), 1e-4f);
    EXPECT_EQ(Attach(0).placement.m[3][0], parrot->pos.x) << "the record holds the flight";
    EXPECT_EQ(parrot->attachIndex, 1) << "kept attached while it flies";

    // At about 0.3 a frame the flight needs only a few more steps; the limit of 10 keeps a stuck
    // mover from looping for ever.
    for (int32_t i = 0; i < 10 && Mover(0).state == kDockMoverLaunching; ++i)
        Frame();
    EXPECT_EQ(Mover(0).state, kDockMoverLaunched);
    // A finished mover stays for one more update, and that update detaches the creature and frees
    // both records.
    Frame();
    EXPECT_EQ(Mover(0).state, kDockMoverFree);
    EXPECT_EQ(Attach(0).state, kHubRecordFree);
    EXPECT_EQ(parrot->attachIndex, 0);
    EXPECT_FALSE(parrot->contactFlags & kCharContactAttached);
    // Pushed along its heading by 160 x the frame time.
    EXPECT_NEAR(parrot->pushVelocity.x, QoSinAng(heading) * 16.0f, 1e-3f);
    EXPECT_NEAR(parrot->pushVelocity.z, QoCosAng(heading) * 16.0f, 1e-3f);
}

TEST_F(HubCreaturesTest, ATriggerStartsAtMostOneLaunchASecond) {
    GameObject* parrot = Char(0);
    // A quarter second is exact in floating point, so four frames take the cool-down from 1 to
    // exactly 0.
    GameFrameTime = 0.25f;
    Dock(kLaunchArea);
    // 1000 / 10.01 x 0.25 is far above 1, so the flight ends in its first step and the creature is
    // free again long before the cool-down runs out.
    Area(0).speed = 1000.0f;  // a flight of one frame
    Frame();
    Gizmo_SetProximityTriggerer(pad, parrot);
    int32_t launches = 0;
    for (int32_t frame = 0; frame < 10; ++frame) {
        Frame();
        // The value is exactly 1 only in the frame that starts a launch. Over the ten frames that
        // happens at frames 0, 4 and 8.
        launches += Area(0).coolDown == 1.0f;
    }
    EXPECT_EQ(launches, 3) << "2.5 s of standing on the gizmo";
}

TEST_F(HubCreaturesTest, LaunchesWaitForAFreeMoverAndAFreeAttachRecord) {
    GameObject* parrot = Char(0);
    Dock(kLaunchArea);
    Frame();
    Char(1);
    // Occupies every mover. Their start locator is in view, so they stay waiting and none comes
    // free during the next frame.
    for (int32_t i = 0; i < kHubDockMovers; ++i) {  // landings waiting in view
        Mover(i).state = kDockMoverWaiting;
        Mover(i).creature = &chars[1];
        Mover(i).start = &locators[kLocSeen];
        Mover(i).end = &locators[kLocEnd];
    }
    Gizmo_SetProximityTriggerer(pad, parrot);
    Frame();
    // The launch must give up as a whole: without a mover it may neither attach the creature nor
    // keep an attach record, and it must not start the cool-down.
    EXPECT_EQ(parrot->attachIndex, 0);
    EXPECT_EQ(Attach(0).state, kHubRecordFree);
    EXPECT_LE(Area(0).coolDown, 0.0f) << "the next frame tries again";
    EXPECT_FALSE(DockArea_StartLanding(parrot)) << "no mover for a landing either";
}

// ---- Landings ---------------------------------------------------------------------

TEST_F(HubCreaturesTest, LandingWaitsWhileItsStartIsInView) {
    GameObject* gull = Char(2, {1, 0, 1});
    Dock({"area=LaunchPad", "creature=Gull", "startlocator=Seen", "endlocator=DockEnd",
          "type=landing", "speed=60"});
    // A landing searches the bound areas, and this one is still pending until the first update.
    EXPECT_FALSE(DockArea_StartLanding(gull)) << "not bound yet";
    Frame();
    EXPECT_FALSE(DockArea_StartLanding(&chars[1])) << "another creature's area";
    ASSERT_TRUE(DockArea_StartLanding(gull));
    for (int32_t i = 0; i < 5; ++i)
        Frame();
    EXPECT_EQ(Mover(0).state, kDockMoverWaiting);
    EXPECT_FLOAT_EQ(gull->pos.x, 1.0f) << "not moved while it waits";
    // Shows that the wait is decided by real visibility tests against the camera and not by some
    // other refusal.
    EXPECT_GT(View_SphereTests, 0);

    LookAhead(false);  // the camera turns away from the start locator
    Frame();
    // The frame that finds the start out of view only changes the mover's state; the flight state
    // appears on the creature in the next one.
    EXPECT_EQ(Mover(0).state, kDockMoverLanding);
    Frame();
    EXPECT_EQ(gull->stateBlock.state, kDockFlightState);
    // The huge timer keeps the flight state from running out by itself; the mover decides when it
    // ends.
    EXPECT_EQ(gull->stateTimer, 1e9f);
    // The way is about 37 units, so at 60 a second each frame covers about 0.16 of it and seven or
    // so frames are enough.
    for (int32_t i = 0; i < 20 && Mover(0).state == kDockMoverLanding; ++i)
        Frame();
    EXPECT_EQ(Mover(0).state, kDockMoverLanded);
    Frame();
    EXPECT_EQ(Mover(0).state, kDockMoverFree);
    EXPECT_EQ(gull->stateBlock.state, kDockLandedState);
    EXPECT_EQ(gull->attachIndex, 0);
}

// A landed creature has its for-sale flag refreshed from the collection;
// a crate does not.
TEST_F(HubCreaturesTest, ALandingRefreshesTheForSaleFlagExceptOfACrate) {
    LookAhead(false);
    for (const bool crate : {false, true}) {
        SCOPED_TRACE(crate ? "crate" : "creature");
        // Each round starts with empty records, otherwise the second would add another area for
        // the same creature. The call counter is reset with them.
        HubCreatures_Free();
        QoSeamsResetForTests();
        GameObject* gull = Char(2, {1, 0, 1});
        gull->typeIndex = 2;
        // With the crate type set to 2 the gull counts as a crate, while -1 matches no character.
        CharTypeId_CrateParachute = crate ? 2 : -1;
        Dock({"area=LaunchPad", "creature=Gull", "startlocator=Seen", "endlocator=DockEnd",
              "type=landing", "speed=60"});
        Frame();
        ASSERT_TRUE(DockArea_StartLanding(gull));
        for (int32_t i = 0; i < 40 && Mover(0).state != kDockMoverFree; ++i)
            Frame();
        EXPECT_EQ(Mover(0).state, kDockMoverFree);
        EXPECT_EQ(gull->stateBlock.state, kDockLandedState);
        // The landed state is set in both rounds; only the refresh call is left out for the crate.
        EXPECT_EQ(QoSeamCalls("Char_RefreshForSale"), crate ? 0 : 1);
    }
    // This is a global, so it is put back for the tests that follow.
    CharTypeId_CrateParachute = -1;
}

// ---- Attach records ---------------------------------------------------------------

TEST_F(HubCreaturesTest, AttachFollowsItsMessage) {
    GameObject* crab = Char(1, {0, 0, 2});
    EXPECT_EQ(Act(HubAction_CreatureSpecialAttach,
                  {"creature=Crab", "special=Perch", "aimessage=Tide", "movespd=200", "rotspd=3",
                   "yoffset=0.5", "seek180=1", "Attach3D=0"}),
              1);
    // The reference stays good over the frames below, because records are changed in place.
    const SpecialAttach& a = Attach(0);
    EXPECT_EQ(a.state, kHubRecordPending);
    EXPECT_EQ(a.placeOnce, 1);
    EXPECT_EQ(a.scriptStateStep, 0);
    EXPECT_EQ(a.moveSpeed, 200.0f);
    EXPECT_EQ(a.turnSpeed, 3.0f);
    EXPECT_EQ(a.heightOffset, 0.5f);
    EXPECT_EQ(a.seek180, 1);
    EXPECT_EQ(a.attach3D, 0);
    // The special is looked up by the action itself, whereas the creature is only found by the
    // next update.
    EXPECT_TRUE(QoSpecialExists(&a.special));

    // Bound while the message is below 1: not attached, not placed.
    Frame();
    EXPECT_EQ(a.state, kHubRecordBound);
    EXPECT_EQ(crab->attachIndex, 0);
    EXPECT_FLOAT_EQ(crab->pos.z, 2.0f);

    // The threshold is 1: this value attaches, and 0.5 further down releases again. The record
    // itself stays bound throughout, so the message can switch the attachment on and off.
    Message("Tide", 1.0f);
    Frame();
    EXPECT_EQ(crab->attachIndex, 1);
    EXPECT_TRUE(crab->contactFlags & kCharContactAttached);
    // Taking the message away detaches at once.
    Message("Tide", 0.5f);
    Frame();
    EXPECT_EQ(crab->attachIndex, 0);
    EXPECT_FALSE(crab->contactFlags & kCharContactAttached);
    // The lookup goes by the index on the character, so a detached creature has no record even
    // though one still names it.
    EXPECT_EQ(HubCreatures_AttachOf(crab), nullptr);
}

TEST_F(HubCreaturesTest, AttachBoundWithItsMessageSetIsPlacedAtTheSpecialOnce) {
    GameObject* crab = Char(1);
    // Any value from 1 up counts as set. It is sent before the first update, so the binding
    // already finds it.
    Message("Tide", 2.0f);
    // Creature, special and message names are given in other letter cases than those in the level
    // and still match.
    Act(HubAction_CreatureSpecialAttach, {"creature=crab", "special=perch", "aimessage=tide"});
    Frame();
    EXPECT_EQ(crab->attachIndex, 1);
    EXPECT_FLOAT_EQ(crab->pos.x, 5.0f);
    EXPECT_FLOAT_EQ(crab->pos.y, 1.0f);
    EXPECT_FLOAT_EQ(crab->pos.z, 30.0f);
    // Facing opposite the special's z axis (+x): -x.
    EXPECT_NEAR(crab->heading, 0xC000, 2);
    EXPECT_EQ(Attach(0).placeOnce, 0);
    // Moves the crab away while the message is still set. If the flag had not been cleared, the
    // next update would put it back.
    crab->pos = {};
    Frame();
    EXPECT_FLOAT_EQ(crab->pos.x, 0.0f) << "placed once only";

    // A held heading is kept.
    GameObject* gull = Char(2);
    // The lock protects the heading only; the position is still taken from the special.
    gull->modeFlags |= kModeFlagHeadingLocked;
    gull->heading = 77;
    Act(HubAction_CreatureSpecialAttach, {"creature=Gull", "special=Perch", "aimessage=Tide"});
    Frame();
    // The second record is number 1, so its index on the character is 2.
    EXPECT_EQ(gull->attachIndex, 2);
    EXPECT_FLOAT_EQ(gull->pos.z, 30.0f);
    EXPECT_EQ(gull->heading, 77);
}

TEST_F(HubCreaturesTest, AttachSetsItsScriptStateOnceWhenItsMessageArrives) {
    GameObject* crab = Char(1);
    crab->ai.activation = kCharAIWaiting;
    Act(HubAction_CreatureSpecialAttach,
        {"creature=Crab", "special=Perch", "aimessage=Tide", "SetScriptState=Perched"});
    // Step 1 means a script state is wanted but not yet set, 3 that it has been done. A record
    // without the word stays at 0.
    EXPECT_EQ(Attach(0).scriptStateStep, 1);
    EXPECT_STREQ(Attach(0).scriptState, "Perched");
    Frame();
    EXPECT_EQ(Attach(0).scriptStateStep, 1) << "waits for the message";
    EXPECT_EQ(crab->ai.activation, kCharAIWaiting);
    Message("Tide", 1.0f);
    Frame();
    EXPECT_EQ(Attach(0).scriptStateStep, 3);
    EXPECT_EQ(crab->ai.activation, 0) << "the wait bit is cleared";
    // The bit is set again by hand while the message still holds. It has to survive the next
    // update, which proves that the step does not repeat.
    crab->ai.activation = kCharAIWaiting;
    Frame();
    EXPECT_EQ(crab->ai.activation, kCharAIWaiting) << "only the first time";
}

// An attached creature that a landing flies turns with the flight only
// with the 3-D attach flag.
TEST_F(HubCreaturesTest, ThreeDAttachFollowsTheFlightsPitch) {
    for (const int32_t attach3D : {0, 1}) {
        HubCreatures_Free();
        // The start locator must be out of view, or the landing would wait and never produce a
        // pitch.
        LookAhead(false);
        GameObject* gull = Char(2, {0, 0, 20});
        // The second round reuses the same character, so the pitch left by the first one has to
        // go.
        gull->pitch = 0;
        Message("Sky", 1.0f);
        Act(HubAction_CreatureSpecialAttach, {"creature=Gull", "special=Perch", "aimessage=Sky",
                                              "Attach3D=" + std::to_string(attach3D)});
        Dock({"area=LaunchPad", "creature=Gull", "startlocator=Seen", "endlocator=DockEnd",
              "type=landing", "speed=20"});
        // This one update binds both the attach record and the docking area; only then can the
        // landing be started.
        Frame();
        ASSERT_TRUE(DockArea_StartLanding(gull));
        for (int32_t i = 0; i < 3; ++i)
            Frame();
        ASSERT_EQ(Mover(0).state, kDockMoverLanding);
        // The records run before the movers: the pitch of the last step.
        const uint16_t last = Mover(0).flightPitch;
        // A pitch of zero would make the two rounds look the same, so the flight must really be
        // tilted.
        EXPECT_NE(last, 0);
        Frame();
        // Without the flag the creature stays level at 0. With it, the pitch saved before this
        // update is expected, not the one the mover has just computed.
        EXPECT_EQ(gull->pitch, attach3D ? last : 0) << attach3D;
    }
}

TEST_F(HubCreaturesTest, AttachWithoutItsCreatureOrSpecialFails) {
    GameObject* crab = Char(1);
    // A leftover index from elsewhere. Failing the first record has to clear it, because its
    // creature was found even though its special was not.
    Char_SetAttachIndex(crab, 5);
    Message("Tide", 1.0f);
    Act(HubAction_CreatureSpecialAttach, {"creature=Crab", "special=Nowhere", "aimessage=Tide"});
    Act(HubAction_CreatureSpecialAttach, {"creature=Nobody", "special=Perch", "aimessage=Tide"});
    Act(HubAction_CreatureSpecialAttach, {"special=Perch", "aimessage=Tide"});
    Frame();
    // The three records fail for different reasons: an unknown special, an unknown creature and no
    // creature word. Each keeps its place in the failed state.
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(Attach(i).state, kHubRecordFailed) << i;
    EXPECT_EQ(crab->attachIndex, 0) << "a found creature is detached";
    EXPECT_FALSE(crab->contactFlags & kCharContactAttached);
}

TEST_F(HubCreaturesTest, SeventeenthAttachIsIgnoredAndResetReleasesAll) {
    // One more than there is room for. Record 3 alone names a creature that exists here; the
    // others have made-up names.
    for (int32_t i = 0; i < kHubAttaches + 1; ++i)
        Act(HubAction_CreatureSpecialAttach,
            {i == 3 ? "creature=Crab" : "creature=X" + std::to_string(i), "special=Perch",
             "aimessage=M" + std::to_string(i)});
    for (int32_t i = 0; i < kHubAttaches; ++i)
        EXPECT_STRNE(Attach(i).aiMessage, "M16");
    // Brought into play after the registration, which works because creatures are searched for
    // during the update.
    GameObject* crab = Char(1);
    Message("M3", 1.0f);
    Frame();
    // Record 3 plus 1.
    EXPECT_EQ(crab->attachIndex, 4);
    Dock(kLaunchArea);
    // Reset detaches the creatures and frees the records but keeps the store, so the records can
    // still be read below. HubCreatures_Free then drops the store itself, and the lookup has to
    // cope with that.
    HubCreatures_Reset();
    EXPECT_EQ(crab->attachIndex, 0);
    EXPECT_EQ(Attach(3).state, kHubRecordFree);
    EXPECT_EQ(Area(0).state, kHubRecordFree);
    HubCreatures_Free();
    EXPECT_EQ(HubCreatures_Get(), nullptr);
    EXPECT_EQ(HubCreatures_AttachOf(crab), nullptr);
}

// ---- Trackers ---------------------------------------------------------------------

class HubTrackerTest : public HubCreaturesTest {
protected:
    // Adds an AI manager with one set of three places to the level. The node pool is installed
    // first, because the manager and its lists need it as soon as they are built.
    void SetUp() override {
        HubCreaturesTest::SetUp();
        savedListPool = CMListBase::GetDefaultNodePool();
        CMListBase::SetDefaultNodePool(&nav.pool);
        g_aiNavPool = &nav.pool;
        manager.emplace();
        auto* set = new AIConvexLocatorSet();
        AIRecordName_Set(set->fixedName, "Hides");
        manager->locatorSets.InsertAfter(set, manager->locatorSets.Tail());
        // Hidden places at z -5 and -30, and one in view at z 10.
        const QoVec at[3] = {{0, 0, -5}, {0, 0, -30}, {0, 0, 10}};
        for (int32_t i = 0; i < 3; ++i) {
            hides[i] = new AIConvexLocator();
            hides[i]->position = at[i];
            // The yaws are 0x2000, 0x4000 and 0x6000, which tells from the heading which place was
            // chosen.
            hides[i]->yaw = 0x2000 * (i + 1);
            set->AddLocator(hides[i]);
        }
        sys.manager = &*manager;
    }
    // Undoes SetUp from the top down: the tracker records go before the places they refer to, the
    // manager goes while its node pool is still installed, and the base class comes last.
    void TearDown() override {
        HubCreatures_Free();
        sys.manager = nullptr;
        for (AIConvexLocator*& l : hides)
            delete l;
        manager.reset();
        g_aiNavPool = nullptr;
        CMListBase::SetDefaultNodePool(savedListPool);
        HubCreaturesTest::TearDown();
    }
    static void Track(std::vector<std::string> words) {
        EXPECT_EQ(Act(HubAction_CreatureTrackingPosMgr, std::move(words)), 1);
    }

    // Declared before the manager, so it is also destroyed after it.
    TestArenaPool nav{"AI navigation", 1 << 20};
    MemoryManager* savedListPool = nullptr;
    std::optional<AIManager> manager;
    AIConvexLocator* hides[3] = {};
};

TEST_F(HubTrackerTest, TrackingWordsFillOrReRegister) {
    // TrackPos and ForceDockAfterLevelChange are kept as 0 or 1, so the 3 is stored as 1. The
    // timeout keeps its fraction.
    Track({"Creature=Mule", "TrackPos=1", "OffScreenTimeout=2.5", "ForceDockAfterLevelChange=3",
           "StartDockLoc=Hides", "DockLoc=DockEnd"});
    const CreatureTracker& t = Tracker(0);
    EXPECT_STREQ(t.creatureName, "Mule");
    EXPECT_STREQ(t.setName, "Hides") << "StartDockLoc= sets only the set's name";
    EXPECT_STREQ(t.dockName, "DockEnd");
    EXPECT_EQ(t.trackPos, 1);
    EXPECT_EQ(t.forceDock, 1);
    EXPECT_EQ(t.timeout, 2.5f);
    EXPECT_EQ(t.reRegister, 0);
    Track({"Creature=Goat"});
    // The default is negative, which means no waiting at all once a creature is off screen.
    EXPECT_EQ(Tracker(1).timeout, -1.0f);
    EXPECT_EQ(HubCreatures_Get()->trackersStarted, 0);
    Frame();
    EXPECT_EQ(HubCreatures_Get()->trackersStarted, 1);
    // The name matches the first tracker in spite of its case, so no new record is taken. The
    // other words are ignored, and clearing the started flag makes the next update go through the
    // trackers again.
    Track({"creature=MULE", "DockLoc=Other"});
    EXPECT_EQ(Tracker(0).reRegister, 1);
    EXPECT_STREQ(Tracker(0).dockName, "DockEnd") << "a re-registered tracker keeps its values";
    EXPECT_EQ(HubCreatures_Get()->trackersStarted, 0);
    // Tries C2 to C9 although only six of the eight places are left, so C8 and C9 find no room.
    for (int32_t i = 2; i < kHubTrackers + 2; ++i)
        Track({"Creature=C" + std::to_string(i)});
    EXPECT_STREQ(Tracker(kHubTrackers - 1).creatureName, "C7");
}

TEST_F(HubTrackerTest, NegativeTimeoutMovesAnOffScreenCreatureAtOnce) {
    GameObject* mule = Char(3, {0, 0, 50});
    mule->onScreen = 1;
    // Only 0.2 and 0.1 away from the place at z = -5, which makes that place count as taken.
    Char(4, {0.2f, 0, -5.1f});  // a goat stands on the nearest hiding place
    Track({"Creature=Mule", "StartDockLoc=Hides", "DockLoc=DockEnd"});
    Frame();
    EXPECT_EQ(Tracker(0).creature, mule);
    EXPECT_FLOAT_EQ(mule->pos.z, 50.0f) << "a first binding leaves it where it is";
    EXPECT_FLOAT_EQ(Tracker(0).placedPos.z, 50.0f);
    // Moves it 30 units from where the tracker last saw it placed, far beyond the distance of 4
    // that is tolerated.
    mule->pos = mule->centre = {0, 0, 80};
    Frame();
    EXPECT_FLOAT_EQ(mule->pos.z, 80.0f) << "on screen it stays";
    mule->onScreen = 0;
    Frame();
    // The hidden, free place nearest to it: z -30 (z -5 is taken).
    EXPECT_FLOAT_EQ(mule->pos.z, -30.0f);
    // The yaw of the second place, so the creature takes over the direction along with the
    // position.
    EXPECT_EQ(mule->heading, 0x4000);
    EXPECT_FLOAT_EQ(Tracker(0).trackedPos.z, -30.0f);
    // Within 4 of where it was placed: left alone.
    mule->pos = {0, 0, -27};
    // The creature is 3 units from its place at -30 and off screen with no timeout, so only the
    // tolerance keeps it there.
    Frame();
    EXPECT_FLOAT_EQ(mule->pos.z, -27.0f);
}

TEST_F(HubTrackerTest, TimeoutRunsOnlyOffScreenAndFarFromThePlacedPosition) {
    GameObject* mule = Char(3, {0, 0, 40});
    // At 0.1 a frame three frames make 0.3, still below 0.35, and the fourth makes 0.4 and moves
    // the creature.
    Track({"Creature=Mule", "StartDockLoc=Hides", "OffScreenTimeout=0.35"});
    Frame();
    mule->pos = mule->centre = {0, 0, 60};
    for (int32_t i = 0; i < 3; ++i)
        Frame();
    EXPECT_FLOAT_EQ(mule->pos.z, 60.0f);
    // One frame on screen has to clear the time gathered so far; otherwise the first frame after
    // it would already pass 0.35.
    mule->onScreen = 1;  // back in view: the timer starts again
    Frame();
    mule->onScreen = 0;
    for (int32_t i = 0; i < 3; ++i)
        Frame();
    EXPECT_FLOAT_EQ(mule->pos.z, 60.0f);
    Frame();
    EXPECT_FLOAT_EQ(mule->pos.z, -5.0f) << "the nearest hidden place";
}

TEST_F(HubTrackerTest, WithoutAFreeHiddenPlaceTheDockIsUsed) {
    struct Case {
        const char* what;
        std::vector<std::string> words;
        float z;  // where the creature ends; 60 unmoved
    } cases[] = {
        {"no set: the dock", {"Creature=Mule", "DockLoc=DockEnd"}, -16.0f},
        {"no set, no dock", {"Creature=Mule"}, 60.0f},
        {"an unknown set", {"Creature=Mule", "StartDockLoc=Nope", "DockLoc=DockEnd"}, -16.0f},
    };
    for (const Case& c : cases) {
        // Starts each case with no trackers. Otherwise the same name would only re-register the
        // first one and keep its old words.
        HubCreatures_Free();
        GameObject* mule = Char(3, {0, 0, 40});
        Track(c.words);
        Frame();
        // Twenty units from the first binding and off screen, so with the default timeout the next
        // update looks for a new place at once.
        mule->pos = mule->centre = {0, 0, 60};
        Frame();
        EXPECT_FLOAT_EQ(mule->pos.z, c.z) << c.what;
    }
}

TEST_F(HubTrackerTest, ReRegisteringPlacesTheCreatureAtTheDock) {
    GameObject* mule = Char(3, {0, 0, 40});
    Track(
        {"Creature=Mule", "StartDockLoc=Hides", "DockLoc=DockEnd", "ForceDockAfterLevelChange=1"});
    Frame();
    EXPECT_FLOAT_EQ(mule->pos.z, 40.0f);
    // Naming the creature again stands for a level change. The forced dock then overrides both the
    // hiding places and the rule that a first binding leaves the creature alone.
    Track({"Creature=Mule"});
    Frame();
    EXPECT_FLOAT_EQ(mule->pos.x, 8.0f);
    EXPECT_FLOAT_EQ(mule->pos.z, -16.0f);
    EXPECT_EQ(mule->heading, uint16_t(locators[kLocEnd].yaw));
    // The request is used up by the update that carries it out.
    EXPECT_EQ(Tracker(0).reRegister, 0);

    // Without forcing, the nearest hidden place; an attached creature stays.
    Tracker(0).forceDock = 0;
    // Any nonzero index will do here. Moving an attached creature would work against the record
    // that holds it.
    Char_SetAttachIndex(mule, 3);
    Track({"Creature=Mule"});
    Frame();
    EXPECT_FLOAT_EQ(mule->pos.z, -16.0f);
    Char_SetAttachIndex(mule, 0);
    Track({"Creature=Mule"});
    Frame();
    // Seen from the dock at (8, 2, -16), the place at z = -5 is nearer than the one at -30, and
    // nobody stands on it in this test.
    EXPECT_FLOAT_EQ(mule->pos.z, -5.0f);
}

}  // namespace
