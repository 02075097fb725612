/*
 * Drives a real SoundInterface from configuration text to spawned sounds, with a factory standing
 * in for the creation of sound objects. A fixture test resets the engine's globals, starts a
 * private memory pool, feeds text through Read, then plays samples and looks at the sample table
 * or at what the factory recorded. Those records are globals holding the latest spawn, so they
 * mean something only after a play in the same test. Audio goes to a manual sink and the event
 * manager runs without its thread, so results can be checked right after the call that causes
 * them.
 */
#include "dovidaz/Sound/SoundInterface.h"

#include "davade/pc/qolanguage.h"
#include "davade/qocore/qosoundevent.h"
#include "davade/qocore/qostrhash.h"
#include "davade/qofile/qofile.h"
#include "davade/qofile/qofpar.h"
#include "davade/qofile/qomemfile.h"
#include "davade/qomath/qorand.h"
#include "davade/qosound/qosoundengine.h"
#include "davade/qosound/qosoundstreams.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Sound/LevelMusic.h"
#include "dovidaz/Sound/SoundInternal.h"
#include "platform/audio.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>
#include "tools/testsupport/qo_test_paths.h"

namespace {

// The factory is a plain function without access to the fixture, so it reaches the running test's
// deque through this pointer, which is null between tests.
std::deque<SoundObject>* g_siTestObjects = nullptr;
SoundCreateRecord g_siTestLastCreate = {};
// The create record holds just a pointer to its sample; this copy keeps the values as they stood
// at the spawn, overrides and defaults applied.
SoundSample g_siTestLastSample = {};
int32_t g_siTestLastSpawnTag = 0;

// Records the spawn and hands back an object from the fixture's deque. The interface goes on using
// the returned pointer for handle updates, so objects must not move; a deque keeps its elements in
// place as it grows at the end, where a vector would not.
SoundObject* SoundInterfaceTestFactory(const SoundCreateRecord* record, int32_t, int32_t kind,
                                       const SoundSpawnArgs* spawn) {
    // Checked at every spawn, so a play with other spawn arguments fails in whichever test makes
    // it.
    EXPECT_EQ(kind, 8);
    EXPECT_EQ(spawn->words[0], 1);
    g_siTestLastCreate = *record;
    g_siTestLastSpawnTag = spawn->words[1];
    g_siTestLastSample = *record->sample;
    SoundObject& o = g_siTestObjects->emplace_back();
    o.sample = *record->sample;
    // A later update through a handle works out the object's rate from this factor, so it has to
    // match the one in the record.
    o.randomPitch = record->randomPitch;
    return &o;
}

// Holds one interface with its memory, engine and spawned objects. Tests work on file text and
// public fields; nothing is heard and no real sound object is made.
class SoundInterfaceTest : public ::testing::Test {
protected:
    // Builds from the bottom up: engine, pool, factory, interface. If a fatal check fails here,
    // the test body is skipped but TearDown still runs, with si null if it was not reached.
    void SetUp() override {
        Reset();
        plat::audio::setSinkKind(plat::audio::SinkKind::Manual);
        QoSoundInitV(nullptr, nullptr, 0, 0);
        m = QoSoundEventManager::Get();
        ASSERT_NE(m, nullptr);
        // With no thread, the sample manager's pass runs inside the calling update, and a check on
        // the next line sees its result.
        m->useThread = 0;
        ASSERT_TRUE(FrameworkArenaTake(&arena, 0x400000));
        ASSERT_TRUE(FrameworkMemoryStartUp(&pool, &arena.cursor, &arena.end, 0x300000, 0, nullptr));
        // Set before the factory is installed, as the factory writes through this pointer without
        // a check.
        g_siTestObjects = &objects;
        SoundObjectSetFactory(SoundInterfaceTestFactory);
        si = new SoundInterface;
        ASSERT_NE(si, nullptr);
        ASSERT_TRUE(si->Init());
    }
    // Undoes SetUp in the opposite order: the interface goes while its pool and engine still
    // stand, and the arena's memory is freed after the pool is reset. A null si is fine for
    // delete, which one test relies on.
    void TearDown() override {
        delete si;
        FrameworkMemoryResetForTests();
        std::free(reinterpret_cast<void*>(arena.base));
        Reset();
        plat::audio::resetAudioForTests();
        g_siTestObjects = nullptr;
    }
    // Runs before and after a test, so that globals left by another suite in the same process do
    // not leak in, nor this one's out.
    static void Reset() {
        QoSoundEngineResetForTests();
        SoundInterfaceResetForTests();
        QoSoundStreamsResetForTests();
        // Plays do nothing while sound is off, so a switch left on by another test would make the
        // play checks fail.
        QoSoundSetOff(0);
        QoFParResetForTests();
        QoFileResetForTests();
        QoRandResetForTests();
    }

    // Reads the text through the given table (the audio configuration's by
    // default), as from a file.
    void Read(std::string text, const QoFParCommand* table = nullptr) {
        // The fixture keeps the text because the memory file is opened on its bytes. Adding
        // another text can move the earlier strings, so no reader may stay open from one Read to
        // the next.
        texts.push_back(std::move(text));
        std::string& t = texts.back();
        QoFPar* r = QoFParOpenHandle("test.cfg", QoMemFileOpen(t.data(), int32_t(t.size()), 0));
        // A fatal failure returns from Read alone; the calling test carries on with whatever had
        // been read.
        ASSERT_NE(r, nullptr);
        if (table) {
            QoFParPushCommands(r, table);
            // Walks the lines by hand for a table that is passed in: a line's first word is
            // interpreted through the pushed commands, and a line without a word is passed over.
            while (QoFParGetLine(r))
                if (QoFParGetWord(r))
                    QoFParInterpretWord(r);
        } else {
            SoundInterfaceReadConfig(r, &si->groups);
        }
        QoFParClose(r);
    }
    // The lookup ignores case and finds the latest of equal names. Tests mostly use the result
    // unchecked, so the name must be one that their text defines.
    SoundSample* Named(const char* name) { return si->GetSample(si->FindSample(name)); }

