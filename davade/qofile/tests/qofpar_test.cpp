/*
 * Drives the QoFPar text reader through its stages: a reader is opened over a handle,
 * QoFParGetLine loads a line, the word calls consume that line from left to right, and
 * QoFParInterpretWord looks the current word up in the keyword tables on the reader's stack. Most
 * readers run over memory files whose bytes the fixture owns, so that storage must outlive them.
 * Warnings and dispatched keywords are collected in vectors shared by the tests and compared
 * there. Later tests cover UTF-16 input, running out of readers, files opened by name and lines
 * read straight from a handle.
 */
#include "davade/qofile/qofpar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "davade/pc/qoreport.h"
#include "davade/qofile/qofile.h"
#include "davade/qofile/tests/qofile_fixture.h"

namespace {

using Lines = std::vector<std::vector<std::string>>;

// SetUp empties this before it installs the hook, so a count in an FParTest covers that test's own
// warnings.
std::vector<std::string> g_warnings;
void CaptureWarning(const char* line) { g_warnings.push_back(line); }

// The cast through uint8_t matters where char is signed: byte 0xE9 would otherwise widen to 0xFFE9
// instead of 0x00E9.
std::u16string Utf16(const char* text) {
    std::u16string out;
    for (; *text; ++text)
        out.push_back(char16_t(uint8_t(*text)));
    return out;
}

// Little-endian bytes of UTF-16 text, with or without the byte-order mark.
std::string Utf16Bytes(const std::u16string& text, bool mark) {
    std::string out = mark ? std::string("\xFF\xFE") : std::string();
    for (char16_t u : text) {
        // The low byte goes first, so U+4E20 is written as 20 4E.
        out.push_back(char(u & 0xFF));
        out.push_back(char(u >> 8));
    }
    return out;
}

// Units from 0x80 up become '#' instead of losing their high byte; U+4E3A would otherwise turn
// into ':' and could match plain text by accident.
std::string Narrow(const char16_t* text) {
    std::string out;
    for (; *text; ++text)
        out.push_back(*text < 0x80 ? char(*text) : '#');
    return out;
}

// Readers over memory files holding the given bytes.
struct FParTest : ::testing::Test {
    // Owns the bytes behind the memory files. A memory file works on the caller's buffer, so a
    // string here must neither move nor change while its handle is in use.
    std::vector<std::string> texts;

    void SetUp() override {
        QoFileResetForTests();
        QoFParResetForTests();
        QoReportResetForTests();
        g_warnings.clear();
        QoSetWarningHook(CaptureWarning);
        // Growing the vector would move the strings, and a short string usually keeps its
        // characters inside the object, so handles opened earlier would point at freed storage. A
        // test may therefore open up to 64 files through MemFile.
        texts.reserve(64);
    }
    // Readers hold file handles, so they are reset before the file layer that those handles belong
    // to.
    void TearDown() override {
        QoFParResetForTests();
        QoFileResetForTests();
        QoReportResetForTests();
    }

    // The handle passes to the reader opened on it: QoFParClose closes it as well, while
    // QoFParRelease leaves it open.
    int32_t MemFile(const std::string& bytes) {
        texts.push_back(bytes);
        return QoMemFileOpen(texts.back().data(), int32_t(texts.back().size()), 0);
    }
    // EXPECT_NE records a failure but does not stop the test, so a failed open still hands null to
    // the caller.
    QoFPar* Open(const std::string& bytes) {
        QoFPar* r = QoFParOpenHandle("test.txt", MemFile(bytes));
        EXPECT_NE(r, nullptr);
        return r;
    }
    // Every line's words; in UTF-16 mode the words are narrowed ('#' above 0x7F).
    static Lines Split(QoFPar* r) {
        Lines out;
        // Both calls return a length, and 0 means that nothing is left, which is what ends the two
        // loops.
        while (QoFParGetLine(r)) {
            out.emplace_back();
            while (QoFParGetWord(r))
                out.back().push_back(r->utf16 ? Narrow(r->wordW) : std::string(r->word));
        }
        return out;
    }
    Lines SplitText(const std::string& bytes) {
        QoFPar* r = Open(bytes);
        Lines out = Split(r);
        QoFParClose(r);
        return out;
    }
};

}  // namespace

// ---------------------------------------------------------------------------
// Lines

TEST_F(FParTest, OnlyBlankWhitespaceAndCommentLinesGiveNoLine) {
    // The last line has only blanks and no line break, so the end of the bytes has to drop it too.
    // The second call checks that a reader at its end stays there.
    QoFPar* r = Open("\n   \n\t\t\r\n; a comment\n  ; another\n\n   ");
    EXPECT_EQ(QoFParGetLine(r), 0);
    EXPECT_EQ(QoFParGetLine(r), 0);
    QoFParClose(r);
}

