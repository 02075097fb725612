/*
 * Exercises doubly linked lists whose links sit inside the elements, so inserting and removing
 * only rewires pointers. The first group drives untyped links and a header through a shared
 * fixture, the second wraps the same links in typed elements, and the third uses plain records
 * that begin with a node. Together they pin down what a null anchor or cursor means, what is
 * returned when nothing is found, and that removed links come back cleared. DeleteAll is run with
 * three kinds of element: deleted ones, ones that unlink themselves, and ones with their own
 * release.
 */
#include "davade/qocore/qolist.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The framework builds a new fixture for each test, so every test starts with an empty header and
// four links that are in no list.
struct Links : ::testing::Test {
    CSListHeaderBase list;
    CSListLinkBase n[4];

    // One forward walk proves both directions: each link must be the wanted one, and its prev must
    // be the link just left. An empty order therefore requires a null head and tail. The ASSERT on
    // the link comes before the read of its prev, so a chain that ends early stops here and is not
    // followed through null.
    void expectOrder(std::vector<CSListLinkBase*> order) {
        ASSERT_EQ(list.count, int32_t(order.size()));
        CSListLinkBase* prev = nullptr;
        CSListLinkBase* l = list.head;
        for (CSListLinkBase* want : order) {
            ASSERT_EQ(l, want);
            EXPECT_EQ(l->prev, prev);
            prev = l;
            l = l->next;
        }
        EXPECT_EQ(l, nullptr);
        EXPECT_EQ(list.tail, prev);
    }

    // An empty header and every link's words cleared.
    void expectAllUnlinked() {
        EXPECT_EQ(list.head, nullptr);
        EXPECT_EQ(list.tail, nullptr);
        EXPECT_EQ(list.count, 0);
        for (auto& l : n) {
            EXPECT_EQ(l.next, nullptr);
            EXPECT_EQ(l.prev, nullptr);
        }
    }
};

TEST_F(Links, InsertIntoEmptyMakesTheOnlyLink) {
    for (bool before : {false, true}) {
        // A new header and link for each pass, because the pass before leaves its own pair linked.
        CSListHeaderBase h;
        CSListLinkBase x;
        CSListLinkBase* r = before ? h.InsertBefore(&x, nullptr) : h.InsertAfter(&x, nullptr);
        EXPECT_EQ(r, &x);
        EXPECT_EQ(h.head, &x);
        EXPECT_EQ(h.tail, &x);
        EXPECT_EQ(h.count, 1);
        EXPECT_EQ(x.next, nullptr);
        EXPECT_EQ(x.prev, nullptr);
    }
}

TEST_F(Links, InsertsAtBothEndsAndBesideAnchors) {
    list.InsertAfter(&n[1], nullptr);                   // 1
    // With an anchor, the insert returns the anchor and not the new link; only a null anchor gives
    // back the link that was inserted.
    EXPECT_EQ(list.InsertBefore(&n[0], &n[1]), &n[1]);  // 0 1: new head, anchor returned
    EXPECT_EQ(list.InsertAfter(&n[3], &n[1]), &n[1]);   // 0 1 3: new tail
    EXPECT_EQ(list.InsertBefore(&n[2], &n[3]), &n[3]);  // 0 1 2 3
    expectOrder({&n[0], &n[1], &n[2], &n[3]});

    CSListHeaderBase h;
    CSListLinkBase a, b;
    h.InsertBefore(&a, nullptr);
    EXPECT_EQ(h.InsertBefore(&b, nullptr), &b);  // null anchor: at the head
    EXPECT_EQ(h.head, &b);
    EXPECT_EQ(h.tail, &a);
}

TEST_F(Links, RemoveFixesNeighboursAndClearsTheLink) {
    for (auto& l : n)
        list.InsertAfter(&l, nullptr);
    EXPECT_EQ(list.Remove(&n[0]), &n[0]);  // head
    expectOrder({&n[1], &n[2], &n[3]});
    list.Remove(&n[3]);  // tail
    expectOrder({&n[1], &n[2]});
    // After this only n[2] remains, so the next removal has to clear head and tail together.
    list.Remove(&n[1]);
    list.Remove(&n[2]);  // the only link
    expectAllUnlinked();
}

TEST_F(Links, WalksFindNothingOutsideTheList) {
    EXPECT_EQ(list.GetNth(0), nullptr);
    for (int i = 0; i < 3; ++i)
        list.InsertAfter(&n[i], nullptr);
    EXPECT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.GetNth(2), &n[2]);
    EXPECT_EQ(list.GetNth(3), nullptr);
    // A negative index finds nothing, and n[3] is never inserted here, so it serves as the
    // stranger in the lookups below.
    EXPECT_EQ(list.GetNth(-1), nullptr);
    EXPECT_EQ(list.IndexOf(&n[1]), 1);
    EXPECT_EQ(list.IndexOf(&n[3]), -1);
    EXPECT_TRUE(list.Contains(&n[2]));
    EXPECT_FALSE(list.Contains(&n[3]));
    EXPECT_EQ(list.Find(&n[0]), &n[0]);
    EXPECT_EQ(list.Find(&n[3]), nullptr);
}

