// Skinned model drawing: what is submitted for a two-part model, the
// visibility and shadow-light decisions, the joint remap and the palettes on
// the frame scratch stack.
#include "davade/qo3d/qoskinnedmodel.h"

#include "davade/pc/qoreport.h"
#include "davade/qo3d/qoinsthandle.h"
#include "davade/qo3d/qopostservices.h"
#include "davade/qo3d/qoview.h"
#include "davade/qocore/qoscratch.h"
#include "davade/qomath/qomtx.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

struct SkinnedSubmission {
    const QoModelMesh* mesh;
    QoMtx matrix;
    int32_t kind;
    const QoMtx* palette;
    std::vector<QoMtx> paletteCopy;
    const void* params;
    bool hasPrev;
    QoMtx prev;
    const QoMtx* prevPalette;
    std::vector<QoMtx> prevPaletteCopy;
    int32_t visibility;
    uint8_t probe;
};
std::vector<SkinnedSubmission> g_skinnedSubmissions;
int32_t g_skinnedJoints = 0;
int32_t g_skinnedAnswer = 1;

int32_t SkinnedRecordDraw(const QoModelMesh* mesh, const QoMtx* matrix, int32_t kind,
                          const QoMtx* palette, const void* params, const QoMtx* prevMatrix,
                          const QoMtx* prevPalette) {
    SkinnedSubmission s{mesh, *matrix, kind, palette, {}, params, prevMatrix != nullptr, {},
                        prevPalette, {}, QoRndrForcedVisibility, QoRndrProbeLighting};
    if (prevMatrix)
        s.prev = *prevMatrix;
    if (palette)
        s.paletteCopy.assign(palette, palette + g_skinnedJoints);
    if (prevPalette)
        s.prevPaletteCopy.assign(prevPalette, prevPalette + g_skinnedJoints);
    g_skinnedSubmissions.push_back(std::move(s));
    return g_skinnedAnswer;
}

struct SkinnedSetupCall {
    const QoSkinnedModel* source;
    const QoMtx* world;
    QoMtx* joints;
    const uint8_t* remap;
};
std::vector<SkinnedSetupCall> g_skinnedSetups;
void SkinnedRecordSetup(const QoSkinnedModel* source, const QoMtx* world, QoMtx* joints,
                        const uint8_t* remap) {
    g_skinnedSetups.push_back({source, world, joints, remap});
}

std::vector<std::string>& SkinnedReports() {
    static std::vector<std::string> lines;
    return lines;
}

QoMtx SkinnedTranslation(float x, float y, float z) {
    QoMtx m;
    QoMtxSetIdentity(&m);
    m.m[3][0] = x;
    m.m[3][1] = y;
    m.m[3][2] = z;
    return m;
}

QoMtx SkinnedMul(const QoMtx& a, const QoMtx& b) {
    QoMtx out;
    QoMtxMulFull(&out, &a, &b);
    return out;
}

