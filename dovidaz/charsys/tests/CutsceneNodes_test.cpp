/*
 * Cutscene data built in memory is bound to a small hand-made scene, and the tests check what
 * drawing, updating and registering its instances do to that scene. The fixture swaps the plain
 * draw function for one that records its matrices in a global, while faded draws are counted
 * through a separate recorder. Tests that use the scene bind the data first and create the
 * instance afterwards, so the nodes already have their specials. Hooks and recorders are global
 * state, which is why setup and teardown both reset them.
 */
#include "dovidaz/charsys/CutsceneData.h"
#include "dovidaz/charsys/CutsceneInst.h"
#include "dovidaz/charsys/tests/cutscene_writer.h"

#include "davade/qo3d/qoengineview.h"
#include "davade/qo3d/qoinsthandle.h"
#include "davade/qo3d/qoscene.h"
#include "dovidaz/Editor/Placeable.h"
#include "dovidaz/Serialise/EdClassInterface.h"

#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <vector>

using namespace cutscene_test;

namespace {

// A scene of two specials, "Door" and "Crate", each placing a shown
// instance, and the instance information of a second scene for name tracks.
struct CutsceneNodesScene {
    // The entries and the instance information hold pointers into this same object, so a copy
    // would still point at the original. The tests build it in place and declare it before the
    // data bound to it, so it outlives that data.
    QoSceneInstance instances[2] = {};
    QoSceneSpecialEntry entries[2] = {{nullptr, "Door"}, {nullptr, "Crate"}};
    QoScene scene = {};
    QoSceneInstance named[2] = {};
    uint8_t visibility[2] = {0, 0};
    QoSceneInstanceInfo info = {};
    QoScene second = {};

    CutsceneNodesScene() {
        for (int32_t i = 0; i < 2; ++i) {
            QoSceneInstance& in = instances[i];
            // The height of 50 appears nowhere in the node data, so a matrix with y 50 must have
            // come from the scene and not from a node's rest matrix or animation.
            in.matrix = Translation(float(i), 50, 0);  // placed as a loaded scene places it
            in.baseMatrix = in.matrix;
            in.flags = kQoInstanceVisible;
            in.anim = nullptr;
            entries[i].instance = &in;
        }
        scene.specials = entries;
        scene.specialCount = 2;
        named[0].name = "Pole";
        // The name track spells this "lamp01", so finding it at index 1 also shows that names
        // match without regard to case. The node "crate" does the same for the special "Crate".
        named[1].name = "Lamp01";
        info.flags = kQoSceneInfoVisibilityBytes;
        info.visibility = visibility;
        info.visibilityCount = 2;
        info.instances = named;
        info.instanceCount = 2;
        second.instanceInfo = &info;
    }
};

struct CutsceneNodesDraw {
    int32_t calls = 0;
    QoMtx matrix = {};
    QoMtx previous = {};
};
// Global because the recorder is installed as a plain function pointer, and a lambda that converts
// to one cannot capture the fixture.
CutsceneNodesDraw g_cutsceneNodesDraw;

class CutsceneNodesTest : public ::testing::Test {
protected:
    void SetUp() override {
        CutsceneInstResetForTests();
        CutsceneDataResetForTests();
        QoSpecialHandlesResetForTests();
        g_cutsceneNodesDraw = {};
        // Kept before the pointer is overwritten; TearDown puts it back, or later tests in the
        // same program would go on drawing into the recorder.
        savedDraw = Cutscene_DrawSpecial;
        Cutscene_DrawSpecial = [](const QoHSpecial*, const QoMtx* m, const QoMtx* p) {
            ++g_cutsceneNodesDraw.calls;
            g_cutsceneNodesDraw.matrix = *m;
            g_cutsceneNodesDraw.previous = *p;
            return 1;
        };
    }
    void TearDown() override {
        Cutscene_DrawSpecial = savedDraw;
        CutsceneInstResetForTests();
        QoSpecialHandlesResetForTests();
    }
    int32_t (*savedDraw)(const QoHSpecial*, const QoMtx*, const QoMtx*) = nullptr;
};

// "Door": moved by its sampled animation (translation (1, 2, 3), alpha
// 0.5), shown over frames 1 to 3 by its track; "Crate": not moved, with one
// hooked item; a name track for "Lamp01".
Writer CutsceneNodes_writer() {
    Writer w;
    w.version = 5;
    Node door;
    door.name = "Door";
    // Ten channels of four samples each. Every sample in a channel is the same, so the pose does
    // not depend on the frame a test evaluates, and only the visibility track changes over time.
    std::vector<std::vector<float>> c(10, std::vector<float>{0, 0, 0, 0});
    c[0] = {1, 1, 1, 1};
    c[1] = {2, 2, 2, 2};
    c[2] = {3, 3, 3, 3};
    c[6] = c[7] = c[8] = {1, 1, 1, 1};
    c[9] = {0.5f, 0.5f, 0.5f, 0.5f};
    door.anim = SampledAnim(c, 0);
    door.flags = kCutsceneNodeMoved | kCutsceneNodeVisible;
    // Each key holds from its frame until the next one: shown from frame 1, hidden from frame 3
    // on.
    door.visibility = {{1.0f, 1}, {3.0f, 0}};
    Node crate;
    crate.name = "crate";
    crate.rest = Translation(4, 5, 6);
    crate.flags = kCutsceneNodeVisible;
    crate.itemCount = 1;
    crate.itemIndex = 0;
    w.nodes = {door, crate, Node{}};
    // The scene has no special of this name, so this node stays unbound and gives the tests a case
    // for nodes without a target.
    w.nodes[2].name = "Missing";
    w.kinds = {{"hook", kCutsceneKindHooked}};
    w.items = {Item{}};
    w.names = {{"lamp01", {{1.0f, 1}, {2.0f, 0}}}, {"nowhere", {{1.0f, 1}}}};
    return w;
}

int32_t g_cutsceneNodesHooked = 0;

}  // namespace

