/*
 * Runs small texts through the shader preprocessor alone and compares the resulting tokens or
 * messages. Most behaviour sits in one table of texts, which a single test walks; the other tests
 * need caller defines, an include handler, exact message text or generated input. All of them go
 * through one helper that fills a source, runs it and hands back the output, the messages and, on
 * request, the success flag. The last test checks that runaway macros end in an error and not in
 * endless work.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gfx/shader/tests/shader_test_util.h"

namespace sh = plat::gfx::shader;

namespace {

// One row of the table. Rows leave the last member out when the text must succeed, so only failing
// rows spell it.
struct PpCase {
    const char* name;
    const char* text;
    const char* expected;  // the tokens, or (with `error`) a part of the first message
    bool error = false;
};

// Returns the output tokens as text and replaces *messages on each call, so one string can serve
// several runs in a test. Callers that pass no ok pointer learn of a failure only through the
// messages.
std::string ppRun(std::string_view text, std::string* messages,
                  const std::vector<sh::Define>& defines = {},
                  sh::IncludeHandler* includes = nullptr, bool* ok = nullptr) {
    sh::Source src;
    src.text = text;
    src.defines = defines.data();
    src.defineCount = defines.size();
    src.includes = includes;
    sh::Messages m;
    std::string out;
    const bool good = sh::preprocessToText(src, &out, &m);
    if (ok)
        *ok = good;
    *messages = m.text();
    return out;
}

// Expected output is the tokens joined by single blanks, whatever the spacing or line breaks of
// the input. In "arguments expand first", the argument F(3) becomes 3 * 2, G passes 3 * 2 + 1 on
// to F, and F appends * 2. No parentheses are added, so the result is 3 * 2 + 1 * 2.
const PpCase kPpCases[] = {
    {"object", "#define A 1\nA", "1"},
    {"chain", "#define A B\n#define B C\n#define C 7\nA", "7"},
    {"self reference stops", "#define A A + 1\nA", "A + 1"},
    {"mutual reference stops", "#define A B\n#define B A\nA B", "A B"},
    {"function-like", "#define ADD(a, b) ((a) + (b))\nADD(1, 2 * 3)", "( ( 1 ) + ( 2 * 3 ) )"},
    {"arguments expand first", "#define F(x) x * 2\n#define G(y) F(y + 1)\nG(F(3))",
     "3 * 2 + 1 * 2"},
    {"name without call", "#define F(x) x\nF + 1", "F + 1"},
    {"parenthesised commas", "#define FIRST(a, b) a\nFIRST((1, 2), 3)", "( 1 , 2 )"},
    {"no parameters", "#define E() 5\nE()", "5"},
    {"call across lines", "#define F(x) [x]\nF\n(\n1\n)", "[ 1 ]"},
    {"macro names a macro call", "#define F(x) x+1\n#define G F\nG(2)", "2 + 1"},
    {"undef", "#define A 1\n#undef A\nA", "A"},
    {"if elif else",
     "#define X 2\n#if X == 1\none\n#elif X == 2 && defined(X)\ntwo\n#else\nthree\n#endif", "two"},
    {"defined without parentheses",
     "#if !defined Y && defined __never\nbad\n#elif !defined Y\n"
     "no_y\n#endif",
     "no_y"},
    {"ifdef ifndef", "#define Z\n#ifdef Z\na\n#endif\n#ifndef Z\nb\n#else\nc\n#endif", "a c"},
    {"inactive nesting", "#if 0\n#if 1\nbad\n#else\nbad2\n#endif\n#else\ngood\n#endif", "good"},
    {"integer expressions",
     "#if (1 + 2 * 3 == 7) && 10 / 3 == 3 && 10 % 3 == 1 && -1 < 0 && 0x10 == 16 && 010 == 8 && "
     "(1 ? 2 : 0) == 2 && (1 << 4) == 16 && (6 & 3) == 2 && (6 | 1) == 7 && (6 ^ 2) == 4 && "
     "~0 == -1 && 5 >= 5 && 4 <= 5 && 2 > 1 && 1 != 2\nyes\n#endif",
     "yes"},
    {"unknown names are 0", "#if UNDEFINED\nbad\n#else\ngood\n#endif", "good"},
    {"short circuit skips division", "#if 0 && 1 / 0\nbad\n#else\nfine\n#endif", "fine"},
    {"CR LF", "#define A 3\r\nA\r\nB\r\n", "3 B"},
    {"lone CR", "#define A 3\rA", "3"},
    {"continuation in a define", "#define LONG 1 + \\\n 2\nLONG", "1 + 2"},
    {"continuation inside a name", "flo\\\r\nat4", "float4"},
    {"comments", "a /* b \n c */ d // e\nf", "a d f"},
    {"pragma ignored", "#pragma pack_matrix(row_major)\n#pragma warning(disable: 3206)\nx", "x"},
    {"directive with leading white space", "\t#define T 9\n  # if T\nT\n #endif", "9"},
    {"null directive", "#\nx", "x"},
    {"redefinition warns", "#define A 1\n#define A 2\nA", "2"},
    {"unknown directive", "#error stop here", "unknown directive '#error'", true},
    {"unterminated if", "#if 1\nx", "memory(1,2): error: #if without #endif", true},
    {"else without if", "#else", "#else without #if", true},
    {"endif without if", "#endif", "#endif without #if", true},
    {"elif after else", "#if 0\n#else\n#elif 1\n#endif", "#elif after #else", true},
    {"too many arguments", "#define F(a) a\nF(1, 2)", "macro 'F' takes 1 arguments, not 2", true},
    {"unterminated call", "#define F(a) a\nF(1", "unterminated call of macro 'F'", true},
    {"division by zero", "#if 1 / 0\n#endif", "division by zero in #if", true},
    {"stringising refused", "#define S(x) #x", "'#' and '##' are not supported", true},
    {"variadic refused", "#define V(...) 1", "variable number of arguments", true},
    {"if without expression", "#if\n#endif", "#if without an expression", true},
    {"bad number in if", "#if 12abc\n#endif", "invalid number '12abc' in #if", true},
    {"unterminated comment", "a /* never closed", "memory(1,3): error: unterminated comment", true},
    {"define needs a name", "#define 3 4", "expected a macro name after #define", true},
    {"defined is no macro name", "#define defined 1", "'defined' cannot be a macro name", true},
};

}  // namespace

