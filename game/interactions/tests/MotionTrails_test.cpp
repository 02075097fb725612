// Motion trails: the pools in a buffer of the test's own, the strips the draw
// pass hands on caught by a drawer that copies them.
#include "game/interactions/MotionTrails.h"

#include "davade/qo3d/qomtl.h"
#include "davade/qo3d/qoprimshape.h"
#include "davade/qo3d/qotex.h"
#include "davade/qo3d/qotextable.h"
#include "game/flow/gameflow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One strip as the draw pass handed it over. The vertices are copied so they can be checked after
// the pass has ended, whatever it does with its buffer; the material is just compared by address.
struct TrailStrip {
    std::vector<QoPrimVertex> verts;
    QoMaterial* material;
};
std::vector<TrailStrip> g_trailStrips;

int32_t TrailCatchStrip(const QoPrimVertex* verts, int32_t count, const QoMtx* matrix,
                        QoMaterial* material) {
    EXPECT_EQ(matrix, nullptr);
    g_trailStrips.push_back({std::vector<QoPrimVertex>(verts, verts + count), material});
    return 1;
}

std::vector<std::string> g_trailTexPaths;
bool g_trailTexMissing = false;

// Notes the path before deciding whether to fail, so a test can also check what was asked for when
// the texture is missing. A successful load gives the address of a static buffer, which serves as
// a non-null texture.
QoTexture* TrailFakeTexture(const char* path, uintptr_t*, uintptr_t*) {
    g_trailTexPaths.emplace_back(path);
    static char texture[16];
    return g_trailTexMissing ? nullptr : reinterpret_cast<QoTexture*>(texture);
}

// Each test runs on pools laid out in the fixture's own block, with trails fed through Feed and
// drawn strips collected in g_trailStrips. The pools are reserved without a texture, so no
// material or texture code is needed and the materials are plain tags.
class MotionTrailsTest : public ::testing::Test {
protected:
    void SetUp() override {
        MotionTrailsResetForTests();
        savedFrameTime = GameFrameTime;
        GameFrameTime = 1.0f / 30.0f;
        g_trailStrips.clear();
        Trail_SetStripDrawer(TrailCatchStrip);
        ASSERT_TRUE(Reserve(nullptr));
        // Two stand-ins for the materials: the draw pass only hands them on.
        Streak_Materials[0] = reinterpret_cast<QoMaterial*>(&materialTags[0]);
        // Set after Reserve, because InitStreaks settles the materials itself and leaves them null
        // when it gets no texture.
        Streak_Materials[1] = reinterpret_cast<QoMaterial*>(&materialTags[1]);
    }
    void TearDown() override {
        MotionTrailsResetForTests();
        GameFrameTime = savedFrameTime;
    }
    // The cursor starts one byte into the block, so InitStreaks has to cope with an unaligned
    // address; the 64 spare bytes of the block leave room for that. Cursor and end are locals, so
    // a second call lays the pools over the same memory and earlier records must not be used after
    // it.
    bool Reserve(const char* texture) {
        uintptr_t cursor = reinterpret_cast<uintptr_t>(block.data()) + 1;
        uintptr_t end = reinterpret_cast<uintptr_t>(block.data()) + block.size();
        return InitStreaks(texture, &cursor, &end);
    }
    // A sample at height y, its edge from x = 0 to x = 1 (key null: keys[0]).
    void Feed(TrailRecord** slot, float y, float life = 1.0f, const void* key = nullptr,
              uint32_t colour = 0x80FF0000u, int32_t style = 0) {
        const QoVec sample[2] = {{0.0f, y, 0.0f}, {1.0f, y, 0.0f}};
        Trail_AddPoint(sample, life, colour, slot, style, key ? key : &keys[0]);
    }
    // Counts from the newest point to the oldest; a null trail counts as 0, which lets callers
    // pass a slot that was never filled.
    static int32_t Points(const TrailRecord* t) {
        int32_t n = 0;
        for (const TrailPoint* p = t ? t->points : nullptr; p; p = p->next)
            ++n;
        return n;
    }
    static int32_t Active() {
        int32_t n = 0;
        for (const TrailRecord* t = Trail_FirstActive(); t; t = t->next)
            ++n;
        return n;
    }

