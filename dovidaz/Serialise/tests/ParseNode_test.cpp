/*
 * Tests the parse tree, the object lists that are read from it and written to it, and the parser's
 * line skipping. The shared fixture carves a memory pool out of one block, hands it to the
 * strings, the name table and the parse nodes, and takes it away again in reverse order. Trees are
 * built by hand with AddChild instead of being parsed from text, so each test states the exact
 * shape it needs. A count of destroyed objects shows when a list deletes what it held.
 */
#include "dovidaz/Serialise/ParseNode.h"

#include "davade/pc/qoreport.h"
#include "davade/qocore/qostrhash.h"
#include "davade/qofile/qofile.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Serialise/ISerialise.h"
#include "dovidaz/Serialise/TreeParser.h"
#include "dovidaz/Support/Misc/StringMemory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Counts Thing destructors since SetUp, so a test can tell whether a list deleted an object or
// only let go of it.
int g_deleted = 0;

// An object with a name and a type name.
class Thing : public ISerialise {
public:
    Thing(const char* thingName, const char* type) {
        name.SetCStr(thingName);
        if (type)
            typeName.Set(type);
    }
    ~Thing() override { ++g_deleted; }
};

struct ParseTreeTest : ::testing::Test {
    static constexpr uint32_t kRegion = 0x40000;

    void SetUp() override {
        g_deleted = 0;
        uintptr_t cursor = reinterpret_cast<uintptr_t>(block.get());
        uintptr_t end = cursor + kRegion;
        // A failed ASSERT in SetUp makes googletest skip the test body, so no test runs on a
        // half-built pool.
        ASSERT_TRUE(pool.CarveRegion(&cursor, &end, kRegion - 16));
        pool.Init();
        // Set before the name table is made, because the table's entries hold strings.
        SetStringMemoryManager(&pool);
        ASSERT_TRUE(NameTable_Init(&pool, 64));
        g_parseTreePool = &pool;
    }
    void TearDown() override {
        // Runs after the locals of the test body are gone, so the trees and lists built there were
        // destroyed with the pools still in place.
        g_parseTreePool = nullptr;
        NameTable_ResetForTests();
        SetStringMemoryManager(nullptr);
        TreeParserResetForTests();
        QoFileResetForTests();
    }

    bool InPool(const void* p) const {
        const auto* b = reinterpret_cast<const uint8_t*>(p);
        return b >= block.get() && b < block.get() + kRegion;
    }

    std::unique_ptr<uint8_t[]> block{new uint8_t[kRegion]};  // outlives the pool
    MemoryManager pool{"parse tree"};
};

// Gives the direct children in list order; a node without a name entry shows as a question mark.
std::vector<std::string> ChildNames(const ParseNode* node) {
    std::vector<std::string> names;
    for (const ParseNode* c = node->children.Head(); c; c = c->Next())
        names.push_back(c->name.entry ? c->name.entry->name.CStr() : "?");
    return names;
}

TEST_F(ParseTreeTest, ChildrenAreAppendedFromThePool) {
    ParseNode root("Root");
    ParseNode* a = root.AddChild("A");
    ParseNode* b = root.AddChild("B");
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(InPool(a));
    EXPECT_EQ(a->parent, &root);
    EXPECT_EQ(ChildNames(&root), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(a->nameHash, QoStrHash("A"));

    Thing thing("t", "Button");
    b->object = &thing;
    b->AddChild("Inner");
    // The copy shares b's name entry and object pointer but starts with no children, so Inner
    // stays behind.
    ParseNode* copy = a->AddChildCopy(*b);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->parent, a);
    EXPECT_EQ(copy->object, &thing);
    EXPECT_EQ(copy->name.entry, b->name.entry);
    EXPECT_EQ(copy->children.GetCount(), 0);
    // thing is declared after root and so is destroyed before it. Clearing both pointers means
    // that no node refers to a dead object while the tree is torn down.
    b->object = nullptr;
    copy->object = nullptr;
}

