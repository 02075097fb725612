// Resource references, job waits, skeleton visibility, scattered points and
// box-tree instance visibility.
#include "davade/qo3d/qorndrservices.h"

#include "davade/anim/qoskeleton.h"
#include "davade/qo3d/qocamera.h"
#include "davade/qo3d/qocharmodel.h"
#include "davade/qo3d/qodevice.h"
#include "davade/qo3d/qoengineview.h"
#include "davade/qo3d/qorndrpass.h"
#include "davade/qo3d/qoskinnedmodel.h"
#include "davade/qo3d/qoview.h"
#include "davade/qocore/qosettingswords.h"
#include "davade/qocore/qostream.h"
#include "davade/qomath/qomtx.h"
#include "davade/qomath/qorand.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace {

class RndrServicesTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset() {
        QoRndrServicesResetForTests();
        QoViewResetForTests();
        QoCameraResetForTests();
        QoSettingsWordsResetForTests();
        QoRndrPassResetForTests();
        QoRandResetForTests();
        QoScreenWidth = QoScreenHeight = 0;
    }
    // At the origin looking along +z, 90 degrees, square, near 1 far 100,
    // made current.
    static void UseCamera() {
        QoScreenWidth = 640;
        QoScreenHeight = 480;
        QoCamera c = QoCameraMain;
        QoMtxSetIdentity(&c.mtx);
        c.fov = 1.5707964f;
        c.aspect = 1.0f;
        c.nearclip = 1.0f;
        c.farclip = 100.0f;
        QoRndrSetCamera(nullptr, &c, 0);
    }
};

TEST_F(RndrServicesTest, ResourceReferenceRelease) {
    struct Case {
        int32_t count, state, countAfter, stateAfter;
    } cases[] = {{1, 0, 0, kQoResStateFree}, {3, 0, 2, 0}, {0, 0, 0, 0}};
    for (const Case& c : cases) {
        QoResRecord r = {c.count, c.state};
        QoResRef h = {&r};
        QoResRefRelease(&h);
        EXPECT_EQ(r.refCount, c.countAfter) << c.count;
        EXPECT_EQ(r.state, c.stateAfter) << c.count;
        EXPECT_EQ(h.resource, nullptr);
    }
    QoResRef empty = {nullptr};
    QoResRefRelease(&empty);
    QoResRefRelease(nullptr);
}

std::atomic<bool> g_rndrServicesGate{false};
std::atomic<int> g_rndrServicesRan{0};

void RndrServicesBlockedJob(void*, void*) {
    while (!g_rndrServicesGate.load())
        plat::os::sleepMs(1);
    g_rndrServicesRan = 1;
}

// A render-side wait on a job of the stream manager's client thread returns
// once that job has run; a job that is not waiting or running is done. The
// client thread keeps its thread slot, so this runs in its own process.
TEST(RndrServicesJobsIsolated, WaitReturnsWhenABackgroundJobEnds) {
    g_rndrServicesGate = false;  // shut again for a second run
    g_rndrServicesRan = 0;
    QoJobWait(nullptr);  // at once
    EXPECT_FALSE(QoJobIsNotDone(nullptr));
    testing::internal::CaptureStdout();
    QoStreamProcessManager::Init(1);
    testing::internal::GetCapturedStdout();
    static const QoStreamProgram program = {41, RndrServicesBlockedJob, nullptr};
    QoStreamJob* job = QoStreamJobAlloc(&program);
    ASSERT_NE(job, nullptr);
    job->Submit();
    EXPECT_TRUE(QoJobIsNotDone(job));
    const uint64_t before = QoStreamProcessManager::Get()->waitCycles.load();
    std::thread opener([] {
        plat::os::sleepMs(20);
        g_rndrServicesGate = true;
    });
    QoJobWait(job);
    EXPECT_EQ(g_rndrServicesRan.load(), 1);
    EXPECT_FALSE(QoJobIsNotDone(job));
    EXPECT_GT(QoStreamProcessManager::Get()->waitCycles.load(), before);
    opener.join();
    QoJobWait(job);  // finished: at once
    QoStreamProcessManager::ResetForTests();
    EXPECT_FALSE(QoJobIsNotDone(job));  // back in the pool, never submitted
    QoJobWait(job);
}

