// The door and level actions: the explosion's kind and place, the own-gizmo
// action that waits for its character, the death-spawn gizmo, the split
// co-op view, a character started on another script and one moved under
// a player.
#include "game/aiactions/DoorLevelActions.h"

#include "davade/qo3d/qoscene.h"
#include "davade/qo3d/qotexanimset.h"
#include "davade/qomath/qomtx.h"
#include "davade/qomath/qoxform.h"
#include "dovidaz/ai/AIScript.h"
#include "game/aiactions/tests/AIActionKit.h"
#include "game/characters/gameobject.h"
#include "game/flow/GameCamState.h"
#include "game/flow/gameflow.h"
#include "game/gizmos/gizmomanager.h"
#include "game/gizmos/tests/kinds_fixture.h"
#include "game/levels/BlastRing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// These tests run door and level script actions by name, through the kit's Run and Call, and then
// check the game state the actions touch: the blast ring, character fields, the view mode, texture
// animations, gizmos and scripts. Run takes a limit of calls and gives the number of the call that
// finished the line, or 0 if it was still waiting at the limit. Call makes one call, and its last
// argument tells whether it is the first. Tests that need a level point WorldInfo_Current at a
// local world and put the saved pointer back at their end.
class DoorLevelActionsTest : public AIActionKit {};

// The explosions in the ring: their kinds and places.
struct DoorLevelBlast {
    // The record's flags with kBlastExplosion masked out, so it compares directly with
    // kDoorLevelExplosion and kDoorLevelExplosionNonLethal.
    uint32_t kind;
    QoVec at;
};
// Gathers the flagged explosions in ring order and skips the other records. The radius is checked
// here, so each test that reads the ring checks it too. A wrong radius is reported without
// stopping the test.
std::vector<DoorLevelBlast> DoorLevelBlasts() {
    std::vector<DoorLevelBlast> out;
    for (const BlastRecord& b : Blasts_Ring)
        if (b.flags & kBlastExplosion) {
            EXPECT_FLOAT_EQ(b.radius, kDoorLevelExplosionRadius);
            out.push_back({b.flags & ~kBlastExplosion, b.position});
        }
    return out;
}

TEST_F(DoorLevelActionsTest, ExplodeGoesOffAtTheOwnCharacterHarmlessWhenAsked) {
    GameObject* own = Char(0, 0, {1.0f, 0.0f, -2.0f});
    struct Case {
        // Null stands for a level script, which has no character whose place it could use.
        GameObject* script;
        std::initializer_list<const char*> words;
        // How many explosions the line leaves; with 0 the kind is not looked at.
        int32_t blasts;
        uint32_t kind;
    } cases[] = {
        {own, {}, 1, kDoorLevelExplosion},
        {own, {"nonlethal"}, 1, kDoorLevelExplosionNonLethal},
        {own, {"NonLethal"}, 1, kDoorLevelExplosionNonLethal},
        {own, {"nonlethally"}, 1, kDoorLevelExplosion},  // a whole word only
        // A plug that is not found: at the character all the same.
        {own, {"plug=nowhere", "nonlethal"}, 1, kDoorLevelExplosionNonLethal},
        // A level script without a plug has nowhere to explode.
        {nullptr, {"nonlethal"}, 0, 0},
        {nullptr, {"plug=nowhere"}, 0, 0},
    };
    for (const Case& c : cases) {
        // The ring is shared by the cases, so without this the count would include the explosions
        // of earlier ones.
        Blasts_Clear();
        EXPECT_EQ(Run("Explode", c.words, c.script), 1);
        const std::vector<DoorLevelBlast> blasts = DoorLevelBlasts();
        // This must stop the test on a mismatch, because blasts[0] is read next. The number
        // printed is the index of the case in the table.
        ASSERT_EQ(int32_t(blasts.size()), c.blasts) << &c - cases;
        if (c.blasts) {
            EXPECT_EQ(blasts[0].kind, c.kind) << &c - cases;
            EXPECT_FLOAT_EQ(blasts[0].at.x, 1.0f);
            EXPECT_FLOAT_EQ(blasts[0].at.z, -2.0f);
        }
    }
    Blasts_Clear();
    // With 0 as the last argument this is not the line's first call. It still reports finished but
    // must leave the ring empty.
    EXPECT_EQ(Call("Explode", {}, own, 0), 1);
    EXPECT_TRUE(DoorLevelBlasts().empty()) << "only the first call acts";
}

