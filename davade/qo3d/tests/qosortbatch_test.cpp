// The once-a-frame distance sort of an item batch: binds on material
// changes, preparation, the range slot, nearest-first vertices, one sort a
// frame and the failures that stop it.
#include "davade/qo3d/qosortbatch.h"

#include "davade/pc/qoframetime.h"
#include "davade/qo3d/qodevicelayer.h"
#include "davade/qo3d/qovtxbuffer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

int32_t g_sortBatchBinds = 0;
int32_t g_sortBatchPrepares = 0;
// This is compared with the counter before it goes up, so the number is zero-based: 1 fails the
// second bind. A failed call is counted as well.
int32_t g_sortBatchFailBind = -1;     // the bind that fails, -1 none
int32_t g_sortBatchFailPrepare = -1;  // likewise
int32_t g_sortBatchArgs[2] = {};

int32_t SortBatchBind(QoMaterial*, int32_t a, int32_t b) {
    g_sortBatchArgs[0] = a;
    g_sortBatchArgs[1] = b;
    return g_sortBatchBinds++ == g_sortBatchFailBind ? 0 : 1;
}
int32_t SortBatchPrepare(QoRndrSortItem*) {
    return g_sortBatchPrepares++ == g_sortBatchFailPrepare ? 0 : 1;
}

class SortBatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Reset has to come first because it clears QoRndrView, which holds the camera set next.
        // The buffer then gets room for 8 vertices of 4 bytes, 32 bytes in all.
        Reset();
        QoRndrView.cameraPosition = {0, 0, 0, 1};
        ASSERT_TRUE(QoVtxBufferInit(&buffer_, 8, 4, kQoVtxBufferSystem));
    }
    void TearDown() override {
        QoVtxBufferFree(&buffer_);
        Reset();
    }
    void Reset() {
        QoRndrSortBatchResetForTests();
        QoBuffersResetForTests();
        QoRndrView = {};
        QoFrameCount = 0;
        g_sortBatchBinds = g_sortBatchPrepares = 0;
        g_sortBatchFailBind = g_sortBatchFailPrepare = -1;
    }
    // Items at the distances along z, with one-letter vertex records, and
    // the materials named by index.
    void Items(const std::vector<float>& z, const std::vector<int>& materials) {
        // The batch holds raw pointers into these vectors, so it is rebuilt once they have their
        // final size. The whole record is replaced, so a test sets fields such as rangeSlot after
        // this call. There is room for eight items in vertices_.
        items_.clear();
        keys_.resize(z.size());
        order_.resize(z.size());
        for (size_t i = 0; i < z.size(); ++i) {
            vertices_[i][0] = uint8_t('a' + i);
            items_.push_back({{0, 0, z[i]}, &materials_[materials[i]], vertices_[i]});
        }
        batch_ = {items_.data(), int32_t(items_.size()), 4, &buffer_, keys_.data(), order_.data(),
                  SortBatchBind, SortBatchPrepare,       0, 0};
    }
    std::string Written() const {
        std::string s;
        for (int32_t i = 0; i < batch_.count; ++i)
            s += char(buffer_.memory[i * 4]);
        return s;
    }
    QoVtxBuffer buffer_{};
    QoMaterial* materials_ = reinterpret_cast<QoMaterial*>(materialBytes_);
    alignas(16) uint8_t materialBytes_[64] = {};
    uint8_t vertices_[8][4] = {};
    std::vector<QoRndrSortItem> items_;
    std::vector<QoDepthSortElement> keys_;
    std::vector<QoDepthSortEntry> order_;
    QoRndrSortBatchRecord batch_{};
};

TEST_F(SortBatchTest, WritesTheNearestFirstOnceAFrame) {
    // The distances are 30, 10, 20 and 5, so nearest first is d, b, c, a. In that order the
    // material would change at every item (1, 0, 1, 0); the two binds expected below follow from
    // the items' own order, 0, 0, 1, 1.
    Items({30, 10, 20, -5}, {0, 0, 1, 1});
    QoRndrSortSwitches.rangeFactor = 2.0f;
    batch_.rangeSlot = 1;
    ASSERT_EQ(QoRndrSortBatch(&batch_, 7, 9), 1);
    EXPECT_EQ(Written(), "dbca");
    EXPECT_EQ(g_sortBatchBinds, 2) << "a bind only where the material changes";
    EXPECT_EQ(g_sortBatchArgs[0], 7);
    EXPECT_EQ(g_sortBatchArgs[1], 9);
    EXPECT_EQ(g_sortBatchPrepares, 4);
    EXPECT_FLOAT_EQ(QoRndrSortSwitches.rangeSlots[1], (30.0f - 5.0f) * 2.0f);
    EXPECT_FLOAT_EQ(QoRndrSortSwitches.rangeSlots[0], 0.0f);

    // The same frame: nothing is done again, even with the items moved.
    items_[0].position[2] = 1;
    ASSERT_EQ(QoRndrSortBatch(&batch_, 7, 9), 1);
    EXPECT_EQ(g_sortBatchBinds, 2);
    EXPECT_EQ(Written(), "dbca");
    ++QoFrameCount;
    ASSERT_EQ(QoRndrSortBatch(&batch_, 7, 9), 1);
    EXPECT_EQ(Written(), "adbc");
}

