// Ripples: the pool's layout, recycling of the oldest ripple, the update's
// interpolation, delay and expiry, the quads drawn, and the
// "rippleeffects" section.
#include "game/levels/WaterRings.h"

#include "davade/pc/qoframetime.h"
#include "davade/qo3d/qoprimmtl.h"
#include "davade/qo3d/tests/dds_writer.h"
#include "davade/qo3d/tests/mtl_fixture.h"
#include "davade/qofile/qofile.h"
#include "davade/qofile/qofiledevice.h"
#include "game/flow/gameflow.h"
#include "game/maths/tests/drawrecorder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

namespace {

// The fixture lends the pool a plain byte buffer through cursor and end, the pair that InitRipples
// carves from. Each test calls InitRipples itself, since the capacity differs, and must do so
// before Add, which works on the pool member.
class WaterRingsTest : public ::testing::Test {
protected:
    static constexpr uint32_t kArenaBytes = 64 * 1024;
    std::unique_ptr<uint8_t[]> arena{new uint8_t[kArenaBytes]};
    uintptr_t cursor = 0, end = 0;
    RipplePool* pool = nullptr;
    // Any non-null record stands for a loaded material.
    QoMaterial* material = reinterpret_cast<QoMaterial*>(uintptr_t(0x1000));
    const uint8_t startColour[4] = {200, 100, 50, 255};
    const uint8_t endColour[4] = {0, 0, 250, 55};
    uint32_t savedFrame = 0;

    void SetUp() override {
        // The odd offset makes the carving do its own alignment; a cursor that happened to be
        // aligned would hide a missing round-up.
        cursor = reinterpret_cast<uintptr_t>(arena.get()) + 3;
        end = reinterpret_cast<uintptr_t>(arena.get()) + kArenaBytes;
        savedFrame = QoFrameCount;
        // A quarter second is exact in binary, so ages such as 0.75 and 1.0 come out without
        // rounding and the comparison with the life is sharp.
        GameFrameTime = 0.25f;
    }
    void TearDown() override {
        // The frame counter and the frame time are globals, so both go back to their former state
        // for the tests that follow.
        QoFrameCount = savedFrame;
        GameFlowResetForTests();
    }
    // Adds a ripple that grows from radius 1 to 3 at the origin and moves by (0.5, 0, -1) per
    // update if flagged to move. With flags 0 it keeps its start values, which suits the tests
    // that only follow the pool's lists.
    RippleNode* Add(float life = 1.0f, float delay = 0.0f, uint32_t flags = 0) {
        QoMtx m = {};
        for (int32_t k = 0; k < 4; ++k)
            m.m[k][k] = 1.0f;
        const QoVec v = {0.5f, 0.0f, -1.0f};
        return Ripples_Add(pool, &m, 1.0f, 3.0f, life, delay, startColour, endColour, flags,
                           material, &v);
    }
};

TEST_F(WaterRingsTest, ThePoolIsCarvedInItsLayout) {
    const uintptr_t start = cursor;
    InitRipples(&pool, &cursor, end, 100);
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->capacity, kRipplePoolMax) << "at most 64";
    EXPECT_EQ(pool->activeCount, 0);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(pool->nodes) % 128, 0u);
    EXPECT_GE(reinterpret_cast<uintptr_t>(pool), start);
    // The scratch array is the last part carved, so the cursor must end exactly behind its 64
    // entries.
    EXPECT_EQ(cursor, reinterpret_cast<uintptr_t>(pool->scratch + kRipplePoolMax));
    EXPECT_NE(pool->freeHead, nullptr);

    // Without room nothing is carved.
    uintptr_t small = start;
    // Starting from a non-null pointer shows that a failed InitRipples writes null itself instead
    // of leaving the caller's old value.
    RipplePool* none = pool;
    // 512 bytes cannot hold 64 nodes. The cursor must stay where it was, so that the space remains
    // free for others.
    InitRipples(&none, &small, start + 512, 64);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(small, start);
    // Capacity 0 (or below): an empty pool that adds nothing.
    uintptr_t other = start;
    InitRipples(&none, &other, end, -5);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->capacity, 0);
    EXPECT_EQ(Ripples_Add(none, nullptr, 1, 1, 1, 0, startColour, endColour, 0, material, nullptr),
              nullptr);
}

