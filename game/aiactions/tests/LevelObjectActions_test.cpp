// The level object actions: a debris part at the position its words give (or
// none without one), a physics entity made a boundary or a plain entity, and
// the overlay track that plays by name, a station marked complete and the
// avoid switches of the obstacle and blow-up gizmos, and a route node that
// rides a moving platform.
#include "game/aiactions/LevelObjectActions.h"

#include "davade/qo3d/qoscene.h"
#include "davade/qofile/qofpar.h"
#include "davade/qofile/qomemfile.h"
#include "davade/qomath/qomtx.h"
#include "davade/qosound/qomusicplayer.h"
#include "davade/qosound/qosound.h"
#include "dovidaz/Effects/PartDefs.h"
#include "dovidaz/Effects/PartSpawners.h"
#include "dovidaz/Sound/SoundInterface.h"
#include "dovidaz/ai/AIPaths.h"
#include "game/aiactions/tests/AIActionKit.h"
#include "game/characters/gameobject.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/GizDescribe.h"
#include "game/gizmokinds/GizTechno.h"
#include "game/gizmos/LevelProp.h"
#include "game/gizmos/tests/gizset_support.h"
#include "game/levels/LevelPhysics.h"
#include "physics/dynamics/entity.h"
#include "physics/dynamics/pholmworld.h"
#include "physics/dynamics/rigidbody.h"
#include "physics/pholmpool.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// Runs the actions that change objects of the level and checks the object each one should reach: a
// part spawner, a special, a physics entity, a music track, a gizmo or a path node. The fixture
// supplies a current world with an empty special list, and each test links in the objects it needs
// before calling an action by name. Most checks go through tables of script words with the
// expected result. In several tables a row starts from what the row before left, so their order
// matters. Part tables, the current world and the physics world answer are global and are put back
// in TearDown.
class LevelObjectActionsTest : public AIActionKit {
protected:
    void SetUp() override {
        AIActionKit::SetUp();
        world.specialList = &specials;
        savedWorld = WorldInfo_Current;
        WorldInfo_Current = &world;
        PartDefsResetForTests();
        Parts_ClearSpawners();
    }
    void TearDown() override {
        PartDefsResetForTests();
        Parts_ClearSpawners();
        // The answer points at a physics world that lives inside one test, so it must not outlast
        // that test.
        WorldInfo_PhysicsWorldAnswer = nullptr;
        WorldInfo_Current = savedWorld;
        AIActionKit::TearDown();
    }

    ZuboSpecialList specials;
    WorldInfo world = {};
    WorldInfo* savedWorld = nullptr;
};

TEST_F(LevelObjectActionsTest, AddPartDebrisSpawnsAtAWholePositionPlusTheOffset) {
    std::snprintf(PartDefTable[3].name, kPartDefNameSize, "pebble");
    PartDefTable[3].instances[0] = 0;
    GameObject* own = Char(0, 0, {1.0f, 2.0f, 3.0f});
    GameObject* other = Char(1, 1, {-4.0f, 0.0f, 4.0f});  // "Thief"
    // The centre is half a unit above the position on purpose. The row with "character=Thief" and
    // dy=1 expects y = 1.5, which is 0.5 + 1 from the centre; the position would give 1.
    other->centre = {-4.0f, 0.5f, 4.0f};
    // A spawn needs a complete position: x and y without z give none, and offsets alone do not
    // make one. With x=5 and dx=0.5 the part lands at 5.5. A character or special that is not
    // found leaves the script's own position in force.
    struct Case {
        GameObject* script;
        std::initializer_list<const char*> words;
        bool spawns;
        QoVec at;
    } cases[] = {
        // A level script has no position of its own.
        {nullptr, {"name=pebble", "dx=1", "dy=1", "dz=1"}, false, {}},
        {nullptr, {"name=pebble", "x=5", "y=6"}, false, {}},
        {nullptr, {"name=pebble", "x=5", "y=6", "z=7", "dx=0.5"}, true, {5.5f, 6.0f, 7.0f}},
        {own, {"name=pebble"}, true, {1.0f, 2.0f, 3.0f}},
        {own, {"name=pebble", "character=Thief", "dy=1"}, true, {-4.0f, 1.5f, 4.0f}},
        {own, {"name=pebble", "character=Nobody"}, true, {1.0f, 2.0f, 3.0f}},
        // A special that the level does not list leaves the position.
        {own, {"name=pebble", "special=none"}, true, {1.0f, 2.0f, 3.0f}},
        // No such part: nothing spawns.
        {own, {"name=boulder"}, false, {}},
    };
    for (const Case& c : cases) {
        // Emptied for each row, so the count is this row's alone and its spawner is found in row
        // 0.
        Parts_ClearSpawners();
        EXPECT_EQ(Run("AddPartDebris", c.words, c.script), 1);
        // The pointer difference prints the index of the failing row. The check is fatal because
        // the lines below read the spawner it promises.
        ASSERT_EQ(Parts_CountSpawners(), c.spawns ? 1 : 0) << &c - cases;
        if (!c.spawns)
            continue;
        const PartSpawner& s = PartSpawnerRows[0];
        EXPECT_EQ(s.def, 3);
        EXPECT_FLOAT_EQ(s.position[0], c.at.x) << &c - cases;
        EXPECT_FLOAT_EQ(s.position[1], c.at.y) << &c - cases;
        EXPECT_FLOAT_EQ(s.position[2], c.at.z) << &c - cases;
    }
    // Only the first call acts.
    Parts_ClearSpawners();
    // A later call still answers finished, but it adds no second spawner.
    EXPECT_EQ(Call("AddPartDebris", {"name=pebble"}, own, 0), 1);
    EXPECT_EQ(Parts_CountSpawners(), 0);
}

