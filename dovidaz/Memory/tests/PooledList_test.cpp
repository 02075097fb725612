// The engine's pooled list template over nodes of a framework memory pool.
#include "davade/qocore/qolisttemplate.h"

#include "davade/pc/qoreport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

// Node sizes grow with the pointer size: a pointer list node is three
// pointers (24 bytes here).
static_assert(CMList<int*>::kNodeSize == 3 * sizeof(void*));

// Each element holds its own index, so a list of pointers from V can be checked as plain numbers,
// while searches compare the pointers.
int g_values[8] = {0, 1, 2, 3, 4, 5, 6, 7};
int* V(int i) { return &g_values[i]; }

class PooledList : public ::testing::Test {
protected:
    void SetUp() override {
        region = std::malloc(kRegion);
        cursor = reinterpret_cast<uintptr_t>(region);
        ASSERT_TRUE(pool.CarveRegion(&cursor, nullptr, kRegion - 16));
        // The node pool is set per element type and shared by all lists of that type. It has to be
        // reset in TearDown, because it points at a member of this fixture.
        CMList<int*>::SetNodePool(&pool);
    }
    void TearDown() override {
        CMList<int*>::SetNodePool(nullptr);
        CMListBase::SetDefaultNodePool(nullptr);
    }
    // The destructor body runs after TearDown, and the lists local to a test are gone by then, so
    // no node is returned to the pool once the region is freed.
    ~PooledList() override { std::free(region); }

    // Rounds the size up to a multiple of 4 and counts buckets from zero: 8 bytes gives 1, 24
    // gives (24 + 3) / 4 - 1 = 5, and 32 gives 7.
    static int Bucket(int32_t size) { return (size + 3) / 4 - 1; }

    // Values met by walking the iterator until it ends (at most `limit`).
    static std::vector<int> Walk(CMListIterator& it, int limit = 20) {
        std::vector<int> seen;
        // A new iterator already stands on its first node, so the value is read before Next is
        // called. An iterator with no current node has to be caught here, ahead of the do loop.
        if (!it.current)
            return seen;
        do
            seen.push_back(*CMList<int*>::NodeOf(it.current)->value);
        while (it.Next() && int(seen.size()) < limit);
        return seen;
    }

    // Follows the links directly and not through an iterator, so list contents are checked
    // independently of the iterator code. Every value must be non-null.
    static std::vector<int> Values(const CMList<int*>& list) {
        std::vector<int> values;
        for (auto* n = list.Head(); n; n = CMList<int*>::NodeOf(n->next))
            values.push_back(*n->value);
        return values;
    }

    void Fill(CMList<int*>& list, int n) {
        for (int i = 0; i < n; ++i)
            list.AddTail(V(i));
    }

    static constexpr size_t kRegion = 0x10000;
    void* region = nullptr;
    uintptr_t cursor = 0;
    MemoryManager pool{"ListPool"};
};

TEST_F(PooledList, AddTailAndRemoveKeepTheHeaderRight) {
    CMList<int*> list;
    auto* only = list.AddTail(V(1));
    EXPECT_EQ(list.Head(), only);
    EXPECT_EQ(list.Tail(), only);
    EXPECT_EQ(list.Count(), 1);
    // Remove returns the node that followed the removed one, so removing the only node or the tail
    // gives null.
    EXPECT_EQ(list.Remove(only), nullptr);
    EXPECT_EQ(list.head, nullptr);
    EXPECT_EQ(list.tail, nullptr);
    EXPECT_EQ(list.Count(), 0);
    // The node went back to the pool's bucket for the node size.
    EXPECT_EQ(pool.bucketCounts[Bucket(CMList<int*>::kNodeSize)], 1u);

    Fill(list, 3);
    auto* second = CMList<int*>::NodeOf(list.Head()->next);
    EXPECT_EQ(list.Remove(list.Head()), second);
    EXPECT_EQ(list.Remove(list.Tail()), nullptr);
    EXPECT_EQ(Values(list), (std::vector<int>{1}));
    EXPECT_EQ(list.Head()->prev, nullptr);
    EXPECT_EQ(list.Head()->next, nullptr);
}