TEST_F(ParseTreeTest, NoPoolNoNode) {
    g_parseTreePool = nullptr;  // and no framework pool either
    ParseNode root("Root");
    EXPECT_EQ(root.AddChild("A"), nullptr);
    // A failed add must leave the child list as it was, without an empty entry.
    EXPECT_EQ(root.children.GetCount(), 0);
}

TEST_F(ParseTreeTest, BreadthFirstFindsTheShallowestMatch) {
    ParseNode root("Page");
    EXPECT_EQ(root.FindBreadthFirst("page"), &root);  // the start node first
    ParseNode* first = root.AddChild("First");
    ParseNode* deep = first->AddChild("Target");   // earlier in the file, depth 2
    ParseNode* shallow = root.AddChild("Target");  // later, depth 1
    // Nodes are visited in the order Page, First, shallow, deep, so depth counts before the order
    // of creation.
    EXPECT_EQ(root.FindBreadthFirst("Target"), shallow);
    EXPECT_EQ(first->FindBreadthFirst("Target"), deep);  // below the start node only
    EXPECT_EQ(root.FindBreadthFirst("Missing"), nullptr);
    EXPECT_EQ(root.FindBreadthFirst(nullptr), nullptr);

    // Keys that the hash does not tell apart: the first in order wins.
    ParseNode* spaced = root.AddChild("Other ");
    root.AddChild("OTHER");
    EXPECT_EQ(root.FindBreadthFirst("other"), spaced);
}

TEST_F(ParseTreeTest, NodesWithObjectsAreFoundByTheObjectsTypeName) {
    ParseNode root("Root");
    ParseNode* node = root.AddChild("Button");
    Thing thing("ok", "GUIText");
    node->object = &thing;
    // Once a node has an object, the object's type name takes the place of the node's own name, so
    // Button no longer matches.
    EXPECT_EQ(root.FindBreadthFirst("Button"), nullptr);
    EXPECT_EQ(root.FindBreadthFirst("GUIText"), node);
    node->object = nullptr;
}

TEST_F(ParseTreeTest, WideTreesOutgrowTheOld256Queue) {
    ParseNode root("Root");
    for (int i = 0; i < 400; ++i)
        root.AddChild("Item");
    // Deep hangs under the last of 400 siblings, so the search has to get past all of them first;
    // 256 queue entries could not hold them at once.
    ParseNode* last = root.children.Tail()->AddChild("Deep");
    EXPECT_EQ(root.FindBreadthFirst("Deep"), last);
}

TEST_F(ParseTreeTest, DeletingARootDeletesItsChildren) {
    auto* root = new ParseNode("Root");
    ASSERT_TRUE(InPool(root));
    ParseNode* a = root->AddChild("A");
    ParseNode* b = a->AddChild("B");
    // Only the root is deleted here; a and b must go with it, since their blocks are looked for
    // below.
    delete root;
    // The blocks went back to the pool, which hands them out again.
    std::vector<ParseNode*> again;
    for (int i = 0; i < 3; ++i)
        again.push_back(new ParseNode("X"));
    // The new nodes may reuse the blocks in any order, hence the search. The old pointers serve as
    // addresses only and are not followed.
    for (ParseNode* n : {root, a, b})
        EXPECT_NE(std::find(again.begin(), again.end(), n), again.end());
    for (ParseNode* n : again)
        delete n;
}

// ---------------------------------------------------------------------------
// Lists

