// Instanced ribbon objects: the registry and its refusals, the entries'
// batches, index arrays and shared working buffers, removal, and the
// per-point frames along the curves; the ribbon system they start.
#include "davade/qo3d/qoribbonobject.h"

#include "davade/pc/qoframetime.h"
#include "davade/qo3d/qoribbonsystem.h"
#include "davade/qo3d/qotex.h"
#include "davade/qo3d/qotexd3d.h"
#include "davade/qo3d/tests/devlayer_fixture.h"
#include "davade/qofile/qoheap.h"
#include "davade/qomath/qotypes.h"
#include "davade/qomath/qovec.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

class RibbonObject : public devlayer_test::DevLayerTest {
protected:
    void SetUp() override {
        DevLayerTest::SetUp();
        QoRibbonObjectsResetForTests();
        QoFrameCount = 0;
        MakeDevice(32, 16, 6);
    }
    void TearDown() override {
        QoRibbonObjectsResetForTests();
        QoFrameCount = 0;
        DevLayerTest::TearDown();
    }

    // A ribbon object with the strip counts and curve point counts given.
    struct Object {
        std::vector<QoRibbonStripSet> sets;
        std::vector<QoRibbonCurve> curves;
        QoRibbonObject object{};
        Object(std::vector<int32_t> strips, std::vector<int32_t> points, int32_t kind = 2) {
            for (int32_t n : strips)
                sets.push_back({0, n});
            for (int32_t p : points)
                curves.push_back({0, p});
            object = {kind, int32_t(sets.size()), sets.data(), int32_t(curves.size()),
                      curves.data()};
        }
    };

    static bool Aligned(const void* p, uintptr_t to) {
        return reinterpret_cast<uintptr_t>(p) % to == 0;
    }
    static bool IsIdentity(const float* m) {
        for (int32_t i = 0; i < 16; ++i)
            if (m[i] != (i % 5 == 0 ? 1.0f : 0.0f))
                return false;
        return true;
    }
};