TEST_F(PooledList, ValueSearches) {
    CMList<int*> list;
    // The searches accept an empty list and return null.
    EXPECT_EQ(list.RemoveValue(V(1)), nullptr);
    EXPECT_EQ(list.GetNextValue(nullptr), nullptr);
    for (int i : {1, 2, 1, 3})
        list.AddTail(V(i));
    // The first of two nodes holding a value goes.
    auto* next = list.RemoveValue(V(1));
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->value, V(2));
    EXPECT_EQ(Values(list), (std::vector<int>{2, 1, 3}));
    EXPECT_EQ(list.RemoveValue(V(7)), nullptr);

    // Null asks for the first value. A null result does not tell the last value from one that is
    // not in the list, since both give it.
    EXPECT_EQ(list.GetNextValue(nullptr), V(2));
    EXPECT_EQ(list.GetNextValue(V(2)), V(1));
    EXPECT_EQ(list.GetNextValue(V(3)), nullptr);  // the last value
    EXPECT_EQ(list.GetNextValue(V(7)), nullptr);  // not in the list

    // Find takes the address of a value, so for a list of pointers it needs a pointer to a
    // pointer.
    int* wanted = V(1);
    ASSERT_NE(list.Find(&wanted), nullptr);
    EXPECT_EQ(list.Find(&wanted)->value, V(1));
    int* missing = V(6);
    EXPECT_EQ(list.Find(&missing), nullptr);
}

TEST_F(PooledList, IteratorsWalkEitherWayAndWrapAsTheirModeSays) {
    CMList<int*> list;
    Fill(list, 3);
    // Direction 0 starts at the head and 1 at the tail. Wrap 0 stops at the far end, wrap 1
    // returns to the starting end for one more node and then stops, and wrap 2 goes round without
    // end, so it needs the limit of 8.
    const struct {
        int32_t direction;
        int32_t wrap;
        std::vector<int> visits;
    } cases[] = {
        {0, 0, {0, 1, 2}},
        {1, 0, {2, 1, 0}},
        {0, 1, {0, 1, 2, 0}},
        {1, 1, {2, 1, 0, 2}},
        {0, 2, {0, 1, 2, 0, 1, 2, 0, 1}},  // never ends: cut at the limit
    };
    for (const auto& c : cases) {
        CMListIterator it(&list, c.direction, c.wrap);
        EXPECT_EQ(Walk(it, 8), c.visits) << c.direction << " " << c.wrap;
    }
    // Prev moves against the direction; Reset starts over.
    CMListIterator it(&list, 0, 0);
    it.Next();
    it.Next();
    // Two steps forward reach the third node, so one step against the direction lands on the
    // second.
    EXPECT_TRUE(it.Prev());
    EXPECT_EQ(it.current, list.Head()->next);
    it.Reset();
    EXPECT_EQ(it.current, list.Head());
}

TEST_F(PooledList, WrapOnceSetsItsFlagOnTheStepBackToTheHead) {
    CMList<int*> list;
    Fill(list, 3);
    CMListIterator it(&list, 0, 1);
    // StepForward advances whatever node pointer it is given and returns whether it found a node.
    // With three nodes, two steps reach the tail and the wrap flag is still clear.
    it.StepForward(&it.current);
    it.StepForward(&it.current);
    EXPECT_EQ(it.flags & CMListIterator::kFlagWrapped, 0u);
    EXPECT_TRUE(it.StepForward(&it.current));  // from the last node: the head
    EXPECT_EQ(it.current, list.Head());
    EXPECT_NE(it.flags & CMListIterator::kFlagWrapped, 0u);
    EXPECT_FALSE(it.StepForward(&it.current));  // then none
    EXPECT_EQ(it.current, nullptr);
    EXPECT_FALSE(it.StepForward(&it.current));  // no current node: nothing written
}