TEST_F(WaterRingsTest, AFullPoolReusesTheOldest) {
    InitRipples(&pool, &cursor, end, 64);
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(Ripples_Add(pool, nullptr, 1, 1, 1, 0, startColour, endColour, 0, nullptr, nullptr),
              nullptr)
        << "no material: nothing";
    EXPECT_EQ(
        Ripples_Add(nullptr, nullptr, 1, 1, 1, 0, startColour, endColour, 0, material, nullptr),
        nullptr);
    // The array keeps the order of adding: added[0] is the oldest ripple and added[63] the newest.
    // Active nodes are entered at the head, while recycle points at the one to be reused next.
    RippleNode* added[64];
    for (RippleNode*& n : added)
        n = Add();
    EXPECT_EQ(pool->activeCount, 64);
    EXPECT_EQ(pool->recycle, added[0]);
    EXPECT_EQ(pool->activeHead, added[63]);
    EXPECT_EQ(Add(), added[0]) << "the 65th takes the oldest";
    // A reused node counts as new and moves to the head. The recycle pointer goes on to the next
    // oldest, which is why the following Add returns added[1], and the count stays at 64.
    EXPECT_EQ(pool->activeHead, added[0]);
    EXPECT_EQ(pool->activeCount, 64);
    EXPECT_EQ(Add(), added[1]);

    // Removing the node under the recycle pointer moves it on first.
    EXPECT_EQ(pool->recycle, added[2]);
    Ripples_Remove(pool, added[2]);
    EXPECT_EQ(pool->recycle, added[3]);
    EXPECT_EQ(pool->activeCount, 63);
    // With 63 active one node is free, so nothing living has to be given up and the recycle
    // pointer stays on added[3].
    EXPECT_EQ(Add(), added[2]) << "a free node is used before the oldest";
    EXPECT_EQ(pool->recycle, added[3]);

    Ripples_ResetPool(pool);
    EXPECT_EQ(pool->activeCount, 0);
    EXPECT_EQ(pool->activeHead, nullptr);
    EXPECT_EQ(pool->recycle, nullptr);
}

// The second removal must notice that the node is already free. If it did not, the count would
// drop to 0 and b would be lost from the active ring.
TEST_F(WaterRingsTest, RemovingAFreeNodeChangesNothing) {
    InitRipples(&pool, &cursor, end, 2);
    ASSERT_NE(pool, nullptr);
    RippleNode* a = Add();
    RippleNode* b = Add();
    Ripples_Remove(pool, a);
    Ripples_Remove(pool, a);  // now on the free ring
    EXPECT_EQ(pool->activeCount, 1);
    EXPECT_EQ(pool->activeHead, b);
    // The active list is a ring, so a single node is its own neighbour. A null here would break a
    // walk that ends on returning to the head.
    EXPECT_EQ(b->next, b);
    EXPECT_EQ(pool->freeHead, a);
    EXPECT_EQ(Add(), a);
    EXPECT_EQ(pool->activeCount, 2);
}

// Each update takes f = age / life from the age before the step and adds the frame time
// afterwards. With a life of 1 and steps of 0.25, three updates use f = 0, 0.25 and 0.5 and leave
// the age at 0.75.
TEST_F(WaterRingsTest, UpdateInterpolatesWaitsAndExpires) {
    InitRipples(&pool, &cursor, end, 8);
    // Each flag switches on one kind of change, so this ripple changes in all four ways, the next
    // one in none, and the third waits first.
    RippleNode* all = Add(1.0f, 0.0f, kRippleRadius | kRippleAlpha | kRippleColour | kRippleMove);
    RippleNode* still = Add(1.0f, 0.0f, 0);
    RippleNode* late = Add(1.0f, 0.5f, kRippleRadius | kRippleAlpha);
    ASSERT_TRUE(all && still && late);
    Ripples_Update(pool);  // f = 0 for the first step
    Ripples_Update(pool);  // f = 0.25
    Ripples_Update(pool);  // f = 0.5
    EXPECT_FLOAT_EQ(all->radius, 2.0f);
    // At f = 0.5 each channel is halfway between start and end: 200 to 0 gives 100, 100 to 0 gives
    // 50, 50 to 250 gives 150, and 255 to 55 gives 155.
    EXPECT_EQ(all->colour[0], 100);
    EXPECT_EQ(all->colour[1], 50);
    EXPECT_EQ(all->colour[2], 150);
    EXPECT_EQ(all->colour[3], 155);
    EXPECT_FLOAT_EQ(all->matrix.m[3][0], 1.5f) << "three steps of the velocity";
    EXPECT_FLOAT_EQ(all->matrix.m[3][2], -3.0f);
    EXPECT_EQ(still->radius, 1.0f);
    EXPECT_EQ(still->colour[3], 255);
    // The delay held the start values for two steps, and counted as age.
    EXPECT_FLOAT_EQ(late->radius, 1.0f + 0.5f * 2.0f);
    EXPECT_FLOAT_EQ(late->age, 0.75f);

    Ripples_Update(pool);  // age 1.0: equal to the life, still there
    Ripples_Update(pool);
    EXPECT_EQ(pool->activeCount, 3) << "gone only once the age exceeds the life";
    EXPECT_FLOAT_EQ(all->age, 1.25f);
    // The expiry test also reads the age from before the step. The fifth update saw 1.0, which
    // does not exceed the life, and raised it to 1.25; this sixth one sees 1.25 and removes all
    // three, the delayed one included.
    Ripples_Update(pool);
    EXPECT_EQ(pool->activeCount, 0);
    EXPECT_EQ(pool->activeHead, nullptr);
    EXPECT_EQ(pool->recycle, nullptr);
}