    std::vector<uint8_t> block = std::vector<uint8_t>(kTrailBlockBytes + 64);
    int32_t materialTags[2] = {};
    int32_t keys[2] = {};
    float savedFrameTime = 0.0f;
};

TEST_F(MotionTrailsTest, ResetPutsEverythingOnTheFreeLists) {
    TrailRecord* slot = nullptr;
    Feed(&slot, 0.0f);
    Feed(&slot, 1.0f);
    Trail_ResetAll();
    EXPECT_EQ(Trail_FirstActive(), nullptr);
    EXPECT_EQ(Trail_FreeTrails(), kTrailRecords);
    EXPECT_EQ(Trail_FreePoints(), kTrailPoints);
    // The slot still names its old trail, which no longer has an owner: the
    // next sample starts a fresh one.
    Feed(&slot, 2.0f);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->ownerSlot, &slot);
    EXPECT_EQ(Points(slot), 1);
    // The first record is handed out again and holds one point, so neither of the two samples from
    // before the reset carried over.
    EXPECT_EQ(slot->index, 0);
}

TEST_F(MotionTrailsTest, ATrailFedOnceIsGivenUpAndFreedWhenItsPointExpires) {
    TrailRecord* slot = nullptr;
    Feed(&slot, 0.0f, 0.1f);
    // Kept apart because the slot will be cleared. Reading the record afterwards works since
    // records live in the fixture's block and are recycled, not deleted.
    const TrailRecord* trail = slot;
    ASSERT_NE(trail, nullptr);
    EXPECT_EQ(Trail_FreeTrails(), kTrailRecords - 1);
    Trail_Update(0.05f);  // fed since the start: kept
    EXPECT_EQ(slot, trail);
    // The point has 0.1 seconds: 0.05 and 0.04 leave 0.01, so the trail outlives its owner here,
    // and the next 0.05 ends it.
    Trail_Update(0.04f);  // not fed: the driver loses it, it fades
    EXPECT_EQ(slot, nullptr);
    EXPECT_EQ(trail->ownerSlot, nullptr);
    EXPECT_EQ(Active(), 1);
    Trail_Update(0.05f);  // its life is over
    EXPECT_EQ(Active(), 0);
    EXPECT_EQ(Trail_FreeTrails(), kTrailRecords);
    EXPECT_EQ(Trail_FreePoints(), kTrailPoints);
}

TEST_F(MotionTrailsTest, AFrameTimeOfZeroChangesNothing) {
    TrailRecord* slot = nullptr;
    Feed(&slot, 0.0f, 0.5f);
    Trail_Update(0.0f);
    // A second update without a sample would normally take the trail from its driver. That the
    // slot and the touched count survive shows that a zero frame returns before the bookkeeping
    // and not just before the ageing.
    Trail_Update(0.0f);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->touched, 1u);
    EXPECT_EQ(slot->points->life, 0.5f);
    EXPECT_EQ(slot->ownerSlot, &slot);
}

TEST_F(MotionTrailsTest, AnotherDriverInTheSlotLeavesTheOldTrailFading) {
    TrailRecord* slot = nullptr;
    Feed(&slot, 0.0f, 0.1f, &keys[0]);
    TrailRecord* first = slot;
    // A slot's trail is continued only while the key matches. The new key cuts the old trail
    // loose, and going back to the first key later does not pick it up again.
    Feed(&slot, 0.0f, 1.0f, &keys[1]);
    TrailRecord* second = slot;
    ASSERT_NE(second, first);
    EXPECT_EQ(first->ownerSlot, nullptr);
    EXPECT_EQ(second->ownerKey, &keys[1]);
    Feed(&slot, 1.0f, 1.0f, &keys[0]);  // back again: a third trail
    TrailRecord* third = slot;
    EXPECT_NE(third, second);
    EXPECT_NE(third, first);
    EXPECT_EQ(Active(), 3);
    // The first empties and is freed; the slot keeps the third.
    Trail_Update(0.2f);
    EXPECT_EQ(Active(), 2);
    EXPECT_EQ(slot, third);
}