TEST_F(PooledList, CopiedIteratorsWalkOnAsTheOriginal) {
    CMList<int*> list;
    Fill(list, 4);
    CMList<int*> other;
    Fill(other, 2);

    // Mid-walk, wrapping once, already wrapped.
    CMListIterator it(&list, 0, 1);
    // The body is empty because the condition does the work: it steps until the wrap flag appears,
    // leaving the iterator on the head for the second time.
    while (it.Next() && !(it.flags & CMListIterator::kFlagWrapped)) {
    }
    // Built with another list, direction and wrap mode, so each of these fields has to be
    // overwritten by CopyFrom for the checks to hold.
    CMListIterator copy(&other, 1, 2);
    copy.CopyFrom(it);
    EXPECT_EQ(copy.list, &list);
    EXPECT_EQ(copy.direction, 0);
    EXPECT_EQ(copy.wrapMode, 1);
    EXPECT_EQ(Walk(copy), (std::vector<int>{0}));  // the head once more, then the end
    EXPECT_EQ(Walk(it), (std::vector<int>{0}));

    // Right after its current node was removed: both land on the successor.
    CMListIterator walker(&list, 1, 0);
    walker.Next();  // on value 2
    // Walking backward from 3, the iterator is on 2 when that node goes. The copy must take over
    // the pending position as well, so that Next on either iterator lands on 1, the following node
    // in walking direction.
    list.RemoveCurrent(&walker);
    CMListIterator removed(&other);
    removed.CopyFrom(walker);
    ASSERT_TRUE(removed.Next());
    EXPECT_EQ(Walk(removed), (std::vector<int>{1, 0}));
    ASSERT_TRUE(walker.Next());
    EXPECT_EQ(Walk(walker), (std::vector<int>{1, 0}));
}

TEST_F(PooledList, RemovingTheCurrentNodeWhileWalking) {
    const struct {
        int32_t direction;
        int32_t wrap;
        int removeAt;  // value of the node removed when it is current
        std::vector<int> visits;
    } cases[] = {
        {0, 0, 1, {0, 1, 2}},        // lands on the former successor
        {1, 0, 1, {2, 1, 0}},        // backward: on the former predecessor
        {0, 0, 2, {0, 1, 2}},        // the last node: the walk ends
        {0, 2, 2, {0, 1, 2, 0, 1}},  // the last node, always wrapping: the head
        {0, 1, 0, {0, 1, 2, 1}},     // wraps to the new head once
    };
    for (const auto& c : cases) {
        CMList<int*> list;
        Fill(list, 3);
        CMListIterator it(&list, c.direction, c.wrap);
        std::vector<int> seen;
        do {
            int value = *CMList<int*>::NodeOf(it.current)->value;
            seen.push_back(value);
            // The count check limits removal to the full list, so exactly one node goes and the
            // final count is 2.
            if (value == c.removeAt && list.Count() == 3)
                list.RemoveCurrent(&it);
        } while (it.Next() && seen.size() < c.visits.size());
        EXPECT_EQ(seen, c.visits) << c.direction << " " << c.wrap << " " << c.removeAt;
        EXPECT_EQ(list.Count(), 2);
    }
}

TEST_F(PooledList, RemovingTheOnlyNodeOfAWrappingListEndsTheWalk) {
    for (int32_t wrap : {0, 1, 2}) {
        for (int32_t direction : {0, 1}) {
            CMList<int*> list;
            list.AddTail(V(5));
            CMListIterator it(&list, direction, wrap);
            list.RemoveCurrent(&it);
            // After the removal no node is left to wrap to, so Next has to fail in each mode and
            // leave the current pointer null.
            EXPECT_FALSE(it.Next()) << wrap;
            EXPECT_EQ(it.current, nullptr);
            EXPECT_EQ(list.Count(), 0);
        }
    }
}