TEST_F(ParseTreeTest, ReadingMovesTheBlocksObjectsIntoTheList) {
    // With the flag at 1, SerialiseList fills the list from the tree. The writing test below
    // leaves it alone and gets the opposite direction from the same call.
    g_treeLoadingFlag = 1;
    ParseNode root("Page");
    ParseNode* other = root.AddChild("Other");
    ParseNode* block = other->AddChild("Fonts");
    auto* f1 = new Thing("small", "GUIFont");
    auto* f2 = new Thing("large", "GUIFont");
    block->AddChild("F1")->object = f1;
    block->AddChild("Plain");  // no object: skipped
    block->AddChild("F2")->object = f2;

    Thing owner("page", nullptr);
    ISerialiseList list(&owner);
    // Already in the list before the read, this object must be deleted by it; that is the one
    // deletion counted below.
    list.InsertAfter(new Thing("old", nullptr), nullptr);

    // Called on any node, the block is found from the root.
    ParseNode* deep = other->AddChild("Deep");
    deep->SerialiseList("Fonts", &list);
    EXPECT_EQ(g_deleted, 1);  // the old contents
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.Head(), f1);
    EXPECT_EQ(list.Tail(), f2);
    EXPECT_EQ(f1->owner, &owner);

    // A second read of the same block keeps the objects.
    root.SerialiseList("Fonts", &list);
    // The nodes still point to f1 and f2 after the first read, so deleting the list's contents
    // here would destroy the very objects to be read again. The count staying at 1 rules that out.
    EXPECT_EQ(g_deleted, 1);
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.Head(), f1);

    // A name no block has leaves the list untouched.
    root.SerialiseList("Bitmaps", &list);
    EXPECT_EQ(list.GetCount(), 2);
}

TEST_F(ParseTreeTest, WritingAddsABlockWithOneNodePerObject) {
    ParseNode root("Page");
    ISerialiseList list;
    auto* a = new Thing("a", "GUIBitmap");
    auto* b = new Thing("b", "GUIBitmap");
    list.InsertAfter(a, nullptr);
    list.InsertAfter(b, nullptr);
    root.SerialiseList("Bitmaps", &list);
    ParseNode* block = root.FindBreadthFirst("Bitmaps");
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->parent, &root);
    ASSERT_EQ(block->children.GetCount(), 2);
    EXPECT_EQ(block->children.Head()->object, a);
    EXPECT_EQ(block->children.Tail()->object, b);
    // The nodes only point at the objects; the list still holds both.
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_EQ(root.FindBreadthFirst("GUIBitmap"), block->children.Head());
}

TEST_F(ParseTreeTest, FindByNameFollowsTheCaseRule) {
    ISerialiseList list;
    auto* a = new Thing("Start", nullptr);
    auto* b = new Thing("Quit", nullptr);
    auto* c = new Thing("quit", nullptr);
    for (Thing* t : {a, b, c})
        list.InsertAfter(t, nullptr);
    // Case is ignored by default, so QUIT matches both b and c, and the first in the list is
    // returned.
    EXPECT_EQ(list.FindByName("QUIT"), b);
    EXPECT_EQ(list.FindByName("quit", b), b);  // the start counts
    EXPECT_EQ(list.FindByName("quit", b->Next()), c);
    // The search runs from the start object to the tail without wrapping round, so a, which lies
    // before b, is missed.
    EXPECT_EQ(list.FindByName("start", b), nullptr);
    EXPECT_EQ(list.FindByName("Nothing"), nullptr);
    StringBase::SetCaseSensitive(true);
    EXPECT_EQ(list.FindByName("quit"), c);
    // The case rule is a static setting, so it is put back for the tests that follow.
    StringBase::SetCaseSensitive(false);
}

// ---------------------------------------------------------------------------
// Tree parser

TEST_F(ParseTreeTest, SkipLineCountsWhatItReads) {
    // The lines have 11, 5 and 4 characters, line feeds included. column is not reset at a new
    // line, so it reads 11, then 11 + 5 = 16, then 16 + 4 = 20.
    char text[] = "Name value\nNext\nlast";
    TreeParser parser;
    parser.SkipLine();  // no file: nothing happens
    EXPECT_EQ(parser.column, 0);
    parser.file = QoMemFileOpen(text, int32_t(std::strlen(text)), 0);
    // A handle of 0 stands for no file, with which SkipLine does nothing, as the call above shows.
    ASSERT_NE(parser.file, 0);
    parser.SkipLine();
    EXPECT_EQ(parser.column, 11);  // the line feed counts and is consumed
    EXPECT_EQ(parser.line, 1);
    parser.SkipLine();
    EXPECT_EQ(parser.column, 16);
    parser.SkipLine();  // to the end of the file
    EXPECT_EQ(parser.column, 20);
    parser.SkipLine();  // at the end: returns at once
    EXPECT_EQ(parser.column, 20);
    QoFileClose(parser.file);
}

}  // namespace
