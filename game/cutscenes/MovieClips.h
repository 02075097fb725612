// The game's movie clip list: records whose first field is the clip name.
// The list starts with the six built-in clips, the first "attract"; the
// other five are placeholders until the cut-scene clip reader fills the list.
#pragma once

#include <cstdint>

struct MovieClip {
    const char* name;
};

constexpr int32_t kMovieClipsBuiltIn = 6;
// The list and its count (the built-in clips at start).
extern const MovieClip* MovieClips;
extern int32_t MovieClips_Count;