    FrameworkArena arena{};
    MemoryManager pool{"SoundTestPool"};
    QoSoundEventManager* m = nullptr;
    // Owned by the fixture. A test that deletes it must also set it to null, or TearDown would
    // delete it twice.
    SoundInterface* si = nullptr;
    // Nothing is taken out during a test, so the size counts the spawns so far; a play that should
    // update or be refused leaves it unchanged.
    std::deque<SoundObject> objects;
    std::vector<std::string> texts;
};

// The Upper variants fold letters to upper case before hashing, so they equal the plain hash of
// the name in capitals. The N variant stops at its count: nine characters of "123456789xyz" hash
// like "123456789". Empty, null and zero-length input give 0, so 0 cannot tell a missing name from
// an empty one.
TEST(SoundHash, CrcOverFoldedNames) {
    EXPECT_EQ(SoundHashString("123456789"), 0x89A1897Fu);
    EXPECT_EQ(SoundHashBytes("123456789", 9), 0x89A1897Fu);
    EXPECT_EQ(SoundHashStringUpper("door_Open"), SoundHashString("DOOR_OPEN"));
    EXPECT_EQ(SoundHashBytesUpper("ab", 2), SoundHashString("AB"));
    EXPECT_EQ(SoundHashStringN("123456789xyz", 9), 0x89A1897Fu);
    EXPECT_EQ(SoundHashString(""), 0u);
    EXPECT_EQ(SoundHashString(nullptr), 0u);
    EXPECT_EQ(SoundHashStringN("abc", 0), 0u);
}

TEST_F(SoundInterfaceTest, SampleKeysAndClamps) {
    // The first line puts nearly every number outside its range, to show that values are cut to
    // the nearest limit and the line is kept.
    Read(
        "BasePath sfx\\\n"
        "Sample name boom fname boom.wav pri 300 pan 5 pitch_rnd 2 volume_rnd 1 near 300 far -4 "
        "fcat 70000 rumble 9 300 -1 2 global loop nofade pitch 22050\n"
        "Sample name low pri -300 volume 0 newvolume -200\n"
        "Sample name half newvolume -6\n"
        "Sample name loud newvolume 3\n"
        "Sample name capped volume 20000 invx2\n"
        "Sample name BOOM fname other.wav ; the later one wins\n"
        "Audio whatever\nReverb 1 2 3\nVolScale3D 0.5\nBleedNear 2\nBleedFar 4\nBleedMax 0.7\n");
    // Six Sample lines make six records: a repeated name adds a record and does not replace the
    // earlier one.
    ASSERT_EQ(si->sampleCount, 6);
    const SoundSample* first = si->GetSample(0);
    // Priorities are held to -128..127, so 300 ends as 127 here and -300 as -128 further down.
    EXPECT_EQ(first->priority, 127);
    EXPECT_EQ(first->pan, 1.0f);
    EXPECT_EQ(first->pitchVariation, 1.0f);
    // The volume variation has its upper limit at 0, so 1 is cut to 0; negative values are the
    // usable ones.
    EXPECT_EQ(first->volumeVariation, 0.0f);
    EXPECT_EQ(first->nearDist, 250.0f);
    EXPECT_EQ(first->farDist, 0.0f);
    EXPECT_EQ(first->precedence, kSoundPrecedenceSample);
    EXPECT_EQ(first->category, 65535);
    // The rumble numbers have separate limits: 9 becomes 5, 300 becomes 255 and -1 becomes 0.
    EXPECT_EQ(first->rumble1, 5.0f);
    EXPECT_EQ(first->rumble2, 255);
    EXPECT_EQ(first->rumble3, 0.0f);
    EXPECT_EQ(first->pitch, 22050);
    // The file number shares this field with the flags and depends on registration, so its bits
    // are masked off before comparing.
    EXPECT_EQ(first->flags & ~kSoundSampleFileMask,
              kSoundSampleLoop | kSoundSampleGlobal | kSoundSampleNoFade | kSoundSampleDefined);
    EXPECT_STREQ(m->Sample(first->FileId())->name, "sfx\\boom.wav");
    // Names ignore case; of two alike the later is found.
    EXPECT_EQ(si->FindSample("boom"), 5);
    EXPECT_STREQ(m->Sample(Named("Boom")->FileId())->name, "sfx\\other.wav");
    // With a length, just that many characters are compared: "bo" matches the start of both boom
    // records, and here the first is returned, not the latest.
    EXPECT_EQ(si->FindSampleN("bo", 2), 0);
    EXPECT_EQ(Named("low")->priority, -128);
    EXPECT_EQ(Named("low")->volume, 0);  // -200 dB taken as -96
    // Decibels are turned into a factor on the full volume 16383: 10^(-6/20) is about 0.501, which
    // gives about 8211.
    EXPECT_NEAR(Named("half")->volume, 8211, 60);
    // Here newvolume 3 ends at 32767, well above the 16383 to which the plain volume key is held
    // on the next line.
    EXPECT_EQ(Named("loud")->volume, 32767);
    EXPECT_EQ(Named("capped")->volume, 16383);
    EXPECT_EQ(Named("capped")->falloff, kSoundFalloffInvSquare);
    EXPECT_EQ(Named("low")->FileId(), -1);  // no fname: kept, unplayable
    EXPECT_EQ(si->GetVolScale3D(), 0.5f);
    EXPECT_EQ(si->GetBleedNear(), 2.0f);
    EXPECT_EQ(si->GetBleedFar(), 4.0f);
    EXPECT_EQ(si->GetBleedMax(), 0.7f);
    EXPECT_EQ(si->FindSample("nothing"), -1);
    EXPECT_EQ(si->FindSample(nullptr), -1);
    EXPECT_EQ(si->GetSample(6), nullptr);  // the sample count itself is past the table
    EXPECT_EQ(si->GetSampleTopBit(0), 1);
    EXPECT_EQ(si->GetSampleTopBit(-1), -1);
}

// A file name that is refused leaves its sample in the table with file number -1, so the name is
// still found and later lines read normally.
TEST_F(SoundInterfaceTest, FileNamesAreCheckedAndBounded) {
    const std::string longName(250, 'a');
    // The base path is 10 characters and the long file name 254, 264 together. The climbing name
    // takes three steps up from a base of two folders. A BasePath without a value clears the base,
    // which leaves the leading backslash of the rooted name at the very start.
    Read(
        "BasePath audio\\sfx\\\n"
        "Sample name long fname " +
        longName +
        ".wav\n"
        "Sample name climb fname ..\\..\\..\\etc\\passwd\n"
        "BasePath\nSample name rooted fname \\abs.wav\n"
        "Sample name fine fname fine.wav\n");
    EXPECT_EQ(Named("long")->FileId(), -1);
    EXPECT_EQ(Named("climb")->FileId(), -1);
    EXPECT_EQ(Named("rooted")->FileId(), -1);
    // Fatal, because the next line uses the number to fetch an engine sample and reads its name.
    ASSERT_GE(Named("fine")->FileId(), 0);
    EXPECT_STREQ(m->Sample(Named("fine")->FileId())->name, "fine.wav");
}

// A block is read when one of its listed platforms matches. PS3 stands in both lists, so winpc is
// what lets the second one in. The last sample shows that reading is back to normal after a
// skipped block.
TEST_F(SoundInterfaceTest, PlatformBlocks) {
    Read(
        "IfPlatform PS3 XBOX\nSample name skipped fname a.wav\nEndIfPlatform\n"
        "IfPlatform ps3 winpc\nSample name kept fname b.wav\nEndIfPlatform\n"
        "Sample name after fname c.wav\n");
    EXPECT_EQ(si->FindSample("skipped"), -1);
    EXPECT_GE(si->FindSample("kept"), 0);
    EXPECT_GE(si->FindSample("after"), 0);
}

TEST_F(SoundInterfaceTest, GroupsAndPickModes) {
    // The first Group line opens with an unknown sample and makes no group, so "a b c" becomes
    // group 0 and "b" group 1. A sample may be listed in more than one group.
    Read(
        "Sample name a fname a.wav\nSample name b fname b.wav\nSample name c fname c.wav\n"
        "Group nobody a b c\n"
        "Group a b c seq linear\n"
        "Group b seq SomeRepeat\n");
    EXPECT_EQ(si->groups.sequenceCount, 2);
    EXPECT_EQ(Named("a")->group, 0);
    EXPECT_EQ(si->groups.sequences[0].count, 3);
    EXPECT_EQ(si->groups.sequences[0].chooser, SequenceNextInOrder);
    // SomeRepeat gives the chooser that answers sample 0 for any member.
    EXPECT_EQ(si->groups.sequences[1].chooser, SequenceChooseZero);
    // Playing any member plays the group's next pick.
    si->PlaySampleNoHandle(2, nullptr, 1.0f, 1.0f, -1, 0);
    // Sample c was asked for, but the pick follows the group's own position: a on the first play,
    // b on the second.
    EXPECT_STREQ(g_siTestLastSample.name, "a");
    si->PlaySampleNoHandle(2, nullptr, 1.0f, 1.0f, -1, 0);
    EXPECT_STREQ(g_siTestLastSample.name, "b");
    // Answers how many members were marked, and 0 for a group number that does not exist.
    EXPECT_EQ(si->MarkGroupUsed(0), 3);
    EXPECT_EQ(si->MarkGroupUsed(7), 0);
}

TEST_F(SoundInterfaceTest, MembersOfAnUnmadeGroupAreDropped) {
    std::string text =
        "Sample name a fname a.wav\nSample name b fname b.wav\nSample name c fname c.wav\n";
    // Fills the table with one-member groups, so the group and member counts both end at
    // kSampleSequenceMax and the next line's group cannot be made.
    for (int32_t i = 0; i < kSampleSequenceMax; ++i)
        text += "Group a\n";
    text += "Group b c seq LINEAR\n";
    Read(text);
    EXPECT_EQ(si->groups.sequenceCount, kSampleSequenceMax);
    EXPECT_EQ(si->groups.memberCount, kSampleSequenceMax);
    // Neither the sample that would lead the group nor the one that follows may keep a number: it
    // would point to a group that does not exist.
    EXPECT_EQ(Named("b")->group, -1);
    EXPECT_EQ(Named("c")->group, -1);
    // Every new group renumbers its sample, so a ends in the last group made.
    EXPECT_EQ(Named("a")->group, kSampleSequenceMax - 1);
}

// AddSample answers the new count, so the record's index is one less. On a full table it answers
// the unchanged count, which a caller must not take for a new record.
TEST_F(SoundInterfaceTest, SamplesPastTheTableAreDropped) {
    SoundSample s;
    for (int32_t i = 0; i < kSoundSampleMax; ++i)
        ASSERT_EQ(si->AddSample(&s), i + 1);
    EXPECT_EQ(si->AddSample(&s), kSoundSampleMax);
    // The dropped sample is then named as a group's leader, so the Group line also has to cope
    // with a name that was never stored.
    Read("Sample name extra fname x.wav\nGroup extra a\n");
    EXPECT_EQ(si->sampleCount, kSoundSampleMax);
}

// States 0 to 3 have names of their own; a number on either side of that range must give UNKNOWN
// and not index past the names.
TEST(SoundOverlay, StreamLines) {
    const struct {
        int32_t state;
        const char* text;
    } cases[] = {{0, "Stream 1 : theme (IDLE)"},    {1, "Stream 1 : theme (PLAYING)"},
                 {2, "Stream 1 : theme (BUSY)"},    {3, "Stream 1 : theme (PAUSED)"},
                 {4, "Stream 1 : theme (UNKNOWN)"}, {-1, "Stream 1 : theme (UNKNOWN)"}};
    char line[64];
    for (const auto& c : cases) {
        EXPECT_EQ(SoundStreamLine(line, sizeof line, 1, "theme", c.state),
                  int32_t(std::strlen(c.text)));
        EXPECT_STREQ(line, c.text);
    }
    // Room for 8 leaves 7 characters and the closing zero. The answer is the length written,
    // unlike snprintf's, which would be the length wanted.
    EXPECT_EQ(SoundStreamLine(line, 8, 1, "theme", 0), 7);
    EXPECT_STREQ(line, "Stream ");
}

TEST_F(SoundInterfaceTest, APointOfThreeFloatsIsReadNoFurther) {
    // A vector's x is handed as a point: only its three floats are read (on
    // the heap, so reading a fourth would be caught), and the point is a place.
    Read("Sample name a fname a.wav pitch 11025\n");
    float* const three = new float[3]{4, 5, 6};
    SoundHandle h;
    si->PlaySample(0, three, &h, 1.0f, 1.0f, -1, 0);
    // Freed before the checks, so the record has to hold the position itself and not the caller's
    // pointer.
    delete[] three;
    ASSERT_TRUE(h.IsValid());
    EXPECT_EQ(g_siTestLastCreate.position[2], 6.0f);
    // The fourth component is filled in as 1, since the caller's point has none.
    EXPECT_EQ(g_siTestLastCreate.position[3], 1.0f);
}

// Follows one handle through its life: filled by a play, used for an update, kept while the slots
// run out, then stale once its sound is forgotten.
TEST_F(SoundInterfaceTest, PlaysFillHandlesUntilTheyRunOut) {
    Read("Sample name a fname a.wav pitch 11025 pitch_rnd 0.5\nSample name nofile\n");
    const float at[4] = {1, 2, 3, 1};
    SoundHandle h;
    si->PlaySample(0, at, &h, 0.5f, 2.0f, -1, 7);
    ASSERT_TRUE(h.IsValid());
    EXPECT_EQ(g_siTestLastCreate.position[1], 2.0f);
    EXPECT_EQ(g_siTestLastCreate.userData, 7);
    EXPECT_EQ(g_siTestLastCreate.removeWhenFinished, 1);
    // With pitch_rnd 0.5 the random factor lies between 0.5 and 1.5. Its distance from 1 is added
    // to the asked pitch, not multiplied, so a pitch of 2 ends between 1.5 and 2.5.
    const float dp = g_siTestLastCreate.randomPitch - 1.0f;
    EXPECT_LE(std::abs(dp), 0.5f);
    EXPECT_FLOAT_EQ(g_siTestLastCreate.pitch, 2.0f + dp);
    // A live handle updates its sound instead of starting another.
    const size_t made = objects.size();
    si->PlaySample(0, nullptr, &h, 0.25f, 1.0f, -1, 0);
    EXPECT_EQ(objects.size(), made);
    SoundObject* o = si->GetSoundObject(&h);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->volumeFactor, 0.25f);
    EXPECT_EQ(o->keepAlive, 1);
    // The update asks for pitch 1, so the factor is the spawn's randomPitch itself; 1.25 would
    // give 13781.25, cut to 13781.
    EXPECT_EQ(o->rate, int32_t(o->randomPitch * 11025.0f));