TEST_F(MotionTrailsTest, ADriverThatGoesAwayGivesItsTrailUp) {
    TrailRecord* slot = nullptr;
    Feed(&slot, 0.0f, 0.1f);
    TrailRecord* trail = slot;
    // Cuts both links, slot to trail and trail to slot. A driver that is about to be destroyed
    // needs this, or a later update would write through a slot that no longer exists.
    Trail_GiveUp(&slot);
    EXPECT_EQ(slot, nullptr);
    EXPECT_EQ(trail->ownerSlot, nullptr);
    // The slot is written no more: a value put there survives the trail.
    slot = reinterpret_cast<TrailRecord*>(&keys[1]);
    Trail_Update(0.05f);
    Trail_Update(0.1f);
    EXPECT_EQ(Active(), 0);
    EXPECT_EQ(slot, reinterpret_cast<TrailRecord*>(&keys[1]));
}

TEST_F(MotionTrailsTest, NoFreeTrailDropsTheSample) {
    // One slot more than there are records. All feed with the same key, yet each gets a trail of
    // its own, because a trail belongs to a slot and a key together.
    std::vector<TrailRecord*> slots(kTrailRecords + 1, nullptr);
    for (TrailRecord*& s : slots)
        Feed(&s, 0.0f);
    EXPECT_EQ(Trail_FreeTrails(), 0);
    EXPECT_EQ(slots.back(), nullptr);
    EXPECT_EQ(Active(), kTrailRecords);
}

TEST_F(MotionTrailsTest, NoFreePointOverwritesTheNewest) {
    TrailRecord* slot = nullptr;
    for (int32_t i = 0; i < kTrailPoints + 5; ++i)
        Feed(&slot, float(i));
    EXPECT_EQ(Points(slot), kTrailPoints);
    EXPECT_EQ(slot->points->edgeA.y, float(kTrailPoints + 4));
    // Points are listed newest first. Samples 0 to N - 1 fill the pool of N, and the five after
    // that each replace the head. The head ends as N + 4, and behind it comes N - 2, since N - 1
    // was the first to be overwritten.
    EXPECT_EQ(slot->points->next->edgeA.y, float(kTrailPoints - 2));
}

TEST_F(MotionTrailsTest, OnlyTheOldestPointIsFreedPerUpdate) {
    TrailRecord* slot = nullptr;
    for (int32_t i = 0; i < 3; ++i)
        Feed(&slot, float(i), 0.1f);
    // All three lives drop to about -0.9, but one update takes just the tail off, so the two left
    // have negative life. Drawing must clamp that to alpha 0 and not let it wrap round.
    Trail_Update(1.0f);
    EXPECT_EQ(Points(slot), 2);
    EXPECT_LT(slot->points->life, 0.0f);
    // Those left draw with alpha 0.
    Trail_DrawAll();
    ASSERT_EQ(g_trailStrips.size(), 1u);
    for (const QoPrimVertex& v : g_trailStrips[0].verts)
        EXPECT_EQ(v.colour >> 24, 0u);
    Trail_Update(1.0f);
    // Counted from the active list and not through the slot, which this second update without a
    // sample has cleared.
    EXPECT_EQ(Points(Trail_FirstActive()), 1);
    Trail_Update(1.0f);
    EXPECT_EQ(Active(), 0);
}