TEST_F(WaterRingsTest, EachRippleIsDrawnAsOneQuadFromFrameThree) {
    InitRipples(&pool, &cursor, end, 8);
    RippleNode* a = Add();
    RippleNode* b = Add();
    // The radius and the place are set by hand, so the drawing is tested without any update. They
    // differ from those of b, which tells the two quads apart.
    a->radius = 2.0f;
    a->matrix.m[3][1] = 4.0f;
    DrawRecorder rec;
    QoFrameCount = 2;
    Ripples_Draw(pool);
    EXPECT_TRUE(rec.calls.empty());
    QoFrameCount = 3;
    Ripples_Draw(pool);
    ASSERT_EQ(rec.calls.size(), 2u);
    // The first call belongs to a, the older ripple, although the newest one stands at the head of
    // the active list.
    const DrawRecorder::Call& c = rec.calls[0];
    EXPECT_EQ(c.kind, DrawRecorder::kVerts);
    EXPECT_EQ(c.material, material);
    EXPECT_EQ(c.matrix.m[3][1], 4.0f);
    ASSERT_EQ(c.verts.size(), 4u);
    // The quad is a diamond around the ripple's own origin with its corners one radius out along x
    // and y, here 2. The height of 4 is not in the vertices, as the matrix carries it.
    const float kPlaces[4][4] = {{0, 2, 1, 0}, {-2, 0, 0, 0}, {2, 0, 1, 1}, {0, -2, 1, 0}};
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(c.verts[i].x, kPlaces[i][0]) << i;
        EXPECT_EQ(c.verts[i].y, kPlaces[i][1]) << i;
        EXPECT_EQ(c.verts[i].u, kPlaces[i][2]) << i;
        EXPECT_EQ(c.verts[i].v, kPlaces[i][3]) << i;
        // The first colour byte lands in the lowest bits: 200, 100, 50 and 255 are C8, 64, 32 and
        // FF, read from the right.
        EXPECT_EQ(c.verts[i].colour, 0xFF3264C8u) << i;
    }
    EXPECT_EQ(rec.calls[1].verts[0].y, b->radius);
}

// This fixture tests only the reading of the section, so it needs no pool and no file system.
// TearDown frees the types even when a test has done so already, which means that a second
// RippleEffects_Free on the same world has to do nothing.
class RippleSectionTest : public ::testing::Test {
protected:
    std::unique_ptr<uint8_t[]> arena{new uint8_t[4096]};
    WorldInfo world = {};
    std::string text;

    void SetUp() override {
        world.arenaCursor = reinterpret_cast<uintptr_t>(arena.get());
        world.arenaEnd = world.arenaCursor + 4096;
    }
    void TearDown() override { RippleEffects_Free(&world); }
    void Load(const std::string& lines) {
        text = "<rippleeffects>\n" + lines + "\n</rippleeffects>\n";
        world.levelTextLength = int32_t(text.size());
        RippleEffects_Load(&world, text.c_str());
    }
};