bool SkinnedSame(const QoMtx& a, const QoMtx& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Three joints, two parts: part 0 has a rigid mesh on joint 1 (list A), a
// rigid mesh without geometry on joint 2 (list B) and skinned mesh A; part 1
// has skinned meshes A and B and no rigid lists.
class SkinnedModelTest : public ::testing::Test {
protected:
    static constexpr int32_t kJoints = 3;
    int dummy = 0;
    QoModelMesh rigid{&dummy, 0, &dummy};
    QoModelMesh noGeometry{&dummy, 0, nullptr};
    QoModelMesh skinA0{&dummy, 1, &dummy};
    QoModelMesh skinA1{&dummy, 2, &dummy};
    QoModelMesh skinB1{&dummy, 3, &dummy};
    QoModelMesh* listA[kJoints] = {nullptr, &rigid, nullptr};
    QoModelMesh* listB[kJoints] = {nullptr, nullptr, &noGeometry};
    QoSkinnedModelPart parts[2] = {{0, listA, &skinA0, listB, nullptr},
                                   {0, nullptr, &skinA1, nullptr, &skinB1}};
    QoMtx inverseBind[kJoints];
    QoSkinnedModel model{};
    QoMtx world = SkinnedTranslation(5, 0, 0);
    QoMtx joints[kJoints];

    void SetUp() override {
        Clear();
        SkinnedReports().clear();
        QoSetWarningHook([](const char* line) { SkinnedReports().push_back(line); });
        g_skinnedSubmissions.clear();
        g_skinnedSetups.clear();
        g_skinnedJoints = kJoints;
        g_skinnedAnswer = 1;
        QoModelMeshDraw = SkinnedRecordDraw;
        QoSkinnedJointSetup = SkinnedRecordSetup;
        QoViewCurrentIndex = 0;
        QoRndrForcedVisibility = 1;
        for (int32_t j = 0; j < kJoints; ++j) {
            inverseBind[j] = SkinnedTranslation(0, -float(j), 0);
            joints[j] = SkinnedTranslation(float(10 * j), float(j), 1);
        }
        model = QoSkinnedModel{kJoints, inverseBind, 2, parts, 0, 4, nullptr, nullptr,
                               {-1, -1, -1}, {1, 1, 1}};
    }
    // The hooks and switches SetUp installs go again: later tests of the
    // program find the defaults.
    void TearDown() override { Clear(); }
    static void Clear() {
        QoSkinnedModelResetForTests();
        QoPostServicesResetForTests();
        QoViewResetForTests();
        QoSpecialHandlesResetForTests();
        QoScratchReset();
        QoReportResetForTests();
    }
};

TEST_F(SkinnedModelTest, SubmitsRigidThenSkinnedMeshesOfEachListedPart) {
    const int16_t list[] = {1, -1, 5, 0};
    int p0 = 0, p1 = 1, p2 = 2, p3 = 3;
    const void* params[] = {&p0, &p1, &p2, &p3};
    const QoMtx savedJoints[kJoints] = {joints[0], joints[1], joints[2]};
    uint8_t* const top = g_qoScratchCursor;
    QoRndrProbeLighting = 1;

    EXPECT_EQ(QoSkinnedModelDraw(&model, &world, 4, list, joints, params, 0, nullptr, nullptr), 1);
    ASSERT_EQ(g_skinnedSubmissions.size(), 4u);
    const SkinnedSubmission& a1 = g_skinnedSubmissions[0];
    const SkinnedSubmission& b1 = g_skinnedSubmissions[1];
    const SkinnedSubmission& r0 = g_skinnedSubmissions[2];
    const SkinnedSubmission& a0 = g_skinnedSubmissions[3];
    EXPECT_EQ(a1.mesh, &skinA1);
    EXPECT_EQ(b1.mesh, &skinB1);
    EXPECT_EQ(r0.mesh, &rigid);
    EXPECT_EQ(a0.mesh, &skinA0);
    // Rigid: joint x world, kind 0, nothing else.
    EXPECT_EQ(r0.kind, 0);
    EXPECT_TRUE(SkinnedSame(r0.matrix, SkinnedMul(savedJoints[1], world)));
    EXPECT_EQ(r0.palette, nullptr);
    EXPECT_EQ(r0.params, nullptr);
    EXPECT_FALSE(r0.hasPrev);
    // Skinned: world, kind 2, palette inverse bind x joint, the entry's
    // parameters.
    for (const SkinnedSubmission* s : {&a1, &b1, &a0}) {
        EXPECT_EQ(s->kind, 2);
        EXPECT_TRUE(SkinnedSame(s->matrix, world));
        ASSERT_NE(s->palette, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(s->palette) % 16, 0u);
        for (int32_t j = 0; j < kJoints; ++j)
            EXPECT_TRUE(SkinnedSame(s->paletteCopy[j], SkinnedMul(inverseBind[j], savedJoints[j])));
        EXPECT_FALSE(s->hasPrev);
        EXPECT_EQ(s->prevPalette, nullptr);
        // While submitting: the model's visibility, probe lighting off.
        EXPECT_EQ(s->visibility, 1);
        EXPECT_EQ(s->probe, 0);
    }
    EXPECT_EQ(a1.params, &p0);
    EXPECT_EQ(b1.params, &p0);
    EXPECT_EQ(a0.params, &p3);
    // Every saved value back; the scratch stack as it was.
    EXPECT_EQ(QoRndrForcedVisibility, 1);
    EXPECT_EQ(QoRndrProbeLighting, 1);
    EXPECT_EQ(g_qoScratchCursor, top);
    EXPECT_EQ(QoViewShadowResultsValid[0], 0);
    ASSERT_EQ(g_skinnedSetups.size(), 1u);
    EXPECT_EQ(g_skinnedSetups[0].source, &model);
    EXPECT_EQ(g_skinnedSetups[0].remap, nullptr);

    // The result is the OR of the submissions.
    g_skinnedAnswer = 0;
    EXPECT_EQ(QoSkinnedModelDraw(&model, &world, 4, list, joints, params, 0, nullptr, nullptr), 0);
}

TEST_F(SkinnedModelTest, WithoutAPartListExactlyPartZeroIsDrawn) {
    int p0 = 0;
    const void* params[] = {&p0};
    for (int32_t n : {0, 1, 7}) {
        g_skinnedSubmissions.clear();
        QoSkinnedModelDraw(&model, &world, n, nullptr, joints, n ? params : nullptr, 0, nullptr,
                           nullptr);
        ASSERT_EQ(g_skinnedSubmissions.size(), 2u) << n;
        EXPECT_EQ(g_skinnedSubmissions[0].mesh, &rigid);
        EXPECT_EQ(g_skinnedSubmissions[1].mesh, &skinA0);
        EXPECT_EQ(g_skinnedSubmissions[1].params, n ? &p0 : nullptr);
    }
}

TEST_F(SkinnedModelTest, PreviousMatricesOnlyWhenTheRendererWantsThem) {
    const QoMtx prevWorld = SkinnedTranslation(4, 0, 0);
    QoMtx prevJoints[kJoints];
    for (int32_t j = 0; j < kJoints; ++j)
        prevJoints[j] = SkinnedTranslation(float(j), 2, 0);
    const int16_t list[] = {0};
    uint8_t* const top = g_qoScratchCursor;

    QoRndrWantPrevMatrices = 0;
    QoSkinnedModelDraw(&model, &world, 1, list, joints, nullptr, 0, &prevWorld, prevJoints);
    ASSERT_EQ(g_skinnedSubmissions.size(), 2u);
    for (const SkinnedSubmission& s : g_skinnedSubmissions) {
        EXPECT_FALSE(s.hasPrev);
        EXPECT_EQ(s.prevPalette, nullptr);
    }

    g_skinnedSubmissions.clear();
    QoRndrWantPrevMatrices = 1;
    QoSkinnedModelDraw(&model, &world, 1, list, joints, nullptr, 0, &prevWorld, prevJoints);
    ASSERT_EQ(g_skinnedSubmissions.size(), 2u);
    const SkinnedSubmission& r = g_skinnedSubmissions[0];
    const SkinnedSubmission& s = g_skinnedSubmissions[1];
    ASSERT_TRUE(r.hasPrev);
    EXPECT_TRUE(SkinnedSame(r.prev, SkinnedMul(prevJoints[1], prevWorld)));
    EXPECT_EQ(r.prevPalette, nullptr);
    ASSERT_TRUE(s.hasPrev);
    EXPECT_TRUE(SkinnedSame(s.prev, prevWorld));
    ASSERT_NE(s.prevPalette, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(s.prevPalette) % 16, 0u);
    EXPECT_NE(s.prevPalette, s.palette);
    for (int32_t j = 0; j < kJoints; ++j)
        EXPECT_TRUE(SkinnedSame(s.prevPaletteCopy[j], SkinnedMul(inverseBind[j], prevJoints[j])));

    // Without previous joints: the rigid mesh has no previous matrix; the
    // skinned one has the previous world and no previous palette.
    g_skinnedSubmissions.clear();
    QoSkinnedModelDraw(&model, &world, 1, list, joints, nullptr, 0, &prevWorld, nullptr);
    ASSERT_EQ(g_skinnedSubmissions.size(), 2u);
    EXPECT_FALSE(g_skinnedSubmissions[0].hasPrev);
    EXPECT_TRUE(g_skinnedSubmissions[1].hasPrev);
    EXPECT_EQ(g_skinnedSubmissions[1].prevPalette, nullptr);
    EXPECT_EQ(g_qoScratchCursor, top);
}

TEST_F(SkinnedModelTest, RemapCopiesInPlaceInOrderAndSkipsEntriesBeyondTheJoints) {
    const uint8_t remap[kJoints] = {0, 0, 1};  // slot 1 takes 0, slot 2 then takes slot 1's new value
    const uint8_t sourceRemap[kJoints] = {2, 1, 0};
    QoSkinnedModel source = model;
    source.remap = sourceRemap;
    model.remap = remap;
    model.source = &source;
    const QoMtx j0 = joints[0], j2 = joints[2];
    const int16_t list[] = {0};
    QoSkinnedModelDraw(&model, &world, 1, list, joints, nullptr, 0, nullptr, nullptr);
    EXPECT_TRUE(SkinnedSame(joints[0], j0));
    EXPECT_TRUE(SkinnedSame(joints[1], j0));
    EXPECT_TRUE(SkinnedSame(joints[2], j0));
    ASSERT_EQ(g_skinnedSetups.size(), 1u);
    EXPECT_EQ(g_skinnedSetups[0].source, &source);
    EXPECT_EQ(g_skinnedSetups[0].remap, sourceRemap);
    EXPECT_EQ(g_skinnedSetups[0].joints, joints);

    // Own remap switch: the model itself; an entry at the joint count is
    // skipped; before version 4 no remap at all.
    SetUp();
    const uint8_t wild[kJoints] = {0, 3, 200};
    model.remap = wild;
    model.ownRemap = 1;
    model.source = &source;
    QoSkinnedModelDraw(&model, &world, 1, list, joints, nullptr, 0, nullptr, nullptr);
    EXPECT_TRUE(SkinnedSame(joints[2], j2));
    ASSERT_EQ(g_skinnedSetups.size(), 1u);
    EXPECT_EQ(g_skinnedSetups[0].source, &model);
    EXPECT_EQ(g_skinnedSetups[0].remap, wild);

    SetUp();
    model.remap = remap;
    model.version = 3;
    QoSkinnedModelDraw(&model, &world, 1, list, joints, nullptr, 0, nullptr, nullptr);
    EXPECT_TRUE(SkinnedSame(joints[2], j2));
    ASSERT_EQ(g_skinnedSetups.size(), 1u);
    EXPECT_EQ(g_skinnedSetups[0].remap, nullptr);
}

TEST_F(SkinnedModelTest, APaletteTheScratchStackCannotHoldSkipsOnlyTheSkinnedMeshes) {
    // Leave less than three matrices of room.
    void* filler = QoScratchPush(kQoScratchSize - 3 * sizeof(QoMtx));
    ASSERT_NE(filler, nullptr);
    uint8_t* const top = g_qoScratchCursor;
    const int16_t list[] = {0};
    EXPECT_EQ(QoSkinnedModelDraw(&model, &world, 1, list, joints, nullptr, 0, nullptr, nullptr), 1);
    ASSERT_EQ(g_skinnedSubmissions.size(), 1u);
    EXPECT_EQ(g_skinnedSubmissions[0].mesh, &rigid);
    EXPECT_EQ(g_qoScratchCursor, top);
    ASSERT_FALSE(SkinnedReports().empty());
    EXPECT_NE(SkinnedReports().back().find("QoSkinnedModelDraw"), std::string::npos);
    QoScratchPop();
}

TEST_F(SkinnedModelTest, ShadowLightReachAndTheBoxOnJointSwitch) {
    // The camera sees clip x and y within -1..1 and depth 0..100.
    QoMtxSetIdentity(reinterpret_cast<QoMtx*>(QoCulling.viewProj));
    QoCulling.nearZ = 0.0f;
    QoCulling.farZ = 100.0f;
    QoRndrForcedVisibility = -1;
    const int16_t list[] = {1};
    // Off to the side at x 5: not seen, and no shadow-map lights.
    QoViewShadowResultsValid[0] = 1;
    EXPECT_EQ(QoSkinnedModelDraw(&model, &world, 1, list, joints, nullptr, 0, nullptr, nullptr), 0);
    EXPECT_TRUE(g_skinnedSubmissions.empty());
    EXPECT_EQ(QoShadowLightTests.calls, 0);
    EXPECT_EQ(QoViewShadowResultsValid[0], 0);
    EXPECT_EQ(QoRndrForcedVisibility, -1);

    // A light reaches it: drawn, with the visibility 0 in force.
    QoViewShadowMapLights[0] = 1;
    QoShadowLightTests.answer = 1;
    QoMtx turned;
    QoMtxSetRotZf(&turned, 1.5707964f);  // x to y
    turned.m[3][0] = 5;
    model.boxMax = QoVec{3, 1, 1};
    EXPECT_EQ(QoSkinnedModelDraw(&model, &turned, 1, list, joints, nullptr, 0, nullptr, nullptr), 1);
    ASSERT_EQ(g_skinnedSubmissions.size(), 2u);
    EXPECT_EQ(g_skinnedSubmissions[0].visibility, 0);
    EXPECT_EQ(QoShadowLightTests.calls, 1);
    EXPECT_EQ(QoShadowLightTests.recompute, 1);
    // Box -1..3 x -1..1 turned a quarter: centre (1, 0, 0) to (5, 1, 0),
    // half extents (2, 1, 1) to (1, 2, 1).
    EXPECT_NEAR(QoShadowLightTests.boxMin.x, 4.0f, 1e-4f);
    EXPECT_NEAR(QoShadowLightTests.boxMax.x, 6.0f, 1e-4f);
    EXPECT_NEAR(QoShadowLightTests.boxMin.y, -1.0f, 1e-4f);
    EXPECT_NEAR(QoShadowLightTests.boxMax.y, 3.0f, 1e-4f);
    EXPECT_NEAR(QoShadowLightTests.boxMin.z, -1.0f, 1e-4f);
    EXPECT_NEAR(QoShadowLightTests.boxMax.z, 1.0f, 1e-4f);
    EXPECT_EQ(QoViewShadowResultsValid[0], 0);  // cleared at the end

    // On a joint: joint 0 sits at x -5 in model space, which brings the box
    // into view, for one draw only.
    QoViewShadowMapLights[0] = 0;
    model.boxMax = QoVec{1, 1, 1};
    joints[0] = SkinnedTranslation(-5, 0, 1);
    g_skinnedSubmissions.clear();
    QoModelBoxOnJoint = 1;
    QoModelBoxJoint = 0;
    EXPECT_EQ(QoSkinnedModelDraw(&model, &world, 1, list, joints, nullptr, 0, nullptr, nullptr), 1);
    EXPECT_EQ(QoModelBoxOnJoint, 0);
    EXPECT_EQ(g_skinnedSubmissions.size(), 2u);
    EXPECT_EQ(QoSkinnedModelDraw(&model, &world, 1, list, joints, nullptr, 0, nullptr, nullptr), 0);
    // The box test alone clears the switch too; a joint beyond the count is
    // not used.
    QoModelBoxOnJoint = 1;
    QoModelBoxJoint = 9;
    EXPECT_EQ(QoModelBoxVisible(&model, &world, joints), 0);
    EXPECT_EQ(QoModelBoxOnJoint, 0);
}

}  // namespace