TEST_F(RibbonObject, RefusedObjectsLeaveTheRegistryUnchanged) {
    Object other({3}, {2}, 1), noSets({}, {2}), noStrips({0, 0}, {2}), negative({2, -1}, {2}),
        negativePoints({2}, {4, -3}), ok({2}, {2});
    QoRibbonObject missingArray{2, 1, nullptr, 0, nullptr};
    const struct {
        const char* what;
        QoRibbonObject* object;
        int32_t level;
    } cases[] = {
        {"level 5", &ok.object, 5},
        {"null", nullptr, 6},
        {"another kind", &other.object, 6},
        {"no strip sets", &noSets.object, 6},
        {"strip sets without strips", &noStrips.object, 6},
        {"a negative strip count", &negative.object, 6},
        {"a negative point count", &negativePoints.object, 6},
        {"strip sets without their array", &missingArray, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QoShaderLevel = c.level;
        EXPECT_FALSE(QoRibbonObjectRegister(c.object));
        EXPECT_EQ(QoRibbonObjects.count, 0);
        EXPECT_EQ(QoRibbonObjects.entries, nullptr);
        EXPECT_EQ(QoRibbonCurveWork.block, nullptr);
        EXPECT_EQ(QoRibbonInstanceStaging.block, nullptr);
    }
    // Nothing of the system is made for an object refused before its start.
    QoShaderLevel = 5;
    QoRibbonSystemRelease();
    EXPECT_FALSE(QoRibbonObjectRegister(&ok.object));
    EXPECT_EQ(QoRibbonSystemRecord.targets[0], nullptr);
}

TEST_F(RibbonObject, RegisteringMakesTheEntryItsBatchIndicesAndWorkingBuffers) {
    Object a({3, 4}, {5, 9, 2});
    ASSERT_TRUE(QoRibbonObjectRegister(&a.object));
    ASSERT_EQ(QoRibbonObjects.count, 1);
    const QoRibbonEntry& e = QoRibbonObjects.entries[0];
    EXPECT_EQ(e.object, &a.object);
    EXPECT_EQ(e.instanceCount, 7);
    EXPECT_EQ(e.frameCapacity, 0);
    EXPECT_EQ(e.frames, nullptr);
    EXPECT_EQ(e.frameStamp, 0u);
    EXPECT_EQ(e.batch.levelCount, kQoRibbonDefaultLevels);
    ASSERT_NE(e.batch.instances.device, nullptr);
    EXPECT_EQ(e.batch.instances.size, 7 * kQoRibbonInstanceBytes);
    ASSERT_NE(e.indexBlock, nullptr);
    EXPECT_TRUE(Aligned(e.indices, 16));
    EXPECT_LE(reinterpret_cast<uintptr_t>(e.indices) - reinterpret_cast<uintptr_t>(e.indexBlock),
              16u);
    for (uint32_t j = 0; j < 7; ++j) {
        EXPECT_EQ(e.indices[3 * j], j);
        EXPECT_EQ(e.indices[3 * j + 1], 0u);
        EXPECT_EQ(e.indices[3 * j + 2], 0u);
    }
    // The shared buffers: the largest point count 9, the instance count 7,
    // each used from a 128-byte boundary inside its block.
    EXPECT_EQ(QoRibbonCurveWork.size, 9);
    EXPECT_EQ(QoRibbonInstanceStaging.size, 7);
    for (const QoRibbonWorkBuffer* w : {&QoRibbonCurveWork, &QoRibbonInstanceStaging}) {
        ASSERT_NE(w->block, nullptr);
        EXPECT_TRUE(Aligned(w->data, 128));
        EXPECT_LT(reinterpret_cast<uintptr_t>(w->data) - reinterpret_cast<uintptr_t>(w->block),
                  128u);
    }
    // The system: the two screen-size targets, clamped in u and v, and the
    // instance declaration; the shaders wait for the ribbon draw.
    const QoRibbonSystem& s = QoRibbonSystemRecord;
    const int32_t formats[2] = {kQoTexFormatR32F, kQoTexFormatDepth};
    for (int32_t i = 0; i < 2; ++i) {
        ASSERT_NE(s.targets[i], nullptr);
        EXPECT_EQ(s.targets[i]->format, formats[i]);
        EXPECT_EQ(s.targets[i]->width, 32);
        EXPECT_EQ(s.targets[i]->height, 16);
        EXPECT_EQ((s.targets[i]->samplerDesc[0] >> 8) & 7, plat::gfx::kAddressClamp);
        EXPECT_EQ((s.targets[i]->samplerDesc[0] >> 11) & 7, plat::gfx::kAddressClamp);
    }
    EXPECT_NE(s.instanceDecl, nullptr);
    EXPECT_EQ(s.vertexShader, nullptr);
    // A second registration starts nothing anew.
    QoTexture* first = s.targets[0];
    Object b({1}, {});
    ASSERT_TRUE(QoRibbonObjectRegister(&b.object));
    EXPECT_EQ(s.targets[0], first);
    EXPECT_EQ(QoRibbonCurveWork.size, 9);
}

TEST_F(RibbonObject, RemovalKeepsTheOtherEntriesAndTheLastReleasesTheSystem) {
    Object a({2}, {3}), b({5}, {1}), c({4}, {});
    ASSERT_TRUE(QoRibbonObjectRegister(&a.object));
    ASSERT_TRUE(QoRibbonObjectRegister(&b.object));
    ASSERT_TRUE(QoRibbonObjectFrames(&a.object, nullptr, 0.0f));
    const QoRibbonEntry before = QoRibbonObjects.entries[0];
    ASSERT_NE(before.frames, nullptr);

    // The second removed: the first keeps its index array and frame block.
    EXPECT_TRUE(QoRibbonObjectUnregister(&b.object));
    ASSERT_EQ(QoRibbonObjects.count, 1);
    const QoRibbonEntry& kept = QoRibbonObjects.entries[0];
    EXPECT_EQ(kept.object, &a.object);
    EXPECT_EQ(kept.indexBlock, before.indexBlock);
    EXPECT_EQ(kept.indices[3], 1u);
    EXPECT_EQ(kept.frames, before.frames);
    EXPECT_EQ(kept.frameCapacity, 1);
    EXPECT_TRUE(IsIdentity(kept.frames + 32));
    EXPECT_EQ(kept.batch.instances.device, before.batch.instances.device);
    EXPECT_EQ(QoRibbonObjectFind(&b.object), nullptr);

    // Entries moved by a removal still take part in a device reset: the
    // buffer list names them where they are now.
    ASSERT_TRUE(QoRibbonObjectRegister(&b.object));
    ASSERT_TRUE(QoRibbonObjectRegister(&c.object));
    EXPECT_TRUE(QoRibbonObjectUnregister(&a.object));
    ASSERT_EQ(QoRibbonObjects.count, 2);
    EXPECT_EQ(QoRibbonObjects.entries[0].object, &b.object);
    EXPECT_EQ(QoRibbonObjects.entries[1].object, &c.object);
    QoRndrDynamicBuffersRelease();
    EXPECT_EQ(QoRibbonObjects.entries[1].batch.instances.device, nullptr);
    QoRndrDynamicBuffersRecreate();
    for (int32_t i = 0; i < 2; ++i)
        EXPECT_NE(QoRibbonObjects.entries[i].batch.instances.device, nullptr) << i;

    // The last one: the registry empties, the system goes, and the answer
    // is false; an object never registered is false too.
    EXPECT_TRUE(QoRibbonObjectUnregister(&c.object));
    EXPECT_FALSE(QoRibbonObjectUnregister(&b.object));
    EXPECT_EQ(QoRibbonObjects.count, 0);
    EXPECT_EQ(QoRibbonObjects.entries, nullptr);
    EXPECT_EQ(QoRibbonSystemRecord.targets[0], nullptr);
    EXPECT_EQ(QoRibbonSystemRecord.targets[1], nullptr);
    EXPECT_EQ(QoRibbonSystemRecord.instanceDecl, nullptr);
    EXPECT_FALSE(QoRibbonObjectUnregister(&a.object));
    EXPECT_FALSE(QoRibbonObjectUnregister(nullptr));
}

TEST_F(RibbonObject, AnEntryWhoseBatchFailedStaysRegisteredAndGoesOnce) {
    // A full list of dynamic buffers refuses the batch's instance buffer.
    QoVtxBuffer placeholder{};
    for (QoVtxBuffer*& slot : QoRndrDynamicBuffers)
        slot = &placeholder;
    Object a({3}, {2});
    EXPECT_FALSE(QoRibbonObjectRegister(&a.object));
    for (QoVtxBuffer*& slot : QoRndrDynamicBuffers)
        slot = nullptr;
    ASSERT_EQ(QoRibbonObjects.count, 1);
    const QoRibbonEntry& e = QoRibbonObjects.entries[0];
    EXPECT_EQ(e.object, &a.object);
    EXPECT_EQ(e.batch.instances.device, nullptr);
    EXPECT_EQ(e.indexBlock, nullptr);
    EXPECT_FALSE(QoRibbonObjectUnregister(&a.object));
    EXPECT_EQ(QoRibbonObjects.count, 0);
    EXPECT_FALSE(QoRibbonObjectUnregister(&a.object));
}

TEST_F(RibbonObject, TheStagingBufferIsRemadeOnlyForAtLeastItsSize) {
    // A mark in the staging buffer survives unless the block is made anew
    // (new blocks are cleared).
    auto mark = [] { std::memset(QoRibbonInstanceStaging.data, 0x5A, 4); };
    auto marked = [] {
        return static_cast<const uint8_t*>(QoRibbonInstanceStaging.data)[0] == 0x5A;
    };
    Object four({4}, {}), three({1, 2}, {}), fourAgain({4}, {}), six({6}, {});
    ASSERT_TRUE(QoRibbonObjectRegister(&four.object));
    EXPECT_EQ(QoRibbonInstanceStaging.size, 4);
    mark();
    ASSERT_TRUE(QoRibbonObjectRegister(&three.object));
    EXPECT_TRUE(marked()) << "3 < 4: kept";
    ASSERT_TRUE(QoRibbonObjectRegister(&fourAgain.object));
    EXPECT_FALSE(marked()) << "4 >= 4: remade";
    EXPECT_EQ(QoRibbonInstanceStaging.size, 4);
    mark();
    ASSERT_TRUE(QoRibbonObjectRegister(&six.object));
    EXPECT_FALSE(marked());
    EXPECT_EQ(QoRibbonInstanceStaging.size, 6);
}

TEST_F(RibbonObject, AFailedWorkingBufferRecordsMinusOneAndTheNextRegistrationRetries) {
    // An engine heap too small for the curve work buffer of 4000 points.
    alignas(16) static uint8_t region[16384];
    QoMemHeap* heap = QoMemHeapCreate(region, sizeof region, 0);
    ASSERT_NE(heap, nullptr);
    QoMemHeap* previous = QoMemSetHeap(heap);
    Object big({2}, {4000}), small({1}, {3});
    EXPECT_TRUE(QoRibbonObjectRegister(&big.object));
    EXPECT_EQ(QoRibbonCurveWork.size, -1);
    EXPECT_EQ(QoRibbonCurveWork.block, nullptr);
    EXPECT_EQ(QoRibbonInstanceStaging.size, 2);
    // The next registration, whatever its points, tries again.
    EXPECT_TRUE(QoRibbonObjectRegister(&small.object));
    EXPECT_EQ(QoRibbonCurveWork.size, 3);
    EXPECT_NE(QoRibbonCurveWork.block, nullptr);
    QoRibbonObjectsResetForTests();  // the blocks go back to the heap they came from
    QoMemSetHeap(previous);
}

void RibbonObjectTestDirections(const QoRibbonCurveSet* set, float time, int32_t point,
                                QoVec* out) {
    const auto* table = static_cast<const QoVec(*)[3]>(set->owner);
    for (int32_t k = 0; k < 3; ++k) {
        out[k] = table[point][k];
        out[k].x += time;  // time 0 in the checked builds
    }
}

TEST_F(RibbonObject, FramesFollowTheDirectionsOfEachPoint) {
    Object a({2}, {2});
    ASSERT_TRUE(QoRibbonObjectRegister(&a.object));
    QoVec directions[2][3] = {
        {{0, 0, 2}, {0, 3, 0}, {5, 0, 0}},
        {{0, 0, 0}, {1, 1, 0}, {0.3f, -0.4f, 1.2f}},
    };
    QoRibbonCurveSet set{2, RibbonObjectTestDirections, directions};
    QoFrameCount = 5;
    ASSERT_TRUE(QoRibbonObjectFrames(&a.object, &set, 0.0f));
    const QoRibbonEntry& e = QoRibbonObjects.entries[0];
    ASSERT_EQ(e.frameCapacity, 3);
    EXPECT_EQ(e.frameStamp, 5u);
    for (int32_t m = 0; m < 3; ++m)
        EXPECT_TRUE(IsIdentity(e.frames + 16 * m)) << m;
    const float r = std::sqrt(0.5f);
    // Rows u, s, d of the first five frames: d along z; along y; along x
    // (s from the y axis instead); zero (the identity); along (1, 1, 0).
    const float expected[5][3][3] = {
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},   {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
        {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},   {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {{r, -r, 0}, {0, 0, -1}, {r, r, 0}},
    };
    for (int32_t f = 0; f < 6; ++f) {
        const float* m = e.frames + 48 + 16 * f;
        SCOPED_TRACE(f);
        EXPECT_EQ(m[3], 0.0f);
        EXPECT_EQ(m[7], 0.0f);
        EXPECT_EQ(m[11], 0.0f);
        EXPECT_EQ(m[12], 0.0f);
        EXPECT_EQ(m[13], 0.0f);
        EXPECT_EQ(m[14], 0.0f);
        EXPECT_EQ(m[15], 1.0f);
        if (f < 5) {
            for (int32_t row = 0; row < 3; ++row)
                for (int32_t c = 0; c < 3; ++c)
                    EXPECT_NEAR(m[4 * row + c], expected[f][row][c], 1e-6f) << row << "," << c;
            continue;
        }
        // Any other direction: an orthonormal right-handed frame ending in d.
        QoVec u{m[0], m[1], m[2]}, s{m[4], m[5], m[6]}, d{m[8], m[9], m[10]}, cross;
        QoVec want;
        QoVecNorm(&want, &directions[1][2]);
        EXPECT_NEAR(QoVecDot(&d, &want), 1.0f, 1e-6f);
        EXPECT_NEAR(QoVecMag(&u), 1.0f, 1e-6f);
        EXPECT_NEAR(QoVecMag(&s), 1.0f, 1e-6f);
        EXPECT_NEAR(QoVecDot(&u, &s), 0.0f, 1e-6f);
        EXPECT_NEAR(QoVecDot(&s, &d), 0.0f, 1e-6f);
        EXPECT_NEAR(s.x, 0.0f, 1e-6f);  // s = d x (1, 0, 0) has no x
        QoVecCross(&cross, &s, &d);
        EXPECT_NEAR(QoVecDot(&cross, &u), 1.0f, 1e-6f);
    }

    // Built once per frame number.
    directions[0][0] = {0, 1, 0};
    ASSERT_TRUE(QoRibbonObjectFrames(&a.object, &set, 0.0f));
    EXPECT_EQ(e.frames[48 + 9], 0.0f) << "not rebuilt in frame 5";
    QoFrameCount = 6;
    ASSERT_TRUE(QoRibbonObjectFrames(&a.object, &set, 0.0f));
    EXPECT_EQ(e.frames[48 + 9], 1.0f) << "rebuilt in frame 6";
    EXPECT_EQ(e.frameStamp, 6u);

    // Switched off: the identities are written, the points left alone.
    QoRibbonFramesOn = false;
    QoFrameCount = 7;
    e.frames[5] = 9.0f;
    directions[0][0] = {0, 0, 1};
    ASSERT_TRUE(QoRibbonObjectFrames(&a.object, &set, 0.0f));
    EXPECT_TRUE(IsIdentity(e.frames + 16));
    EXPECT_EQ(e.frames[48 + 9], 1.0f);
    EXPECT_EQ(e.frameStamp, 6u);
}

TEST_F(RibbonObject, TheFrameBlockHoldsOneMorePointThanTheCurveSet) {
    Object a({1}, {});
    ASSERT_TRUE(QoRibbonObjectRegister(&a.object));
    const QoRibbonEntry& e = QoRibbonObjects.entries[0];
    // Without a curve set: the three identities only.
    ASSERT_TRUE(QoRibbonObjectFrames(&a.object, nullptr, 0.0f));
    EXPECT_EQ(e.frameCapacity, 1);
    QoRibbonCurveSet set{4, nullptr, nullptr};
    QoFrameCount = 1;
    ASSERT_TRUE(QoRibbonObjectFrames(&a.object, &set, 0.0f));
    EXPECT_EQ(e.frameCapacity, 5);
    for (int32_t m = 0; m < 15; ++m)  // no evaluation: zero directions, identities
        EXPECT_TRUE(IsIdentity(e.frames + 16 * m)) << m;
    // A smaller set keeps the block.
    const float* block = e.frames;
    set.pointCount = 2;
    ASSERT_TRUE(QoRibbonObjectFrames(&a.object, &set, 0.0f));
    EXPECT_EQ(e.frames, block);
    EXPECT_EQ(e.frameCapacity, 5);
    // Refusals.
    set.pointCount = -1;
    EXPECT_FALSE(QoRibbonObjectFrames(&a.object, &set, 0.0f));
    set.pointCount = INT32_MAX;
    EXPECT_FALSE(QoRibbonObjectFrames(&a.object, &set, 0.0f));
    Object stranger({1}, {});
    EXPECT_FALSE(QoRibbonObjectFrames(&stranger.object, &set, 0.0f));
    EXPECT_FALSE(QoRibbonObjectFrames(nullptr, &set, 0.0f));
}

}  // namespace