TEST_F(SortBatchTest, TheRangeIsCappedAndTheSwitchesTakeEffect) {
    Items({1000, 10, 400}, {0, 0, 0});
    ASSERT_EQ(QoRndrSortBatch(&batch_, 0, 0), 1);
    // The distances span 1000 - 10 = 990, and the slot gets 500.
    EXPECT_FLOAT_EQ(QoRndrSortSwitches.rangeSlots[0], 500.0f);

    struct Case {
        const char* what;
        uint8_t off, bind, prepare, sort;
        const char* written;
        int32_t binds, prepares;
    } cases[] = {{"all on", 0, 1, 1, 1, "bca", 1, 3},
                 {"no sort: the items' order", 0, 1, 1, 0, "abc", 1, 3},
                 {"no binds", 0, 0, 1, 1, "bca", 0, 3},
                 {"no preparation", 0, 1, 0, 1, "bca", 1, 0},
                 {"off: nothing at all", 1, 1, 1, 1, "", 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without a new frame number the batch would count as already sorted and the switches
        // would have no effect.
        ++QoFrameCount;
        // Three vertices of 4 bytes are cleared, so letters from the case before cannot pass for
        // new ones. When nothing is written, c_str() below cuts the zero bytes to an empty string.
        std::memset(buffer_.memory, 0, 12);
        g_sortBatchBinds = g_sortBatchPrepares = 0;
        QoRndrSortSwitches = {c.off, c.bind, c.prepare, c.sort, 1.0f, {0, 0}};
        ASSERT_EQ(QoRndrSortBatch(&batch_, 0, 0), 1);
        EXPECT_EQ(std::string(Written().c_str()), c.written);
        EXPECT_EQ(g_sortBatchBinds, c.binds);
        EXPECT_EQ(g_sortBatchPrepares, c.prepares);
    }
}

TEST_F(SortBatchTest, AFailedStepFailsTheSortAndItIsTriedAgain) {
    Items({3, 1, 2}, {0, 1, 0});
    // The material changes at each item, so the bind that fails is the second item's.
    g_sortBatchFailBind = 1;
    EXPECT_EQ(QoRndrSortBatch(&batch_, 0, 0), 0);
    EXPECT_EQ(batch_.sortedFrame, 0u) << "the frame is not recorded";
    g_sortBatchFailBind = -1;
    // The count carries over from the first try, so the failing call is given relative to it: the
    // third preparation of this try.
    g_sortBatchFailPrepare = g_sortBatchPrepares + 2;
    EXPECT_EQ(QoRndrSortBatch(&batch_, 0, 0), 0);
    g_sortBatchFailPrepare = -1;
    // All three tries share one frame number; this one still sorts because a failure leaves the
    // frame unrecorded.
    ASSERT_EQ(QoRndrSortBatch(&batch_, 0, 0), 1);
    EXPECT_EQ(Written(), "bca");

    // More vertices than the buffer holds, no buffer, no vertices.
    ++QoFrameCount;
    // Three vertices of 12 bytes need 36 bytes, and the buffer has 32. The size and the buffer are
    // each put back before the next check, so one cause at a time makes the sort fail.
    batch_.vertexBytes = 12;
    EXPECT_EQ(QoRndrSortBatch(&batch_, 0, 0), 0);
    batch_.vertexBytes = 4;
    batch_.buffer = nullptr;
    EXPECT_EQ(QoRndrSortBatch(&batch_, 0, 0), 0);
    batch_.buffer = &buffer_;
    items_[2].vertices = nullptr;
    EXPECT_EQ(QoRndrSortBatch(&batch_, 0, 0), 0);
    // An empty batch sorts nothing and succeeds.
    batch_.count = 0;
    EXPECT_EQ(QoRndrSortBatch(&batch_, 0, 0), 1);
}

// The render frame's list: each batch once (listed again, it takes the new
// parameters, which its bind is given), at most the list's slots, a failed
// sort counted apart, and a batch taken off no longer sorted.
TEST_F(SortBatchTest, TheRenderFrameSortsEachListedBatchWithItsParameters) {
    Items({3, 1, 2}, {0, 1, 0});
    ASSERT_TRUE(QoRndrSortBatchList(&batch_, 1, 2));
    ASSERT_TRUE(QoRndrSortBatchList(&batch_, 5, 6));
    EXPECT_FALSE(QoRndrSortBatchList(nullptr, 0, 0));
    QoRndrSortFrameBatches();
    EXPECT_EQ(Written(), "bca");
    EXPECT_EQ(g_sortBatchArgs[0], 5);
    EXPECT_EQ(g_sortBatchArgs[1], 6);
    EXPECT_EQ(QoRndrSortFrame.sorted, 1u) << "listed once";

    std::vector<QoRndrSortBatchRecord> others(kQoRndrSortBatchSlots);
    // One slot is already taken by batch_, so one fewer than the list's slots still fit and the
    // last record is refused.
    for (int32_t i = 0; i + 1 < kQoRndrSortBatchSlots; ++i)
        EXPECT_TRUE(QoRndrSortBatchList(&others[size_t(i)], 0, 0)) << i;
    EXPECT_FALSE(QoRndrSortBatchList(&others.back(), 0, 0)) << "the list is full";
    for (int32_t i = 0; i + 1 < kQoRndrSortBatchSlots; ++i)
        QoRndrSortBatchUnlist(&others[size_t(i)]);

    ++QoFrameCount;
    g_sortBatchFailBind = g_sortBatchBinds;
    QoRndrSortFrameBatches();
    EXPECT_EQ(QoRndrSortFrame.failed, 1u);
    g_sortBatchFailBind = -1;
    QoRndrSortBatchUnlist(&batch_);
    // At distance 0, a would come first if the batch were sorted again. The failed frame was not
    // recorded, so it is the unlisting that keeps the old order.
    items_[0].position[2] = 0;
    QoRndrSortFrameBatches();
    EXPECT_EQ(Written(), "bca") << "no longer listed";
    EXPECT_EQ(QoRndrSortFrame.sorted, 1u);
    // The third call counts as a frame although the list is empty by then.
    EXPECT_EQ(QoRndrSortFrame.frames, 3u);
}

}  // namespace
