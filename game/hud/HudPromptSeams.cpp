/*
 * Keeps a call count and the latest arguments for two kinds of prompt request, each in its own
 * record, and logs each request by name.
 */
#include "game/hud/HudPromptSeams.h"

#include "davade/qocore/qoseams.h"

#include <cstdio>

constinit HudPromptsRecord HudPrompts_Record = {};

void HudPrompts_Set(int32_t player, int32_t a, int32_t b, int32_t c, int32_t d) {
    QoSeamCall("HudPrompts_Set");
    ++HudPrompts_Record.calls;
    // Players 2 and -5 both end up as -1 here; the ids of such a call are stored all the same.
    HudPrompts_Record.player = player == 0 || player == 1 ? player : -1;
    const int32_t ids[kHudPromptIds] = {a, b, c, d};
    for (int32_t i = 0; i < kHudPromptIds; ++i)
        HudPrompts_Record.ids[i] = ids[i];
}

constinit HudButtonAtRecord Hud_ButtonAtRecord = {};

void Hud_ShowButtonPrompt(const char* text, const QoVec* position, float scale, float alpha) {
    QoSeamCall("Hud_ShowButtonPrompt");
    HudButtonAtRecord& r = Hud_ButtonAtRecord;
    ++r.calls;
    // snprintf cuts the text to the field and terminates it, so 20 characters keep 15; a null text
    // is kept as an empty one.
    std::snprintf(r.text, sizeof r.text, "%s", text ? text : "");
    r.position = position ? *position : QoVec{};
    r.scale = scale;
    r.alpha = alpha;
}

void HudPromptSeamsResetForTests() {
    HudPrompts_Record = {};
    Hud_ButtonAtRecord = {};
}