TEST_F(PooledList, EveryNodeCanBeRemovedOnTheWay) {
    CMList<int*> list;
    Fill(list, 6);
    CMListIterator it(&list);
    int removed = 0;
    do {
        if (*CMList<int*>::NodeOf(it.current)->value % 2 == 0) {
            // Removal through the iterator records where to go on, so the Next in the loop
            // condition works even though the current node has been released. Values 0, 2 and 4 go
            // this way.
            list.RemoveCurrent(&it);
            removed++;
        }
    } while (it.Next());
    EXPECT_EQ(removed, 3);
    EXPECT_EQ(Values(list), (std::vector<int>{1, 3, 5}));

    // An owner unlinking the node itself prepares the iterator first; Prev
    // then takes the saved predecessor.
    CMListIterator own(&list);
    own.Next();
    // Must run before the node is unlinked, because the neighbours are saved from it. The current
    // pointer stays unchanged, which lets the next line name the node; after that it may be used
    // just to move on. Here 3 is removed from 1 3 5 and Prev reaches 1.
    own.PrepareRemove();
    list.Remove(CMList<int*>::NodeOf(own.current));
    EXPECT_TRUE(own.Prev());
    EXPECT_EQ(*CMList<int*>::NodeOf(own.current)->value, 1);
}

// Polymorphic values owned by a list.
int g_deleted = 0;
// The virtual destructor makes deletion through a Shape pointer valid for a Box, and each object
// deleted raises the count by exactly one.
struct Shape {
    virtual ~Shape() { g_deleted++; }
};
struct Box : Shape {
    int side = 2;
};

TEST_F(PooledList, DeleteOperationsReleaseTheValues) {
    // The pool set by the fixture is for int* lists and does not carry over to this element type,
    // so the test sets it here and resets it itself.
    CMList<Shape*>::SetNodePool(&pool);
    g_deleted = 0;
    {
        CMList<Shape*> list;
        list.AddTail(new Box);
        list.AddTail(nullptr);
        auto* third = list.AddTail(new Shape);
        list.AddTail(new Box);
        list.RemoveAndDelete(third);
        EXPECT_EQ(g_deleted, 1);
        // Two Box objects are left together with a null value, which is skipped: the count goes
        // from 1 to 3.
        list.ClearAndDelete();
        EXPECT_EQ(g_deleted, 3);
        EXPECT_EQ(list.Count(), 0);
        list.AddTail(nullptr);  // the destructor frees nodes only
    }
    EXPECT_EQ(g_deleted, 3);
    CMList<Shape*>::SetNodePool(nullptr);
}

struct Pair {
    int32_t a, b;
    // Gives the list a member-by-member comparison, so a value built separately from the stored
    // one can be matched.
    bool operator==(const Pair&) const = default;
};

TEST_F(PooledList, EmbeddedValuesUseTheDefaultPoolWhenTheirsIsUnset) {
    // No pool is set for Pair lists, so their nodes come from this default. The value sits in the
    // node itself: two links plus 8 bytes, and both nodes return to the bucket for that size on
    // Clear.
    CMListBase::SetDefaultNodePool(&pool);
    static_assert(CMList<Pair>::kNodeSize == 2 * sizeof(void*) + 8);
    CMList<Pair> list;
    list.AddTail({1, 2});
    list.AddTail({3, 4});
    Pair wanted{3, 4};
    EXPECT_NE(list.Find(&wanted), nullptr);
    EXPECT_EQ(list.GetNextValue(Pair{1, 2}), (Pair{3, 4}));
    list.Clear();
    EXPECT_EQ(pool.bucketCounts[Bucket(CMList<Pair>::kNodeSize)], 2u);
}

TEST_F(PooledList, AnExhaustedPoolAddsNothing) {
    QoSetWarningHook([](const char*) {});
    CMList<int*> list;
    int added = 0;
    // AddTail returns null once the pool has no room, which ends the loop; 65520 bytes hold at
    // most 2730 nodes of 24 bytes. The checks below require the failed call to leave the count and
    // the tail link as they were.
    while (list.AddTail(V(0)))
        added++;
    QoSetWarningHook(nullptr);
    EXPECT_EQ(list.Count(), added);
    EXPECT_EQ(list.Tail()->next, nullptr);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
}

