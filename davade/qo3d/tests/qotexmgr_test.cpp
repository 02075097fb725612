// The texture manager's release list and its flush, slot assignment in key
// order, textures made from file images, binds through the stage cache, and
// material texture-coordinate animation.
#include "davade/qo3d/tests/dds_writer.h"
#include "davade/qo3d/tests/mtl_fixture.h"

#include "davade/qo3d/qomtlanim.h"
#include "davade/qo3d/qotexd3d.h"
#include "davade/qo3d/qotexmgr.h"
#include "davade/qomath/qoangle.h"

#include <string>
#include <vector>

namespace {

using devlayer_test::DevLayerTest;
using mtl_test::MtlTest;
namespace gfx = plat::gfx;

int32_t g_texMgrWarnings = 0;
void TexMgrCountWarning(const char*) { ++g_texMgrWarnings; }

// A manager of `slots` slots over vectors of its own, installed as QoTexMgr.
struct TexMgrSetUp {
    std::vector<QoTexture*> registered, pending, reregister;
    std::vector<uint8_t> inUse;
    std::vector<uint32_t> keys;
    std::vector<QoTexMtlSlot> mtlSlots;

    explicit TexMgrSetUp(int32_t slots)
        : registered(size_t(slots), nullptr),
          pending(size_t(slots), nullptr),
          reregister(size_t(slots), nullptr),
          inUse(size_t(slots), 0),
          keys(size_t(slots), 0) {
        Install();
    }
    void Install() {
        QoTexManager& m = QoTexMgr;
        m.registered = registered.data();
        m.capacity = int32_t(registered.size());
        m.inUse = inUse.data();
        m.keys = keys.data();
        m.pending = pending.data();
        m.reregister = reregister.data();
        m.mtlSlots = mtlSlots.data();
        m.mtlSlotCount = int32_t(mtlSlots.size());
    }
    void Register(QoTexture* t, QoTexRegistration* r, int32_t slot, uint32_t key) {
        registered[size_t(slot)] = t;
        inUse[size_t(slot)] = 1;
        keys[size_t(slot)] = key;
        r->slot = -5;
        t->registration = r;
        t->flags |= kQoTexFlagInUse;
    }
    void AddMtlSlot(int32_t key, uint16_t useCount, uint16_t slot) {
        QoTexMtlSlot s{};
        s.key = key;
        s.useCount = useCount;
        s.slot = slot;
        mtlSlots.push_back(s);
        Install();
    }
};

class TexMgr : public DevLayerTest {
protected:
    void SetUp() override {
        DevLayerTest::SetUp();
        QoTexManagerResetForTests();
        g_texMgrWarnings = 0;
        QoSetWarningHook(TexMgrCountWarning);
    }
    void TearDown() override {
        QoSetWarningHook(nullptr);
        QoTexManagerResetForTests();
        DevLayerTest::TearDown();
    }
};

TEST_F(TexMgr, AReleasedTextureIsQueuedOnce) {
    TexMgrSetUp set(4);
    QoTexture a{}, b{}, loose{};
    QoTexRegistration ra{}, rb{}, rl{};
    set.Register(&a, &ra, 1, 0);
    set.Register(&b, &rb, 3, 0);

    QoTexRelease(&a);
    QoTexRelease(&a);
    EXPECT_EQ(a.flags & kQoTexFlagInUse, 0u);
    QoTexQueueRelease(&b);
    EXPECT_EQ(b.flags & kQoTexFlagInUse, kQoTexFlagInUse);  // only the release clears it
    ASSERT_EQ(QoTexMgr.pendingCount, 2);
    EXPECT_EQ(set.pending[0], &a);
    EXPECT_EQ(set.pending[1], &b);

    // Unregistered, or registered but in no slot in use: only the flag.
    loose.flags = kQoTexFlagInUse;
    QoTexRelease(&loose);
    EXPECT_EQ(loose.flags, 0u);
    loose.registration = &rl;
    QoTexRelease(&loose);
    set.registered[0] = &loose;  // a slot not in use
    QoTexRelease(&loose);
    EXPECT_EQ(QoTexMgr.pendingCount, 2);
    QoTexRelease(nullptr);

    // A full list refuses, reported, and writes nothing past its end.
    set.inUse[0] = 1;
    QoTexMgr.pendingCount = 4;
    set.pending[2] = set.pending[3] = &b;
    QoTexRelease(&loose);
    EXPECT_EQ(QoTexMgr.pendingCount, 4);
    EXPECT_EQ(g_texMgrWarnings, 1);

    // No manager arrays: nothing.
    QoTexManagerResetForTests();
    QoTexRelease(&a);
    EXPECT_EQ(QoTexMgr.pendingCount, 0);
}

TEST_F(TexMgr, AFlushReleasesStoresSlotsAndAssigns) {
    MakeDevice();
    TexMgrSetUp set(4);
    QoTexture t[4] = {};
    QoTexRegistration r[4] = {};
    for (QoTexture& x : t) {
        x.width = x.height = 4;
        x.format = kQoTexFormatArgb;
        x.levelCount = 1;
        ASSERT_TRUE(QoTexCreateD3D(&x));
    }
    set.Register(&t[0], &r[0], 0, 30);
    set.Register(&t[1], &r[1], 1, 10);
    set.Register(&t[2], &r[2], 2, 20);
    r[3].slot = 3;  // names a slot not in use
    t[3].registration = &r[3];
    set.AddMtlSlot(5, 1, 77);
    set.AddMtlSlot(-3, 2, 77);
    set.AddMtlSlot(9, 0, 77);
    set.AddMtlSlot(1, 1, 77);

    // Both lists empty: nothing, not even the slot numbers.
    QoTexFlushPending();
    EXPECT_EQ(r[0].slot, -5);
    EXPECT_EQ(set.mtlSlots[0].slot, 77);

    QoTexRelease(&t[1]);
    set.reregister[0] = &t[2];
    set.reregister[1] = &t[1];  // released by this flush
    set.reregister[2] = &t[3];
    QoTexMgr.reregisterCount = 3;
    QoTexFlushPending();

    // The release step: device texture gone, slot freed, registration cleared.
    EXPECT_EQ(t[1].d3dTexture, nullptr);
    EXPECT_EQ(t[1].registration, nullptr);
    EXPECT_EQ(set.registered[1], nullptr);
    EXPECT_EQ(set.inUse[1], 0);
    EXPECT_NE(t[0].d3dTexture, nullptr);
    // Slot numbers of the slots in use.
    EXPECT_EQ(r[0].slot, 0);
    EXPECT_EQ(r[2].slot, 2);
    // Re-registered: only the texture whose slot is in use.
    EXPECT_EQ(QoTexDrawItemLog.count, 1);
    EXPECT_EQ(QoTexDrawItemLog.last, &t[2]);
    EXPECT_EQ(QoTexMgr.pendingCount, 0);
    EXPECT_EQ(QoTexMgr.reregisterCount, 0);
    // Pairs by key: (20, slot 2), (30, slot 0); records by key: -3, 1, 5.
    EXPECT_EQ(set.mtlSlots[1].slot, 2);
    EXPECT_EQ(set.mtlSlots[3].slot, 0);
    EXPECT_EQ(set.mtlSlots[0].slot, 77);  // past the last pair: kept
    EXPECT_EQ(set.mtlSlots[2].slot, 77);  // no use count

    for (QoTexture& x : t)
        QoTexReleaseD3D(&x);
}

TEST_F(TexMgr, SlotAssignmentStopsAtItsCaps) {
    // 600 slots in use, keys falling with the slot: only the first 512
    // pairs count, so the smallest key taken is that of slot 511.
    TexMgrSetUp set(600);
    for (int32_t s = 0; s < 600; ++s) {
        set.inUse[size_t(s)] = 1;
        set.keys[size_t(s)] = uint32_t(1000 - s);
    }
    // 1100 records with use counts, keys rising with the place; the first
    // record keeps its key order place whatever comes after the cap.
    set.mtlSlots.resize(1100);
    for (int32_t i = 0; i < 1100; ++i) {
        set.mtlSlots[size_t(i)].key = 2000 - i;
        set.mtlSlots[size_t(i)].useCount = 1;
        set.mtlSlots[size_t(i)].slot = 9999;
    }
    set.Install();
    QoTexAssignSlots(&QoTexMgr);
    // Records 0 to 1023 sorted by key: record 1023 (key 977) first; it takes
    // the smallest key's slot, 511. Record 512 takes slot 0 (key 1000);
    // records 0 to 511 (keys 2000 down to 1489) are past the last pair.
    EXPECT_EQ(set.mtlSlots[1023].slot, 511);
    EXPECT_EQ(set.mtlSlots[1022].slot, 510);
    EXPECT_EQ(set.mtlSlots[512].slot, 0);
    EXPECT_EQ(set.mtlSlots[511].slot, 9999);
    EXPECT_EQ(set.mtlSlots[0].slot, 9999);
    EXPECT_EQ(set.mtlSlots[1024].slot, 9999);  // past the record cap
    EXPECT_EQ(g_texMgrWarnings, 2);
    QoTexAssignSlots(&QoTexMgr);
    EXPECT_EQ(g_texMgrWarnings, 2);  // reported once

    // Equal keys: the pairs keep slot order.
    TexMgrSetUp same(3);
    for (int32_t s = 0; s < 3; ++s)
        same.inUse[size_t(s)] = 1;
    same.AddMtlSlot(4, 1, 0);
    same.AddMtlSlot(2, 1, 0);
    same.AddMtlSlot(3, 1, 0);
    QoTexAssignSlots(&QoTexMgr);
    EXPECT_EQ(same.mtlSlots[1].slot, 0);
    EXPECT_EQ(same.mtlSlots[2].slot, 1);
    EXPECT_EQ(same.mtlSlots[0].slot, 2);
    QoTexAssignSlots(nullptr);
}

TEST_F(TexMgr, ImageTexturesTakeTheirSizeFromTheImage) {
    MakeDevice();
    const std::vector<uint8_t> image = dds_test::ArgbDds(8, 4, 1, 0xFF112233u);
    QoTexture t{};
    t.width = t.height = 1;
    EXPECT_FALSE(QoTexCreateFromImage(&t));  // no source
    t.sourceData = image.data();
    EXPECT_FALSE(QoTexCreateFromImage(&t));  // no size
    t.sourceSize = uint32_t(image.size());
    ASSERT_TRUE(QoTexCreateFromImage(&t));
    EXPECT_NE(t.d3dTexture, nullptr);
    EXPECT_EQ(t.width, 8);
    EXPECT_EQ(t.height, 4);
    // Made again: the first device texture is released, not leaked.
    ASSERT_TRUE(QoTexCreateFromImage(&t));

    QoTexReleaseImageTexture(&t);
    EXPECT_EQ(t.d3dTexture, nullptr);
    QoTexReleaseImageTexture(&t);  // nothing left: nothing happens

    // A refused image: no device texture, the size unchanged, the device's
    // answer in the last-result word.
    std::vector<uint8_t> broken = image;
    broken.resize(100);
    t.sourceData = broken.data();
    t.sourceSize = uint32_t(broken.size());
    EXPECT_FALSE(QoTexCreateFromImage(&t));
    EXPECT_EQ(t.d3dTexture, nullptr);
    EXPECT_EQ(t.width, 8);
    EXPECT_EQ(t.height, 4);
    EXPECT_TRUE(plat::failed(QoD3DLastResult()));
    EXPECT_EQ(g_texMgrWarnings, 1);

    // Without source data the release leaves the device texture alone.
    QoTexture other{};
    other.width = other.height = 4;
    other.format = kQoTexFormatArgb;
    other.levelCount = 1;
    ASSERT_TRUE(QoTexCreateD3D(&other));
    QoTexReleaseImageTexture(&other);
    EXPECT_NE(other.d3dTexture, nullptr);
    QoTexReleaseD3D(&other);
}

TEST_F(TexMgr, BindsSkipWhatTheCachedStagesHold) {
    MakeDevice();
    QoTexture t{};
    t.width = t.height = 4;
    t.format = kQoTexFormatArgb;
    t.levelCount = 1;
    ASSERT_TRUE(QoTexCreateD3D(&t));
    Dev()->resetStats();
    EXPECT_EQ(QoRndrBindTexture(&t, 0), plat::kOk);
    EXPECT_EQ(QoRndrBindTexture(&t, 0), plat::kOk);
    EXPECT_EQ(Calls(gfx::Op::SetTexture), 1u);
    EXPECT_EQ(QoRndrBindTexture(&t, 6), plat::kOk);
    EXPECT_EQ(QoRndrBindTexture(&t, 6), plat::kOk);
    EXPECT_EQ(Calls(gfx::Op::SetTexture), 3u);
    gfx::BaseTexture* bound = nullptr;
    Dev()->getTexture(6, &bound);
    EXPECT_EQ(bound, t.d3dTexture);
    if (bound)
        bound->release();
    EXPECT_EQ(QoRndrBindTexture(nullptr, 0), plat::kOk);
    EXPECT_EQ(Calls(gfx::Op::SetTexture), 4u);
    // A stage the device does not have: its answer is the last result.
    const int32_t result = QoRndrBindTexture(&t, 1000);
    EXPECT_TRUE(plat::failed(result));
    EXPECT_EQ(QoD3DLastResult(), result);
    QoRndrBindTexture(nullptr, 6);
    QoTexReleaseD3D(&t);
}

// ---------------------------------------------------------------------------
// Material texture-coordinate animation

class MtlAnim : public MtlTest {
protected:
    void SetUp() override {
        MtlTest::SetUp();
        ASSERT_EQ(QoMtlInitEx(8), 1);
    }