TEST_F(Links, FrameworkNamesLinkAndUnlink) {
    list.LinkAfter(&n[1], nullptr);   // 1
    list.LinkAfter(&n[2], nullptr);   // 1 2: at the tail
    // A null anchor means opposite ends: LinkAfter appends at the tail, LinkBefore puts the link
    // at the head.
    list.LinkBefore(&n[0], nullptr);  // 0 1 2: a new head of a non-empty list
    list.LinkBefore(&n[3], &n[2]);    // 0 1 3 2
    expectOrder({&n[0], &n[1], &n[3], &n[2]});
    EXPECT_EQ(list.Count(), 4);
    EXPECT_EQ(list.Unlink(&n[3]), &n[3]);
    EXPECT_EQ(n[3].next, nullptr);
    EXPECT_EQ(n[3].prev, nullptr);
    expectOrder({&n[0], &n[1], &n[2]});
}

TEST_F(Links, UnlinkAllClearsEveryLinkAndTheHeader) {
    list.UnlinkAll();  // empty: nothing to do
    EXPECT_EQ(list.Count(), 0);
    for (auto& l : n)
        list.LinkAfter(&l, nullptr);
    // The walk needs each link's next before clearing it; otherwise the links after the first
    // would keep their old words.
    list.UnlinkAll();
    expectAllUnlinked();
    // The links can go into another list at once.
    CSListHeaderBase other;
    other.LinkAfter(&n[2], nullptr);
    EXPECT_EQ(other.head, &n[2]);
}

TEST_F(Links, NthNextFollowsTheChain) {
    for (int i = 0; i < 3; ++i)
        list.InsertAfter(&n[i], nullptr);
    EXPECT_EQ(n[0].NthNext(0), &n[0]);
    EXPECT_EQ(n[0].NthNext(2), &n[2]);
    EXPECT_EQ(n[1].NthNext(1), &n[2]);
    EXPECT_EQ(n[1].NthNext(2), nullptr);  // the chain ends first
    EXPECT_EQ(n[0].NthNext(100), nullptr);
    // A count below 1 stays on the link itself, unlike GetNth, which gives null for a negative
    // index.
    EXPECT_EQ(n[2].NthNext(-1), &n[2]);
}

// Counts predicate calls, so that a test can tell a search that found nothing from one that never
// looked.
int g_calls;
bool sameLink(CSListLinkBase* link, void* context) {
    ++g_calls;
    return link == context;
}

TEST_F(Links, FindIfAndInsertUnique) {
    list.InsertAfter(&n[0], nullptr);
    g_calls = 0;
    // A null context ends the search before the predicate runs, even though the list has a link in
    // it.
    EXPECT_EQ(list.FindIf(nullptr, sameLink), nullptr);
    EXPECT_EQ(g_calls, 0);
    EXPECT_EQ(list.FindIf(&n[0], sameLink), &n[0]);

    // n[0] is both the candidate and already in the list, so the predicate matches, nothing is
    // linked and the count stays 1. n[1] matches nothing and goes to the tail.
    EXPECT_FALSE(list.InsertUniqueAfter(&n[0], sameLink, nullptr));
    EXPECT_EQ(list.count, 1);
    EXPECT_TRUE(list.InsertUniqueAfter(&n[1], sameLink, nullptr));
    expectOrder({&n[0], &n[1]});
}

// ---------------------------------------------------------------------------
// Typed lists: the link follows the virtual-table pointer.

struct Item : CSListLink<Item> {
    explicit Item(int v, std::vector<int>* log = nullptr) : value(v), log(log) {}
    virtual ~Item() {
        if (log)
            log->push_back(value);
        // Poison the links: DeleteAll must have read them already.
        next = prev = reinterpret_cast<CSListLinkBase*>(uintptr_t(0xDEAD));
    }
    int value;
    std::vector<int>* log;
};

TEST(TypedList, ConvertsBetweenElementsAndLinks) {
    Item a(1), b(2);
    CSListHeader<Item> list;
    EXPECT_EQ(list.InsertAfter(&a, nullptr), &a);
    list.InsertAfter(&b, nullptr);
    EXPECT_NE(static_cast<void*>(list.head), static_cast<void*>(&a));  // link after the vptr
    EXPECT_EQ(list.Head(), &a);
    EXPECT_EQ(list.Tail(), &b);
    EXPECT_EQ(a.Next(), &b);
    EXPECT_EQ(a.Prev(), nullptr);
    EXPECT_EQ(list.GetNth(1), &b);
    EXPECT_EQ(list.IndexOf(&b), 1);
    // The unary plus turns the captureless lambda into a plain function pointer.
    EXPECT_EQ(list.FindIf(
                  &b, +[](Item* e, Item* want) { return e == want; }),
              &b);
    // These elements live on the stack, so they are unlinked one by one; DeleteAll would delete
    // them.
    list.Remove(&a);
    list.Remove(&b);
}

