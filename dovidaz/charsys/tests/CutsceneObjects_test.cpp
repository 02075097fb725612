/*
 * A cutscene instance is created with a physics world and the installed hooks, and the tests check
 * that its nodes receive rigid objects, placed, named and later released. The fixture brings up
 * the framework before each test and afterwards resets the instances first, then the framework,
 * then the physics pools.
 */
#include "dovidaz/charsys/CutsceneInst.h"
#include "dovidaz/charsys/tests/charsys_test_pools.h"
#include "dovidaz/charsys/tests/cutscene_writer.h"

#include "dovidaz/Editor/Placeable.h"
#include "physics/dynamics/pholmworld.h"
#include "physics/dynamics/rigidbody.h"
#include "physics/pholmpool.h"

#include <gtest/gtest.h>

using namespace cutscene_test;

namespace {

// Counts the placements of the bodies it makes.
class CutsceneObjectsTest : public CharSysPoolsTest<::testing::Test> {
protected:
    CutsceneObjectsTest() : CharSysPoolsTest("cutscene objects", "cutscene objects: framework") {}
    void SetUp() override {
        // A fatal assertion inside the helper returns only from the helper; this wrapper stops the
        // setup as well.
        ASSERT_NO_FATAL_FAILURE(SetUpFramework(0x40000, 16));
        CutsceneInstResetForTests();
        PholmPool_ResetForTests();
    }
    void TearDown() override {
        CutsceneInstResetForTests();
        ResetCharSysAndFramework();
        PholmPool_ResetForTests();
    }
};

}  // namespace

TEST_F(CutsceneObjectsTest, NodeObjectsArePlacedRigidObjectsInTheWorld) {
    const QoMtx at = Translation(1, 2, 3);
    EXPECT_EQ(CutsceneInst_CreateNodeObject("Plank", &at, nullptr, nullptr), nullptr);  // no world

    PholmWorld world(8);
    // The hooks must be in place before the instance is created, as they make the node objects;
    // byHook is 1 below for that reason.
    CutsceneInst_InstallHooks();
    Writer w;
    w.nodes = {Node{}, Node{}};
    w.nodes[0].name = "Plank";
    w.nodes[0].rest = Translation(0, 1, 0);
    w.nodes[1].name = "Barrel";
    Prepared p(w.Build());
    ASSERT_NE(p.data, nullptr);
    CutsceneInst_SetCreationMatrix(&at);
    CutsceneInst* inst =
        CutsceneInst_Create(p.data, nullptr, nullptr, "objs", &p.bump, 0, &world, nullptr, nullptr);
    ASSERT_NE(inst, nullptr);
    for (int32_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        auto* object = static_cast<RigidObject*>(inst->nodes[i].object);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(inst->nodes[i].byHook, 1);
        EXPECT_EQ(object->GetSceneIndex(), -2);
        EXPECT_NE(object->attributes & kPlaceableAttrMarked, 0u);
        ASSERT_NE(object->entity, nullptr);
        EXPECT_EQ(object->entity->world, &world);
    }
    EXPECT_STREQ(static_cast<RigidObject*>(inst->nodes[0].object)->GetName(), "Plank");
    // The rest height 1 is carried by the creation matrix's 2, giving 3.
    EXPECT_EQ(static_cast<RigidObject*>(inst->nodes[0].object)->entity->GetMatrix().m[3][1], 3.0f);

    // The array form: at most the node count, each at its rest matrix.
    void* more[3] = {};
    // Three are asked for but the data has two nodes, so 2 are made. The removal below is still
    // given all three entries.
    EXPECT_EQ(CutsceneInst_CreateNodeObjects(p.data, 3, more, nullptr, &world, nullptr), 2);
    ASSERT_NE(more[1], nullptr);
    CutsceneInst_RemoveNodeObjects(3, more);

    CutsceneInst_ReleaseNodeObjects(inst);
    // Releasing also clears the node's pointer, so no node refers to an object that is gone.
    EXPECT_EQ(inst->nodes[0].object, nullptr);
    EXPECT_EQ(inst->nodes[1].object, nullptr);
}
