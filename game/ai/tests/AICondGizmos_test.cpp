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
#include "game/aiactions/LightBeamHitSeams.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/SwordDeflectSeams.h"
#include "game/characters/gameobject.h"
#include "game/cutscenes/CondCutsceneSeams.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/CondGizmoSeams.h"
#include "game/gizmos/FlowBoxes.h"
#include "game/gizmos/WareGizmo.h"
#include "game/gizmos/tests/gizset_support.h"
#include "game/levels/LevelChange.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Kind indices of the test set. "GizLocomote" is left out: a level without
// that kind finds no locomote piece, whatever the name.
enum Kind : int32_t {
    kObstacle,
    kSpecial,
    kMagic,
    kSwitch,
    kTurret,
    kBuildIt,
    kDig,
    kBlowUp,
    kItem
};

// A gizmo whose four outputs the test sets; it answers only reads made with
// the force argument.
class OutputGizmo : public GizmoBase {
public:
    int GetOutput(int index, int force) override {
        return force && index >= 0 && index < 4 ? outputs[index] : 0;
    }
    int32_t outputs[4] = {};
};

// A level scene whose specials are the given names, each with an instance.
struct TestScene {
    explicit TestScene(std::vector<std::string> n) : names(std::move(n)) {
        instances.resize(names.size());
        for (size_t i = 0; i < names.size(); ++i)
            entries.push_back({nullptr, names[i].c_str(), &instances[i]});
        scene.specials = entries.data();
        scene.specialCount = int32_t(entries.size());
        scene.instanceInfo = &info;
    }
    std::vector<std::string> names;
    std::vector<QoSceneSpecialEntry> entries;
    std::vector<QoSceneInstance> instances;
    QoSceneInstanceInfo info = {0, nullptr, 0};
    QoScene scene = {};
};

class AICondGizmosTest : public ::testing::Test {
protected:
    void SetUp() override {
        AIScriptResetForTests();
        AIScript_RegisterGameConditions(AIGame_Conditions);
        CondGizmoSeamsResetForTests();
        CondCutsceneSeamsResetForTests();
        SwordDeflectSeamsResetForTests();
        LightBeamHitSeamsResetForTests();
        CharContextIdsResetForTests();
        savedWorld = WorldInfo_Current;
        WorldInfo_Current = world.get();
        gizmos =
            std::make_unique<GizTestSet>(std::initializer_list<GizTestKind>{{"GizObstacle", ""},
                                                                            {"QoSpecial", ""},
                                                                            {"Magic", ""},
                                                                            {"GizSwitch", ""},
                                                                            {"GizTurret", ""},
                                                                            {"GizBuildit", ""},
                                                                            {"GizDig", ""},
                                                                            {"Blowup", ""},
                                                                            {"GizItem", ""}},
                                         world.get());
        for (GameObject*& c : chars) {
            c = new GameObject();
            c->ai.character = c;
        }
        CurrentPlayerChar[0] = chars[0];
        CurrentPlayerChar[1] = chars[1];
        AICondGizmos_Lookups = 0;
    }
    void TearDown() override {
        CurrentPlayerChar[0] = CurrentPlayerChar[1] = nullptr;
        for (GameObject* c : chars)
            delete c;
        gizmos.reset();
        WorldInfo_Current = savedWorld;
        AIScriptResetForTests();
        CondGizmoSeamsResetForTests();
        CondCutsceneSeamsResetForTests();
        SwordDeflectSeamsResetForTests();
        LightBeamHitSeamsResetForTests();
        CharContextIdsResetForTests();
    }

    OutputGizmo* AddOutputs(Kind kind, const char* name, std::initializer_list<int32_t> outputs) {
        auto* g = new OutputGizmo();
        std::copy(outputs.begin(), outputs.end(), g->outputs);
        gizmos->Add(kind, name, g);
        return g;
    }
    // The row of that name, its argument parsed, tested for the creature.
    float Test(const char* row, const char* argument, AICreature* creature = nullptr,
               AIScriptInst* instance = nullptr) {
        const AIScriptConditionDef* def = AIScript_FindCondition(row);
        EXPECT_NE(def, nullptr) << row;
        if (!def)
            return -1.0f;
        AIScriptArg prepared{};
        if (def->parse)
            prepared = def->parse(nullptr, argument, nullptr);
        return def->test(nullptr, instance, creature, argument, prepared);
    }
    AICreature* Creature(int32_t i) { return &chars[i]->ai; }

    std::unique_ptr<WorldInfo> world = std::make_unique<WorldInfo>();
    WorldInfo* savedWorld = nullptr;
    std::unique_ptr<GizTestSet> gizmos;
    // Player 1, player 2 and a creature.
    GameObject* chars[3] = {};
};

