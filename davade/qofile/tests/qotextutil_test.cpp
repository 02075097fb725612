// Case-folded copies, 16-bit printf, select-by-name, interpolation, the
// screen mapping, the lower clamp and the animatable property names.
#include "davade/qofile/qotextutil.h"

#include "davade/qomath/qotypes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace {

TEST(TextUtilCase, CopiesFoldTheLatin1Blocks) {
    // Every byte: the copies fold exactly the two 32-character blocks and
    // keep the rest, 0xD7/0xF7 and 0xFF included (the block fold).
    char all[256];
    for (int i = 1; i < 256; ++i)
        all[i - 1] = char(i);
    all[255] = '\0';
    char upper[256];
    char lower[256];
    QoStrUpperCopy(upper, all);
    QoStrLowerCopy(lower, all);
    for (int i = 1; i < 256; ++i) {
        SCOPED_TRACE(i);
        const int u = (i >= 'a' && i <= 'z') || i >= 0xE0 ? i - 32 : i;
        const int l = (i >= 'A' && i <= 'Z') || (i >= 0xC0 && i <= 0xDF) ? i + 32 : i;
        EXPECT_EQ(uint8_t(upper[i - 1]), u);
        EXPECT_EQ(uint8_t(lower[i - 1]), l);
    }
    EXPECT_EQ(upper[255], '\0');
    EXPECT_EQ(lower[255], '\0');

    char text[] = "Mixed \xC9t\xE9 ZZ";
    QoStrLowerInPlace(text);
    EXPECT_STREQ(text, "mixed \xE9t\xE9 zz");
    QoStrUpperCopy(text, text);  // in place
    EXPECT_STREQ(text, "MIXED \xC9T\xC9 ZZ");

    // Null rules: a null source copies as "", a null destination is left.
    char out[4] = "xyz";
    QoStrUpperCopy(out, nullptr);
    EXPECT_STREQ(out, "");
    QoStrLowerCopy(nullptr, "abc");
    QoStrLowerInPlace(nullptr);
}

std::u16string TextUtilWide(const char16_t* text) { return std::u16string(text); }

TEST(TextUtilWide, PrintfIntoSixteenBitText) {
    char16_t out[kQoWSPrintfUnits];
    EXPECT_EQ(QoWSPrintf(out, u"%d items of %s, %.1f%%", 12, "gold", 2.25), 22);
    EXPECT_EQ(TextUtilWide(out), u"12 items of gold, 2.2%");
    // Units above 0xFF narrow to '?'; Latin-1 ones survive the round trip.
    EXPECT_EQ(QoWSPrintf(out, u"\u00e9\u4e2d%c", 0xE8), 3);
    EXPECT_EQ(TextUtilWide(out), u"\u00e9?\u00e8");

    // The result stops at 255 characters, whatever the values.
    const std::string longText(1000, 'x');
    EXPECT_EQ(QoWSPrintf(out, u"<%s>", longText.c_str()), 255);
    EXPECT_EQ(out[0], u'<');
    EXPECT_EQ(out[254], u'x');
    EXPECT_EQ(out[255], 0);

    // A long format is cut at 255 characters; a conversion it cuts open is
    // dropped rather than read.
    const struct {
        int literal;  // characters before the conversion
        const char16_t* conversion;
        int length;
    } cuts[] = {
        {254, u"%d", 254},    // "%" alone at the end
        {253, u"%-5d", 253},  // "%-" at the end
        {253, u"%%x", 254},   // "%%" kept whole: one '%'
        {252, u"%5d", 255},   // whole: the result is cut at 255
    };
    for (const auto& c : cuts) {
        SCOPED_TRACE(c.literal);
        std::u16string format(size_t(c.literal), u'a');
        format += c.conversion;
        format += std::u16string(40, u'b');
        EXPECT_EQ(QoWSPrintf(out, format.c_str(), 77), c.length);
        EXPECT_EQ(out[c.length], 0);
    }

    EXPECT_EQ(QoWSPrintf(out, nullptr), 0);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(QoWSPrintf(nullptr, u"x"), 0);
}

enum class TextUtilColour { Red, Green, Blue };

TEST(TextUtilSelect, PicksTheFirstNameWithoutCase) {
    const auto pick = [](const char* key) {
        return QoSelectByName(key, "red", 1, "GREEN", 2, "green", 3, nullptr, -1);
    };
    EXPECT_EQ(pick("Red"), 1);
    EXPECT_EQ(pick("green"), 2);  // the first equal name
    EXPECT_EQ(pick("blue"), -1);  // no match: the default
    EXPECT_EQ(pick(""), -1);
    EXPECT_EQ(pick(nullptr), -1);

    EXPECT_STREQ(QoSelectByName("b", "a", "first", "B", "second", nullptr, "none"), "second");
    EXPECT_EQ(QoSelectByName("blue", "blue", TextUtilColour::Blue, nullptr, TextUtilColour::Red),
              TextUtilColour::Blue);
    EXPECT_EQ(QoSelectByName("x", nullptr, 0.5f), 0.5f);  // the default alone

    // A name that is null at run time ends the list with its own value.
    const char* unset = nullptr;
    EXPECT_EQ(QoSelectByName("z", "a", 1, unset, 7, "z", 3, nullptr, 9), 7);
}

