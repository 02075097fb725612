// The heap sift-down and heapsort, the camera-distance keys and the
// descending depth sort.
#include "davade/qo3d/qosort.h"
#include "davade/qo3d/qodevicelayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

// The sorts move the pointers and leave the keys where they are, so reading the keys through the
// pointers gives the sorted sequence.
std::vector<int32_t> SortTestKeys(void* const* array, int32_t n) {
    std::vector<int32_t> out;
    for (int32_t i = 0; i < n; ++i)
        out.push_back(*static_cast<const int32_t*>(array[i]));
    return out;
}

// Indices count from 1, so the children of element i are 2i and 2i + 1. For i = 1 and n = 4 the
// key 1 changes places with the 9 of element 2 and then with the 9 of element 4, giving 9, 9, 7,
// 1. With n = 3 element 4 is outside the heap and the 1 stops at element 2.
TEST(HeapSort, SiftDownCases) {
    int32_t keys[] = {1, 9, 7, 9};
    void* heap[] = {&keys[0], &keys[1], &keys[2], &keys[3]};
    const struct {
        int32_t i, n;
        std::vector<int32_t> after;
    } cases[] = {
        {1, 1, {1, 9, 7, 9}},  // a heap of one element
        {3, 4, {1, 9, 7, 9}},  // i beyond n / 2
        {0, 4, {1, 9, 7, 9}},  // no element 0
        {2, 4, {1, 9, 7, 9}},  // a parent equal to its larger child stays
        {1, 3, {9, 1, 7, 9}},  // the larger child rises
        {1, 4, {9, 9, 7, 1}},  // down to the leaf
    };
    for (const auto& c : cases) {
        void* a[4];
        // The sift reorders its array in place, so each case starts from a fresh copy of the
        // pointers. All four are compared afterwards, which also shows that elements beyond n stay
        // put.
        std::copy(std::begin(heap), std::end(heap), a);
        QoHeapSiftDown(a, c.i, c.n);
        EXPECT_EQ(SortTestKeys(a, 4), c.after) << c.i << " of " << c.n;
    }
    // Of two equal children the left one rises.
    int32_t equal[] = {0, 5, 5};
    void* e[] = {&equal[0], &equal[1], &equal[2]};
    QoHeapSiftDown(e, 1, 3);
    EXPECT_EQ(e[0], &equal[1]);
    EXPECT_EQ(e[1], &equal[0]);
}

TEST(HeapSort, SortsAscending) {
    int32_t keys[] = {5, 3, 5, 1};
    void* a[] = {&keys[0], &keys[1], &keys[2], &keys[3]};
    QoHeapSort(a, 4);
    EXPECT_EQ(SortTestKeys(a, 4), (std::vector<int32_t>{1, 3, 5, 5}));
    QoHeapSort(a, 1);
    QoHeapSort(nullptr, 4);

    std::mt19937 random(7);
    std::vector<int32_t> many(1000);
    for (int32_t& k : many)
        k = int32_t(random() % 200) - 100;
    std::vector<void*> pointers;
    for (int32_t& k : many)
        pointers.push_back(&k);
    QoHeapSort(pointers.data(), int32_t(pointers.size()));
    // The expected order comes from a copy, because the pointers lead into many and sorting that
    // would change what they read.
    std::vector<int32_t> sorted = many;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(SortTestKeys(pointers.data(), int32_t(pointers.size())), sorted);
}

// The class outweighs the order: class 1 with -5 gives 131072 - 5 = 131067 and follows class 0
// with 300, and class 2 comes last even with -32768. Within class 0 the signed order decides, -7
// before 0 before 300.
TEST(HeapSort, KeyedOrdersByClassThenOrderAndCarriesTheValue) {
    const QoHeapClassKey records[] = {
        {1, 0, -5}, {0, 0, 300}, {0, 0, -7}, {2, 0, -32768}, {0, 0, 0}};
    QoHeapKeyedEntry a[5];
    for (uint32_t i = 0; i < 5; ++i)
        a[i] = {&records[i], 100 + i};
    EXPECT_EQ(QoHeapClassKeyOf(&records[0]), (1 << 17) - 5);
    QoHeapSortKeyed(a, 5);
    const uint32_t order[] = {102, 104, 101, 100, 103};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(a[i].value, order[i]) << i;
        EXPECT_EQ(a[i].record, &records[order[i] - 100]);
    }
}

class DepthSort : public ::testing::Test {
protected:
    void SetUp() override { QoDeviceLayerResetForTests(); }
    void TearDown() override { QoDeviceLayerResetForTests(); }
    static void CameraAt(float x, float y, float z) { QoRndrView.cameraPosition = {x, y, z, 1.0f}; }
};

