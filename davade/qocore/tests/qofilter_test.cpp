/*
 * Tests a word filter for 16-bit text in three layers: comparing single characters with
 * look-alikes, finding one word while absorbing separators and repeated letters, and checking a
 * text against a global word list. The finder returns where the match starts and, through a
 * pointer, how many characters it covers, including separators that follow the last letter. The
 * list check ignores case and reports a position in the caller's own string. Its fixture owns the
 * words the global list points at and resets that list after each test.
 */
#include "davade/qocore/qofilter.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The match of word in text as {start, covered length}, {-1, -1} for none.
std::pair<int, int> Find(const std::u16string& text, const char16_t* word, int boundary) {
    int length = -1;
    const char16_t* at = QoFilterFindWord(text.c_str(), word, &length, boundary);
    return at ? std::pair{int(at - text.c_str()), length} : std::pair{-1, -1};
}

TEST(QoFilter, LookAlikesMatchEitherWayRound) {
    EXPECT_TRUE(QoFilterCharMatch('@', 'a'));
    EXPECT_TRUE(QoFilterCharMatch('a', '@'));
    EXPECT_TRUE(QoFilterCharMatch('1', 'l'));
    EXPECT_TRUE(QoFilterCharMatch('1', 'i'));
    // Both letters match '1', but matching does not carry over from one to the other.
    EXPECT_FALSE(QoFilterCharMatch('i', 'l'));
    EXPECT_TRUE(QoFilterCharMatch('4', 'a'));
    EXPECT_TRUE(QoFilterCharMatch('3', 'e'));
    EXPECT_TRUE(QoFilterCharMatch('0', 'o'));
    EXPECT_TRUE(QoFilterCharMatch('7', 't'));
    EXPECT_TRUE(QoFilterCharMatch('x', 'x'));
    EXPECT_FALSE(QoFilterCharMatch('@', '4'));  // two stand-ins are not a pair
    EXPECT_FALSE(QoFilterCharMatch('b', '8'));
}

TEST(QoFilter, SeparatorSet) {
    const std::u16string separators = u"!$%^&*()_+-={}[]@~#?<>,. ";
    EXPECT_EQ(separators.size(), 25u);
    for (char16_t c : separators)
        EXPECT_TRUE(QoFilterIsSeparator(c)) << int(c);
    for (char16_t c : std::u16string(u"a0\"';:/\\|`\t\n"))
        EXPECT_FALSE(QoFilterIsSeparator(c)) << int(c);
    EXPECT_FALSE(QoFilterIsSeparator(0));
    // 0x2020 has the same low byte as the space, so the whole 16-bit value has to be compared.
    EXPECT_FALSE(QoFilterIsSeparator(0x2000 | ' '));
}

TEST(QoFilter, FindsWordsAnywhereWithoutTheBoundary) {
    const struct {
        const char16_t* text;
        int start, length;
    } cases[] = {
        {u"bad", 0, 3},    {u"b.a.d", 0, 5},   {u"baaad", 0, 5}, {u"b4d", 0, 3},   {u"xbadx", 1, 3},
        {u"bad!!x", 0, 5}, {u"b a  d", 0, 6},  {u"ba", -1, -1},  {u"bxd", -1, -1}, {u"", -1, -1},
        {u"bxbad", 2, 3},  {u"dab bad", 2, 5},  // "b" and its repeat absorb the space and the next
                                                // 'b'
        {u"@bad", 1, 3},
    };
    // Covered lengths count what is absorbed: "b a  d" is 3 letters and 3 spaces, 6 in all, and
    // "bad!!x" takes the two marks but not the x, giving 5.
    for (const auto& c : cases) {
        const auto [start, length] = Find(c.text, u"bad", 0);
        EXPECT_EQ(start, c.start) << std::string(c.text, c.text + std::u16string(c.text).size());
        EXPECT_EQ(length, c.length);
    }
    EXPECT_EQ(Find(u"abc", u"", 0), (std::pair{0, 0}));  // an empty word matches at once
    // '@' is a separator too: after a letter it is absorbed, so it stands for
    // an 'a' only where a word starts.
    EXPECT_EQ(Find(u"b@d", u"bad", 0), (std::pair{-1, -1}));
    EXPECT_EQ(Find(u"@d", u"ad", 0), (std::pair{0, 2}));
    // A doubled letter of the word is matched twice before repeats run on.
    EXPECT_EQ(Find(u"ass", u"ass", 0), (std::pair{0, 3}));
    // The first two s's satisfy the word, the third counts as a repeat, and the three dots are
    // absorbed: 7.
    EXPECT_EQ(Find(u"a.s.s.s", u"ass", 0), (std::pair{0, 7}));
    EXPECT_EQ(Find(u"as", u"ass", 0), (std::pair{-1, -1}));
    EXPECT_EQ(Find(u"bookkeeper", u"bookkeeper", 0), (std::pair{0, 10}));
    EXPECT_EQ(QoFilterFindWord(nullptr, u"bad", nullptr, 0), nullptr);
    EXPECT_EQ(QoFilterFindWord(u"bad", nullptr, nullptr, 0), nullptr);
}

