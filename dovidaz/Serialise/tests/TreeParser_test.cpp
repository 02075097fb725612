/*
 * Runs TreeParser over short texts in memory and over fixture files on disk. The text tests cover
 * how tokens split, how each value type is read and how deep blocks may nest. The file tests load
 * through TestParser, which makes a Block for each keyword it knows and keeps a record of it. A
 * global set holds the blocks alive, so ownership can be checked after a load succeeds, fails or
 * is refused. The global loading flag decides whether values are read at all, so tests that read
 * values directly set it first.
 */
#include "dovidaz/Serialise/TreeParser.h"

#include "dovidaz/Maths/vumtx.h"
#include "dovidaz/Maths/vuvec.h"
#include "dovidaz/Serialise/ISerialise.h"
#include "dovidaz/Serialise/tests/serialise_fixture.h"
#include "dovidaz/Support/Misc/DynamicString.h"

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>
#include "tools/testsupport/qo_test_paths.h"

namespace {

using TreeParserTest = SerialiseTest;

// A parser reading a text from memory, as the block reader sees it.
struct TextParser {
    explicit TextParser(std::string body) : text(std::move(body)) {
        // The memory file is opened on the buffer of this object's own string, so the string must
        // stay unchanged until the destructor closes the file.
        parser.file = QoMemFileOpen(text.data(), int32_t(text.size()), 0);
    }
    ~TextParser() { QoFileClose(parser.file); }
    // Each token is copied into a string before the next call to Tokenize.
    std::vector<std::string> Tokens() {
        std::vector<std::string> tokens;
        while (!QoFileEof(parser.file))
            tokens.emplace_back(parser.Tokenize());
        return tokens;
    }

