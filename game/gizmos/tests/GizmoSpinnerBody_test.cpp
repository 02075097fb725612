// The spinner and lever bodies: made from the template of their kind in the
// lowest scene slot that holds one, kinematic, at the identity, in the
// level's physics world.
#include "game/gizmos/GizmoSpinnerBody.h"

#include "davade/qo3d/qoinsthandle.h"
#include "davade/qo3d/qoscene.h"
#include "davade/qomath/qomtx.h"
#include "dovidaz/Editor/EditorHelpers.h"
#include "dovidaz/Editor/LevelEditor.h"
#include "dovidaz/Framework/ThingManager.h"
#include "dovidaz/Framework/WorldQuery.h"
#include "dovidaz/Physics/PholmManager.h"
#include "dovidaz/Serialise/tests/registry_fixture.h"
#include "physics/data/tests/pholmdata_support.h"
#include "physics/dynamics/pholmmaterial.h"
#include "physics/dynamics/pholmworld.h"
#include "physics/dynamics/rigidbody.h"
#include "physics/pholmpool.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The tests also fill the two slots after this one, so this number plus 2 must stay below
// kLevelEditorSceneSlots.
constexpr int32_t kGizmoSpinnerBodyTestSlot = 7;

// One scene slot's physics data: named box bodies of a half size each (their
// bounds carry the shapes' small margin).
struct GizmoSpinnerBodyScene {
    // Each record refers to the one before it by index, so the order of the pushes matters: a name
    // or matrix just pushed has index size() - 1. The first call links everything with index 0,
    // the second with index 1. The matrix puts the template at height 3, so a body found at the
    // identity cannot have kept its template's placement.
    void Body(const char* name, float half) {
        names.push_back(name);
        matrices.push_back({{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 3, 0, 1}}});
        entities.push_back(
            PholmTestEntity(int16_t(names.size() - 1), int16_t(matrices.size() - 1)));
        shapes.push_back(
            PholmTestShape(kPholmShapeRecordBox, int16_t(entities.size() - 1), half, half, half));
    }
    // Call this after the last Body: the header takes raw pointers into the vectors, and a later
    // push_back may move their storage. The slot in turn points at this object's own scene, so the
    // object has to stay where it is while the slot is in use.
    void Into(int32_t slot, ThingManager* owner) {
        header = {};
        header.version = -19;
        header.names = {names.data(), int32_t(names.size())};
        header.matrices = {matrices.data(), int32_t(matrices.size())};
        header.entities = {entities.data(), int32_t(entities.size())};
        header.shapes = {shapes.data(), int32_t(shapes.size())};
        EXPECT_TRUE(PholmData_Validate(&header));
        scene = QoScene{};
        scene.instanceInfo = &instanceInfo;
        scene.physicsData = &header;
        SceneSlot& s = g_levelEditor.scenes[slot];
        s.kind = kSceneSlotScene;
        s.scene = &scene;
        s.owner = owner;
    }
    std::vector<const char*> names;
    std::vector<QoMtx> matrices;
    std::vector<PholmEntityRecord> entities;
    std::vector<PholmShapeRecord> shapes;
    // Points into the four vectors above and owns nothing itself; scene.physicsData then points
    // here.
    PholmDataHeader header = {};
    QoScene scene = {};
    QoSceneInstanceInfo instanceInfo = {};
};

struct GizmoSpinnerBodyTest : RegistryTest {
    void SetUp() override {
        RegistryTest::SetUp();
        PholmPool_ResetForTests();
        PholmMaterial_SetDefaults();
        // Held on the heap so that TearDown can choose when the manager goes, between detaching
        // the collision scene and resetting the physics globals.
        manager = new PholmManager(PholmManager::kLevelMode);
        owner.pholmManager = manager;
    }
    void TearDown() override {
        // Detached first, because the collision scene was set with the manager's world, which goes
        // with the manager in the next step.
        World_SetCollisionScene(nullptr, nullptr);
        delete manager;
        // The slots are global and hold pointers to scenes local to a test, so every one is
        // emptied before the next test can search them.
        for (int32_t s = 0; s < kLevelEditorSceneSlots; ++s)
            g_levelEditor.scenes[s] = SceneSlot{};
        QoSpecialHandlesResetForTests();
        PholmManagerResetForTests();
        PholmMaterial_ResetForTests();
        PholmPool_ResetForTests();
        RegistryTest::TearDown();
    }
    // The x extent alone is enough because the boxes have three equal half sizes and the bodies
    // stand unrotated. Bounds from -0.5 to 0.5 give 0.5; the margin adds a little, which is why
    // callers compare with a tolerance of 0.05.
    static float HalfSize(Entity* body) {
        PholmVec min, max;
        body->GetBounds(&min, &max);
        return (max.x - min.x) * 0.5f;
    }
    // No element of the identity is 7, so any element the creation call leaves unwritten shows up
    // in the comparison.
    static QoMtx Scribbled() {
        QoMtx m;
        for (auto& row : m.m)
            for (float& v : row)
                v = 7.0f;
        return m;
    }

