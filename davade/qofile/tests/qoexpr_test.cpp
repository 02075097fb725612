/*
 * Runs tables of short texts through the float and the integer evaluator and pins down precedence,
 * wrapping and the handling of broken input, which differ from C in places. Names are looked up
 * through a callback supplied by the tests, whose record shows which names were asked for.
 * Warnings are collected by a hook so that the nesting test can count them. The last test covers
 * the separate hexadecimal conversion.
 */
#include "davade/qofile/qoexpr.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "davade/pc/qoreport.h"
#include "davade/qofile/qotextutil.h"

namespace {

std::vector<std::string> g_exprWarnings;
void CaptureExprWarning(const char* line) { g_exprWarnings.push_back(line); }

struct ExprTest : ::testing::Test {
    void SetUp() override {
        QoReportResetForTests();
        g_exprWarnings.clear();
        QoSetWarningHook(CaptureExprWarning);
    }
    void TearDown() override { QoReportResetForTests(); }
};

// Knows "ten" (10 / 10.5) and "big_one" (1000 / 0.25); records every name asked.
std::vector<std::string> g_asked;
// Either pointer may be null, so each value is written only where it is wanted. An unknown name
// writes nothing and keeps the caller's value.
void Resolve(const char* name, float* f, int32_t* i) {
    g_asked.push_back(name);
    if (std::strcmp(name, "ten") == 0) {
        if (f)
            *f = 10.5f;
        if (i)
            *i = 10;
    } else if (std::strcmp(name, "big_one") == 0) {
        if (f)
            *f = 0.25f;
        if (i)
            *i = 1000;
    }
}

}  // namespace

TEST_F(ExprTest, FloatCases) {
    struct Case {
        const char* text;
        float value;
    };
    // A missing operand counts as 1, so "2*" is 2 and "-" is -1, while an unknown character or
    // unresolved name counts as 0. A second point restarts the fraction: 1.2.3 is 1 + 0.2 + 0.3.
    // Evaluation ends at a semicolon or an unmatched closing parenthesis; a missing closing one is
    // tolerated.
    const Case cases[] = {
        {"2*(3+4)", 14.0f}, {"-2*3", -6.0f},  {"2*", 2.0f},        {"1.5/2", 0.75f},
        {"1.2.3", 1.5f},    {"1 + 2", 3.0f},  {"\t1\t+ 2 ", 3.0f}, {"10-4-3", 3.0f},
        {"8/4/2", 1.0f},    {"2+3*4", 14.0f}, {"--3", 3.0f},       {"(1+2", 3.0f},
        {"1+2)*5", 3.0f},   {"3;*5", 3.0f},   {".5", 0.5f},        {"name", 0.0f},
        {"2*name+1", 1.0f}, {"3#4", 3.0f},    {"2*#", 0.0f},       {"+3", 3.0f},
        {"", 1.0f},         {"-", -1.0f},     {"0.125", 0.125f},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QoEvalFloat(c.text), c.value) << c.text;
    EXPECT_EQ(QoEvalFloat(nullptr), 1.0f);
}

TEST_F(ExprTest, FloatDigitsAccumulateInSinglePrecision) {
    // Each fraction digit adds digit * scale with the scale divided by 10 in
    // 32-bit floats, which differs from a correctly rounded conversion.
    float value = 0.0f, scale = 0.1f;
    for (char d : std::string("333333333")) {
        // Storing the product in a float rounds it before the addition, which an exact match with
        // the evaluator depends on.
        const float part = float(d - '0') * scale;
        value = value + part;
        scale = scale / 10.0f;
    }
    EXPECT_EQ(QoEvalFloat(".333333333"), value);
}

