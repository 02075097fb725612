// The render-data release order and discipline, and the element-array visit.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "davade/qo3d/qoscenerenderdata.h"
#include "davade/qofile/qoarrayinst.h"

namespace {

// What happened, in order: "c<n>" contents, "d<n>" destroy, "f<n>" a free of
// an owned object, "f" a free of anything else.
std::vector<std::string> g_rdLog;
// Counts each call of RdFree, also those that leave no entry in the log.
int32_t g_rdFrees = 0;

// The base comes first, so a pointer to it is also the address of the whole object. The callbacks
// cast it back to reach the id, and RdFree compares it with the block it is given.
struct RdObject {
    QoSceneOwned base;
    int32_t id;
};

void RdContents(QoSceneOwned* o, const QoAllocator*) {
    g_rdLog.push_back("c" + std::to_string(reinterpret_cast<RdObject*>(o)->id));
}
void RdDestroy(QoSceneOwned* o) {
    g_rdLog.push_back("d" + std::to_string(reinterpret_cast<RdObject*>(o)->id));
}
// The array type carries no id, so its entry is fixed. No contents callback is set for it, and
// "d3" is its only trace in the log.
void RdDestroyArray(QoSceneOwnedArray*) { g_rdLog.push_back("d3"); }

// The owned objects made so far; RdFree finds the id of a block here by its address.
std::vector<RdObject*> g_rdObjects;
void* RdAlloc(uint32_t size, uint32_t) { return std::calloc(1, size); }
void RdFree(void* p) {
    // Freeing a block that is not an owned object changes this count only and adds nothing to the
    // log.
    ++g_rdFrees;
    // The search compares addresses and reads the id, so it has to come before the block is freed.
    for (RdObject* o : g_rdObjects)
        if (o == p) {
            g_rdLog.push_back("f" + std::to_string(o->id));
            break;
        }
    std::free(p);
}

RdObject* RdMake(int32_t id) {
    // Taken from the C heap directly, which matches the std::free at the end of RdFree and in the
    // bump test.
    auto* o = static_cast<RdObject*>(std::calloc(1, sizeof(RdObject)));
    o->base = {RdContents, RdDestroy};
    o->id = id;
    g_rdObjects.push_back(o);
    return o;
}

// A record with every member set; `heap` allocates the plain blocks.
void RdFill(QoSceneRenderData& d, const QoAllocator* heap) {
    d.object1 = &RdMake(1)->base;
    d.object2 = &RdMake(2)->base;
    d.object3 = static_cast<QoSceneOwnedArray*>(std::calloc(1, sizeof(QoSceneOwnedArray)));
    // Constructed in place in a calloc block, so that the release can return it as plain memory
    // instead of with delete.
    new (d.object3) QoSceneOwnedArray();
    d.object3->destroy = RdDestroyArray;
    d.object3->contents.Init(heap, 8, 8);
    d.items1.Init(heap, 2, 2);
    // Ids of list items have two digits, the list and then the position: 12 is the second item of
    // the first list.
    d.items1.data[0] = &RdMake(11)->base;
    d.items1.data[1] = &RdMake(12)->base;
    d.object4 = &RdMake(4)->base;
    d.object5 = &RdMake(5)->base;
    d.items2.Init(heap, 1, 1);
    d.items2.data[0] = &RdMake(21)->base;
    d.object6 = &RdMake(6)->base;
    d.buffer1 = std::malloc(4);
    d.buffer2 = std::malloc(4);
    d.buffer3 = std::malloc(4);
    for (QoArray<uint8_t>& a : d.containers)
        a.Init(heap, 3, 4);
    for (QoArray<uint8_t>& a : d.arrays)
        a.Init(heap, 1, 1);
    for (QoArray<uint8_t>& a : d.moreContainers)
        a.Init(heap, 2, 2);
}

void RdExpectEmpty(const QoSceneRenderData& d) {
    EXPECT_EQ(d.object1, nullptr);
    EXPECT_EQ(d.object2, nullptr);
    EXPECT_EQ(d.object3, nullptr);
    EXPECT_EQ(d.object4, nullptr);
    EXPECT_EQ(d.object5, nullptr);
    EXPECT_EQ(d.object6, nullptr);
    EXPECT_EQ(d.items1.data, nullptr);
    EXPECT_EQ(d.items2.count, 0u);
    EXPECT_EQ(d.buffer1, nullptr);
    EXPECT_EQ(d.buffer2, nullptr);
    EXPECT_EQ(d.buffer3, nullptr);
    for (const QoArray<uint8_t>& a : d.containers)
        EXPECT_TRUE(!a.data && !a.count && !a.capacity);
    for (const QoArray<uint8_t>& a : d.arrays)
        EXPECT_TRUE(!a.data && !a.count && !a.capacity);
    for (const QoArray<uint8_t>& a : d.moreContainers)
        EXPECT_TRUE(!a.data && !a.count && !a.capacity);
}

class SceneRenderData : public ::testing::Test {
protected:
    void SetUp() override {
        // The object list is emptied too, since a later block could get the address of an object
        // freed in an earlier test and be logged under its id.
        g_rdLog.clear();
        g_rdFrees = 0;
        g_rdObjects.clear();
    }
};

TEST_F(SceneRenderData, ReleasesInOrderThroughTheDescriptorOnce) {
    const QoAllocator heap = QoAllocatorCallbacks(RdAlloc, RdFree);
    QoSceneRenderData d;
    RdFill(d, &heap);
    QoSceneRenderDataRelease(&d, &heap);
    const std::vector<std::string> order = {
        "c1", "d1", "f1", "c2", "d2", "f2", "d3",  "c11", "d11", "f11", "c12", "d12", "f12",
        "c4", "d4", "f4", "c5", "d5", "f5", "c21", "d21", "f21", "c6",  "d6",  "f6"};
    // An owned object goes through contents, destroy and free before the next one is touched. The
    // lists are released between the single objects, in the place the expected order gives them.
    EXPECT_EQ(g_rdLog, order);
    // Five objects, the third, three items, two lists, three buffers, the
    // third's array and eleven arrays and containers.
    EXPECT_EQ(g_rdFrees, 5 + 1 + 3 + 2 + 3 + 1 + 11);
    RdExpectEmpty(d);
    // RdFree would count a null pointer as well, so an unchanged count shows that the second
    // release does not call it at all.
    const int32_t frees = g_rdFrees;
    g_rdLog.clear();
    QoSceneRenderDataRelease(&d, &heap);
    EXPECT_TRUE(g_rdLog.empty());
    EXPECT_EQ(g_rdFrees, frees);
}

TEST_F(SceneRenderData, ABumpDescriptorClearsButFreesNothing) {
    const QoAllocator heap = QoAllocatorCallbacks(RdAlloc, RdFree);
    QoSceneRenderData d;
    RdFill(d, &heap);
    // Keep what the bump release will forget, to give it back here.
    std::vector<void*> blocks = {d.object1,        d.object2,        d.object4,
                                 d.object5,        d.object6,        d.items1.data[0],
                                 d.items1.data[1], d.items2.data[0], d.object3->contents.data,
                                 d.object3,        d.items1.data,    d.items2.data,
                                 d.buffer1,        d.buffer2,        d.buffer3};
    // The groups have become plain pointers and lost their lengths, so 5, 4 and 2 are written out
    // in the inner loop and must follow the record when its arrays change.
    for (QoArray<uint8_t>* group : {d.containers, d.arrays, d.moreContainers})
        for (int i = 0; i < (group == d.arrays ? 5 : group == d.containers ? 4 : 2); ++i)
            blocks.push_back(group[i].data);
    // Nothing is allocated from this arena. It only serves as a descriptor whose free does
    // nothing, so any start and limit will do.
    uintptr_t cursor = 0;
    const QoAllocator bump = QoAllocatorArena(&cursor, UINTPTR_MAX);
    QoSceneRenderDataRelease(&d, &bump);
    EXPECT_EQ(g_rdFrees, 0);
    // That makes 10 + 1 + 6 = 17 entries: the 25 of the release through the heap without its eight
    // "f" entries.
    EXPECT_EQ(g_rdLog.size(), 5u * 2 + 1 + 3 * 2);  // contents and destroys still run
    RdExpectEmpty(d);
    // The callbacks only write to the log, so each block is still alive here and is freed exactly
    // once.
    for (void* p : blocks)
        std::free(p);
    // A null record is accepted and left alone.
    QoSceneRenderDataRelease(nullptr, &bump);
}

// A serialiser answering a fixed pair of bits, reading `count` elements.
struct RdSerialiser {
    QoSerialiser base;
    // Bit 0 says the step supplies a new block and count, bit 1 asks for a visit to the elements'
    // arrays.
    uint32_t answer;
    uint32_t count;
    std::vector<std::string> log;
};

uint32_t RdStep(QoSerialiser* s, void**, uint32_t* count) {
    auto* r = reinterpret_cast<RdSerialiser*>(s);
    // Without bit 0 the count stays as the caller passed it, so the array keeps its size.
    if (r->answer & 1)
        *count = r->count;
    return r->answer;
}
void RdRegister(QoSerialiser* s, void*, uint32_t count) {
    reinterpret_cast<RdSerialiser*>(s)->log.push_back("block " + std::to_string(count));
}
// One function for each visit slot. The number in the log shows which slot was called, and the
// count after it shows for which array.
template <int K>
void RdVisit(QoSerialiser* s, QoArray<uint32_t>* a) {
    reinterpret_cast<RdSerialiser*>(s)->log.push_back(std::to_string(K) + ":" +
                                                      std::to_string(a->count));
}

TEST_F(SceneRenderData, ElementArrayVisitsFollowTheAnswer) {
    QoArray<QoArrayElem48> array;
    ASSERT_TRUE(QoArray48Resize(&array, 2, 5));
    // The last array of the last element gets 7 entries, so "2:7" has to be the final visit of the
    // case with answer 2.
    array.data[1].arrays[2].Init(array.allocator, 7, 7);
    // Reading a block points the array at the serialiser's descriptor, so the original one is kept
    // to be put back.
    const QoAllocator* before = array.allocator;
    struct Case {
        uint32_t answer;
        uint32_t count;  // elements afterwards
        uint32_t capacity;
        std::vector<std::string> log;
    } cases[] = {
        {0, 2, 5, {}},
        {2, 2, 5, {"0:0", "1:0", "2:0", "0:0", "1:0", "2:7"}},
        {1, 3, 3, {"block 3"}},
        {3, 1, 1, {"block 1", "0:0", "1:0", "2:0"}},
    };
    // The cases share one array and depend on their order: answers 0 and 2 must leave it at 2 of 5
    // before answer 1 replaces it.
    for (const Case& c : cases) {
        RdSerialiser s{};
        s.base.desc = QoAllocatorCallbacks(RdAlloc, std::free);
        s.base.arrayStep = RdStep;
        s.base.registerBlock = RdRegister;
        s.base.visit[0] = RdVisit<0>;
        s.base.visit[1] = RdVisit<1>;
        s.base.visit[2] = RdVisit<2>;
        s.answer = c.answer;
        // Only answers 1 and 3 use this: 3 elements for the first and 1 for the second.
        s.count = c.answer == 1 ? 3 : 1;
        QoArray48Visit(&array, &s.base);
        EXPECT_EQ(array.count, c.count) << c.answer;
        EXPECT_EQ(array.capacity, c.capacity) << c.answer;
        EXPECT_EQ(s.log, c.log) << c.answer;
        EXPECT_EQ(array.allocator == &s.base.desc, (c.answer & 1) != 0) << c.answer;
        if (c.answer & 1) {
            // Give the array back to a descriptor that outlives the case.
            QoArray48Release(&array);
            array.allocator = before;
            if (c.answer == 1) {
                // Gives the last case a filled array to replace, so that its count has to go from
                // 3 down to 1.
                ASSERT_TRUE(QoArray48Resize(&array, 3, 3));
            }
        }
    }
    QoArray48Release(&array);
}

}  // namespace