TEST_F(PooledList, IndexedListSwitchesBetweenArrayAndList) {
    CMIndexedList<int*> list;
    EXPECT_EQ(list.GetAt(0), nullptr);  // empty: no array
    list.InsertAfter(V(1), nullptr);
    ASSERT_TRUE(list.ToArray());
    EXPECT_TRUE(list.IsArray());
    // The nodes are given up when the array is built, so node pointers obtained earlier must not
    // be used after a switch to array form.
    EXPECT_EQ(list.list.head, nullptr);
    list.Clear();  // an array of one pointer is 8 bytes
    EXPECT_FALSE(list.IsArray());
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(pool.bucketCounts[Bucket(8)], 1u);

    auto* n3 = list.InsertAfter(V(3), nullptr);
    list.InsertAfter(V(1), nullptr);
    // A null position appends, while a node position inserts right behind it, which turns 3 1 into
    // 3 4 1.
    list.InsertAfter(V(4), n3);  // 3 4 1
    // An indexed read switches to array form by itself; the searches and the range loop below then
    // work on the array.
    EXPECT_EQ(*list.GetAt(1), V(4));
    EXPECT_TRUE(list.IsArray());
    EXPECT_EQ(list.GetNextValue(nullptr), V(3));
    EXPECT_EQ(list.GetNextValue(V(4)), V(1));
    EXPECT_EQ(list.GetNextValue(V(1)), nullptr);
    EXPECT_EQ(list.GetNextValue(V(7)), nullptr);
    std::vector<int*> seen;
    for (int* v : list)
        seen.push_back(v);
    EXPECT_EQ(seen, (std::vector<int*>{V(3), V(4), V(1)}));

    // An edit goes back to list form, in the same order.
    auto* found = list.Find(V(4));
    EXPECT_FALSE(list.IsArray());
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(list.GetNextValue(V(4)), V(1));
    seen.clear();
    for (int* v : list)
        seen.push_back(v);
    EXPECT_EQ(seen, (std::vector<int*>{V(3), V(4), V(1)}));
    list.Remove(found);
    EXPECT_EQ(list.Count(), 2);

    CMIndexedList<int*> copy;
    copy.InsertAfter(V(7), nullptr);
    list.GetAt(0);  // the source may be an array
    // Assign replaces the 7 already held, and assigning the list to itself keeps its contents. The
    // copy is then 3 1, and inserting 3 1 behind its first node gives 3 3 1 1; the result is the
    // first node inserted.
    copy.Assign(list);
    copy.Assign(copy);
    auto* first = copy.InsertListAfter(list, copy.Find(V(3)));  // 3 3 1 1
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->value, V(3));
    seen.clear();
    for (int* v : copy)
        seen.push_back(v);
    EXPECT_EQ(seen, (std::vector<int*>{V(3), V(3), V(1), V(1)}));
}

TEST_F(PooledList, IndexedListDeletesItsValuesInEitherForm) {
    CMList<Shape*>::SetNodePool(&pool);
    g_deleted = 0;
    CMIndexedList<Shape*> list;
    Shape* kept = new Box;
    list.InsertAfter(kept, nullptr);
    list.InsertAfter(new Box, nullptr);
    list.InsertAfter(nullptr, nullptr);
    // Finds the node by its value, releases the node and deletes the object, leaving a Box and a
    // null.
    list.DeleteValue(kept);
    EXPECT_EQ(g_deleted, 1);
    EXPECT_EQ(list.Count(), 2);
    // Called for its side effect: it puts the list into array form, so ClearAndDelete has to
    // delete from the array and skip the null there.
    list.GetAt(0);
    list.ClearAndDelete();
    EXPECT_EQ(g_deleted, 2);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_FALSE(list.IsArray());
    CMList<Shape*>::SetNodePool(nullptr);
}