TEST_F(AICondGizmosTest, GizmoOutputsAndVisibilityByKind) {
    AddOutputs(kObstacle, "Door", {1, 0, 7, -1});
    AddOutputs(kObstacle, "Gate", {0, 1});
    AddOutputs(kSpecial, "Bridge", {1, 0});
    AddOutputs(kMagic, "Boulder", {0, 0});
    AddOutputs(kSwitch, "Lever", {1, 0});
    AddOutputs(kBlowUp, "Wall", {1, 0});
    gizmos->Add(kSwitch, "Hidden")->flags = 0;
    struct Case {
        const char* row;
        const char* argument;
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

TEST_F(AICondGizmosTest, GizmoStatesThroughTheirKinds) {
    gizmos->Add(kObstacle, "Door");
    gizmos->Add(kTurret, "Gun");
    gizmos->Add(kBuildIt, "Hut");
    gizmos->Add(kDig, "Mound");
    gizmos->Add(kSwitch, "Lever");
    auto* item = new GizItem();
    gizmos->Add(kItem, "Key", item);
    GameObject* stranger = chars[2];
    struct Case {
        const char* row;
        const char* argument;
        GizmoKindsCondAnswers answers;
        float expected;
    } cases[] = {
        {"ObstacleLockedOpen", "Door", {.obstacleLock = 0x4}, 1.0f},
        {"ObstacleLockedOpen", "Door", {.obstacleLock = 0x8}, 0.0f},
        {"ObstacleLockedShut", "Door", {.obstacleLock = 0x8}, 1.0f},
        {"ObstacleLockedShut", "Lever", {.obstacleLock = 0x8}, 0.0f},
        {"ObstacleOpenedByPlayer", "Door", {.obstacleLastWorker = chars[0]}, 1.0f},
        {"ObstacleOpenedByPlayer", "Door", {.obstacleLastWorker = chars[1]}, 0.0f},
        {"ObstacleOpenedByEitherPlayer", "Door", {.obstacleLastWorker = chars[1]}, 1.0f},
        {"ObstacleOpenedByEitherPlayer", "Door", {.obstacleLastWorker = stranger}, 0.0f},
        {"ObstacleOpenedByEitherPlayer", "Door", {}, 0.0f},
        {"TurretAlive", "Gun", {}, 1.0f},
        {"TurretAlive", "Gun", {.turretFlags = 0x4}, 0.0f},
        {"TurretAlive", "Gun", {.turretFlags = 0x8}, 0.0f},
        {"TurretAlive", "Gun", {.turretFlags = 0x3}, 1.0f},
        {"TurretAlive", "Nothing", {}, 0.0f},  // no turret is not a live one
        {"BuildItComplete", "Hut", {.buildState = 2}, 1.0f},
        {"BuildItComplete", "Hut", {.buildState = 1}, 0.0f},
        {"DigComplete", "Mound", {.digState = 0x80}, 1.0f},
        {"DigComplete", "Mound", {.digState = 0x7F}, 0.0f},
        {"DigComplete", "Hut", {.digState = 0x80}, 0.0f},
    };
    for (const Case& c : cases) {
        GizmoKinds_CondAnswers = c.answers;
        EXPECT_EQ(Test(c.row, c.argument), c.expected) << c.row << " " << c.argument;
    }
    EXPECT_EQ(Test("PlayerItemBeenPickedUp", "Key"), 0.0f);
    item->flagsB = kGizItemTaken;
    EXPECT_EQ(Test("PlayerItemBeenPickedUp", "Key"), 1.0f);
    EXPECT_EQ(Test("PlayerItemBeenPickedUp", "Door"), 0.0f);
}

TEST_F(AICondGizmosTest, MagicObjectsAndLocomotePieces) {
    gizmos->Add(kMagic, "Rock");
    gizmos->Add(kObstacle, "Door");
    GameObject* own = chars[2];
    AICreature* creature = Creature(2);
    struct Case {
        const char* row;
        const char* argument;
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
        GizmoKinds_CondAnswers = c.answers;
        EXPECT_EQ(Test(c.row, c.argument, creature), c.expected) << c.row << " " << c.argument;
    }
    // Without a creature there is no own character.
    GizmoKinds_CondAnswers = {.magicUsedBy = own};
    EXPECT_EQ(Test("UsingForce", "Rock"), 0.0f);
}

TEST_F(AICondGizmosTest, ForcePlatformsCarryCharactersOnTheirBodies) {
    gizmos->Add(kMagic, "Lift");
    GameObject* own = chars[2];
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
        GizmoKinds_CondAnswers = {.magicFlags = c.flags, .platformBody = 5, .platformBase = c.base};
        GameObject* tested = std::strcmp(c.row, "OnForcePlatform") == 0         ? own
                             : std::strcmp(c.row, "PlayerOnForcePlatform") == 0 ? chars[0]
                                                                                : chars[1];
        tested->groundBody = c.body;
        tested->onGround = c.onGround;
        EXPECT_EQ(Test(c.row, "Lift", Creature(2)), c.expected)
            << c.row << " body " << c.body << " base " << c.base;
        tested->groundBody = -1;
        tested->onGround = 1;
    }
}

TEST_F(AICondGizmosTest, MagicPushingTestsTheNamedCharacterElseOwn) {
    CharContextId_MagicPush = 40;
    chars[2]->ctx.contextId = 40;
    EXPECT_EQ(Test("MagicPushing", nullptr, Creature(2)), 1.0f);
    EXPECT_EQ(Test("MagicPushing", nullptr, Creature(0)), 0.0f);
    EXPECT_EQ(Test("MagicPushing", nullptr, nullptr), 0.0f);
    EXPECT_EQ(Test("MagicPushing", "Nobody", Creature(2)), 0.0f);  // no such character
    CharContextId_MagicPush = -1;                                  // a state the table lacks
    EXPECT_EQ(Test("MagicPushing", nullptr, Creature(2)), 0.0f);
}

TEST_F(AICondGizmosTest, SceneSpecialsAndTheirAnimations) {
    TestScene level({"Lamp", "Clock", "Crate"});
    world->levelScene = &level.scene;
    QoSceneInstance& lamp = level.instances[0];
    QoSceneInstance& clock = level.instances[1];
    lamp.flags = kQoInstanceVisible;
    // The clock plays track 0 over a 30-frame sequence; the crate has no
    // animation record.
    const QoMtx animRecord = {};
    clock.anim = &animRecord;
    clock.trackIndex = 0;
    QoSceneTrack track = {};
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
        track.flags = (1u << kQoTrackTableShift) | c.trackFlags;
        track.time = c.time;
        EXPECT_EQ(Test(c.row, c.argument), c.expected)
            << c.row << " " << c.argument << " " << c.time;
    }
}

