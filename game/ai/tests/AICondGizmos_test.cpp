// The game's script conditions on level objects: each row reached by its
// name in the game's condition table, its argument parsed as a script link
// would, then tested; and a compiled script that runs for 100 frames
// without a name lookup.
#include "game/ai/AICondGizmos.h"

#include "davade/qo3d/qonamedinst.h"
#include "davade/qo3d/qoscene.h"
#include "davade/qofile/qofpar.h"
#include "dovidaz/ai/AICritter.h"
#include "dovidaz/ai/AIScript.h"
#include "dovidaz/ai/AISys.h"
#include "dovidaz/charsys/CutsceneInst.h"
#include "game/ai/AIGameTables.h"
#include "game/aiactions/LightBeamActions.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharMotion.h"
#include "game/characters/CharStateSeams.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/SuperCarry.h"
#include "game/characters/SwordDeflectSeams.h"
#include "game/characters/gameobject.h"
#include "game/cutscenes/CondCutsceneSeams.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/CondGizmoSeams.h"
#include "game/gizmokinds/DigSpots.h"
#include "game/gizmokinds/GizDescribe.h"
#include "game/gizmokinds/GizObstacle.h"
#include "game/gizmokinds/GizmoGrapple.h"
#include "game/gizmokinds/building/GizmoBuildIt.h"
#include "game/gizmokinds/turrets/GizmoTurret.h"
#include "game/gizmos/FlowBoxes.h"
#include "game/gizmos/WareGizmo.h"
#include "game/gizmos/tests/gizset_support.h"
#include "game/levels/LevelChange.h"
#include "game/levels/LevelPhysics.h"
#include "physics/collision/boxgeom.h"
#include "physics/dynamics/pholmworld.h"
#include "physics/dynamics/rigidbody.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Kind indices of the test set. "GizLocomote" is left out: a level without
// that kind finds no locomote piece, whatever the name.
enum Kind : int32_t {
    // The enumerators double as indices into the kind list that SetUp hands to GizTestSet, so both
    // must keep the same order. kBuildIt, for example, is 5 and "GizBuildit" is the sixth entry
    // there. Tests also store these values in the game's kind globals, so a kind inserted in one
    // place and not the other would make names resolve under the wrong kind.
    kObstacle,
    kSpecial,
    kMagic,
    kSwitch,
    kTurret,
    kBuildIt,
    kDig,
    kBlowUp,
    kItem,
    kLedge,
    kGrapple
};

// A gizmo whose four outputs the test sets; it answers only reads made with
// the force argument.
class OutputGizmo : public GizmoBase {
public:
    // A read without force gives 0, so a condition that forgot the argument would fail each case
    // here that expects a non-zero output. An index outside 0 to 3 also gives 0 and never reaches
    // the array.
    int GetOutput(int index, int force) override {
        return force && index >= 0 && index < 4 ? outputs[index] : 0;
    }
    // Starts at zero, so a gizmo set up with two values still answers 0 for outputs 2 and 3.
    int32_t outputs[4] = {};
};

// A level scene whose specials are the given names, each with an instance.
struct TestScene {
    // Builds a scene out of pointers into this object's own vectors and info. A TestScene must
    // therefore stay where it was made: a copy's scene would still point at the original's
    // members. The names and instances must not be resized after construction either.
    explicit TestScene(std::vector<std::string> n) : names(std::move(n)) {
        // Sized in full before the loop takes addresses, since a later growth could move the
        // instances and leave the entries pointing at freed memory.
        instances.resize(names.size());
        for (size_t i = 0; i < names.size(); ++i)
            entries.push_back({nullptr, names[i].c_str(), &instances[i]});
        // Taken after the last push_back, because each push_back may move the entries to a new
        // buffer.
        scene.specials = entries.data();
        scene.specialCount = int32_t(entries.size());
        scene.instanceInfo = &info;
    }
    // Keeps the text alive that the entries refer to through c_str().
    std::vector<std::string> names;
    std::vector<QoSceneSpecialEntry> entries;
    std::vector<QoSceneInstance> instances;
    // Holds no instances: the specials reach theirs through the entries. The standing test builds
    // a second scene with a filled info for the collision side.
    QoSceneInstanceInfo info = {0, nullptr, 0};
    QoScene scene = {};
};

// Gives each test an empty world as the current level, one gizmo list per kind, and three
// characters, two of them in the player slots. Much of what the conditions read is global, so
// SetUp and TearDown both reset it, and a test that sets a global those resets do not name puts it
// back itself.
class AICondGizmosTest : public ::testing::Test {
protected:
    void SetUp() override {
        AIScriptResetForTests();
        // Test finds its rows by name through AIScript_FindCondition, so the game's table has to
        // be registered before any test body runs.
        AIScript_RegisterGameConditions(AIGame_Conditions);
        CondGizmoSeamsResetForTests();
        CondCutsceneSeamsResetForTests();
        SwordDeflectSeamsResetForTests();
        LightBeamHitResetForTests();
        CharContextIdsResetForTests();
        // The current world is a global; the earlier value is kept so that TearDown can put it
        // back before the fixture's own world is destroyed.
        savedWorld = WorldInfo_Current;
        WorldInfo_Current = world.get();
        // Built on the fixture's world, which is what the conditions search. The order of the
        // names is the order of Kind.
        gizmos =
            std::make_unique<GizTestSet>(std::initializer_list<GizTestKind>{{"GizObstacle", ""},
                                                                            {"QoSpecial", ""},
                                                                            {"Magic", ""},
                                                                            {"GizSwitch", ""},
                                                                            {"GizTurret", ""},
                                                                            {"GizBuildit", ""},
                                                                            {"GizDig", ""},
                                                                            {"Blowup", ""},
                                                                            {"GizItem", ""},
                                                                            {"Ledge", ""},
                                                                            {"Grapple", ""}},
                                         world.get());
        // Each character's AI record points back at its character, which is how a condition gets
        // from the creature it is given to the character it asks about.
        for (GameObject*& c : chars) {
            c = new GameObject();
            c->ai.character = c;
        }
        // chars[2] stays out of both slots. That is what lets the tests tell a creature's own
        // character from a player.
        CurrentPlayerChar[0] = chars[0];
        CurrentPlayerChar[1] = chars[1];
        // Cleared here so that the compiled script test can expect an exact count after linking.
        AICondGizmos_Lookups = 0;
    }
    void TearDown() override {
        // The slots are emptied before the characters are deleted, so the globals do not keep
        // pointers to freed objects.
        CurrentPlayerChar[0] = CurrentPlayerChar[1] = nullptr;
        for (GameObject* c : chars)
            delete c;
        // The set was built on the fixture's world, so it goes first, while that world still
        // exists.
        gizmos.reset();
        WorldInfo_Current = savedWorld;
        AIScriptResetForTests();
        CondGizmoSeamsResetForTests();
        CondCutsceneSeamsResetForTests();
        SwordDeflectSeamsResetForTests();
        LightBeamHitResetForTests();
        CharContextIdsResetForTests();
    }