TEST_F(LevelObjectActionsTest, SetZuboSpecialFlagSetsOrClearsTheSuperHeavyBit) {
    auto* crate = new ZuboSpecial(nullptr);
    std::snprintf(crate->name, sizeof crate->name, "crate");
    specials.Link(crate);
    struct Case {
        std::initializer_list<const char*> words;
        // The start value is chosen to show the change: from 0 the bit must appear, and from
        // 0xFFFF "NOT" must clear that one bit and no other, giving 0xFFFE.
        uint16_t before, after;
    } cases[] = {
        {{"special=crate", "super_heavy"}, 0, kZuboScriptSuperHeavy},
        {{"special=crate", "super_heavy", "NOT"}, 0xFFFF, 0xFFFE},
        {{"special=crate"}, 0, 0},  // no flag: nothing changes
        {{"special=crate", "NOT"}, 0xFFFF, 0xFFFF},
        {{"special=other", "super_heavy"}, 0, 0},
        {{"super_heavy"}, 0, 0},
    };
    for (const Case& c : cases) {
        crate->scriptFlags = c.before;
        // The last argument 0 makes each of these a later call; this action works on every call,
        // not just the first.
        EXPECT_EQ(Call("SetZuboSpecialFlag", c.words, nullptr, 0), 1);
        EXPECT_EQ(crate->scriptFlags, c.after) << &c - cases;
    }
}

// Switched off, the special is found again to be switched back on.
TEST_F(LevelObjectActionsTest, TurnOffZuboSpecialSwitchesTheSpecialAndItsObject) {
    // A local object that the special merely points to; the link is cut at the end of the test,
    // before the special is deleted.
    SceneInstance object;
    auto* gate = new ZuboSpecial(nullptr);
    std::snprintf(gate->name, sizeof gate->name, "gate");
    gate->sceneObject = &object;
    specials.Link(gate);
    // Each row starts from the state the row before left: off, off again, on, on again, off, on.
    // The repeats show that the action sets a state and does not toggle it.
    struct Case {
        std::initializer_list<const char*> words;
        bool on;  // afterwards
    } cases[] = {
        {{"special=gate"}, false},       {{"special=gate"}, false},
        {{"special=gate", "NOT"}, true}, {{"special=gate", "NOT"}, true},
        {{"special=gate"}, false},       {{"special=gate", "ignore_visiblity", "NOT"}, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Call("TurnOffZuboSpecial", c.words, nullptr, 0), 1);
        // The special's enabled bit and its object's visibility must move together; checking one
        // of them would miss a special that is off but still drawn.
        EXPECT_EQ((gate->flags & kZuboSpecialEnabled) != 0, c.on) << &c - cases;
        EXPECT_EQ(object.IsVisible() != 0, c.on) << &c - cases;
    }
    // Another name, or no special word: nothing.
    EXPECT_EQ(Call("TurnOffZuboSpecial", {"special=other"}, nullptr, 0), 1);
    EXPECT_EQ(Call("TurnOffZuboSpecial", {"NOT"}, nullptr, 0), 1);
    // The last row of the table left the gate on, so it being on here shows that neither of the
    // two calls above touched it.
    EXPECT_TRUE(gate->flags & kZuboSpecialEnabled);
    gate->sceneObject = nullptr;
    specials.Delete(gate);
}

