// The texture record pool carved at start-up, the decode queue and
// "TexDecodeThread". The suites that start the thread take thread slots
// that are never given back: they run in processes of their own.
#include "davade/qo3d/qotexdecode.h"

#include "davade/pc/qoreport.h"
#include "davade/qo3d/qoeffecttex.h"
#include "davade/qo3d/qotex.h"
#include "davade/qo3d/qotexd3d.h"
#include "davade/qo3d/qotexpool.h"
#include "davade/qo3d/tests/devlayer_fixture.h"
#include "platform/os.h"

#include <string>
#include <vector>

namespace {

std::vector<std::string>& TexDecodeWarnings() {
    static std::vector<std::string> warnings;
    return warnings;
}
void TexDecodeCaptureWarning(const char* line) { TexDecodeWarnings().emplace_back(line); }

class TexDecode : public devlayer_test::DevLayerTest {
protected:
    void SetUp() override {
        DevLayerTest::SetUp();
        Reset();
        TexDecodeWarnings().clear();
        QoSetWarningHook(TexDecodeCaptureWarning);
    }
    void TearDown() override {
        QoSetWarningHook(nullptr);
        Reset();
        DevLayerTest::TearDown();
    }
    static void Reset() {
        QoTexDecodeResetForTests();
        QoTexPoolResetForTests();
    }
    // A start-up block whose cursor starts `skew` bytes past a 16-byte
    // boundary.
    // Each call makes a new block; the blocks live as long as the test.
    uintptr_t Block(size_t size, uintptr_t skew) {
        blocks_.emplace_back(size + 32, 0);
        const uintptr_t base =
            (reinterpret_cast<uintptr_t>(blocks_.back().data()) + 15) & ~uintptr_t(15);
        end_ = base + size;
        return base + skew;
    }
    std::vector<std::vector<uint8_t>> blocks_;
    uintptr_t end_ = 0;
};

// A queue of the caller's with a ring of `places`.
struct TexDecodeQueue {
    explicit TexDecodeQueue(int32_t places) : ring(size_t(places)) {
        EXPECT_TRUE(QoJobQueueCreate(&queue, ring.data(), places));
    }
    ~TexDecodeQueue() { QoJobQueueDestroy(&queue); }
    std::vector<QoBgProcJob*> ring;
    QoWorkQueue queue{};
};

TEST_F(TexDecode, StartUpWithoutABlockOrRoomIsRefused) {
    uintptr_t none = 0;
    EXPECT_EQ(QoTexPoolInit(4, &none, 0), -1);
    EXPECT_EQ(QoTexPoolInit(4, nullptr, 0), -1);
    uintptr_t cursor = Block(64, 0);
    const uintptr_t start = cursor;
    EXPECT_EQ(QoTexPoolInit(-1, &cursor, 0, &end_), -1);
    EXPECT_EQ(QoTexPoolInit(4, &cursor, 0, &end_), -1);  // four records do not fit 64 bytes
    EXPECT_EQ(cursor, start);
    EXPECT_EQ(QoTexPoolHead, nullptr);
    EXPECT_EQ(QoTexDecodeQueue, nullptr);
    EXPECT_EQ(QoTexDecodeThreadSlot, -1);
    EXPECT_EQ(TexDecodeWarnings().size(), 4u);
}

// The service routine takes one entry a call: a request is decoded on the
// calling thread, the flush marker sets the done event, a stop ends it.
TEST_F(TexDecode, TheServiceTakesOneEntryACall) {
    MakeDevice(16, 16);
    // JPEG data of an 8 x 8 texture.
    QoTexture source{};
    source.width = source.height = 8;
    source.format = 7;
    source.levelCount = 1;
    ASSERT_TRUE(QoTexCreateD3D(&source));
    int32_t pitch = 0;
    auto* p = static_cast<uint8_t*>(QoTexLockSurface(&source, 0, &pitch));
    ASSERT_NE(p, nullptr);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 32; ++x)
            p[y * pitch + x] = uint8_t(100 + x + y);
    QoTexUnlockSurface(&source, 0);
    std::vector<uint8_t> jpeg(4096);
    size_t size = 0;
    ASSERT_TRUE(QoEffectTexCompressTexture(&source, jpeg.data(), jpeg.size(), &size, 100, 0, 1));

    TexDecodeQueue q(4);
    QoTexture target{};
    target.width = target.height = 8;
    target.format = 7;
    target.levelCount = 1;
    QoTexDecodeRequest request;
    static int32_t completions = 0;
    completions = 0;
    QoTexDecodeRequestInit(&request, &target, jpeg.data(), size,
                           [](QoBgProcJob*) { ++completions; });
    ASSERT_EQ(QoWorkQueuePost(&q.queue, &request.job), 1);
    EXPECT_EQ(QoTexDecodeServe(&q.queue, nullptr), 1);
    EXPECT_EQ(request.result.load(), 1);
    EXPECT_EQ(completions, 1);
    EXPECT_NE(request.job.flags.load() & kQoBgProcJobStarted, 0u);
    ASSERT_NE(target.d3dTexture, nullptr) << "the device texture was made for it";
    auto* q8 = static_cast<uint8_t*>(QoTexLockSurface(&target, 0, &pitch));
    ASSERT_NE(q8, nullptr);
    EXPECT_NEAR(q8[0], 100, 4);
    QoTexUnlockSurface(&target, 0);