    // Nothing happens for index 1600, a sample without a file, or sound off.
    SoundHandle none;
    si->PlaySample(1600, nullptr, &none, 1, 1, -1, 0);
    si->PlaySample(1, nullptr, &none, 1, 1, -1, 0);
    QoSoundSetOff(1);
    si->PlaySample(0, nullptr, &none, 1, 1, -1, 0);
    QoSoundSetOff(0);
    // Serial 0 marks a handle that names no sound, so the refused plays have not touched it.
    EXPECT_EQ(none.serial, 0);
    EXPECT_EQ(objects.size(), made);

    // 128 slots: the 129th sound plays, its handle stays unchanged.
    std::vector<SoundHandle> held(kSoundHandleSlots);
    // Starts at 1 because h already holds a slot: 127 more plays bring the total to 128.
    for (int32_t i = 1; i < kSoundHandleSlots; ++i)
        si->PlaySample(0, nullptr, &held[size_t(i)], 1, 1, -1, 0);
    // Index 5 is a marker: it would change if the play wrote to the handle even without a free
    // slot.
    SoundHandle extra{5, 0};
    si->PlaySample(0, nullptr, &extra, 1, 1, -1, 0);
    EXPECT_EQ(extra.index, 5);
    EXPECT_EQ(extra.serial, 0);
    // The 127 plays of the loop and the one without a slot make 128 new sounds.
    EXPECT_EQ(objects.size(), made + kSoundHandleSlots);

