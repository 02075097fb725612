// Three-layer lightmaps merged into one DXT1 texture: the mean of the three
// layers at every level, shared between lightmaps of one triple, the sources
// released once nothing names them; triples that do not fit are kept.
#include "davade/qo3d/qolayermerge.h"

#include "davade/qo3d/qodrawcmd.h"
#include "davade/qo3d/qoscene.h"
#include "davade/qo3d/qotex.h"
#include "davade/qo3d/qotexd3d.h"
#include "davade/qo3d/qotexload.h"
#include "davade/qo3d/qotexpool.h"
#include "davade/qo3d/tests/devlayer_fixture.h"

#include <squish.h>

#include <cstdlib>
#include <vector>

namespace {

// The three bytes are summed before the division, and the sum needs more than a byte: 255 + 255 +
// 0 = 510, which gives 170. The case {0, 0, 2} separates the roundings, since 2 / 3 must give 0
// where rounding to nearest would give 1.
TEST(LayerMergeByte, TheMeanRoundsDown) {
    struct Case {
        uint8_t a, b, c, mean;
    } cases[] = {
        {255, 255, 0, 170}, {1, 1, 1, 1}, {0, 0, 2, 0}, {255, 255, 255, 255}, {0, 1, 2, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(QoLayerMergeByte(c.a, c.b, c.c), c.mean) << int(c.a) << " " << int(c.b);
}

// Gives each test a device and an emptied texture table. Several tests probe the handle after the
// last one they created to prove that no texture was left behind, which relies on handles being
// handed out in order from a freshly reset table.
class LayerMergeTest : public devlayer_test::DevLayerTest {
protected:
    // The base fixture comes up first, then the table is emptied before the device is made.
    // TearDown undoes this in the opposite order, dropping the textures while the base fixture is
    // still up.
    void SetUp() override {
        DevLayerTest::SetUp();
        QoTexDDSResetForTests();
        MakeDevice(64, 64);
        g_pcSettings.UseHires = 0;  // the ordinary settings merge
    }
    void TearDown() override {
        QoTexDDSResetForTests();
        DevLayerTest::TearDown();
    }
    // A DXT1 texture whose every block of every level is the solid colour
    // (red in the low byte).
    static int32_t Solid(uint32_t colour, int32_t side = 8, int32_t levels = 1,
                         int32_t format = kQoTexFormatDxt1) {
        // A handle of 0 means that creation failed. The checks here are EXPECT rather than ASSERT
        // because an ASSERT can't be used in a function that returns a value, so the loops guard
        // against a zero handle and null bits themselves.
        const int32_t h = QoTexCreateBlank(side, side, format, levels);
        EXPECT_NE(h, 0);
        for (int32_t l = 0; l < levels && h; ++l) {
            uint32_t pitch = 0;
            uint8_t* bits = QoTexLockLevel(h, l, &pitch);
            EXPECT_NE(bits, nullptr);
            // A level is never narrower than one texel, and a partial block counts as a whole one.
            // A side of 16 gives levels of 16, 8 and 4 texels, which are 4, 2 and 1 blocks across.
            const int32_t e = side >> l ? side >> l : 1, blocks = (e + 3) / 4;
            // The pitch is the distance in bytes between rows of blocks, not rows of texels, and a
            // DXT1 block takes 8 bytes. Passing the same colour for both ends makes the block
            // solid.
            for (int32_t y = 0; bits && y < blocks; ++y)
                for (int32_t x = 0; x < blocks; ++x)
                    QoTexSolidBlock(bits + size_t(y) * pitch + size_t(x) * 8, colour, colour);
            QoTexUnlockLevel(h, l);
        }
        return h;
    }
    // The decoded colour of texel 0 of a block of the level (RGBA bytes).
    static std::vector<uint8_t> Texel(int32_t handle, int32_t level, int32_t block) {
        uint32_t pitch = 0;
        uint8_t* bits = QoTexLockLevel(handle, level, &pitch);
        // One decoded block is 16 texels of 4 bytes. If the lock fails the buffer stays zero, so
        // the caller's colour comparison fails instead of reading through a null pointer.
        std::vector<uint8_t> rgba(64);
        if (bits)
            squish::Decompress(rgba.data(), bits + size_t(block) * 8, squish::kDxt1);
        QoTexUnlockLevel(handle, level);
        rgba.resize(4);
        return rgba;
    }
    // The set holds the textures as its own (shared where asked).
    struct Set {
        std::vector<int32_t> ids;
        std::vector<QoTexSetEntry> entries;
        // Points into the two vectors above, so what the merge writes to the set shows up in ids.
        // A copied Set would still point at the vectors of the original.
        QoTexSet set{};
        // The shared list may be shorter than the handle list, and entries it does not reach keep
        // zero flags. It must not be longer, because it is used to index entries.
        Set(std::vector<int32_t> handles, std::vector<bool> shared = {}) : ids(std::move(handles)) {
            entries.resize(ids.size());
            for (size_t i = 0; i < shared.size(); ++i)
                entries[i].flags = shared[i] ? kQoTexSetEntryShared : 0u;
            set.count = int32_t(ids.size());
            set.entries = entries.data();
            set.ids = ids.data();
        }
    };
    // Owns the lightmap records and chains scene to draw to records, so the merge edits the very
    // records that the test reads back. The inner pointers refer to this object, which is why
    // tests build it in place and don't copy it.
    struct Scene {
        std::vector<QoLightmapRecord> lightmaps;
        QoSceneDrawBlock draw{};
        QoScene scene{};
        explicit Scene(std::vector<QoLightmapRecord> l) : lightmaps(std::move(l)) {
            draw.lightmaps = lightmaps.data();
            draw.lightmapCount = int32_t(lightmaps.size());
            scene.draw = &draw;
        }
    };
    // Kind 0 is the ordinary three-layer case. Other tests pass 2 or 3 to see that the exact kind
    // of a refused record survives.
    static QoLightmapRecord Three(int32_t a, int32_t b, int32_t c, int32_t kind = 0) {
        return {kind, {a, b, c}, {0, 0, 0, 0}, 0};
    }
};

TEST_F(LayerMergeTest, OneTripleMergesOnceAndItsSourcesGo) {
    const int32_t a = Solid(0xFFFFFF), b = Solid(0xFFFFFF), c = Solid(0x000000);
    Set s({a, b, c});
    // Both records name the same triple, so the result below counts textures made and not records
    // changed: two records become single, yet the merge returns 1.
    Scene sc({Three(a, b, c), Three(a, b, c)});
    ASSERT_EQ(QoLayerMergeScene(&sc.scene, &s.set), 1);
    const QoLightmapRecord& first = sc.lightmaps[0];
    EXPECT_EQ(first.kind, kQoLightmapKindSingle);
    const int32_t merged = first.textures[0];
    ASSERT_GT(merged, 0);
    EXPECT_EQ(first.textures[1], 0);
    EXPECT_EQ(first.textures[2], 0);
    EXPECT_EQ(sc.lightmaps[1].kind, kQoLightmapKindSingle);
    EXPECT_EQ(sc.lightmaps[1].textures[0], merged) << "the second finds the first's merge";
    // The set's first slot takes the merged texture; the sources are gone.
    EXPECT_EQ(s.ids, (std::vector<int32_t>{merged, 0, 0}));
    EXPECT_TRUE(QoTexIsLoaded(merged));
    // The merge frees its sources, so asking for their handles must fail. The merged handle is
    // left out of the check because it may equal one of the old ones.
    for (int32_t h : {a, b, c}) {
        if (h == merged)
            continue;  // a freed slot may be taken again
        EXPECT_FALSE(QoTexIsLoaded(h)) << h;
    }
    // 255, 255 and 0 average to 170, within what 5-6-5 colours keep.
    const std::vector<uint8_t> t = Texel(merged, 0, 3);
    // Alpha is not compared. The nearest 5-bit value to 170 is 21, which expands back to 173, so a
    // tolerance of 4 covers the loss of the format but not a wrong mean.
    for (int k = 0; k < 3; ++k)
        EXPECT_LE(std::abs(int(t[size_t(k)]) - 170), 4) << k << ": " << int(t[size_t(k)]);
}

TEST_F(LayerMergeTest, EveryLevelIsMerged) {
    const int32_t a = Solid(0x0000FF, 16, 3), b = Solid(0x0000FF, 16, 3),
                  c = Solid(0x0000FF, 16, 3);
    // The third layer differs in colour only, so size, format and level count still match those of
    // a and b. Texture c is in the set as well but no lightmap names it, which makes it the
    // control for the release step.
    const int32_t other = Solid(0xFF0000, 16, 3);
    Set s({a, b, c, other});
    Scene sc({Three(a, b, other)});
    ASSERT_EQ(QoLayerMergeScene(&sc.scene, &s.set), 1);
    const int32_t merged = sc.lightmaps[0].textures[0];
    // The levels are 16, 8 and 4 texels a side. Block 0 exists in all of them, while the last
    // level has no other block. A merge that handled the top level alone would fail from level 1
    // on.
    for (int32_t l = 0; l < 3; ++l) {
        // Red 255, 255, 0 -> 170; blue 0, 0, 255 -> 85.
        const std::vector<uint8_t> t = Texel(merged, l, 0);
        EXPECT_LE(std::abs(int(t[0]) - 170), 4) << l;
        EXPECT_LE(std::abs(int(t[2]) - 85), 4) << l;
    }
    EXPECT_TRUE(QoTexIsLoaded(c)) << "a texture the lightmap did not name stays";
}

TEST_F(LayerMergeTest, OneTextureInAllThreeLayersMakesNothing) {
    const int32_t a = Solid(0x808080);
    Set s({a});
    // The mean of a texture with itself is the texture, so the first record only needs its kind
    // changed. The second is of a single kind already and must pass through unchanged.
    Scene sc({Three(a, a, a), Three(a, a, a, kQoLightmapKindSingleDeferred)});
    // Zero is the number of textures made and does not mean that nothing happened: the first
    // record has still become a single-texture one.
    EXPECT_EQ(QoLayerMergeScene(&sc.scene, &s.set), 0);
    EXPECT_EQ(sc.lightmaps[0].kind, kQoLightmapKindSingle);
    EXPECT_EQ(sc.lightmaps[0].textures[0], a);
    EXPECT_EQ(sc.lightmaps[1].kind, kQoLightmapKindSingleDeferred) << "single kinds stay";
    EXPECT_EQ(s.ids[0], a);
    EXPECT_TRUE(QoTexIsLoaded(a));
    EXPECT_EQ(QoTexTableEntryOf(a + 1), nullptr) << "no texture was made";
}

TEST_F(LayerMergeTest, TriplesThatDoNotFitAreKept) {
    const int32_t a = Solid(0xFFFFFF), b = Solid(0xFFFFFF);
    const int32_t big = Solid(0, 16), levels = Solid(0, 8, 2), shared = Solid(0);
    const int32_t argb = QoTexCreateBlank(8, 8, kQoTexFormatArgb, 1);
    ASSERT_NE(argb, 0);
    const int32_t outside = Solid(0);  // not in the set
    // The flags line up with the handles by position, so only the fifth handle is marked shared.
    // The texture called outside is left out on purpose.
    Set s({a, b, big, levels, shared, argb}, {false, false, false, false, true, false});
    struct Case {
        const char* what;
        int32_t third;
    } cases[] = {{"another size", big},        {"another level count", levels},
                 {"a shared texture", shared}, {"not DXT1", argb},
                 {"not the scene's", outside}, {"no texture", 0}};
    // Textures a and b fit each other, so the third layer is the one reason for each refusal. The
    // set is reused from case to case, which works because a refused triple leaves its ids alone.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scene sc({Three(a, b, c.third, 2)});
        EXPECT_EQ(QoLayerMergeScene(&sc.scene, &s.set), 0);
        // A refusal must leave the record exactly as it was, including its kind of 2, since it
        // goes on being drawn with three layers.
        EXPECT_EQ(sc.lightmaps[0].kind, 2);
        EXPECT_EQ(sc.lightmaps[0].textures[2], c.third);
    }
    for (int32_t h : {a, b, big, levels, shared, argb, outside})
        EXPECT_TRUE(QoTexIsLoaded(h)) << h;
}

TEST_F(LayerMergeTest, ASourceStillDrawnStaysAndAMergeWithNoneFreeIsUndone) {
    const int32_t a = Solid(0xFFFFFF), b = Solid(0xFFFFFF), c = Solid(0);
    Set s({a, b, c});
    // Texture a is also a single-texture lightmap: it stays, b and c go.
    Scene sc({Three(a, b, c), Three(a, 0, 0, kQoLightmapKindSingle)});
    // Two of the three sources can go, and one freed slot is enough to hold the merged texture.
    ASSERT_EQ(QoLayerMergeScene(&sc.scene, &s.set), 1);
    const int32_t merged = sc.lightmaps[0].textures[0];
    EXPECT_TRUE(QoTexIsLoaded(a));
    EXPECT_FALSE(QoTexIsLoaded(b));
    EXPECT_EQ(s.ids[0], a);
    // The merged texture takes the slot of the first source that was released. Slot 0 still
    // belongs to a, so slot 1 is used and slot 2 is cleared.
    EXPECT_EQ(s.ids[1], merged);
    EXPECT_EQ(s.ids[2], 0);

    // All three still drawn by single-texture lightmaps: nothing can go, so
    // the merge is undone and its texture released.
    QoTexDDSResetForTests();
    const int32_t x = Solid(0xFFFFFF), y = Solid(0xFFFFFF), z = Solid(0);
    Set t({x, y, z});
    // Kinds 5 and 6 count as users of their first texture just as the single kind above does, so
    // x, y and z are each still needed by some record.
    Scene keep({Three(x, y, z, 3), Three(x, 0, 0, 5), Three(y, 0, 0, 5), Three(z, 0, 0, 6)});
    // The set does not grow, so a merged texture needs a slot that a source gives up. With none
    // given up, the record gets its kind and its three textures back.
    EXPECT_EQ(QoLayerMergeScene(&keep.scene, &t.set), 0);
    EXPECT_EQ(keep.lightmaps[0].kind, 3);
    EXPECT_EQ(keep.lightmaps[0].textures[1], y);
    EXPECT_EQ(t.ids, (std::vector<int32_t>{x, y, z}));
    EXPECT_EQ(QoTexTableEntryOf(z + 1), nullptr) << "the merged texture went";
}

TEST_F(LayerMergeTest, NothingWithHighResolutionOrWithoutLightmaps) {
    const int32_t a = Solid(0xFFFFFF), b = Solid(0xFFFFFF), c = Solid(0);
    Set s({a, b, c});
    Scene sc({Three(a, b, c)});
    // The same scene merges under the ordinary settings, so the setting alone accounts for the 0
    // here.
    g_pcSettings.UseHires = 1;
    EXPECT_EQ(QoLayerMergeScene(&sc.scene, &s.set), 0);
    EXPECT_EQ(sc.lightmaps[0].kind, 0);
    // Turned off again so that the calls below are refused for their own reasons: an empty
    // lightmap list, a null scene and a null set.
    g_pcSettings.UseHires = 0;
    Scene none({});
    EXPECT_EQ(QoLayerMergeScene(&none.scene, &s.set), 0);
    EXPECT_EQ(QoLayerMergeScene(nullptr, &s.set), 0);
    EXPECT_EQ(QoLayerMergeScene(&sc.scene, nullptr), 0);
    // The scene has been through two refused calls by now and must still name its first source.
    EXPECT_EQ(sc.lightmaps[0].textures[0], a);
}

}  // namespace
