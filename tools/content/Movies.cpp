// "movie" blocks: a silent raw QMV1 movie (the one movie format the video
// layer plays) at the block's name, showing a grey gradient from left to
// right on every frame:
//
//   size 32 32      width and height in pixels (1 to 4096)
//   frames 30       the frame count (at least 1)
//   rate 30         frames a second (at least 1)
//   levels 16 235   the luma at the left and right edges (0 to 255)
#include "tools/content/Builders.h"

#include "platform/video.h"
#include "platform/video/tests/video_test_support.h"

#include <cstdint>

namespace content {

namespace {

constexpr KeywordRule kMovieRules[] = {
    {"size", 2, 2, true},
    {"frames", 1, 1, true},
    {"rate", 1, 1, true},
    {"levels", 2, 2, true},
};

constexpr uint8_t kMovieGreyChroma = 128;

}  // namespace

bool BuildMovie(const Block& block, Files& files, Error* error) {
    if (!CheckLines(block, kMovieRules, std::size(kMovieRules), error))
        return false;
    auto fail = [&](const Where& at, const std::string& reason) {
        if (error)
            *error = {at, reason};
        return false;
    };
    float size[2] = {32, 32}, frames = 30, rate = 30, levels[2] = {16, 235};
    if (const Line* l = FindLine(block, "size"); l && !ReadNumbers(*l, 0, 2, size, error))
        return false;
    if (const Line* l = FindLine(block, "frames"); l && !ReadNumbers(*l, 0, 1, &frames, error))
        return false;
    if (const Line* l = FindLine(block, "rate"); l && !ReadNumbers(*l, 0, 1, &rate, error))
        return false;
    if (const Line* l = FindLine(block, "levels"); l && !ReadNumbers(*l, 0, 2, levels, error))
        return false;
    const float maxSide = float(plat::video::kMaxDimension);
    for (float side : size)
        if (!(side >= 1 && side <= maxSide && side == float(int32_t(side))))
            return fail(block.at, "a movie is 1 to 4096 whole pixels wide and high");
    if (!(frames >= 1 && frames <= 10000 && frames == float(int32_t(frames))))
        return fail(block.at, "a movie has 1 to 10000 whole frames");
    if (!(rate >= 1 && rate <= 1000 && rate == float(int32_t(rate))))
        return fail(block.at, "a movie plays 1 to 1000 whole frames a second");
    for (float level : levels)
        if (!(level >= 0 && level <= 255))
            return fail(block.at, "movie levels are 0 to 255");
    if (block.name.empty())
        return fail(block.at, "a movie block names its file");

    plat::video::test::MovieSpec movie;
    movie.width = uint32_t(size[0]);
    movie.height = uint32_t(size[1]);
    movie.frames = uint32_t(frames);
    movie.rateNum = uint32_t(rate);
    movie.rateDen = 1;
    const float left = levels[0], right = levels[1];
    const uint32_t width = movie.width;
    movie.pixel = [left, right, width](uint32_t, char plane, uint32_t x, uint32_t) -> uint8_t {
        if (plane != 'Y')
            return kMovieGreyChroma;
        const float t = width > 1 ? float(x) / float(width - 1) : 0.0f;
        return uint8_t(left + (right - left) * t + 0.5f);
    };
    return files.Put(block.name, plat::video::test::movieBytes(movie), block.at, error);
}

}  // namespace content