    // A forgotten sound's handle is invalid, also once the slot is reused.
    si->ForgetSound(o);
    EXPECT_FALSE(h.IsValid());
    SoundHandle reuse;
    si->PlaySample(0, nullptr, &reuse, 1, 1, -1, 0);
    // The forgotten slot is the only free one, so the index comes back. The new serial is what
    // tells the two handles apart.
    EXPECT_EQ(reuse.index, h.index);
    EXPECT_FALSE(h.IsValid());
    EXPECT_EQ(si->GetSoundObject(&h), nullptr);
    EXPECT_EQ(h.serial, 0);  // zeroed
}

// The positional one-shots start a new sound every call, through the null
// handle with spawn tag -1 and user data 0, at the point (the listener's
// without one), with their volume and pitch.
TEST_F(SoundInterfaceTest, PositionalOneShotsStartANewSoundEachCall) {
    Read("Sample name a fname a.wav\n");
    const QoVec at = {1.0f, 2.0f, 3.0f};
    const struct {
        void (*play)(const QoVec*);
        float volume, pitch;
    } cases[] = {
        {[](const QoVec* p) { Sound_PlayAtVolume(0, p, 0.5f); }, 0.5f, 1.0f},
        {[](const QoVec* p) { Sound_PlayAtPitch(0, p, 1.5f); }, 1.0f, 1.5f},
        {[](const QoVec* p) { Sound_PlayAt(0, p, 0.25f, 0.75f); }, 0.25f, 0.75f},
    };
    for (const auto& c : cases) {
        const size_t made = objects.size();
        c.play(&at);
        // The second call shows that the shared handle, valid after the first, does not turn this
        // play into an update.
        c.play(&at);
        EXPECT_EQ(objects.size(), made + 2) << "two sounds";
        EXPECT_EQ(g_siTestLastCreate.volume, c.volume);
        EXPECT_EQ(g_siTestLastCreate.pitch, c.pitch);
        EXPECT_EQ(g_siTestLastCreate.userData, 0);
        EXPECT_EQ(g_siTestLastSpawnTag, -1);
        EXPECT_EQ(std::vector<float>(g_siTestLastCreate.position, g_siTestLastCreate.position + 4),
                  (std::vector<float>{1.0f, 2.0f, 3.0f, 1.0f}));
    }
    // The shared handle names the last sound and never updates it.
    EXPECT_TRUE(g_soundNullHandle.IsValid());
    // Copied first, as the next one-shot overwrites the shared handle.
    const SoundHandle last = g_soundNullHandle;
    const size_t before = objects.size();
    Sound_PlayAtVolume(0, &at, 1.0f);
    EXPECT_EQ(objects.size(), before + 1);
    EXPECT_NE(g_soundNullHandle.serial, last.serial);

    const size_t made = objects.size();
    Sound_PlayAtVolume(0, nullptr, 1.0f);  // at the listener
    EXPECT_EQ(objects.size(), made + 1);
    // An index past the table and a negative one are both refused without a spawn.
    Sound_PlayAtVolume(1600, &at, 1.0f);
    Sound_PlayAt(-1, &at, 1.0f, 1.0f);
    EXPECT_EQ(objects.size(), made + 1);
}

