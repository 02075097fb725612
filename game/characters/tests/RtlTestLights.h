// A small pool of dynamic RTL lights for the character tests: handles 0 to
// 7 exist; RtlTestLights_Reset makes the pool afresh with every light
// untouched (switched off, radii and colours at -1) so that a test sees what
// the code under test set.
#pragma once

#include "dovidaz/Effects/RtlLights.h"

#include <cstdint>

constexpr int32_t kRtlTestLights = 8;

inline void RtlTestLights_Reset() {
    alignas(16) static uint8_t buffer[4096];
    rtlResetForTests();
    uintptr_t cursor = reinterpret_cast<uintptr_t>(buffer);
    rtlInitDynamic(&cursor, cursor + sizeof buffer, kRtlTestLights);
    for (int32_t i = 0; i < kRtlTestLights; ++i)
        rtlCreateDynamic();
    for (int32_t h = 0; h < kRtlTestLights; ++h) {
        RTL_LIGHT* l = rtlGetDynamic(h);
        l->inner = l->outer = -1.0f;
        for (int i = 0; i < 3; ++i)
            l->hiColour[i] = l->loColour[i] = -1.0f;
        l->flags |= kRtlFlagOff;
    }
}
inline const RTL_LIGHT& RtlTestLight(int32_t h) { return *rtlGetDynamic(h); }
inline bool RtlTestLights_On(int32_t h) { return !(rtlGetDynamic(h)->flags & kRtlFlagOff); }
inline bool RtlTestLights_Sized(int32_t h) { return rtlGetDynamic(h)->inner != -1.0f; }
inline bool RtlTestLights_Coloured(int32_t h) { return rtlGetDynamic(h)->hiColour[0] != -1.0f; }
// How many lights are switched on.
inline int32_t RtlTestLights_AnyOn() {
    int32_t n = 0;
    for (int32_t h = 0; h < kRtlTestLights; ++h)
        n += RtlTestLights_On(h) ? 1 : 0;
    return n;
}

// Whether the character's light set was filled since it was last cleared:
// every search initialises the set's marker to 1.
template <class Character>
bool RtlTestLights_Lit(const Character* ch) {
    return ch && ch->light.set.one == 1.0f;
}
template <class Character>
void RtlTestLights_ClearLit(Character* ch) {
    if (ch)
        ch->light.set.one = 0.0f;
}