    // The marker: its event set, and that call handled nothing else.
    plat::os::resetEvent(q.queue.markerEvent);
    q.ring[size_t(q.queue.writePos.load())] = reinterpret_cast<QoBgProcJob*>(kQoJobQueueMarker);
    q.queue.writePos.store((q.queue.writePos.load() + 1) % 4);
    plat::os::releaseSemaphore(q.queue.semaphore, 1);
    QoTexDecodeRequest second;
    QoTexDecodeRequestInit(&second, &target, jpeg.data(), 3);  // cut short
    ASSERT_EQ(QoWorkQueuePost(&q.queue, &second.job), 1);
    EXPECT_EQ(QoTexDecodeServe(&q.queue, nullptr), 1);
    EXPECT_EQ(plat::os::waitOne(q.queue.markerEvent, 0), plat::os::kWaitObject0);
    EXPECT_EQ(second.result.load(), 0) << "not yet taken";
    EXPECT_EQ(QoTexDecodeServe(&q.queue, nullptr), 1);
    EXPECT_EQ(second.result.load(), -1) << "damaged data fails";

    // A stop ends the wait; without a queue there is nothing to serve.
    plat::os::Handle stop = plat::os::createEvent(true, true);
    EXPECT_EQ(QoTexDecodeServe(&q.queue, stop), 0);
    plat::os::closeHandle(stop);
    EXPECT_EQ(QoTexDecodeServe(nullptr, nullptr), 0);
    QoTexReleaseD3D(&target);
    QoTexReleaseD3D(&source);
}

TEST_F(TexDecode, APostToAFullRingIsRefused) {
    TexDecodeQueue q(2);  // holds one entry
    QoTexture t{};
    QoTexDecodeRequest a, b;
    QoTexDecodeRequestInit(&a, &t, nullptr, 0);
    QoTexDecodeRequestInit(&b, &t, nullptr, 0);
    EXPECT_EQ(QoWorkQueuePost(&q.queue, &a.job), 1);
    EXPECT_EQ(QoWorkQueuePost(&q.queue, &b.job), 0);
    EXPECT_EQ(q.ring[0], &a.job) << "nothing written over";
    EXPECT_EQ(TexDecodeWarnings().size(), 1u);
    QoBgProcJob* taken = nullptr;
    EXPECT_TRUE(QoWorkQueueTake(&q.queue, &taken));
    EXPECT_EQ(taken, &a.job);
    EXPECT_FALSE(QoWorkQueueTake(&q.queue, &taken));
    // Without a decode queue a post fails the request.
    EXPECT_EQ(QoTexDecodePost(&b), 0);
    EXPECT_EQ(b.result.load(), -1);
    EXPECT_EQ(QoTexDecodePost(nullptr), 0);
}

using TexDecodeIsolated = TexDecode;

// n = 3: the records, the queue and its ring each at a 16-byte boundary,
// the free list in record order; the thread serves the queue and answers a
// flush of an empty queue. n = 0: no records, a queue and a thread all the
// same.
TEST_F(TexDecodeIsolated, ThePoolTheQueueAndTheThread) {
    uintptr_t cursor = Block(4096, 4);
    const uintptr_t start = cursor;
    const int32_t slot = QoTexPoolInit(3, &cursor, 0, &end_);
    ASSERT_GE(slot, 0);
    EXPECT_EQ(QoTexDecodeThreadSlot, slot);
    EXPECT_EQ(QoTexPoolCount, 3);
    auto* records = reinterpret_cast<QoTexture*>(start + 12);
    EXPECT_EQ(QoTexPoolHead, &records[0]);
    EXPECT_EQ(records[0].nextSpare, &records[1]);
    EXPECT_EQ(records[1].nextSpare, &records[2]);
    EXPECT_EQ(records[2].nextSpare, nullptr);
    const uintptr_t queueAt = (start + 12 + 3 * sizeof(QoTexture) + 15) & ~uintptr_t(15);
    ASSERT_EQ(reinterpret_cast<uintptr_t>(QoTexDecodeQueue), queueAt);
    EXPECT_EQ(QoTexDecodeQueue->capacity, 5);
    const uintptr_t ringAt = (queueAt + sizeof(QoWorkQueue) + 15) & ~uintptr_t(15);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(QoTexDecodeQueue->ring), ringAt);
    EXPECT_EQ(cursor, ringAt + 5 * sizeof(QoBgProcJob*));

    // The pool is the texture records' free list.
    QoTexture* first = QoTexRecordTake();
    EXPECT_EQ(first, &records[0]);
    EXPECT_EQ(QoTexPoolHead, &records[1]);
    QoTexRecordGive(first);
    EXPECT_EQ(QoTexPoolHead, &records[0]);

    // An empty queue's flush returns once the thread took the marker, and a
    // posted request is done by the time a flush returns.
    QoWorkQueueFlush(QoTexDecodeQueue);
    EXPECT_EQ(QoTexDecodeQueue->readPos.load(), QoTexDecodeQueue->writePos.load());
    QoTexture t{};
    QoTexDecodeRequest r;
    QoTexDecodeRequestInit(&r, &t, nullptr, 0);
    ASSERT_EQ(QoTexDecodePost(&r), 1);
    QoWorkQueueFlush(QoTexDecodeQueue);
    EXPECT_EQ(r.result.load(), -1) << "a request without data fails on the thread";

    // Again with no records: the old thread stops, a new one serves a new
    // queue.
    cursor = Block(4096, 0);
    const uintptr_t start0 = cursor;
    const int32_t slot0 = QoTexPoolInit(0, &cursor, 0, &end_);
    ASSERT_GE(slot0, 0);
    EXPECT_NE(slot0, slot);
    EXPECT_EQ(QoTexPoolCount, 0);
    EXPECT_EQ(QoTexPoolHead, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(QoTexDecodeQueue), start0);
    EXPECT_EQ(QoTexDecodeQueue->capacity, 2);
    QoWorkQueueFlush(QoTexDecodeQueue);
    EXPECT_TRUE(QoTexDecodeStop(5000));
    EXPECT_TRUE(TexDecodeWarnings().empty());
}

}  // namespace
