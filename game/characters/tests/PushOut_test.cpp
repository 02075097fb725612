// Pushing characters out of moving objects: objects are scene instances
// built in code (a box of half size 1 around their origin, a bounding
// sphere of radius 1), characters plain records of radius 0.5.
#include "game/characters/PushOut.h"

#include "davade/qo3d/qonamedinst.h"
#include "davade/qo3d/qoscene.h"
#include "davade/qomath/qomtx.h"
#include "game/characters/gameobject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

class PushOutTest : public ::testing::Test {
protected:
    void SetUp() override { PushOutResetForTests(); }
    void TearDown() override { PushOutResetForTests(); }

    // An object at (x, y, z) and its handle.
    const QoHSpecial* Object(float x, float y, float z) {
        instances.push_back(std::make_unique<QoSceneInstance>());
        QoSceneInstance* inst = instances.back().get();
        QoMtxSetIdentity(&inst->matrix);
        inst->matrix.m[3][0] = x;
        inst->matrix.m[3][1] = y;
        inst->matrix.m[3][2] = z;
        inst->boundsMin = {-1.0f, -1.0f, -1.0f};
        inst->boundsMax = {1.0f, 1.0f, 1.0f};
        inst->sphereCentre = {0.0f, 0.0f, 0.0f};
        inst->sphereRadius = 1.0f;
        handles.push_back(std::make_unique<QoHSpecial>(QoHSpecial{nullptr, nullptr, inst}));
        return handles.back().get();
    }
    // A character whose centre is at (x, 0.5, z), feet at y 0.
    static GameObject Character(float x, float z) {
        GameObject c{};
        c.radius = 0.5f;
        c.centre = {x, 0.5f, z};
        c.pos = {x, 0.0f, z};
        c.boxMin = {x - 0.5f, 0.0f, z - 0.5f};
        c.boxMax = {x + 0.5f, 1.0f, z + 0.5f};
        c.groundBody = -1;
        c.pushOutId = -1;
        return c;
    }

    std::vector<std::unique_ptr<QoSceneInstance>> instances;
    std::vector<std::unique_ptr<QoHSpecial>> handles;
};

TEST_F(PushOutTest, ACharacterInsideAnObjectIsPushedAwayFromItsCentre) {
    struct Case {
        const char* what;
        float x, z;          // the character's centre; the object is at the origin
        float pushX, pushZ;  // the impulse
    };
    // The contact is the point of the box nearest the character's centre,
    // d its distance from the object's centre, the penetration
    // p = 0.1 + 1 - d; the impulse is 2 x min(p, 0.1) / 0.1 along the way out.
    const Case cases[] = {
        {"deep inside along +x", 0.5f, 0.0f, 2.0f, 0.0f},
        {"deep inside along -z", 0.0f, -0.5f, 0.0f, -2.0f},
        {"beside it within the margin", 1.15f, 0.0f, 2.0f, 0.0f},
        {"in a corner: p 0.039", 0.75f, 0.75f, 0.5563f, 0.5563f},
        {"in a corner beyond the sphere's reach", 0.8f, 0.8f, 0.0f, 0.0f},
        {"out of the coarse test", 1.65f, 0.0f, 0.0f, 0.0f},
    };
    PushOut_AddSpecial(Object(0.0f, 0.5f, 0.0f), 7);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        GameObject c = Character(k.x, k.z);
        PushOut_Character(&c);
        EXPECT_NEAR(c.forcedMove.x, k.pushX, 1e-3f);
        EXPECT_NEAR(c.forcedMove.z, k.pushZ, 1e-3f);
        EXPECT_EQ(c.pushOutId, k.pushX != 0.0f || k.pushZ != 0.0f ? 7 : -1);
    }
}

TEST_F(PushOutTest, EdgeCasesOfThePush) {
    struct Case {
        const char* what;
        float x, z;
        int32_t groundBody;
        float normalY;
        uint32_t status;
        float pushX;
    };
    const Case cases[] = {
        // The contact point is the object's centre: +x at full strength.
        {"at the object's centre", 0.0f, 0.0f, -1, 1.0f, 0, 2.0f},
        {"on top of it (flat ground, its id)", 0.5f, 0.0f, 7, 1.0f, 0, 0.0f},
        {"its id but on a steep side", 0.5f, 0.0f, 7, 0.5f, 0, 2.0f},
        {"flat ground of another body", 0.5f, 0.0f, 3, 1.0f, 0, 2.0f},
        {"never pushed out", 0.5f, 0.0f, -1, 1.0f, kCharStatusNoPushOut, 0.0f},
    };
    PushOut_AddSpecial(Object(0.0f, 0.5f, 0.0f), 7);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        GameObject c = Character(k.x, k.z);
        c.groundBody = k.groundBody;
        c.groundNormal = {0.0f, k.normalY, 0.0f};
        c.statusFlags = k.status;
        PushOut_Character(&c);
        EXPECT_NEAR(c.forcedMove.x, k.pushX, 1e-4f);
        EXPECT_EQ(c.forcedMove.z, 0.0f);
    }
}

TEST_F(PushOutTest, TheDeepestObjectWinsAndTheSeventeenthIsIgnored) {
    // Two overlapping objects: the one the character is deeper in pushes,
    // registered first or not.
    PushOut_AddSpecial(Object(0.9f, 0.5f, 0.0f), 1);  // p 0.43
    PushOut_AddSpecial(Object(0.6f, 0.5f, 0.9f), 2);  // p 0.8, straight along -z
    GameObject c = Character(0.6f, 0.6f);
    PushOut_Character(&c);
    EXPECT_EQ(c.pushOutId, 2);
    EXPECT_NEAR(c.forcedMove.x, 0.0f, 1e-5f);
    EXPECT_NEAR(c.forcedMove.z, -2.0f, 1e-5f);

    PushOutResetForTests();
    for (int32_t i = 0; i < kPushOutEntries; ++i)
        PushOut_AddSpecial(Object(100.0f + 10.0f * float(i), 0.5f, 0.0f), i);
    EXPECT_EQ(PushOut_Count(), kPushOutEntries);
    PushOut_AddSpecial(Object(0.0f, 0.5f, 0.0f), 99);  // the 17th
    EXPECT_EQ(PushOut_Count(), kPushOutEntries);
    GameObject d = Character(0.5f, 0.0f);
    PushOut_Character(&d);
    EXPECT_EQ(d.forcedMove.x, 0.0f);
    // A special without an instance is never registered; a reset empties.
    PushOut_Reset();
    const QoHSpecial none{};
    PushOut_AddSpecial(&none, 5);
    PushOut_AddSpecial(nullptr, 5);
    EXPECT_EQ(PushOut_Count(), 0);
}

}  // namespace
