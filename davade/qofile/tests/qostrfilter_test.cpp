#include "davade/qofile/qostrfilter.h"

#include "davade/pc/qoreport.h"
#include "davade/qocore/qofilter.h"
#include "davade/qofile/qofileload.h"
#include "davade/qofile/tests/qofile_fixture.h"

#include <string>
#include <vector>

namespace {

std::vector<std::string> g_strFilterWarnings;
void CaptureStrFilterWarning(const char* line) { g_strFilterWarnings.emplace_back(line); }

struct WordListLoad : FileLayerTest {
    void SetUp() override {
        FileLayerTest::SetUp();
        mk("stuff");
        mk("stuff/text");
        g_strFilterWarnings.clear();
        QoSetWarningHook(CaptureStrFilterWarning);
    }
    void TearDown() override {
        QoSetWarningHook(nullptr);
        QoFilterResetForTests();
        FileLayerTest::TearDown();
    }

    // Loads the word list into a region of `size` bytes.
    int32_t Load(size_t size) {
        region.assign(size, 0xAB);
        start = reinterpret_cast<uintptr_t>(region.data());
        bump = start;
        return QoStringFilterLoad(kQoStringFilterFile, &bump, start + size);
    }
    std::vector<std::u16string> Words() const {
        std::vector<std::u16string> out;
        for (int32_t i = 0; i < g_qoFilterWordList.count; ++i)
            out.emplace_back(g_qoFilterWordList.words[i]);
        return out;
    }

    std::vector<uint8_t> region;
    uintptr_t start = 0;
    uintptr_t bump = 0;
};

TEST_F(WordListLoad, OneLowerCasedWordPerLineShortOnesMarked) {
    put("stuff/text/badwords.txt",
        "\xEF\xBB\xBF"
        "Frack\r\n"
        "ASS second words are ignored\n"
        "\n"
        "   \t\n"
        "; a comment line\n"
        "  dang, darn\n"
        "D\xC3\x89G\xC3\x82T\n"  // accented capitals
        "abcd\n"
        "\xF0\x9F\x98\x80x\n"  // a four-byte sequence
        "\"quoted\";comment\n"
        "ab");
    ASSERT_EQ(Load(0x200000), 1);
    // F0 gives '?'; the 9F 98 and 80 'x' that follow decode by the two-byte
    // rule, which leaves three characters and so a '!'.
    const std::vector<std::u16string> expected = {
        u"frack", u"!ass",           u"dang",   u"d\u00e9g\u00e2t",
        u"abcd",  u"!?\u07d8\u0038", u"quoted", u"!ab",
    };
    const std::vector<std::u16string> words = Words();
    EXPECT_EQ(words, expected);
    ASSERT_EQ(words.size(), expected.size());
    EXPECT_EQ(g_qoFilterWordList.words[words.size()], nullptr);
    // Everything sits at the old bump pointer, which moved past it.
    const uintptr_t array = reinterpret_cast<uintptr_t>(g_qoFilterWordList.words);
    EXPECT_GE(array, start);
    EXPECT_LT(array, start + 8);
    EXPECT_GT(bump, array);
    EXPECT_LE(reinterpret_cast<uintptr_t>(g_qoFilterWordList.words[7]) + 8, bump);
    EXPECT_TRUE(g_strFilterWarnings.empty());

    // The loaded list filters.
    const std::u16string text = u"What an ASS";
    EXPECT_EQ(QoStringFilterMatch(text.c_str()), text.c_str() + 8);
}

TEST_F(WordListLoad, MissingOrEmptyFilesKeepTheOldList) {
    put("stuff/text/badwords.txt", "first\n");
    ASSERT_EQ(Load(0x200000), 1);
    QoFilterWordList old = g_qoFilterWordList;

    put("stuff/text/badwords.txt", "");
    std::vector<uint8_t> other(0x1000);
    uintptr_t b = reinterpret_cast<uintptr_t>(other.data());
    const uintptr_t before = b;
    EXPECT_EQ(QoStringFilterLoad(kQoStringFilterFile, &b, b + other.size()), 0);
    EXPECT_EQ(QoStringFilterLoad("stuff\\text\\missing.txt", &b, b + other.size()), 0);
    EXPECT_EQ(b, before);
    EXPECT_EQ(g_qoFilterWordList.words, old.words);
    EXPECT_EQ(g_qoFilterWordList.count, 1);
}

TEST_F(WordListLoad, SmallRegionsHoldTheFileAtTheirTop) {
    put("stuff/text/badwords.txt", "alpha\nbeta\ngamma\n");
    ASSERT_EQ(Load(256), 1);  // far less than the usual depth
    EXPECT_EQ(Words(), (std::vector<std::u16string>{u"alpha", u"beta", u"gamma"}));
    EXPECT_LE(bump, start + 256);
}

TEST_F(WordListLoad, ARegionWithoutRoomIsRefused) {
    put("stuff/text/badwords.txt", "alpha\nbeta\ngamma\n");
    EXPECT_EQ(Load(10), 0);  // not even the file fits
    EXPECT_EQ(g_strFilterWarnings.size(), 1u);
    EXPECT_EQ(Load(40), 0);  // the file fits, the words do not below it
    EXPECT_EQ(g_strFilterWarnings.size(), 2u);
    EXPECT_EQ(bump, start);
    EXPECT_EQ(g_qoFilterWordList.words, nullptr);
    // Nothing was written beyond the region's end either: the region is a
    // vector under ASan, so any write past it would have stopped the test.
}

TEST_F(WordListLoad, LongWordsAreCut) {
    const std::string longWord(400, 'w');
    put("stuff/text/badwords.txt", longWord + "\nok12\n");
    ASSERT_EQ(Load(0x200000), 1);
    const std::vector<std::u16string> words = Words();
    ASSERT_EQ(words.size(), 2u);
    EXPECT_EQ(words[0].size(), size_t(kQoStringFilterWordMax));
    EXPECT_EQ(words[1], u"ok12");
}

TEST_F(WordListLoad, WholeFileLoad) {
    put("stuff/text/badwords.txt", "0123456789");
    char buffer[16] = {};
    EXPECT_EQ(QoFileLoad(kQoStringFilterFile, buffer, 4), 4);
    EXPECT_EQ(std::string(buffer, 4), "0123");
    EXPECT_EQ(QoFileLoad(kQoStringFilterFile, buffer, sizeof buffer), 10);
    EXPECT_EQ(QoFileLoad("stuff\\text\\none.txt", buffer, sizeof buffer), 0);
    EXPECT_EQ(QoFileLoad(kQoStringFilterFile, nullptr, 16), 0);
    EXPECT_EQ(QoFileLoad(kQoStringFilterFile, buffer, 0), 0);
}

}  // namespace