    // Adds a gizmo with preset outputs under the given kind and name, and returns it so that a
    // test can change the outputs later. The tests do not delete it.
    OutputGizmo* AddOutputs(Kind kind, const char* name, std::initializer_list<int32_t> outputs) {
        auto* g = new OutputGizmo();
        // Copies without a bound, so the list may hold at most four values. A shorter list leaves
        // the rest at zero.
        std::copy(outputs.begin(), outputs.end(), g->outputs);
        gizmos->Add(kind, name, g);
        return g;
    }
    // The row of that name, its argument parsed, tested for the creature.
    float Test(const char* row, const char* argument, AICreature* creature = nullptr,
               AIScriptInst* instance = nullptr) {
        // A missing row is reported with EXPECT because gtest's ASSERT macros need a function that
        // returns void. The -1 returned below is an answer no case expects, so the caller's
        // comparison fails as well.
        const AIScriptConditionDef* def = AIScript_FindCondition(row);
        EXPECT_NE(def, nullptr) << row;
        if (!def)
            return -1.0f;
        // Cleared first, so a row without a parse function is tested with an empty prepared
        // argument.
        AIScriptArg prepared{};
        if (def->parse)
            prepared = def->parse(nullptr, argument, nullptr);
        // The test gets both the raw text and the parsed value. Parse and test run back to back
        // here, so whatever the parse reads must be set up before Test is called.
        return def->test(nullptr, instance, creature, argument, prepared);
    }
    // The AI record inside chars[i]: 0 and 1 are the players, 2 is the character the tests treat
    // as the creature's own.
    AICreature* Creature(int32_t i) { return &chars[i]->ai; }

    // Declared before the gizmo set, so that the world outlives the set even if only the
    // destructors run.
    std::unique_ptr<WorldInfo> world = std::make_unique<WorldInfo>();
    WorldInfo* savedWorld = nullptr;
    std::unique_ptr<GizTestSet> gizmos;
    // Player 1, player 2 and a creature.
    GameObject* chars[3] = {};
};