// Two samples of a frame's time: the strip holds both edges and the
// segment's interpolated pairs.
TEST_F(MotionTrailsTest, SegmentsAreSubdividedByTheFrameTime) {
    // A strip has 4 vertices for its two samples plus 2 for each interpolated pair. The counts fit
    // 120 steps a second: 1/60 gives 2 steps and 1 pair, 1/30 gives 4 and 3, 1/15 gives 8 and 7,
    // where it is capped.
    struct Case {
        float frameTime;
        int32_t verts;
    } cases[] = {
        {1.0f / 60.0f, 6},   // one interpolated pair
        {1.0f / 30.0f, 10},  // three
        {1.0f / 15.0f, 18},  // seven
        {0.5f, 18},          // never more than seven
        {1.0f / 240.0f, 4},  // none
    };
    for (const Case& c : cases) {
        // The slot is new in each case. Without the reset the previous trail would be drawn as
        // well, and would still name a slot that has gone out of scope.
        Trail_ResetAll();
        g_trailStrips.clear();
        GameFrameTime = c.frameTime;
        TrailRecord* slot = nullptr;
        Feed(&slot, 0.0f);
        Feed(&slot, 3.0f);
        Trail_DrawAll();
        ASSERT_EQ(g_trailStrips.size(), 1u) << c.frameTime;
        EXPECT_EQ(g_trailStrips[0].verts.size(), size_t(c.verts)) << c.frameTime;
    }
}

TEST_F(MotionTrailsTest, TheStripFadesWithLifeAndSpreadsItsTexture) {
    GameFrameTime = 1.0f / 60.0f;
    TrailRecord* slot = nullptr;
    Feed(&slot, 0.0f, 0.25f, &keys[0], 0x80102030u);  // older: alpha 0x80 x 0.25 x 2 = 64
    Feed(&slot, 2.0f, 1.0f, &keys[0], 0x80102030u);   // newer: capped at 255
    Trail_DrawAll();
    ASSERT_EQ(g_trailStrips.size(), 1u);
    const std::vector<QoPrimVertex>& v = g_trailStrips[0].verts;
    ASSERT_EQ(v.size(), 6u);
    EXPECT_EQ(g_trailStrips[0].material, Streak_Materials[0]);
    // In pairs from the newest sample to the oldest. The interpolated pair takes the newer
    // sample's colour unchanged instead of a blend of the two.
    const uint32_t colours[6] = {0xFF102030u, 0xFF102030u, 0xFF102030u,
                                 0xFF102030u, 0x40102030u, 0x40102030u};
    // The interpolated pair runs to 1.01 across the strip where the sampled pairs stop at 0.99.
    const float us[6] = {0.01f, 0.99f, 0.01f, 1.01f, 0.01f, 0.99f};
    const float ys[6] = {2.0f, 2.0f, 1.0f, 1.0f, 0.0f, 0.0f};
    for (size_t k = 0; k < 6; ++k) {
        EXPECT_EQ(v[k].colour, colours[k]) << k;
        EXPECT_FLOAT_EQ(v[k].u, us[k]) << k;
        // k / 2 * 2 rounds down to the pair's first vertex, so both edges share one v. Dividing by
        // the vertex count gives 0, 0.33 and 0.66, so the last pair stops short of 0.99.
        EXPECT_FLOAT_EQ(v[k].v, float(k / 2 * 2) / 6.0f * 0.99f) << k;
        EXPECT_NEAR(v[k].y, ys[k], 1e-5f) << k;  // the curve's midpoint between the two
        EXPECT_EQ(v[k].nx, 0.0f);
    }
}