// A block becomes a type only if it names a texture, and at most two are kept. The discarded first
// block gives its place to the second, so ring.dds gets index 0 and foam index 1.
TEST_F(RippleSectionTest, BlocksBecomeTypesWithTheirRoles) {
    Load(
        "texture_name outside\n"  // outside a block: ignored
        "rippleeffects_start\n"
        "effect_type forcefield\n"
        "life 9\n"
        "rippleeffects_end\n"  // no texture: discarded, its place reused
        "rippleeffects_start\n"
        "texture_name ring.dds\n"
        "texture_name sixteen_letters_\n"  // 16 characters: ignored
        "EFFECT_TYPE WaterEffect\n"
        "start_colour 1 2 300 -4\n"
        "end_radius 2.5\n"
        "rippleeffects_end\n"
        "rippleeffects_start\n"
        "texture_name foam\n"
        "effect_type forcefield\n"
        "effect_type lava\n"
        "end_colour 9 8 7 6\nlife 0.5\nstart_radius 0.25\n"
        "rippleeffects_end\n"
        "rippleeffects_start\n"  // a third: ignored
        "texture_name third\n"
        "effect_type watereffect\n"
        "rippleeffects_end\n");
    ASSERT_NE(world.rippleTypes, nullptr);
    ASSERT_EQ(world.rippleTypeCount, 2);
    const RippleEffectType& a = world.rippleTypes[0];
    const RippleEffectType& b = world.rippleTypes[1];
    // The longer name was refused whole, not cut, so the earlier valid one stays.
    EXPECT_STREQ(a.textureName, "ring.dds");
    EXPECT_EQ(a.startColour[0], 1);
    // Colour values are clamped to a byte: 300 becomes 255 and -4 becomes 0.
    EXPECT_EQ(a.startColour[2], 255);
    EXPECT_EQ(a.startColour[3], 0);
    EXPECT_EQ(a.endColour[3], 0) << "default";
    EXPECT_EQ(a.life, 2.0f) << "the discarded block's life is not kept";
    EXPECT_EQ(a.startRadius, 0.0f);
    EXPECT_EQ(a.endRadius, 2.5f);
    EXPECT_STREQ(b.textureName, "foam");
    // The block for foam sets no start colour, so these are the defaults.
    EXPECT_EQ(b.startColour[0], 64);
    EXPECT_EQ(b.startColour[3], 255);
    EXPECT_EQ(b.endColour[0], 9);
    EXPECT_EQ(b.life, 0.5f);
    EXPECT_EQ(b.startRadius, 0.25f);
    // The ignored third block also asked for the water role. Had it counted, this index would be
    // 2, beyond the two types kept.
    EXPECT_EQ(world.rippleWaterIndex, 0);
    // The unknown type lava, which follows in the same block, does not take back the role already
    // given.
    EXPECT_EQ(world.rippleForceFieldIndex, 1);
    EXPECT_EQ(world.arenaCursor % 16, 0u);
    // No texture file: no material, and ripples of the type add nothing.
    EXPECT_EQ(a.material, nullptr);

    RippleEffects_Free(&world);
    EXPECT_EQ(world.rippleTypes, nullptr);
    EXPECT_EQ(world.rippleTypeCount, 0);
}

// The second block claims both roles at index 1 but is then discarded, leaving one type. An index
// of 1 would point past the end, so both roles must fall back to -1.
TEST_F(RippleSectionTest, ARoleOfADiscardedLastBlockIsNone) {
    Load(
        "rippleeffects_start\ntexture_name a\nrippleeffects_end\n"
        "rippleeffects_start\neffect_type forcefield\neffect_type watereffect\n"
        "rippleeffects_end\n");
    EXPECT_EQ(world.rippleTypeCount, 1);
    EXPECT_EQ(world.rippleForceFieldIndex, -1);
    EXPECT_EQ(world.rippleWaterIndex, -1);
    RippleEffects_Free(&world);
    // Here the discarded block is the only one, so even index 0 would name a type that does not
    // exist.
    Load("rippleeffects_start\neffect_type watereffect\nrippleeffects_end\n");
    EXPECT_EQ(world.rippleTypeCount, 0);
    EXPECT_EQ(world.rippleWaterIndex, -1);
}