// Serials count through the negative numbers. After -1 comes 0, which means an empty handle, so
// the counter steps on to 1; a sound given 0 could never be found through its handle.
TEST_F(SoundInterfaceTest, SerialSkipsZeroOnWrap) {
    Read("Sample name a fname a.wav\n");
    si->nextSerial = -1;
    SoundHandle a, b;
    si->PlaySample(0, nullptr, &a, 1, 1, -1, 0);
    si->PlaySample(0, nullptr, &b, 1, 1, -1, 0);
    EXPECT_EQ(a.serial, -1);
    EXPECT_EQ(b.serial, 1);
    EXPECT_TRUE(a.IsValid());
    EXPECT_TRUE(b.IsValid());
}

TEST_F(SoundInterfaceTest, LevelKeywordsTakeEffectOnEnteringTheLevel) {
    Read(
        "Default near 3 far 30 falloff invx2\n"
        "Sample name a fname a.wav volume 1000\nSample name b fname b.wav near 5 far 6\n");
    // From lowest to highest the ranks are the global Default, the level's Sound_FallOff, the
    // sample's own near and far, and SampleOverride. Sample a has no distances of its own and
    // takes those of the Default line.
    EXPECT_EQ(si->GetSample(0)->precedence, kSoundPrecedenceGlobal);
    EXPECT_EQ(si->GetSample(0)->farDist, 30.0f);
    EXPECT_EQ(si->GetSample(0)->falloff, kSoundFalloffInvSquare);
    Read(
        "SampleOverride a volume 200 inv_xsqr near 9 loop\n"
        "SampleOverride unknown volume 1\n"
        "Sound_FallOff near 1 far 100 falloff Linear\n"
        "Sound_Volume_Scale 0.5\nSound_Near_Scale 2\nSound_Far_Scale 3\n",
        SoundLevelKeywords);
    // Pending until the level is entered.
    si->PlaySampleNoHandle(0, nullptr, 1, 1, -1, 0);
    // The override's 200 has been read but is not active yet, unlike the level default checked
    // next.
    EXPECT_EQ(g_siTestLastSample.volume, 1000);
    EXPECT_EQ(g_siTestLastSample.farDist, 100.0f);  // the level default outranks the global
    EXPECT_EQ(si->GetLevelVolumeScale(), 1.0f);
    si->OnThingEvent(kFrameworkEventEnterLevel, nullptr);
    EXPECT_EQ(si->GetLevelVolumeScale(), 0.5f);
    EXPECT_EQ(si->GetLevelNearScale(), 2.0f);
    EXPECT_EQ(si->GetLevelFarScale(), 3.0f);
    si->PlaySampleNoHandle(0, nullptr, 1, 1, -1, 0);
    EXPECT_EQ(g_siTestLastSample.volume, 200);
    EXPECT_EQ(g_siTestLastSample.nearDist, 9.0f);
    // The level default says Linear, so this value can only come from the override or the rank
    // below being ignored; the override's inv_xsqr is the same falloff as invx2.
    EXPECT_EQ(g_siTestLastSample.falloff, kSoundFalloffInvSquare);
    EXPECT_EQ(g_siTestLastSample.precedence, kSoundPrecedenceOverride);
    EXPECT_TRUE(g_siTestLastSample.flags & kSoundSampleLoop);
    // The sample's own line outranks the level default.
    si->PlaySampleNoHandle(1, nullptr, 1, 1, -1, 0);
    // Far 6 from the sample's line stands against the level's 100.
    EXPECT_EQ(g_siTestLastSample.farDist, 6.0f);
    // The level entered again without reading its keywords (a replay) keeps
    // its overrides and scales.
    si->OnThingEvent(kFrameworkEventEnterLevel, nullptr);
    EXPECT_EQ(si->GetLevelVolumeScale(), 0.5f);
    si->PlaySampleNoHandle(0, nullptr, 1, 1, -1, 0);
    EXPECT_EQ(g_siTestLastSample.volume, 200);
    // Freeing the level drops the overrides, the level default and scales.
    si->OnListenerEvent(kFrameworkEventLevelFreed, nullptr);
    // Overrides are looked up by sample index, and sample a is index 0.
    EXPECT_EQ(si->activeOverrides[0], nullptr);
    EXPECT_EQ(si->levelFalloff, nullptr);
    EXPECT_EQ(si->GetLevelVolumeScale(), 1.0f);
    si->PlaySampleNoHandle(0, nullptr, 1, 1, -1, 0);
    EXPECT_EQ(g_siTestLastSample.volume, 1000);
    EXPECT_EQ(si->OnThingEvent(kFrameworkEventExitLevel, nullptr), 1);
}

