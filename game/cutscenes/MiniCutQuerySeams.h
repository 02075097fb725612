// The mini-cutscene flags AI scripts read before the cutscene player runs
// mini cutscenes: whether one runs now, and the hold flag that keeps
// scripts waiting after it. Both clear until then.
#pragma once

#include <cstdint>

struct MiniCutFlags {
    uint8_t running;
    uint8_t hold;
};
extern MiniCutFlags MiniCut_Flags;

void MiniCutQuerySeamsResetForTests();
