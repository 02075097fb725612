// The shader preprocessor: classes, pools, tables, conditions, the parse and
// the runs, its capacities and includes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "davade/shaderBuilder/qoshaderpp.h"
#include "davade/shaderBuilder/tests/shaderpp_test_util.h"
#include "tools/testsupport/qo_test_paths.h"

namespace {

using spptest::Context;
using ShaderPPTest = spptest::Test;

// The classes are bit values, and a result of 0 means no class. Punctuation such as ';', '.', '*'
// and '"' expects 0, so a caller has to handle it apart from the operators.
TEST(ShaderPPBasics, CharacterClasses) {
    struct Case {
        char c;
        uint8_t bits;
    } cases[] = {
        {'A', kQoSppLetter},
        {'z', kQoSppLetter},
        {'_', kQoSppLetter},
        {'7', kQoSppDigit},
        {'!', kQoSppOperator},
        {'|', kQoSppOperator},
        {'-', kQoSppOperator},
        {'\t', kQoSppBlank},
        {' ', kQoSppBlank},
        {'\r', kQoSppLineEnd},
        {'\n', kQoSppLineEnd},
        {';', 0},
        {'.', 0},
        {'*', 0},
        {'"', 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QoSppCharClass(uint8_t(c.c)), c.bits) << c.c;
    // Bytes past ASCII do not share one class: 0x80 counts as an operator while 0xE9 has no class.
    EXPECT_EQ(QoSppCharClass(0x80), kQoSppOperator);
    EXPECT_EQ(QoSppCharClass(0xE9), 0);
}

TEST(ShaderPPBasics, OutputTextGrowsByHalf) {
    QoShaderText t{};
    ASSERT_TRUE(QoShaderTextAppend(&t, "abcd", 4));
    EXPECT_EQ(t.capacity, 6);  // (0 + 4) * 3 / 2
    ASSERT_TRUE(QoShaderTextAppend(&t, "ef", 2));
    EXPECT_EQ(t.capacity, 6);
    // The buffer holds 6 of 6 bytes here, since 4 + 2 fitted exactly and caused no growth. One
    // more byte forces the next step.
    ASSERT_TRUE(QoShaderTextAppend(&t, "g", 1));
    EXPECT_EQ(t.capacity, 10);  // (6 + 1) * 3 / 2
    // The string is built from the stored length, so this check does not rely on a terminating
    // zero in data.
    EXPECT_EQ(std::string(t.data, size_t(t.length)), "abcdefg");
    // A negative length is refused instead of shortening the text.
    EXPECT_FALSE(QoShaderTextAppend(&t, "x", -1));
    QoShaderTextFree(&t);
}

TEST(ShaderPPBasics, TextPoolAlignsRewindsAndGrows) {
    QoTextPool pool;
    QoTextPoolInit(&pool, 64);
    char* a = static_cast<char*>(QoTextPoolAlloc(&pool, 3));
    char* b = static_cast<char*>(QoTextPoolAlloc(&pool, 3));
    EXPECT_EQ(b - a, 3);  // short blocks pack tightly
    // The two short blocks end at offset 6, and the 20-byte request is moved up from there to the
    // next multiple of 16.
    char* c = static_cast<char*>(QoTextPoolAlloc(&pool, 20));
    EXPECT_EQ(c - a, 16);  // a longer one starts on 16 bytes
    const char* kept = QoTextPoolIntern(&pool, "kept", 4);
    // The mark is set after "kept", so the rewind gives back only what was interned later.
    QoTextPoolSetMark(&pool);
    const char* dropped = QoTextPoolIntern(&pool, "dropped", 7);
    QoTextPoolRewind(&pool);
    // Getting the same address again shows that the space was reused. From here on dropped points
    // at the text "again", so a pointer taken after the mark must not be used past a rewind.
    EXPECT_EQ(QoTextPoolIntern(&pool, "again", 5), dropped);
    // Filling past the first block keeps what was carved before.
    for (int i = 0; i < 100; ++i)
        ASSERT_NE(QoTextPoolIntern(&pool, "0123456789", 10), nullptr);
    // The loop interns 1000 characters into a pool that began with 64 bytes. Growth has to add
    // blocks and leave the old ones where they are, or the pointer held in kept would dangle.
    EXPECT_STREQ(kept, "kept");
    EXPECT_GT(pool.blockCount, 1);
    QoTextPoolFree(&pool);
}

TEST_F(ShaderPPTest, DefineTable) {
    Context c;
    QoShaderPPContext* ctx = c.ctx;
    ASSERT_TRUE(QoShaderPPDefineName(ctx, "A", "1", 0));
    ASSERT_TRUE(QoShaderPPDefineName(ctx, "B", nullptr, 1));
    ASSERT_TRUE(QoShaderPPDefineName(ctx, "C", "x", 0));
    // The address is kept, not the text, so the comparison below can tell a retained value from an
    // equal copy.
    const char* interned = QoShaderPPFindDefine(ctx, "A")->value;
    ASSERT_TRUE(QoShaderPPDefineName(ctx, "A", "1", 1));
    EXPECT_EQ(QoShaderPPFindDefine(ctx, "A")->value, interned);  // equal value kept
    ASSERT_TRUE(QoShaderPPDefineName(ctx, "A", "2", 0));
    // Setting A three times still leaves three entries, because a known name is updated in place.
    EXPECT_EQ(ctx->defineCount, 3);
    EXPECT_STREQ(c.value("A"), "2");
    EXPECT_STREQ(c.value("B"), "<none>");
    EXPECT_EQ(QoShaderPPFindDefine(ctx, "B")->exported, 1);
    EXPECT_EQ(QoShaderPPFindDefine(ctx, "a"), nullptr);  // case-sensitive

    QoShaderPPRemoveDefine(ctx, "Z");  // absent: unchanged
    EXPECT_EQ(ctx->defineCount, 3);
    // The table goes from A, B, C to C, B. Removal does not keep the order, so an index or entry
    // pointer held across it may refer to another define.
    QoShaderPPRemoveDefine(ctx, "A");  // the last entry moves in
    EXPECT_EQ(ctx->defineCount, 2);
    EXPECT_STREQ(ctx->defines[0].name, "C");
    EXPECT_STREQ(ctx->defines[1].name, "B");

    QoShaderPPClearDefines(ctx);
    EXPECT_EQ(ctx->defineCount, 0);
    // The table was just cleared, so this fills every slot. The next new name is refused with a
    // warning, while N7 needs no new slot and can still change.
    for (int i = 0; i < kQoSppMaxDefines; ++i)
        ASSERT_TRUE(QoShaderPPDefineName(ctx, ("N" + std::to_string(i)).c_str(), nullptr, 0));
    EXPECT_FALSE(QoShaderPPDefineName(ctx, "ONE_TOO_MANY", nullptr, 0));
    EXPECT_TRUE(Warned("more than 350 defines"));
    EXPECT_TRUE(QoShaderPPDefineName(ctx, "N7", "redefined", 0));  // an existing name still takes
}

TEST_F(ShaderPPTest, NamedSizes) {
    Context c;
    ASSERT_TRUE(QoShaderPPAddNamedSize(c.ctx, "skinMatrix", 24));
    // A repeated name is accepted and takes a slot of its own, but lookup stops at the first
    // entry, so 99 is not reachable by name.
    ASSERT_TRUE(QoShaderPPAddNamedSize(c.ctx, "skinMatrix", 99));
    EXPECT_EQ(QoShaderPPFindNamedSize(c.ctx, "skinMatrix"), 24);  // the first equal name
    // A name that is not in the table gives 0, the same result as a stored size of 0 would.
    EXPECT_EQ(QoShaderPPFindNamedSize(c.ctx, "blendShapes"), 0);
    // This name is exactly 16 characters long and is refused. It uses up no slot, or the loop
    // below would run out of room.
    EXPECT_FALSE(QoShaderPPAddNamedSize(c.ctx, "sixteen_chars_xx", 1));
    // Counting starts at 2 because the two skinMatrix entries already occupy slots. After the loop
    // the table is full.
    for (int i = 2; i < kQoSppMaxNamedSizes; ++i)
        ASSERT_TRUE(QoShaderPPAddNamedSize(c.ctx, ("s" + std::to_string(i)).c_str(), i));
    EXPECT_FALSE(QoShaderPPAddNamedSize(c.ctx, "full", 1));
}

TEST_F(ShaderPPTest, Conditions) {
    Context c;
    QoShaderPPDefineName(c.ctx, "THREE", "3", 0);
    QoShaderPPDefineName(c.ctx, "ZERO", "0", 0);
    QoShaderPPDefineName(c.ctx, "SEVEN", "7", 0);
    QoShaderPPDefineName(c.ctx, "NOVALUE", nullptr, 0);
    QoShaderPPDefineName(c.ctx, "WORD", "half3", 0);
    // These two name each other, so following their values does not reach a number. Evaluation has
    // to give up with a failure instead of going round without end.
    QoShaderPPDefineName(c.ctx, "LOOP_A", "LOOP_B", 0);
    QoShaderPPDefineName(c.ctx, "LOOP_B", "LOOP_A", 0);
    // A failed evaluation (ok false) is different from a value of 0. "!UNDEFINED" fails, while
    // "!ZERO" gives 1. For precedence, "1 || 0 && 0" works out 0 && 0 first and gives 1, where
    // grouping from the left would give 0. Likewise "2 < 3 == 1" becomes 1 == 1, while the other
    // grouping, 2 < 0, would give 0. A number too large for int32_t is held at 2147483647.
    struct Case {
        const char* text;
        bool ok;
        int32_t value;
    } cases[] = {
        {"NOVALUE", false, 0},
        {"WORD", false, 0},
        {"LOOP_A", false, 0},             // a cycle fails
        {"UNDEFINED || SEVEN", true, 7},  // a failed left side is 0
        {"SEVEN || UNDEFINED", true, 7},
        {"UNDEFINED && 1", false, 0},
        {"0 && UNDEFINED", false, 0},  // both sides are evaluated
        {"!UNDEFINED", false, 0},
        {"!ZERO", true, 1},
        {"1 || 0 && 0", true, 1},  // && binds tighter than ||
        {"(1 || 0) && 0", true, 0},
        {"2 < 3 == 1", true, 1},  // order comparisons bind tighter
        {"!0 == 1", true, 1},
        {"THREE >= 3 && THREE <= 3 && THREE > 2 && THREE < 4 && THREE != 4", true, 1},
        {"defined(NOVALUE)", true, 1},
        {"!defined(NOVALUE)", true, 0},
        {"(!ZERO)", true, 1},
        {"99999999999", true, 2147483647},
        {"THREE // comment", true, 3},  // '/' ends the tokens of the line
        {"", false, 0},
        {"(1", false, 0},
        {"1 2", false, 0},
        {"defined THREE", false, 0},
        {"1 & 1", false, 0},
    };
    for (const Case& k : cases) {
        // The start value matches no expected result, so a success that forgot to write its output
        // would show up. After a failure the value is not looked at.
        int32_t value = -99;
        EXPECT_EQ(QoShaderPPEvaluateText(c.ctx, k.text, &value), k.ok) << k.text;
        if (k.ok) {
            EXPECT_EQ(value, k.value) << k.text;
        }
    }
}

TEST_F(ShaderPPTest, ConditionLevels) {
    Context c;
    int32_t value = 0;
    const std::string groups100 = std::string(100, '(') + "1" + std::string(100, ')');
    EXPECT_TRUE(QoShaderPPEvaluateText(c.ctx, groups100.c_str(), &value));
    const std::string groups101 = std::string(101, '(') + "1" + std::string(101, ')');
    EXPECT_FALSE(QoShaderPPEvaluateText(c.ctx, groups101.c_str(), &value));
    // Each further || costs a level as well, even without parentheses. 100 operators pass and the
    // 101st fails, so a long flat condition meets the same limit as deep nesting.
    std::string chain = "0";
    for (int i = 0; i < 100; ++i)
        chain += " || 0";
    EXPECT_TRUE(QoShaderPPEvaluateText(c.ctx, chain.c_str(), &value));
    chain += " || 1";
    EXPECT_FALSE(QoShaderPPEvaluateText(c.ctx, chain.c_str(), &value));
    // In a source, the parse fails.
    EXPECT_FALSE(c.parse("#if " + groups101 + "\nx\n#endif\n"));
    EXPECT_TRUE(Warned("deeper than 100 levels"));
    // A failed parse leaves no tree behind for a later run.
    EXPECT_EQ(c.ctx->root, nullptr);
}

// Sources run under define sets, compared with the text they give.
TEST_F(ShaderPPTest, SourcesRun) {
    // Text lines keep the line ending they had, while echoed #define and #undef lines are written
    // anew with CR LF. That is why some expected texts mix both. In "ifdef endif closes the open
    // if", #ifndef opens nothing, so the first #endif ends the #if 0, C is shown and the second
    // #endif is a stray. In "or fails on the right", defined(A) is 0 and B is undefined, so the
    // whole condition fails and #else is taken.
    struct Case {
        const char* name;
        const char* source;
        spptest::Defines defines;
        const char* expected;
    } cases[] = {
        {"a name's value", "#if X == 3\nthree\n#endif\n", {{"X", "3"}}, "three\n"},
        {"followed through two defines",
         "#if X == 12\ntwelve\n#endif\n",
         {{"X", "Y"}, {"Y", "12"}},
         "twelve\n"},
        {"undefined name takes else", "#if X\nyes\n#else\nno\n#endif\n", {}, "no\n"},
        {"defined or undefined", "#if defined(A) || B\nyes\n#endif\n", {{"A", nullptr}}, "yes\n"},
        {"or fails on the right", "#if defined(A) || B\nyes\n#else\nno\n#endif\n", {}, "no\n"},
        {"or gives the right value",
         "#if (A || B) == 7\nseven\n#endif\n",
         {{"A", "0"}, {"B", "7"}},
         "seven\n"},
        {"use through a define",
         "#pragma qor_declare(varying, float2, varying_uvSet1, semantic_default)\n"
         "#pragma qor_use(varying, *LAYER0_UVSET)\n"
         "#if defined(USE_varying_uvSet1)\nused\n#endif\n",
         {{"LAYER0_UVSET", "varying_uvSet1"}},
         "used\n"},
        {"CR LF lines",
         "a\r\n#if X == 3\r\nthree\r\n#else\r\nother\r\n#endif\r\nb\r\n",
         {{"X", "3"}},
         "a\r\nthree\r\nb\r\n"},
        {"elif chain", "#if A\na\n#elif B\nb\n#elif C\nc\n#else\nd\n#endif\n", {{"C", "1"}}, "c\n"},
        {"elif chain falls through", "#if A\na\n#elif B\nb\n#else\nd\n#endif\n", {}, "d\n"},
        {"nested", "#if A\n#if B\nab\n#else\na\n#endif\n#endif\nend\n", {{"A", "1"}}, "a\nend\n"},
        {"directive after blanks", "  \t#if 0\nx\n  #endif\ny", {}, "y"},
        {"ifdef is no conditional",
         "#ifdef NOTDEFINED\nshown\n#endif\nafter\n",
         {},
         "shown\nafter\n"},
        {"ifdef endif closes the open if",
         "#if 0\nA\n#ifndef X\nB\n#endif\nC\n#endif\nD\n",
         {},
         "C\nD\n"},
        {"define echoed and counted",
         "#define STATIC static\r\n#define N 2\r\n#if N == 2\r\ntwo\r\n#endif\r\n",
         {},
         "#define STATIC static\r\n#define N 2\r\ntwo\r\n"},
        {"define keeps one value token",
         "#define HALF3 half3(1, 2, 3)\n#define EMPTY\n",
         {},
         "#define HALF3 half3\r\n#define EMPTY \r\n"},
        {"undef written", "#undef STATIC\n", {}, "#undef STATIC\r\n"},
        {"showDefine",
         "#pragma qor_showDefine(false)\n#define Q 1\n"
         "#pragma qor_showDefine(true)\n#define R 2\n",
         {},
         "#define R 2\r\n"},
        {"other directives and pragmas ignored",
         "#error x\n#line 4\n#pragma pack_matrix(row_major)\n#pragma qor_bogus(x)\nz\n",
         {},
         "z\n"},
        {"stray else and endif ignored", "#endif\n#else\nk\n", {}, "k\n"},
    };
    for (const Case& k : cases) {
        // A new context for each case keeps defines made by one source out of the next.
        Context c;
        // Parsing comes before the defines are set. Conditions are decided during the run, so one
        // parsed source can serve different define sets.
        ASSERT_TRUE(c.parse(k.source)) << k.name;
        for (const auto& d : k.defines)
            QoShaderPPDefineName(c.ctx, d.first, d.second, 0);
        EXPECT_EQ(c.run(), k.expected) << k.name;
    }
}

TEST_F(ShaderPPTest, DefineValuesSteerLaterConditions) {
    Context c;
    // Only the first token of the value is stored, so "half3(1, 2)" becomes "half3".
    ASSERT_TRUE(c.parse("#define HALF3 half3(1, 2)\n#if defined(HALF3)\nh\n#endif\n"));
    // No text comes back from run(false), yet the directives take effect, as the define checked
    // next shows.
    EXPECT_EQ(c.run(false), "");
    EXPECT_STREQ(c.value("HALF3"), "half3");
    // A define made by the source is not marked exported, unlike one added with a last argument of
    // 1.
    EXPECT_EQ(c.ctx->defines[0].exported, 0);
}

// Echo starts on with every run, whatever the last run left.
TEST_F(ShaderPPTest, EchoStartsOnEachRun) {
    Context c;
    // The switch follows the define, so if the off state carried over, the second run would give
    // no text.
    ASSERT_TRUE(c.parse("#define A 1\n#pragma qor_showDefine(false)\n"));
    EXPECT_EQ(c.run(), "#define A 1\r\n");
    EXPECT_EQ(c.run(), "#define A 1\r\n");
}

TEST_F(ShaderPPTest, PragmasDeclareAndUse) {
    Context c;
    ASSERT_TRUE(
        c.parse("#pragma qor_declare(varying, float2, varying_uvSet1, semantic_default)\n"
                "#pragma qor_declare(uniform vreg20 freg3, float4, both, semantic_default)\n"
                "#pragma qor_declare(shared uniform freg9, float4[], arr, COLOR0)\n"
                "#pragma qor_declare(uniform, float4x4 [ 12 ], plain, semantic_bitangent)\n"
                "#pragma qor_declare(attribute, 3, vs_position, semantic_position)\n"
                "#pragma qor_declare(varying, wibble, bad_type, semantic_default)\n"
                "#pragma qor_declare(varying float2, bad_form, semantic_default)\n"
                "#pragma qor_declare(attribute vreg2, float2, bad_reg, semantic_default)\n"
                "#pragma qor_use(varying, *LAYER0_UVSET)\n"
                "#pragma qor_use(varying, *LAYER0_UVSET)\n"
                "#pragma qor_use(uniform, both)\n"
                "#pragma qor_use(vs_local, **UNDEFINED_NAME)\n"
                "#pragma qor_use(varying varying_uvSet1)\n"));
    // The name behind '*' is defined only after the parse, so the indirection has to be followed
    // during the run.
    QoShaderPPDefineName(c.ctx, "LAYER0_UVSET", "varying_uvSet1", 0);
    EXPECT_EQ(c.run(false), "");
    // Eight declarations are written and five are kept. The unknown type, the missing comma and
    // the register on an attribute each drop their own line without failing the parse or the run.
    ASSERT_EQ(c.ctx->declCount, 5);
    const QoShaderDecl& v = c.ctx->decls[0];
    EXPECT_EQ(v.storage, kQoStorageVarying);
    EXPECT_EQ(v.type, kQoTypeFloat2);
    EXPECT_EQ(v.arraySize, kQoArrayNone);
    EXPECT_EQ(v.semantic, kQoSemanticDefault);
    EXPECT_EQ(v.useCount, 2);  // through the indirection, twice
    // Using a declared name also defines USE_ plus that name, with no value. Sources test it with
    // defined().
    EXPECT_STREQ(c.value("USE_varying_uvSet1"), "<none>");
    const QoShaderDecl& both = c.ctx->decls[1];
    // Storage combines bits: 0x2000 for a vertex register and 0x1000 for a pixel register, on top
    // of 0x20 for uniform. Shared adds 0x4000, which makes arr below 0x5020.
    EXPECT_EQ(both.storage, 0x3020);
    EXPECT_EQ(both.vertexRegister, 20);
    EXPECT_EQ(both.pixelRegister, 3);
    EXPECT_EQ(both.useCount, 1);
    const QoShaderDecl& arr = c.ctx->decls[2];
    EXPECT_EQ(arr.storage, 0x5020);  // shared, pixel register only
    EXPECT_EQ(arr.arraySize, kQoArraySetElsewhere);
    // COLOR0 is not one of the semantic_ words, so the declaration keeps it as text of its own.
    EXPECT_EQ(arr.semantic, kQoSemanticOwnText);
    EXPECT_STREQ(arr.semanticText, "COLOR0");
    const QoShaderDecl& plain = c.ctx->decls[3];
    EXPECT_EQ(plain.storage, kQoStorageUniform);  // no register word: both programs
    EXPECT_EQ(plain.arraySize, 12);
    EXPECT_EQ(plain.semantic, kQoSemanticBinormal);
    // A register that was not given is -1, because 0 is a valid register number, as viewProj shows
    // in the registry test.
    EXPECT_EQ(plain.vertexRegister, -1);
    EXPECT_EQ(c.ctx->decls[4].type, kQoTypeFloat3);
    EXPECT_EQ(c.ctx->decls[4].language, kQoLanguageHlsl);

    // A second run makes no declaration again; use counts go on.
    c.run(false);
    EXPECT_EQ(c.ctx->declCount, 5);
    // Two uses from each of two runs make 4. A run does not clear the counts, so a caller who
    // wants them for one run must reset them first.
    EXPECT_EQ(c.ctx->decls[0].useCount, 4);
    QoShaderPPResetUses(c.ctx);
    EXPECT_EQ(c.ctx->decls[0].useCount, 0);
}

// A uniform use with no declaration takes the registry's constant.
TEST_F(ShaderPPTest, UniformUseFromRegistry) {
    // The registry has to exist before the run, since that is when an undeclared uniform is looked
    // up.
    QoShaderConstBuildRegistry(6);
    Context c;
    ASSERT_TRUE(
        c.parse("#pragma qor_use(uniform, viewProj)\n"
                "#pragma qor_use(uniform, layer0_sampler)\n"
                "#pragma qor_use(uniform, not_a_constant)\n"
                "#pragma qor_use(varying, fog_color)\n"));
    c.run(false);
    c.run(false);
    // Four names are used, but only two become declarations: one is not in the registry, and
    // fog_color is used as a varying, which does not consult it. The second run finds the existing
    // entries and only raises their counts.
    ASSERT_EQ(c.ctx->declCount, 2);
    const QoShaderDecl& vp = c.ctx->decls[0];
    EXPECT_STREQ(vp.name, "viewProj");
    EXPECT_EQ(vp.storage, 0x6020);  // vertex, shared
    EXPECT_EQ(vp.type, kQoTypeFloat4x4);
    EXPECT_EQ(vp.vertexRegister, 0);
    EXPECT_EQ(vp.pixelRegister, -1);
    EXPECT_EQ(vp.useCount, 2);
    const QoShaderDecl& s = c.ctx->decls[1];
    EXPECT_EQ(s.storage, 0x1020);
    // The pixel bit 0x1000 is set in storage although the register is -1, so the bit alone does
    // not promise a register number.
    EXPECT_EQ(s.pixelRegister, -1);
    EXPECT_STREQ(c.value("USE_viewProj"), "<none>");
    EXPECT_STREQ(c.value("USE_not_a_constant"), "<absent>");
}

TEST_F(ShaderPPTest, Capacities) {
    // 100 nested conditionals parse; the 101st fails the parse.
    std::string nested;
    for (int i = 0; i < 100; ++i)
        nested += "#if 1\n";
    nested += "deep\n";
    for (int i = 0; i < 100; ++i)
        nested += "#endif\n";
    {
        Context c;
        ASSERT_TRUE(c.parse(nested));
        EXPECT_EQ(c.run(), "deep\n");
        // One more pair around the same text makes 101 levels, which is refused while parsing,
        // before any condition is evaluated.
        EXPECT_FALSE(c.parse("#if 1\n" + nested + "#endif\n"));
        EXPECT_TRUE(Warned("more than 100 nested conditionals"));
    }
    // Tokens copied from a directive: 255 characters at most.
    {
        Context c;
        // Name and value may each be 255 characters long, so the limit applies to each token and
        // not to the whole line.
        EXPECT_TRUE(c.parse("#define " + std::string(255, 'n') + " " + std::string(255, '1')));
        EXPECT_FALSE(c.parse("#define N " + std::string(256, '1')));
        EXPECT_FALSE(c.parse("#pragma qor_use(varying, " + std::string(256, 'v') + ")"));
        EXPECT_TRUE(Warned("longer than 255"));
    }
    // Defines made by the source past the table's end fail the run.
    {
        std::string many;
        // The <= makes one define more than the table holds. The parse still succeeds because
        // defines enter the table only during the run.
        for (int i = 0; i <= kQoSppMaxDefines; ++i)
            many += "#define D" + std::to_string(i) + " 1\n";
        Context c;
        ASSERT_TRUE(c.parse(many));
        EXPECT_EQ(c.run(), "<failed>");
    }
    // The 513th declaration fails the run.
    {
        std::string many;
        for (int i = 0; i <= kQoSppMaxDecls; ++i)
            many += "#pragma qor_declare(fs_local, float, v" + std::to_string(i) +
                    ", semantic_default)\n";
        Context c;
        ASSERT_TRUE(c.parse(many));
        EXPECT_EQ(c.run(false), "<failed>");
        // The count stops at the capacity, so the declaration that fails the run is not stored.
        EXPECT_EQ(c.ctx->declCount, kQoSppMaxDecls);
        EXPECT_TRUE(Warned("more than 512 declarations"));
    }
}

// Includes: the embedded texts first, then the search path; a name found
// nowhere is skipped; a text that includes itself stops at 16 levels.
TEST_F(ShaderPPTest, Includes) {
    QoFileResetForTests();
    QoFileInitEx(nullptr, nullptr, 0, 0, 0);
    // The host root is pointed at the fixtures folder, so the relative search path entries below
    // resolve there.
    std::snprintf(g_qoHostDevice.root, sizeof g_qoHostDevice.root, "%s/", QO_TEST_FIXTURES);
    const char* fog = "embedded fog\n#define FOG_LEVEL 2\n";
    const char* self = "s\n#include \"self.hlsl\"\n";
    const QoShaderPPEmbedded embedded[] = {
        {"fog.hlsl", fog, int32_t(std::strlen(fog))},
        {"self.hlsl", self, int32_t(std::strlen(self))},
    };
    Context c;
    QoShaderPPSetEmbedded(c.ctx, embedded, 2);
    // Folders are separated by ';' and tried in order. The folder without a match and the empty
    // entry are passed over, and include/second comes before include, so its common.hlsl wins.
    QoShaderPPSetSearchPath(c.ctx, "nowhere;;include/second;include");
    // "FOG.hlsl" finds the embedded "fog.hlsl", so case does not matter for that lookup. The
    // FOG_LEVEL define inside it then decides the #if in the including source.
    ASSERT_TRUE(
        c.parse("a\n#include \"FOG.hlsl\"\n#if FOG_LEVEL == 2\n#include \"common.hlsl\"\n"
                "#endif\n#include \"missing.hlsl\"\n#include \"only_first.hlsl\"\nz\n"));
    EXPECT_EQ(c.run(),
              "a\nembedded fog\n#define FOG_LEVEL 2\r\ncommon from second\n"
              "first folder\nz\n");
    EXPECT_TRUE(Warned("include \"missing.hlsl\" not found"));

    // Unlike a missing include, which only warns, too deep a nesting fails the whole parse.
    EXPECT_FALSE(c.parse("#include \"self.hlsl\"\n"));
    EXPECT_TRUE(Warned("includes nested deeper than 16"));
}

}  // namespace