TEST(TypedList, DeleteAllReadsNextBeforeDeleting) {
    std::vector<int> log;
    CSListHeader<Item> list;
    // The elements come from new because DeleteAll deletes them. The log then shows that each was
    // destroyed once, from head to tail.
    for (int i = 0; i < 3; ++i)
        list.InsertAfter(new Item(i, &log), nullptr);
    list.DeleteAll();
    EXPECT_EQ(log, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(list.head, nullptr);
    EXPECT_EQ(list.tail, nullptr);
    EXPECT_EQ(list.count, 0);
    list.DeleteAll();  // empty: calls nothing
    EXPECT_EQ(log.size(), 3u);
}

struct Owned;
// A destructor takes no arguments, so the elements reach their list through this pointer. It must
// be set before the first one is destroyed.
CSListHeader<Owned>* g_owner;
struct Owned : CSListLink<Owned> {
    virtual ~Owned() { g_owner->Remove(this); }  // unlinks itself, as most elements do
};

TEST(TypedList, DeleteAllCopesWithSelfUnlinkingElements) {
    CSListHeader<Owned> list;
    g_owner = &list;
    for (int i = 0; i < 3; ++i)
        list.InsertAfter(new Owned, nullptr);
    // Each destructor calls Remove on the header while DeleteAll is still running. The count must
    // still end at 0, so no element may be subtracted twice.
    list.DeleteAll();
    EXPECT_EQ(list.head, nullptr);
    EXPECT_EQ(list.count, 0);
}

struct Released : CSListLink<Released> {
    int released = 0;
};

}  // namespace

// A specialization has to be declared in a namespace that encloses the primary template, so the
// unnamed namespace is closed around it. It must also come before the DeleteAll below, which would
// otherwise instantiate the general form.
template <>
struct CSListDeleter<Released> {
    // Marks the element and frees nothing, which lets the test keep its elements on the stack and
    // look at them afterwards.
    static void Delete(Released* r) { r->released = 1; }
};

namespace {

TEST(TypedList, DeleteAllUsesTheElementsOwnRelease) {
    Released a, b;
    CSListHeader<Released> list;
    list.InsertAfter(&a, nullptr);
    list.InsertAfter(&b, nullptr);
    list.DeleteAll();
    EXPECT_EQ(a.released + b.released, 2);
    EXPECT_EQ(list.count, 0);
}

// ---------------------------------------------------------------------------
// Plain-record lists

struct Rec {
    // The list calls take the record's address and no offset, so the node has to stay the first
    // member.
    QoSListNode link;
    int value;
};

TEST(PlainList, AddWalkRemove) {
    QoSList list{nullptr, nullptr};
    Rec r[3] = {{{}, 0}, {{}, 1}, {{}, 2}};
    EXPECT_EQ(QoSListCount(&list), 0);
    EXPECT_EQ(QoSListNext(&list, nullptr), nullptr);
    for (Rec& x : r)
        QoSListAdd(&list, &x);
    EXPECT_EQ(QoSListCount(&list), 3);
    EXPECT_EQ(QoSListFirst(&list), &r[0]);
    EXPECT_EQ(QoSListLast(&list), &r[2]);
    EXPECT_EQ(QoSListNext(&list, &r[0]), &r[1]);
    EXPECT_EQ(QoSListPrev(&list, &r[1]), &r[0]);
    EXPECT_EQ(QoSListNext(&list, nullptr), &r[0]);  // a null cursor restarts the walk
    EXPECT_EQ(QoSListPrev(&list, nullptr), &r[2]);
    // This call has no list to restart from, so null gives null, unlike QoSListNext with a null
    // cursor.
    EXPECT_EQ(QoSListNextNode(nullptr), nullptr);
    EXPECT_EQ(QoSListNextNode(&r[2]), nullptr);

    // Move every record to a second list while walking, fetching next first.
    QoSList other{nullptr, nullptr};
    for (void* e = QoSListFirst(&list); e;) {
        // Adding the record to the other list rewrites its node, so a next read after that would
        // no longer lead through the first list.
        void* next = QoSListNext(&list, e);
        QoSListRemove(&list, e);
        QoSListAdd(&other, e);
        e = next;
    }
    EXPECT_EQ(list.head, nullptr);
    EXPECT_EQ(list.tail, nullptr);
    // Counts up with the values 0, 1, 2, so the walk proves the order was kept, and the final 3
    // proves no record was lost.
    int expected = 0;
    for (void* e = QoSListFirst(&other); e; e = QoSListNext(&other, e))
        EXPECT_EQ(static_cast<Rec*>(e)->value, expected++);
    EXPECT_EQ(expected, 3);

    QoSListRemove(&other, &r[1]);  // the middle
    EXPECT_EQ(QoSListNext(&other, &r[0]), &r[2]);
    EXPECT_EQ(QoSListPrev(&other, &r[2]), &r[0]);
    EXPECT_EQ(QoSListCount(&other), 2);
}

}  // namespace