TEST_F(CutsceneNodesTest, BindingFindsTheScenesSpecialsItemsAndNameTracks) {
    CutsceneNodesScene s;
    Prepared p(CutsceneNodes_writer().Build());
    ASSERT_NE(p.data, nullptr);
    CutsceneInst_Bind(p.data, &s.scene, &s.second);
    EXPECT_EQ(p.data->scene, &s.scene);
    EXPECT_EQ(CutsceneInst_CountUnbound(p.data), 1);
    EXPECT_EQ(CutsceneData_Node(p.data, 1)->firstItem, 0);
    EXPECT_EQ(p.data->bindings[1].instance, &s.instances[1]);
    EXPECT_EQ(CutsceneData_Name(p.data, 0)->index, 1);
    EXPECT_EQ(CutsceneData_Name(p.data, 1)->index, -1);
    // Binding again to the same scene finds nothing more: two nodes are already bound and
    // "Missing" still has no match.
    EXPECT_EQ(CutsceneInst_BindNewNodes(p.data, &s.scene), 0);
    EXPECT_EQ(CutsceneData_Kind(p.data, 0)->id, kCutsceneNoId);  // no name-id hook
    // The kind's id is looked up while binding, so the hook takes effect only with the second bind
    // below.
    CutsceneInst_SetValueHooks(
        nullptr, [](const char*) { return uint16_t(12); }, nullptr);
    CutsceneInst_Bind(p.data, &s.scene, &s.second);
    EXPECT_EQ(CutsceneData_Kind(p.data, 0)->id, 12);

    CutsceneInst* inst = CutsceneInst_Create(p.data, &s.scene, &s.info, "cut", &p.bump, 0, nullptr,
                                             nullptr, nullptr);
    ASSERT_NE(inst, nullptr);
    // The handle lies inside the instance's own node array, so its address is enough to find the
    // instance it belongs to.
    EXPECT_EQ(CutsceneInst_FindByHandle(&inst->nodes[0].handle), inst);
    CutsceneInst_InitNameTracks(inst);
    EXPECT_EQ(s.visibility[1], 1);
    // The track shows the lamp from frame 1 and hides it from frame 2, so 2.5 gives 0. Going back
    // to 1.5 gives 1 again: the value follows from the frame, not from the direction of play.
    CutsceneInst_UpdateNameTracks(inst, 2.5f);
    EXPECT_EQ(s.visibility[1], 0);
    CutsceneInst_UpdateNameTracks(inst, 1.5f);
    EXPECT_EQ(s.visibility[1], 1);
    // The byte of "Pole" must stay as it was, since no track names it; a write through a wrong
    // index would show here.
    EXPECT_EQ(s.visibility[0], 0);
}

