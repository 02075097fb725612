// JPEG coding of effect textures: round trips through textures of the
// software device, the top rows by a divisor, a full destination, short and
// hostile data, and the stepwise coders.
#include "davade/qo3d/qoeffecttex.h"

#include "davade/pc/qoreport.h"
#include "davade/qo3d/qotex.h"
#include "davade/qo3d/qotexd3d.h"
#include "davade/qo3d/tests/devlayer_fixture.h"

#include <cstdlib>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

void EffectTexQuiet(const char*) {}

class EffectTex : public devlayer_test::DevLayerTest {
protected:
    void SetUp() override {
        DevLayerTest::SetUp();
        QoSetWarningHook(EffectTexQuiet);
        MakeDevice();
        textures_.reserve(8);
    }
    void TearDown() override {
        for (QoTexture& t : textures_)
            QoTexReleaseD3D(&t);
        textures_.clear();
        QoSetWarningHook(nullptr);
        DevLayerTest::TearDown();
    }

    QoTexture* Texture(int32_t width, int32_t height) {
        QoTexture t{};
        t.width = width;
        t.height = height;
        t.format = 7;  // 32-bit colour
        t.levelCount = 1;
        EXPECT_TRUE(QoTexCreateD3D(&t));
        textures_.push_back(t);
        return &textures_.back();
    }
    // Smooth colour ramps, as effect textures hold.
    static void Fill(QoTexture* t, uint8_t seed) {
        int32_t pitch = 0;
        auto* p = static_cast<uint8_t*>(QoTexLockSurface(t, 0, &pitch));
        ASSERT_NE(p, nullptr);
        for (int y = 0; y < t->height; ++y)
            for (int x = 0; x < t->width; ++x) {
                uint8_t* px = p + y * pitch + x * 4;
                px[0] = uint8_t(x * 3 + seed);
                px[1] = uint8_t(y * 2 + 20);
                px[2] = uint8_t((x + y) + 40);
                px[3] = 7;
            }
        QoTexUnlockSurface(t, 0);
    }
    static Bytes Pixels(QoTexture* t) {
        int32_t pitch = 0;
        auto* p = static_cast<uint8_t*>(QoTexLockSurface(t, 0, &pitch));
        EXPECT_NE(p, nullptr);
        Bytes out;
        for (int y = 0; y < t->height && p; ++y)
            out.insert(out.end(), p + y * pitch, p + y * pitch + t->width * 4);
        QoTexUnlockSurface(t, 0);
        return out;
    }
    // The largest difference of the colour bytes over the first `rows` rows;
    // the fourth byte of b must be 255.
    static int MaxColourError(const Bytes& a, const Bytes& b, int32_t width, int32_t rows) {
        int worst = 0;
        for (size_t i = 0; i < size_t(width) * size_t(rows) * 4; ++i) {
            if (i % 4 == 3) {
                if (b[i] != 255)
                    return 999;
                continue;
            }
            worst = std::max(worst, std::abs(int(a[i]) - int(b[i])));
        }
        return worst;
    }

    std::vector<QoTexture> textures_;  // reserved: the tests keep pointers into it
};

TEST_F(EffectTex, RoundTripWithinTolerance) {
    QoTexture* source = Texture(64, 64);
    QoTexture* back = Texture(64, 64);
    Fill(source, 0);
    Bytes jpeg(64 * 64 * 4);
    size_t size = 0;
    ASSERT_TRUE(QoEffectTexCompressTexture(source, jpeg.data(), jpeg.size(), &size, 90, 0, 1));
    EXPECT_GT(size, 100u);
    EXPECT_LT(size, 64u * 64 * 4 / 4);
    EXPECT_EQ(jpeg[0], 0xFF);
    EXPECT_EQ(jpeg[1], 0xD8);
    ASSERT_TRUE(QoEffectTexDecompressTexture(back, jpeg.data(), size));
    EXPECT_LE(MaxColourError(Pixels(source), Pixels(back), 64, 64), 12);

    // Divisor 4: the top 16 rows only; the rows below stay as they were.
    Fill(back, 99);
    const Bytes before = Pixels(back);
    ASSERT_TRUE(QoEffectTexCompressTexture(source, jpeg.data(), jpeg.size(), &size, 90, 0, 4));
    ASSERT_TRUE(QoEffectTexDecompressTexture(back, jpeg.data(), size));
    const Bytes after = Pixels(back);
    EXPECT_LE(MaxColourError(Pixels(source), after, 64, 16), 12);
    EXPECT_TRUE(std::equal(after.begin() + 64 * 16 * 4, after.end(), before.begin() + 64 * 16 * 4));
}

