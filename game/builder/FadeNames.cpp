/*
 * Turns a transition name into its kind by a search of a fixed list, whose order is the numbering.
 */
#include "game/builder/FadeNames.h"

#include "davade/qocore/qostr.h"

int32_t Fade_KindFromName(const char* name) {
    static constexpr const char* kFadeNames[] = {
        "",         "blackwipe", "stillscreenwipe", "stillscreen",
        "spinwipe", "crossfade", "blackcrossfade",
    };
    // A null name ends the loop before the first compare.
    for (int32_t kind = 0; name && kind < int32_t(sizeof kFadeNames / sizeof kFadeNames[0]); ++kind)
        if (QoStrICmp(name, kFadeNames[kind]) == 0)
            return kind;
    return 0;
}