TEST_F(CutsceneNodesTest, DrawingFadesAnimatedNodesFollowsTracksAndRunsItems) {
    CutsceneNodesScene s;
    Prepared p(CutsceneNodes_writer().Build());
    ASSERT_NE(p.data, nullptr);
    CutsceneInst_Bind(p.data, &s.scene, nullptr);
    g_cutsceneNodesHooked = 0;
    CutsceneInst_SetItemHooks([](CutsceneInst*, CutsceneItemState*, const CutsceneItemRec*, float,
                                 const QoMtx*, int32_t) { ++g_cutsceneNodesHooked; },
                              nullptr);
    CutsceneInst* inst =
        CutsceneInst_Create(p.data, nullptr, nullptr, "cut", &p.bump, 0, nullptr, nullptr, nullptr);
    ASSERT_NE(inst, nullptr);
    // Full instance alpha leaves the door's own 0.5 as the only cause of the fade.
    inst->alpha = 1.0f;
    CutsceneInst_DrawNodes(inst, 1.0f, 0);
    // The door: alpha 0.5 x 1.01 as a byte, drawn faded.
    EXPECT_EQ(QoFadedDraws.calls, 1);
    // 0.5 x 1.01 x 255 = 128.775, cut to the byte 128 and turned back into 128/255. The result is
    // therefore slightly above one half.
    EXPECT_NEAR(QoFadedDraws.fade, 128.0f / 255.0f, 1e-6f);
    EXPECT_EQ(QoFadedDraws.handle.instance, &s.instances[0]);
    // The crate: at its special's matrix, plainly; its item runs.
    EXPECT_EQ(g_cutsceneNodesDraw.calls, 1);
    // No update has run, so the crate is still where the scene placed it, at y 50 and not at the 5
    // of its rest matrix.
    EXPECT_EQ(g_cutsceneNodesDraw.matrix.m[3][1], 50.0f);
    EXPECT_EQ(g_cutsceneNodesHooked, 1);
    // Past frame 3 the door's track hides it.
    CutsceneInst_DrawNodes(inst, 3.5f, 0);
    // Still the single faded draw from before, as the door is hidden at 3.5. The crate has no
    // track and is drawn a second time.
    EXPECT_EQ(QoFadedDraws.calls, 1);
    EXPECT_EQ(inst->nodes[0].mode, 0);
    EXPECT_EQ(g_cutsceneNodesDraw.calls, 2);
    // With the rate at 0 the hooked item does not run.
    inst->rate = 0.0f;
    CutsceneInst_DrawNodes(inst, 3.5f, 0);
    // The two earlier draws account for both runs; this third one adds none.
    EXPECT_EQ(g_cutsceneNodesHooked, 2);
}