TEST_F(MotionTrailsTest, ShortTrailsAreNotDrawnAndTheStyleChoosesTheMaterial) {
    GameFrameTime = 1.0f / 240.0f;  // no interpolation
    TrailRecord* one = nullptr;
    TrailRecord* two = nullptr;
    Feed(&one, 0.0f);
    Feed(&two, 0.0f, 1.0f, &keys[0], 0xFFFFFFFFu, 1);
    // Two samples make the one segment that gives 4 vertices; the other trail has a single sample
    // and so no segment. The style given with the samples is the index into Streak_Materials.
    Feed(&two, 1.0f, 1.0f, &keys[0], 0xFFFFFFFFu, 1);
    Trail_DrawAll();
    ASSERT_EQ(g_trailStrips.size(), 1u);
    EXPECT_EQ(g_trailStrips[0].verts.size(), 4u);
    EXPECT_EQ(g_trailStrips[0].material, Streak_Materials[1]);
    // Without materials nothing is drawn.
    g_trailStrips.clear();
    Streak_Materials[0] = Streak_Materials[1] = nullptr;
    Trail_DrawAll();
    EXPECT_TRUE(g_trailStrips.empty());
}

TEST_F(MotionTrailsTest, ATrailTooLongForTheBufferEndsThePass) {
    GameFrameTime = 1.0f / 15.0f;  // 8 vertices a point
    TrailRecord* first = nullptr;
    TrailRecord* longTrail = nullptr;
    Feed(&first, 0.0f);
    Feed(&first, 1.0f);
    // At 16 vertices a segment, 39 segments and the closing pair come to 626 vertices, while the
    // two-sample trail needs just 18 and is skipped solely because the pass has ended.
    for (int32_t i = 0; i < 40; ++i)
        Feed(&longTrail, float(i));
    // The long trail is the newest, first in the list: it ends the pass,
    // and the older one after it is not drawn either.
    Trail_DrawAll();
    EXPECT_TRUE(g_trailStrips.empty());
    Trail_GiveUp(&longTrail);
    // An update frees at most one point of a trail, so forty samples take forty updates to drain,
    // however long each update is.
    for (int32_t i = 0; i < 40; ++i)
        Trail_Update(1.0f);
    EXPECT_EQ(Active(), 0);
}

TEST_F(MotionTrailsTest, BezierPointsRunFromTheFirstEndToTheSecond) {
    const QoVec p0 = {0, 0, 0}, p3 = {3, 0, 0}, t0 = {1, 1, 0}, t1 = {1, -1, 0};
    QoVec out{};
    // The two integers choose each tangent's sign: 0 adds it to its end point, 1 subtracts it. The
    // result is also returned as the address of out.
    EXPECT_EQ(Trail_BezierPoint(&out, &p0, &p3, &t0, &t1, 0, 1, 0.0f), &out);
    EXPECT_FLOAT_EQ(out.x, 0.0f);
    Trail_BezierPoint(&out, &p0, &p3, &t0, &t1, 0, 1, 1.0f);
    EXPECT_FLOAT_EQ(out.x, 3.0f);
    // C1 = (1, 1), C2 = p3 - t1 = (2, 1): the midpoint is (1.5, 0.75).
    Trail_BezierPoint(&out, &p0, &p3, &t0, &t1, 0, 1, 0.5f);
    // At one half the curve is (p0 + 3 C1 + 3 C2 + p3) / 8: x is (0 + 3 + 6 + 3) / 8 = 1.5 and y
    // is (3 + 3) / 8 = 0.75.
    EXPECT_FLOAT_EQ(out.x, 1.5f);
    EXPECT_FLOAT_EQ(out.y, 0.75f);
    // Both negated: C1 = (-1, -1), C2 = (2, 1).
    Trail_BezierPoint(&out, &p0, &p3, &t0, &t1, 1, 1, 0.5f);
    EXPECT_FLOAT_EQ(out.y, 0.0f);
}

TEST_F(MotionTrailsTest, TooSmallAWindowReservesNoPools) {
    uint8_t small[64];
    uintptr_t cursor = reinterpret_cast<uintptr_t>(small);
    uintptr_t end = cursor + sizeof small;
    EXPECT_FALSE(InitStreaks(nullptr, &cursor, &end));
    // A refused reservation leaves the caller's cursor where it was. It also puts the pools from
    // SetUp out of use, so the sample below is dropped and updating and drawing find nothing to
    // do.
    EXPECT_EQ(cursor, reinterpret_cast<uintptr_t>(small));
    TrailRecord* slot = nullptr;
    Feed(&slot, 0.0f);
    EXPECT_EQ(slot, nullptr);
    Trail_Update(0.1f);
    Trail_DrawAll();
    EXPECT_TRUE(g_trailStrips.empty());
}