TEST_F(LevelObjectActionsTest, SetEntityAsBoundraryPutsTheNamedEntityInItsGroup) {
    {
        // The inner block ends the physics world and the body before the pool they may draw on is
        // reset below.
        PholmWorld physics(8);
        RigidBody crate(nullptr, nullptr);
        // The words say "crate3", so the entity is found without regard to case.
        crate.SetName("Crate3");
        ASSERT_TRUE(physics.AddEntity(&crate));
        WorldInfo_PhysicsWorldAnswer = &physics;
        // Without a switch word the entity becomes plain; "ON" or "true" makes it a boundary,
        // before or after the name. When both kinds of word are given, the later "OFF" or "false"
        // wins.
        struct Case {
            std::initializer_list<const char*> words;
            int32_t group;
        } cases[] = {
            {{"name=crate3"}, kLevelObjectPlainGroup},
            {{"name=crate3", "ON"}, kLevelObjectBoundaryGroup},
            {{"true", "name=crate3"}, kLevelObjectBoundaryGroup},
            {{"name=crate3", "ON", "OFF"}, kLevelObjectPlainGroup},
            {{"name=crate3", "true", "false"}, kLevelObjectPlainGroup},
        };
        for (const Case& c : cases) {
            // Put back to 0 for each row, so no row can pass on the group that the row before it
            // set.
            crate.SetCollisionGroup(0);
            // It acts on every call, not only the first.
            EXPECT_EQ(Call("SetEntityAsBoundrary", c.words, nullptr, 0), 1);
            EXPECT_EQ(crate.GetGroup(), c.group) << c.words.size();
        }
        // No such entity, no words, no special list: nothing changes.
        crate.SetCollisionGroup(0);
        EXPECT_EQ(Run("SetEntityAsBoundrary", {"name=crate4", "ON"}, nullptr), 1);
        EXPECT_EQ(Run("SetEntityAsBoundrary", {}, nullptr), 1);
        // The crate is still in the physics world and its name still matches, yet without a
        // special list the action changes nothing.
        world.specialList = nullptr;
        EXPECT_EQ(Run("SetEntityAsBoundrary", {"name=crate3", "ON"}, nullptr), 1);
        EXPECT_EQ(crate.GetGroup(), 0);
        // The body is declared after the world and so is destroyed first; taking it out here keeps
        // the world from listing a body that is gone.
        physics.RemoveEntity(&crate);
        WorldInfo_PhysicsWorldAnswer = nullptr;
    }
    PholmPool_ResetForTests();
}

TEST_F(LevelObjectActionsTest, PlayOverlayPlaysTheOverlayTrackOfThatName) {
    SoundInterface sounds;
    // A music file in memory with one quiet track and two overlays, so a name can match a track
    // that is not an overlay.
    std::string text =
        "QUIET calm.ogg\n  ID calm\nOVERLAY sting.ogg\n  ID sting\nOVERLAY horn.ogg\n  ID horn\n";
    // The player lays out its track data in this buffer between the cursor and the end, so the
    // buffer must live as long as the player is used.
    std::vector<uint8_t> memory(64 * 1024);
    QoMusicPlayer& player = sounds.musicPlayer;
    QoFPar* r = QoFParOpenHandle("music.cfg", QoMemFileOpen(text.data(), int32_t(text.size()), 0));
    ASSERT_NE(r, nullptr);
    uintptr_t cursor = reinterpret_cast<uintptr_t>(memory.data());
    ASSERT_EQ(player.InitFromReader(r, "", &cursor, cursor + memory.size()), 1);
    QoFParClose(r);
    // Gives each track sample numbers of its own, 10, 11 and 12, in place of loaded sounds.
    for (int32_t i = 0; i < player.trackCount; ++i)
        player.tracks[i].sample[0] = player.tracks[i].sample[1] = 10 + i;
    QoSoundSetOff(0);
    // The first row makes "horn" current, and the next three must leave it so: a quiet track, an
    // unknown name and no name at all. With two names the last one decides.
    struct Case {
        std::initializer_list<const char*> words;
        const char* current;  // the overlay afterwards
    } cases[] = {
        {{"name=HORN"}, "horn"},
        {{"name=calm"}, "horn"},  // not an overlay
        {{"name=none"}, "horn"},
        {{}, "horn"},
        {{"name=sting", "name=horn"}, "horn"},  // the last name
        {{"name=horn", "name=sting"}, "sting"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Run("PlayOverlay", c.words, nullptr), 1);
        // Checked first because the next line reads the track's name through this pointer.
        ASSERT_NE(player.FindTrack(kQoMusicOverlay), nullptr);
        EXPECT_STREQ(player.FindTrack(kQoMusicOverlay)->name, c.current) << c.words.size();
    }
    // Being the current overlay is not enough: the last row's "sting" must also sit on one of the
    // player's slots, which is what this search looks for.
    bool onSlot = false;
    for (const QoMusicSlot& slot : player.slots)
        onSlot = onSlot || (slot.Current() && std::string(slot.Current()->name) == "sting");
    EXPECT_TRUE(onSlot) << "the chosen overlay went onto a music slot";
    QoMusicPlayerResetForTests();
}

}  // namespace