TEST_F(FParTest, LineRules) {
    struct Case {
        const char* name;
        std::string bytes;
        Lines words;
    };
    // The two cases with a zero byte pass their length (8 and 6), because a std::string made from
    // a plain literal would stop at that byte. A line feed inside quotes comes out as two
    // characters, a backslash and an n. CR LF is one break, but a lone CR must not swallow the
    // character after it.
    const Case cases[] = {
        {"comment after words", "speed 1.5 ; fast\n", {{"speed", "1.5"}}},
        {"quoted word and comma", "name \"Big Door\",2\n", {{"name", "Big Door", "2"}}},
        {"empty quoted word", "a \"\" b\n", {{"a", " ", "b"}}},
        {"quotes join parts", "\"ab\"cd x\"y z\"\n", {{"abcd", "xy z"}}},
        {"semicolon inside quotes", "say \"a;b\" c\n", {{"say", "a;b", "c"}}},
        {"line feed inside quotes",
         "text \"one\ntwo\" end\nnext\n",
         {{"text", "one\\ntwo", "end"}, {"next"}}},
        {"CR LF", "a 1\r\nb 2\r\n\r\nc\r\n", {{"a", "1"}, {"b", "2"}, {"c"}}},
        {"lone CR keeps the next character", "a\rb\r\rc", {{"a"}, {"b"}, {"c"}}},
        {"no final line break", "last word", {{"last", "word"}}},
        {"zero byte ends the file", std::string("a b\0c\nd\n", 8), {{"a", "b"}}},
        {"zero byte mid-line", std::string("ab\0\nc\n", 6), {{"ab"}}},
        {"tabs and commas separate", "a\tb,,c ,d\n", {{"a", "b", "c", "d"}}},
        {"comment-only lines between", "a\n;x\n\n  ;y\nb\n", {{"a"}, {"b"}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SplitText(c.bytes), c.words) << c.name;
    // A missing final line break and a zero byte are ordinary ends of a file, so neither may warn.
    EXPECT_TRUE(g_warnings.empty());
}

TEST_F(FParTest, LineTextAndNumbers) {
    QoFPar* r = Open("first\n\n  ; note\n  second line ; tail\n");
    EXPECT_EQ(QoFParGetLine(r), 5);
    EXPECT_STREQ(r->line, "first");
    EXPECT_EQ(r->lineNumber, 1);
    EXPECT_EQ(QoFParGetLine(r), 14);
    EXPECT_STREQ(r->line, "  second line ");  // blanks of skipped lines are dropped
    EXPECT_EQ(r->lineNumber, 4);
    EXPECT_EQ(QoFParGetLine(r), 0);
    QoFParClose(r);
}

TEST_F(FParTest, TokenAndSeparatorSets) {
    QoFPar* r = Open("a:b c=d|e \":\"\n");
    // A single token ends the word before it and is a word itself, so "a:b" gives three words. An
    // extra separator only splits, so "c=d" gives two.
    r->singleTokens = ":";
    r->extraSeparators = "=|";
    ASSERT_TRUE(QoFParGetLine(r));
    std::vector<std::string> words;
    while (QoFParGetWord(r))
        words.push_back(r->word);
    EXPECT_EQ(words, (std::vector<std::string>{"a", ":", "b", "c", "d", "e", ":"}));
    QoFParClose(r);
}

TEST_F(FParTest, LinesAcrossReadChunks) {
    std::string text;
    for (int i = 0; i < 3000; ++i)
        text += "key" + std::to_string(i) + " " + std::to_string(i * 7) + " ; c\r\n";
    QoFPar* r = Open(text);
    int lines = 0;
    int64_t sum = 0;
    while (QoFParGetLine(r)) {
        ASSERT_TRUE(QoFParGetWord(r));
        ASSERT_EQ(std::string(r->word), "key" + std::to_string(lines));
        sum += QoFParGetInt(r);
        ++lines;
    }
    EXPECT_EQ(lines, 3000);
    // The values are 7 times 0 to 2999, and 7 * 4498500 is 31489500. A byte lost or read twice
    // where two chunks meet would break a key or change this sum.
    EXPECT_EQ(sum, int64_t(7) * 2999 * 3000 / 2);
    // Guards the test itself: with a larger chunk size the text might no longer cross enough chunk
    // borders to prove anything.
    EXPECT_GT(text.size(), size_t(8 * kQoFParReadChunk));
    QoFParClose(r);
}

// ---------------------------------------------------------------------------
// Malformed files

TEST_F(FParTest, OverlongLineIsCutAndReadingGoesOn) {
    const std::string longLine(kQoFParLineBytes * 3, 'x');
    QoFPar* r = Open("a\n" + longLine + " tail\nb c\n");
    EXPECT_EQ(QoFParGetLine(r), 1);
    // One byte of the line buffer is kept for the closing zero. What does not fit, " tail"
    // included, is read and dropped up to the line break, so the next line starts cleanly at "b
    // c".
    EXPECT_EQ(QoFParGetLine(r), kQoFParLineBytes - 1);
    EXPECT_EQ(g_warnings.size(), 1u);
    // The word inside it is cut as well.
    EXPECT_EQ(QoFParGetWord(r), kQoFParWordBytes - 1);
    EXPECT_EQ(g_warnings.size(), 2u);
    EXPECT_EQ(QoFParGetLine(r), 3);
    EXPECT_STREQ(r->line, "b c");
    QoFParClose(r);
}

TEST_F(FParTest, UnterminatedQuoteRunsToTheEndWithAWarning) {
    QoFPar* r = Open("a \"open\nb\nc\n");
    EXPECT_GT(QoFParGetLine(r), 0);
    // With the quote still open, the line breaks do not end the line; each is stored as a
    // backslash and an n. The rest of the file thus joins this one line, and the next call finds
    // nothing.
    EXPECT_STREQ(r->line, "a \"open\\nb\\nc\\n");
    EXPECT_EQ(g_warnings.size(), 1u);
    EXPECT_EQ(QoFParGetLine(r), 0);
    QoFParClose(r);
}

TEST_F(FParTest, CallerBuffersBoundLinesAndWords) {
    // The reader writes straight into these two arrays, so they have to live as long as it does.
    char line[20];  // rounds down to 16
    char word[8];
    QoFPar* r = QoFParOpenHandleWith("small", MemFile("abcdefghij klmnopqrstuvwxyz\nok\n"), line,
                                     sizeof line, word, sizeof word);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->lineSize, 16);
    // The 16 bytes hold 15 characters and the closing zero: ten letters, the blank and "klmn".
    EXPECT_EQ(QoFParGetLine(r), 15);
    EXPECT_STREQ(line, "abcdefghij klmn");
    EXPECT_EQ(QoFParGetWord(r), 7);
    EXPECT_STREQ(word, "abcdefg");
    // The "hij" cut from the first word is skipped and does not come back as a word of its own.
    // "klmn" is what the cut line still holds.
    EXPECT_EQ(QoFParGetWord(r), 4);
    EXPECT_STREQ(word, "klmn");
    EXPECT_EQ(QoFParGetLine(r), 2);
    EXPECT_STREQ(line, "ok");
    // One warning is for the cut line and one for the cut word; "klmn" fits its buffer and adds
    // none.
    EXPECT_EQ(g_warnings.size(), 2u);
    QoFParRelease(r);
}

// ---------------------------------------------------------------------------
// Numbers

TEST_F(FParTest, IntegerWords) {
    QoFPar* r = Open("$1F 0x1f -12 12ab $1G 0X10 $ffffffff \"\" abc 0x\n");
    ASSERT_TRUE(QoFParGetLine(r));
    // Both "$" and "0x" start a hexadecimal word. A decimal word stops at the first letter, so
    // "12ab" is 12, but a bad hexadecimal digit spoils the whole word, so "$1G" is 0 and not 1.
    // "$ffffffff" fills all 32 bits and reads as -1.
    const int32_t expected[] = {31, 31, -12, 12, 0, 16, -1, 0, 0, 0};
    for (int32_t v : expected)
        EXPECT_EQ(QoFParGetInt(r), v);
    // A caller cannot tell this 0 from a word that reads as 0; where it matters, QoFParGetWord has
    // to be asked first.
    EXPECT_EQ(QoFParGetInt(r), 0);  // no word left
    QoFParClose(r);
}

TEST_F(FParTest, FloatAndExpressionWords) {
    QoFPar* r = Open("1.5 -0.25 3e2 2*(3+4) 1+2<3 $10|1 x\n");
    ASSERT_TRUE(QoFParGetLine(r));
    EXPECT_EQ(QoFParGetFloat(r), 1.5f);
    EXPECT_EQ(QoFParGetFloat(r), -0.25f);
    EXPECT_EQ(QoFParGetFloat(r), 3.0f);  // no exponent
    EXPECT_EQ(QoFParGetExpr(r), 14.0f);
    // The result comes from 1+(2<3), which is 1+1. The order used in C, (1+2)<3, would give 0.
    EXPECT_EQ(QoFParGetExprInt(r), 2);
    // "$10" is 16 in an expression too, and 16|1 is 17.
    EXPECT_EQ(QoFParGetExprInt(r), 17);
    EXPECT_EQ(QoFParGetExpr(r), 0.0f);  // a name without a resolver
    EXPECT_EQ(QoFParGetExpr(r), 0.0f);  // empty word
    EXPECT_EQ(QoFParGetExprInt(r), 0);
    QoFParClose(r);
}

TEST_F(FParTest, NumberWordsAreCutTo63Characters) {
    // 70 digits: only the first 63 count, so the value is that of 63 ones.
    QoFPar* r = Open(std::string(70, '1') + " " + std::string(63, '1') + "\n");
    ASSERT_TRUE(QoFParGetLine(r));
    // Only equality is checked, not the value: 63 digits are far beyond what 32 bits can hold.
    const int32_t first = QoFParGetInt(r);
    EXPECT_EQ(first, QoFParGetInt(r));
    QoFParClose(r);
}

TEST_F(FParTest, OptionalFloatsGiveWordsBack) {
    QoFPar* r = Open("2.5 next 0 -1 7 word\n");
    ASSERT_TRUE(QoFParGetLine(r));
    float v = -9.0f;
    QoFParGetFloatInto(r, &v);
    EXPECT_EQ(v, 2.5f);
    QoFParGetFloatInto(r, &v);  // "next" is 0: stored and given back
    EXPECT_EQ(v, 0.0f);
    ASSERT_TRUE(QoFParGetWord(r));
    EXPECT_STREQ(r->word, "next");
    // The value alone decides, so a written 0 is treated like a name. The caller has to read that
    // word itself, or the next number call meets it again.
    QoFParGetFloatInto(r, &v);  // "0" is given back too
    ASSERT_TRUE(QoFParGetWord(r));
    EXPECT_STREQ(r->word, "0");

    // The marker value shows whether the output was touched. This call looks at the word's first
    // character and, unlike QoFParGetFloatInto, stores nothing when it gives the word back.
    v = -9.0f;
    QoFParGetFloatIfNumber(r, &v);  // "-1" starts with no digit
    EXPECT_EQ(v, -9.0f);
    ASSERT_TRUE(QoFParGetWord(r));
    EXPECT_STREQ(r->word, "-1");
    QoFParGetFloatIfNumber(r, &v);
    EXPECT_EQ(v, 7.0f);
    QoFParGetFloatIfNumber(r, nullptr);  // no output: given back
    ASSERT_TRUE(QoFParGetWord(r));
    EXPECT_STREQ(r->word, "word");
    QoFParClose(r);
}

TEST_F(FParTest, UngetWordAndPosition) {
    QoFPar* r = Open("one two\n");
    ASSERT_TRUE(QoFParGetLine(r));
    ASSERT_TRUE(QoFParGetWord(r));
    ASSERT_TRUE(QoFParGetWord(r));
    QoFParPos pos;
    QoFParGetPos(r, &pos);
    EXPECT_EQ(pos.lineNumber, 1);
    // Both words are consumed, which puts the line position at the end of the 7 characters of "one
    // two". The read position is one further, because the line feed has been read as well.
    EXPECT_EQ(pos.linePos, 7);
    EXPECT_EQ(pos.readPos, 8);
    EXPECT_EQ(pos.bufferBase, 0);
    EXPECT_EQ(pos.bufferEnd, 7);
    // Steps back over the last word only: "two" is read again, and after it the line is at its
    // end.
    QoFParUngetWord(r);
    ASSERT_TRUE(QoFParGetWord(r));
    EXPECT_STREQ(r->word, "two");
    EXPECT_EQ(QoFParGetWord(r), 0);
    QoFParClose(r);
}

// ---------------------------------------------------------------------------
// Keyword tables

namespace {

// SetUp does not clear this, so a test that dispatches keywords has to clear it first.
std::vector<std::string> g_calls;
// A handler runs with the reader standing just behind the keyword, so it can read its own
// arguments from the rest of the line.
void OnSpeed(QoFPar* r) { g_calls.push_back("speed " + std::to_string(QoFParGetInt(r))); }
// Declared ahead because kTop needs its address, while its body needs kInner and kFallback.
void OnBlock(QoFPar* r);
// Pops the level it was found on while the dispatch is still running, so the next line is looked
// up in the tables below it.
void OnEnd(QoFPar* r) {
    g_calls.push_back("end");
    QoFParPopCommands(r);
}
void OnInner(QoFPar*) { g_calls.push_back("inner"); }
void OnFallback(QoFPar*) { g_calls.push_back("fallback"); }
void OnUnknown(QoFPar* r) { g_calls.push_back(std::string("unknown ") + r->word); }
// Writes -1 for a null argument, which makes a dispatch without an argument visible in the log.
void OnArg(QoFPar*, void* arg) {
    g_calls.push_back("arg " + std::to_string(arg ? *static_cast<int*>(arg) : -1));
}

// An entry with a null name ends a table; the empty braces in kFallback give the same entry.
const QoFParCommand kInner[] = {{"inner", OnInner}, {"end", OnEnd}, {nullptr, nullptr}};
// "inner" is here as well to show which table wins: if this one were searched first, the log would
// say "fallback" for that word.
const QoFParCommand kFallback[] = {{"fallback", OnFallback}, {"inner", OnFallback}, {}};
const QoFParCommand kTop[] = {{"speed", OnSpeed}, {"block", OnBlock}, {nullptr, nullptr}};
const QoFParCommandArg kArgs[] = {{"arg", OnArg}, {nullptr, nullptr}};

void OnBlock(QoFPar* r) {
    g_calls.push_back("block");
    // Both tables share one level, so the single pop in OnEnd removes the two together.
    QoFParPushCommands2(r, kInner, kFallback);
}

}  // namespace

TEST_F(FParTest, TablesDispatchWithoutCaseAndNest) {
    g_calls.clear();
    QoFParSetUnknownHook(OnUnknown);
    QoFPar* r =
        Open("SPEED 3\nblock\n  inner\n  Fallback\n  speed 4\nend\nspeed $10\n\"\" x\nbogus\n");
    // A push returns the index of the new top level, and the first level is 0.
    EXPECT_EQ(QoFParPushCommands(r, kTop), 0);
    std::vector<int32_t> results;
    while (QoFParGetLine(r))
        if (QoFParGetWord(r))
            results.push_back(QoFParInterpretWord(r));
    // Only the top level is searched, so "speed 4" inside the block is unknown although kTop has
    // the keyword; after "end" it is found again and "$10" gives 16. The empty quoted word arrives
    // as one blank, hence the two blanks after "unknown".
    EXPECT_EQ(g_calls,
              (std::vector<std::string>{"speed 3", "block", "inner", "fallback", "unknown speed",
                                        "end", "speed 16", "unknown  ", "unknown bogus"}));
    // The result is 1 when a handler ran and 0 otherwise, even if the unknown hook was called.
    EXPECT_EQ(results, (std::vector<int32_t>{1, 1, 1, 1, 0, 1, 1, 0, 0}));
    EXPECT_EQ(r->top, 0);
    QoFParClose(r);
}

TEST_F(FParTest, CommentWordsAndEmptyStacksDoNotDispatch) {
    g_calls.clear();
    // The setter returns the hook it replaces. Null is expected here because the reset in SetUp
    // drops a hook left by an earlier test.
    EXPECT_EQ(QoFParSetUnknownHook(OnUnknown), nullptr);
    // The quotes keep the semicolon from starting a comment in the line, which is how a word can
    // begin with one.
    QoFPar* r = Open("x \";y\"\nspeed 1\n");
    ASSERT_TRUE(QoFParGetLine(r));
    ASSERT_TRUE(QoFParGetWord(r));
    ASSERT_TRUE(QoFParGetWord(r));
    EXPECT_STREQ(r->word, ";y");
    EXPECT_EQ(QoFParInterpretWord(r), 0);  // no hook for a comment word
    EXPECT_TRUE(g_calls.empty());
    ASSERT_TRUE(QoFParGetLine(r));
    ASSERT_TRUE(QoFParGetWord(r));
    EXPECT_EQ(QoFParInterpretWord(r), 0);  // nothing pushed: the hook
    EXPECT_EQ(g_calls, std::vector<std::string>{"unknown speed"});
    EXPECT_EQ(QoFParSetUnknownHook(nullptr), OnUnknown);
    EXPECT_EQ(QoFParInterpretWord(r), 0);  // no hook: ignored
    QoFParClose(r);
}

TEST_F(FParTest, ArgumentTables) {
    g_calls.clear();
    QoFPar* r = Open("arg\nspeed 5\n");
    int value = 42;
    EXPECT_EQ(QoFParPushCommands(r, kArgs), 0);
    ASSERT_TRUE(QoFParGetLine(r));
    ASSERT_TRUE(QoFParGetWord(r));
    EXPECT_EQ(QoFParInterpretWordArg(r, &value), 1);
    // Dispatching does not consume the word, so the same one can be interpreted a second time.
    EXPECT_EQ(QoFParInterpretWord(r), 1);  // an argument table without argument
    EXPECT_EQ(QoFParPushCommands(r, kTop), 1);
    ASSERT_TRUE(QoFParGetLine(r));
    ASSERT_TRUE(QoFParGetWord(r));
    EXPECT_EQ(QoFParInterpretWordArg(r, &value), 1);  // a plain table ignores it
    EXPECT_EQ(g_calls, (std::vector<std::string>{"arg 42", "arg -1", "speed 5"}));
    QoFParClose(r);
}

TEST_F(FParTest, StackHoldsEightLevels) {
    QoFPar* r = Open("");
    for (int32_t i = 0; i < kQoFParStackSize; ++i)
        EXPECT_EQ(QoFParPushCommands(r, kTop), i);
    // A push on a full stack changes nothing: the checks below find the top index and both table
    // slots as the eighth push left them.
    EXPECT_EQ(QoFParPushCommands2(r, kInner, kFallback), -1);
    EXPECT_EQ(r->top, 7);
    EXPECT_EQ(r->tables[7], kTop);
    EXPECT_EQ(r->secondTables[7], nullptr);
    // A pop returns the index of the level that is now on top, so the last level gives -1, and
    // popping an empty stack stays at -1.
    for (int32_t i = 6; i >= -1; --i)
        EXPECT_EQ(QoFParPopCommands(r), i);
    EXPECT_EQ(QoFParPopCommands(r), -1);
    QoFParClose(r);
}

// ---------------------------------------------------------------------------
// UTF-16 files

TEST_F(FParTest, Utf16FilesWithAndWithoutMark) {
    const std::u16string text = Utf16("speed $1F ; c\r\n\r\nname \"Big Door\",2\n");
    // Without the mark, the reader has to recognise UTF-16 from the bytes of the text.
    for (bool mark : {true, false}) {
        QoFPar* r = Open(Utf16Bytes(text, mark));
        EXPECT_EQ(r->utf16, 1);
        ASSERT_TRUE(QoFParGetLine(r));
        ASSERT_TRUE(QoFParGetWord(r));
        EXPECT_EQ(Narrow(r->wordW), "speed");
        EXPECT_EQ(QoFParGetInt(r), 31);
        ASSERT_TRUE(QoFParGetLine(r));
        // The empty CR LF line between the two is skipped but counted.
        EXPECT_EQ(r->lineNumber, 3);
        ASSERT_TRUE(QoFParGetWord(r));
        ASSERT_TRUE(QoFParGetWord(r));
        EXPECT_EQ(Narrow(r->wordW), "Big Door");
        EXPECT_EQ(QoFParGetInt(r), 2);
        EXPECT_EQ(QoFParGetLine(r), 0);
        QoFParClose(r);
    }
}

TEST_F(FParTest, Utf16QuoteRules) {
    // "" inside quotes is one quote; an empty quoted word stays empty; a line
    // break inside quotes ends the line (with a warning).
    const Lines lines =
        SplitText(Utf16Bytes(Utf16("say \"a \"\"b\"\"\" x\n\"\" y\nopen \"q\nnext\n"), true));
    // An empty quoted word adds no word here, whereas in an 8-bit file it gives a single blank.
    // The cut line "open" still yields the text after its quote.
    EXPECT_EQ(lines, (Lines{{"say", "a \"b\"", "x"}, {"y"}, {"open", "q"}, {"next"}}));
    EXPECT_EQ(g_warnings.size(), 1u);
}

TEST_F(FParTest, Utf16UnitsCompareWhole) {
    // U+4E20 and U+012C have the low bytes of a space and a comma; they are
    // letters, not separators. U+4E3A has the low byte of ':'.
    std::u16string text = u"a\u4E20b\u012Cc d\u4E3Ae:f\n";
    QoFPar* r = Open(Utf16Bytes(text, true));
    r->singleTokens = ":";
    ASSERT_TRUE(QoFParGetLine(r));
    std::vector<std::u16string> words;
    while (QoFParGetWord(r))
        words.emplace_back(r->wordW);
    // Comparing low bytes alone would split at all three wide letters; only the real ':' does so
    // here.
    EXPECT_EQ(words, (std::vector<std::u16string>{u"a\u4E20b\u012Cc", u"d\u4E3Ae", u":", u"f"}));
    QoFParClose(r);
}

TEST_F(FParTest, Utf16KeywordsMatchNarrowed) {
    g_calls.clear();
    QoFPar* r = Open(Utf16Bytes(u"Speed 7\n\u00e9t\u4E00 1\n", true));
    QoFParPushCommands(r, kTop);
    QoFParSetUnknownHook(OnUnknown);
    ASSERT_TRUE(QoFParGetLine(r));
    ASSERT_TRUE(QoFParGetWord(r));
    EXPECT_EQ(QoFParInterpretWord(r), 1);
    ASSERT_TRUE(QoFParGetLine(r));
    ASSERT_TRUE(QoFParGetWord(r));
    EXPECT_EQ(QoFParInterpretWord(r), 0);
    // The hook sees the reader; its word is the wide one (r->word reads bytes).
    EXPECT_EQ(g_calls.size(), 2u);
    EXPECT_EQ(g_calls[0], "speed 7");
    QoFParClose(r);
}

TEST_F(FParTest, WordTextNarrowsAndCuts) {
    char scratch[5];
    QoFPar* r = Open("abc abcdefg\n");
    ASSERT_TRUE(QoFParGetLine(r));
    ASSERT_TRUE(QoFParGetWord(r));
    // "abc" and its zero fit into 5 bytes, so the reader's own buffer is returned and scratch
    // stays unused. Such a result holds only until the next word is read.
    EXPECT_EQ(QoFParWordText(r, scratch, 5), r->word);  // fits: the word itself
    ASSERT_TRUE(QoFParGetWord(r));
    EXPECT_EQ(QoFParWordText(r, scratch, 5), scratch);
    EXPECT_STREQ(scratch, "abcd");
    EXPECT_STREQ(QoFParWordText(nullptr, scratch, 5), "");
    EXPECT_STREQ(QoFParWordText(r, scratch, 0), "");
    QoFParClose(r);

    r = Open(Utf16Bytes(u"\u00e9t\u4E00 xyzxyz\n", true));
    ASSERT_TRUE(QoFParGetLine(r));
    ASSERT_TRUE(QoFParGetWord(r));
    // U+00E9 fits into one byte and keeps its value, while U+4E00 does not and becomes '?'.
    EXPECT_STREQ(QoFParWordText(r, scratch, 5), "\xE9t?");
    ASSERT_TRUE(QoFParGetWord(r));
    EXPECT_STREQ(QoFParWordText(r, scratch, 5), "xyzx");
    EXPECT_FALSE(QoFParGetWord(r));
    // The failed read leaves the current word empty, so the text of the previous word does not
    // come back.
    EXPECT_STREQ(QoFParWordText(r, scratch, 5), "");
    QoFParClose(r);
}

TEST_F(FParTest, CopyWordCopiesWholeOrCutAndEndsAtTheLineEnd) {
    char buf[5] = "zzzz";
    QoFPar* r = Open("ab abcdefg c\n");
    ASSERT_TRUE(QoFParGetLine(r));
    ASSERT_TRUE(QoFParCopyWord(r, buf, 5));
    EXPECT_STREQ(buf, "ab");
    ASSERT_TRUE(QoFParCopyWord(r, buf, 5));
    EXPECT_STREQ(buf, "abcd");               // cut to the capacity
    ASSERT_TRUE(QoFParCopyWord(r, buf, 0));  // read, nothing written
    EXPECT_STREQ(buf, "abcd");
    // The call with capacity 0 still consumed "c", so the line has no word left.
    EXPECT_FALSE(QoFParCopyWord(r, buf, 5));
    QoFParClose(r);
}

TEST_F(FParTest, TruncatedUtf16EndsTheFileWithAWarning) {
    std::string bytes = Utf16Bytes(Utf16("a b\nc"), true);
    bytes.push_back('d');  // half a unit
    // The whole units in front of the half one are kept, so "c" is still a word.
    EXPECT_EQ(SplitText(bytes), (Lines{{"a", "b"}, {"c"}}));
    EXPECT_EQ(g_warnings.size(), 1u);
}

TEST_F(FParTest, ShortFilesAreEightBit) {
    EXPECT_EQ(SplitText("x"), (Lines{{"x"}}));
    EXPECT_EQ(SplitText(""), Lines{});
    // Two bytes are enough when they are the mark: the reader switches to UTF-16 and has no text
    // to give.
    QoFPar* r = Open(std::string("\xFF\xFE", 2));
    EXPECT_EQ(r->utf16, 1);
    EXPECT_EQ(QoFParGetLine(r), 0);
    QoFParClose(r);
}

// ---------------------------------------------------------------------------
// Readers and files

TEST_F(FParTest, ReadersRunOutAndComeBack) {
    std::vector<QoFPar*> readers;
    for (int32_t i = 0; i < kQoFParReaderCount; ++i)
        readers.push_back(Open("a\n"));
    const int32_t handle = MemFile("b\n");
    // A failed open closes the handle it was given, so the caller must not go on using it.
    EXPECT_EQ(QoFParOpenHandle("spare", handle), nullptr);
    EXPECT_EQ(QoMemFileGetSlot(handle), nullptr);  // its handle was closed
    EXPECT_EQ(g_warnings.size(), 1u);

    // Release keeps the file open; close closes it; a second close does nothing.
    const int32_t released = readers[0]->handle;
    QoFParRelease(readers[0]);
    EXPECT_NE(QoMemFileGetSlot(released), nullptr);
    const int32_t closed = readers[1]->handle;
    QoFParClose(readers[1]);
    QoFParClose(readers[1]);
    EXPECT_EQ(QoMemFileGetSlot(closed), nullptr);
    // A closed reader still answers, with no line, as long as its slot has not been opened again.
    EXPECT_EQ(QoFParGetLine(readers[1]), 0);

    // Takes one of the two readers given back above; it must show none of the text read through
    // that slot before.
    QoFPar* again = Open("c d\n");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(Split(again), (Lines{{"c", "d"}}));
    EXPECT_EQ(QoFParOpenHandle("none", 0), nullptr);
    QoFParClose(nullptr);
}

// Runs readers over disk files. The readers are reset inside the lifetime of the file layer, after
// its setup and before its teardown. This fixture installs no warning hook and does not clear
// g_warnings.
struct FParFileTest : FileLayerTest {
    void SetUp() override {
        FileLayerTest::SetUp();
        QoFParResetForTests();
    }
    void TearDown() override {
        QoFParResetForTests();
        FileLayerTest::TearDown();
    }
};

TEST_F(FParFileTest, OpensFilesByName) {
    mk("Data");
    put("Data/Level.txt", "; level\nNAME \"First Steps\"\nsize 12 4.5\n");
    QoFPar* r = QoFParOpen("DATA\\LEVEL.TXT");
    ASSERT_NE(r, nullptr);
    // The reader keeps the name as the caller spelled it, not as it is on disk.
    EXPECT_STREQ(r->name, "DATA\\LEVEL.TXT");
    ASSERT_TRUE(QoFParGetLine(r));
    ASSERT_TRUE(QoFParGetWord(r));
    ASSERT_TRUE(QoFParGetWord(r));
    EXPECT_STREQ(r->word, "First Steps");
    ASSERT_TRUE(QoFParGetLine(r));
    ASSERT_TRUE(QoFParGetWord(r));
    EXPECT_EQ(QoFParGetInt(r), 12);
    EXPECT_EQ(QoFParGetFloat(r), 4.5f);
    QoFParClose(r);
    EXPECT_EQ(QoFParOpen("data\\missing.txt"), nullptr);
}

// ---------------------------------------------------------------------------
// Reading UTF-16 lines straight from a handle

TEST_F(FParTest, ReadLineW) {
    const int32_t h = MemFile(Utf16Bytes(
        Utf16("  first line \r\n\n; comment\n\"q;uoted\" ; tail\nsecond\rthird\n  \nlast"), false));
    char16_t buffer[64];
    std::vector<std::string> lines;
    // The capacity counts 16-bit units, not bytes, and includes the closing zero.
    while (QoFileReadLineW(buffer, h, 64))
        lines.push_back(Narrow(buffer));
    // Unlike QoFParGetLine, this call drops leading blanks and leaves quotes in place. A quoted
    // semicolon starts no comment, and the blank before a real comment stays.
    EXPECT_EQ(lines,
              (std::vector<std::string>{"first line ", "\"q;uoted\" ", "second", "third", "last"}));
    // At the end of the file the buffer is emptied as well, so a caller does not see the last line
    // twice.
    EXPECT_EQ(QoFileReadLineW(buffer, h, 64), 0);
    EXPECT_EQ(buffer[0], 0);
}

TEST_F(FParTest, ReadLineWBoundsAndEnds) {
    char16_t buffer[8];
    // A long line keeps what fits; the next line reads whole.
    const int32_t h = MemFile(Utf16Bytes(Utf16("abcdefghijkl\nxy\n"), false));
    // Seven units and the zero fill the buffer; "hijkl" is read and dropped so that the next call
    // starts at "xy".
    EXPECT_EQ(QoFileReadLineW(buffer, h, 8), 7);
    EXPECT_EQ(Narrow(buffer), "abcdefg");
    EXPECT_EQ(g_warnings.size(), 1u);
    EXPECT_EQ(QoFileReadLineW(buffer, h, 8), 2);
    EXPECT_EQ(Narrow(buffer), "xy");

    // A zero unit ends the file; a lone last byte ends it with a warning.
    std::string zero =
        Utf16Bytes(Utf16("ab"), false) + std::string(2, '\0') + Utf16Bytes(Utf16("\ncd\n"), false);
    const int32_t z = MemFile(zero);
    EXPECT_EQ(QoFileReadLineW(buffer, z, 8), 2);
    // The zero ends the file for good: "cd" behind it is not returned.
    EXPECT_EQ(QoFileReadLineW(buffer, z, 8), 0);
    const int32_t odd = MemFile(Utf16Bytes(Utf16("ab"), false) + "c");
    EXPECT_EQ(QoFileReadLineW(buffer, odd, 8), 2);
    // One warning is for the cut line and one for the half unit; the zero unit gave none.
    EXPECT_EQ(g_warnings.size(), 2u);

    EXPECT_EQ(QoFileReadLineW(buffer, kQoFileNullHandle, 8), 0);
    EXPECT_EQ(QoFileReadLineW(buffer, h, 0), 0);
    EXPECT_EQ(QoFileReadLineW(nullptr, h, 8), 0);
}

// ---------------------------------------------------------------------------
// Readers over text in memory

TEST_F(FParTest, TextReaderStaysWithinItsLength) {
    const std::string text = "alpha 1\nbeta 2\ngamma 3\n";
    struct Case {
        int32_t length;
        Lines expected;
    };
    // "alpha 1" with its line feed takes 8 bytes and "beta" 4 more, so a length of 12 must hide
    // the "2" that follows in memory.
    const Case cases[] = {
        {int32_t(text.size()), {{"alpha", "1"}, {"beta", "2"}, {"gamma", "3"}}},
        {12, {{"alpha", "1"}, {"beta"}}},  // cut inside the second line
        {0, {}},
    };
    for (const Case& c : cases) {
        QoFPar* r = QoFParOpenText("mem.txt", text.data(), c.length);
        ASSERT_NE(r, nullptr) << c.length;
        EXPECT_STREQ(r->name, "mem.txt");
        EXPECT_EQ(Split(r), c.expected) << c.length;
        QoFParClose(r);
    }
    // A zero byte inside the length ends the text.
    const char withZero[] = "one\0two\n";
    // The length is 9, as sizeof counts the literal's own closing zero too; reading stops at the
    // zero after "one".
    QoFPar* r = QoFParOpenText("mem.txt", withZero, int32_t(sizeof withZero));
    EXPECT_EQ(Split(r), (Lines{{"one"}}));
    QoFParClose(r);
}

TEST_F(FParTest, TextReaderRefusesBadArgumentsAndGivesItsSlotBack) {
    EXPECT_EQ(QoFParOpenText("x", nullptr, 4), nullptr);
    // Only a negative length is refused; the test above opens a reader with length 0 and gets no
    // lines.
    EXPECT_EQ(QoFParOpenText("x", "abc", -1), nullptr);
    // Closing gives both the reader and the memory file back: many opens in a
    // row never run out.
    for (int i = 0; i < 3 * kQoMemFileSlotCount; ++i) {
        QoFPar* r = QoFParOpenText("x", "k v\n", 4);
        ASSERT_NE(r, nullptr) << i;
        QoFParClose(r);
    }
}
