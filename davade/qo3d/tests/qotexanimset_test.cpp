#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "davade/anim/tests/animwriter.h"
#include "davade/pc/qoreport.h"
#include "davade/qo3d/qomtl.h"
#include "davade/qo3d/qoscene.h"
#include "davade/qo3d/qotexanimset.h"

using namespace anim_test;

namespace {

// Curves whose channels all give the time itself (0 to 40 frames).
std::vector<uint8_t> RampCurves(int32_t channels) {
    AnimWriter w;
    w.frames = 41;
    w.span = 41;
    w.channelsPerNode = uint16_t(channels);
    std::vector<float> ramp;
    for (int i = 0; i < 48; ++i)
        ramp.push_back(float(i > 40 ? 40 : i));
    Joint j;
    for (int32_t c = 0; c < channels; ++c)
        j.chans.push_back(Floats(ramp));
    w.joints = {j};
    return w.Build();
}

struct TexAnimScene {
    std::vector<uint8_t> curves = RampCurves(3);
    QoTexAnimChannel channels[3] = {};
    int16_t textures[6] = {11, 12, 13, 21, 22, 23};
    uint16_t kindCounts[11] = {0, 3, 3};
    QoTexAnimRec rec{};
    QoTexAnimSet set{};
    std::unique_ptr<QoMaterial> mtl = std::make_unique<QoMaterial>();
    std::unique_ptr<QoMaterial> mtl2 = std::make_unique<QoMaterial>();
    QoMaterial* table[2] = {mtl.get(), mtl2.get()};

    TexAnimScene() {
        // Channel 0: kind 1 (texture list 0..2); channel 1: kind 2 (list
        // 3..5); channel 2: the first offset of layer 1.
        const int8_t kinds[3] = {1, 2, 12};
        for (int i = 0; i < 3; ++i)
            channels[i] = {0, 0, 30, 1, kQoTexAnimLoop, 0, kinds[i]};
        rec.key = 77;
        rec.materials[0] = 1;
        rec.materials[1] = 5;  // beyond the table: skipped
        rec.materials[2] = -1;
        rec.id = 4;
        rec.textureCount = 6;
        rec.channelCount = 3;
        rec.channels = channels;
        rec.curves = curves.data();
        rec.textures = textures;
        rec.kindCounts = kindCounts;
        set.version = 3;
        set.recordCount = 1;
        set.records = &rec;
        mtl->textureHandle = -5;
        mtl2->textureHandle = -5;
    }
};

class TexAnimSetTest : public ::testing::Test {
protected:
    void SetUp() override {
        QoSetWarningsOff(1);
        QoTexAnimResetForTests();
    }
    void TearDown() override {
        QoTexAnimResetForTests();
        QoSetWarningsOff(0);
    }
};

}  // namespace

TEST_F(TexAnimSetTest, UpdateLoopsClampsAndApplyWritesTheMaterials) {
    TexAnimScene s;
    QoTexAnimSetRegister(&s.set, s.table, 2);
    // At time 75 a looping channel of length 30 evaluates at 15.
    QoTexAnimSetUpdate(&s.set, nullptr, 75.0f, 0);
    EXPECT_EQ(s.channels[0].value, 15u);
    EXPECT_FLOAT_EQ(QoTexAnimChannelFloat(&s.channels[2]), 15.0f);
    EXPECT_EQ(s.rec.dirty, 1);
    QoTexAnimApplyAll();
    // Value 15 in a range of three: the last texture of channel 0's range,
    // and of channel 1's range after channel 0's three entries.
    EXPECT_EQ(s.mtl2->textureHandle, 13);
    EXPECT_EQ(s.mtl2->shaderAttr.layerTexture[0], 13);
    EXPECT_EQ(s.mtl2->shaderAttr.layerTexture[1], 23);
    EXPECT_FLOAT_EQ(s.mtl2->layerUvOffset[1][0], 15.0f);
    EXPECT_EQ(s.mtl->textureHandle, -5);
    EXPECT_EQ(s.rec.dirty, 0);
    EXPECT_EQ(s.channels[0].changed, 0);

    // A non-looping channel stops at its end and becomes inactive.
    s.channels[2].flags = 0;
    QoTexAnimSetUpdate(&s.set, nullptr, 10.0f, 0);
    EXPECT_FLOAT_EQ(QoTexAnimChannelFloat(&s.channels[2]), 30.0f);
    EXPECT_EQ(s.channels[2].active, 0);
    EXPECT_EQ(s.channels[0].active, 1);

    // A negative value shows the first texture; one beyond the list is skipped.
    s.channels[0].value = uint32_t(-4);
    s.channels[0].changed = 1;
    s.channels[1].value = 1;
    s.channels[1].changed = 1;
    s.rec.textureCount = 4;  // channel 1's range now ends at entry 3
    s.rec.dirty = 1;
    QoTexAnimSetApply(&s.set);
    EXPECT_EQ(s.mtl2->textureHandle, 11);
    EXPECT_EQ(s.mtl2->shaderAttr.layerTexture[1], 23);
}