// Notes the avoid switch (the animation updating) it is given.
class LevelObjectAvoidGizmo : public GizmoBase {
public:
    void SetAnimUpdating(int on) override { avoid = on; }
    // -1 means the switch was never called, which differs from being switched off (0) or on (1).
    int avoid = -1;
};

TEST_F(LevelObjectActionsTest, TheAvoidTwinsSwitchTheirKindsGizmosByNameOrAll) {
    GizTestSet set({{"GizObstacle", "obs_"}, {"Blowup", "blow_"}}, &world);
    // The obstacle kind's number is a global, set here to 0, the index of "GizObstacle" in the
    // test set, and put back at the end.
    const int32_t savedKind = GizKind_Obstacle;
    GizKind_Obstacle = 0;
    auto* boulder = new LevelObjectAvoidGizmo();
    auto* rock = new LevelObjectAvoidGizmo();
    auto* barrel = new LevelObjectAvoidGizmo();
    set.Add(0, "Boulder", boulder);
    set.Add(0, "Rock", rock);
    // The same name as the first obstacle but in the other kind: naming "Boulder" must reach the
    // gizmo of the action's own kind and leave its namesake alone.
    set.Add(1, "Boulder", barrel);
    // The three values are the state after the row and carry over. For example, the fifth row
    // turns both obstacles on while the barrel keeps -1, and the sixth turns the barrel off and
    // leaves the obstacles at 1.
    const struct {
        const char* action;
        std::initializer_list<const char*> words;
        int32_t first;
        int boulder, rock, barrel;
    } cases[] = {
        {"SetObstacleAvoid", {"name=Boulder", "FALSE"}, 1, 0, -1, -1},
        {"SetObstacleAvoid", {"name=boulder"}, 1, 0, -1, -1},  // case counts
        {"SetObstacleAvoid", {"FALSE"}, 1, 0, -1, -1},         // neither name nor "ALL"
        {"SetObstacleAvoid", {"ALL"}, 0, 0, -1, -1},           // a later call
        {"SetObstacleAvoid", {"ALL"}, 1, 1, 1, -1},
        {"SetBlowUpAvoid", {"ALL", "FALSE"}, 1, 1, 1, 0},
        {"SetBlowUpAvoid", {"name=Boulder"}, 1, 1, 1, 1},
        {"SetObstacleAvoid", {"name=Rock", "FALSE"}, 1, 1, 0, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Call(c.action, c.words, nullptr, c.first), 1);
        EXPECT_EQ(boulder->avoid, c.boulder) << c.action << " " << *c.words.begin();
        EXPECT_EQ(rock->avoid, c.rock) << c.action << " " << *c.words.begin();
        EXPECT_EQ(barrel->avoid, c.barrel) << c.action << " " << *c.words.begin();
    }
    GizKind_Obstacle = savedKind;
}

TEST_F(LevelObjectActionsTest, SetTechnoCompleteMarksTheUsersStationElseTheNamedOne) {
    GizTestSet set({{"Techno", "tech_"}}, &world);
    auto* winch = new GizmoTechno();
    auto* crank = new GizmoTechno();
    set.Add(0, "Winch", winch);
    set.Add(0, "Crank", crank);
    GameObject* thief = Char(1, 1);  // "Thief"
    // The thief works the Crank, while the words below go on naming the Winch, so the two ways of
    // finding a station give different answers.
    crank->operatorChar = thief;
    // A level script: the named station, marked and unmarked.
    Call("SetTechnoComplete", {"techno=Winch"}, nullptr);
    EXPECT_EQ(winch->scriptFlags, kTechnoComplete);
    Call("SetTechnoComplete", {"techno=Winch", "FALSE"}, nullptr);
    EXPECT_EQ(winch->scriptFlags, 0);
    Call("SetTechnoComplete", {"techno=Winch"}, nullptr, 0);  // a later call
    EXPECT_EQ(winch->scriptFlags, 0);
    // A character's script: the station its character works, not the named one.
    Call("SetTechnoComplete", {"techno=Winch"}, thief);
    EXPECT_EQ(winch->scriptFlags, 0);
    EXPECT_EQ(crank->scriptFlags, kTechnoComplete);
    // "controlling" gives a level script the same path as a character's own script: the station
    // the thief works is unmarked, whatever name stands beside it.
    Call("SetTechnoComplete", {"techno=Winch", "controlling=Thief", "FALSE"}, nullptr);
    EXPECT_EQ(crank->scriptFlags, 0);
    // A character that works none marks none.
    Call("SetTechnoComplete", {"techno=Winch"}, Char(0, 0));
    EXPECT_EQ(winch->scriptFlags, 0);
}