// A plug the last "plug" word names, found by name, places the explosion;
// a later name that finds none keeps it.
TEST_F(DoorLevelActionsTest, ExplodeGoesOffAtTheNamedPlug) {
    GizmoBase plug;
    plug.classFlag = 1;
    std::snprintf(plug.name, sizeof plug.name, "pitplug");
    // The plug is away from the character at (1, 0, -2) in both x and z, so the checks below tell
    // which of the two placed the explosion.
    plug.position = {6.0f, -1.0f, 4.0f};
    GizmoManager manager;
    manager.gizmos.InsertAfter(&plug, nullptr);
    TestKindSet kinds;
    kinds.Put(0, &manager);
    WorldInfo world = {};
    // The action finds the plug through the current world's gizmo set: world, kind set, manager,
    // then the name in the manager's list.
    world.gizmos = kinds.get();
    WorldInfo* saved = WorldInfo_Current;
    WorldInfo_Current = &world;
    GameObject* own = Char(0, 0, {1.0f, 0.0f, -2.0f});
    for (auto words : {std::initializer_list<const char*>{"plug=pitplug"},
                       std::initializer_list<const char*>{"plug=pitplug", "plug=none"}}) {
        Blasts_Clear();
        EXPECT_EQ(Run("Explode", words, own), 1);
        const std::vector<DoorLevelBlast> blasts = DoorLevelBlasts();
        ASSERT_EQ(blasts.size(), 1u);
        EXPECT_EQ(blasts[0].kind, kDoorLevelExplosion);
        EXPECT_FLOAT_EQ(blasts[0].at.x, 6.0f);
        EXPECT_FLOAT_EQ(blasts[0].at.z, 4.0f);
    }
    // A level script needs no character of its own to explode at a plug.
    Blasts_Clear();
    EXPECT_EQ(Run("Explode", {"nonlethal", "plug=pitplug"}, nullptr), 1);
    ASSERT_EQ(DoorLevelBlasts().size(), 1u);
    EXPECT_EQ(DoorLevelBlasts()[0].kind, kDoorLevelExplosionNonLethal);
    // The list holds the address of the local plug, so it is unlinked before the plug goes out of
    // scope.
    manager.gizmos.Remove(&plug);
    WorldInfo_Current = saved;
}

TEST_F(DoorLevelActionsTest, AssignMyGizmoWaitsForItsCharacter) {
    GameObject* thief = Char(1, 1);                    // "Thief"
    thief->myGizmo = reinterpret_cast<GIZMO*>(thief);  // anything but null
    // Without a character word the line is still unfinished after five calls. A name that matches
    // nobody, as in the next line, waits in the same way and leaves the thief's gizmo alone.
    EXPECT_EQ(Run("AssignMyGizmo", {}, nullptr, 5), 0);
    EXPECT_EQ(Run("AssignMyGizmo", {"character=Nobody", "gizmo=lever"}, nullptr, 5), 0);
    EXPECT_NE(thief->myGizmo, nullptr);
    // Found: the gizmo of that name, none here (no level gizmos), and the
    // line finishes.
    EXPECT_EQ(Run("AssignMyGizmo", {"character=Thief", "gizmo=lever"}, nullptr, 5), 1);
    // The failed gizmo lookup stores null over the marker set above. This shows that the
    // assignment took place, and that only a missing character, not a missing gizmo, holds the
    // line up.
    EXPECT_EQ(thief->myGizmo, nullptr);
}

