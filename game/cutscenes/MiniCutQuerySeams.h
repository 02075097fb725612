// The mini-cutscene flags AI scripts read before the cutscene player runs
// mini cutscenes: whether one runs now, the hold flag that keeps scripts
// waiting after it, and whether the fighting actions may fight while one
// runs. All clear until then.
#pragma once

#include <cstdint>

struct MiniCutFlags {
    uint8_t running;
    uint8_t hold;
    uint8_t allowFighting;
};
extern MiniCutFlags MiniCut_Flags;

void MiniCutQuerySeamsResetForTests();