    std::string text;
    TreeParser parser;
};

TEST_F(TreeParserTest, Tokens) {
    // A token keeps at most 255 characters. The other 45 are dropped, and "y" is still read as the
    // next token.
    const std::string longToken(300, 'x');
    const struct {
        std::string text;
        std::vector<std::string> tokens;
    } cases[] = {
        {"a,b", {"a", "b"}},
        {"a ,b", {"a", "", "b"}},
        {"a, b", {"a", "b"}},
        {",a", {"", "a"}},
        {"  ;; a ;", {"a", ""}},
        {"\"two words\" x", {"two words", "x"}},
        {"ab\"c d\"e f", {"abc de", "f"}},
        {"\"\",x", {"", "x"}},
        {"\"line\nfeed\"", {"line\nfeed"}},
        {"\"open", {"open"}},
        {"a\x0e\x1f b", {"a\x0e\x1f", "b"}},
        {"a\xe9"
         "b\x80"
         "c",
         {"a", "b", "c"}},
        {std::string("a\tb\rc\nd\0e", 9), {"a", "b", "c", "d", "e"}},
        {longToken + " y", {std::string(255, 'x'), "y"}},
    };
    // A comma closes a token even when nothing precedes it, so ",a" starts with an empty one, and
    // in "a ,b" the space ends "a" and the comma ends an empty token. Leading spaces and
    // semicolons are skipped. Quotes join what they enclose to the characters around them.
    for (const auto& c : cases) {
        TextParser text(c.text);
        EXPECT_EQ(text.Tokens(), c.tokens) << c.text;
    }

    TextParser lines("a\nb\n\nc d");
    InlineFixedString<8> copy;
    lines.parser.Tokenize(&copy);
    EXPECT_STREQ(copy.CStr(), "a");
    lines.Tokens();
    // Lines count from 1, so three line feeds give 4. The column counts the characters read on the
    // last line, "c d".
    EXPECT_EQ(lines.parser.line, 4);
    EXPECT_EQ(lines.parser.column, 3);
    EXPECT_STREQ(lines.parser.Tokenize(), "");  // at the end
    TreeParser none;
    EXPECT_STREQ(none.Tokenize(), "");  // no file
}

// The null ends the list. A value is the position of its name, matched without case: "large" gives
// 1.
const char* const kSizes[] = {"Small", "Large", nullptr};

std::string Floats(std::initializer_list<float> values) {
    std::string out;
    for (float v : values) {
        char text[32];
        // %g drops trailing zeros, so 2.0f prints as "2" and the expected strings stay short.
        std::snprintf(text, sizeof text, "%s%g", out.empty() ? "" : " ", double(v));
        out += text;
    }
    return out;
}

TEST_F(TreeParserTest, Values) {
    using Read = std::function<std::string(TreeParser&)>;
    const Read readInt = [](TreeParser& p) {
        // The start value appears in none of the texts, so "-1" means that nothing was stored.
        int32_t v = -1;
        p.SerialiseInt("Count", &v);
        return std::to_string(v);
    };
    const auto readBool = [](uint8_t initial) {
        return Read([initial](TreeParser& p) {
            // Cases start from the opposite of the value they expect to be read, so a missed write
            // shows. "On 5" must store 1, not 5.
            uint8_t v = initial;
            p.SerialiseBool("On", &v);
            return std::to_string(v);
        });
    };
    const Read readEnum = [](TreeParser& p) {
        // The start value is 0, and an unknown name such as "huge" leaves 0 as the result.
        int32_t v = 0;
        p.SerialiseEnum("Size", &v, kSizes);
        return std::to_string(v);
    };
    // A property is looked for only up to the first child block: a Count inside "begin Child" is
    // never taken for the outer block's. When a name occurs twice, the first one counts.
    const struct {
        const char* text;
        Read read;
        std::string expected;
        int loading = 1;
    } cases[] = {
        {"Count -12\n", readInt, "-12"},
        {"count 4\n", readInt, "4"},  // names without case
        {"Count 1\nCount 2\n", readInt, "1"},
        {"Other\nCount 5\nCount 7\n", readInt, "7"},  // no value: the next line goes too
        {"Count 12\n", readInt, "-1", 0},             // not loading: untouched
        {"Count 3\nbegin Child\nCount 9\nend\n", readInt, "3"},
        {"begin Child\nCount 9\nend\n", readInt, "-1"},
        {"Scale 2.5\n",
         [](TreeParser& p) {
             float v = 0;
             p.SerialiseFloat("Scale", &v);
             return Floats({v});
         },
         "2.5"},
        {"On 5\n", readBool(0), "1"},
        {"On 0\n", readBool(1), "0"},
        {"Off 0\n", readBool(1), "1"},
        {"Size large\n", readEnum, "1"},
        {"Size huge\n", readEnum, "0"},
        {"Tint 255 10 20 30\n",
         [](TreeParser& p) {
             // The first number becomes the top byte and the others fill up from the lowest: 255
             // is ff, then 10, 20 and 30 land as 0a, 14 and 1e from the right, giving ff1e140a.
             uint32_t v = 0;
             p.SerialiseColour("Tint", &v);
             char text[16];
             std::snprintf(text, sizeof text, "%08x", v);
             return std::string(text);
         },
         "ff1e140a"},
        {"Anchor 1.5 -2\n",
         [](TreeParser& p) {
             PointF v = {};
             p.SerialisePointF("Anchor", &v);
             return Floats({v.x, v.y});
         },
         "1.5 -2"},
        {"Pos 1 2 3\n",
         [](TreeParser& p) {
             QoVec v = {};
             p.SerialiseVec3("Pos", &v);
             return Floats({v.x, v.y, v.z});
         },
         "1 2 3"},
        {"Offset 1 2 3\n",
         [](TreeParser& p) {
             VuVec v;
             // The 9 in w must survive, because only three numbers are read.
             v.Set(0, 0, 0, 9);
             p.SerialiseVuVec("Offset", &v);
             return Floats({v.x, v.y, v.z, v.w});
         },
         "1 2 3 9"},
        {"Plane 1 2 3 4\n",
         [](TreeParser& p) {
             // The file holds the last element first: of "1 2 3 4", the 1 goes to v[3] and 2, 3, 4
             // go to v[0] to v[2].
             float v[4] = {};
             p.SerialiseVec4("Plane", v);
             return Floats({v[0], v[1], v[2], v[3]});
         },
         "2 3 4 1"},
        {"Frame 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16\n",
         [](TreeParser& p) {
             // The sixteen numbers fill the matrix row by row, so the fifth one is m[1][0].
             VuMtx v = {};
             p.SerialiseVuMtx("Frame", &v);
             return Floats({v.m[0][1], v.m[1][0], v.m[3][3]});
         },
         "2 5 16"},
        {"Label \"two words\"\n",
         [](TreeParser& p) {
             // Eight bytes hold seven characters and the terminator, so "two words" is cut to "two
             // wor".
             InlineFixedString<8> v;
             p.SerialiseFixedString("Label", &v);
             return std::string(v.CStr());
         },
         "two wor"},
        {"Note \"a, b\"\n",
         [](TreeParser& p) {
             DynamicString v;
             p.SerialiseDynamicString("Note", &v);
             return std::string(v.CStr()) + "/" + std::to_string(v.GetLength());
         },
         "a, b/4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Set for every case, so that the one case with loading off does not affect those after
        // it.
        g_treeLoadingFlag = c.loading;
        TextParser text(c.text);
        EXPECT_EQ(c.read(text.parser), c.expected);
    }
}

TEST_F(TreeParserTest, AMissingPropertyLeavesTheBlocksNextBlockTokenToRead) {
    g_treeLoadingFlag = 1;
    TextParser text("Count 3\nbegin Child\nend\n");
    // The failed search passes over "Count 3" but must leave "begin" unread, or the child block
    // would be lost to whoever reads next.
    EXPECT_FALSE(text.parser.FindProperty("Missing"));
    EXPECT_STREQ(text.parser.Tokenize(), "begin");
    EXPECT_TRUE(text.parser.IsReading());
    EXPECT_FALSE(text.parser.IsWriting());
    text.parser.SetFileVersion(2.0f);
    EXPECT_EQ(text.parser.GetFileVersion(), 2.0f);
}

// ---------------------------------------------------------------------------
// Files

// The blocks alive, made by the test parser and not yet deleted.
std::set<const ISerialise*> g_treeParserLiveBlocks;

// A block object: its name, a count and a tint, and the objects it adopted
// (owned from then on: deleting a block deletes them).
class Block : public ISerialise {
public:
    // The set holds addresses only, so a test can ask whether a block still exists without
    // touching its memory.
    explicit Block(const char* keyword) : type(keyword) { g_treeParserLiveBlocks.insert(this); }
    ~Block() override { g_treeParserLiveBlocks.erase(this); }
    void Serialise(ISerialiser* s) override {
        ISerialise::Serialise(s);
        s->SerialiseInt("Count", &count);
        s->SerialiseColour("Tint", &tint);
    }
    // Nodes without an object are skipped together with everything below them: a Button inside a
    // Group is not adopted by the Page around that Group.
    void SerialiseChildren(ParseNode* node) override {
        ++childrenCalls;
        for (ParseNode* c = node->children.Head(); c; c = c->Next())
            if (c->object) {
                adopted.emplace_back(c->object->name.CStr());
                // Entering the list gives the object an owner, which is what ~TestParser looks at
                // to leave it alone.
                owned.InsertAfter(c->object, nullptr);
            }
    }

    std::string type;
    int32_t count = 0;
    uint32_t tint = 0;
    int childrenCalls = 0;
    std::vector<std::string> adopted;
    ISerialiseList owned{this};
};

// Makes blocks for "Page", "Button" and "Label"; deletes, when it goes, the
// ones still alive that no block adopted.
class TestParser : public TreeParser {
public:
    ~TestParser() override {
        // The set is asked first because a block in the list may be gone already, and its owner
        // may then not be read. Deleting a block also takes those it adopted out of the set, so
        // later entries are passed over.
        for (Block* b : made)
            if (g_treeParserLiveBlocks.count(b) && !b->owner)
                delete b;
    }
    ISerialise* CreateBlockObject(const char* keyword, ISerialise*) override {
        for (const char* known : {"Page", "Button", "Label"}) {
            if (std::strcmp(keyword, known) == 0) {
                made.push_back(new Block(known));
                return made.back();
            }
        }
        // A keyword such as "Group" gets no object. Its node stays in the tree and its child
        // blocks are still read.
        return nullptr;
    }
    std::vector<Block*> made;
};

struct TreeFileTest : SerialiseTest {
    void SetUp() override {
        SerialiseTest::SetUp();
        QoFileInitEx(nullptr, nullptr, 0, 0, 0);
        const std::string root = std::string(QO_TEST_FIXTURES) + "/";
        // The strict comparison leaves room for the terminator that strcpy writes.
        ASSERT_LT(root.size(), sizeof g_qoHostDevice.root);
        std::strcpy(g_qoHostDevice.root, root.c_str());
    }
};

// "name(child child ...)" for a node and its children.
std::string Shape(const ParseNode* node) {
    std::string out;
    // The cast holds because TestParser makes nothing but Blocks. A node with an object prints as
    // "Button:Start", one without prints its bare name.
    if (node->object)
        out = static_cast<const Block*>(node->object)->type + ":" + node->object->name.CStr();
    else
        out = node->name.entry ? node->name.entry->name.CStr() : "?";
    if (node->children.GetCount() == 0)
        return out;
    out += "(";
    for (const ParseNode* c = node->children.Head(); c; c = c->Next())
        out += (c == node->children.Head() ? "" : " ") + Shape(c);
    return out + ")";
}

TEST_F(TreeFileTest, FileWithBlocksAndAnInclude) {
    TestParser parser;
    // The folder in capitals and the lower-case spelling used further down both reach the same
    // file.
    EXPECT_EQ(parser.LoadFile("TREES\\page.txt"), kTreeParserLoaded);
    EXPECT_EQ(parser.loadResult, 1);
    EXPECT_EQ(parser.GetFileVersion(), 2.5f);
    EXPECT_EQ(g_treeLoadingFlag, 1);
    EXPECT_EQ(parser.file, 0);
    ASSERT_EQ(parser.root.children.GetCount(), 1);
    EXPECT_EQ(Shape(parser.root.children.Head()),
              "Page:Main menu(Button:Included Button:Start Group(Button:Nested) Label:end)");
    const Block* page = static_cast<const Block*>(parser.root.children.Head()->object);
    EXPECT_EQ(page->count, 3);
    EXPECT_EQ(page->tint, 0xFF1E140Au);
    EXPECT_EQ(page->childrenCalls, 1);
    EXPECT_EQ(page->adopted, (std::vector<std::string>{"Included", "Start", "end"}));
    EXPECT_EQ(parser.made.size(), 5u);  // the include's second block is not read
    // Blocks are recorded in the order they are made: 0 is the Page, 1 the included Button, 2
    // "Start".
    EXPECT_EQ(parser.made[1]->count, 2);
    EXPECT_EQ(parser.made[2]->count, 1);
    EXPECT_EQ(parser.made[2]->childrenCalls, 0);  // no child blocks
    EXPECT_EQ(parser.includeDepth, 0);
    EXPECT_TRUE(g_serialiseWarnings.empty());

    // A missing file leaves the tree; a version below the minimum empties it.
    EXPECT_EQ(parser.LoadFile("trees\\none.txt"), kTreeParserCannotOpen);
    EXPECT_EQ(parser.root.children.GetCount(), 1);
    // Above the file's own version, 2.5.
    parser.minimumVersion = 3.0f;
    EXPECT_EQ(parser.LoadFile("trees\\page.txt"), kTreeParserTooOld);
    EXPECT_EQ(parser.root.children.GetCount(), 0);
    // Still five: the version is refused before a block is made, otherwise a second load would
    // have added to the list.
    EXPECT_EQ(parser.made.size(), 5u);
}

TEST_F(TreeFileTest, RefusedFilesDropTheTree) {
    const struct {
        const char* file;
        const char* warning;
    } cases[] = {
        {"trees\\self.txt", "includes nested deeper than 8"},
        {"trees\\colon.txt", "an include name holding ':'"},
        {"trees\\parent.txt", "an include name outside the file's folder"},
        {"trees\\rooted.txt", "an include name outside the file's folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // The warnings are global, so they are cleared to count those of one file.
        g_serialiseWarnings.clear();
        TestParser parser;
        EXPECT_EQ(parser.LoadFile(c.file), kTreeParserParseError);
        EXPECT_EQ(parser.root.children.GetCount(), 0);
        EXPECT_EQ(parser.includeDepth, 0);
        EXPECT_EQ(parser.file, 0);
        // Exactly one warning, even for the file that includes itself: leaving the nested includes
        // must not repeat it.
        ASSERT_EQ(g_serialiseWarnings.size(), 1u);
        EXPECT_NE(g_serialiseWarnings[0].find(c.warning), std::string::npos);
    }
    // The first handle is given out again only when its slot is free, so an include left open
    // would show up here.
    EXPECT_EQ(QoMemFileOpen(this, 1, 0), kQoMemFileHandleBase);  // every include was closed
    EXPECT_TRUE(g_treeParserLiveBlocks.empty());                 // every block was deleted
}

// Lines between child blocks, and the lines of a block without an object,
// are passed over: the blocks after them are read as they stand.
TEST_F(TreeFileTest, LinesBetweenChildBlocksArePassedOver) {
    TestParser parser;
    ASSERT_EQ(parser.LoadFile("trees\\stray.txt"), kTreeParserLoaded);
    ASSERT_EQ(parser.root.children.GetCount(), 1);
    EXPECT_EQ(Shape(parser.root.children.Head()), "Page:Outer(Group(Button:Inner) Button:After)");
    const Block* page = static_cast<const Block*>(parser.root.children.Head()->object);
    EXPECT_EQ(page->count, 0) << "a line after the first child block is not the block's";
    // "Inner" is missing because its parent, Group, has no object to hand it to the Page.
    EXPECT_EQ(page->adopted, (std::vector<std::string>{"After"}));
}

TEST_F(TreeFileTest, AFailedParseDeletesTheBlocksNobodyAdopted) {
    {
        TestParser parser;
        // Page > Button a > Label inner (adopted by a at its end), Page >
        // Group > Button loose, then a refused include: Page, a and loose
        // were never adopted.
        EXPECT_EQ(parser.LoadFile("trees\\adopted.txt"), kTreeParserParseError);
        EXPECT_EQ(parser.made.size(), 4u);
        EXPECT_EQ(parser.root.children.GetCount(), 0);
        // Checked while the parser still exists, so the failed load itself must have deleted the
        // blocks, not ~TestParser.
        EXPECT_TRUE(g_treeParserLiveBlocks.empty());
    }
    EXPECT_TRUE(g_treeParserLiveBlocks.empty());
}

TEST_F(TreeParserTest, BlocksNestAtMost256Deep) {
    for (int levels : {256, 257}) {
        SCOPED_TRACE(levels);
        std::string text;
        for (int i = 0; i < levels; ++i)
            text += "begin Group\n";
        for (int i = 0; i < levels; ++i)
            text += "end\n";
        g_treeLoadingFlag = 1;
        TextParser nested(text);
        // The outermost "begin" is read here, before ParseTokens takes over for the rest of the
        // block.
        ASSERT_STREQ(nested.parser.Tokenize(), "begin");
        nested.parser.ParseTokens(&nested.parser.root);
        // A loadResult of 0 means no error was recorded, as LoadFile is not involved. One level
        // more than 256 turns it into a parse error.
        EXPECT_EQ(nested.parser.loadResult, levels == 256 ? 0 : kTreeParserParseError);
        // The depth must return to 0 after a failure too, or later blocks would start with less
        // room.
        EXPECT_EQ(nested.parser.blockDepth, 0);
    }
}

}  // namespace