TEST_F(DoorLevelActionsTest, SetDeathSpawnGizmoClearsTheOldOne) {
    GameObject* own = Char(0, 0);
    // The character itself serves as a non-null marker, so a cleared field can be told from one
    // left alone.
    own->deathGizmo = own;
    EXPECT_EQ(Run("SetDeathSpawnGizmo", {"name=nowhere"}, own), 1);
    EXPECT_EQ(own->deathGizmo, nullptr);
    // The marker goes back in because the next two runs must not clear it.
    own->deathGizmo = own;
    EXPECT_EQ(Run("SetDeathSpawnGizmo", {"name=nowhere"}, nullptr), 1);
    EXPECT_EQ(Call("SetDeathSpawnGizmo", {}, own, 0), 1);
    EXPECT_EQ(own->deathGizmo, own) << "a level script, or a later call, changes nothing";
}

TEST_F(DoorLevelActionsTest, TheSplitActionsSwitchTheViewMode) {
    EXPECT_EQ(Run("SplitCoOpActivate", {}, nullptr), 1);
    EXPECT_EQ(GameCam.viewMode, kDoorLevelSplitOn);
    // A second activation keeps the split on: the action sets the mode and does not toggle it.
    EXPECT_EQ(Run("SplitCoOpActivate", {}, nullptr), 1);
    EXPECT_EQ(GameCam.viewMode, kDoorLevelSplitOn);
    EXPECT_EQ(Run("SplitCoOpDeActivate", {}, nullptr), 1);
    EXPECT_EQ(GameCam.viewMode, kDoorLevelSplitOff);
}

// Two records of id 4 and one of id 5, each with one channel, in the level
// scene's set.
TEST_F(DoorLevelActionsTest, ControlTexAnimDrivesTheLevelScenesAnimationsOfTheId) {
    QoTexAnimChannel channels[3] = {};
    QoTexAnimRec records[3] = {};
    // Id 4 appears twice so that a command which stopped at the first match would fail on record
    // 1.
    const int16_t ids[3] = {4, 4, 5};
    for (int32_t i = 0; i < 3; ++i) {
        records[i].id = ids[i];
        records[i].channelCount = 1;
        records[i].channels = &channels[i];
    }
    QoTexAnimSet set = {};
    set.version = 3;
    set.recordCount = 3;
    set.records = records;
    QoScene scene = {};
    scene.texAnimSet = &set;
    WorldInfo world = {};
    // The action reaches the records through the current world's level scene and that scene's
    // texture animation set.
    world.levelScene = &scene;
    WorldInfo* saved = WorldInfo_Current;
    WorldInfo_Current = &world;
    struct Case {
        std::initializer_list<const char*> words;
        // One entry per record. Pause turns the channel off and keeps the time at 2; Stop turns it
        // off and rewinds to 0; Start turns it on and rewinds. With "Stop" and "AnimId=5" only
        // record 2 changes, to off at 0, and the id may come before or after the command.
        uint8_t active[3];  // afterwards, from all on at time 2
        float time[3];
    } cases[] = {
        {{"AnimId=4", "Pause"}, {0, 0, 1}, {2, 2, 2}},
        {{"Stop", "AnimId=5"}, {1, 1, 0}, {2, 2, 0}},
        {{"AnimId=4", "Start"}, {1, 1, 1}, {0, 0, 2}},
        // The last command counts.
        {{"AnimId=4", "Start", "UnPause", "pause"}, {0, 0, 1}, {2, 2, 2}},
        // No id, a negative one or no command: nothing.
        {{"Stop"}, {1, 1, 1}, {2, 2, 2}},
        {{"AnimId=-1", "Stop"}, {1, 1, 1}, {2, 2, 2}},
        {{"AnimId=1e12", "Stop"}, {1, 1, 1}, {2, 2, 2}},
        {{"AnimId=4"}, {1, 1, 1}, {2, 2, 2}},
    };
    for (const Case& c : cases) {
        // All records go back to on at time 2 before each case. As the channels are already on,
        // Start shows only in the time going to 0.
        for (int32_t i = 0; i < 3; ++i) {
            channels[i].active = 1;
            records[i].time = 2.0f;
        }
        // The line finishes at once even when it changes nothing, as with 1e12, which is far too
        // large for an id.
        EXPECT_EQ(Run("ControlTexAnim", c.words, nullptr), 1);
        for (int32_t i = 0; i < 3; ++i) {
            EXPECT_EQ(channels[i].active, c.active[i]) << &c - cases << " record " << i;
            EXPECT_FLOAT_EQ(records[i].time, c.time[i]) << &c - cases << " record " << i;
        }
    }
    // UnPause goes on from where the animation was.
    channels[0].active = 0;
    // A time other than 0 tells UnPause from Start, which would rewind it.
    records[0].time = 1.5f;
    EXPECT_EQ(Run("ControlTexAnim", {"AnimId=4", "UnPause"}, nullptr), 1);
    EXPECT_EQ(channels[0].active, 1);
    EXPECT_FLOAT_EQ(records[0].time, 1.5f);
    WorldInfo_Current = saved;
}