TEST_F(PooledList, PackedListThreePackedPlusAnAddIsFourLinkedInOrder) {
    CMPackedList<int*> list;
    // Packing an empty list reports success but leaves it unpacked, so the result alone does not
    // tell that an array exists.
    EXPECT_TRUE(list.Pack());  // empty: left unchanged
    EXPECT_FALSE(list.IsPacked());
    EXPECT_EQ(list.ElementAt(0), nullptr);
    for (int i = 0; i < 3; ++i)
        list.AddTail(V(i));
    EXPECT_EQ(list.ElementAt(2), V(2));  // indexed reads pack
    EXPECT_TRUE(list.IsPacked());
    EXPECT_EQ(list.ElementAt(3), nullptr);
    EXPECT_EQ(list.ElementAt(-1), nullptr);
    // An add needs links, so the packed list is unpacked first and the new node goes behind the
    // three restored ones.
    list.AddTail(V(5));
    EXPECT_FALSE(list.IsPacked());
    std::vector<int*> seen;
    for (auto* n = list.list.head; n; n = n->next)
        seen.push_back(CMList<int*>::NodeOf(n)->value);
    EXPECT_EQ(seen, (std::vector<int*>{V(0), V(1), V(2), V(5)}));
    EXPECT_EQ(list.list.tail, list.Find(V(5)));
    // Packed again for the next indexed read; the array is count pointers.
    const uint32_t freeBefore = pool.bucketCounts[Bucket(4 * sizeof(int*))];
    EXPECT_EQ(list.ElementAt(3), V(5));
    EXPECT_TRUE(list.Unpack());
    EXPECT_EQ(pool.bucketCounts[Bucket(4 * sizeof(int*))], freeBefore + 1);
    // Copies read the source in either form; after a given node.
    CMPackedList<int*> copy;
    copy.AddTail(V(7));
    list.Pack();
    // The source is packed at this point and its four values go in behind the node holding 7, so
    // the copy reads 7 0 1 2 5 and index 4 is the source's last value.
    auto* first = copy.CopyFrom(list, copy.Find(V(7)));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(copy.Count(), 5);
    EXPECT_EQ(copy.ElementAt(0), V(7));
    EXPECT_EQ(copy.ElementAt(1), V(0));
    EXPECT_EQ(copy.ElementAt(4), V(5));
}

TEST_F(PooledList, PointerListAddAfterCopyAndDelete) {
    CMList<int*> list;
    auto* n1 = list.AddTail(V(1));
    list.AddAfter(V(2), n1);
    // A null position means the tail here. The list grows from 1 2 to 1 2 3, and the next call
    // puts 0 directly behind the first node.
    list.AddAfter(V(3), nullptr);  // at the tail
    list.AddAfter(V(0), n1);       // 1 0 2 3
    EXPECT_EQ(Values(list), (std::vector<int>{1, 0, 2, 3}));
    CMList<int*> copy;
    copy.AddTail(V(7));
    // With a null position the copies are appended and the first new node is returned. Copying a
    // list into itself is refused with null.
    auto* first = copy.CopyFrom(list, nullptr);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(*first->value, 1);
    EXPECT_EQ(Values(copy), (std::vector<int>{7, 1, 0, 2, 3}));
    EXPECT_EQ(copy.CopyFrom(copy, nullptr), nullptr);  // not into itself
    // Removing the only node leaves an empty header.
    CMList<int*> one;
    one.Remove(one.AddTail(V(4)));
    EXPECT_EQ(one.head, nullptr);
    EXPECT_EQ(one.tail, nullptr);
    EXPECT_EQ(one.count, 0);

    CMList<Shape*>::SetNodePool(&pool);
    g_deleted = 0;
    CMList<Shape*> shapes;
    shapes.DeleteAll();  // empty: only the fields
    EXPECT_EQ(shapes.count, 0);
    auto* b = shapes.AddTail(new Box);
    shapes.AddTail(new Box);
    // Releases the node and its object together, so `b` must not be used afterwards; the second
    // Box is left for DeleteAll.
    shapes.DeleteElement(b);
    EXPECT_EQ(g_deleted, 1);
    shapes.DeleteAll();
    EXPECT_EQ(g_deleted, 2);
    EXPECT_EQ(shapes.head, nullptr);
    CMList<Shape*>::SetNodePool(nullptr);
}

}  // namespace
