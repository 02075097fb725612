#include "game/hud/HudPromptSeams.h"

#include "davade/qocore/qoseams.h"

constinit HudPromptsRecord HudPrompts_Record = {};

void HudPrompts_Set(int32_t player, int32_t a, int32_t b, int32_t c, int32_t d) {
    QoSeamCall("HudPrompts_Set");
    ++HudPrompts_Record.calls;
    HudPrompts_Record.player = player == 0 || player == 1 ? player : -1;
    const int32_t ids[kHudPromptIds] = {a, b, c, d};
    for (int32_t i = 0; i < kHudPromptIds; ++i)
        HudPrompts_Record.ids[i] = ids[i];
}

void HudPromptSeamsResetForTests() { HudPrompts_Record = {}; }