// A gizmo that notes the turn, place and set-up it is given.
class DoorLevelSnapGizmo : public GizmoBase {
public:
    void SetAngleX(uint16_t a) override { angles[0] = a; }
    void SetYaw(uint16_t a) override { angles[1] = a; }
    void SetAngleZ(uint16_t a) override { angles[2] = a; }
    void SetPosition(const QoVec* p) override { position = *p; }
    // Counts the set-ups. The test takes this count as the sign that a snap happened.
    void Init(WorldInfo*) override { ++inits; }
    // Wider than the 16-bit angles the setters take, so -1 can never be a given angle and marks a
    // setter that was not called.
    int32_t angles[3] = {-1, -1, -1};
    int32_t inits = 0;
};

TEST_F(DoorLevelActionsTest, SnapGizmoToCharacterPOITakesThePointsPlaceAndTurn) {
    DoorLevelSnapGizmo gizmo;
    gizmo.classFlag = 1;
    std::snprintf(gizmo.name, sizeof gizmo.name, "lamp");
    GizmoManager manager;
    manager.gizmos.InsertAfter(&gizmo, nullptr);
    TestKindSet kinds;
    kinds.Put(0, &manager);
    WorldInfo world = {};
    world.gizmos = kinds.get();
    WorldInfo* saved = WorldInfo_Current;
    WorldInfo_Current = &world;
    // The character's own matrix: turned, at (1, 2, 3); its model
    // has no points, so every point gives it.
    GameObject* thief = Char(1, 1);  // "Thief"
    // Three different turns, so that angles handed to the wrong setter would show.
    const int turn[3] = {1000, 9000, 2000};
    QoMtxSetRotXYZ(&thief->world, turn);
    thief->world.m[3][0] = 1.0f;
    thief->world.m[3][1] = 2.0f;
    thief->world.m[3][2] = 3.0f;
    int wantX = 0, wantY = 0, wantZ = 0;
    // The expected angles are read back from the matrix instead of taken from the turn above,
    // since one rotation can be written as more than one set of Euler angles.
    QoMtxToEulerXYZ(&thief->world, &wantX, &wantY, &wantZ);
    struct Case {
        std::initializer_list<const char*> words;
        // The accepted point indices are tried at both ends: 1 and 49 snap, while 0, 50 and a
        // missing index do not.
        bool snaps;
    } cases[] = {
        {{"GizmoName=lamp", "character=Thief", "POIIndex=1"}, true},
        {{"GizmoName=lamp", "character=Thief", "POIIndex=49"}, true},
        {{"GizmoName=lamp", "character=Thief", "POIIndex=0"}, false},
        {{"GizmoName=lamp", "character=Thief", "POIIndex=50"}, false},
        {{"GizmoName=lamp", "character=Thief"}, false},
        {{"GizmoName=lamp", "character=Nobody", "POIIndex=3"}, false},
        {{"GizmoName=none", "character=Thief", "POIIndex=3"}, false},
    };
    for (const Case& c : cases) {
        // The count and place are cleared for each case, but the angles are not, so a refused case
        // is judged by the count alone.
        gizmo.inits = 0;
        gizmo.position = {};
        EXPECT_EQ(Run("SnapGizmoToCharacterPOI", c.words, nullptr), 1);
        EXPECT_EQ(gizmo.inits, c.snaps ? 1 : 0) << &c - cases;
        if (!c.snaps)
            continue;
        EXPECT_FLOAT_EQ(gizmo.position.x, 1.0f);
        EXPECT_FLOAT_EQ(gizmo.position.y, 2.0f);
        EXPECT_FLOAT_EQ(gizmo.position.z, 3.0f);
        // The setters take 16 bits, so the expected angle is wrapped the same way: -1000 would be
        // compared as 64536.
        EXPECT_EQ(gizmo.angles[0], int32_t(uint16_t(wantX)));
        EXPECT_EQ(gizmo.angles[1], int32_t(uint16_t(wantY)));
        EXPECT_EQ(gizmo.angles[2], int32_t(uint16_t(wantZ)));
    }
    // A light-weight record is no gizmo to snap.
    gizmo.classFlag = 0;
    gizmo.inits = 0;
    EXPECT_EQ(Run("SnapGizmoToCharacterPOI", {"GizmoName=lamp", "character=Thief", "POIIndex=2"},
                  nullptr),
              1);
    EXPECT_EQ(gizmo.inits, 0);
    manager.gizmos.Remove(&gizmo);
    WorldInfo_Current = saved;
}