// The render job owner waits for every queued job, a running one among them,
// and empties itself; queuing past its 512 slots first waits for those.
TEST(RndrServicesJobsIsolated, TheJobOwnerWaitsForEveryQueuedJob) {
    g_rndrServicesGate = false;
    g_rndrServicesRan = 0;
    QoRndrWaitJobs();  // none: at once
    static QoStreamJob done[kQoRndrJobSlots + 1];
    for (QoStreamJob& j : done)
        j.state = kQoStreamJobFinished;
    QoRndrQueueJob(nullptr);
    EXPECT_EQ(QoRndrJobOwner.count, 0);
    for (QoStreamJob& j : done)
        QoRndrQueueJob(&j);
    EXPECT_EQ(QoRndrJobOwner.count, 1);  // the full owner was waited for first
    EXPECT_EQ(QoRndrJobOwner.slots[0], &done[kQoRndrJobSlots]);

    testing::internal::CaptureStdout();
    QoStreamProcessManager::Init(1);
    testing::internal::GetCapturedStdout();
    static const QoStreamProgram program = {42, RndrServicesBlockedJob, nullptr};
    QoStreamJob* job = QoStreamJobAlloc(&program);
    ASSERT_NE(job, nullptr);
    job->Submit();
    QoRndrQueueJob(job);
    std::thread opener([] { g_rndrServicesGate = true; });
    QoRndrWaitJobs();
    EXPECT_EQ(g_rndrServicesRan.load(), 1);
    EXPECT_FALSE(QoJobIsNotDone(job));
    EXPECT_EQ(QoRndrJobOwner.count, 0);
    EXPECT_EQ(QoRndrJobOwner.slots[1], nullptr);
    opener.join();
    QoStreamProcessManager::ResetForTests();
}

TEST(RndrServicesParams, ABlockChangesWhenAComparedPartDiffersOrItIsForced) {
    QoParamBlockRecord r{};
    EXPECT_FALSE(QoParamBlockChanged(&r, false));
    r.force = 1;
    EXPECT_TRUE(QoParamBlockChanged(&r, false));  // forced, unchanged
    EXPECT_EQ(r.force, 0);
    EXPECT_FALSE(QoParamBlockChanged(&r, false));
    // A partial test ignores the four floats and the two bytes and does not
    // copy them; a full one sees and copies them.
    r.current.second[3] = 2;
    r.current.bytes[1] = 5;
    EXPECT_FALSE(QoParamBlockChanged(&r, true));
    EXPECT_EQ(r.applied.second[3], 0.0f);
    r.current.first[6] = 1;
    EXPECT_TRUE(QoParamBlockChanged(&r, true));
    EXPECT_EQ(r.applied.first[6], 1.0f);
    EXPECT_EQ(r.applied.second[3], 0.0f);
    EXPECT_EQ(r.applied.bytes[1], 0);
    EXPECT_TRUE(QoParamBlockChanged(&r, false));
    EXPECT_EQ(r.applied.second[3], 2.0f);
    EXPECT_EQ(r.applied.bytes[1], 5);
    EXPECT_FALSE(QoParamBlockChanged(&r, false));
    r.current.single = 0.5f;
    EXPECT_TRUE(QoParamBlockChanged(&r, true));
    EXPECT_FALSE(QoParamBlockChanged(nullptr, false));
}

TEST_F(RndrServicesTest, SkeletonBoxAndOneShotJointBox) {
    UseCamera();
    QoSkelJoint bones[2] = {};
    QoSkeleton s = {2, bones, 0, nullptr};
    s.boundsMin = {-1, -1, -1};
    s.boundsMax = {1, 1, 1};
    QoMtx at;
    QoMtxSetIdentity(&at);
    at.m[3][2] = 10;  // in front of the camera
    QoMtx joints[2];
    QoMtxSetIdentity(&joints[0]);
    QoMtxSetIdentity(&joints[1]);
    joints[1].m[3][2] = -30;  // joint 1 lies behind the camera
    EXPECT_NE(QoSkelIsVisible(&s, &at, joints), 0);
    QoSkelVisibleJoint = 1;
    EXPECT_EQ(QoSkelIsVisible(&s, &at, joints), 0);
    EXPECT_EQ(QoSkelVisibleJoint, -1) << "the request is used once";
    EXPECT_NE(QoSkelIsVisible(&s, &at, joints), 0);
    QoSkelVisibleJoint = 7;  // a joint the skeleton does not have: its own box
    EXPECT_NE(QoSkelIsVisible(&s, &at, joints), 0);
}

// The box of the object's model decides, not its skeleton's.
TEST_F(RndrServicesTest, ObjectBoxIsTheModelsBox) {
    UseCamera();
    QoSkinnedModel model{};
    model.boxMin = {-1, -1, -1};
    model.boxMax = {1, 1, 1};
    QoCharModel object{};
    object.skeleton.boundsMin = {-500, -500, -500};
    object.skeleton.boundsMax = {500, 500, 500};
    object.layers = &model;
    QoMtx at;
    QoMtxSetIdentity(&at);
    at.m[3][2] = 10;
    EXPECT_NE(QoObjectBoxVisible(&object, &at), 0);
    at.m[3][2] = -30;  // behind the camera
    EXPECT_EQ(QoObjectBoxVisible(&object, &at), 0);
    object.layers = nullptr;
    at.m[3][2] = 10;
    EXPECT_EQ(QoObjectBoxVisible(&object, &at), 0) << "no model, nothing to see";
    EXPECT_EQ(QoObjectBoxVisible(nullptr, &at), 0);
}