// An override line usually names just a few keys. Starting from the sample's values keeps the rest
// as they were, so "volume 200" alone would not change the pitch.
TEST(SampleOverrideTest, StartsAsACopyOfTheSample) {
    SoundSample s;
    s.flags = kSoundSampleLoop | kSoundSampleNoFade | kSoundSampleGlobal | 12;
    s.pitch = 22050;
    s.pitchVariation = 0.25f;
    s.volume = 9000;
    s.volumeVariation = -0.5f;
    s.priority = -3;
    s.nearDist = 2.0f;
    s.farDist = 40.0f;
    s.falloff = kSoundFalloffInvSquare;
    s.precedence = kSoundPrecedenceSample;
    SampleOverride o;
    o.InitFromSample(&s);
    EXPECT_EQ(o.loop, 1);
    EXPECT_EQ(o.noFade, 1);
    EXPECT_EQ(o.pitch, 22050);
    EXPECT_EQ(o.pitchVariation, 0.25f);
    EXPECT_EQ(o.volume, 9000);
    EXPECT_EQ(o.volumeVariation, -0.5f);
    EXPECT_EQ(o.priority, -3);
    EXPECT_EQ(o.nearDist, 2.0f);
    EXPECT_EQ(o.farDist, 40.0f);
    EXPECT_EQ(o.falloff, kSoundFalloffInvSquare);
    EXPECT_EQ(o.precedence, kSoundPrecedenceSample);
    // Taking a sample without these flags must clear the fields again, not just leave them as the
    // earlier copy set them.
    s.flags = kSoundSampleGlobal;
    o.InitFromSample(&s);
    EXPECT_EQ(o.loop, 0);
    EXPECT_EQ(o.noFade, 0);
    o.InitFromSample(nullptr);  // nothing changes
    EXPECT_EQ(o.pitch, 22050);
}

