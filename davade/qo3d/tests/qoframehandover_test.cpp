/*
 * Checks what happens when a finished frame is handed over: deferred objects get their callbacks,
 * device objects waiting in countdown slots lose their references, and the shared vertex buffers
 * start again from empty. Objects go into one of two lists, and a hand-over moves on to the other,
 * so a list is worked off one hand-over after it was filled. The callbacks write to a shared log,
 * and reference counts show when a device object was let go.
 */
#include "davade/qo3d/qoframehandover.h"

#include "davade/pc/qoframe.h"
#include "davade/qo3d/qovtxbuffer.h"
#include "davade/qo3d/tests/devlayer_fixture.h"

#include <string>
#include <vector>

namespace {

using devlayer_test::DevLayerTest;
namespace gfx = plat::gfx;

// The log is static because the callbacks are free functions without a fixture to reach. The
// hand-over state is reset after the device layer is set up and before it is torn down.
struct FrameHandOver : DevLayerTest {
    void SetUp() override {
        DevLayerTest::SetUp();
        QoFrameHandOverResetForTests();
        g_handOverLog.clear();
    }
    void TearDown() override {
        QoFrameHandOverResetForTests();
        DevLayerTest::TearDown();
    }
    // A device object with one extra reference held by the test, so that
    // its release can be seen in the count.
    static gfx::Surface* Object() {
        gfx::Surface* s = nullptr;
        EXPECT_EQ(
            Dev()->createOffscreenPlainSurface(4, 4, gfx::kFormatA8R8G8B8, gfx::kPoolSystemMem, &s),
            plat::kOk);
        // The creation reference is the one given to the deferred release; this second one keeps
        // the object alive for counting afterwards.
        s->addRef();
        return s;
    }
    // The references left on the object besides the test's own.
    static uint32_t Others(gfx::Surface* s) {
        // The count can be read only from a release, so a reference is added first. With two
        // references held, the add makes 3, the release answers 2, and 1 is left besides the
        // test's own.
        s->addRef();
        return s->release() - 1;
    }
    static std::vector<std::string> g_handOverLog;
};
std::vector<std::string> FrameHandOver::g_handOverLog;

// The release callback's answer, taken from wants, decides whether the destroy and done callbacks
// follow. Object b answers false, so its done callback is not called although it is set.
struct HandOverObject : QoDeferredObject {
    const char* name;
    bool wants;
};
bool HandOverRelease(QoDeferredObject* o) {
    auto* h = static_cast<HandOverObject*>(o);
    FrameHandOver::g_handOverLog.push_back(std::string("release ") + h->name);
    return h->wants;
}
void HandOverDestroy(QoDeferredObject* o) {
    FrameHandOver::g_handOverLog.push_back(std::string("destroy ") +
                                           static_cast<HandOverObject*>(o)->name);
}
void HandOverDone(void* argument) {
    FrameHandOver::g_handOverLog.push_back(std::string("done ") +
                                           static_cast<const char*>(argument));
}

TEST_F(FrameHandOver, DeferredObjectsAreReleasedOneFrameLaterWithTheirCallbacks) {
    HandOverObject a{
        {HandOverRelease, HandOverDestroy, HandOverDone, const_cast<char*>("a"), nullptr},
        "a",
        true};
    HandOverObject b{
        {HandOverRelease, nullptr, HandOverDone, const_cast<char*>("b"), nullptr}, "b", false};
    QoDeferredObjectAdd(&a);  // deferred while frame 1 is built
    QoDeferredObjectAdd(&b);
    QoDeferredObjectAdd(nullptr);
    EXPECT_EQ(QoDeferredListCount(0), 2);

    QoFrameHandOver();  // frame 1 handed over: its objects may still be drawn
    EXPECT_TRUE(g_handOverLog.empty());
    EXPECT_EQ(QoDeferredListCurrent, 1);

    QoFrameHandOver();  // frame 2 handed over: frame 1 has been drawn
    const std::vector<std::string> expected = {"release b", "release a", "destroy a", "done a"};
    // The list is worked off from the last object added to the first, and an object finishes its
    // callbacks before the next one starts.
    EXPECT_EQ(g_handOverLog, expected);
    EXPECT_EQ(QoDeferredListCount(0), 0);
    EXPECT_EQ(QoDeferredListCount(1), 0);
}

TEST_F(FrameHandOver, ASlotIsReleasedOnceWhenItsCountdownEnds) {
    MakeDevice();
    QoDeferredReleaseStartUp();
    gfx::Surface* x = Object();
    gfx::Surface* y = Object();
    const int32_t slot = QoDeferredReleaseAdd(x, y, 2);
    ASSERT_GE(slot, 0);
    EXPECT_EQ(QoDeferredReleaseSlots[slot].state, 0);

    // The first step takes the countdown from 2 to 1 and releases nothing. The second, made inside
    // the hand-over, reaches 0, drops both references and marks the slot free with state -1.
    QoDeferredRelease();
    EXPECT_EQ(Others(x), 1u);
    EXPECT_EQ(QoDeferredReleaseSlots[slot].countdown, 1);
    QoFrameHandOver();  // the frame end's step counts down too
    EXPECT_EQ(Others(x), 0u);
    EXPECT_EQ(Others(y), 0u);
    EXPECT_EQ(QoDeferredReleaseSlots[slot].state, -1);
    QoDeferredRelease();  // not again
    EXPECT_EQ(x->release(), 0u);
    EXPECT_EQ(y->release(), 0u);
}

TEST_F(FrameHandOver, FullSlotsAndNoCountdownReleaseAtOnce) {
    MakeDevice();
    QoDeferredReleaseStartUp();
    gfx::Surface* now = Object();
    EXPECT_EQ(QoDeferredReleaseAdd(now, nullptr, 0), -1);
    EXPECT_EQ(Others(now), 0u);
    // Slots are handed out in order from 0, and a pair of nulls takes one too. Once they are full,
    // an object is released at once even with a countdown of 5.
    for (int32_t i = 0; i < kQoDeferredReleaseSlots; ++i)
        ASSERT_EQ(QoDeferredReleaseAdd(nullptr, nullptr, 5), i);
    gfx::Surface* late = Object();
    EXPECT_EQ(QoDeferredReleaseAdd(late, nullptr, 5), -1);
    EXPECT_EQ(Others(late), 0u);
    now->release();
    late->release();
}

TEST_F(FrameHandOver, TheFrameEndHandsOverThroughIt) {
    EXPECT_EQ(QoGetFrameSteps().handOver, &QoFrameHandOver);
}

TEST_F(FrameHandOver, TheSharedBuffersAreUploadedAndEmptied) {
    MakeDevice();
    QoVtxBuffer slice{};
    ASSERT_TRUE(QoVtxBufferInit(&slice, 4, 12, kQoVtxBufferShared));
    EXPECT_GT(QoRndrSharedVertices.used, 0u);
    QoFrameHandOver();
    // The hand-over empties the shared space while the slice is still held, so a slice's place is
    // good for one frame. The device buffer itself stays.
    EXPECT_EQ(QoRndrSharedVertices.used, 0u);
    EXPECT_NE(QoRndrSharedVertices.vertices, nullptr);
    QoVtxBufferFree(&slice);
}

}  // namespace