// Lists of the wrong shape do not compile.
template <class... Args>
constexpr bool TextUtilSelects = requires(Args... args) {
    QoSelectByName("k", args...);
};
static_assert(TextUtilSelects<const char*, int, std::nullptr_t, int>);
static_assert(!TextUtilSelects<const char*, int, std::nullptr_t, float>);   // value types differ
static_assert(!TextUtilSelects<const char*, double, std::nullptr_t, int>);  // likewise
static_assert(!TextUtilSelects<int, int, std::nullptr_t, int>);             // a name not a string
static_assert(!TextUtilSelects<const char*, int, int>);                     // no null name
static_assert(!TextUtilSelects<const char*, int, const char*, int>);        // no null name
static_assert(!TextUtilSelects<const char*, int, std::nullptr_t>);          // no default
static_assert(!TextUtilSelects<std::nullptr_t, int, std::nullptr_t, int>);  // null written mid-list

TEST(TextUtilNumbers, Interpolation) {
    const struct {
        int32_t a, b;
        float t;
        int32_t expected;
    } ints[] = {
        {0, 10, 0.5f, 5},
        {0, 10, 0.99f, 9},  // truncated
        {0, -10, 0.99f, -9},
        {10, 0, 0.25f, 7},  // toward zero
        {5, 5, 100.0f, 5},
        {-100, 100, 0.5f, 0},  //
        {0, 10, 2.0f, 20},
        {0, 10, -1.0f, -10},                      // beyond the ends
        {INT32_MIN, INT32_MAX, 1.0f, INT32_MAX},  // the span does not overflow
        {0, INT32_MAX, 4.0f, INT32_MAX},          // saturates
        {0, 10, std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const auto& c : ints) {
        SCOPED_TRACE(testing::Message() << c.a << " " << c.b << " " << c.t);
        EXPECT_EQ(QoLerpInt(c.a, c.b, c.t), c.expected);
    }
    EXPECT_FLOAT_EQ(QoLerpFloat(2.0f, 4.0f, 0.25f), 2.5f);
    EXPECT_FLOAT_EQ(QoLerpFloat(2.0f, 4.0f, 0.0f), 2.0f);
    EXPECT_FLOAT_EQ(QoLerpFloat(2.0f, 4.0f, 1.0f), 4.0f);

    QoVec a = {1.0f, 2.0f, 3.0f};
    const QoVec b = {3.0f, -2.0f, 3.0f};
    QoVec out;
    QoLerpVec(&out, &a, &b, 0.0f);
    EXPECT_EQ(out.x, 1.0f);       // t = 0 gives a
    QoLerpVec(&a, &a, &b, 0.5f);  // out may be an input
    EXPECT_EQ(a.x, 2.0f);
    EXPECT_EQ(a.y, 0.0f);
    EXPECT_EQ(a.z, 3.0f);
}

TEST(TextUtilNumbers, ScreenToUnitAndClamp) {
    const struct {
        float x, y, ux, uy;
    } points[] = {
        {320, 240, 0, 0},
        {640, 0, 1, 1},
        {0, 480, -1, -1},
        {480, 360, 0.5f, -0.5f},
    };
    for (const auto& p : points) {
        QoVec v = {p.x, p.y, 7.0f};
        QoScreenToUnit(&v);
        EXPECT_EQ(v.x, p.ux);
        EXPECT_EQ(v.y, p.uy);
        EXPECT_EQ(v.z, 7.0f);  // untouched
    }

    EXPECT_EQ(QoClampMinFloat(0.5f), 0.5f);
    EXPECT_EQ(QoClampMinFloat(0.0001f), 0.0001f);
    EXPECT_EQ(QoClampMinFloat(0.00009f), 0.0001f);
    EXPECT_EQ(QoClampMinFloat(-3.0f), 0.0001f);
    EXPECT_EQ(QoClampMinFloat(std::numeric_limits<float>::quiet_NaN()), 0.0001f);
    EXPECT_EQ(QoClampMinFloat(std::numeric_limits<float>::infinity()),
              std::numeric_limits<float>::infinity());
}

TEST(TextUtilNames, AnimatableProperties) {
    EXPECT_STREQ(QoAnimPropertyName(0), "Position X");
    EXPECT_STREQ(QoAnimPropertyName(9), "TopLeft U");
    EXPECT_STREQ(QoAnimPropertyName(12), "BottomRight V");
    EXPECT_STREQ(QoAnimPropertyName(20), "Directional Light 1 R");
    EXPECT_STREQ(QoAnimPropertyName(37), "Directional Light 3 Z");
    EXPECT_STREQ(QoAnimPropertyName(38), "Visible");
    EXPECT_STREQ(QoAnimPropertyName(40), "FMVScaleX");
    EXPECT_STREQ(QoAnimPropertyName(42), "Frame");
    EXPECT_EQ(QoAnimPropertyName(43), nullptr);
    EXPECT_EQ(QoAnimPropertyName(-1), nullptr);
    // Every name differs from every other without regard to case.
    for (int i = 0; i < kQoAnimPropertyCount; ++i)
        for (int j = i + 1; j < kQoAnimPropertyCount; ++j)
            EXPECT_NE(strcasecmp(QoAnimPropertyNames[i], QoAnimPropertyNames[j]), 0)
                << i << " " << j;
}

}  // namespace
