// Object draw records: the scaled-matrix cache, the material colour in both
// directions, transform blocks in the render buffer and the small records.
#include "davade/qo3d/qoobjdraw.h"

#include "davade/qo3d/qorenderbuffer.h"
#include "davade/qomath/qomtx.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// Each test starts from reset global draw and render buffer state, because the functions tested
// here share matrices, caches and tables that would carry over from one test to the next. The
// current matrix is then set to identity with 5 in its translation row, so a test can tell the
// object's place from its scale.
class ObjDrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        QoObjDrawResetForTests();
        QoRenderBufferResetForTests();
        QoMtxSetIdentity(&QoObjCurrentMatrix);
        QoObjCurrentMatrix.m[3][0] = 5;
    }
    void TearDown() override {
        QoObjDrawResetForTests();
        QoRenderBufferResetForTests();
    }
};

TEST_F(ObjDrawTest, ScaledKindsBuildTheirMatrixOncePerScaleAndPlace) {
    QoDrawObject o{};
    o.kind = kQoObjKindScaled;
    QoMtx m;
    // Scale 0 is 1: the unscaled matrix.
    QoObjMatrix(&m, &o);
    EXPECT_FLOAT_EQ(m.m[0][0], 1.0f);
    EXPECT_FLOAT_EQ(m.m[3][0], 5.0f);
    o.scale = 2;
    // Read after the scale 0 call, so the count below holds whether or not that call built a
    // matrix.
    const uint32_t before = QoObjScaledCache.builds;
    QoObjMatrix(&m, &o);
    QoObjMatrix(&m, &o);
    EXPECT_EQ(QoObjScaledCache.builds, before + 1) << "drawn twice, built once";
    EXPECT_FLOAT_EQ(m.m[0][0], 2.0f);
    EXPECT_FLOAT_EQ(m.m[2][2], 2.0f);
    EXPECT_FLOAT_EQ(m.m[3][0], 5.0f) << "the place is not scaled";
    // Another place with the same scale gets its own matrix.
    QoObjCurrentMatrix.m[3][0] = 9;
    // The scale is still 2, so a cache looked up by scale alone would return the old matrix with 5
    // in it.
    QoObjMatrix(&m, &o);
    EXPECT_FLOAT_EQ(m.m[3][0], 9.0f);
    EXPECT_EQ(QoObjScaledCache.builds, before + 2);
    // Kind 133 scales too; other kinds take the current matrix as it is.
    o.kind = kQoObjKindScaledAlt;
    QoObjMatrix(&m, &o);
    EXPECT_FLOAT_EQ(m.m[1][1], 2.0f);
    o.kind = 3;
    // The object still carries scale 2; the 1 expected here shows that this kind ignores the
    // field.
    QoObjMatrix(&m, &o);
    EXPECT_FLOAT_EQ(m.m[1][1], 1.0f);
}

TEST_F(ObjDrawTest, MaterialColourAndTextureFromTheObject) {
    QoDrawObject o{};
    o.colour[0] = 1.0f;
    o.colour[1] = 0.5f;
    o.colour[2] = 0.0f;
    QoObjSetMaterial(&o, 1);
    // 0.5 * 255 is 127.5 and is cut to 127 (0x7F); rounding up would give 0x80. The top byte is
    // 255 although the test sets only three components.
    EXPECT_EQ(o.mtl.colour, 0xFF007FFFu) << "bytes 255, 127, 0, 255 from low to high";
    EXPECT_EQ(o.mtl.flags, 0) << "kept";
    QoObjSetMaterial(&o, 0);
    EXPECT_EQ(o.mtl.flags, 0x04);

    // A texture: at least one layer, mode bit 3 unless one of bits 3 to 5 is set.
    struct Case {
        uint8_t mode, layers, wantMode, wantLayers;
    } cases[] = {{0x01, 0, 0x09, 1}, {0x10, 2, 0x10, 2}, {0xC0, 0, 0xC8, 1}};
    // 0x01 has none of the bits in 0x38, so 0x08 is added and gives 0x09. 0x10 already has bit 4
    // and stays. 0xC0 has only bits 6 and 7, outside that range, so it becomes 0xC8. A layer count
    // of 0 is raised to 1, while 2 is kept.
    for (const Case& c : cases) {
        QoDrawObject t{};
        t.texture = 7;
        t.mtl.mode = c.mode;
        t.mtl.layers = c.layers;
        // The object's own colour is all zero, so this value survives only if the float colour is
        // not packed over it.
        t.mtl.colour = 0x12345678u;
        QoObjSetMaterial(&t, 1);
        EXPECT_EQ(t.mtl.texture, 7);
        EXPECT_EQ(t.mtl.mode, c.wantMode) << int(c.mode);
        EXPECT_EQ(t.mtl.layers, c.wantLayers);
        EXPECT_EQ(t.mtl.colour, 0x12345678u) << "a textured colour stays";
    }
}