// Warnings do not fail a row: "redefinition warns" expects success and the newer body. Rows that
// succeed do not check the message text at all.
TEST(ShaderPreprocessor, Table) {
    for (const PpCase& c : kPpCases) {
        SCOPED_TRACE(c.name);
        std::string messages;
        bool ok = false;
        const std::string out = ppRun(c.text, &messages, {}, nullptr, &ok);
        if (c.error) {
            EXPECT_FALSE(ok);
            // Only a part has to match, so a row can leave out the position or the rest of the
            // wording.
            EXPECT_NE(messages.find(c.expected), std::string::npos) << messages;
        } else {
            EXPECT_TRUE(ok) << messages;
            EXPECT_EQ(out, c.expected);
        }
    }
}

TEST(ShaderPreprocessor, RedefinitionWarnsOnlyWhenTheBodyChanges) {
    std::string messages;
    ppRun("#define A 1\n#define A 1\n#define A 2\nA", &messages);
    EXPECT_EQ(messages, "memory(3,9): warning: macro 'A' redefined\n");
}

TEST(ShaderPreprocessor, CallerDefines) {
    std::string messages;
    bool ok = false;
    // The body of SUM uses another caller define, so it has to be expanded like a macro from the
    // text: SUM becomes FOO + 1 and then 12 + 1. EMPTY counts as defined but yields no token.
    const std::vector<sh::Define> defines = {{"FOO", "12"}, {"EMPTY", ""}, {"SUM", "FOO + 1"}};
    EXPECT_EQ(ppRun("FOO SUM\n#ifdef EMPTY\nok EMPTY\n#endif", &messages, defines, nullptr, &ok),
              "12 12 + 1 ok");
    EXPECT_TRUE(ok);
    // The text never uses the bad name, yet the run must fail: caller defines are checked even
    // when unused.
    ppRun("x", &messages, {{"1BAD", "2"}}, nullptr, &ok);
    EXPECT_FALSE(ok);
    EXPECT_NE(messages.find("invalid macro name '1BAD'"), std::string::npos);
}