// An equal index keeps the cached pointer; a new one (or a forget) clears it.
TEST_F(RndrServicesTest, ShadingContextSelection) {
    static const int kCached = 0;
    EXPECT_EQ(QoRndrShadingContext.index, -1);
    QoRndrSetShadingContext(2);
    QoRndrShadingContext.cached = &kCached;
    QoRndrSetShadingContext(2);
    EXPECT_EQ(QoRndrShadingContext.cached, &kCached);
    QoRndrSetShadingContext(3);
    EXPECT_EQ(QoRndrShadingContext.index, 3);
    EXPECT_EQ(QoRndrShadingContext.cached, nullptr);
    QoRndrShadingContext.cached = &kCached;
    QoRndrForgetShadingContext();
    EXPECT_EQ(QoRndrShadingContext.index, 3);
    EXPECT_EQ(QoRndrShadingContext.cached, nullptr);
}

TEST_F(RndrServicesTest, EntryLookupFindsTheFirstWithTheKey) {
    QoRndrEntry entries[3] = {{4, nullptr}, {9, &entries[0]}, {9, &entries[1]}};
    EXPECT_EQ(QoRndrFindEntry(9), nullptr) << "an empty table";
    QoRndrEntries = {3, entries};
    EXPECT_EQ(QoRndrFindEntry(9), &entries[1]);
    EXPECT_EQ(QoRndrFindEntry(4), &entries[0]);
    EXPECT_EQ(QoRndrFindEntry(5), nullptr);
    QoRndrEntries.count = 0;
    EXPECT_EQ(QoRndrFindEntry(4), nullptr) << "a count of 0 searches nothing";
}

// A model of one part on joint 0 with the given primitives, in view.
struct ScatterFixture {
    std::vector<QoScatterPrim> prims;
    QoScatterPart parts[2] = {};
    QoScatterModel model = {};
    QoMtx joints[1];
    QoMtx place;
    explicit ScatterFixture(std::vector<QoScatterPrim> p) : prims(std::move(p)) {
        parts[0] = {0, int32_t(prims.size()), prims.data()};
        parts[1] = {kQoScatterNoJoint, 0, nullptr};
        model = {{-50, -50, -50}, {50, 50, 50}, 0, 1, 2, parts};
        QoMtxSetIdentity(&joints[0]);
        joints[0].m[3][0] = 100;  // the joint moves the part by +100 in x
        QoMtxSetIdentity(&place);
        place.m[3][2] = 60;
    }
};

QoScatterPrim ScatterTri(float z, uint32_t flags = 0) {
    return {{{0, 0, z}, {1, 0, z}, {0, 1, z}, {}}, 3, flags};
}
QoScatterPrim ScatterQuad(float z, uint32_t flags = 0) {
    return {{{0, 0, z}, {2, 0, z}, {2, 2, z}, {0, 2, z}}, 4, flags};
}

TEST_F(RndrServicesTest, ScatterPutsPointsOnTheTakingPartPrimitivesOnly) {
    UseCamera();
    // Two taking part (z 1 and z 4); the others are left out by flag bit 0
    // or by the caller's mask.
    ScatterFixture f({ScatterTri(1), ScatterTri(2, 1), ScatterTri(3, 0x10), ScatterQuad(4)});
    std::vector<QoVec> out(200, QoVec{-1, -1, -1});
    ASSERT_EQ(QoModelScatterPoints(&f.model, &f.place, f.joints, 200, out.data(), 0x10), 1);
    int onTri = 0, onQuad = 0;
    for (const QoVec& p : out) {
        const float x = p.x - 100, y = p.y, z = p.z - 60;
        if (z == 1.0f) {
            EXPECT_TRUE(x >= 0 && y >= 0 && x + y <= 1.0001f) << x << " " << y;
            ++onTri;
        } else if (z == 4.0f) {
            EXPECT_TRUE(x >= 0 && x <= 2 && y >= 0 && y <= 2) << x << " " << y;
            ++onQuad;
        } else {
            ADD_FAILURE() << "a point off the primitives taking part: z " << z;
        }
    }
    EXPECT_EQ(onTri + onQuad, 200);
    EXPECT_GT(onTri, 50);
    EXPECT_GT(onQuad, 50);
}

