// Allocations while sounds play: a counting operator new for this program.
#include "davade/pc/qopad.h"
#include "davade/qosound/qosounddecorators.h"
#include "davade/qosound/qosoundrumble.h"
#include "davade/qosound/tests/qosound_test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Counts the calls made to the replaced operator new forms from any thread. Relaxed order is
// enough, because only the total is compared and no other data is published through it.
std::atomic<int64_t> g_soundAllocNews{0};

void* SoundAllocTake(std::size_t n) {
    g_soundAllocNews.fetch_add(1, std::memory_order_relaxed);
    // malloc may return null for a size of 0, so such a request asks for one byte; a null result
    // then means that memory has run out.
    if (void* p = std::malloc(n ? n : 1))
        return p;
    // Ends the program instead of throwing, since the nothrow forms below share this function and
    // are noexcept. They therefore never return null here.
    std::abort();
}

}  // namespace

// The replaced set is malloc and free underneath.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) { return SoundAllocTake(n); }
void* operator new[](std::size_t n) { return SoundAllocTake(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return SoundAllocTake(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return SoundAllocTake(n); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

struct SoundAlloc : soundtest::EngineFixture {
    void SetUp() override {
        soundtest::EngineFixture::SetUp();
        pcm.assign(4800, 3000);
    }
};

}  // namespace

// Warms everything up first, then counts allocations over 100 rounds in which each voice is
// renewed, the engine updated and 800 frames rendered.
TEST_F(SoundAlloc, NothingIsAllocatedOverAHundredUpdatesOfSixtyFourVoices) {
    QoPad pad = {};
    QoPadRumbleSlots[0] = &pad;
    const int32_t samples[2] = {Load("alloc0.wav"), Load("alloc1.wav")};  // 32 voices each at most
    float camera[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    QoSoundSetListener(camera, 0);
    const float rumble[4] = {0.1f, 50.0f, 0.1f, 0.1f};
    // Spreads the voices on an 8 by 8 grid with x from -4 to 3 and z from 1 to 8, for example
    // voice 63 at (3, 0, 8). The returned index must equal i, so the renewals below can address
    // voices by number.
    for (int32_t i = 0; i < QoSoundEventManager::kVoices; ++i) {
        const float at[3] = {float(i % 8) - 4.0f, 0.0f, float(i / 8) + 1.0f};
        ASSERT_EQ(QoSoundPlayLooping(samples[i & 1], -1, at, 48000, 12000, rumble), i);
    }
    m->Update(1);
    Render(800);  // the sink's buffers are made on the first render
    // The baseline is read only after the samples, voices and sink buffers exist, so their
    // allocations don't count.
    const int64_t before = g_soundAllocNews.load();
    for (int update = 0; update < 100; ++update) {
        // Moves the listener between 0 and 0.9 along x, so the listener's position changes from
        // one update to the next while allocations are counted.
        camera[12] = float(update % 10) * 0.1f;
        for (int32_t i = 0; i < QoSoundEventManager::kVoices; ++i)
            ASSERT_EQ(QoSoundPlayLooping(samples[i & 1], i, nullptr, 48000, 12000, rumble), i);
        m->Update(1);  // hands each voice's rumble to the pad's state
        Render(800);
    }
    // Passing assertions inside the loop fall in the counted span too, so anything added there
    // that allocates would break the zero.
    EXPECT_EQ(g_soundAllocNews.load() - before, 0);
    EXPECT_GT(QoPadRumbleStates[0].strength, 0);
    for (int32_t i = 0; i < QoSoundEventManager::kVoices; ++i)
        EXPECT_TRUE(m->VoiceInUse(i)) << i;
    // The slot points at a local, so it is cleared before pad goes out of scope.
    QoPadRumbleSlots[0] = nullptr;
    QoPadRumbleStatesResetForTests();
}