TEST_F(CutsceneNodesTest, UpdatePlacesBoundNodesCarriedByTheWorldMatrix) {
    CutsceneNodesScene s;
    Prepared p(CutsceneNodes_writer().Build());
    CutsceneInst_Bind(p.data, &s.scene, nullptr);
    // Static so that the hooks below, which are lambdas without captures, can write to them.
    // Visibility starts at -1 to tell a hook that never ran from one that passed 0.
    static QoMtx seen;
    static int32_t visibleSeen = -1;
    CutsceneInst_SetMatrixHook([](void*, const QoMtx* m, float) { seen = *m; });
    CutsceneInst_SetVisibilityHook([](void*, int32_t visible) { visibleSeen = visible; });
    static int32_t objects[3];
    void* presets[3] = {&objects[0], nullptr, nullptr};
    // Set before the instance is created, because creation hands the objects to the nodes. Node 0
    // gets its object this way and so is not marked as made by a hook.
    CutsceneInst_SetPresetObjects(3, presets);
    CutsceneInst* inst =
        CutsceneInst_Create(p.data, nullptr, nullptr, "cut", &p.bump, 0, nullptr, nullptr, nullptr);
    ASSERT_NE(inst, nullptr);
    EXPECT_EQ(inst->nodes[0].object, &objects[0]);
    EXPECT_EQ(inst->nodes[0].byHook, 0);
    inst->flagsA |= kCutsceneWorldCarried;
    inst->world = Translation(100, 0, 0);
    CutsceneInst_UpdateNodes(inst, 2.0f, 1);
    // The door has an object: its matrix goes to the hook and the special.
    EXPECT_EQ(seen.m[3][0], 101.0f);
    // The sampled z of 3 arrives as -3, while x is 1 + 100 from the world matrix. Rest matrices
    // are not mirrored: the crate below keeps its z of 6.
    EXPECT_EQ(seen.m[3][2], -3.0f);
    EXPECT_EQ(visibleSeen, 1);
    EXPECT_EQ(s.instances[0].matrix.m[3][0], 101.0f);
    // The crate is not moved by an animation: its rest matrix, carried.
    EXPECT_EQ(s.instances[1].matrix.m[3][0], 104.0f);
    EXPECT_EQ(s.instances[1].matrix.m[3][2], 6.0f);

    // The result equals the node count of the data, although "Missing" has no special to place.
    EXPECT_EQ(CutsceneInst_SyncNodes(inst), 3);
    EXPECT_EQ(s.instances[1].matrix.m[3][1], 5.0f);
    CutsceneInst_ResetNodes(inst);
    // A reset hides the crate's special even though its node is flagged visible.
    EXPECT_EQ(QoSpecialIsVisible(&inst->nodes[1].handle), 0);
    EXPECT_TRUE(CutsceneInst_HasBoundMoved(inst));
    QoVec average;
    CutsceneInst_AverageNodePosition(inst, nullptr, &average);
    // (2 + 5) / 2 = 3.5. The unbound third node is left out; counted at height 0 it would pull the
    // average down to about 2.33.
    EXPECT_EQ(average.y, 3.5f);  // the door at y 2, the crate at 5
}

namespace {

// The scene-node class of the tests: nodes made in its own storage.
class CutsceneNodesInterface : public PlaceableInterface {
public:
    // The nodes were built by placement new in raw storage, which frees memory without running
    // their destructors, so they are destroyed by hand. The members, storage included, are
    // released only after this body has run.
    ~CutsceneNodesInterface() override {
        for (SceneNode* n : nodes)
            n->~SceneNode();
    }
    void* CreateObject(void*, int32_t kind, uint32_t, void*, ObjectCreateArgs*) override {
        kinds.push_back(kind);
        // Each node gets an allocation of its own, so its address stays valid when the vectors
        // grow. The registry and the instances hold on to these addresses.
        storage.emplace_back(new std::aligned_storage_t<sizeof(SceneNode), alignof(SceneNode)>);
        nodes.push_back(::new (storage.back().get()) SceneNode());
        return nodes.back();
    }
    int32_t DeleteObject(void*, uint32_t, void*, ObjectCreateArgs*) override { return 0; }
    // Null starts the walk at the first node; the last node, or a pointer that is not in the list,
    // ends it with null.
    void* NextObject(void* previous, void*) override {
        if (nodes.empty())
            return nullptr;
        if (!previous)
            return nodes[0];
        for (size_t i = 0; i + 1 < nodes.size(); ++i)
            if (nodes[i] == previous)
                return nodes[i + 1];
        return nullptr;
    }
    std::vector<int32_t> kinds;
    std::vector<SceneNode*> nodes;
    std::vector<std::unique_ptr<std::aligned_storage_t<sizeof(SceneNode), alignof(SceneNode)>>>
        storage;
};

}  // namespace