TEST_F(AICondGizmosTest, GizmoOutputsAndVisibilityByKind) {
    // Door has outputs {1, 0} and Gate {0, 1}. In these cases the AtEnd rows follow output 0,
    // while the AtStart rows answer 1 where output 1 is zero. Door therefore counts as at its end
    // and at its start, Gate as neither, and Boulder with {0, 0} as at its start alone.
    AddOutputs(kObstacle, "Door", {1, 0, 7, -1});
    AddOutputs(kObstacle, "Gate", {0, 1});
    AddOutputs(kSpecial, "Bridge", {1, 0});
    AddOutputs(kMagic, "Boulder", {0, 0});
    AddOutputs(kSwitch, "Lever", {1, 0});
    AddOutputs(kBlowUp, "Wall", {1, 0});
    // Clears the flags that Add left, which is what makes this switch invisible. Door keeps the
    // flags it was added with and is the visible counterpart.
    gizmos->Add(kSwitch, "Hidden")->flags = 0;
    struct Case {
        const char* row;
        const char* argument;
        // Compared exactly, even for the large value: output 3 of Door is -1, which as an unsigned
        // 32-bit number is 4294967295. A float cannot hold that and rounds it to 4294967296, but
        // the literal in the table rounds the same way, so the two are equal.
        float expected;
    } cases[] = {
        {"ObstacleAtEnd", "Door", 1.0f},
        {"ObstacleAtStart", "Door", 1.0f},
        {"obstacleatend", "gate", 0.0f},
        {"ObstacleAtStart", "Gate", 0.0f},
        {"ObstacleAtEnd", "Lever", 0.0f},  // a switch is no obstacle
        {"ObstacleAtEnd", "Nothing", 0.0f},
        {"ObstacleAtEnd", nullptr, 0.0f},
        {"SpecialAtEnd", "Bridge", 1.0f},
        {"SpecialAtStart", "Bridge", 1.0f},
        {"SpecialAtEnd", "Door", 0.0f},
        {"ForceAtStart", "Boulder", 1.0f},
        {"ForceAtEnd", "Boulder", 0.0f},
        {"MagicAtEnd", "Boulder", 0.0f},
        {"BlowupBlownup", "Wall", 1.0f},
        {"BlowupBlownup", "Door", 0.0f},
        // Outputs of a gizmo of any kind, read as unsigned numbers.
        {"GizmoOutput0", "Lever", 1.0f},
        {"GizmoOutput2", "Door", 7.0f},
        {"GizmoOutput3", "Door", 4294967295.0f},
        {"GizmoOutput2", "Lever", 0.0f},  // a gizmo with fewer outputs
        {"GizmoOutput1", "Nothing", 0.0f},
        {"GizmoVisibility", "Door", 1.0f},
        {"GizmoVisibility", "Hidden", 0.0f},
        {"GizmoVisibility", "Nothing", 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Test(c.row, c.argument), c.expected)
            << c.row << " " << (c.argument ? c.argument : "(none)");
}

// Uses the real gizmo classes, because these rows read the state of a particular kind and not the
// numbered outputs. The first half runs from a table; piles, dig spots and items follow by hand
// since each has its own state field.
TEST_F(AICondGizmosTest, GizmoStatesThroughTheirKinds) {
    auto* door = new GizmoObstacle();
    gizmos->Add(kObstacle, "Door", door);
    auto* gun = new GizmoTurret();
    gizmos->Add(kTurret, "Gun", gun);
    // Read after Add, so that the global holds the index under which the set placed the turret. It
    // goes back to -1 once the table is done.
    GizKind_Turret = gun->kindIndex;
    auto* hut = new GizmoBuildIt();
    gizmos->Add(kBuildIt, "Hut", hut);
    auto* mound = new GizmoDig();
    gizmos->Add(kDig, "Mound", mound);
    gizmos->Add(kSwitch, "Lever");
    auto* item = new GizItem();
    gizmos->Add(kItem, "Key", item);
    // A character in neither player slot, for the case where the door was opened by someone who is
    // no player.
    GameObject* stranger = chars[2];
    // The door's run flags are its lock byte, its last trigger the worker.
    struct Case {
        const char* row;
        const char* argument;
        // Bit 0x4 locks the door open and 0x8 locks it shut, as the cases use them. The Lever case
        // keeps 0x8 on the door to show that the lock is read from the named gizmo, not from
        // whichever obstacle was set last.
        uint8_t runFlags;
        GameObject* worker;
        GizmoKindsCondAnswers answers;
        float expected;
        // Has a default so that the rows about doors can leave it out. Either 0x4 or 0x8 makes the
        // turret count as dead, while 0x3 leaves it alive.
        uint16_t turretState = 0;
    } cases[] = {
        {"ObstacleLockedOpen", "Door", 0x4, nullptr, {}, 1.0f},
        {"ObstacleLockedOpen", "Door", 0x8, nullptr, {}, 0.0f},
        {"ObstacleLockedShut", "Door", 0x8, nullptr, {}, 1.0f},
        {"ObstacleLockedShut", "Lever", 0x8, nullptr, {}, 0.0f},
        {"ObstacleOpenedByPlayer", "Door", 0, chars[0], {}, 1.0f},
        {"ObstacleOpenedByPlayer", "Door", 0, chars[1], {}, 0.0f},
        {"ObstacleOpenedByEitherPlayer", "Door", 0, chars[1], {}, 1.0f},
        {"ObstacleOpenedByEitherPlayer", "Door", 0, stranger, {}, 0.0f},
        {"ObstacleOpenedByEitherPlayer", "Door", 0, nullptr, {}, 0.0f},
        {"ObstacleOpenedByPlayer", "Lever", 0, chars[0], {}, 0.0f},
        {"TurretAlive", "Gun", 0, nullptr, {}, 1.0f},
        {"TurretAlive", "Gun", 0, nullptr, {}, 0.0f, 0x4},
        {"TurretAlive", "Gun", 0, nullptr, {}, 0.0f, 0x8},
        {"TurretAlive", "Gun", 0, nullptr, {}, 1.0f, 0x3},
        {"TurretAlive", "Nothing", 0, nullptr, {}, 0.0f},  // no turret is not a live one
    };
    for (const Case& c : cases) {
        // All state is written anew for each case, so no row depends on the one before it.
        door->runFlags = c.runFlags;
        door->lastTrigger = c.worker;
        GizmoKinds_CondAnswers = c.answers;
        gun->stateFlags = c.turretState;
        EXPECT_EQ(Test(c.row, c.argument), c.expected) << c.row << " " << c.argument;
    }
    // The kind index is a global; it returns to -1, so that no later test takes kTurret for a
    // linked turret kind.
    GizKind_Turret = -1;
    // A pile is complete once finished, not while its final hop runs.
    GizmoKinds_CondAnswers = {};
    // Slot 1 of the linked kinds is the one the build-it conversion depends on here, and slot 0
    // serves the dig spots below. Each is set before use and returned to -1 after.
    Gizmo_LinkedKindIndex[1] = kBuildIt;
    // Checks first that the pile is recognised as one. Otherwise the expected 0 for the finishing
    // state could come from a failed conversion and prove nothing.
    ASSERT_EQ(GizmoBuildIt_From(hut), hut);
    hut->state = kBuildItFinished;
    EXPECT_EQ(Test("BuildItComplete", "Hut"), 1.0f);
    hut->state = kBuildItFinishing;
    EXPECT_EQ(Test("BuildItComplete", "Hut"), 0.0f);
    Gizmo_LinkedKindIndex[1] = -1;
    // A spot is complete once finished; a pile is no spot.
    Gizmo_LinkedKindIndex[0] = kDig;
    // The same check for the dig spot, needed because one of the answers expected from Mound is 0.
    ASSERT_EQ(GizmoDig_From(mound), mound);
    mound->stateFlags = kDigFinished;
    EXPECT_EQ(Test("DigComplete", "Mound"), 1.0f);
    EXPECT_EQ(Test("DigComplete", "Hut"), 0.0f);
    // Sets the seven low bits together. The expected 0 shows that the finished mark is none of
    // them, so a spot with other bits set does not count as done.
    mound->stateFlags = 0x7F;
    EXPECT_EQ(Test("DigComplete", "Mound"), 0.0f);
    Gizmo_LinkedKindIndex[0] = -1;
    EXPECT_EQ(Test("PlayerItemBeenPickedUp", "Key"), 0.0f);
    // The same item gives 0 before this flag and 1 after it, so the change of answer comes from
    // the flag alone.
    item->flagsB = kGizItemTaken;
    EXPECT_EQ(Test("PlayerItemBeenPickedUp", "Key"), 1.0f);
    EXPECT_EQ(Test("PlayerItemBeenPickedUp", "Door"), 0.0f);
}

// Each case fills in one answer of the magic kind and asks a row about it. The user rows compare
// the character stored there with the creature's own character, player 1 or either player.
TEST_F(AICondGizmosTest, MagicObjectsAndLocomotePieces) {
    gizmos->Add(kMagic, "Rock");
    gizmos->Add(kObstacle, "Door");
    GameObject* own = chars[2];
    AICreature* creature = Creature(2);
    struct Case {
        const char* row;
        const char* argument;
        // Written with designated initialisers: members a case does not name take their defaults,
        // so an object without a named user has none.
        GizmoKindsCondAnswers answers;
        float expected;
    } cases[] = {
        {"UsingForce", "Rock", {.magicUsedBy = own}, 1.0f},
        {"UsingForce", "Rock", {.magicUsedBy = chars[0]}, 0.0f},
        {"PlayerUsingForce", "Rock", {.magicUsedBy = chars[0]}, 1.0f},
        {"PlayerUsingForce", "Rock", {.magicUsedBy = chars[1]}, 0.0f},
        {"EitherPlayerUsingForce", "Rock", {.magicUsedBy = chars[1]}, 1.0f},
        {"EitherPlayerUsingForce", "Door", {.magicUsedBy = chars[1]}, 0.0f},
        {"ForceBeingUsed", "Rock", {.magicFlags = kGizmoMagicInUse}, 1.0f},
        {"ForceBeingUsed", "Rock", {.magicUser = own}, 1.0f},
        {"ForceBeingUsed", "Rock", {.magicFlags = kGizmoMagicPlatform}, 0.0f},
        {"ForceComplete", "Rock", {.magicCanUse = 1}, 1.0f},
        {"ForceComplete", "Rock", {}, 0.0f},
        {"ForceFinished", "Rock", {.magicFinished = 1}, 1.0f},
        {"ForceFinished", "Nothing", {.magicFinished = 1}, 0.0f},
        // Locomote pieces: the level has no such kind.
        {"Player1UsingLocomote", "Rock", {.locomoteUser = chars[0]}, 0.0f},
        {"EitherPlayerUsingLocomote", "Door", {.locomoteUser = chars[0]}, 0.0f},
    };
    for (const Case& c : cases) {
        // Replaces the whole structure, which also drops what the case before had set.
        GizmoKinds_CondAnswers = c.answers;
        EXPECT_EQ(Test(c.row, c.argument, creature), c.expected) << c.row << " " << c.argument;
    }
    // Without a creature there is no own character.
    GizmoKinds_CondAnswers = {.magicUsedBy = own};
    // The object is in use by chars[2], yet without a creature there is nobody to compare that
    // user with, so the answer is 0 and not a match.
    EXPECT_EQ(Test("UsingForce", "Rock"), 0.0f);
}

// A character counts as carried when the object is a platform, the character is on the ground, its
// ground body is the platform's, and the platform's base is not above its position. With the
// characters at height 2.0, a base of 1.0 or 2.0 passes and 2.5 fails.
TEST_F(AICondGizmosTest, ForcePlatformsCarryCharactersOnTheirBodies) {
    gizmos->Add(kMagic, "Lift");
    GameObject* own = chars[2];
    // The starting state stands on no body at all, so a row can succeed only through the one
    // character that its case places on the platform.
    for (GameObject* c : chars) {
        c->onGround = 1;
        c->groundBody = -1;
        c->pos.y = 2.0f;
    }
    struct Case {
        const char* row;
        uint32_t flags;  // the magic object's flags when the script links
        int32_t body;    // the ground body of the character tested
        float base;      // the base of the platform's body
        uint8_t onGround;
        float expected;
    } cases[] = {
        {"OnForcePlatform", kGizmoMagicPlatform, 5, 1.0f, 1, 1.0f},
        {"OnForcePlatform", kGizmoMagicPlatform, 5, 2.0f, 1, 1.0f},  // base at its height
        {"OnForcePlatform", kGizmoMagicPlatform, 5, 2.5f, 1, 0.0f},  // base above it
        {"OnForcePlatform", kGizmoMagicPlatform, 5, 1.0f, 0, 0.0f},  // in the air
        {"OnForcePlatform", kGizmoMagicPlatform, 4, 1.0f, 1, 0.0f},  // another body
        {"OnForcePlatform", 0, 5, 1.0f, 1, 0.0f},                    // no platform
        {"PlayerOnForcePlatform", kGizmoMagicPlatform, 5, 1.0f, 1, 1.0f},
        {"EitherPlayerOnForcePlatform", kGizmoMagicPlatform, 5, 1.0f, 1, 1.0f},
    };
    for (const Case& c : cases) {
        // Set before Test, because Test also runs the parse and the flags are wanted at that
        // point. The platform's body is 5 throughout, so the case with body 4 is the mismatch.
        GizmoKinds_CondAnswers = {.magicFlags = c.flags, .platformBody = 5, .platformBase = c.base};
        // Picks the character the row is about. The either-player row is tried with player 2,
        // since player 1 alone would not tell it from the row for player 1.
        GameObject* tested = std::strcmp(c.row, "OnForcePlatform") == 0         ? own
                             : std::strcmp(c.row, "PlayerOnForcePlatform") == 0 ? chars[0]
                                                                                : chars[1];
        tested->groundBody = c.body;
        tested->onGround = c.onGround;
        EXPECT_EQ(Test(c.row, "Lift", Creature(2)), c.expected)
            << c.row << " body " << c.body << " base " << c.base;
        // Takes the character off the platform again; left there, it could make a later case true
        // for the wrong reason.
        tested->groundBody = -1;
        tested->onGround = 1;
    }
}

TEST_F(AICondGizmosTest, MagicPushingTestsTheNamedCharacterElseOwn) {
    // The number itself does not matter. The row compares a character's context with this global,
    // so the test needs the same value in both.
    CharContextId_MagicPush = 40;
    chars[2]->ctx.contextId = 40;
    EXPECT_EQ(Test("MagicPushing", nullptr, Creature(2)), 1.0f);
    // Player 1's record was not put in that context, so the answer depends on which creature is
    // passed and not on someone else pushing.
    EXPECT_EQ(Test("MagicPushing", nullptr, Creature(0)), 0.0f);
    EXPECT_EQ(Test("MagicPushing", nullptr, nullptr), 0.0f);
    EXPECT_EQ(Test("MagicPushing", "Nobody", Creature(2)), 0.0f);  // no such character
    CharContextId_MagicPush = -1;                                  // a state the table lacks
    EXPECT_EQ(Test("MagicPushing", nullptr, Creature(2)), 0.0f);
}

// Covers rows that look a special up by name in the level scene: visibility from the instance's
// flags, and the two animation rows from the track that the instance plays.
TEST_F(AICondGizmosTest, SceneSpecialsAndTheirAnimations) {
    TestScene level({"Lamp", "Clock", "Crate"});
    world->levelScene = &level.scene;
    QoSceneInstance& lamp = level.instances[0];
    QoSceneInstance& clock = level.instances[1];
    lamp.flags = kQoInstanceVisible;
    // The clock plays track 0 over a 30-frame sequence; the crate has no
    // animation record.
    const QoMtx animRecord = {};
    // The record is an empty matrix: the animation rows depend on the pointer being set. The crate
    // leaves it null and so has no animation, which gives 0 for finished and 1 for the frame.
    clock.anim = &animRecord;
    clock.trackIndex = 0;
    QoSceneTrack track = {};
    // The 1 stored above kQoTrackTableShift ties the track to the single entry of the frame table.
    // Without it the track would have no sequence to take its length of 30 from.
    track.flags = 1u << kQoTrackTableShift;
    QoSceneFrameSeq seq = {0, 30, nullptr, nullptr};
    level.scene.tracks = &track;
    level.scene.trackCount = 1;
    level.scene.frameTable = &seq;
    level.scene.frameTableCount = 1;
    struct Case {
        const char* row;
        const char* argument;
        uint32_t trackFlags;  // beside the frame-table entry
        float time;
        float expected;
    } cases[] = {
        {"IsVisible", "Lamp", 0, 0.0f, 1.0f},
        {"IsVisible", "Clock", 0, 0.0f, 0.0f},
        {"IsVisible", "Nothing", 0, 0.0f, 0.0f},
        {"AnimationFinished", "Clock", 0, 30.0f, 1.0f},
        {"AnimationFinished", "Clock", 0, 31.0f, 1.0f},
        {"AnimationFinished", "Clock", 0, 29.5f, 0.0f},
        {"AnimationFinished", "Clock", kQoTrackPlaying, 30.0f, 0.0f},
        {"AnimationFinished", "Crate", 0, 30.0f, 0.0f},
        {"RigidAnimFrame", "Clock", 0, 12.0f, 12.0f},
        {"RigidAnimFrame", "Clock", 0, 0.0f, 0.0f},
        {"RigidAnimFrame", "Crate", 0, 12.0f, 1.0f},  // no animation record
        {"RigidAnimFrame", "Nothing", 0, 12.0f, 1.0f},
    };
    for (const Case& c : cases) {
        // Built from scratch with the table entry kept in, so the playing bit of one case does not
        // carry over to the next. At time 30.0 the clock is finished with the bit clear and not
        // finished with it set; at 29.5 it is not finished either way it stops short.
        track.flags = (1u << kQoTrackTableShift) | c.trackFlags;
        track.time = c.time;
        EXPECT_EQ(Test(c.row, c.argument), c.expected)
            << c.row << " " << c.argument << " " << c.time;
    }
}

// The named special's body in the level's collision scene is what a
// character stands on; a special without a body, or a level without a
// collision scene, names no body.
TEST_F(AICondGizmosTest, StandingOnTheBodyOfANamedSpecial) {
    TestScene level({"Lamp", "Raft", "Crate"});
    world->levelScene = &level.scene;
    // These ids are the link between the two scenes. "Raft" leads to instance 1 with id 6, the
    // collision scene's entry with id 6 leads to an owner, and the owner leads to the rigid body.
    level.instances[1].visibilityIndex = 6;  // the raft's id, shared with the collision scene
    level.instances[2].visibilityIndex = 8;
    // Asked before the collision scene and the physics world are in place, so the special is found
    // but no body can be, and the parse answers -1.
    EXPECT_EQ(AICond_Int(AICondGizmos_ParseSceneBody(nullptr, "Raft", nullptr)), -1);

    PholmWorld physics(16);
    auto* raft = new RigidBody(nullptr, new BoxGeom({1.0f, 0.5f, 1.0f, 0.0f}));
    auto* crate = new RigidBody(nullptr, new BoxGeom({0.5f, 0.5f, 0.5f, 0.0f}));
    ASSERT_TRUE(physics.AddEntity(raft));
    ASSERT_TRUE(physics.AddEntity(crate));
    int32_t crateOwner = 0;
    // Gives the crate an owner apart from the body itself. The raft's owner below is its body
    // directly, so the two together cover both ways in which an owner can lead to a body.
    crate->SetUserObject(&crateOwner);
    QoSceneInstance bodies[3] = {};
    bodies[0].visibilityIndex = 6;
    bodies[0].owner = raft;
    bodies[1].visibilityIndex = 8;
    bodies[1].owner = &crateOwner;
    bodies[2].visibilityIndex = 0;  // the lamp's id: an owner no body has
    // Just an address that is neither a body nor any body's user object, so the search through the
    // physics world has to come up empty.
    bodies[2].owner = &bodies;
    QoSceneInstanceInfo info = {0, nullptr, 0};
    info.instances = bodies;
    info.instanceCount = 3;
    QoScene collision = {};
    collision.instanceInfo = &info;
    world->camScene = &collision;
    // The search needs both the collision scene, for the owner, and this world, for the bodies.
    WorldInfo_PhysicsWorldAnswer = &physics;
    // The ids come from the same function family that describes a character's footing, so the
    // parse result can be compared directly with groundBody and standBody.
    const int32_t raftId = CharMotion_BodyId(raft), crateId = CharMotion_BodyId(crate);
    EXPECT_EQ(AICond_Int(AICondGizmos_ParseSceneBody(nullptr, "Raft", nullptr)), raftId);
    // Lower case on purpose: names match without regard to case.
    EXPECT_EQ(AICond_Int(AICondGizmos_ParseSceneBody(nullptr, "crate", nullptr)), crateId);
    EXPECT_EQ(AICond_Int(AICondGizmos_ParseSceneBody(nullptr, "Lamp", nullptr)), -1);
    EXPECT_EQ(AICond_Int(AICondGizmos_ParseSceneBody(nullptr, "Nothing", nullptr)), -1);
    EXPECT_EQ(AICond_Int(AICondGizmos_ParseSceneBody(nullptr, nullptr, nullptr)), -1);

    struct Case {
        const char* row;
        const char* argument;
        int32_t who;  // the character standing: 0 player 1, 1 player 2, 2 own
        uint8_t onGround;
        // Both must name the special's body. The cases with one of them at -1 show that neither is
        // enough alone.
        int32_t ground, stand;
        float expected;
    } cases[] = {
        {"OnObject", "Raft", 2, 1, raftId, raftId, 1.0f},
        {"OnObject", "Raft", 2, 0, raftId, raftId, 0.0f},  // in the air
        {"OnObject", "Raft", 2, 1, raftId, -1, 0.0f},      // found below, not stood on
        {"OnObject", "Raft", 2, 1, -1, raftId, 0.0f},
        {"OnObject", "Raft", 2, 1, crateId, crateId, 0.0f},
        {"OnObject", "Crate", 2, 1, crateId, crateId, 1.0f},
        {"OnObject", "Raft", 0, 1, raftId, raftId, 0.0f},  // player 1 is not own
        {"OnObject", "Lamp", 2, 1, -1, -1, 0.0f},          // no body is no "-1" body
        {"OnObject", "Nothing", 2, 1, -1, -1, 0.0f},
        {"PlayerOnObject", "Raft", 0, 1, raftId, raftId, 1.0f},
        {"PlayerOnObject", "Raft", 1, 1, raftId, raftId, 0.0f},
        {"PlayerOnObject", "Raft", 2, 1, raftId, raftId, 0.0f},
        {"EitherPlayerOnObject", "Raft", 0, 1, raftId, raftId, 1.0f},
        {"EitherPlayerOnObject", "Raft", 1, 1, raftId, raftId, 1.0f},
        {"EitherPlayerOnObject", "Raft", 2, 1, raftId, raftId, 0.0f},
        {"EitherPlayerOnObject", "Raft", 1, 0, raftId, raftId, 0.0f},
    };
    for (const Case& c : cases) {
        // Puts all three characters on the ground but on no body, so the single one placed below
        // decides the answer.
        for (GameObject* ch : chars) {
            ch->onGround = 1;
            ch->groundBody = ch->standBody = -1;
        }
        GameObject* standing = chars[c.who];
        standing->onGround = c.onGround;
        standing->groundBody = c.ground;
        standing->standBody = c.stand;
        // The creature is chars[2] in each case, whoever is standing. That is why OnObject gives 0
        // when player 1 is the one on the raft.
        EXPECT_EQ(Test(c.row, c.argument, Creature(2)), c.expected)
            << c.row << " " << c.argument << " who " << c.who << " ground " << c.ground << " stand "
            << c.stand;
    }
    // The world outlives this test's locals, so its pointer to the collision scene is dropped
    // before that scene goes out of scope, and the physics answer likewise.
    world->camScene = nullptr;
    WorldInfo_PhysicsWorldAnswer = nullptr;
    // The bodies are taken out before they are deleted, because the physics world is destroyed
    // later, at the end of the scope, and must not still list them.
    physics.RemoveEntity(raft);
    physics.RemoveEntity(crate);
    delete raft;
    delete crate;
}

// Ledges, grapples and super-carried items named by the script: the named
// gizmo of its own kind, any without a name, none for a name that is not
// one of that kind.
TEST_F(AICondGizmosTest, CharactersHoldingNamedGizmos) {
    GizmoBase* sill = gizmos->Add(kLedge, "Sill");
    GizmoBase* shelf = gizmos->Add(kLedge, "Shelf");
    GizmoBase* hook = gizmos->Add(kGrapple, "Hook");
    GizmoBase* ring = gizmos->Add(kGrapple, "Ring");
    gizmos->Add(kObstacle, "Door");
    auto* rock = new GizItem();
    gizmos->Add(kItem, "Rock", rock);
    auto* log = new GizItem();
    gizmos->Add(kItem, "Log", log);
    // The test picks the ids itself. They must differ from one another, so that a ledge state is
    // not read as a grapple, and must fit the 16-bit context field they are cast to below.
    CharContextId_Ledge = 88;
    CharContextId_Grapple = 68;
    CharContextId_GrappleBoomerang = 101;
    CharContextId_GrappleCatch = 102;
    // The rows about players are set up through these slots as well as CurrentPlayerChar. They are
    // cleared at the end of the test.
    PlayerCharacters[0] = chars[0];
    PlayerCharacters[1] = chars[1];
    // What the chosen character does in a case. The switch below turns it into a context id plus
    // the object held, or a carried item.
    enum Hold { kNothing, kOnSill, kOnShelf, kOnHook, kOnRingCatching, kCarryRock, kCarryLog };
    struct Case {
        const char* row;
        const char* argument;
        int32_t who;  // 0 player 1, 1 player 2, 2 own
        Hold hold;
        float expected;
    } cases[] = {
        {"CharacterOnLedge", "Sill", 2, kOnSill, 1.0f},
        {"CharacterOnLedge", "sill", 2, kOnShelf, 0.0f},
        {"CharacterOnLedge", nullptr, 2, kOnShelf, 1.0f},
        {"CharacterOnLedge", nullptr, 2, kNothing, 0.0f},
        {"CharacterOnLedge", "Hook", 2, kOnSill, 0.0f},     // a grapple is no ledge
        {"CharacterOnLedge", "Nothing", 2, kOnSill, 0.0f},  // not "any ledge"
        {"CharacterOnLedge", "Sill", 0, kOnSill, 0.0f},     // player 1 is not own
        {"EitherPlayerOnLedge", "Sill", 1, kOnSill, 1.0f},
        {"EitherPlayerOnLedge", "Shelf", 1, kOnSill, 0.0f},
        {"EitherPlayerOnLedge", nullptr, 0, kOnShelf, 1.0f},
        {"EitherPlayerOnLedge", "Door", 0, kOnSill, 0.0f},
        {"EitherPlayerOnLedge", "Sill", 2, kOnSill, 0.0f},  // own is no player
        {"OnGrapple", "Hook", 2, kOnHook, 1.0f},
        {"OnGrapple", "Ring", 2, kOnRingCatching, 1.0f},
        {"OnGrapple", "Ring", 2, kOnHook, 0.0f},
        {"OnGrapple", nullptr, 2, kOnRingCatching, 1.0f},
        {"OnGrapple", "Sill", 2, kOnSill, 0.0f},  // a ledge is no grapple
        {"OnGrapple", "Nothing", 2, kOnHook, 0.0f},
        {"Player1SuperCarrying", "Rock", 0, kCarryRock, 1.0f},
        {"Player1SuperCarrying", "Rock", 0, kCarryLog, 0.0f},
        {"Player1SuperCarrying", nullptr, 0, kCarryLog, 1.0f},
        {"Player1SuperCarrying", nullptr, 0, kNothing, 0.0f},
        {"Player1SuperCarrying", "Door", 0, kCarryRock, 0.0f},  // an obstacle is no item
        {"Player1SuperCarrying", "Nothing", 0, kCarryRock, 0.0f},
        {"Player1SuperCarrying", "Rock", 1, kCarryRock, 0.0f},
        {"Player2SuperCarrying", "Log", 1, kCarryLog, 1.0f},
        {"Player2SuperCarrying", "Log", 0, kCarryLog, 0.0f},
    };
    for (const Case& c : cases) {
        for (GameObject* ch : chars) {
            // Both flags are needed for a character to count as present; the check after the loop
            // takes one away and expects 0.
            ch->charFlags = kCharFlagInUse | kCharFlagActive;
            ch->ctx.contextId = -1;
            ch->ctx.ctxObject = nullptr;
            // The carried item lives in the super-carry block and not in the context, so clearing
            // the context alone would leave the last case's item behind.
            SuperCarry_Block(ch)->item = nullptr;
        }
        GameObject* ch = chars[c.who];
        switch (c.hold) {
            case kNothing:
                break;
            case kOnSill:
            case kOnShelf:
                ch->ctx.contextId = int16_t(CharContextId_Ledge);
                // A row with a name compares this pointer with the parsed gizmo. "Sill" against
                // the shelf therefore fails, although the character is on a ledge.
                ch->ctx.ctxObject = c.hold == kOnSill ? sill : shelf;
                break;
            case kOnHook:
                ch->ctx.contextId = int16_t(CharContextId_Grapple);
                ch->ctx.ctxObject = hook;
                break;
            case kOnRingCatching:
                // Uses the catching state instead of the plain one, so the ring cases show that it
                // counts as being on a grapple too.
                ch->ctx.contextId = int16_t(CharContextId_GrappleCatch);
                ch->ctx.ctxObject = ring;
                break;
            case kCarryRock:
            case kCarryLog:
                // A carry needs both the state and the item in the block.
                ch->ctx.contextId = kCharStateSuperCarry;
                SuperCarry_Block(ch)->item = c.hold == kCarryRock ? rock : log;
                break;
        }
        EXPECT_EQ(Test(c.row, c.argument, Creature(2)), c.expected)
            << c.row << " " << (c.argument ? c.argument : "(none)") << " who " << c.who << " hold "
            << c.hold;
    }
    // A ledge held by someone not present or dying does not count.
    chars[2]->ctx.contextId = int16_t(CharContextId_Ledge);
    chars[2]->ctx.ctxObject = sill;
    chars[2]->dying = 1;
    EXPECT_EQ(Test("CharacterOnLedge", "Sill", Creature(2)), 0.0f);
    // Restored so that the next 0 comes from the missing active flag and not from dying.
    chars[2]->dying = 0;
    chars[2]->charFlags = kCharFlagInUse;
    EXPECT_EQ(Test("CharacterOnLedge", "Sill", Creature(2)), 0.0f);
    // The players' super-carry over their whole party waits for the script
    // actions; its argument is parsed as the item already.
    const AIScriptConditionDef* either = AIScript_FindCondition("EitherPlayerSuperCarrying");
    // Stops the test here, since the lines below dereference the row and call its parse.
    ASSERT_NE(either, nullptr);
    ASSERT_NE(either->parse, nullptr);
    // Compared through the GIZMO base, because a base can have a different address from the
    // derived object that log points to.
    EXPECT_EQ(either->parse(nullptr, "Log", nullptr).pointer, static_cast<GIZMO*>(log));
    EXPECT_EQ(either->parse(nullptr, "Door", nullptr).pointer, nullptr);
    // Done while the characters still exist: TearDown deletes them, and it names CurrentPlayerChar
    // but not PlayerCharacters.
    Players_ClearSlots();
    CharContextIdsResetForTests();
}

// The grapple a character holds moving, and the gizmo of its own, read
// through the record that acts for it.
TEST_F(AICondGizmosTest, MovingGrapplesAndTheGizmoOfItsOwn) {
    // A grapple of the grapple kind: its held byte is what moves it.
    GizKind_Grapple = kGrapple;
    // Lives on the stack and is never added to the set, so the class flag and the kind index are
    // filled in by hand below. These rows take no name, so nothing has to find it in a list.
    GizmoGrapple grapple;
    GizmoGrapple* hook = &grapple;
    hook->classFlag = 1;
    hook->kindIndex = uint8_t(kGrapple);
    GizmoBase* door = gizmos->Add(kObstacle, "Door");
    GizmoBase* lever = gizmos->Add(kSwitch, "Lever");
    CharContextId_Grapple = 68;
    CharContextId_GrappleBoomerang = 101;
    GameObject* own = chars[2];
    GameObject* rider = chars[1];
    struct Case {
        const char* row;
        uint8_t held;   // the grapple's held byte
        // Both 68 and 101 are grapple states here; -1 is none. The grapple stays in the context
        // object in each case, so the state alone decides whether it is held.
        int32_t state;  // own's state
        GizmoBase* myGizmo;
        // While another character acts for own, the gizmo is read from that character. During the
        // loop the rider has no gizmo of its own, so the ridden case answers 0 although own has
        // the door.
        bool ridden;  // own is carried by the take-over partner that acts for it
        float expected;
    } cases[] = {
        {"OnDynamicGrapple", 1, 68, nullptr, false, 1.0f},
        {"OnDynamicGrapple", 3, 101, nullptr, false, 1.0f},
        {"OnDynamicGrapple", 0, 68, nullptr, false, 0.0f},  // the grapple stands still
        {"OnDynamicGrapple", 1, -1, nullptr, false, 0.0f},  // not grappling
        {"HasValidMyGizmo", 0, -1, door, false, 1.0f},
        {"HasValidMyGizmo", 0, -1, nullptr, false, 0.0f},
        {"HasValidMyGizmo", 0, -1, door, true, 0.0f},  // the rider has none
        {"MyGizmoIsObstacle", 0, -1, door, false, 1.0f},
        {"MyGizmoIsObstacle", 0, -1, lever, false, 0.0f},
        {"MyGizmoIsObstacle", 0, -1, nullptr, false, 0.0f},
    };
    // The row about obstacles compares a gizmo's kind with this global, so it must match the index
    // under which the door was added. Lever, under kSwitch, then fails.
    GizKind_Obstacle = kObstacle;
    for (const Case& c : cases) {
        hook->held = c.held;
        own->ctx.contextId = int16_t(c.state);
        own->ctx.ctxObject = hook;
        own->myGizmo = c.myGizmo;
        own->rider = c.ridden ? rider : nullptr;
        EXPECT_EQ(Test(c.row, nullptr, Creature(2)), c.expected)
            << c.row << " state " << c.state << " ridden " << c.ridden;
    }
    // The reverse of the ridden case: now the rider has the door and own has nothing, and the
    // answers become 1. Together they show that the rider's record replaces own's and is not
    // merely added to it.
    own->rider = rider;
    rider->myGizmo = door;
    own->myGizmo = nullptr;
    EXPECT_EQ(Test("HasValidMyGizmo", nullptr, Creature(2)), 1.0f);
    EXPECT_EQ(Test("MyGizmoIsObstacle", nullptr, Creature(2)), 1.0f);
    EXPECT_EQ(Test("HasValidMyGizmo", nullptr, nullptr), 0.0f);
    // With the rider gone, own's record is read again for the last check.
    own->rider = nullptr;
    // Held as a grapple, a gizmo of another kind has no state byte.
    own->ctx.contextId = 68;
    own->ctx.ctxObject = door;
    EXPECT_EQ(Test("OnDynamicGrapple", nullptr, Creature(2)), 0.0f);
    // The kind globals go back to -1 by hand, as TearDown does not name them.
    GizKind_Obstacle = -1;
    own->ctx.ctxObject = nullptr;
    GizKind_Grapple = -1;
    CharContextIdsResetForTests();
}

TEST_F(AICondGizmosTest, CutscenesByNameAndTheQueue) {
    CutsceneInst intro = {}, outro = {}, other = {};
    // Six bytes: five letters and the terminator.
    std::memcpy(intro.name, "Intro", 6);
    // Exactly 16 letters, so the name has no terminator and a comparison must stop at the field's
    // end. The longer "OutroSequence1234" agrees in its first 16 letters and must still not match.
    std::memcpy(outro.name, "OutroSequence123", 16);  // fills the field, unterminated
    std::memcpy(other.name, "Other", 6);
    CutsceneInst* const entries[] = {&intro, &outro, &other};
    int32_t list = 0;
    // Points at a stand-alone integer so that the world has a cutscene list at all; the entries
    // themselves come from CondCutsceneSetForTests.
    world->cutscenes = &list;
    const CutsceneInst* const queue[] = {&outro};
    CondCutsceneSetForTests(entries, 3, nullptr, nullptr, 0);
    // Nothing plays or waits.
    EXPECT_EQ(Test("CutScenePlaying", nullptr), 0.0f);
    EXPECT_EQ(Test("CutScenePlaying", "Intro"), 0.0f);
    // Now intro plays and outro waits in the queue, which stays so for the whole table.
    CondCutsceneSetForTests(entries, 3, &intro, queue, 1);
    struct Case {
        const char* row;
        const char* argument;
        // Written to intro only; the rows for the other names never depend on it.
        uint32_t introFlags;
        float expected;
    } cases[] = {
        {"CutScenePlaying", nullptr, 0, 1.0f},
        {"CutScenePlaying", "intro", 0, 1.0f},
        {"CutScenePlaying", "OutroSequence123", 0, 1.0f},  // queued
        {"CutScenePlaying", "Other", 0, 0.0f},
        {"CutScenePlaying", "Missing", 0, 0.0f},
        {"CutSceneExists", "Intro", 0, 1.0f},
        {"CutSceneExists", "OutroSequence1234", 0, 0.0f},
        {"CutSceneExists", nullptr, 0, 0.0f},
        {"CutSceneStarted", "Intro", kCutsceneRunning, 1.0f},
        {"CutSceneStarted", "Intro", kCutsceneFinished, 0.0f},
        {"CutSceneFinished", "Intro", kCutsceneFinished, 1.0f},
        {"CutSceneFinished", "Intro", kCutsceneRunning, 0.0f},
        {"CutSceneFinished", "Missing", kCutsceneFinished, 0.0f},
    };
    for (const Case& c : cases) {
        intro.flagsA = c.introFlags;
        EXPECT_EQ(Test(c.row, c.argument), c.expected)
            << c.row << " " << (c.argument ? c.argument : "(none)");
    }
    // Only the queue.
    CondCutsceneSetForTests(entries, 3, nullptr, queue, 1);
    // Without a name, a cutscene that merely waits is enough.
    EXPECT_EQ(Test("CutScenePlaying", nullptr), 1.0f);
    // Intro is neither playing nor queued now, so a named question still gives 0 while the unnamed
    // one gives 1.
    EXPECT_EQ(Test("CutScenePlaying", "Intro"), 0.0f);
}

TEST_F(AICondGizmosTest, FlowBoxesLightBeamsSwordsAndDeflectedParts) {
    auto* graph = new GIZFLOW();
    world->gizFlow = graph;
    // The fourth argument is the box's name and the third its starting flags, so the box begins as
    // done.
    FLOWBOX* box = FlowBox_Append(graph, kFlowBoxAction, kFlowDone, "Finale");
    ASSERT_NE(box, nullptr);
    // Asked in lower case, so the name must match whatever its case.
    EXPECT_EQ(Test("FlowBoxComplete", "finale"), 1.0f);
    box->flags = kFlowPending;
    EXPECT_EQ(Test("FlowBoxComplete", "Finale"), 0.0f);
    EXPECT_EQ(Test("FlowBoxComplete", "Other"), 0.0f);
    // Taken out of the world before the graph is deleted. It also checks that a level without a
    // flow graph answers 0.
    world->gizFlow = nullptr;
    EXPECT_EQ(Test("FlowBoxComplete", "Finale"), 0.0f);
    delete graph;

    AICreature* creature = Creature(2);
    // The hit is recorded for this script instance, and the row hands back the stored number, 3.0,
    // not just a yes or no. Asked without an instance, it has nothing to look under and gives 0.
    LightBeamHitSetForTests(&creature->script, 3.0f);
    EXPECT_EQ(Test("HitByMyLightBeam", nullptr, creature, &creature->script), 3.0f);
    EXPECT_EQ(Test("HitByMyLightBeam", nullptr, creature, nullptr), 0.0f);

    Chars_SwordDeflectAnswers.activeSwords = 2;
    EXPECT_EQ(Test("NumberOfActiveSwords", nullptr), 2.0f);

    // Any address will do, since the row asks whether player 1 has a record, not what is in it.
    int32_t part = 0;
    chars[1]->deflectRecord = &part;
    EXPECT_EQ(Test("PlayerDeflectingPart", nullptr), 0.0f);  // player 2's record
    chars[0]->deflectRecord = &part;
    EXPECT_EQ(Test("PlayerDeflectingPart", nullptr), 1.0f);
    // An empty player slot must give 0 and not be dereferenced. The record set just above is still
    // there, so the change comes from the slot.
    CurrentPlayerChar[0] = nullptr;
    EXPECT_EQ(Test("PlayerDeflectingPart", nullptr), 0.0f);
}

// Rows whose tests belong to the script actions get their parses and
// answer from what the parse found: the placed switch is active, the
// obstacle does not play, no fight group exists; a spinner is never pushed.
TEST_F(AICondGizmosTest, ParsedRowsOfTheScriptActions) {
    gizmos->Add(kObstacle, "Door");
    gizmos->Add(kSwitch, "Lever");
    struct Case {
        const char* row;
        const char* argument;
        // Compared with whether the prepared pointer is non-null. Group "3" counts as found
        // because the number itself is stored in the pointer's word.
        bool parsed;  // the parse finds something
        float answer;
    } cases[] = {
        {"ObstaclePlaying", "Door", true, 0.0f},
        {"ObstaclePlaying", "Lever", false, 0.0f},
        {"LeverActive", "Lever", true, 1.0f},
        {"LeverActive", "Door", false, 0.0f},
        {"FightGroupKilled", "3", true, 0.0f},
        {"FightGroupComplete", nullptr, false, 0.0f},
        {"EitherPlayerPushingSpinner", "Door", false, 0.0f},
    };
    for (const Case& c : cases) {
        // Looks the row up directly and does not go through Test, because the parsed value has to
        // be checked along with the answer.
        const AIScriptConditionDef* def = AIScript_FindCondition(c.row);
        ASSERT_NE(def, nullptr) << c.row;
        AIScriptArg prepared{};
        if (def->parse)
            prepared = def->parse(nullptr, c.argument, nullptr);
        EXPECT_EQ(prepared.pointer != nullptr, c.parsed) << c.row;
        // No creature or instance is passed, so the answer can depend on nothing but the argument
        // and what the parse made of it.
        EXPECT_EQ(def->test(nullptr, nullptr, nullptr, c.argument, prepared), c.answer) << c.row;
    }
    // A fight group number is held exactly in the parse result's word.
    const AIScriptArg number =
        AIScript_FindCondition("FightGroupActive")->parse(nullptr, "-12", nullptr);
    // Reads the pointer back as an integer of pointer size and then narrows it. A negative number
    // shows that the sign survives the trip.
    EXPECT_EQ(int32_t(reinterpret_cast<intptr_t>(number.pointer)), -12);
}

// A compiled script looks its names up when it links and never while it
// runs; the parsed gizmo still answers the frame its output changes.
TEST_F(AICondGizmosTest, ACompiledScriptLooksNothingUpWhileItRuns) {
    // All six conditions of the script start out false: output 0 is 0, output 2 is 0 and not above
    // 5, the lamp is not visible, no Intro exists, the flow box is not done and there is no Mound.
    // The script thus stays in Base until the test changes the door.
    OutputGizmo* door = AddOutputs(kObstacle, "Door", {0, 1});
    TestScene level({"Lamp"});
    world->levelScene = &level.scene;
    auto* graph = new GIZFLOW();
    world->gizFlow = graph;
    FlowBox_Append(graph, kFlowBoxAction, 0, "Finale");
    // Each IF names one object, which makes six lookups when the script links. Adding or removing
    // a line changes the count expected below.
    const char* text =
        "STATE Base\n"
        "{\n"
        "    CONDITIONS\n"
        "    {\n"
        "        IF ObstacleAtEnd Door = 1 goto Open\n"
        "        IF GizmoOutput2 Door > 5 goto Open\n"
        "        IF IsVisible Lamp = 1 goto Open\n"
        "        IF CutSceneExists Intro = 1 goto Open\n"
        "        IF FlowBoxComplete Finale = 1 goto Open\n"
        "        IF DigComplete Mound = 1 goto Open\n"
        "    }\n"
        "}\n"
        "STATE Open\n"
        "{\n"
        "}\n";
    // Holds the script and what compiling adds to it. Each step moves the cursor towards the end,
    // so the buffer must not be resized and must outlive the script's use.
    std::vector<uint8_t> arena(256 * 1024);
    uintptr_t cursor = reinterpret_cast<uintptr_t>(arena.data());
    const uintptr_t end = cursor + arena.size();
    auto* script = static_cast<AIScript*>(AIScript_ArenaTake(&cursor, end, sizeof(AIScript)));
    ASSERT_NE(script, nullptr);
    script->name = AIScript_ArenaText(&cursor, end, "guard");
    QoFPar* parser = QoFParOpenText("guard", text, int32_t(std::strlen(text)));
    ASSERT_NE(parser, nullptr);
    AIScript_CompileBody(&cursor, end, parser, script);
    QoFParClose(parser);
    // Runs after the whole text is compiled, because Base jumps to Open, which is defined further
    // down and does not exist yet when Base is read.
    AIScript_ResolveTargets(script);
    AISys sys;
    script->flags |= kAIScriptLevel;
    // Linking goes through the lists of the AI system, so the script must be in one before
    // AIScript_LinkAll is called.
    AIScriptList_Append(&sys.levelScripts, script);
    AIScript_LinkAll(&sys);
    // One for each named object, found or not: Intro and Mound do not exist here and are counted
    // all the same.
    EXPECT_EQ(AICondGizmos_Lookups, 6);

    AICreature& creature = chars[2]->ai;
    AICreature_Init(&creature);
    // Set after the initialisation, so that the creature's character is in place whatever the call
    // before does to the record.
    static_cast<CharAIRecord&>(creature).character = chars[2];
    ASSERT_EQ(AIScriptInst_Start(&sys, &creature, &creature.script, nullptr, nullptr, nullptr,
                                 false, script, nullptr),
              1);
    // Remembered to tell staying in Base from having left it.
    AIScriptState* base = creature.script.state;
    // Zeroed after linking and starting, so that what it holds at the end comes from the frames
    // alone.
    AICondGizmos_Lookups = 0;
    for (int32_t frame = 0; frame < 100; ++frame) {
        // Changes the output and not the name or the gizmo. The script can notice this only by
        // reading the gizmo that its link found.
        if (frame == 60)
            door->outputs[0] = 1;
        AIScriptInst_Update(&sys, nullptr, &creature, &creature.script, 1.0f / 30.0f, 1);
        // Up to frame 59 the state must not move. From frame 60 on the door's first condition
        // holds, and Open has no conditions that lead back to Base.
        if (frame < 60) {
            ASSERT_EQ(creature.script.state, base) << frame;
        }
    }
    EXPECT_NE(creature.script.state, base);
    // Covers all 100 frames, those in Base with six conditions tested and those after the jump.
    EXPECT_EQ(AICondGizmos_Lookups, 0);
    world->gizFlow = nullptr;
    delete graph;
}

// The record the level change is loading (on the background runner) is
// not this thread's load: the scripts that run meanwhile name the played
// level's objects, half-built or not. (The load's own links search the
// level being loaded: game/flow's level load tests.)
TEST_F(AICondGizmosTest, ParsesOutsideTheLoadSearchThePlayedLevel) {
    AddOutputs(kObstacle, "Door", {1});
    // A second, empty world. Were it searched, Door would not be found and the row would answer 0,
    // so the expected 1 shows which world was used.
    WorldInfo loading{};
    WorldInfo* const saved = WorldInfo_Loading;
    WorldInfo_Loading = &loading;
    // Tries the record both while it is marked as loading and while it is not; neither may draw
    // the search away from the played level.
    for (const int32_t flag : {1, 0}) {
        loading.loading = flag;
        EXPECT_EQ(AICondGizmos_World(), world.get()) << flag;
        EXPECT_EQ(Test("ObstacleAtEnd", "Door"), 1.0f) << flag;
    }
    // Put back before the local world goes out of scope, so the global does not keep its address.
    WorldInfo_Loading = saved;
}

}  // namespace