    PholmManager* manager = nullptr;
    ThingManager owner{"level", 3};
};

TEST_F(GizmoSpinnerBodyTest, EachKindMakesAKinematicBodyAtTheIdentityInTheWorld) {
    GizmoSpinnerBodyScene level;
    level.Body("Spinner_default_Base", 0.5f);
    level.Body("Spinner_default_Arm", 0.25f);
    level.Body("lever_base", 0.75f);
    level.Into(kGizmoSpinnerBodyTestSlot, &owner);
    World_SetCollisionScene(&level.scene, manager->world);

    // The half sizes lie at least 0.25 apart, far more than the tolerance of 0.05, so a body made
    // from another kind's template fails the check.
    const struct {
        int32_t kind;
        float half;
    } kCases[] = {{kGizmoSpinnerBase, 0.5f}, {kGizmoSpinnerArm, 0.25f}, {kGizmoLeverBase, 0.75f}};
    QoMtx identity;
    QoMtxSetIdentity(&identity);
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.kind);
        QoMtx matrix = Scribbled();
        Entity* body = Gizmo_CreateSpinnerBody(&matrix, c.kind);
        ASSERT_NE(body, nullptr);
        // A bytewise comparison: even a negative zero in the matrix would count as a difference.
        EXPECT_EQ(std::memcmp(&matrix, &identity, sizeof matrix), 0) << "the caller's matrix";
        EXPECT_EQ(std::memcmp(&body->matrix, &identity, sizeof identity), 0) << "at the origin";
        // An assertion rather than an expectation, as the cast on the next line is valid only for
        // a rigid body.
        ASSERT_EQ(body->GetKind(), kPholmEntityRigidBody);
        EXPECT_TRUE(static_cast<RigidBody*>(body)->IsKinematic());
        EXPECT_EQ(body->world, manager->world);
        EXPECT_NEAR(HalfSize(body), c.half, 0.05f) << "its own template";
    }
    // Twice for one kind: two bodies, both in the world.
    QoMtx matrix = Scribbled();
    Entity* first = Gizmo_CreateSpinnerBody(&matrix, kGizmoSpinnerBase);
    Entity* second = Gizmo_CreateSpinnerBody(&matrix, kGizmoSpinnerBase);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(second->world, manager->world);
}

TEST_F(GizmoSpinnerBodyTest, OtherKindsMissingTemplatesOrNoCollisionSceneMakeNothing) {
    GizmoSpinnerBodyScene low;
    low.Body("lever_base", 0.5f);
    low.Body("Spinner_default_Base", 0.5f);
    low.Body("Spinner_default_Arm", 0.5f);
    GizmoSpinnerBodyScene high;
    // Same name as in the lower slot but four times the size, so the bounds of the made lever tell
    // which slot supplied it.
    high.Body("lever_base", 2.0f);
    low.Into(kGizmoSpinnerBodyTestSlot, &owner);
    high.Into(kGizmoSpinnerBodyTestSlot + 1, &owner);

    QoMtx matrix = Scribbled();
    EXPECT_EQ(Gizmo_CreateSpinnerBody(&matrix, kGizmoLeverBase), nullptr) << "no collision scene";
    EXPECT_EQ(matrix.m[0][1], 0.0f) << "the matrix is overwritten all the same";

    // The collision scene is the higher slot's, yet the lever below has the lower slot's size: the
    // search follows slot order and not the scene that is current.
    World_SetCollisionScene(&high.scene, manager->world);
    Entity* lever = Gizmo_CreateSpinnerBody(&matrix, kGizmoLeverBase);
    ASSERT_NE(lever, nullptr);
    EXPECT_NEAR(HalfSize(lever), 0.5f, 0.05f) << "the template of the lower slot";
    for (const int32_t kind : {2, 3, 8, 10, -1})
        EXPECT_EQ(Gizmo_CreateSpinnerBody(&matrix, kind), nullptr) << kind;

    GizmoSpinnerBodyScene bare;
    bare.Body("Crate", 0.5f);
    bare.Into(kGizmoSpinnerBodyTestSlot + 2, &owner);
    // Empties both slots that hold templates, leaving only the one whose sole body is named
    // "Crate".
    g_levelEditor.scenes[kGizmoSpinnerBodyTestSlot] = SceneSlot{};
    g_levelEditor.scenes[kGizmoSpinnerBodyTestSlot + 1] = SceneSlot{};
    World_SetCollisionScene(&bare.scene, manager->world);
    EXPECT_EQ(Gizmo_CreateSpinnerBody(&matrix, kGizmoSpinnerArm), nullptr) << "no template";
    QoScene elsewhere = {};
    World_SetCollisionScene(&elsewhere, manager->world);
    EXPECT_EQ(Gizmo_CreateSpinnerBody(&matrix, kGizmoSpinnerArm), nullptr) << "in no slot";
}

}  // namespace
