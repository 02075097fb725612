/*
 * Checks a polygon drawn through up to four joints of a character, with the real drawer replaced
 * by a recorder. CharEffects_DrawJointPolygon picks the joints named in the type data and passes
 * their positions on; CharEffects_DrawCharacter finds that data and the joints through the
 * character and its instance. Both return the number of points drawn, or 0 for nothing. The
 * drawer, the switch and the materials are globals, so the fixture resets them on both sides of a
 * test.
 */
#include "game/levels/CharEffects.h"

#include <gtest/gtest.h>

#include <vector>

#include "davade/qo3d/qomtl.h"
#include "davade/qomath/qomtx.h"
#include "dovidaz/charsys/CharInst.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/gameobject.h"

namespace {

struct Polygon {
    std::vector<QoVec> points;
    uint32_t colour;
    QoMaterial* material;
    int32_t fixed[8];
};
std::vector<Polygon> g_polygons;

void RecordPolygon(const QoVec* points, int32_t count, int32_t a, int32_t b, int32_t c,
                   uint32_t colour, QoMaterial* material, int32_t d, int32_t e, int32_t f,
                   int32_t g) {
    // The points are copied, since the caller's array need not outlive the call. The last 0 pads
    // the seven plain arguments to eight.
    g_polygons.push_back(
        {std::vector<QoVec>(points, points + count), colour, material, {a, b, c, d, e, f, g, 0}});
}

struct CharEffectsTest : ::testing::Test {
    QoMtx joints[6];
    CharTypeData data = {};

    void SetUp() override {
        CharEffectsResetForTests();
        CharEffects_PolygonDrawer = RecordPolygon;
        g_polygons.clear();
        // Joint i sits at x = i and y = 10 * i, so a recorded point tells which joint it came
        // from.
        for (int i = 0; i < 6; ++i) {
            QoMtxSetIdentity(&joints[i]);
            joints[i].m[3][0] = float(i);
            joints[i].m[3][1] = float(10 * i);
        }
    }
    void TearDown() override { CharEffectsResetForTests(); }
};

}  // namespace

TEST_F(CharEffectsTest, MaterialsStartWhiteAndOpaque) {
    for (const QoMaterial* m : {&CharEffects_PlainMaterial, &CharEffects_TexturedMaterial}) {
        EXPECT_EQ(m->r, 1.0f);
        EXPECT_EQ(m->g, 1.0f);
        EXPECT_EQ(m->b, 1.0f);
        EXPECT_EQ(m->alpha, 1.0f);
        EXPECT_EQ(m->textureHandle, 0);
    }
}

TEST_F(CharEffectsTest, ThePolygonNeedsThreeJoints) {
    struct Case {
        int8_t joints[4];
        int32_t jointCount;
        std::vector<float> xs;  // the points drawn, by their x
    };
    // Joints are dropped for being -1, repeated or not below the count, and the rest keep their
    // order. In {0, 1, 5, 4} with a count of 3 just 0 and 1 remain, and two points make no
    // polygon.
    const Case cases[] = {
        {{1, 3, 5, 2}, 6, {1, 3, 5, 2}}, {{4, -1, 0, 2}, 6, {4, 0, 2}},  // -1 skipped
        {{1, 2, -1, -1}, 6, {}},                                         // two joints: nothing
        {{1, 1, 2, 2}, 6, {}},  // repeated joints count once
        {{0, 1, 5, 4}, 3, {}},  // joints past the count are skipped
        {{0, 1, 2, 3}, 0, {}},
    };
    for (const Case& c : cases) {
        g_polygons.clear();
        for (int k = 0; k < 4; ++k)
            data.polygonJoints[k] = c.joints[k];
        EXPECT_EQ(CharEffects_DrawJointPolygon(&data, joints, nullptr, c.jointCount),
                  int32_t(c.xs.size()));
        // Fatal on a mismatch, because the code below reads the first recorded polygon.
        ASSERT_EQ(g_polygons.size(), c.xs.empty() ? 0u : 1u);
        if (c.xs.empty())
            continue;
        const Polygon& p = g_polygons[0];
        ASSERT_EQ(p.points.size(), c.xs.size());
        for (size_t k = 0; k < c.xs.size(); ++k) {
            EXPECT_EQ(p.points[k].x, c.xs[k]);
            EXPECT_EQ(p.points[k].y, 10 * c.xs[k]);
        }
        EXPECT_EQ(p.material, &CharEffects_PlainMaterial);
        EXPECT_EQ(p.colour, CharEffects_Colour);
        const int32_t fixed[8] = {3, 10, 10, -1, 0, 0, 0, 0};
        for (int k = 0; k < 8; ++k)
            EXPECT_EQ(p.fixed[k], fixed[k]) << k;
    }
    EXPECT_EQ(CharEffects_DrawJointPolygon(nullptr, joints, nullptr, 6), 0);
    EXPECT_EQ(CharEffects_DrawJointPolygon(&data, nullptr, nullptr, 6), 0);
}

TEST_F(CharEffectsTest, ACharacterDrawsWithItsInstancesJoints) {
    CharTypeInfo type = {};
    type.gameData = &data;
    const int8_t polygon[4] = {0, 1, 2, -1};
    for (int k = 0; k < 4; ++k)
        data.polygonJoints[k] = polygon[k];
    CharInst inst;
    inst.joints = joints;
    inst.jointCount = 6;
    GameObject character = {};
    character.type = &type;
    character.charInst = &inst;
    EXPECT_EQ(CharEffects_DrawCharacter(&character), 3);
    EXPECT_EQ(g_polygons.back().material, &CharEffects_PlainMaterial);

    // The textured switch: the model's texture goes to the second material.
    CharEffects_Textured = 1;
    // A lambda without captures converts to the plain function pointer that this hook takes.
    CharEffects_ModelTexture = [](const CharModel*) { return 42; };
    EXPECT_EQ(CharEffects_DrawCharacter(&character), 3);
    EXPECT_EQ(g_polygons.back().material, &CharEffects_TexturedMaterial);
    EXPECT_EQ(CharEffects_TexturedMaterial.textureHandle, 42);

    // No first joint, no instance or no character: nothing.
    character.charInst = nullptr;
    EXPECT_EQ(CharEffects_DrawCharacter(&character), 0);
    character.charInst = &inst;
    // With the first entry at -1 just joints 1 and 2 are left, so there is no polygon to draw.
    data.polygonJoints[0] = -1;
    EXPECT_EQ(CharEffects_DrawCharacter(&character), 0);
    EXPECT_EQ(CharEffects_DrawCharacter(nullptr), 0);
    // Still the two polygons from before: the three refused calls never reached the drawer.
    EXPECT_EQ(g_polygons.size(), 2u);
}
