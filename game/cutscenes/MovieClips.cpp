/*
 * Points the clip list at a constant table of names and sets the matching count, both as constant
 * initialisation, before dynamic initialisers run.
 */
#include "game/cutscenes/MovieClips.h"

namespace {

constexpr MovieClip kMovieClipsStart[kMovieClipsBuiltIn] = {
    {"attract"}, {"clip1"}, {"clip2"}, {"clip3"}, {"clip4"}, {"clip5"},
};

}  // namespace

constinit const MovieClip* MovieClips = kMovieClipsStart;
constinit int32_t MovieClips_Count = kMovieClipsBuiltIn;
