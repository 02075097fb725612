#include "dovidaz/Sound/SampleSequence.h"
#include "dovidaz/Sound/SoundSample.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

namespace {

class SampleSequences : public ::testing::Test {
protected:
    void SetUp() override {
        samples.assign(2000, SoundSample{});
        SoundSampleTableSet(samples.data(), int32_t(samples.size()));
        table = std::make_unique<SampleSequenceTable>();
        SequenceTableClear(table.get());
        SoundSequenceSeedRandom(kSoundSequenceSeed);
    }
    void TearDown() override {
        SoundSampleTableSet(nullptr, 0);
        SoundSequenceSeedRandom(kSoundSequenceSeed);
    }
    SampleSequenceTable* T() { return table.get(); }

    // A sequence made as the audio configuration makes it.
    int32_t make(std::initializer_list<int32_t> members, int32_t mode) {
        auto it = members.begin();
        int32_t s = SoundSequenceCreate(T(), *it);
        for (++it; it != members.end(); ++it)
            SequenceAddSample(T(), s, *it);
        SoundSequenceSetMode(T(), s, mode);
        return s;
    }

    std::vector<int32_t> plays(int32_t sample, int n) {
        std::vector<int32_t> out;
        for (int i = 0; i < n; ++i)
            out.push_back(SequenceResolveSample(T(), sample));
        return out;
    }

    std::vector<SoundSample> samples;
    std::unique_ptr<SampleSequenceTable> table;
};

TEST_F(SampleSequences, InOrderWrapsToTheFirstMemberAfterLoading) {
    make({50, 51}, 2);  // an earlier sequence, so that start is not 0
    int32_t s = make({10, 11, 12}, 2);
    EXPECT_EQ(s, 1);
    EXPECT_EQ(samples[11].group, 1);
    EXPECT_EQ(plays(11, 5), (std::vector<int32_t>{10, 11, 12, 10, 11}));
    EXPECT_EQ(plays(50, 3), (std::vector<int32_t>{50, 51, 50}));
}

TEST_F(SampleSequences, BackAndForthReversesAtBothEnds) {
    make({20, 21, 22}, 3);
    EXPECT_EQ(plays(20, 6), (std::vector<int32_t>{21, 20, 21, 22, 21, 20}));
    // One member: always that member, never a neighbour's.
    make({30}, 3);
    EXPECT_EQ(plays(30, 3), (std::vector<int32_t>{30, 30, 30}));
}

TEST_F(SampleSequences, ZeroAndRandomModes) {
    make({40, 41}, 1);
    EXPECT_EQ(plays(41, 2), (std::vector<int32_t>{0, 0}));
    // Random: only the leading members whose pitch is set take part, and a
    // pick never repeats the last one.
    for (int32_t i = 60; i <= 63; ++i)
        samples[i].pitch = 22050;
    samples[62].pitch = 0;
    make({60, 61, 62, 63}, 9);
    std::vector<int32_t> two = plays(60, 20);
    for (size_t i = 0; i < two.size(); ++i) {
        EXPECT_TRUE(two[i] == 60 || two[i] == 61) << two[i];
        if (i) {
            EXPECT_NE(two[i], two[i - 1]);
        }
    }
    samples[62].pitch = 22050;
    std::set<int32_t> seen;
    std::vector<int32_t> four = plays(60, 200);
    for (size_t i = 0; i < four.size(); ++i) {
        EXPECT_GE(four[i], 60);
        EXPECT_LE(four[i], 63);
        if (i) {
            EXPECT_NE(four[i], four[i - 1]);
        }
        seen.insert(four[i]);
    }
    EXPECT_EQ(seen.size(), 4u);
    // No member with a pitch yet: the first member plays every time.
    make({80, 81}, 0);
    EXPECT_EQ(plays(80, 3), (std::vector<int32_t>{80, 80, 80}));
    // A new sequence starts random; the mode switch resets the step.
    int32_t s = SoundSequenceCreate(T(), 70);
    EXPECT_EQ(T()->sequences[s].chooser, SequenceChooseRandom);
    SoundSequenceSetMode(T(), s, 3);
    EXPECT_EQ(T()->sequences[s].step, 1);
    SoundSequenceSetMode(T(), s, 2);
    EXPECT_EQ(T()->sequences[s].step, 0);
    SoundSequenceSetMode(T(), 240, 2);  // ignored
    SoundSequenceSetMode(T(), -1, 2);
}

TEST_F(SampleSequences, SamplesOutsideSequencesPlayThemselves) {
    make({5, 6}, 2);
    for (int16_t number : {int16_t(240), int16_t(-1), int16_t(-200), int16_t(239)}) {
        samples[100].group = number;
        EXPECT_EQ(SequenceResolveSample(T(), 100), 100) << number;
    }
    // Sample indices outside the sample records, and no records at all.
    EXPECT_EQ(SequenceResolveSample(T(), 5000), 5000);
    EXPECT_EQ(SequenceResolveSample(T(), -3), -3);
    SoundSampleTableSet(nullptr, 0);
    EXPECT_EQ(SequenceResolveSample(T(), 5), 5);
    EXPECT_EQ(SoundSequenceCreate(T(), 5), -1);
}

TEST_F(SampleSequences, TableLimits) {
    SampleSequenceTable* t = T();
    for (int32_t i = 0; i < kSampleSequenceMax; ++i)
        ASSERT_EQ(SoundSequenceCreate(T(), i), i);
    EXPECT_EQ(SoundSequenceCreate(T(), 1999), -1);
    EXPECT_EQ(t->sequenceCount, kSampleSequenceMax);

    SequenceTableClear(t);
    EXPECT_EQ(t->sequenceCount, 0);
    EXPECT_EQ(t->memberCount, 0);
    int32_t s = SoundSequenceCreate(T(), 0);
    for (int32_t i = 1; i < kSampleSequenceMembersMax; ++i)
        SequenceAddSample(t, s, i % 1000);
    EXPECT_EQ(t->memberCount, kSampleSequenceMembersMax);
    // Full: nothing changes, not even the sample's sequence number.
    samples[1500].group = -1;
    SequenceAddSample(t, s, 1500);
    EXPECT_EQ(t->memberCount, kSampleSequenceMembersMax);
    EXPECT_EQ(t->sequences[s].count, kSampleSequenceMembersMax);
    EXPECT_EQ(samples[1500].group, -1);
    EXPECT_EQ(SoundSequenceCreate(T(), 1500), -1);
    // The last member of a full list is still reached and wrapped from.
    SoundSequenceSetMode(T(), s, 2);
    EXPECT_EQ(SequenceResolveSample(t, 0), 0);
    EXPECT_EQ(SequenceResolveSample(t, 0), 1);
}

}  // namespace
