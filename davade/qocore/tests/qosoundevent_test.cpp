/*
 * Drives the sound event manager, its event pool and the music message slots with fakes in place
 * of the sound system. The fixture installs the fakes as hooks, and they write what they were
 * called with into the Record that g_rec points to. Most tests put pool records on the manager's
 * active list with play, call an update or stop function, and then compare the list, the pool and
 * the record. Music streams run without their thread, so posted messages stay in their slots and
 * can be inspected. One test starts the manager's real thread to measure its pace.
 */
#include "davade/qocore/qosoundevent.h"
#include "davade/pc/qoframetime.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>
#include <vector>

namespace {

// Recording fakes of the sound system's side.
struct Record {
    std::set<const QoSoundEvent*> finishing;  // events whose next update finishes them
    std::vector<const QoSoundEvent*> updated;
    std::vector<float> frameTimes;
    std::vector<const QoSoundVoiceChain*> released;
    // Atomic because the manager's thread calls fakeLoad while the test reads the count.
    std::atomic<int> loads{0};
    std::atomic<int32_t> loadResult{0};
    int listenerCopies = 0;
    std::vector<int32_t> outputFlags;
};
Record* g_rec = nullptr;

int32_t fakeEventUpdate(QoSoundEvent* event, float frameTime) {
    g_rec->updated.push_back(event);
    g_rec->frameTimes.push_back(frameTime);
    // Mirrors the mark that QoAudioStopStreams sets, so a marked event finishes at its next update
    // without being listed in finishing.
    bool stopAsked = event->voiceChain && event->voiceChain->stop == 1;
    return stopAsked || g_rec->finishing.count(event) ? kQoSoundEventFinished : 0;
}
void fakeRelease(QoSoundVoiceChain* chain) { g_rec->released.push_back(chain); }
int32_t fakeLoad(QoSoundEventManager*) {
    g_rec->loads.fetch_add(1);
    return g_rec->loadResult.load();
}
void fakeListeners(QoSoundEventManager*) { ++g_rec->listenerCopies; }
int32_t fakeOutput(QoSoundOutput*, int32_t flags) {
    g_rec->outputFlags.push_back(flags);
    // Any nonzero value would do; it tells an update that reached the output from one that
    // returned 0 early.
    return 77;
}

class SoundEvents : public ::testing::Test {
protected:
    void SetUp() override {
        g_rec = &rec;
        QoSoundHooks hooks{fakeEventUpdate, fakeRelease, fakeLoad, fakeListeners, fakeOutput};
        QoSoundSetHooks(&hooks);
        // Only an address is needed, since fakeOutput never looks at the object.
        manager.output = reinterpret_cast<QoSoundOutput*>(&outputObject);
        QoSoundEventManager::SetInstance(&manager);
    }
    void TearDown() override {
        // The thread has to end first: fakeLoad goes through g_rec, which is cleared last, and the
        // manager is a member of this fixture.
        manager.StopThread(plat::os::kInfinite);
        QoSoundEventPoolRelease();
        QoSoundEventManager::SetInstance(nullptr);
        QoSoundSetHooks(nullptr);
        QoSoundSetOff(0);
        g_rec = nullptr;
    }

    // A pool record with its own voice chain, appended to the active list.
    QoSoundEvent* play(QoSoundVoiceChain* chain) {
        QoSoundEvent* e = QoSoundEventAlloc();
        EXPECT_NE(e, nullptr);
        e->voiceChain = chain;
        // Inserting after nullptr appends, so events are updated in the order they were played.
        manager.active.InsertAfter(e, nullptr);
        return e;
    }