// Adds the material library and a faked texture loader to the trail pools, so that a Reserve with
// a texture name builds real materials in place of the base fixture's tags.
class StreakMaterialsTest : public MotionTrailsTest {
protected:
    void SetUp() override {
        MotionTrailsTest::SetUp();
        QoMtlResetForTests();
        QoTexTableResetForTests();
        ASSERT_EQ(QoMtlInitEx(16), 1);
        // Static, so the table is still there for the rest of the test if the texture code keeps
        // the pointer.
        static const QoTexHooks hooks = {TrailFakeTexture};
        QoTexSetHooks(&hooks);
        g_trailTexPaths.clear();
        g_trailTexMissing = false;
    }
    void TearDown() override {
        QoTexSetHooks(nullptr);
        QoMtlResetForTests();
        QoTexTableResetForTests();
        MotionTrailsTest::TearDown();
    }
};

TEST_F(StreakMaterialsTest, BothMaterialsShareTheStreakTexture) {
    ASSERT_TRUE(Reserve("stuff\\streak.pnt"));
    ASSERT_EQ(g_trailTexPaths.size(), 1u);
    EXPECT_EQ(g_trailTexPaths[0], "stuff\\streak.dds");
    QoMaterial* a = Streak_Materials[0];
    QoMaterial* b = Streak_Materials[1];
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_NE(a->textureHandle, 0);
    // One load serves both materials, which differ in the low four bits of the blend byte: that is
    // what the trail's style selects.
    EXPECT_EQ(a->textureHandle, b->textureHandle);
    EXPECT_NE(a->blendByte & 0x0F, b->blendByte & 0x0F);
}

TEST_F(StreakMaterialsTest, TheTextureNameTakesTheDdsExtension) {
    struct Case {
        const char* name;
        const char* path;
    } cases[] = {
        {"stuff\\streak.pnt", "stuff\\streak.dds"},
        {"stuff\\streak", "stuff\\streak.dds"},
        {"stuff.old\\streak", "stuff.old\\streak.dds"},  // a dot in a folder is no extension
        {"streak.a.pnt", "streak.a.dds"},
    };
    for (const Case& c : cases) {
        g_trailTexPaths.clear();
        // Names that end in the same path still reach the loader each time, so every case sees
        // exactly one request.
        Reserve(c.name);
        ASSERT_EQ(g_trailTexPaths.size(), 1u) << c.name;
        EXPECT_EQ(g_trailTexPaths[0], c.path);
    }
    // A name too long for the path is refused, not cut.
    g_trailTexPaths.clear();
    // The pools are still reserved and the call succeeds; the name costs just the materials, which
    // the earlier cases had set and which are null again now.
    EXPECT_TRUE(Reserve(std::string(300, 'x').c_str()));
    EXPECT_TRUE(g_trailTexPaths.empty());
    EXPECT_EQ(Streak_Materials[0], nullptr);
}

TEST_F(StreakMaterialsTest, AMissingTextureLeavesTheTrailsUndrawn) {
    g_trailTexMissing = true;
    // As with a name that is too long, the reservation itself succeeds. Trails then go on being
    // fed and aged, and the missing material stops nothing but the drawing.
    ASSERT_TRUE(Reserve("stuff\\streak.pnt"));
    EXPECT_EQ(Streak_Materials[0], nullptr);
    EXPECT_EQ(Streak_Materials[1], nullptr);
    TrailRecord* slot = nullptr;
    Feed(&slot, 0.0f);
    Feed(&slot, 1.0f);
    EXPECT_EQ(Points(slot), 2);  // kept
    Trail_DrawAll();
    EXPECT_TRUE(g_trailStrips.empty());
}

}  // namespace