TEST_F(RndrServicesTest, ScatterResultsWithoutPoints) {
    UseCamera();
    ScatterFixture f({ScatterTri(1)});
    QoVec out[4] = {};
    const QoVec marker = {7, 7, 7};
    std::fill(std::begin(out), std::end(out), marker);
    QoScatterModel noParts = f.model;
    noParts.parts = nullptr;
    QoScatterModel hidden = f.model;
    hidden.flags = kQoScatterModelHidden;
    QoScatterPart noJoint[1] = {{kQoScatterNoJoint, 0, nullptr}};
    QoScatterModel firstWithoutJoint = f.model;
    firstWithoutJoint.parts = noJoint;
    ScatterFixture excluded({ScatterTri(1, 1)});
    QoMtx behind;
    QoMtxSetIdentity(&behind);
    behind.m[3][2] = -200;
    struct Case {
        const QoScatterModel* model;
        const QoMtx* place;
        int32_t result;
    } cases[] = {{&noParts, &f.place, 1},
                 {&hidden, &f.place, 1},
                 {&firstWithoutJoint, &f.place, 1},
                 {&excluded.model, &f.place, 1},
                 {&f.model, &behind, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(QoModelScatterPoints(c.model, c.place, f.joints, 4, out, 0), c.result);
        for (const QoVec& p : out)
            EXPECT_EQ(p.x, 7.0f);
    }
    QoModelScatterEnabled = 0;
    EXPECT_EQ(QoModelScatterPoints(&f.model, &f.place, f.joints, 4, out, 0), 0);
}

TEST_F(RndrServicesTest, ScatterOverMoreThan256PrimitivesUsesTheFirst256) {
    UseCamera();
    std::vector<QoScatterPrim> prims;
    for (int i = 0; i < 300; ++i)
        prims.push_back(ScatterTri(float(i) * 0.125f));
    ScatterFixture f(prims);
    std::vector<QoVec> out(4000);
    ASSERT_EQ(QoModelScatterPoints(&f.model, &f.place, f.joints, 4000, out.data(), 0), 1);
    float highest = 0;
    for (const QoVec& p : out)
        highest = std::max(highest, p.z - 60);
    EXPECT_EQ(highest, 255 * 0.125f);
}

// Root 0 with children 1 (a leaf in view) and 2 (an inner node wholly in
// view, whose children must not be tested); node 3 a leaf off screen.
TEST_F(RndrServicesTest, TreeVisibilityMarksInstances) {
    UseCamera();
    const QoInstTreeNode nodes[] = {
        {{-200, -5, 2}, {5, 5, 90}, {1, 2}, 4, 0},
        {{-15, -1, 10}, {-5, 1, 12}, {-1, -1}, 1, 0},        // crosses the left side
        {{-1, -1, 10}, {1, 1, 12}, {4, 5}, 2, 1},            // wholly inside
        {{-1, -1, -20}, {1, 1, -10}, {-1, -1}, 1, 3},        // behind
        {{500, 500, 500}, {501, 501, 501}, {-1, -1}, 1, 1},  // would be 0 if tested
        {{500, 500, 500}, {501, 501, 501}, {-1, -1}, 1, 2},
    };
    const int32_t roots[] = {0, 3};
    const float distances[] = {95, 0};  // 0: the camera's far distance
    const int32_t leafInstances[] = {5, 2, 6, 1};
    const QoInstTree tree = {nodes, 6, roots, distances, 2, leafInstances, 4};
    uint8_t states[2] = {};
    QoInstTreeOwner owner = {&tree, states, 8, 0};
    QoInstTreeVisibility(&owner, 0);
    EXPECT_TRUE(owner.flags & kQoInstStatesValid);
    const int32_t expected[8] = {0, 0, 1, 0, 0, 2, 1, 0};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(QoInstTreeState(&owner, i), expected[i]) << i;

    QoInstTreeVisibilityEnabled = 0;
    QoInstTreeVisibility(&owner, 0);
    EXPECT_FALSE(owner.flags & kQoInstStatesValid);
}

TEST_F(RndrServicesTest, TreeWhoseLinksLoopEnds) {
    UseCamera();
    const QoInstTreeNode nodes[] = {
        {{-200, -5, 2}, {5, 5, 90}, {0, 1}, 1, 0},
        {{-200, -5, 2}, {5, 5, 90}, {0, 99}, 1, 0},
    };
    const int32_t roots[] = {0};
    const int32_t leafInstances[] = {0};
    const QoInstTree tree = {nodes, 2, roots, nullptr, 1, leafInstances, 1};
    uint8_t states[1] = {};
    QoInstTreeOwner owner = {&tree, states, 1, 0};
    QoInstTreeVisibility(&owner, 0);
    EXPECT_TRUE(owner.flags & kQoInstStatesValid);
}

}  // namespace