// The level path's node "n1" at (1, 0, 0) and the special "lift", moved
// along y: attached, the node rides it from where it stands; a name that is
// no special detaches it.
TEST_F(LevelObjectActionsTest, AttachNodeToPlatformLetsTheNodeRideThePlatform) {
    QoSceneInstance lift = {};
    QoMtxSetIdentity(&lift.matrix);
    // The fourth row of the matrix holds the translation, so the lift starts at x = 1, y = 0,
    // exactly where node "n1" stands.
    lift.matrix.m[3][0] = 1.0f;
    lift.baseMatrix = lift.matrix;
    lift.flags = kQoInstanceVisible;
    QoSceneSpecialEntry entries[1] = {{nullptr, "lift", &lift}};
    QoSceneInstanceInfo info = {0, nullptr, 0};
    QoScene scene = {};
    scene.specials = entries;
    scene.specialCount = 1;
    scene.instanceInfo = &info;
    world.levelScene = &scene;

    AIPathNode nodes[2] = {};
    nodes[0].name = "n0";
    nodes[1].name = "n1";
    nodes[1].position.Set(1.0f, 0.0f, 0.0f, 1.0f);
    AIPath path = {};
    path.nodeCount = 2;
    path.nodes = nodes;
    AIPath* list[1] = {&path};
    sys.paths.count = 1;
    sys.paths.paths = list;
    sys.paths.levelPath = &path;
    // Room for the handle that ties a node to its platform, which is taken from the system's heap;
    // cursor and end must both be set before the first attach.
    std::vector<uint8_t> heap(256);
    sys.heapCursor = heap.data();
    sys.heapEnd = heap.data() + heap.size();
    // Moves the lift to an absolute height, lets the graph carry its attached nodes and gives the
    // height of "n1", so one call shows whether the node rides.
    auto raise = [&](float y) {
        lift.matrix.m[3][1] = y;
        AIGraph_CarryPlatformNodes(&sys);
        return nodes[1].position.y;
    };

    // No such node, or no node word: nothing.
    EXPECT_EQ(Call("AttachNodeToPlatform", {"node=n9", "platform=lift"}, nullptr), 1);
    EXPECT_EQ(Call("AttachNodeToPlatform", {"platform=lift"}, nullptr), 1);
    // The lift went up to 1 and the node stayed at 0, so neither call attached it.
    EXPECT_FLOAT_EQ(raise(1.0f), 0.0f);
    // A path name that finds nothing leaves the level path's graph.
    lift.matrix.m[3][1] = 0.0f;
    EXPECT_EQ(Call("AttachNodeToPlatform", {"node=n1", "path=other", "platform=lift"}, nullptr), 1);
    EXPECT_EQ(nodes[1].onPlatform, 1);
    EXPECT_FLOAT_EQ(raise(2.0f), 2.0f);
    EXPECT_FLOAT_EQ(nodes[1].position.x, 1.0f);
    EXPECT_FLOAT_EQ(nodes[0].position.y, 0.0f);
    // Only on the first call.
    EXPECT_EQ(Call("AttachNodeToPlatform", {"node=n1", "platform=nothing"}, nullptr, 0), 1);
    EXPECT_EQ(nodes[1].onPlatform, 1);
    // Attached again (its handle reused), then detached.
    EXPECT_EQ(Call("AttachNodeToPlatform", {"node=n1", "platform=lift"}, nullptr), 1);
    EXPECT_FLOAT_EQ(raise(3.0f), 3.0f);
    EXPECT_EQ(Call("AttachNodeToPlatform", {"node=n1", "platform=nothing"}, nullptr), 1);
    EXPECT_EQ(nodes[1].onPlatform, 0);
    EXPECT_EQ(nodes[1].object, nullptr);
    // The lift goes on to 5 while the detached node stays at 3, the height at which it was let go.
    EXPECT_FLOAT_EQ(raise(5.0f), 3.0f);
    // The paths, the heap and the scene are locals of this test, so the pointers to them are
    // cleared before they go out of scope.
    sys.paths = {};
    sys.heapCursor = sys.heapEnd = nullptr;
    world.levelScene = nullptr;
}