TEST_F(DoorLevelActionsTest, ChangeScriptStartsTheTargetAfreshInItsBaseState) {
    AIScript* first = Compile("First", "STATE Base\n{\n}\nSTATE Busy\n{\n}\n");
    AIScript* second = Compile("Second", "STATE Base\n{\n}\nSTATE Other\n{\n}\n");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    GameObject* own = Char(0, 0);
    GameObject* thief = Char(1, 1);  // "Thief"
    for (GameObject* c : {own, thief}) {
        Start(c, first);
        // Both characters leave Base first; otherwise a later check for Base would pass without a
        // restart.
        AIScriptInst_EnterStateByName(Instance(c), "Busy");
        ASSERT_EQ(StateOf(c), "Busy");
    }
    // Without a script name, or with a target that is not found: nothing.
    EXPECT_EQ(Run("ChangeScript", {"character=Thief"}, own), 1);
    EXPECT_EQ(Run("ChangeScript", {"character=Nobody", "script=Second"}, own), 1);
    EXPECT_EQ(Instance(thief)->rootScript, first);
    EXPECT_EQ(Instance(own)->rootScript, first);

    // Only the named character changes script; the one running the line keeps its own.
    EXPECT_EQ(Run("ChangeScript", {"character=Thief", "script=Second"}, own), 1);
    EXPECT_EQ(Instance(thief)->rootScript, second);
    EXPECT_EQ(StateOf(thief), "Base");
    EXPECT_EQ(Instance(own)->rootScript, first);
    // With no character word the target is the character running the line.
    EXPECT_EQ(Run("ChangeScript", {"script=Second"}, own), 1);
    EXPECT_EQ(Instance(own)->rootScript, second);
    EXPECT_EQ(StateOf(own), "Base");
}

}  // namespace

