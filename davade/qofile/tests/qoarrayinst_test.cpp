#include "davade/qofile/qoarrayinst.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Fills an inner array with n words from the C heap.
void FillInner(QoArray<uint32_t>& a, uint32_t n) {
    ASSERT_TRUE(a.Resize(n, n));
    for (uint32_t i = 0; i < n; ++i)
        a[i] = i * 3 + 1;
}

TEST(QoArrayInst, GettingAnElementGrowsTheArray) {
    QoArray<QoArrayElem48> a;
    EXPECT_EQ(QoArray48Get(&a, 0), nullptr);  // no storage yet
    ASSERT_TRUE(QoArray48Resize(&a, 2, 4));
    EXPECT_EQ(a.count, 2u);
    EXPECT_EQ(a.capacity, 4u);
    QoArrayElem48* e = QoArray48Get(&a, 10);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e, a.data + 10);
    EXPECT_EQ(a.count, 11u);
    EXPECT_EQ(a.capacity, 22u);
    EXPECT_EQ(e->arrays[2].count, 0u);  // constructed empty
    EXPECT_EQ(e->arrays[2].allocator, &g_qoDefaultAllocator);
    ASSERT_TRUE(QoArray48Reserve(&a, 30));
    EXPECT_EQ(a.count, 31u);
    EXPECT_EQ(a.capacity, 62u);
    ASSERT_TRUE(QoArray48Resize(&a, 3, 0));  // the capacity is raised to the count
    EXPECT_EQ(a.capacity, 3u);
    QoArray48Release(&a);
    EXPECT_EQ(a.data, nullptr);
}

// Resizing moves what the kept elements own and releases the dropped ones:
// the sanitiser's leak check and double-free check watch the rest.
TEST(QoArrayInst, ResizingMovesOwnedDataAndReleasesTheDropped) {
    QoArray<QoArrayElem20> a20;
    ASSERT_TRUE(QoArray20Resize(&a20, 3, 3));
    for (uint32_t i = 0; i < 3; ++i) {
        a20[i].word = 100 + i;
        FillInner(a20[i].array, i + 2);
    }
    const uint32_t* inner = a20[1].array.data;
    ASSERT_TRUE(QoArray20Resize(&a20, 2, 16));  // new storage, one dropped
    EXPECT_EQ(a20.count, 2u);
    EXPECT_EQ(a20[1].word, 101u);
    EXPECT_EQ(a20[1].array.data, inner);
    EXPECT_EQ(a20[1].array[2], 7u);
    ASSERT_TRUE(QoArray20Resize(&a20, 1, 16));  // same storage, one dropped
    EXPECT_EQ(a20.count, 1u);
    EXPECT_NE(QoArray20Get(&a20, 5), nullptr);
    EXPECT_EQ(a20[5].array.data, nullptr);
    QoArray20Release(&a20);

    QoArray<QoArrayElem52> a52;
    ASSERT_TRUE(QoArray52Reserve(&a52, 1));
    for (auto& inner52 : a52[1].arrays)
        FillInner(inner52, 5);
    a52[1].word = 9;
    ASSERT_TRUE(QoArray52Resize(&a52, 40, 40));
    EXPECT_EQ(a52[1].word, 9u);
    EXPECT_EQ(a52[1].arrays[2][4], 13u);
    QoArray52Release(&a52);
    EXPECT_EQ(a52.count, 0u);
}

int g_hooksRun = 0;
int g_contentsReleased = 0;
int g_objectsDestroyed = 0;

void RunHook(void* data) {
    ++g_hooksRun;
    std::free(data);
}

struct TestObject final : QoOwnedObject {
    void* contents = std::malloc(32);
    void ReleaseContents(const QoAllocator*) override {
        ++g_contentsReleased;
        std::free(contents);
        contents = nullptr;
    }
    ~TestObject() override { ++g_objectsDestroyed; }
};

TEST(QoArrayInst, ReleasingFreesBuffersRunsHooksAndEndsObjects) {
    g_hooksRun = g_contentsReleased = g_objectsDestroyed = 0;
    QoArray<QoArrayElem164> d;
    QoArray<QoArrayElem172> e;
    QoArray<QoArrayElem188> f;
    ASSERT_TRUE(d.Resize(2, 2));
    ASSERT_TRUE(e.Resize(1, 1));
    ASSERT_TRUE(f.Resize(3, 3));
    d[0].first = {&g_qoDefaultAllocator, std::malloc(16)};
    d[1].second = {RunHook, std::malloc(16)};
    e[0].first = {&g_qoDefaultAllocator, std::malloc(16)};
    e[0].second = {RunHook, nullptr};
    for (uint32_t i = 0; i < 2; ++i) {
        void* block = std::malloc(sizeof(TestObject));
        f[i].owned = {&g_qoDefaultAllocator, new (block) TestObject};
    }
    // Growing f moves the owned objects; nothing is released twice.
    ASSERT_TRUE(f.Resize(3, 10));
    QoArray164Release(&d);
    QoArray172Release(&e);
    QoArray188Release(&f);
    EXPECT_EQ(g_hooksRun, 2);
    EXPECT_EQ(g_contentsReleased, 2);
    EXPECT_EQ(g_objectsDestroyed, 2);
    EXPECT_EQ(f.data, nullptr);
}

}  // namespace