// Marks live in the wanted set by file number. An update drops them again unless a named set holds
// them, so a caller must either mark anew or save.
TEST_F(SoundInterfaceTest, WantedBitsLastOneUpdateUnlessSaved) {
    Read("Sample name a fname a.wav\nSample name b fname b.wav\n");
    SoundSample* a = si->GetSample(0);
    SoundSample* b = si->GetSample(1);
    si->MarkSampleUsed(a);
    EXPECT_EQ(si->IsSampleMarked(a), 1);
    si->Update(0, nullptr);
    EXPECT_EQ(si->IsSampleMarked(a), 0);
    si->MarkSampleUsed(b);
    ASSERT_NE(si->SaveUsedSet("LevelBits"), nullptr);
    // Saving under a name already in use returns the same set, found by the name's hash, and adds
    // no second one.
    EXPECT_EQ(si->SaveUsedSet("LevelBits"), si->FindUsedSet(QoStrHash("LevelBits")));
    EXPECT_EQ(si->usedSets.count, 1);
    si->Update(0, nullptr);
    // Twice, because one update is what ends an unsaved mark; b has to outlast more than that.
    si->Update(0, nullptr);
    EXPECT_EQ(si->IsSampleMarked(b), 1);
    // Bits outside the set change nothing.
    si->SetSampleUsedBit(1600);
    si->SetSampleUsedBit(-1);
    EXPECT_EQ(si->IsSampleUsed(1600), 0);
    // Takes the file number, while the Mark calls take a sample; the two numberings differ once
    // music or shared files are registered.
    si->ClearSampleUsedBit(b->FileId());
    EXPECT_EQ(si->IsSampleMarked(b), 0);
    // The live bit was cleared but the saved set still has it, so loading brings it back.
    si->LoadUsedSet("LevelBits");
    EXPECT_EQ(si->IsSampleMarked(b), 1);
    si->UnmarkSampleUsed(b);
    EXPECT_EQ(si->IsSampleMarked(b), 0);
    EXPECT_EQ(si->IsSampleMarked(nullptr), 0);
    // The list holds a -1 and a repeated index, neither of which may disturb the others.
    const int32_t list[] = {0, 1, -1, 0};
    si->MarkSamplesUsed(list, 4);
    EXPECT_EQ(si->IsSampleMarked(a), 1);
    EXPECT_EQ(si->AnyUsedSampleMissing(), 1);  // nothing is loaded
}

TEST_F(SoundInterfaceTest, MissingConfigStillRegistersTheSets) {
    si->LoadAudioConfig();
    EXPECT_EQ(si->audioConfigLoaded, 1);
    EXPECT_EQ(si->sampleCount, 0);
    // Even without a file, the manager must be given the wanted set, or later marks would never
    // reach it.
    EXPECT_EQ(m->requestedSource, si->wanted);
    EXPECT_NE(std::string(SoundAudioLogLast()).find("Cannot find audio.cfg"), std::string::npos);
    EXPECT_EQ(SoundObj_PlayNamedAt("none", nullptr), -1);
}

// The data set's configuration, read from the game's data folder.
TEST_F(SoundInterfaceTest, LoadsTheDataSetsConfiguration) {
    // Two mebibytes, local to the test, so the heap must let go of it before the test returns.
    std::vector<uint8_t> block(2u << 20);
    SoundInterface::CreateSampleHeap(block.data(), uint32_t(block.size()), 1);
    char cwd[4096];
    // The configuration's paths are relative and the working directory belongs to the whole
    // process, so the old one is kept to go back to.
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir((std::string(QO_SOURCE_ROOT) + "/data").c_str()), 0);
    si->LoadAudioConfig();
    SoundInterface::LoadAudioLogConfig();
    // The first synced update hands the wanted set to the sample manager,
    // whose pass (inline here) loads the global sample.
    EXPECT_EQ(si->AnyUsedSampleMissing(), 1);
    si->Update(0, nullptr);
    // Restored ahead of the checks below: a fatal one returns at once and would leave later tests
    // in the data folder.
    ASSERT_EQ(chdir(cwd), 0);

    EXPECT_EQ(si->sampleCount, 3);
    EXPECT_EQ(si->FindSample("console_only"), -1);
    const SoundSample* click = Named("ui_click");
    ASSERT_NE(click, nullptr);
    EXPECT_NEAR(click->volume, 8211, 60);
    EXPECT_STREQ(m->Sample(click->FileId())->name, "audio\\sfx\\click.wav");
    // Two samples that name the same file share one engine number, so the file is registered once.
    EXPECT_EQ(Named("thud")->FileId(), Named("thud_soft")->FileId());
    EXPECT_EQ(Named("thud_soft")->group, 0);
    EXPECT_EQ(si->GetSample(si->FindSample("thud"))->precedence, kSoundPrecedenceSample);
    EXPECT_EQ(si->GetSample(si->FindSample("thud_soft"))->precedence, kSoundPrecedenceGlobal);
    // The global sample is the base resident set and wanted from the start.
    const int32_t id = click->FileId();
    // Sets keep 32 files to a word: number 37 is bit 5 of word 1.
    EXPECT_TRUE(si->baseResident[id >> 5] & (1u << (id & 31)));
    EXPECT_EQ(si->IsSampleUsed(id), 1);
    EXPECT_EQ(si->IsSampleUsed(Named("thud")->FileId()), 0);
    EXPECT_EQ(m->requestedSource, si->wanted);
    // The bank buffer gets one mebibyte, half of the block handed to the heap.
    EXPECT_EQ(m->bankBufferEnd - m->bankBufferStart, 1 << 20);
    EXPECT_EQ(si->audioConfigLoaded, 1);
    EXPECT_EQ(si->IsSampleUsed(id), 1);
    EXPECT_EQ(si->IsSampleResident(si->FindSample("ui_click")), 1);
    EXPECT_EQ(si->IsSampleResident(si->FindSample("thud")), 0);
    EXPECT_EQ(si->AnyUsedSampleMissing(), 0);

    // The music configuration came first: its first track is engine sample
    // 0, a music track that loops (track value 0); the yard's sting, an
    // overlay that plays once, is sample 1 (track value 1).
    EXPECT_EQ(si->musicConfigLoaded, 1);
    EXPECT_EQ(si->musicTrackCount, 2);
    EXPECT_STREQ(m->Sample(1)->name, "audio\\music\\yard_sting.ogg");
    EXPECT_EQ(m->Sample(1)->trackValue, 1);
    EXPECT_EQ(Music_FindTrack(kQoMusicOverlay, "yard_sting"), 1);
    EXPECT_STREQ(m->Sample(0)->name, "audio\\music\\theme.ogg");
    EXPECT_NE(m->Sample(0)->kind, kQoSampleKindEffect);
    EXPECT_EQ(m->Sample(0)->trackValue, 0);
    const QoMusicTrack* theme = si->musicPlayer.FindTrack(kQoMusicAction);
    ASSERT_NE(theme, nullptr);
    EXPECT_STREQ(theme->name, "theme");
    EXPECT_EQ(theme->sample[0], 0);
    EXPECT_NEAR(theme->attenuation, 0.708f, 0.001f);
    EXPECT_EQ(QoMusicPlayerGlobal, &si->musicPlayer);
    // Game code finds the track by kind and name.
    EXPECT_EQ(Music_FindTrack(kQoMusicAction, "Theme"), 0);
    EXPECT_EQ(Music_FindTrack(kQoMusicQuiet, "theme"), -1);
    // The music tracks were registered first and took the lowest numbers, so an effect cannot be
    // 0.
    EXPECT_GT(click->FileId(), 0);

    EXPECT_EQ(g_soundAudioLog.gamePlay, 1);
    EXPECT_EQ(g_soundAudioLog.loading, 1);
    EXPECT_EQ(g_soundAudioLog.oneShot, 0);
    EXPECT_EQ(g_soundAudioLog.filter[0], 0);
    // The filter was left empty, which lets any name through.
    EXPECT_TRUE(SoundAudioLogFilter("thud"));
    // The engine gives its samples back to the heap before the block goes.
    QoSoundEngineResetForTests();
    // Detaches the heap from the block, which is gone before TearDown runs.
    SoundInterface::CreateSampleHeap(nullptr, 0, 0);
}