TEST_F(DoorLevelActionsTest, SpawnUnderPutsTheCharacterBelowTheChosenPlayer) {
    GameObject* wren = Char(0, 2, {4.0f, 1.0f, -3.0f});
    GameObject* buddy = Char(2, 3, {-6.0f, 0.0f, 2.0f});
    // Player slots count from 0 and the script's names from 1: "player1" is slot 0 and "player2"
    // slot 1.
    MakePlayer(wren, 0);
    MakePlayer(buddy, 1);
    GameObject* thief = Char(1, 1, {9.0f, 9.0f, 9.0f});  // "Thief"
    // The character is put this far below the player's own height, with x and z copied. Under
    // player 1, y is 1.0 - 0.5 = 0.5; under player 2 it is 0.0 - 0.5 = -0.5.
    thief->heightOffset = 0.5f;
    const struct {
        std::initializer_list<const char*> words;
        QoVec at;
    } cases[] = {
        {{"creature=Thief"}, {9.0f, 9.0f, 9.0f}},                     // no player
        {{"player=player1"}, {9.0f, 9.0f, 9.0f}},                     // nobody to move
        {{"creature=Nobody", "player=player1"}, {9.0f, 9.0f, 9.0f}},  // not found
        {{"creature=Thief", "player=player1"}, {4.0f, 0.5f, -3.0f}},
        {{"player=player2", "creature=Thief"}, {-6.0f, -0.5f, 2.0f}},
    };
    for (const auto& c : cases) {
        // Each case starts from a place that neither player is at, so a case that must do nothing
        // is seen to leave it.
        thief->pos = {9.0f, 9.0f, 9.0f};
        EXPECT_EQ(Run("SpawnUnder", c.words, nullptr), 1);
        EXPECT_FLOAT_EQ(thief->pos.x, c.at.x) << *c.words.begin();
        EXPECT_FLOAT_EQ(thief->pos.y, c.at.y) << *c.words.begin();
        EXPECT_FLOAT_EQ(thief->pos.z, c.at.z) << *c.words.begin();
    }
}

TEST_F(DoorLevelActionsTest, OverrideAnimationSetsTheTargetsPairAndTheChoiceFollowsIt) {
    GameObject* own = Char(0, 0);
    GameObject* thief = Char(1, 1);  // "Thief"
    struct Pair {
        int16_t from, to;
    };
    const auto pair = [](const GameObject* c) {
        return Pair{c->ai.animOverrideFrom, c->ai.animOverrideTo};
    };
    const struct {
        std::initializer_list<const char*> words;
        // The pairs expected after the case. Nothing is reset between cases, so they build on each
        // other: the thief's 20 and 82 from the fifth case still stand in the sixth, where nobody
        // is found. A -1 stands for a side that was not given or could not be resolved.
        Pair own, thief;
    } cases[] = {
        {{"from=StartGrab", "to=punch"}, {20, 82}, {0, 0}},
        {{"from=All", "to=punch"}, {kCharAIAnimOverrideAll, 82}, {0, 0}},
        {{"from=All"}, {-1, -1}, {0, 0}},  // no "to": cleared
        // The model lacks the action's animation (no model here).
        {{"from_action=StartGrab", "to=punch"}, {-1, 82}, {0, 0}},
        {{"character=Thief", "from=StartGrab", "to=punch"}, {-1, 82}, {20, 82}},
        {{"character=Nobody", "from=All", "to=punch"}, {-1, 82}, {20, 82}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Run("OverrideAnimation", c.words, own), 1);
        EXPECT_EQ(pair(own).from, c.own.from) << *c.words.begin();
        EXPECT_EQ(pair(own).to, c.own.to) << *c.words.begin();
        EXPECT_EQ(pair(thief).from, c.thief.from) << *c.words.begin();
        EXPECT_EQ(pair(thief).to, c.thief.to) << *c.words.begin();
    }
    // The chosen animation under a pair: the one named, or every one
    // outside anim-control state 27.
    thief->ai.animOverrideFrom = 20;
    // The thief's "to" is still 82 from the table above. Asking for 20 matches "from" and gives
    // 82, while asking for 5 gives 5 back.
    EXPECT_EQ(AIAnimOverride(&thief->ai, 20, 0), 82);
    EXPECT_EQ(AIAnimOverride(&thief->ai, 5, 0), 5);
    thief->ai.animOverrideFrom = kCharAIAnimOverrideAll;
    EXPECT_EQ(AIAnimOverride(&thief->ai, 5, 0), 82);
    // In the kept state even an override of all animations lets the asked one through.
    EXPECT_EQ(AIAnimOverride(&thief->ai, 5, kCharAIAnimOverrideKeptState), 5);
    // Without a replacement the asked animation stands, although "from" still covers all of them.
    thief->ai.animOverrideTo = -1;
    EXPECT_EQ(AIAnimOverride(&thief->ai, 5, 0), 5);
}