TEST_F(ExprTest, IntCases) {
    struct Case {
        const char* text;
        int32_t value;
    };
    // Operators do not rank as in C. Comparisons bind tighter than addition, so 1+2<3 is 1 + 1 =
    // 2, and | and & share one level from the left, so 2|1&4 is 3 & 4 = 0. Hexadecimal is marked
    // by $, which is why 0x1f stops after its 0. Decimal digits wrap at 32 bits: 4294967297 is
    // 2^32 + 1 and gives 1.
    const Case cases[] = {
        {"$ff+1", 256}, {"$FF", 255}, {"7%3", 1},        {"5>3", 1},    {"!0", 1},
        {"!7", 0},      {"~0", -1},   {"2|1&4", 0},      {"1+2<3", 2},  {"1<2&&0", 0},
        {"0||3", 1},    {"6&&2", 1},  {"6^3", 5},        {"3=3", 1},    {"3==4", 0},
        {"3!=4", 1},    {"3<=3", 1},  {"4>=5", 0},       {"2<3", 1},    {"-7/2", -3},
        {"-7%2", -1},   {"2*", 2},    {"(1+2)*3", 9},    {"10-2-3", 5}, {"- -4", 4},
        {"12ab", 12},   {"0x1f", 0},  {"_a", 0},         {"4\"2", 4},   {"4;+2", 4},
        {"$", 0},       {"$g", 0},    {"4294967297", 1}, {"", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QoEvalInt(c.text), c.value) << c.text;
}

TEST_F(ExprTest, IntDivisionFaultsGiveZero) {
    EXPECT_EQ(QoEvalInt("5/0"), 0);
    EXPECT_EQ(QoEvalInt("5%0"), 0);
    EXPECT_EQ(QoEvalInt("5/(2-2)"), 0);
    // The quotient 2147483648 does not fit a signed 32-bit integer, and C++ leaves both / and %
    // undefined for this pair, so the 0 has to come from a check made before dividing.
    EXPECT_EQ(QoEvalInt("$80000000/-1"), 0);
    EXPECT_EQ(QoEvalInt("$80000000%-1"), 0);
    EXPECT_EQ(QoEvalInt("-$80000000"), INT32_MIN);
    EXPECT_EQ(QoEvalInt("$7fffffff+1"), INT32_MIN);
    EXPECT_EQ(QoEvalInt("65536*65536"), 0);
}

TEST_F(ExprTest, NamesGoThroughTheResolver) {
    g_asked.clear();
    EXPECT_EQ(QoEvalIntWith("ten*2+big_one", Resolve), 1020);
    // The resolver leaves this name's value alone, so the sum is 1 only if the evaluator starts
    // that value at 0.
    EXPECT_EQ(QoEvalIntWith("unknown+1", Resolve), 1);
    EXPECT_EQ(g_asked, (std::vector<std::string>{"ten", "big_one", "unknown"}));
    EXPECT_EQ(QoEvalFloatWith("ten+_x+big_one", Resolve), 10.75f);
    EXPECT_EQ(QoEvalInt("ten"), 0);
    EXPECT_EQ(QoEvalFloat("ten"), 0.0f);

    // A name longer than the name buffer is cut, and consumed whole.
    g_asked.clear();
    const std::string longName(300, 'n');
    EXPECT_EQ(QoEvalIntWith((longName + "+3").c_str(), Resolve), 3);
    ASSERT_EQ(g_asked.size(), 1u);
    EXPECT_EQ(g_asked[0], std::string(kQoEvalNameSize - 1, 'n'));
}

TEST_F(ExprTest, DeepNestingIsCutOffWithAWarning) {
    // One recursive call per parenthesis could exhaust the stack here, so the evaluator gives up
    // and yields 0. Each evaluation warns once, not once per level, and leading minus signs count
    // as nesting too.
    const std::string deep = std::string(100000, '(') + "1" + std::string(100000, ')');
    EXPECT_EQ(QoEvalInt(deep.c_str()), 0);
    EXPECT_EQ(QoEvalFloat(deep.c_str()), 0.0f);
    EXPECT_EQ(QoEvalInt(std::string(100000, '-').c_str()), 0);
    EXPECT_EQ(g_exprWarnings.size(), 3u);
    // Nesting within the limit is fine.
    const int n = kQoEvalMaxDepth - 1;
    const std::string ok = std::string(n, '(') + "7" + std::string(n, ')');
    EXPECT_EQ(QoEvalInt(ok.c_str()), 7);
    EXPECT_EQ(g_exprWarnings.size(), 3u);
}

TEST(HexToInt, ReadsWholeStringsOnly) {
    EXPECT_EQ(QoHexToInt("1F"), 31);
    EXPECT_EQ(QoHexToInt("1f"), 31);
    EXPECT_EQ(QoHexToInt("ffffffff"), -1);
    EXPECT_EQ(QoHexToInt("100000001"), 1);  // wraps
    // One foreign character voids the whole string, where the evaluator would keep the digits
    // before it.
    EXPECT_EQ(QoHexToInt("1G"), 0);
    EXPECT_EQ(QoHexToInt("1g"), 0);
    EXPECT_EQ(QoHexToInt(""), 0);
    EXPECT_EQ(QoHexToInt(nullptr), 0);
}