// Short names must go back to the pool as the blocks they came from: a free
// of a 4-byte block taken as 8 would hand it out again over its neighbour.
TEST_F(SoundInterfaceTest, ShortPoolStringsComeBackWhole) {
    char* a = SoundPoolStrDup("ab");
    char* b = SoundPoolStrDup("cd");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    SoundPoolStrFree(a);
    auto* c = static_cast<char*>(SoundPoolAlloc(8));
    ASSERT_NE(c, nullptr);
    // Fills the whole block and leaves no closing zero, so any overlap with b would show in the
    // next check.
    std::memset(c, 'x', 8);
    EXPECT_STREQ(b, "cd");
    // Goes back with its size, since it holds no closing zero from which a length could be found.
    SoundPoolFree(c, 8);
    SoundPoolStrFree(b);
}

// Languages in the table without a code, and an unknown number, give an empty string and not null.
TEST(SoundMusic, LanguageCodes) {
    const struct {
        int32_t language;
        const char* code;
    } cases[] = {{ENGLISH, "FRE"}, {AMERICAN, "FRE"}, {FRENCH, "FRE"}, {GERMAN, "GER"},
                 {SPANISH, "SPA"}, {ITALIAN, "ITA"},  {DUTCH, "DUT"},  {RUSSIAN, "RUS"},
                 {JAPANESE, ""},   {POLISH, ""},      {-1, ""}};
    for (const auto& c : cases)
        EXPECT_STREQ(SoundMusicLanguageCode(c.language), c.code) << c.language;
}

// The interface drives its player: the update runs the player's frame, and
// the missing file leaves no bank (plays answer -2) yet counts as loaded.
TEST_F(SoundInterfaceTest, UpdateDrivesTheMusicPlayer) {
    si->LoadMusicConfig();
    EXPECT_EQ(si->musicConfigLoaded, 1);
    EXPECT_EQ(si->musicPlayer.bank, nullptr);
    EXPECT_EQ(QoAudioStreamPlay(kQoMusicAction), kQoMusicNoBank);
    // Fades to 0 over one second; the frame of 0.25 seconds below takes a quarter off the full
    // volume and leaves 0.75.
    QoMusicSetVolume(&si->musicPlayer, 0.0f, 1.0f);
    ThingUpdateData frame{};
    frame.frameTime = 0.25f;
    si->Update(0, &frame);
    EXPECT_NEAR(si->musicPlayer.musicVolume, 0.75f, 1e-5f);
    QoSoundSwitches.renderStreams = 1;
    si->Render(0, nullptr);  // lists the streams into the discarding text call
    delete si;
    // Keeps TearDown from deleting the interface a second time.
    si = nullptr;
    // The global must not outlast the player inside the interface, or later music calls would go
    // through freed memory.
    EXPECT_EQ(QoMusicPlayerGlobal, nullptr);
}

TEST_F(SoundInterfaceTest, AudioLogSwitchesAndFilter) {
    EXPECT_TRUE(SoundAudioLogFilter("anything"));
    // The filter matches anywhere in a name and ignores case: DOOR is found inside big_door_open,
    // but not in bell.
    std::snprintf(g_soundAudioLog.filter, sizeof g_soundAudioLog.filter, "DOOR");
    EXPECT_TRUE(SoundAudioLogFilter("big_door_open"));
    EXPECT_FALSE(SoundAudioLogFilter("bell"));
}

}  // namespace