TEST_F(EffectTex, FullDestinationFailsWithinItsBuffer) {
    QoTexture* source = Texture(64, 64);
    Fill(source, 5);
    for (size_t capacity : {size_t(0), size_t(100), size_t(700)}) {
        SCOPED_TRACE(capacity);
        Bytes buffer(capacity + 64, 0xAB);
        size_t size = 123;
        EXPECT_FALSE(QoEffectTexCompressTexture(source, buffer.data(), capacity, &size, 95, 0, 1));
        EXPECT_EQ(size, 0u);
        for (size_t i = capacity; i < buffer.size(); ++i)
            ASSERT_EQ(buffer[i], 0xAB) << i;
    }
    // The texture was unlocked again: it codes fine afterwards.
    Bytes jpeg(65536);
    size_t size = 0;
    EXPECT_TRUE(QoEffectTexCompressTexture(source, jpeg.data(), jpeg.size(), &size, 95, 0, 1));
    // Bad arguments.
    EXPECT_FALSE(QoEffectTexCompressTexture(source, jpeg.data(), jpeg.size(), &size, 95, 0, 0));
    EXPECT_FALSE(QoEffectTexCompressTexture(source, jpeg.data(), jpeg.size(), &size, 95, 0, 65));
    QoTexture unmade{};
    unmade.width = unmade.height = 64;
    EXPECT_FALSE(QoEffectTexCompressTexture(&unmade, jpeg.data(), jpeg.size(), &size, 95, 0, 1));
    EXPECT_FALSE(QoEffectTexDecompressTexture(&unmade, jpeg.data(), size));
}

TEST_F(EffectTex, ShortAndHostileDataNeverReadOutside) {
    QoTexture* source = Texture(64, 64);
    QoTexture* back = Texture(64, 64);
    QoTexture* small = Texture(32, 64);
    Fill(source, 9);
    Bytes jpeg(65536);
    size_t size = 0;
    ASSERT_TRUE(QoEffectTexCompressTexture(source, jpeg.data(), jpeg.size(), &size, 80, 0, 1));

    // Cut short anywhere: the decoder ends, in a heap block of exactly the
    // cut's size so that a read past it would be caught.
    for (size_t cut : {size_t(2), size_t(30), size / 3, size / 2, size - 2}) {
        SCOPED_TRACE(cut);
        Bytes part(jpeg.begin(), jpeg.begin() + long(cut));
        const bool header = cut > size / 4;  // the tables and frame arrive first
        const bool ok = QoEffectTexDecompressTexture(back, part.data(), part.size());
        if (!header) {
            EXPECT_FALSE(ok);
        }
    }
    // Damaged bytes in the middle.
    Bytes damaged(jpeg.begin(), jpeg.begin() + long(size));
    for (size_t i = size / 3; i < size - 2; i += 7)
        damaged[i] ^= 0x5A;
    QoEffectTexDecompressTexture(back, damaged.data(), damaged.size());
    // Not a JPEG, and an image wider than the texture.
    const Bytes text = {'n', 'o', 't', ' ', 'j', 'p', 'e', 'g'};
    EXPECT_FALSE(QoEffectTexDecompressTexture(back, text.data(), text.size()));
    EXPECT_FALSE(QoEffectTexDecompressTexture(small, jpeg.data(), size));
    // The textures are unlocked again after every failure.
    EXPECT_TRUE(QoEffectTexDecompressTexture(back, jpeg.data(), size));
}

TEST_F(EffectTex, StepwiseCoders) {
    QoTexture* source = Texture(64, 64);
    QoTexture* first = Texture(64, 64);
    QoTexture* second = Texture(64, 64);
    Fill(source, 3);
    Bytes jpeg(65536);
    size_t size = 0;
    {
        QoEffectTexCompressor c(source, jpeg.data(), jpeg.size(), 90, 3);
        EXPECT_EQ(c.rowsPerStep, 22);
        ASSERT_TRUE(c.Active());
        EXPECT_TRUE(c.Step());
        EXPECT_TRUE(c.Step());
        EXPECT_FALSE(c.Step());  // the third step finishes
        EXPECT_FALSE(c.Failed());
        size = c.Size();
        EXPECT_GT(size, 100u);
    }
    {
        QoEffectTexDecompressor d(jpeg.data(), size, first, second, 4);
        EXPECT_EQ(d.rowsPerStep, 16);
        EXPECT_EQ(d.output, second);
        EXPECT_EQ(d.savedOutput, first);
        int more = 0;
        while (d.Step())
            ++more;
        EXPECT_EQ(more, 2);  // the first step ran in the set-up, the fourth ends
        EXPECT_FALSE(d.Failed());
    }
    EXPECT_LE(MaxColourError(Pixels(source), Pixels(second), 64, 64), 12);

    // A destination that fills up fails the step that overflows it; dropping
    // a coder half way releases its texture.
    {
        QoEffectTexCompressor c(source, jpeg.data(), 200, 90, 2);
        while (c.Step()) {
        }
        EXPECT_TRUE(c.Failed());
        EXPECT_EQ(c.Size(), 0u);
    }
    {
        QoEffectTexCompressor c(source, jpeg.data(), jpeg.size(), 90, 4);
        EXPECT_TRUE(c.Step());
    }
    {
        QoEffectTexDecompressor d(jpeg.data(), size / 2, first, nullptr, 8);
        QoEffectTexDecompressor bad(jpeg.data(), 5, first, nullptr, 8);
        EXPECT_TRUE(bad.Failed());
    }
    EXPECT_TRUE(QoEffectTexDecompressTexture(first, jpeg.data(), size));
}

