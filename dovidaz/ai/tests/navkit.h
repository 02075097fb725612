// Shared by the graph tests: the AI pool (also the list-node pool) over an
// arena of its own, with the graph's globals reset, and square nodes.
#pragma once

#include "dovidaz/Editor/LevelEditor.h"
#include "dovidaz/Framework/FrameworkEvents.h"
#include "dovidaz/Framework/ThingManager.h"
#include "dovidaz/Memory/tests/arena_pool.h"
#include "dovidaz/ai/ConvexGraph.h"
#include "dovidaz/ai/NavKeeper.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

struct GraphPools {
    // The AI pool and the list-node pool set, the plane and the random
    // numbers reset.
    void Take();
    // Every global of the graph code reset, the list-node pool restored.
    void Give();

    TestArenaPool nav{"AI navigation", 1 << 20};
    MemoryManager* savedListPool = nullptr;
};

// An AI manager held by a thing manager as the AI manager of a scene slot
// (AIManager::ForScene finds it): -1 the framework's scene through a
// meta-manager of the kit's own, 0 to 119 a level-editor slot that also joins
// the scene records. The destructor takes it out again and gives the slot
// back its earlier owner.
struct NavScene {
    explicit NavScene(int32_t slot = -1);
    ~NavScene();
    NavScene(const NavScene&) = delete;
    NavScene& operator=(const NavScene&) = delete;

    ThingManager things{"AI scene", 2};
    AIManager manager;
    std::unique_ptr<ThingMetaManager> meta;
    ThingMetaManager* savedMeta = nullptr;
    ThingManager* savedOwner = nullptr;
    int32_t slot;
};

struct GraphTest : ::testing::Test {
    void SetUp() override { pools.Take(); }
    void TearDown() override { pools.Give(); }

    GraphPools pools;
};

// A square of side `size` at height y from corner (x, z), wound so that its
// inside lies on the positive side of its sides (normal up), made through
// ConvexGraph::CreateNode.
ConvexNode* GraphSquare(ConvexGraph* graph, float x, float z, float size, float y = 0.0f);

VuVec GraphPoint(float x, float y, float z, float w = 1.0f);

// The game's link kinds and graph settings as its start-up registers them
// (capability bits 0x1 "Jump" to 0x2000 "ForBaddies", jump 0x1, double jump
// 0x2 at 1.2, high jump 0x4 at 1.24, big jump 0x8, exclusive masks 0x1000
// and 0x2000); GraphPools::Give forgets them.
void GraphGameLinkKinds();

// The framework's strings pool: Take swaps in an arena of its own, Give puts
// the earlier pool back.
struct FrameworkStrings {
    void Take();
    void Give();

    TestArenaPool pool{"framework strings", 1 << 18};
    MemoryManager* saved = nullptr;
};

// The class registry over tables of the kit's own with the built-in types,
// FrameworkStrings taken and the level editor's list of placeable interfaces
// set (null: no list searched by name). Give releases the registry, resets
// the level editor and puts back the list and the strings pool.
struct EdRegistryKit {
    bool Take(EdClassInterfaceList* placeables = nullptr);
    void Give();

    FrameworkStrings strings;
    EdClassInterfaceList* savedPlaceables = nullptr;
    std::unique_ptr<uint8_t[]> tables;
};

// The events a framework sends, with the fields of the object events
// (0x8001, 0x8003, 0x8008) and the level editor's deleting byte as it was
// then; with objectEventsOnly, the created and deleted events alone.
struct NavEventLog : IFrameworkEventListener {
    struct Heard {
        int32_t id;
        void* object;
        EdClassInfo* classInfo;
        void* parent;
        uint8_t deleting;
    };
    explicit NavEventLog(bool onlyObjectEvents = false) : objectEventsOnly(onlyObjectEvents) {}
    int OnEvent(int32_t eventId, FrameworkEventData* data) override;
    int32_t Count(int32_t id) const;

    bool objectEventsOnly;
    std::vector<Heard> heard;
};

// One scene's AI objects written as a layer file through the level editor's
// own writer and read back through its own loader. The kit lists the class
// editor among the level editor's editors and lends the level editor a load
// region while it lives.
struct NavStreamKit {
    NavStreamKit();
    ~NavStreamKit();
    NavStreamKit(const NavStreamKit&) = delete;
    NavStreamKit& operator=(const NavStreamKit&) = delete;

    // LevelEditor::WriteSections with the slot current and the stream
    // filtered to the slot and to the classes of the layer of that suffix
    // ("_ai", "_ai_graph"): the bytes of the file.
    std::string Write(int32_t slot, const char* suffix);
    // The bytes as that layer's file loaded by LevelEditor::LoadFile into
    // another slot (1 to 119, made current for the load); then the load-end
    // event 0x1002 is handed to the slot's AI manager as the framework's
    // broadcast would (its thing manager listed by a meta-manager of the
    // kit's own for the call). Whether the stream read cleanly is not
    // reported by LoadFile: the slot it answers.
    int32_t Read(std::string bytes, int32_t slot, const char* suffix);
    // The load-end event 0x1002 handed to the slot's AI manager as above.
    void EndLoad(int32_t slot);

    std::vector<uint8_t> region;
    uintptr_t savedLoadStart = 0;
    uintptr_t savedLoadEnd = 0;
    uintptr_t savedLoadCursor = 0;
    int32_t savedCurrent = -1;
    bool listedClassEditor = false;
};

// ---- Creatures on a graph -------------------------------------------------

#include "dovidaz/ai/AICritter.h"

// The creature emptied (AICreature_Init) and given the body; the body
// emptied, of the radius and pointing back at the creature.
void NavCritterWire(AICreature* creature, AIBody* body, float radius);
// The creature and the body (when there is one) at the point.
void NavCritterPlace(AICreature* creature, AIBody* body, const VuVec& point);
void NavCritterPlace(AICreature* creature, AIBody* body, float x, float y, float z);

// n squares of the side in a row along +x from the origin, each joined to
// the next both ways by plain edges of the cost (every join expected to be
// made); the squares in row order.
std::vector<ConvexNode*> GraphRow(ConvexGraph* graph, int32_t n, float side, float cost = 0.0f);

// Whether got is within the tolerance of the point on each of x, y and z.
::testing::AssertionResult NavPointNear(const QoVec& got, const QoVec& want,
                                        float tolerance = 1e-5f);
::testing::AssertionResult NavPointNear(const QoVec& got, float x, float y, float z,
                                        float tolerance = 1e-5f);

// One update of the manager as the framework's scene update gives it:
// every channel, scene -1, frame time dt.
void NavStep(AIManager& manager, float dt);

// ---- A level-editor scene with its AI manager ------------------------------

#include "physics/dynamics/tests/world_support.h"

class GameFramework;
struct EdClassesKit;

// Scene 0 of the level editor (the current one) with an AI manager, every
// AI class registered and a framework whose object events are kept. A
// fixture with globals of its own resets them in ForgetGlobals, which
// TearDown calls once the classes are given back.
struct NavSceneTest : WorldTest {
    NavSceneTest();
    ~NavSceneTest() override;
    void SetUp() override;
    void TearDown() override;
    virtual void ForgetGlobals() {}

    AIManager& Manager() { return scene->manager; }

    GraphPools pools;
    std::unique_ptr<EdClassesKit> classes;
    std::unique_ptr<GameFramework> framework;
    NavEventLog recorder{true};
    std::unique_ptr<NavScene> scene;
};
