// The "music" block kind: the track it writes decodes as Ogg Vorbis at its
// rate, as long as its notes, and bad lines give their reasons.
#include "tools/content/Content.h"

#include <vorbis/vorbisfile.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Notes written as text are built into an Ogg file in memory and decoded with vorbisfile, without
// touching the disk. The decoded samples are checked for count, loudness and the silence of the
// rest. Bad tracks go through the same helper, which returns false at the first failing step and
// leaves the reason in the error.
bool MusicBuild(const std::string& text, content::Files* files, content::Error* error) {
    std::vector<content::Block> blocks;
    return content::ParseText("music.txt", text, &blocks, error) &&
           content::BuildAll(blocks, files, error);
}

TEST(ContentMusic, ATrackOfNotesDecodesAtItsRateAndLength) {
    content::Files files;
    content::Error error;
    ASSERT_TRUE(
        MusicBuild("begin music audio/music/t.ogg\n  rate 16000\n  note 440 0.25\n"
                   "  note 0 0.1\n  note 880 0.15 1\nend\n",
                   &files, &error))
        << error.Text();
    std::vector<uint8_t> bytes = files.files.at("audio/music/t.ogg");
    // The stream reads straight from this buffer, so bytes must outlive the decoder.
    FILE* in = fmemopen(bytes.data(), bytes.size(), "rb");
    ASSERT_NE(in, nullptr);
    OggVorbis_File vf;
    ASSERT_EQ(ov_open(in, &vf, nullptr, 0), 0);  // takes the file
    const vorbis_info* info = ov_info(&vf, -1);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->channels, 1);
    EXPECT_EQ(info->rate, 16000);
    // The notes last 0.25 + 0.1 + 0.15 = 0.5 s, which at 16000 samples a second is 8000.
    EXPECT_EQ(ov_pcm_total(&vf, -1), 8000);  // 0.5 s
    // The samples stay within full scale, and the rest is silent.
    std::vector<float> pcm;
    for (;;) {
        float** channels = nullptr;
        int section = 0;
        const long n = ov_read_float(&vf, &channels, 1024, &section);
        // Zero is the end of the track and a negative value an error; both end the loop, and the
        // size check below catches a track cut short.
        if (n <= 0)
            break;
        pcm.insert(pcm.end(), channels[0], channels[0] + n);
    }
    // This also closes the stream, which the decoder took over when it opened.
    ov_clear(&vf);
    ASSERT_EQ(pcm.size(), 8000u);
    float loudest = 0.0f, rest = 0.0f;
    for (size_t i = 0; i < pcm.size(); ++i) {
        loudest = std::max(loudest, std::abs(pcm[i]));
        // The rest runs from sample 4000 to 5600. The window leaves 200 samples free at each side,
        // where lossy coding can smear the neighbouring notes.
        if (i >= 4200 && i < 5400)
            rest = std::max(rest, std::abs(pcm[i]));
    }
    EXPECT_GT(loudest, 0.3f);
    // Lossy decoding can overshoot full scale a little, hence the margin above 1.
    EXPECT_LE(loudest, 1.05f);
    EXPECT_LT(rest, 0.05f);
}

TEST(ContentMusic, BadTracksAreRefusedWithTheirReasons) {
    std::string many = "begin music m.ogg\n";
    // 65 notes of 0.01 s last only 0.65 s, so the limit on notes is met and not the one on length.
    for (int i = 0; i < 65; ++i)
        many += "  note 440 0.01\n";
    many += "end\n";
    struct Case {
        std::string text;
        const char* reason;
    } cases[] = {
        {"begin music m.ogg\nend\n", "a track needs a note"},
        {"begin music m.ogg\n  rate 4000\n  note 440 1\nend\n", "a track's rate is 8000 to 48000"},
        {"begin music m.ogg\n  note 10 1\nend\n", "a note is 20 to 8000 Hz"},
        {"begin music m.ogg\n  note 440 5\nend\n", "a note is 20 to 8000 Hz"},
        {"begin music m.ogg\n  note 440 1 2\nend\n", "a note is 20 to 8000 Hz"},
        {"begin music m.ogg\n  note 440 4\n  note 440 4\n  note 440 4\nend\n",
         "a track lasts at most 10 s"},
        {many, "a track holds at most 64 notes"},
    };
    for (const Case& c : cases) {
        content::Files files;
        content::Error error;
        EXPECT_FALSE(MusicBuild(c.text, &files, &error)) << c.text;
        EXPECT_NE(error.reason.find(c.reason), std::string::npos) << error.Text();
        EXPECT_TRUE(files.files.empty());
    }
}

}  // namespace