TEST_F(DepthSort, KeysAreSquaredDistancesWithTheirRange) {
    CameraAt(1, 2, 3);
    // Six elements: the four-at-a-time part and a remainder of two.
    std::vector<QoDepthSortElement> e = {{{1, 2, 3}, -1}, {{4, 2, 3}, -1}, {{1, 0, 3}, -1},
                                         {{1, 2, 4}, -1}, {{0, 0, 0}, -1}, {{11, 2, 3}, -1}};
    std::vector<QoDepthSortEntry> s = {{5, 0, 1}, {4, 0, 2}, {3, 0, 3},
                                       {2, 0, 4}, {1, 0, 5}, {0, 0, 6}};
    float nearest = -1, farthest = -1;
    EXPECT_EQ(QoDepthSortKeys(e.data(), s.data(), 6, &nearest, &farthest), 1);
    // The offset (3, 0, 0) gives 9 and the origin gives 1 + 4 + 9 = 14. The entries name the
    // elements backwards, so entry 0 has index 5 and gets 100. The keys stay squared while the
    // range is in plain distances: 100 becomes 10.
    const float d[] = {0, 9, 4, 1, 14, 100};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(e[size_t(i)].key, d[i]) << i;
        EXPECT_EQ(s[size_t(i)].key, d[5 - i]) << i;
        EXPECT_EQ(s[size_t(i)].spare, uint32_t(i + 1));
    }
    EXPECT_EQ(nearest, 0.0f);
    EXPECT_EQ(farthest, 10.0f);
}

TEST_F(DepthSort, EmptyAndAtTheCamera) {
    CameraAt(5, 5, 5);
    float nearest = -1, farthest = -1;
    EXPECT_EQ(QoDepthSortKeys(nullptr, nullptr, 0, &nearest, &farthest), 1);
    // With no elements the nearest distance is the root of the largest float and the farthest is
    // 0, so an empty range has nearest above farthest.
    EXPECT_EQ(nearest, std::sqrt(3.4028235e38f));
    EXPECT_EQ(farthest, 0.0f);
    QoDepthSortElement at[1] = {{{5, 5, 5}, 9}};
    QoDepthSortEntry entry[1] = {{0, 9, 0}};
    EXPECT_EQ(QoDepthSortKeys(at, entry, 1, &nearest, &farthest), 1);
    EXPECT_EQ(nearest, 0.0f);
    EXPECT_EQ(farthest, 0.0f);
    EXPECT_EQ(entry[0].key, 0.0f);
    entry[0].index = 7;  // no such element
    EXPECT_EQ(QoDepthSortKeys(at, entry, 1, &nearest, &farthest), 1);
    EXPECT_EQ(entry[0].key, 0.0f);
}

std::vector<float> DepthSortKeysOf(const std::vector<QoDepthSortEntry>& s) {
    std::vector<float> out;
    for (const QoDepthSortEntry& e : s)
        out.push_back(e.key);
    return out;
}

// Both first and last belong to the range: 1 to 2 in 1, 2, 3, 4 exchanges the 2 and the 3 and
// leaves both ends alone.
TEST_F(DepthSort, DescendingCases) {
    const struct {
        std::vector<float> keys;
        int32_t first, last;
        std::vector<float> after;
    } cases[] = {
        {{1, 5, 3, 5, 2}, 0, 4, {5, 5, 3, 2, 1}},
        {{9, 7, 4, 4, 1}, 0, 4, {9, 7, 4, 4, 1}},  // already descending
        {{1, 2, 3}, 1, 1, {1, 2, 3}},              // first = last
        {{1, 2, 3, 4}, 1, 2, {1, 3, 2, 4}},        // only the range
        {{1, 2}, 1, 0, {1, 2}},                    // an empty range
        {{2, 2, 2, 2, 2, 2, 2}, 0, 6, {2, 2, 2, 2, 2, 2, 2}},
    };
    for (const auto& c : cases) {
        std::vector<QoDepthSortEntry> s;
        for (size_t i = 0; i < c.keys.size(); ++i)
            s.push_back({int32_t(i), c.keys[i], uint32_t(i) * 10});
        EXPECT_EQ(QoDepthSortDescending(s.data(), nullptr, c.first, c.last), 1);
        EXPECT_EQ(DepthSortKeysOf(s), c.after);
        for (const QoDepthSortEntry& e : s)
            EXPECT_EQ(e.spare, uint32_t(e.index) * 10) << "entries move whole";
    }
}

TEST_F(DepthSort, LargeArraysOfEqualAndRandomKeys) {
    std::mt19937 random(3);
    // One distinct key makes all entries equal, three give long runs of equals, and a million
    // leaves mostly different ones. These values are below 2^24, so a float holds them exactly.
    for (const int32_t distinct : {1, 3, 1000000}) {
        std::vector<QoDepthSortEntry> s(100000);
        for (size_t i = 0; i < s.size(); ++i)
            s[i] = {int32_t(i), float(random() % uint32_t(distinct)), uint32_t(i)};
        std::vector<float> want = DepthSortKeysOf(s);
        std::sort(want.begin(), want.end(), std::greater<float>());
        QoDepthSortDescending(s.data(), nullptr, 0, int32_t(s.size()) - 1);
        EXPECT_EQ(DepthSortKeysOf(s), want) << distinct;
        // There are as many entries as slots, so a full set of marks means that every index
        // survived exactly once.
        std::vector<bool> seen(s.size());
        for (const QoDepthSortEntry& e : s)
            seen[size_t(e.index)] = true;
        EXPECT_EQ(std::count(seen.begin(), seen.end(), true), int64_t(s.size()));
    }
}

}  // namespace