TEST_F(ObjDrawTest, ColourFromAMaterialIsItsBytesOver255) {
    QoObjMtl source{};
    source.colour = 0x80FF3300u;
    source.shading.shaderAttr.layerTexture[0] = 11;
    QoDrawObject o{};
    QoObjColourFromMaterial(&o, &source);
    EXPECT_FLOAT_EQ(o.colour[0], 0.0f);
    EXPECT_FLOAT_EQ(o.colour[1], 0x33 / 255.0f);
    EXPECT_FLOAT_EQ(o.colour[2], 1.0f);
    // The shading data comes across together with the colour.
    EXPECT_EQ(o.mtl.shading.shaderAttr.layerTexture[0], 11);
}

TEST_F(ObjDrawTest, TransformBlocksGoIntoTheRenderBuffer) {
    auto block = std::make_unique<uint8_t[]>(1 << 14);
    uintptr_t cursor = reinterpret_cast<uintptr_t>(block.get());
    const uintptr_t end = cursor + (1 << 14);
    ASSERT_EQ(QoRenderBufferInit(&cursor, &end, 1 << 12), 1);
    QoRndrFrameBufBegin();
    QoMtx m;
    QoMtxSetIdentity(&m);
    QoMtxScale3x3(&m, 2.0f);
    m.m[3][1] = 4;
    QoTransformBlock* plain = QoRndrPushTransform(&m, 3, 0);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(plain) % 16, 0u);
    EXPECT_FLOAT_EQ(plain->matrix.m[3][1], 4.0f);
    // The root of the summed squares of the 3x3 part: 4 + 4 + 4 = 12. The translation of 4 stays
    // out; with it the sum would be 28.
    EXPECT_FLOAT_EQ(plain->scale, std::sqrt(12.0f));
    // With a last argument of 0 the second matrix does not follow the first, whose entry here is
    // 2.
    EXPECT_FLOAT_EQ(plain->second.m[0][0], 1.0f);
    EXPECT_FLOAT_EQ(plain->second.m[0][3], 0.0f);
    // A lower bound, which leaves room for bytes spent on alignment.
    EXPECT_GE(QoRndrFrameBuf.totals[3], sizeof(QoTransformBlock));
    EXPECT_EQ(QoRndrFrameBuf.depth, 0) << "the accounting block is closed";
    QoTransformBlock* normals = QoRndrPushTransform(&m, 3, 1);
    ASSERT_NE(normals, nullptr);
    EXPECT_FLOAT_EQ(normals->second.m[0][0], 0.5f) << "the inverse transpose";
    QoMtx zero{};
    // An all-zero matrix gives length 0. The last argument is 0, so no inverse of this singular
    // matrix is requested.
    EXPECT_FLOAT_EQ(QoRndrPushTransform(&zero, 3, 0)->scale, 0.0f);
}

TEST_F(ObjDrawTest, TablesTriplesAndTheForwardingCallback) {
    // Dirtied first, so that the zero checked below must come from the initialisation.
    QoObjDrawTables.slots[9].word = 3;
    QoObjDrawTablesInit();
    EXPECT_EQ(QoObjDrawTables.pairs[255].first, 1);
    EXPECT_EQ(QoObjDrawTables.pairs[0].second, 0);
    EXPECT_EQ(QoObjDrawTables.slots[9].word, 0u);
    QoObjTriple t{{1, 2, 3}};
    QoObjTripleReset(&t);
    EXPECT_EQ(t.words[0] | t.words[1] | t.words[2], 0u);

    // Static, because a lambda that converts to a plain function pointer cannot capture a local.
    static int calls = 0;
    // One entry past the slot number makes the forwarding slot the last valid index; the other
    // entries stay null.
    QoObjOperation ops[kQoObjForwardSlot + 1] = {};
    ops[kQoObjForwardSlot] = [](void*) { ++calls; };
    QoObjWithOps object{ops};
    QoObjForwardRecord r{&object};
    EXPECT_EQ(QoObjForward(&r), 1);
    EXPECT_EQ(calls, 1);
    r.object = nullptr;
    // Without an object the result is still 1, and the count shows that nothing was called.
    EXPECT_EQ(QoObjForward(&r), 1);
    EXPECT_EQ(calls, 1);
}

}  // namespace
