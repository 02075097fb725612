/*
 * Checks that the engine's loaded samples follow a requested bit set, both from loose files and
 * from bank images. The fixture makes a temporary folder the file layer's root and hands the
 * engine its own `wanted` words and bank buffer. Tests write files, flip bits, run a pass and then
 * read the sample flags. Bank images are built in memory and then damaged one field at a time to
 * reach each status. Loading runs on the test's own thread except in the last test, which starts
 * the engine's thread and must stop it again.
 */
#include "davade/qocore/qosoundevent.h"

#include "davade/qofile/qofile.h"
#include "davade/qofile/qofiledevice.h"
#include "davade/qofile/qopakdir.h"
#include "davade/qosound/tests/qosound_test_support.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

// An engine on the manual sink over a scratch folder of sample files.
struct SampleManager : soundtest::EngineFixture {
    std::string root;
    // The engine keeps a pointer to these words, not a copy, so a bit flipped here is seen at the
    // next synced update without another SetSampleSet call.
    uint32_t wanted[QoSoundEventManager::kSetWords] = {};
    std::vector<uint8_t> bankBuffer = std::vector<uint8_t>(1 << 16);

    void SetUp() override {
        soundtest::EngineFixture::SetUp();
        QoSoundBanksResetForTests();
        QoFileResetForTests();
        char tmpl[] = "/tmp/qobanksXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root = std::string(tmpl) + "/";
        QoFileInitEx(nullptr, nullptr, 0, 0, 0);
        std::strcpy(g_qoHostDevice.root, root.c_str());
        // A rising ramp from 0 to 19160, which fits 16 bits; 480 samples last 10 ms at 48 kHz.
        for (int i = 0; i < 480; ++i)
            pcm.push_back(int16_t(i * 40));
        // Must be cleared before SetSampleSet, because that call takes a thread slot when
        // threading is on.
        m->useThread = 0;
        m->SetSampleSet(wanted, QoSoundEventManager::kSetWords);
        m->SetBankBuffer(bankBuffer.data(), bankBuffer.data() + bankBuffer.size());
    }
    // The engine is reset first, while the folder it loads from and the buffers it points to still
    // exist.
    void TearDown() override {
        soundtest::EngineFixture::TearDown();
        QoSoundBanksResetForTests();
        QoFileResetForTests();
        std::system(("rm -rf '" + root + "'").c_str());
    }
    void Put(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::ofstream(root + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    std::vector<uint8_t> Wave() const {
        return soundtest::WaveFile(soundtest::PcmFormat(1, 48000, 16), pcm);
    }
    // Sets or clears one bit, 32 samples to a word: index 37 is bit 5 of word 1.
    void Want(int32_t index, bool on) {
        if (on)
            wanted[index / 32] |= 1u << (index % 32);
        else
            wanted[index / 32] &= ~(1u << (index % 32));
    }
    uint8_t Flags(int32_t index) { return m->Sample(index)->flags.load(); }
    // A synced update (the pass runs on this thread).
    void Pass() { m->Update(1); }
};

// A bank image: magic, entries of {name, data}, the size word as given
// (or the true size).
std::vector<uint8_t> Bank(uint32_t magic,
                          const std::vector<std::pair<std::string, std::vector<uint8_t>>>& entries,
                          int64_t sizeWord = -1) {
    // The table's offset depends on the magic, which is why the bank test patches entries at byte
    // 12 in one image and at byte 20 in another.
    const uint32_t table = uint32_t(QoPakDirEntriesAt(magic));
    std::vector<uint8_t> b(table + entries.size() * kQoPakDirEntrySize);
    soundtest::Put32(b.data(), magic);
    soundtest::Put32(b.data() + 4, uint32_t(entries.size()));
    for (size_t i = 0; i < entries.size(); ++i) {
        uint8_t* e = b.data() + table + i * kQoPakDirEntrySize;
        // An entry's words are the name offset, the data offset and the data size, with offsets
        // counted from the start of the image. The name is appended next, so the current size is
        // its offset.
        soundtest::Put32(e, uint32_t(b.size()));
        b.insert(b.end(), entries[i].first.begin(), entries[i].first.end());
        b.push_back(0);
        // Pads after the name so that the member's data starts at a multiple of 16.
        while (b.size() % 16)
            b.push_back(0);
        // Appending the name may have moved the vector's storage, so the entry pointer is worked
        // out again before it is used.
        e = b.data() + table + i * kQoPakDirEntrySize;
        soundtest::Put32(e + 4, uint32_t(b.size()));
        soundtest::Put32(e + 8, uint32_t(entries[i].second.size()));
        b.insert(b.end(), entries[i].second.begin(), entries[i].second.end());
    }
    // Written last, when the full length is known. A negative sizeWord means the true size; a
    // value such as 99 makes the header disagree with the image.
    soundtest::Put32(b.data() + 8, uint32_t(sizeWord < 0 ? int64_t(b.size()) : sizeWord));
    return b;
}

// The sound-event thread takes a thread slot, which never comes back.
using SampleManagerIsolated = SampleManager;

}  // namespace

TEST_F(SampleManager, LoadsAndUnloadsToFollowTheRequestedSet) {
    Put("a.wav", Wave());
    Put("b.wav", Wave());
    const int32_t a = QoSoundRegisterSample("a.wav", 0);
    const int32_t b = QoSoundRegisterSample("b.wav", 0);
    const int32_t gone = QoSoundRegisterSample("gone.wav", 0);
    Want(a, true);
    Want(b, true);
    Want(gone, true);

    // Nothing while loading is paused or a stream starts a track.
    for (std::atomic<uint8_t>* flag : {&QoSoundLoadingPaused, &QoSoundStreamStarting}) {
        // Each flag is raised alone and dropped again, so either one by itself is shown to hold
        // back a pass that has samples to load.
        flag->store(1);
        Pass();
        EXPECT_EQ(Flags(a), 0);
        flag->store(0);
    }

    Pass();
    EXPECT_EQ(Flags(a), kQoSampleLoaded);
    EXPECT_EQ(Flags(b), kQoSampleLoaded);
    EXPECT_NE(m->Sample(a)->data, nullptr);
    // A missing file is marked and never tried again.
    EXPECT_EQ(Flags(gone), kQoSampleMissing);
    // One requested sample that can't be loaded keeps this false, even though a and b are in.
    EXPECT_FALSE(m->AllRequestedLoaded());
    Put("gone.wav", Wave());
    Pass();
    EXPECT_EQ(Flags(gone), kQoSampleMissing);

    // Unrequested: b goes at once; a stays while a voice plays it, and goes
    // once the voice has ended; the missing record is dropped.
    Want(gone, false);
    // This voice holds a, so the next pass may unload b but not a.
    ASSERT_GE(m->PlaySample(a, -1, 0, nullptr, 48000, 1.0f, nullptr, 0, 0), 0);
    Want(a, false);
    Want(b, false);
    Pass();
    EXPECT_EQ(Flags(b), 0);
    EXPECT_EQ(m->Sample(b)->data, nullptr);
    EXPECT_EQ(Flags(a), kQoSampleLoaded);
    // Nothing is requested any more, yet the answer is still false while a remains loaded:
    // leftovers count as well as missing samples.
    EXPECT_FALSE(m->AllRequestedLoaded());
    Render(600);  // the one-shot ends
    // The first pass can release the ended voice and its hold on a; the second then runs with the
    // hold gone.
    Pass();
    Pass();
    EXPECT_EQ(Flags(a), 0);
    EXPECT_TRUE(m->AllRequestedLoaded());
}

TEST_F(SampleManager, TheGlobalSetterKeepsTheSetItHasForNull) {
    EXPECT_EQ(m->requestedSource, wanted);
    // The null source is refused with 0 and the count of 7 that came with it is ignored too, so
    // pointer and length stay a matching pair.
    EXPECT_EQ(QoSoundEventSetSampleSet(nullptr, 7), 0);
    EXPECT_EQ(m->requestedSource, wanted);
    EXPECT_EQ(m->requestedWords, QoSoundEventManager::kSetWords);
    uint32_t other[3] = {};
    EXPECT_EQ(QoSoundEventSetSampleSet(other, 3), 1);
    EXPECT_EQ(m->requestedSource, other);
    EXPECT_EQ(m->requestedWords, 3);
    EXPECT_EQ(m->threadSlot, -1);  // loading is not threaded here
}

TEST_F(SampleManager, ASampleLargerThanTheStagingBufferIsOutOfMemoryAndTheGroupGoesOn) {
    // Two bytes a sample make this kStagingBytes + 32 bytes of data, too large even before the
    // file's headers are added.
    pcm.assign(QoSoundEventManager::kStagingBytes / 2 + 16, 1);
    Put("huge.wav", Wave());
    pcm.assign(100, 2);
    Put("small.wav", Wave());
    const int32_t huge = QoSoundRegisterSample("huge.wav", 0);
    const int32_t small = QoSoundRegisterSample("small.wav", 0);
    Want(huge, true);
    Want(small, true);
    Pass();
    EXPECT_EQ(Flags(huge), kQoSampleOutOfMemory);
    EXPECT_EQ(Flags(small), kQoSampleLoaded);
    // A bad file is invalid, not retried.
    Put("bad.wav", {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'});
    // The file has a valid RIFF header but no chunks. It gets the same flag as a file that can't
    // be found.
    const int32_t bad = QoSoundRegisterSample("bad.wav", 0);
    Want(bad, true);
    Pass();
    EXPECT_EQ(Flags(bad), kQoSampleMissing);
}

TEST_F(SampleManager, BanksAreJudgedBeforeTheirSamplesLoad) {
    const auto wave = Wave();
    const int32_t s = QoSoundRegisterSample("banked.wav", 0);
    // The bank spells the name in capitals while the sample is registered in small letters;
    // count.pak, made from this image, still loads it, so the lookup ignores case.
    auto big = Bank(kQoPakDirMagic, {{"BANKED.WAV", wave}});
    auto hugeCount = big;
    soundtest::Put32(hugeCount.data() + 4, 0x7FFFFFFF);
    auto badName = big;
    // Sends the first entry's name offset far outside the image. The bank itself is still accepted
    // with status 0, but its sample is not found.
    soundtest::Put32(badName.data() + 12, 0xFFFFFF00);
    auto marked = Bank(kQoPakDirMagicLong, {{"banked.wav", wave}});
    marked[16] |= 1;
    auto checkedBad = Bank(0x12345679u, {{"banked.wav", wave}});
    // Byte 20 is where this image's first entry starts and 8 is its size word; 65536 bytes is far
    // more than the image holds.
    soundtest::Put32(checkedBad.data() + 20 + 8, 0x10000);  // member past the end
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        int32_t status;
        bool loads;
    } cases[] = {
        {"missing.pak", {}, 1, false},
        {"size.pak", Bank(kQoPakDirMagic, {{"banked.wav", wave}}, 99), 5, false},
        {"short.pak", {0x78, 0x56}, 5, false},
        {"magic.pak", Bank(0x11111111u, {{"banked.wav", wave}}), 4, false},
        {"checked.pak", checkedBad, 3, false},
        {"marked.pak", marked, 6, false},
        {"count.pak", hugeCount, 0, true},  // the entries inside the file still count
        {"name.pak", badName, 0, false},
        {"good.pak", Bank(0x12345679u, {{"other.wav", wave}, {"banked.wav", wave}}), 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.bytes.empty())
            Put(c.name, c.bytes);
        // Clears the flags and both masks by hand, so a case can't pass on what the one before it
        // loaded. As nothing is requested, a sample that loads here comes in because the bank
        // holds it.
        m->Sample(s)->flags.store(0);
        wanted[0] = 0;
        m->requested[0].store(0);
        m->loaded[0].store(0);
        const char* paths[] = {c.name};
        m->SetBankPaths(paths, 1);
        m->refresh.store(1);
        m->SyncSamples();
        EXPECT_EQ(QoSoundBankStatus.load(), c.status);
        EXPECT_EQ(m->bankPathsWaiting.load(), 0);
        EXPECT_EQ((m->loaded[0].load() >> s) & 1, c.loads ? 1u : 0u);
        EXPECT_EQ(Flags(s), c.loads ? kQoSampleLoaded : 0);
        // A bank becomes current only with status 0, whether or not it holds the sample.
        EXPECT_EQ(m->currentBank != nullptr, c.status == 0);
        // Releases the sample's data before the next case loads the same record again.
        m->loader->Close(m->Sample(s));
    }
}

TEST_F(SampleManagerIsolated, TheThreadFollowsTheSetAndStops) {
    Put("t.wav", Wave());
    const int32_t t = QoSoundRegisterSample("t.wav", 0);
    m->useThread = 1;
    // SetUp made this call with threading off; repeating it with useThread set is what takes the
    // slot.
    m->SetSampleSet(wanted, QoSoundEventManager::kSetWords);
    ASSERT_GE(m->threadSlot, 0);
    Want(t, true);
    m->Update(1);
    // Polls for up to 2000 sleeps of 1 ms, about two seconds, and leaves as soon as the sets
    // match.
    for (int i = 0; i < 2000 && !m->AllRequestedLoaded(); ++i)
        plat::os::sleepMs(1);
    EXPECT_TRUE(m->AllRequestedLoaded());
    EXPECT_EQ(Flags(t), kQoSampleLoaded);
    // The thread has to be gone before TearDown resets the engine and removes the folder.
    EXPECT_TRUE(m->StopThread(5000));
}