TEST_F(TexAnimSetTest, EnableFindAndOldVersions) {
    TexAnimScene s;
    QoTexAnimSetRegister(&s.set, s.table, 2);
    int32_t found[4];
    EXPECT_EQ(QoTexAnimSetFindById(&s.set, 4, found, 4), 1);
    EXPECT_EQ(found[0], 0);
    EXPECT_EQ(QoTexAnimSetFindById(&s.set, 5, found, 4), 0);

    QoTexAnimSetUpdate(&s.set, nullptr, 5.0f, 0);
    QoTexAnimSetApply(&s.set);
    EXPECT_EQ(s.mtl2->textureHandle, 13);
    // Switched off: the last written values stay.
    QoTexAnimSetEnable(&s.set, 0, 4, -1, 0);
    QoTexAnimSetUpdate(&s.set, nullptr, 5.0f, 0);
    EXPECT_EQ(s.rec.dirty, 0);
    EXPECT_EQ(s.channels[0].value, 5u);
    // Back on by index with a restart.
    QoTexAnimSetEnable(&s.set, 1, 0, 0, 1);
    EXPECT_EQ(s.rec.time, 0.0f);
    EXPECT_EQ(s.channels[1].active, 1);
    QoTexAnimSetEnable(&s.set, 0, -2, -1, 0);
    EXPECT_EQ(s.channels[2].active, 0);
    QoTexAnimSetEnable(&s.set, 1, 0, 3, 0);  // no record 3
    EXPECT_EQ(s.channels[2].active, 0);

    // A set of version 2 is never registered, updated or applied.
    TexAnimScene old;
    old.set.version = 2;
    QoTexAnimSetRegister(&old.set, old.table, 2);
    QoTexAnimSetUpdate(&old.set, nullptr, 5.0f, 0);
    EXPECT_EQ(old.channels[0].value, 0u);
    old.rec.dirty = 1;
    old.channels[0].changed = 1;
    QoTexAnimSetApply(&old.set);
    EXPECT_EQ(old.mtl2->textureHandle, -5);
    EXPECT_EQ(old.set.registered, 0);
}

TEST_F(TexAnimSetTest, DrivingSetStopsAndFeedsTheLinkedRecord) {
    TexAnimScene scene, cut;
    QoTexAnimSetRegister(&scene.set, scene.table, 2);
    cut.rec.link = &scene.rec;
    for (auto& c : cut.channels)
        c.flags = 0;
    QoTexAnimSetUpdate(&scene.set, &cut.set, 40.0f, 0);
    EXPECT_EQ(scene.rec.stopped, 1);
    EXPECT_EQ(scene.rec.dirty, 1);
    EXPECT_EQ(scene.rec.source, &cut.rec);
    EXPECT_EQ(cut.channels[0].active, 1);  // a driven channel keeps running
    EXPECT_EQ(cut.channels[0].value, 30u);
    // The stopped record is not advanced by its own set.
    QoTexAnimSetUpdate(&scene.set, nullptr, 3.0f, 0);
    EXPECT_EQ(scene.channels[0].value, 0u);
    QoTexAnimSetApply(&scene.set);
    EXPECT_EQ(scene.rec.stopped, 0);
    EXPECT_EQ(scene.rec.source, nullptr);
    EXPECT_EQ(scene.mtl2->textureHandle, 13);
    // Nothing changed: the linked record's dirty mark is cleared; forcing
    // marks every channel again.
    QoTexAnimSetUpdate(&scene.set, &cut.set, 1.0f, 0);
    EXPECT_EQ(scene.rec.dirty, 0);
    QoTexAnimSetUpdate(&scene.set, &cut.set, 1.0f, 1);
    EXPECT_EQ(scene.rec.dirty, 1);
}

TEST_F(TexAnimSetTest, RatesAndPacking) {
    QoScene scene{};
    EXPECT_EQ(QoSceneGetTexAnimRate(nullptr), 0.0f);
    QoTexAnimSetDefaultRate(2.5f);
    EXPECT_EQ(QoSceneGetTexAnimRate(&scene), 2.5f);
    scene.animRate = 0.5f;
    scene.version = 5;  // versions below 6 carry no rate of their own
    EXPECT_EQ(QoSceneGetTexAnimRate(&scene), 2.5f);
    scene.version = 6;
    EXPECT_EQ(QoSceneGetTexAnimRate(&scene), 0.5f);

    TexAnimScene own, other;
    scene.texAnimSet = &own.set;
    own.rec.materials[1] = 0;
    other.channels[1].active = 0;
    uint8_t buffer[64];
    uint8_t* cursor = buffer;
    EXPECT_EQ(QoTexAnimSetPack(&scene, &other.set, 4.0f, &cursor, buffer + sizeof buffer), 1);
    ASSERT_EQ(cursor - buffer, 8 + 2 + 2 + 4 + 2);
    int16_t mats[4];
    std::memcpy(mats, buffer, 8);
    EXPECT_EQ(mats[0], 1);
    EXPECT_EQ(mats[1], 0);
    EXPECT_EQ(buffer[8], 1);   // floats
    EXPECT_EQ(buffer[9], 1);   // integers
    EXPECT_EQ(buffer[10], 12);
    EXPECT_EQ(buffer[11], 1);
    float f;
    std::memcpy(&f, buffer + 12, 4);
    EXPECT_FLOAT_EQ(f, 4.0f);
    int16_t h;
    std::memcpy(&h, buffer + 16, 2);
    EXPECT_EQ(h, 13);
    // No room: nothing packed, the cursor stays.
    cursor = buffer;
    other.channels[0].changed = 1;
    EXPECT_EQ(QoTexAnimSetPack(&scene, &other.set, 0.0f, &cursor, buffer + 10), 0);
    EXPECT_EQ(cursor, buffer);
    // No matching key in the scene's set.
    other.rec.key = 78;
    EXPECT_EQ(QoTexAnimSetPack(&scene, &other.set, 0.0f, &cursor, buffer + sizeof buffer), 0);
}