TEST_F(CutsceneNodesTest, RegisteredInstancesTakeTheFirstFreeCutName) {
    CutsceneNodesInterface nodes;
    EdClassInterfaceList registry;
    ASSERT_TRUE(registry.Add(&nodes));
    // Must come before the instances are created: the name search and the making of the scene node
    // both happen during creation.
    CutsceneInst_SetSceneNodeRegistry(&registry, &nodes);
    Prepared p(Writer{}.Build());
    CutsceneInst* a = CutsceneInst_Create(p.data, nullptr, nullptr, "one", &p.bump, 0, nullptr,
                                          nullptr, "Bridge");
    CutsceneInst* b = CutsceneInst_Create(p.data, nullptr, nullptr, "two", &p.bump, 0, nullptr,
                                          nullptr, "Bridge");
    ASSERT_TRUE(a && b);
    ASSERT_EQ(nodes.nodes.size(), 2u);
    // Both instances ask for "Bridge". The first takes number 1, and the second finds "BridgeCUT1"
    // in use and moves on to 2.
    EXPECT_STREQ(nodes.nodes[0]->GetName(), "BridgeCUT1");
    EXPECT_STREQ(nodes.nodes[1]->GetName(), "BridgeCUT2");
    EXPECT_EQ(nodes.kinds[0], 9);
    EXPECT_EQ(a->sceneNode, nodes.nodes[0]);
    // The link runs both ways: the instance points at its scene node, and the node keeps the
    // instance's address as an integer.
    EXPECT_EQ(nodes.nodes[1]->target.extra, reinterpret_cast<intptr_t>(b));
    // Without a registry the first number is free; nothing is registered
    // without the node class.
    CutsceneInst_SetSceneNodeRegistry(nullptr, nullptr);
    CutsceneInst* c =
        CutsceneInst_Create(p.data, nullptr, nullptr, "c", &p.bump, 0, nullptr, nullptr, "Bridge");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->sceneNode, nullptr);
}

TEST_F(CutsceneNodesTest, PostEffectsDrawAnimatedNodesWithTheirPreviousTimeMatrix) {
    CutsceneNodesScene s;
    Writer w;
    Node door;
    door.name = "Door";
    std::vector<std::vector<float>> c(10, std::vector<float>{0, 0, 0, 0});
    // The x samples equal their frame numbers, so the x of a recorded matrix tells which time it
    // was evaluated at.
    c[0] = {1, 2, 3, 4};
    c[6] = c[7] = c[8] = c[9] = {1, 1, 1, 1};
    door.anim = SampledAnim(c, 0);
    door.flags = kCutsceneNodeMoved | kCutsceneNodeVisible;
    w.nodes = {door};
    Prepared p(w.Build());
    ASSERT_NE(p.data, nullptr);
    CutsceneInst_Bind(p.data, &s.scene, nullptr);
    CutsceneInst* inst = CutsceneInst_Create(p.data, nullptr, nullptr, "post", &p.bump, 0, nullptr,
                                             nullptr, nullptr);
    ASSERT_NE(inst, nullptr);
    struct Case {
        uint8_t postEffects;
        float previousTime;
        float previousX;
    };
    // Without post effects the previous matrix is the current one, x 3. With them it is evaluated
    // at the previous time, 2, giving x 2. A negative previous time means there is none, and the
    // current matrix is used again.
    const Case cases[] = {{0, 2.0f, 3.0f}, {1, 2.0f, 2.0f}, {1, -1.0f, 3.0f}};
    const uint8_t saved = QoEngineViews[0].postEffectSettings.bloom.request;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.postEffects);
        QoEngineViews[0].postEffectSettings.bloom.request = k.postEffects;
        inst->previousTime = k.previousTime;
        // Cleared for each case so that the count below is that of one draw.
        g_cutsceneNodesDraw = {};
        CutsceneInst_DrawNodes(inst, 3.0f, 0);
        ASSERT_EQ(g_cutsceneNodesDraw.calls, 1);  // alpha 1: a plain draw
        EXPECT_EQ(g_cutsceneNodesDraw.matrix.m[3][0], 3.0f);
        EXPECT_EQ(g_cutsceneNodesDraw.previous.m[3][0], k.previousX);
    }
    QoEngineViews[0].postEffectSettings.bloom.request = saved;
}