TEST_F(EffectTex, PassesBeginAndEndThroughTheirStates) {
    QoTexture* source = Texture(16, 256);
    QoTexture* target = Texture(16, 256);
    Fill(source, 9);
    Bytes jpeg(65536);
    size_t size = 0;
    {
        QoEffectTexCompressor c(source, jpeg.data(), jpeg.size(), 90, 3);
        EXPECT_EQ(c.rowsPerStep, 86);
        EXPECT_EQ(c.state, 1);
        EXPECT_NE(c.pixels, nullptr);
        EXPECT_EQ(c.Begin(), nullptr);  // a pass already runs
        EXPECT_TRUE(c.Step());
        EXPECT_EQ(c.currentRow, 86);
        EXPECT_TRUE(c.Step());
        EXPECT_FALSE(c.Step());
        EXPECT_EQ(c.currentRow, 256);
        EXPECT_EQ(c.state, 3);
        size = c.Size();
        EXPECT_GT(size, 100u);
        c.End();  // a second end does nothing
        EXPECT_EQ(c.Size(), size);
        // A new pass on the same object codes the same bytes.
        const Bytes first(jpeg.begin(), jpeg.begin() + ptrdiff_t(size));
        EXPECT_NE(c.Begin(), nullptr);
        EXPECT_EQ(c.state, 1);
        EXPECT_EQ(c.currentRow, 0);
        while (c.Step()) {
        }
        EXPECT_EQ(c.Size(), size);
        EXPECT_EQ(Bytes(jpeg.begin(), jpeg.begin() + ptrdiff_t(size)), first);
        // Ended short of its rows, a pass fails and lets the texture go.
        Bytes other(65536);
        c.destination = other.data();
        EXPECT_NE(c.Begin(), nullptr);
        EXPECT_TRUE(c.Step());
        c.End();
        EXPECT_EQ(c.state, 3);
        EXPECT_TRUE(c.Failed());
        EXPECT_EQ(c.Size(), 0u);
    }
    {
        QoEffectTexDecompressor d(jpeg.data(), size, target, nullptr, 3);
        EXPECT_EQ(d.state, 1);
        EXPECT_EQ(d.rowsPerStep, 86);
        EXPECT_EQ(d.rowStride, 16 * 4);
        EXPECT_EQ(d.currentRow, 86);  // the first step ran in the set-up
        EXPECT_TRUE(d.Step());
        EXPECT_FALSE(d.Step());
        EXPECT_EQ(d.state, 3);
        EXPECT_FALSE(d.Failed());
        d.End();
        EXPECT_EQ(d.state, 3);
    }
    // The round trip gives what the one-call decoding gives.
    QoTexture* whole = Texture(16, 256);
    EXPECT_TRUE(QoEffectTexDecompressTexture(whole, jpeg.data(), size));
    EXPECT_EQ(Pixels(whole), Pixels(target));
    EXPECT_LE(MaxColourError(Pixels(source), Pixels(target), 16, 100), 12);
    {
        // Dropped half way: the output is unlocked again.
        QoEffectTexDecompressor d(jpeg.data(), size, target, nullptr, 3);
        EXPECT_EQ(d.state, 1);
    }
    EXPECT_EQ(Pixels(target).size(), size_t(16 * 256 * 4));

    // A texture that cannot be locked: the decompressor stays in state 0,
    // the compressor has no pixels; ending either does nothing.
    QoTexture none{};
    none.width = 16;
    none.height = 256;
    QoEffectTexDecompressor d(jpeg.data(), size, &none, nullptr, 3);
    EXPECT_EQ(d.state, 0);
    EXPECT_EQ(d.Begin(), nullptr);
    d.End();
    EXPECT_EQ(d.state, 0);
    EXPECT_FALSE(d.Step());
    QoEffectTexCompressor c(&none, jpeg.data(), jpeg.size(), 90, 3);
    EXPECT_EQ(c.pixels, nullptr);
    EXPECT_NE(c.state, 1);
    c.End();
    EXPECT_FALSE(c.Step());
}

}  // namespace
