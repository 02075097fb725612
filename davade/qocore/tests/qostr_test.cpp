/*
 * Pins down the exact results of the string helpers: copying and joining, searching and comparing,
 * number conversion and path splitting. Most tests walk a table of inputs with expected results,
 * and those that write text often do so into a Guarded buffer, whose filler shows a write past the
 * capacity. The return conventions differ between functions: some count the terminator, some do
 * not, and some return a pointer, so a caller cannot swap one for another unchecked. The replace
 * and number tests also compare against a second computation or a round trip.
 */
#include "davade/qocore/qostr.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <string>

namespace {

// A destination with guard bytes after its capacity, to catch writes past it.
struct Guarded {
    // Larger than the capacities passed with these buffers, so that filler remains behind them.
    static constexpr size_t kSize = 64;
    char buf[kSize];
    explicit Guarded(const char* start = "") {
        // The filler goes in first and the start text, with its terminator, over it. An empty
        // start still sets byte 0 to the terminator.
        memset(buf, '#', sizeof buf);
        strcpy(buf, start);
    }
    // The argument is the first byte the call had to leave alone, normally the capacity. It must
    // lie past the start text, whose bytes are not filler.
    bool IntactFrom(size_t at) const {
        for (size_t i = at; i < kSize; ++i) {
            if (buf[i] != '#') {
                return false;
            }
        }
        return true;
    }
};

// ---------------------------------------------------------------------------
// Copying and joining

TEST(QoStrCopy, CpyAndNCpyResultsAndNullSources) {
    // Starting from "junk" shows that a null source really writes an empty string and does not
    // leave the buffer as it was.
    Guarded d("junk");
    EXPECT_EQ(QoStrCpy(d.buf, nullptr), 0);
    EXPECT_STREQ(d.buf, "");
    EXPECT_EQ(QoStrCpy(d.buf, "hello"), 5);
    EXPECT_STREQ(d.buf, "hello");

    Guarded n;
    // The capacity counts the terminator, so 3 leaves room for "he". The result is the number of
    // characters stored, not the source length of 5.
    EXPECT_EQ(QoStrNCpy(n.buf, "hello", 3), 2);
    EXPECT_STREQ(n.buf, "he");
    EXPECT_TRUE(n.IntactFrom(3));
    EXPECT_EQ(QoStrNCpy(n.buf, "hello", 1), 0);
    EXPECT_STREQ(n.buf, "");
    EXPECT_EQ(QoStrNCpy(n.buf, "hi", 10), 2);
    EXPECT_STREQ(n.buf, "hi");
    EXPECT_EQ(QoStrNCpy(n.buf, nullptr, 10), 0);
    EXPECT_STREQ(n.buf, "");
}

TEST(QoStrCopy, NCpyWithNoCapacityWritesNothing) {
    Guarded d("xyz");
    // With no room even for a terminator the old text has to survive, so "xyz" is still there
    // after both calls.
    EXPECT_EQ(QoStrNCpy(d.buf, "hello", 0), 0);
    EXPECT_EQ(QoStrNCpy(d.buf, "hello", -5), 0);
    EXPECT_STREQ(d.buf, "xyz");
}

TEST(QoStrCopy, CatReturnsPastTheNewTerminator) {
    Guarded d("ab");
    // A null source returns the address of the terminator, 2 here, while an empty source returns
    // one past it: "abx" ends at 3 and the last call gives 4.
    EXPECT_EQ(QoStrCat(d.buf, nullptr), d.buf + 2);
    EXPECT_EQ(QoStrCat(d.buf, "x"), d.buf + 4);
    EXPECT_STREQ(d.buf, "abx");
    EXPECT_EQ(QoStrCat(d.buf, ""), d.buf + 4);
}

TEST(QoStrCopy, CatCapFitsTruncatesAndRepairs) {
    Guarded fits("ab");
    EXPECT_EQ(QoStrCatCap(fits.buf, 8, "cd"), fits.buf + 5);
    EXPECT_STREQ(fits.buf, "abcd");

    Guarded cut("ab");
    // Two of the three characters fit before the terminator at index 4. The result is the same
    // offset 5 as for the complete "abcd" above, so the pointer alone does not tell a caller that
    // text was cut.
    EXPECT_EQ(QoStrCatCap(cut.buf, 5, "xyz"), cut.buf + 5);
    EXPECT_STREQ(cut.buf, "abxy");
    EXPECT_TRUE(cut.IntactFrom(5));

    Guarded full("abcd");
    EXPECT_EQ(QoStrCatCap(full.buf, 5, "x"), full.buf + 5);
    EXPECT_STREQ(full.buf, "abcd");

    // No terminator inside the capacity: the last byte becomes one.
    Guarded raw;
    memset(raw.buf, 'z', 4);
    // After the repair the text already fills the capacity, so "q" is dropped.
    EXPECT_EQ(QoStrCatCap(raw.buf, 4, "q"), raw.buf + 4);
    EXPECT_STREQ(raw.buf, "zzz");
    EXPECT_TRUE(raw.IntactFrom(4));

    Guarded none("ab");
    EXPECT_EQ(QoStrCatCap(none.buf, 0, "q"), none.buf);
    EXPECT_STREQ(none.buf, "ab");
}

TEST(QoStrCopy, NCatCountsTheTerminatorOnlyWhenCopied) {
    Guarded a("x");
    // The copy starts on the old terminator and stops after 3 characters, which are a, b and c.
    // The '#' at index 4 proves that nothing followed them, so the buffer is not a valid string
    // here.
    EXPECT_EQ(QoStrNCat(a.buf, "abc", 3), 3);
    EXPECT_EQ(memcmp(a.buf, "xabc#", 5), 0);  // no terminator written

    Guarded b("x");
    // "ab" and its terminator make 3 characters, so the result is 3 again, this time with a
    // terminated string.
    EXPECT_EQ(QoStrNCat(b.buf, "ab", 3), 3);
    EXPECT_STREQ(b.buf, "xab");
    EXPECT_TRUE(b.IntactFrom(4));

    Guarded c("x");
    EXPECT_EQ(QoStrNCat(c.buf, nullptr, 3), 0);
    EXPECT_EQ(QoStrNCat(c.buf, "ab", 0), 0);
    // Compared as bytes, because a string comparison would stop at the terminator and miss the '#'
    // behind it.
    EXPECT_EQ(memcmp(c.buf, "x\0#", 3), 0);
}

TEST(QoStrCopy, ReplaceStar) {
    struct Case {
        const char* pattern;
        const char* insert;
        const char* want;
        int result;
    };
    // The result counts the terminator: "wall.tex" has 8 characters and gives 9. A null insert
    // acts as an empty one. A null pattern still writes an empty string but returns 0, which sets
    // it apart from an empty pattern, which returns 1.
    const Case cases[] = {
        {"*.tex", "wall", "wall.tex", 9},
        {"*.tex", nullptr, ".tex", 5},
        {"a*b*c", "-", "a-b-c", 6},
        {"plain", "x", "plain", 6},
        {"", "x", "", 1},
        {nullptr, "x", "", 0},
    };
    for (const Case& c : cases) {
        Guarded d("junk");
        EXPECT_EQ(QoStrReplaceStar(d.buf, c.pattern, c.insert), c.result) << c.want;
        EXPECT_STREQ(d.buf, c.want);
    }
}

TEST(QoStrCopy, ReplaceStarCapStaysInside) {
    Guarded d;
    // The full text needs 9 bytes. Capacity 6 keeps 5 characters and a terminator, and the result
    // 6 counts both.
    EXPECT_EQ(QoStrReplaceStarCap(d.buf, 6, "*.tex", "wall"), 6);
    EXPECT_STREQ(d.buf, "wall.");
    EXPECT_TRUE(d.IntactFrom(6));
    EXPECT_EQ(QoStrReplaceStarCap(d.buf, 3, "*.tex", "wall"), 3);
    EXPECT_STREQ(d.buf, "wa");
    EXPECT_EQ(QoStrReplaceStarCap(d.buf, 9, "*.tex", "wall"), 9);
    EXPECT_STREQ(d.buf, "wall.tex");
    Guarded z("keep");
    EXPECT_EQ(QoStrReplaceStarCap(z.buf, 0, "*.tex", "wall"), 0);
    EXPECT_STREQ(z.buf, "keep");
}

// Reference replacement on std::string: leftmost matches, not overlapping.
std::string Replaced(std::string s, const std::string& from, const std::string& to) {
    // An empty search text matches at any position, so the loop below would never end.
    if (from.empty()) {
        return s;
    }
    // The search resumes behind the inserted text, so a replacement is not scanned again. "aaa"
    // with "aa" to "b" becomes "ba", and the last a stays.
    for (size_t p = s.find(from); p != std::string::npos; p = s.find(from, p + to.size())) {
        s.replace(p, from.size(), to);
    }
    return s;
}

TEST(QoStrCopy, ReplaceAgreesInPlaceAndApartAtEveryCapacity) {
    struct Case {
        const char* source;
        const char* from;
        const char* to;
    };
    const Case cases[] = {
        {"hub_lr.cut", "_lr", ""}, {"a.b.c", ".", "::"},     {"aaa", "aa", "b"},
        {"aaaa", "aa", "xyz"},     {"abcabc", "abc", "abc"}, {"xyz", "q", "long"},
        {"aXbXc", "X", "<-->"},    {"", "a", "b"},           {"same", "", "x"},
        {"end.", ".", "dotdot"},
    };
    for (const Case& c : cases) {
        const std::string want = Replaced(c.source, c.from, c.to);
        // Runs from room for the terminator alone to one byte more than the whole text needs, so
        // the cut falls once at each position.
        for (size_t cap = 1; cap <= want.size() + 2; ++cap) {
            const std::string cut = want.substr(0, cap - 1);
            Guarded apart;
            // The result is the length of the kept text without its terminator, unlike the star
            // functions above.
            EXPECT_EQ(QoStrReplaceCap(apart.buf, cap, c.source, c.from, c.to),
                      static_cast<int>(cut.size()));
            EXPECT_EQ(apart.buf, cut) << c.source << " cap " << cap;
            EXPECT_TRUE(apart.IntactFrom(cap));

            Guarded inPlace(c.source);
            if (strlen(c.source) >= cap) {
                continue;  // the source itself would not fit the buffer
            }
            // Source and destination are the same buffer. When the text grows, as "a.b.c" does to
            // "a::b::c", a plain forward copy would overwrite characters not yet read.
            EXPECT_EQ(QoStrReplaceCap(inPlace.buf, cap, inPlace.buf, c.from, c.to),
                      static_cast<int>(cut.size()));
            EXPECT_EQ(inPlace.buf, cut) << c.source << " in place, cap " << cap;
            EXPECT_TRUE(inPlace.IntactFrom(cap));
        }
        Guarded whole(c.source);
        EXPECT_EQ(QoStrReplace(whole.buf, whole.buf, c.from, c.to), static_cast<int>(want.size()));
        EXPECT_EQ(whole.buf, want);
    }
    Guarded d("junk");
    EXPECT_EQ(QoStrReplace(d.buf, nullptr, "a", "b"), 0);
    EXPECT_STREQ(d.buf, "");
    // A null search text leaves the source unchanged, and a null replacement deletes the match.
    EXPECT_EQ(QoStrReplace(d.buf, "abc", nullptr, "x"), 3);
    EXPECT_STREQ(d.buf, "abc");
    EXPECT_EQ(QoStrReplace(d.buf, "abc", "b", nullptr), 2);
    EXPECT_STREQ(d.buf, "ac");
}

// ---------------------------------------------------------------------------
// Searching and comparing

TEST(QoStrSearch, ChrAndRChrOnTheTerminator) {
    const char* abc = "abca";
    EXPECT_EQ(QoStrChr(abc, 'a'), abc);
    EXPECT_EQ(QoStrChr(abc, 'c'), abc + 2);
    EXPECT_EQ(QoStrChr(abc, 'z'), nullptr);
    // The forward search does not report the terminator, but the backward search does, at index 4.
    // Code that looks for the end of a string can use the second one only.
    EXPECT_EQ(QoStrChr(abc, 0), nullptr);
    EXPECT_EQ(QoStrRChr(abc, 'a'), abc + 3);
    EXPECT_EQ(QoStrRChr(abc, 'z'), nullptr);
    EXPECT_EQ(QoStrRChr(abc, 0), abc + 4);
    const char* empty = "";
    EXPECT_EQ(QoStrRChr(empty, 0), empty);
    const char* high = "a\xE9";
    // The character is passed as the positive value 233, while a signed char holds the same byte
    // as -23. The match must not depend on that difference.
    EXPECT_EQ(QoStrChr(high, 0xE9), high + 1);
}

TEST(QoStrSearch, StrStrEmptyRules) {
    const char* text = "abcabc";
    EXPECT_EQ(QoStrStr(text, "ca"), text + 2);
    EXPECT_EQ(QoStrStr(text, "abd"), nullptr);
    // An empty search text is found at the start of a text that has characters, but not in an
    // empty text, where the result is null.
    EXPECT_EQ(QoStrStr(text, ""), text);
    EXPECT_EQ(QoStrStr("", ""), nullptr);
    EXPECT_EQ(QoStrStr(text, "ABC"), nullptr);
}

struct CmpCase {
    const char* a;
    const char* b;
    int cmp;   // QoStrCmp
    int icmp;  // QoStrICmp
};

TEST(QoStrCompare, SignedOrderFoldAndNulls) {
    // Results are exactly -1, 0 or 1. Two nulls give -1 and not 0, so null never equals null and
    // the order is not symmetric there. Bytes compare as signed values: 0xE9 is -23 and ranks
    // below 'a', which is 97.
    const CmpCase cases[] = {
        {nullptr, nullptr, -1, -1},
        {nullptr, "x", -1, -1},
        {"x", nullptr, 1, 1},
        {"a", "a", 0, 0},
        {"", "", 0, 0},
        {"Door", "DOOR", 1, 0},
        {"door", "doors", -1, -1},
        {"b", "A", 1, 1},
        {"\xE9", "a", -1, -1},   // bytes 0x80.. rank below ASCII
        {"\xE9", "\xC9", 1, 0},  // e-acute folds to E-acute
        {"\xC9", "A", -1, -1},
        {"\xF7", "\xD7", 1, 0},  // the block includes 0xF7
        {"\xFF", "\xDF", 1, 0},  // and 0xFF folds to 0xDF
        {"[", "a", -1, 1},       // 'a' folds to 'A', below '['
        {"{", "[", 1, 1},        // not letters: no fold
        {"abc", "abd", -1, -1},
        {"\x80", "\x7F", -1, -1},
    };
    for (const CmpCase& c : cases) {
        const char* a = c.a ? c.a : "(null)";
        const char* b = c.b ? c.b : "(null)";
        EXPECT_EQ(QoStrCmp(c.a, c.b), c.cmp) << a << " / " << b;
        EXPECT_EQ(QoStrICmp(c.a, c.b), c.icmp) << a << " / " << b;
    }
}

TEST(QoStrCompare, CountedFoldStopsAfterN) {
    struct Case {
        const char* a;
        const char* b;
        int n;
        int result;
    };
    const Case cases[] = {
        {"Door01", "door99", 4, 0},   // only the first n characters
        {"Door01", "door99", 5, -1},  // '0' < '9'
        {"\xE9t", "\xC9T", 2, 0},     // 0xE0..0xFF fold like letters
        {"lev", "Lever", 3, 0},
        {"lev", "Lever", 4, -1},  // the shorter ends first
        {"[", "a", 1, 1},         // folded to upper case, as QoStrICmp
        {"abc", "xyz", 0, 0},     // nothing compared
        {"abc", "xyz", -3, 0},
        {nullptr, "x", 1, -1},
        {"x", nullptr, 1, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QoStrNICmp(c.a, c.b, c.n), c.result)
            << (c.a ? c.a : "(null)") << " / " << (c.b ? c.b : "(null)") << " n " << c.n;
}

// A word begins with the whole key, in any case; n picks how much of the key
// counts.
TEST(QoStrCompare, PrefixCmpAsksWhetherTheWordBeginsWithTheKey) {
    struct Case {
        const char* key;
        const char* word;
        int n;
        int result;
    };
    // A negative n takes the whole key. With n = 5 the '=' of "phase=" is left out, so "phaseX"
    // matches. An empty key begins any word in the table's sense and gives 0.
    const Case cases[] = {
        {"phase=", "PHASE=2", -1, 0},   {"phase=", "phase", -1, 1},  // the word ends before the key
        {"phase=", "xphase=2", -1, -1}, {"phase=", "phaseX", 5, 0}, {"", "anything", -1, 0},
        {nullptr, "x", -1, -1},         {"x", nullptr, -1, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QoStrPrefixCmp(c.key, c.word, c.n), c.result)
            << (c.key ? c.key : "(null)") << " / " << (c.word ? c.word : "(null)");
}

TEST(QoStrCompare, IStrUnderTheFold) {
    const char* level = "LevelName";
    EXPECT_EQ(QoStrIStr(level, "NAME"), level + 5);
    EXPECT_EQ(QoStrIStr("", ""), nullptr);
    const char* abc = "abc";
    EXPECT_EQ(QoStrIStr(abc, ""), abc);
    EXPECT_EQ(QoStrIStr("ab", "abc"), nullptr);
    const char* cafe = "CAF\xC9 noir";
    // Three bytes must match under the fold: 0xE9 with 0xC9, the space with itself, and N with n.
    // The pointer returned is into the original text.
    EXPECT_EQ(QoStrIStr(cafe, "\xE9 N"), cafe + 3);
    EXPECT_EQ(QoStrIStr(static_cast<const char*>(nullptr), "a"), nullptr);
    EXPECT_EQ(QoStrIStr(abc, nullptr), nullptr);
}

TEST(QoStrCompare, FindInListTakesTheFirstFoldedMatch) {
    // The null entry is stepped over and does not end the search, so "door" is still found at
    // index 2. A negative count, a null list or a null name gives -1.
    const char* const names[] = {"Enemy", nullptr, "Door", "DOOR"};
    struct Case {
        const char* const* list;
        int32_t count;
        const char* name;
        int32_t expected;
    } const cases[] = {
        {names, 4, "enemy", 0},  {names, 4, "door", 2},  // the first of two equal names
        {names, 2, "Door", -1},                          // past the count
        {names, 4, "Doors", -1}, {names, -1, "Enemy", -1},
        {names, 4, nullptr, -1}, {nullptr, 4, "Enemy", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QoStrFindInList(c.list, c.count, c.name), c.expected)
            << (c.name ? c.name : "(null)") << " in " << c.count;
}

TEST(QoStrCompare, CountedCountsEqualResultsOnly) {
    // The counter lives on between calls, so it is cleared before anything is counted.
    QoStrResetEqualCount();
    EXPECT_EQ(QoStrCmpCounted("a", "a"), 0);
    EXPECT_EQ(QoStrCmpCounted("a", "b"), -1);
    EXPECT_EQ(QoStrCmpCounted(nullptr, nullptr), -1);
    EXPECT_EQ(QoStrCmpCounted("", ""), 0);
    // The pair of a's and the pair of empty strings count. The two nulls compare as -1 and do not.
    EXPECT_EQ(QoStrEqualCount(), 2u);
    QoStrResetEqualCount();
    EXPECT_EQ(QoStrEqualCount(), 0u);
}

TEST(QoStrChars, FoldChangesOnlyTheLatin1LetterBlocks) {
    for (int c = 0; c < 256; ++c) {
        // Both blocks lie 32 apart, so 0xE0 maps to 0xC0 and back. The upper block is taken whole,
        // including 0xF7 and 0xFF.
        const bool lower = (c >= 'a' && c <= 'z') || c >= 0xE0;
        const bool upper = (c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDF);
        EXPECT_EQ(QoToUpper(c), lower ? c - 32 : c) << c;
        EXPECT_EQ(QoToLower(c), upper ? c + 32 : c) << c;
        // A plain char holding the byte folds to the same byte.
        const char ch = static_cast<char>(c);
        // Where char is signed, 0xE9 arrives as -23 and may come back as -55. As a byte that is
        // 0xC9, the same as for 233, so just the low byte is compared.
        EXPECT_EQ(static_cast<uint8_t>(QoToUpper(ch)), static_cast<uint8_t>(QoToUpper(c))) << c;
        EXPECT_EQ(static_cast<uint8_t>(QoToLower(ch)), static_cast<uint8_t>(QoToLower(c))) << c;

        const bool alpha = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
        EXPECT_EQ(QoIsIdentStart(c), alpha ? 1 : 0) << c;
        EXPECT_EQ(QoIsIdentChar(c), alpha || (c >= '0' && c <= '9') ? 1 : 0) << c;
        // int8_t forces a negative argument for bytes from 0x80 up, even on a platform whose char
        // is unsigned.
        EXPECT_EQ(QoIsIdentChar(static_cast<int8_t>(c)), QoIsIdentChar(c)) << c;
    }
}

// ---------------------------------------------------------------------------
// Numbers and formatting

TEST(QoStrNumbers, AToIRules) {
    // Reading stops at the first character that is not a digit. A leading minus is accepted, but a
    // space or a plus ends the number before it starts and gives 0.
    EXPECT_EQ(QoAToI("-42abc"), -42);
    EXPECT_EQ(QoAToI(" 42"), 0);
    EXPECT_EQ(QoAToI("+5"), 0);
    EXPECT_EQ(QoAToI(""), 0);
    EXPECT_EQ(QoAToI("-"), 0);
    EXPECT_EQ(QoAToI("4294967297"), 1);  // wraps in 32 bits
    EXPECT_EQ(QoAToI("-2147483648"), INT_MIN);
}

TEST(QoStrNumbers, AToFAccumulatesInSinglePrecision) {
    EXPECT_EQ(QoAToF("-.5"), -0.5f);
    // Exponents are not read, so the text ends at the e. A second decimal point ends it in the
    // same way.
    EXPECT_EQ(QoAToF("1e3"), 1.0f);
    EXPECT_EQ(QoAToF("12.50"), 12.5f);
    EXPECT_EQ(QoAToF(" 1"), 0.0f);
    EXPECT_EQ(QoAToF("3.25.5"), 3.25f);
    EXPECT_EQ(QoAToF("0.1"), 1.0f / 10.0f);
    // One division at the end, not one per digit: 0.3 = 3 / 10, and
    // 1.23456789 = 123456792 / 100000000 in floats.
    EXPECT_EQ(QoAToF("0.3"), 3.0f / 10.0f);
    EXPECT_EQ(QoAToF("1.23456789"), 123456792.0f / 100000000.0f);
    EXPECT_EQ(QoAToF("16777217"), 16777216.0f);  // the sum rounds at each step
    // -0.0f equals 0.0f under ==, so the sign bit has to be tested.
    EXPECT_TRUE(std::signbit(QoAToF("-0")));
}

// The exact writer: "%f" where it reads back, other digits where "%f"
// drifts, and the same float back from every value QoAToF reads from a text.
TEST(QoStrNumbers, FToAExactReadsBackTheSameFloat) {
    struct Case {
        float value;
        const char* text;
    };
    // A null text means that just the round trip is checked. "-300.250000" would drift: its digits
    // add up to 300250000, which a float rounds to 300249984, and dividing by 1000000 then gives
    // -300.249969. The shorter "-300.25" avoids this. Infinity is written as a number too large
    // for a float, which overflows back to infinity when read.
    const Case cases[] = {
        {100.0f, "100.000000"},  {-300.25f, "-300.25"},
        {0.1f, "0.100000"},      {-0.0f, "-0.000000"},
        {-300.249969f, nullptr}, {1e-7f, nullptr},
        {3.0e10f, nullptr},      {16777218.0f, nullptr},
        {-INFINITY, nullptr},    {INFINITY, "1000000000000000000000000000000000000000"},
    };
    char out[64];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const int n = QoFToAExact(c.value, out, sizeof out);
        EXPECT_EQ(n, int(std::strlen(out)));
        if (c.text) {
            EXPECT_STREQ(out, c.text);
        }
        const float back = QoAToF(out);
        // Comparing bytes keeps -0.0f and 0.0f apart.
        EXPECT_EQ(std::memcmp(&back, &c.value, 4), 0) << out;
    }
    // No text reads back as NaN, so it is written as zero and does not round-trip.
    EXPECT_EQ(QoFToAExact(NAN, out, sizeof out), 8);
    EXPECT_STREQ(out, "0.000000");
    EXPECT_EQ(QoFToAExact(1.0f, out, 8), 0);  // no room for every text

    // Values read from texts of up to 7 whole and 6 decimal digits (a file's
    // numbers) come back exactly; random floats come back exactly or, when no
    // text reaches them, as a nearby value that then stays put.
    uint32_t seed = 12345;
    // The fixed seed makes each run draw the same values. The shift leaves 24 bits, so dividing by
    // 16777216 below gives a fraction from 0 up to but not including 1.
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    int missed = 0;
    for (int i = 0; i < 5000; ++i) {
        std::string text = (next() & 1) ? "-" : "";
        // n is drawn once, when the loop starts, and gives 1 to 7 digits. The fraction below draws
        // 0 to 6.
        for (uint32_t d = 0, n = 1 + next() % 7; d < n; ++d)
            text += char('0' + next() % 10);
        text += '.';
        for (uint32_t d = 0, n = next() % 7; d < n; ++d)
            text += char('0' + next() % 10);
        const float read = QoAToF(text.c_str());
        QoFToAExact(read, out, sizeof out);
        const float back = QoAToF(out);
        ASSERT_EQ(std::memcmp(&back, &read, 4), 0) << text << " -> " << out;

        // Every bit of the mantissa random, magnitudes from 2^-10 to 2^24.
        const float magnitude = float(std::ldexp(1.0 + next() / 16777216.0, int(next() % 34) - 10));
        const float value = (next() & 1) ? -magnitude : magnitude;
        QoFToAExact(value, out, sizeof out);
        const float once = QoAToF(out);
        missed += std::memcmp(&once, &value, 4) != 0;
        // The absolute part of the bound covers values near zero, where the relative part alone
        // would be too tight.
        ASSERT_LE(std::fabs(once - value), 5e-7f + std::fabs(value) * 1e-6f) << out;
        // The value read back must be stable: writing and reading it a second time gives the same
        // bits, so repeated saves do not creep.
        QoFToAExact(once, out, sizeof out);
        const float twice = QoAToF(out);
        ASSERT_EQ(std::memcmp(&twice, &once, 4), 0) << out;
    }
    // The limit is 100 misses, against about 31 expected at 1 in 160.
    EXPECT_LT(missed, 5000 / 50);  // the few floats no text reaches (about 1 in 160)

    // Far from 1 too, what the text reads back as is written as the same text.
    for (const float value : {1.11111151e31f, -7.6e36f, 3.4e38f, 1e-20f, 3e-7f, 123456789.0f}) {
        SCOPED_TRACE(value);
        char first[64], second[64];
        QoFToAExact(value, first, sizeof first);
        QoFToAExact(QoAToF(first), second, sizeof second);
        EXPECT_STREQ(first, second);
    }
}

TEST(QoStrNumbers, StrToLSignsPrefixesAndEnd) {
    struct Case {
        const char* text;
        int radix;
        int value;
        int used;  // characters before *end
    };
    // Radix 0 chooses 16 after a 0x prefix and 10 otherwise, so "017" is 17 and not octal. An
    // explicit 16 does not accept the prefix: "0x1F" gives 0 and stops at the x. Spaces, sign and
    // prefix count as used even when no digit follows, so "0xg" uses 2 characters and "  - 5" uses
    // 3. "FFFFFFFF" wraps to -1.
    const Case cases[] = {
        {"  -0x1F", 0, -31, 7},  {"0x1F", 16, 0, 1}, {"z", 36, 35, 1},  {"\t+17;", 0, 17, 4},
        {"0X10", 0, 16, 4},      {"0xg", 0, 0, 2},   {"12", 2, 1, 1},   {"", 0, 0, 0},
        {"FFFFFFFF", 16, -1, 8}, {"ff", 0, 0, 0},    {"017", 0, 17, 3}, {"  - 5", 0, 0, 3},
        {"9", -3, 0, 0},
    };
    for (const Case& c : cases) {
        const char* end = nullptr;
        EXPECT_EQ(QoStrToL(c.text, &end, c.radix), c.value) << c.text;
        EXPECT_EQ(end - c.text, c.used) << c.text;
        EXPECT_EQ(QoStrToL(c.text, nullptr, c.radix), c.value) << c.text;
    }
}

TEST(QoStrNumbers, IToA) {
    // The longest text here is INT_MIN in radix 2: a sign, 32 digits and the terminator, 34 bytes.
    char buf[40];
    EXPECT_EQ(QoIToA(0, buf, 10), buf);
    EXPECT_STREQ(buf, "0");
    EXPECT_STREQ(QoIToA(-1234, buf, 10), "-1234");
    EXPECT_STREQ(QoIToA(255, buf, 16), "ff");
    // The magnitude 2147483648 does not fit an int, so negating the value as an int would
    // overflow.
    EXPECT_STREQ(QoIToA(INT_MIN, buf, 10), "-2147483648");
    EXPECT_STREQ(QoIToA(INT_MIN, buf, 2), "-10000000000000000000000000000000");
    // Radix 0 falls back to decimal.
    EXPECT_STREQ(QoIToA(42, buf, 0), "42");
}

TEST(QoStrNumbers, SPrintfAndBoundedForms) {
    char big[64];
    EXPECT_EQ(QoSPrintf(big, "%s_%05d", "grab", 42), 10);
    EXPECT_STREQ(big, "grab_00042");

    Guarded d;
    // The result is the number of characters stored, 5, where the standard snprintf would return
    // the full length of 10.
    EXPECT_EQ(QoSNPrintf(d.buf, 6, "%s_%05d", "grab", 42), 5);
    EXPECT_STREQ(d.buf, "grab_");
    EXPECT_TRUE(d.IntactFrom(6));
    // 10 characters and the terminator fill the capacity exactly, so nothing is cut.
    EXPECT_EQ(QoSNPrintf(d.buf, 11, "%s_%05d", "grab", 42), 10);
    EXPECT_STREQ(d.buf, "grab_00042");
    Guarded z("keep");
    EXPECT_EQ(QoSNPrintf(z.buf, 0, "%d", 7), 0);
    EXPECT_STREQ(z.buf, "keep");
}

// ---------------------------------------------------------------------------
// Paths

TEST(QoStrPaths, GetNameLeavesPathAndShortDestAlone) {
    struct Case {
        const char* path;
        int capacity;
        const char* want;  // null: dest unchanged
    };
    // A name that does not fit is not shortened: "hub" needs 4 bytes, and with 3 the old text
    // stays. Both slashes separate directories. The last dot of the whole path ends the name, even
    // when it belongs to a directory, so "a.b\c" gives "a".
    const Case cases[] = {
        {"data\\levels\\hub.txt", 64, "hub"},
        {"data\\levels\\hub.txt", 3, nullptr},
        {"data\\levels\\hub.txt", 4, "hub"},
        {"data/levels\\hub", 64, "hub"},
        {"a.b\\c", 64, "a"},
        {"hub.txt", 64, "hub"},
        {"dir/", 64, ""},
        {"x.y.z", 64, "x.y"},
        {"hub.txt", 0, nullptr},
    };
    for (const Case& c : cases) {
        char path[64];
        // The path is handed over in a writable copy, so that a function which cut it in place
        // would be caught by the last comparison.
        strcpy(path, c.path);
        Guarded d("old");
        QoPathGetName(d.buf, path, c.capacity);
        EXPECT_STREQ(d.buf, c.want ? c.want : "old") << c.path << " cap " << c.capacity;
        EXPECT_STREQ(path, c.path);
    }
}

TEST(QoStrPaths, GetDir) {
    char d[64];
    // The directory keeps its final separator, so a file name can be appended directly. A path
    // without a separator gives an empty string.
    QoPathGetDir(d, "data/levels\\hub.txt");
    EXPECT_STREQ(d, "data/levels\\");
    QoPathGetDir(d, "hub.txt");
    EXPECT_STREQ(d, "");
    QoPathGetDir(d, "/");
    EXPECT_STREQ(d, "/");
}

}  // namespace