TEST(QoFilter, WholeWordsWithTheBoundary) {
    const struct {
        const char16_t* text;
        int start, length;
    } cases[] = {
        {u"bad", 0, 3},     {u"xbad", -1, -1},     {u"bad word", 0, 4},
        {u"a bad.", 2, 4},  {u"bads are", -1, -1}, {u"x.bad y", 2, 4},
        {u"baddd!", 0, 6},  {u"badge", -1, -1},    {u"b.a.d", 0, 5},
        {u"the b4d", 4, 3}, {u"bad.s", 0, 4},      {u"xbad bad", 5, 3},  // only after a separator
    };
    // With the boundary set, a match must start at the text start or after a separator, and end at
    // a separator or the text end. "baddd!" gives 6 because repeats are absorbed before the end is
    // judged, while "bads are" fails at the s.
    for (const auto& c : cases) {
        const auto [start, length] = Find(c.text, u"bad", 1);
        EXPECT_EQ(start, c.start) << std::string(c.text, c.text + std::u16string(c.text).size());
        EXPECT_EQ(length, c.length);
    }
}

class QoStringFilter : public ::testing::Test {
protected:
    void TearDown() override { QoFilterResetForTests(); }
    void Use(std::initializer_list<const char16_t*> list) {
        words.clear();
        for (const char16_t* w : list)
            words.emplace_back(w);
        pointers.clear();
        // Pointers are taken after the last word is added, since a growing vector moves its
        // strings and could leave earlier pointers dangling.
        for (auto& w : words)
            pointers.push_back(w.data());
        pointers.push_back(nullptr);
        g_qoFilterWordList = {pointers.data(), int32_t(words.size())};
    }
    std::vector<std::u16string> words;
    std::vector<char16_t*> pointers;
};

TEST_F(QoStringFilter, ChecksATextAgainstTheList) {
    EXPECT_EQ(QoStringFilterMatch(u"anything"), nullptr);  // no list
    // A leading '!' asks for whole words, so "ass" is not found in "Classic" or "passage"; "frack"
    // carries no such mark. The lone '!' leaves an empty word, which must not match every text.
    Use({u"!ass", u"frack", u"!"});
    const std::u16string clean = u"Classic assets, a grass passage";
    EXPECT_EQ(QoStringFilterMatch(clean.c_str()), nullptr);

    int length = 0;
    const std::u16string upper = u"What the FR4CK";
    EXPECT_EQ(QoStringFilterMatch(upper.c_str(), &length), upper.c_str() + 9);
    EXPECT_EQ(length, 5);

    const std::u16string shortWord = u"you 4SS hat";
    EXPECT_EQ(QoStringFilterMatch(shortWord.c_str(), &length), shortWord.c_str() + 4);
    EXPECT_EQ(length, 4);

    // The earliest match wins, whatever the order of the list.
    const std::u16string both = u"ass frack";
    EXPECT_EQ(QoStringFilterMatch(both.c_str(), &length), both.c_str());
    EXPECT_EQ(length, 4);
    const std::u16string later = u"frack ass";
    EXPECT_EQ(QoStringFilterMatch(later.c_str(), &length), later.c_str());
    EXPECT_EQ(length, 6);
    EXPECT_EQ(QoStringFilterMatch(nullptr), nullptr);
}

TEST_F(QoStringFilter, AccentedCapitalsAreLowered) {
    Use({u"d\u00e9g\u00e2t"});
    const std::u16string text = u"D\u00c9G\u00c2T";
    // Lowering reaches past ASCII: 0x00C9 has to become 0x00E9 and 0x00C2 has to become 0x00E2.
    EXPECT_EQ(QoStringFilterMatch(text.c_str()), text.c_str());
}

}  // namespace