TEST(ShaderPreprocessor, IncludesKeepTheirPositions) {
    shadertest::MapIncludes inc;
    inc.files["common.h"] = "#define K 4\n";
    inc.files["sys.h"] = "sys";
    inc.files["broken.h"] = "\n#bogus\n";
    inc.files["self.h"] = "#include \"self.h\"\n";
    std::string messages;
    bool ok = false;
    // K is used in the outer text after the include that defines it, so macros from an included
    // file must outlive it.
    EXPECT_EQ(ppRun("#include \"common.h\"\n#include <sys.h>\nK", &messages, {}, &inc, &ok),
              "sys 4");
    EXPECT_TRUE(ok) << messages;

    ppRun("\n#include \"broken.h\"", &messages, {}, &inc, &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(messages, "broken.h(2,2): error: unknown directive '#bogus'\n");

    ppRun("#include \"missing.h\"", &messages, {}, &inc, &ok);
    EXPECT_EQ(messages, "memory(1,2): error: cannot open include file 'missing.h'\n");

    // The file includes itself without any guard, so only the depth limit ends the run. The error
    // carries the position in self.h, not the one in the outer text.
    ppRun("#include \"self.h\"", &messages, {}, &inc, &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(messages,
              "self.h(1,2): error: #include nested deeper than 16 levels (an include "
              "loop?)\n");

    // Without a handler an include is an ordinary error with its own wording, distinct from a file
    // that the handler cannot find.
    ppRun("#include \"common.h\"", &messages, {}, nullptr, &ok);
    EXPECT_EQ(messages, "memory(1,2): error: cannot include 'common.h': no include handler\n");
}

TEST(ShaderPreprocessor, ExpansionIsBounded) {
    // Each level doubles the tokens: 2^40 of them if nothing stopped it.
    std::string text;
    // M1 is M0 M0, M2 is M1 M1, and so on; M0 has no definition and stays a plain token. Nesting
    // is only 40 deep, below the limit of 64, so the limit on the number of tokens has to be the
    // one that stops it.
    for (int i = 0; i < 40; ++i)
        text += "#define M" + std::to_string(i + 1) + " M" + std::to_string(i) + " M" +
                std::to_string(i) + "\n";
    text += "M40";
    std::string messages;
    bool ok = true;
    ppRun(text, &messages, {}, nullptr, &ok);
    EXPECT_FALSE(ok);
    EXPECT_NE(messages.find("macro expansion gives more than"), std::string::npos) << messages;

    // A chain of 80 macros, each naming the next.
    text.clear();
    // Each step yields a single token, so the size limit is never reached and the depth limit is
    // tested by itself.
    for (int i = 0; i < 80; ++i)
        text += "#define N" + std::to_string(i) + " N" + std::to_string(i + 1) + "\n";
    text += "N0";
    ppRun(text, &messages, {}, nullptr, &ok);
    EXPECT_FALSE(ok);
    EXPECT_NE(messages.find("macro expansion nested deeper than 64 levels"), std::string::npos);

    // Calls nested in arguments.
    text = "#define F(x) x\n";
    // Builds F(F(...1...)) with 100 calls. The depth here comes from expanding arguments and not
    // from macro bodies, and the same limit of 64 must cover it.
    for (int i = 0; i < 100; ++i)
        text += "F(";
    text += "1";
    for (int i = 0; i < 100; ++i)
        text += ")";
    ppRun(text, &messages, {}, nullptr, &ok);
    EXPECT_FALSE(ok);
    EXPECT_NE(messages.find("nested deeper than 64 levels"), std::string::npos);
}