    static QoMtlUvAnim Layer(uint8_t u, uint8_t v, float uSpeed, float vSpeed, float uAmp = 0,
                             float vAmp = 0) {
        QoMtlUvAnim a{};
        a.uType = u;
        a.vType = v;
        a.uSpeed = uSpeed;
        a.vSpeed = vSpeed;
        a.uAmplitude = uAmp;
        a.vAmplitude = vAmp;
        return a;
    }
};

TEST_F(MtlAnim, ScrollingWrapsAndFrozenLayersStay) {
    QoMaterial* m = QoMtlCreate(2, 0);
    ASSERT_NE(m, nullptr);
    for (const QoMtlUvAnim& a : m->uvAnim)
        EXPECT_EQ(a.empty, -1);
    const QoMtlUvAnim scroll = Layer(kQoMtlUvScroll, kQoMtlUvScroll, 0.75f, -0.25f);
    const QoMtlUvAnim frozenU = Layer(kQoMtlUvFrozen, kQoMtlUvScroll, 0.5f, 0.5f);
    ASSERT_TRUE(QoMtlSetUvAnim(m, 0, &scroll));
    ASSERT_TRUE(QoMtlSetUvAnim(m, 1, &frozenU));
    EXPECT_TRUE(QoMtlGroups[2].flags & kQoMtlGroupAnimated);
    EXPECT_FALSE(QoMtlGroups[0].flags & kQoMtlGroupAnimated);
    m->layerUvOffset[1][0] = 0.3f;
    m->layerUvOffset[1][1] = 0.4f;
    m->layerUvOffset[2][0] = 0.6f;  // an empty layer

    QoMtlAnimUpdate(1.0f);
    EXPECT_FLOAT_EQ(m->layerUvOffset[0][0], 0.75f);
    EXPECT_FLOAT_EQ(m->layerUvOffset[0][1], 0.75f);  // -0.25 wrapped
    QoMtlAnimUpdate(1.0f);
    EXPECT_FLOAT_EQ(m->layerUvOffset[0][0], 0.5f);
    EXPECT_FLOAT_EQ(m->layerUvOffset[0][1], 0.5f);
    EXPECT_FLOAT_EQ(QoMtlAnimTime, 2.0f);
    EXPECT_EQ(m->layerUvOffset[1][0], 0.3f);
    EXPECT_EQ(m->layerUvOffset[1][1], 0.4f);
    EXPECT_EQ(m->layerUvOffset[2][0], 0.6f);

    EXPECT_FALSE(QoMtlSetUvAnim(m, 4, &scroll));
    EXPECT_FALSE(QoMtlSetUvAnim(nullptr, 0, &scroll));
}

TEST_F(MtlAnim, WavesFollowTheRunningTime) {
    QoMaterial* m = QoMtlCreate(1, 0);
    ASSERT_NE(m, nullptr);
    const QoMtlUvAnim wave = Layer(kQoMtlUvSine, kQoMtlUvCosine, 0.125f, 0.3f, 2.0f, 0.5f);
    const QoMtlUvAnim other = Layer(kQoMtlUvSine, 7, 0.0f, 1.0f, 1.0f, 1.0f);
    ASSERT_TRUE(QoMtlSetUvAnim(m, 0, &wave));
    ASSERT_TRUE(QoMtlSetUvAnim(m, 3, &other));
    m->layerUvOffset[3][1] = 0.9f;
    QoMtlAnimUpdate(0.5f);
    QoMtlAnimUpdate(1.5f);  // time 2: 0.25 and 0.6 turns
    EXPECT_FLOAT_EQ(m->layerUvOffset[0][0], 2.0f * QoSinAng(int(0.25f * 65536.0f)));
    EXPECT_FLOAT_EQ(m->layerUvOffset[0][0], 2.0f);
    EXPECT_EQ(m->layerUvOffset[0][1], 0.5f * QoCosAng(int(0.3f * 2.0f * 65536.0f)));
    EXPECT_EQ(m->layerUvOffset[3][0], 0.0f);  // sine at speed 0
    EXPECT_EQ(m->layerUvOffset[3][1], 0.0f);  // an unknown type gives 0
}

TEST_F(MtlAnim, FrozenGroupsStaticMaterialsAndPlainGroupsStay) {
    QoMaterial* frozen = QoMtlCreate(3, 0);
    QoMaterial* still = QoMtlCreate(3, 0);
    QoMaterial* plain = QoMtlCreate(4, 0);
    ASSERT_NE(plain, nullptr);
    const QoMtlUvAnim scroll = Layer(kQoMtlUvScroll, kQoMtlUvScroll, 0.25f, 0.25f);
    ASSERT_TRUE(QoMtlSetUvAnim(frozen, 0, &scroll));
    ASSERT_TRUE(QoMtlSetUvAnim(still, 0, &scroll));
    frozen->layerGroup = 37;  // low 5 bits: 5
    still->staticBytes[1] = 1;
    QoRndrFrozenGroupMask = 1u << 5;
    // A layer of frozen and unknown types does not flag its group.
    const QoMtlUvAnim flat = Layer(kQoMtlUvFrozen, 9, 1.0f, 1.0f);
    ASSERT_TRUE(QoMtlSetUvAnim(plain, 0, &flat));
    EXPECT_FALSE(QoMtlGroups[4].flags & kQoMtlGroupAnimated);
    plain->uvAnim[1] = scroll;
    plain->uvAnim[1].empty = 0;

    QoMtlAnimUpdate(1.0f);
    EXPECT_EQ(frozen->layerUvOffset[0][0], 0.0f);
    EXPECT_EQ(still->layerUvOffset[0][0], 0.0f);
    EXPECT_EQ(plain->layerUvOffset[1][0], 0.0f);

    QoRndrFrozenGroupMask = 0;
    still->staticBytes[1] = 2;
    QoMtlAnimUpdate(1.0f);
    EXPECT_FLOAT_EQ(frozen->layerUvOffset[0][0], 0.25f);
    EXPECT_FLOAT_EQ(still->layerUvOffset[0][0], 0.25f);

    // Back to empty: the layer stays where it was.
    ASSERT_TRUE(QoMtlSetUvAnim(frozen, 0, nullptr));
    QoMtlAnimUpdate(1.0f);
    EXPECT_FLOAT_EQ(frozen->layerUvOffset[0][0], 0.25f);
    EXPECT_FLOAT_EQ(still->layerUvOffset[0][0], 0.5f);
}

}  // namespace