TEST_F(RippleSectionTest, NoTypeLeavesThePointerNull) {
    const uintptr_t start = world.arenaCursor;
    // The first block has no texture and the second never reaches its end line, so neither counts
    // and the buffer is left untouched.
    Load("rippleeffects_start\nlife 3\nrippleeffects_end\nrippleeffects_start\ntexture_name x\n");
    EXPECT_EQ(world.rippleTypes, nullptr);
    EXPECT_EQ(world.rippleTypeCount, 0);
    EXPECT_EQ(world.arenaCursor, start);
    EXPECT_EQ(world.rippleWaterIndex, -1);
}

// The section is read by the level load, possibly off the main thread: the
// types' textures load with it, their materials (the material system's,
// which the main thread alone changes) are made when the record is linked
// and go back with the textures when it is freed.
class WaterRingsMaterialTest : public mtl_test::MtlTest {
protected:
    std::string root;
    std::unique_ptr<uint8_t[]> arena{new uint8_t[4096]};
    WorldInfo world = {};

    // The steps build on each other: the base fixture first, then the file system with a fresh
    // temporary directory as its root, then the device, and the material system last. The level
    // buffer is ready before any load.
    void SetUp() override {
        MtlTest::SetUp();
        char pattern[] = "/tmp/qo-waterrings-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = std::string(pattern) + "/";
        QoFileResetForTests();
        QoFileInitEx(nullptr, nullptr, 0, 0, 0);
        std::snprintf(g_qoHostDevice.root, sizeof g_qoHostDevice.root, "%s", root.c_str());
        MakeDevice(16, 16);
        ASSERT_EQ(QoMtlInitEx(8), 1);
        world.arenaCursor = reinterpret_cast<uintptr_t>(arena.get());
        world.arenaEnd = world.arenaCursor + 4096;
    }
    void TearDown() override {
        // The types are freed first, while the material and texture systems that take back their
        // contents still run. The base fixture, set up first, goes last.
        RippleEffects_Free(&world);
        QoPrimMtlResetForTests();
        QoTexDDSResetForTests();
        QoMtlShutdown();
        QoFileResetForTests();
        std::system(("rm -rf '" + root + "'").c_str());
        MtlTest::TearDown();
    }
};

TEST_F(WaterRingsMaterialTest, TheTypesMaterialsAreMadeWhenTheRecordIsLinked) {
    // The section names only ring.dds, yet the file is put under stuff, which is where the load
    // looks for it.
    ASSERT_EQ(system(("mkdir -p '" + root + "stuff'").c_str()), 0);
    const std::vector<uint8_t> dds = dds_test::ArgbDds(4, 4);
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before the load reads it.
    std::ofstream(root + "stuff/ring.dds", std::ios::binary)
        .write(reinterpret_cast<const char*>(dds.data()), std::streamsize(dds.size()));
    const std::string text =
        "<rippleeffects>\nrippleeffects_start\ntexture_name ring.dds\nrippleeffects_end\n"
        "rippleeffects_start\ntexture_name missing.dds\nrippleeffects_end\n</rippleeffects>\n";
    world.levelTextLength = int32_t(text.size());
    RippleEffects_Load(&world, text.c_str());
    ASSERT_EQ(world.rippleTypeCount, 2);
    const RippleEffectType& ring = world.rippleTypes[0];
    const RippleEffectType& missing = world.rippleTypes[1];
    EXPECT_NE(ring.texture, 0);
    EXPECT_EQ(ring.material, nullptr);
    EXPECT_EQ(QoMtlCount(), 0) << "the load makes no material";

    // The second pass must find the material already made; making another would raise the count to
    // 2. The type without a file keeps texture 0 and gets no material on either pass.
    for (int32_t link = 0; link < 2; ++link) {  // linked once, whatever the calls
        RippleEffects_Link(&world);
        ASSERT_NE(ring.material, nullptr);
        EXPECT_EQ(ring.material->textureHandle, ring.texture);
        EXPECT_EQ(missing.texture, 0);
        EXPECT_EQ(missing.material, nullptr);
        EXPECT_EQ(QoMtlCount(), 1);
    }
    // The handle is copied first because ring refers to a record that RippleEffects_Free gives up.
    const int32_t texture = ring.texture;
    RippleEffects_Free(&world);
    EXPECT_EQ(QoMtlCount(), 0);
    EXPECT_EQ(QoTexTableEntryOf(texture), nullptr);
}

}  // namespace