    Record rec;
    int outputObject = 0;
    QoSoundEventManager manager;
    QoSoundVoiceChain chains[4];
};

TEST_F(SoundEvents, UpdateReleasesFinishedEventsWhileWalking) {
    QoFrameTime = 0.025f;
    QoSoundEvent* e[4];
    for (int i = 0; i < 4; ++i)
        e[i] = play(&chains[i]);
    // Neighbours test the walk hardest: releasing e[1] unlinks it, yet the walk must still reach
    // e[2] and then e[3].
    rec.finishing = {e[1], e[2]};  // two consecutive events finish

    EXPECT_EQ(manager.Update(0), 77);
    EXPECT_EQ(rec.updated, (std::vector<const QoSoundEvent*>{e[0], e[1], e[2], e[3]}));
    EXPECT_EQ(rec.frameTimes[0], 0.025f);
    EXPECT_EQ(rec.released, (std::vector<const QoSoundVoiceChain*>{&chains[1], &chains[2]}));
    EXPECT_EQ(manager.active.GetCount(), 2);
    EXPECT_EQ(manager.active.Head(), e[0]);
    EXPECT_EQ(e[0]->Next(), e[3]);
    EXPECT_EQ(manager.active.Tail(), e[3]);
    for (int i : {1, 2}) {
        EXPECT_EQ(QoSoundEventIsInUse(e[i]), 0);
        // Release also drops the chain pointer, so a free record no longer refers to a chain.
        EXPECT_EQ(e[i]->voiceChain, nullptr);
    }
    EXPECT_EQ(QoSoundEventIsInUse(e[0]), 1);
    EXPECT_EQ(rec.outputFlags, (std::vector<int32_t>{0}));
    EXPECT_EQ(rec.listenerCopies, 1);
}

TEST_F(SoundEvents, EmptyListSkipsTheOutputCall) {
    EXPECT_EQ(manager.Update(1), 0);
    EXPECT_TRUE(rec.outputFlags.empty());
    EXPECT_EQ(rec.listenerCopies, 1);
    // A list emptied by this update still makes the call.
    QoSoundEvent* e = play(&chains[0]);
    rec.finishing = {e};
    // The output call depends on the list as it was before the walk, so this update returns 77 and
    // the next one, which starts empty, returns 0.
    EXPECT_EQ(manager.Update(1), 77);
    EXPECT_EQ(manager.active.GetCount(), 0);
    EXPECT_EQ(manager.Update(1), 0);
    EXPECT_EQ(rec.outputFlags.size(), 1u);
}

TEST_F(SoundEvents, RefreshTakesThePendingTableAndLoadsWhereTheFlagSays) {
    const uint32_t table[5] = {1, 2, 3, 4, 5};
    uint32_t current[4] = {};
    manager.currentTable = current;
    manager.currentCapacity = 4;
    manager.pendingTable = table;
    manager.pendingCount = 3;

    // The argument is the refresh flag; with 0 the pending table is neither copied nor cleared.
    manager.Update(0);  // no refresh: left pending
    EXPECT_EQ(manager.pendingTable, table);
    EXPECT_EQ(manager.refresh.load(), 0);
    manager.Update(1);
    EXPECT_EQ(manager.refresh.load(), 1);
    EXPECT_EQ(manager.pendingTable, nullptr);
    EXPECT_EQ(manager.currentCount, 3u);
    EXPECT_EQ(current[2], 3u);
    // Only pendingCount entries are copied, so the fourth keeps its old value.
    EXPECT_EQ(current[3], 0u);
    EXPECT_EQ(rec.loads.load(), 0);  // the thread loads

    manager.pendingTable = table;
    manager.pendingCount = 5;  // longer than the current table: cut
    // Without the thread the update calls the load hook itself.
    manager.useThread = 0;
    manager.Update(1);
    EXPECT_EQ(manager.currentCount, 4u);
    EXPECT_EQ(current[3], 4u);
    EXPECT_EQ(rec.loads.load(), 1);
    // No table is pending now, yet the count rises to 2: loading happens on each refresh, not only
    // after a new table.
    manager.Update(1);
    EXPECT_EQ(rec.loads.load(), 2);
}

TEST_F(SoundEvents, EngineUpdateNeedsTheManagerAndSoundOn) {
    QoSoundEvent* e = play(&chains[0]);
    rec.finishing = {e};
    QoSoundSetOff(1);
    // With sound off the call returns before the walk, so even an event due to finish stays on the
    // list.
    EXPECT_EQ(QoSoundEventsUpdate(), 0);
    EXPECT_TRUE(rec.updated.empty());
    EXPECT_EQ(manager.active.GetCount(), 1);
    QoSoundSetOff(0);
    QoSoundEventManager::SetInstance(nullptr);
    EXPECT_EQ(QoSoundEventsUpdate(), 0);
    EXPECT_TRUE(rec.updated.empty());
    QoSoundEventManager::SetInstance(&manager);
    EXPECT_EQ(QoSoundEventsUpdate(), 77);
    // The engine's entry point always asks for a refresh, as manager.Update(1) does.
    EXPECT_EQ(manager.refresh.load(), 1);
    EXPECT_EQ(manager.active.GetCount(), 0);
}

TEST_F(SoundEvents, StopAllStopsEveryEventAndBothMusicStreams) {
    QoMusicStream first, second;
    manager.music[0] = &first;
    manager.music[1] = &second;
    for (int i = 0; i < 3; ++i)
        play(&chains[i]);
    // Events are released at once here, while QoAudioStopStreams leaves that to the next update.
    manager.StopAll();
    EXPECT_EQ(manager.active.GetCount(), 0);
    EXPECT_EQ(rec.released.size(), 3u);
    EXPECT_EQ(manager.refresh.load(), 0);
    for (QoMusicStream* s : {&first, &second}) {
        EXPECT_EQ(s->slots[0].type.load(), kQoMusicMessagePause);
        EXPECT_EQ(s->slots[0].message.track, nullptr);
        EXPECT_EQ(s->slots[1].type.load(), kQoMusicMessageFree);
    }
    manager.music[1] = nullptr;  // a missing stream is skipped
    manager.StopAll();
    // Nothing drains the stream, so the first pause still holds slot 0 and this one goes into slot
    // 1.
    EXPECT_EQ(first.slots[1].type.load(), kQoMusicMessagePause);
}

TEST_F(SoundEvents, StopStreamsStopsBothMusicStreamsAndMarksEventsForTheNextUpdate) {
    QoMusicStream first, second;
    manager.music[0] = &first;
    manager.music[1] = &second;
    play(&chains[0]);
    play(&chains[1]);
    QoSoundEvent* silent = play(nullptr);  // an event without voices is passed over
    QoAudioStopStreams();
    for (QoMusicStream* s : {&first, &second}) {
        EXPECT_EQ(s->slots[0].type.load(), kQoMusicMessageStop);
        EXPECT_EQ(s->slots[1].type.load(), kQoMusicMessageFree);
    }
    EXPECT_EQ(chains[0].stop, 1);
    EXPECT_EQ(chains[1].stop, 1);
    EXPECT_EQ(manager.active.GetCount(), 3);  // released by the update, not here
    EXPECT_TRUE(rec.released.empty());
    // The silent event has no chain to carry the stop mark, so it has to be listed to finish; the
    // other two finish through their marks.
    rec.finishing = {silent};
    EXPECT_EQ(QoSoundEventsUpdate(), 77);
    EXPECT_EQ(manager.active.GetCount(), 0);

    // Without a manager nothing is posted.
    QoSoundEventManager::SetInstance(nullptr);
    QoAudioStopStreams();
    // Slot 0 still holds the earlier stop, so a new message would have shown up in slot 1.
    EXPECT_EQ(first.slots[1].type.load(), kQoMusicMessageFree);
}

TEST_F(SoundEvents, ReleaseUnlinksOnlyLinkedRecordsAndIgnoresNull) {
    QoSoundEventRelease(nullptr);
    QoSoundEvent* a = play(&chains[0]);
    QoSoundEvent* b = play(&chains[1]);
    // Being in use and being linked are separate states; releasing this record must not disturb
    // the list that holds a and b.
    QoSoundEvent* loose = QoSoundEventAlloc();  // in use, never linked
    loose->voiceChain = &chains[2];
    chains[2].voiceSlot = 5;

    QoSoundEventRelease(loose);
    EXPECT_EQ(manager.active.GetCount(), 2);
    EXPECT_EQ(manager.active.Head(), a);
    EXPECT_EQ(QoSoundEventIsInUse(loose), 0);
    EXPECT_EQ(chains[2].voiceSlot, -1);  // released and cleared

    QoSoundEventRelease(a);
    EXPECT_EQ(manager.active.GetCount(), 1);
    EXPECT_EQ(manager.active.Head(), b);
    EXPECT_EQ(rec.released, (std::vector<const QoSoundVoiceChain*>{&chains[2], &chains[0]}));
}

TEST_F(SoundEvents, PoolHolds64Records) {
    std::vector<QoSoundEvent*> taken;
    for (int i = 0; i < kQoSoundEventPoolSize; ++i)
        taken.push_back(QoSoundEventAlloc());
    EXPECT_EQ(std::set<QoSoundEvent*>(taken.begin(), taken.end()).size(), 64u);
    EXPECT_EQ(QoSoundEventAlloc(), nullptr);
    QoSoundEventRelease(taken[10]);
    // Every other record is in use, so the one just released is the only one that can come back.
    EXPECT_EQ(QoSoundEventAlloc(), taken[10]);
    QoSoundEventPoolRelease();
    // Releasing the whole pool frees the records still taken, without a release for each.
    EXPECT_NE(QoSoundEventAlloc(), nullptr);
}

TEST_F(SoundEvents, ThreadLoadsWithoutSpinning) {
    int32_t slot = manager.StartThread();
    ASSERT_GE(slot, 0);
    EXPECT_EQ(manager.threadSlot, slot);
    // A second start returns the existing slot.
    EXPECT_EQ(manager.StartThread(), slot);  // already running
    // Gives the thread up to 2000 sleeps of a millisecond to make three loads, and stops as soon
    // as it has.
    for (int i = 0; i < 2000 && rec.loads.load() < 3; ++i)
        plat::os::sleepMs(1);
    EXPECT_GE(rec.loads.load(), 3);
    // With nothing to load it waits about a millisecond per pass: a spinning
    // loop would make hundreds of thousands of passes here.
    int before = rec.loads.load();
    uint64_t start = plat::os::clockNow();
    plat::os::sleepMs(20);
    // The real elapsed time is used because a sleep can overrun: if it took 23 ms, up to 25 loads
    // are accepted. Multiplying before dividing keeps the milliseconds from being lost to integer
    // division.
    uint64_t elapsedMs = (plat::os::clockNow() - start) * 1000 / plat::os::clockFrequency();
    EXPECT_LE(uint64_t(rec.loads.load() - before), elapsedMs + 2);
    EXPECT_TRUE(manager.StopThread(2000));
    int after = rec.loads.load();
    // Gives a loop that was still running time for another pass, which would change the count.
    plat::os::sleepMs(3);
    EXPECT_EQ(rec.loads.load(), after);
}

// Uses no fixture, since posting needs neither the hooks nor a manager. The volume carries the
// message number, so the last check shows that slot 31 still holds message 31 and was not
// overwritten by the refused 99.
TEST(MusicStream, FullSlotsRefuseTheMessage) {
    // Without its thread the stream keeps what is posted: the 33rd is dropped.
    QoMusicStream stream;
    for (int i = 0; i < kQoMusicMessageSlots; ++i)
        EXPECT_EQ(stream.PostMessage(QoMusicMessage{5, nullptr, 0.0f, float(i), 0, 0}), 1);
    testing::internal::CaptureStdout();
    EXPECT_EQ(stream.PostMessage(QoMusicMessage{5, nullptr, 0.0f, 99.0f, 0, 0}), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "No room for a message!\n");
    EXPECT_EQ(stream.slots[31].message.volume, 31.0f);
}

}  // namespace
