/*
 * Plays movies through the slot layer and loads subtitle files, then checks the results in the
 * globals QoFmvSlots and QoFmvSubtitles. The tests write their own subtitle and movie files
 * through the fixture, which records the paths and deletes the files afterwards. Players run
 * against a test clock with a sleeper that does nothing, so a wait costs no real time and playback
 * moves on when a test advances the clock. Slots, subtitles, language, text table and clock are
 * shared by the whole process, so the fixture's teardown has to reset them or one test's state
 * would reach the next.
 */
#include "davade/pc/qolanguage.h"
#include "davade/qocore/qotexttable.h"
#include "davade/qofile/qotimer.h"
#include "davade/qovideo/qofmv.h"
#include "platform/os.h"
#include "platform/video.h"
#include "platform/video/tests/video_test_support.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace video = plat::video;
using video::test::MovieSpec;

class FmvSlot : public ::testing::Test {
protected:
    void SetUp() override {
        // A path prefix and not a folder: a file "a.sub" becomes "fmvslot_<pid>_<test>_a.sub" in
        // the temporary folder. Process id and test name keep runs side by side from overwriting
        // one another's files.
        folder_ = ::testing::TempDir() + "fmvslot_" + std::to_string(getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_";
        QoTextResetForTests();
        QoSetLanguage(ENGLISH);
        previousSleeper_ = QoFrameSetSleeper([](uint32_t) {});
        plat::os::setTestClock(true, 1'000'000'000);
    }
    void TearDown() override {
        QoFmvSlotsResetForTests();
        // The entries point into a block local to the test body, which is already destroyed when
        // teardown runs, so the pointers are dropped here.
        QoFmvSubtitles = {};
        QoTextResetForTests();
        QoSetLanguage(ENGLISH);
        QoFrameSetSleeper(previousSleeper_);
        plat::os::setTestClock(false);
        video::resetForTests();
        for (const std::string& f : files_)
            std::remove(f.c_str());
    }
    std::string Put(const std::string& name, const std::string& text) {
        const std::string path = folder_ + name;
        // The stream is a temporary that closes at the end of this statement, so the text is on
        // disk before the path is returned. Binary mode keeps the line ends as given.
        std::ofstream(path, std::ios::binary) << text;
        files_.push_back(path);
        return path;
    }
    std::string Movie(const std::string& name, const MovieSpec& spec = MovieSpec{}) {
        const std::string path = folder_ + name;
        // A failed write marks the test as failed but does not end it; the path is recorded all
        // the same, and removing a file that is not there does no harm.
        EXPECT_TRUE(video::test::writeMovie(path, spec));
        files_.push_back(path);
        return path;
    }

    std::string folder_;
    std::vector<std::string> files_;
    QoFrameSleeper previousSleeper_ = nullptr;
};

// Copies the text out of the loader's block. The index is not checked, so it must be below
// QoFmvSubtitles.count.
std::string SubText(int32_t i) {
    return static_cast<const char*>(QoFmvSubtitles.entries[i].text);
}

// A text-table entry reachable by its label.
struct OneLabel {
    // The table and its bucket keep the address of this member, so the object must stay in place
    // and alive for as long as labels are looked up.
    QoTextEntry entry{};
    OneLabel(const char* label, const char* text) {
        entry.label = label;
        entry.text = text;
        entry.hash = QoTextLabelHash(label);
        QoTextTable* table = QoTextGetTable(0);
        table->entries = &entry;
        table->count = 1;
        table->buckets[QoTextBucket(label)] = &entry;
    }
};

TEST_F(FmvSlot, SubtitlesWithoutKeywordKeepTheFirstLineAndStoreInFileOrder) {
    // The start of the second line is a sum, 1+1, expected as 2.0, and quotes hold its two words
    // together as one text.
    const std::string file = Put("a.sub", "0.5 Hello\n1+1 \"Two words\"\n3 last\n");
    // The filler is not zero, so a text stored without its terminator would run on into it and
    // fail the comparison.
    std::vector<uint8_t> block(4096, 0xCD);
    uintptr_t bump = uintptr_t(block.data());
    const uintptr_t end = bump + block.size();
    EXPECT_EQ(QoFmvLoadSubtitles(file.c_str(), &bump, end, 7), 3);
    ASSERT_EQ(QoFmvSubtitles.count, 3);
    EXPECT_EQ(QoFmvSubtitles.option, 7);
    EXPECT_EQ(QoFmvSubtitles.current, 0);
    EXPECT_FLOAT_EQ(QoFmvSubtitles.entries[0].start, 0.5f);
    EXPECT_FLOAT_EQ(QoFmvSubtitles.entries[1].start, 2.0f);
    EXPECT_FLOAT_EQ(QoFmvSubtitles.entries[2].start, 3.0f);
    EXPECT_EQ(SubText(0), "Hello");
    EXPECT_EQ(SubText(1), "Two words");
    EXPECT_EQ(SubText(2), "last");
    // Texts and entries are inside the block, and the bump pointer is past them.
    const uintptr_t entries = uintptr_t(QoFmvSubtitles.entries);
    EXPECT_GE(entries, uintptr_t(block.data()));
    // The bump pointer ends exactly behind the third entry, with no gap after the array.
    EXPECT_EQ(bump, entries + 3 * sizeof(QoFmvSubtitle));
    EXPECT_LE(bump, end);
}

TEST_F(FmvSlot, SubtitlesFromStringsLookUpLabelsAndAMissingOneIsASpace) {
    OneLabel label("SUB_HI", "Hi there");
    // The keyword line is not a subtitle itself, which is why three lines give a count of 2.
    const std::string file = Put("b.sub", "fromstrings\n0 SUB_HI\n2 SUB_NONE\n");
    std::vector<uint8_t> block(1024);
    uintptr_t bump = uintptr_t(block.data());
    ASSERT_EQ(QoFmvLoadSubtitles(file.c_str(), &bump, bump + block.size(), 0), 2);
    EXPECT_EQ(SubText(0), "Hi there");
    EXPECT_EQ(SubText(1), " ");
}

TEST_F(FmvSlot, SubtitlesStopWhereTextsWouldMeetEntries) {
    std::string text;
    for (int i = 0; i < 40; ++i)
        text += std::to_string(i) + " line_number_" + std::to_string(i) + "\n";
    const std::string file = Put("c.sub", text);
    std::vector<uint8_t> block(300 + 64, 0xCD);
    // Rounds up to a multiple of 16, at most 15 bytes on. With 364 bytes in the vector and 300
    // given to the loader, at least 49 filler bytes remain behind the end for the check below.
    uintptr_t start = (uintptr_t(block.data()) + 15) & ~uintptr_t(15);
    uintptr_t bump = start;
    const uintptr_t end = start + 300;
    // The forty texts alone come to 550 characters (10 of 13 and 30 of 14), so they cannot all fit
    // in 300 bytes and the loader has to stop early.
    const int32_t n = QoFmvLoadSubtitles(file.c_str(), &bump, end, 0);
    EXPECT_GT(n, 0);
    EXPECT_LT(n, 40);
    EXPECT_LE(bump, end);
    for (int32_t i = 0; i < n; ++i)
        EXPECT_EQ(SubText(i), "line_number_" + std::to_string(i));
    // Nothing past the block's end was touched.
    for (uintptr_t p = end; p < uintptr_t(block.data()) + block.size(); ++p)
        EXPECT_EQ(*reinterpret_cast<uint8_t*>(p), 0xCD);

    // A missing file leaves no subtitles.
    bump = start;
    EXPECT_EQ(QoFmvLoadSubtitles((folder_ + "none.sub").c_str(), &bump, end, 3), 0);
    // The load before this one left a count above 0, so this also shows that a failed load clears
    // the earlier subtitles.
    EXPECT_EQ(QoFmvSubtitles.count, 0);
    EXPECT_EQ(QoFmvSubtitles.entries, nullptr);
}

TEST_F(FmvSlot, OpenSlotFillsAGroupAndRefusesAThirdOpen) {
    const std::string movie = Movie("m.qmv");
    QoSetLanguage(AMERICAN);
    // The fourth argument picks the group, here slots 0 and 1, while group 1 begins at slot 2. The
    // last argument decides the format: 1 gives 24 and 0 gives 16.
    QoFmvSlot* first = QoFmvOpenSlot(movie.c_str(), 5, 6, 0, 1);
    ASSERT_EQ(first, &QoFmvSlots[0]);
    EXPECT_EQ(first->inUse, 1);
    EXPECT_EQ(first->player.scale[0], 1.0f);
    EXPECT_EQ(first->player.scale[1], 1.0f);
    EXPECT_EQ(first->player.args[0], 5);
    EXPECT_EQ(first->player.args[1], 6);
    // The language was set to AMERICAN above, yet the player is expected to hold ENGLISH.
    EXPECT_EQ(first->player.language, ENGLISH);
    EXPECT_EQ(first->player.format, 24);
    EXPECT_EQ(first->player.state.load(), kQoFmvPlayerPlaying);

    QoFmvSlot* second = QoFmvOpenSlot(movie.c_str(), 0, 0, 0, 0);
    ASSERT_EQ(second, &QoFmvSlots[1]);
    EXPECT_EQ(second->player.format, 16);
    // Both slots of the group play: the open is refused, they go on.
    EXPECT_EQ(QoFmvOpenSlot(movie.c_str(), 0, 0, 0, 0), nullptr);
    EXPECT_NE(QoFmvSlots[0].player.video, nullptr);
    EXPECT_NE(QoFmvSlots[1].player.video, nullptr);
    // The other group is free.
    EXPECT_EQ(QoFmvOpenSlot(movie.c_str(), 0, 0, 1, 0), &QoFmvSlots[2]);

    // The first slot freed: the next open takes it again.
    QoFmvSlotClose(first);
    EXPECT_EQ(QoFmvOpenSlot(movie.c_str(), 0, 0, 0, 0), &QoFmvSlots[0]);
}

TEST_F(FmvSlot, OpenSlotFailuresLeaveTheSlotFree) {
    const std::string bik = Movie("real.bik");  // the movie layer does not play these
    const std::string longName(600, 'x');
    // The names run one after another against slot 0, so a failure that kept the slot would show
    // at once and also spoil the next round.
    for (const char* name : {static_cast<const char*>(nullptr), bik.c_str(), longName.c_str(),
                             "/no/such/movie.qmv"}) {
        EXPECT_EQ(QoFmvOpenSlot(name, 0, 0, 0, 0), nullptr) << (name ? name : "null");
        EXPECT_EQ(QoFmvSlots[0].inUse, 0);
        EXPECT_EQ(QoFmvSlots[0].player.video, nullptr);
    }
}

TEST_F(FmvSlot, RestartOpensTheNewMovieOrStartsThePlayerAgain) {
    const std::string a = Movie("a.qmv");
    MovieSpec five;
    // Five frames set this movie apart from the default one, which has 3, so the frame count tells
    // which movie is open.
    five.frames = 5;
    const std::string b = Movie("b.qmv", five);
    QoFmvSlot* slot = QoFmvOpenSlot(a.c_str(), 1, 2, 0, 0);
    ASSERT_NE(slot, nullptr);
    // A playing player opens the new movie at once.
    EXPECT_EQ(QoFmvRestart(&slot->player, b.c_str(), 1), 1);
    ASSERT_NE(slot->player.video, nullptr);
    EXPECT_EQ(slot->player.video->frames, 5u);
    EXPECT_EQ(slot->player.format, 24);

    // A stopped player is released and started again with its arguments.
    QoFmvSlotPlayerStop(&slot->player);
    EXPECT_EQ(QoFmvSlotPlayerUpdate(&slot->player), kQoFmvPlayerStopped);
    EXPECT_EQ(QoFmvRestart(&slot->player, a.c_str(), 0), 1);
    EXPECT_EQ(slot->player.state.load(), kQoFmvPlayerPlaying);
    EXPECT_EQ(slot->player.video->frames, 3u);
    EXPECT_EQ(slot->player.args[0], 1);
    EXPECT_EQ(slot->player.args[1], 2);

    // A player that never reaches 4 (its open under way elsewhere): the wait
    // gives up after 2 s and the player starts again.
    slot->player.state = kQoFmvPlayerOpening;
    EXPECT_EQ(QoFmvRestart(&slot->player, "/no/such/movie.qmv", 0), 0);
    EXPECT_EQ(slot->player.state.load(), kQoFmvPlayerIdle);
    EXPECT_EQ(slot->player.video, nullptr);
}

TEST_F(FmvSlot, APlayerPlaysToTheEnd) {
    const std::string a = Movie("a.qmv");
    QoFmvSlot* slot = QoFmvOpenSlot(a.c_str(), 0, 0, 1, 0);
    ASSERT_NE(slot, nullptr);
    int32_t state = kQoFmvPlayerPlaying;
    // The bound of 100 rounds turns a player that does not stop into a failed test instead of an
    // endless loop.
    for (int i = 0; i < 100 && state == kQoFmvPlayerPlaying; ++i) {
        state = QoFmvSlotPlayerUpdate(&slot->player);
        plat::os::advanceTestClock(50'000'000);
    }
    EXPECT_EQ(state, kQoFmvPlayerStopped);
}

}  // namespace