TEST_F(AICondGizmosTest, CutscenesByNameAndTheQueue) {
    CutsceneInst intro = {}, outro = {}, other = {};
    std::memcpy(intro.name, "Intro", 6);
    std::memcpy(outro.name, "OutroSequence123", 16);  // fills the field, unterminated
    std::memcpy(other.name, "Other", 6);
    CutsceneInst* const entries[] = {&intro, &outro, &other};
    int32_t list = 0;
    world->cutscenes = &list;
    const CutsceneInst* const queue[] = {&outro};
    CondCutsceneSetForTests(entries, 3, nullptr, nullptr, 0);
    // Nothing plays or waits.
    EXPECT_EQ(Test("CutScenePlaying", nullptr), 0.0f);
    EXPECT_EQ(Test("CutScenePlaying", "Intro"), 0.0f);
    CondCutsceneSetForTests(entries, 3, &intro, queue, 1);
    struct Case {
        const char* row;
        const char* argument;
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
    EXPECT_EQ(Test("CutScenePlaying", nullptr), 1.0f);
    EXPECT_EQ(Test("CutScenePlaying", "Intro"), 0.0f);
}

TEST_F(AICondGizmosTest, FlowBoxesLightBeamsSwordsAndDeflectedParts) {
    auto* graph = new GIZFLOW();
    world->gizFlow = graph;
    FLOWBOX* box = FlowBox_Append(graph, kFlowBoxAction, kFlowDone, "Finale");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(Test("FlowBoxComplete", "finale"), 1.0f);
    box->flags = kFlowPending;
    EXPECT_EQ(Test("FlowBoxComplete", "Finale"), 0.0f);
    EXPECT_EQ(Test("FlowBoxComplete", "Other"), 0.0f);
    world->gizFlow = nullptr;
    EXPECT_EQ(Test("FlowBoxComplete", "Finale"), 0.0f);
    delete graph;

    AICreature* creature = Creature(2);
    LightBeamHitSetForTests(&creature->script, 3.0f);
    EXPECT_EQ(Test("HitByMyLightBeam", nullptr, creature, &creature->script), 3.0f);
    EXPECT_EQ(Test("HitByMyLightBeam", nullptr, creature, nullptr), 0.0f);

    Chars_SwordDeflectAnswers.activeSwords = 2;
    EXPECT_EQ(Test("NumberOfActiveSwords", nullptr), 2.0f);

    int32_t part = 0;
    chars[1]->deflectRecord = &part;
    EXPECT_EQ(Test("PlayerDeflectingPart", nullptr), 0.0f);  // player 2's record
    chars[0]->deflectRecord = &part;
    EXPECT_EQ(Test("PlayerDeflectingPart", nullptr), 1.0f);
    CurrentPlayerChar[0] = nullptr;
    EXPECT_EQ(Test("PlayerDeflectingPart", nullptr), 0.0f);
}

// Rows whose tests belong to the script actions keep those tests' answers
// but get their parses; a spinner is never pushed.
TEST_F(AICondGizmosTest, ParsedRowsOfTheScriptActions) {
    gizmos->Add(kObstacle, "Door");
    gizmos->Add(kSwitch, "Lever");
    struct Case {
        const char* row;
        const char* argument;
        bool parsed;  // the parse finds something
    } cases[] = {
        {"ObstaclePlaying", "Door", true},
        {"ObstaclePlaying", "Lever", false},
        {"LeverActive", "Lever", true},
        {"LeverActive", "Door", false},
        {"FightGroupKilled", "3", true},
        {"FightGroupComplete", nullptr, false},
        {"EitherPlayerPushingSpinner", "Door", false},
    };
    for (const Case& c : cases) {
        const AIScriptConditionDef* def = AIScript_FindCondition(c.row);
        ASSERT_NE(def, nullptr) << c.row;
        AIScriptArg prepared{};
        if (def->parse)
            prepared = def->parse(nullptr, c.argument, nullptr);
        EXPECT_EQ(prepared.pointer != nullptr, c.parsed) << c.row;
        EXPECT_EQ(def->test(nullptr, nullptr, nullptr, c.argument, prepared), 0.0f) << c.row;
    }
    // A fight group number is held exactly in the parse result's word.
    const AIScriptArg number =
        AIScript_FindCondition("FightGroupActive")->parse(nullptr, "-12", nullptr);
    EXPECT_EQ(int32_t(reinterpret_cast<intptr_t>(number.pointer)), -12);
}

// A compiled script looks its names up when it links and never while it
// runs; the parsed gizmo still answers the frame its output changes.
TEST_F(AICondGizmosTest, ACompiledScriptLooksNothingUpWhileItRuns) {
    OutputGizmo* door = AddOutputs(kObstacle, "Door", {0, 1});
    TestScene level({"Lamp"});
    world->levelScene = &level.scene;
    auto* graph = new GIZFLOW();
    world->gizFlow = graph;
    FlowBox_Append(graph, kFlowBoxAction, 0, "Finale");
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
    AIScript_ResolveTargets(script);
    AISys sys;
    script->flags |= kAIScriptLevel;
    AIScriptList_Append(&sys.levelScripts, script);
    AIScript_LinkAll(&sys);
    EXPECT_EQ(AICondGizmos_Lookups, 6);

    AICreature& creature = chars[2]->ai;
    AICreature_Init(&creature);
    static_cast<CharAIRecord&>(creature).character = chars[2];
    ASSERT_EQ(AIScriptInst_Start(&sys, &creature, &creature.script, nullptr, nullptr, nullptr,
                                 false, script, nullptr),
              1);
    AIScriptState* base = creature.script.state;
    AICondGizmos_Lookups = 0;
    for (int32_t frame = 0; frame < 100; ++frame) {
        if (frame == 60)
            door->outputs[0] = 1;
        AIScriptInst_Update(&sys, nullptr, &creature, &creature.script, 1.0f / 30.0f, 1);
        if (frame < 60) {
            ASSERT_EQ(creature.script.state, base) << frame;
        }
    }
    EXPECT_NE(creature.script.state, base);
    EXPECT_EQ(AICondGizmos_Lookups, 0);
    world->gizFlow = nullptr;
    delete graph;
}

// Scripts that link while a level loads name that level's objects, not
// those of the level being played.
TEST_F(AICondGizmosTest, ParsesSearchTheLevelBeingLoaded) {
    AddOutputs(kObstacle, "Door", {1});
    WorldInfo loading{};
    WorldInfo* const saved = WorldInfo_Loading;
    WorldInfo_Loading = &loading;
    loading.loading = 1;
    EXPECT_EQ(Test("ObstacleAtEnd", "Door"), 0.0f);
    loading.loading = 0;  // loaded: the played level again
    EXPECT_EQ(Test("ObstacleAtEnd", "Door"), 1.0f);
    WorldInfo_Loading = saved;
}

}  // namespace
