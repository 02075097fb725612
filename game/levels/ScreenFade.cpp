/*
 * Gives game code one current transition to work on. Fade_Select makes an entry of Fade_Table
 * current, Fade_Begin then starts it, and the other accessors read or write the fields of that
 * same object, so a change reaches whoever holds it.
 */
#include "game/levels/ScreenFade.h"

#include "game/hud/Transitions.h"
#include "game/levels/FadeTable.h"

constinit int32_t Fade_GrabAllowed = 1;

int32_t Fade_Select(int32_t kind, uint32_t colour) {
    // The range is checked before the table is indexed, and a refused kind leaves the current
    // transition untouched.
    if (kind < 0 || kind >= kFadeKinds || !Fade_Table.fades[kind])
        return 0;
    FadeBase* fade = Fade_Table.fades[kind];
    Fade_SetCurrent(fade);
    fade->colour = colour;
    return 1;
}

FadeBase* Fade_Begin(int32_t mode) {
    FadeBase* fade = Fade_GetCurrent();
    if (!fade)
        return nullptr;
    // The fields are set before Start, so a kind's own Start already sees the new mode.
    fade->active = 1;
    fade->mode = uint8_t(mode);
    fade->justCovered = 0;
    fade->Start();
    return fade;
}

int32_t Fade_GetMode() {
    const FadeBase* fade = Fade_GetCurrent();
    return fade ? fade->mode : 0;
}

float Fade_GetLevel() {
    const FadeBase* fade = Fade_GetCurrent();
    return fade ? fade->level : 0.0f;
}

FadeBase* Fade_SetLevel(float level) {
    FadeBase* fade = Fade_GetCurrent();
    // NaN fails both comparisons and becomes 0.
    if (fade)
        fade->level = level > 1.0f ? 1.0f : level > 0.0f ? level : 0.0f;
    return fade;
}

float Fade_GetRate() {
    const FadeBase* fade = Fade_GetCurrent();
    return fade ? fade->rate : 0.0f;
}

FadeBase* Fade_SetRate(float ratePerSecond) {
    FadeBase* fade = Fade_GetCurrent();
    if (fade)
        fade->rate = ratePerSecond;
    return fade;
}

uint32_t* Fade_GetColour() {
    FadeBase* fade = Fade_GetCurrent();
    return fade ? &fade->colour : nullptr;
}

int32_t Fade_CurrentKind() {
    const FadeBase* fade = Fade_GetCurrent();
    return fade ? fade->GetKind() : -1;
}

void ScreenFadeResetForTests() {
    Fade_SetCurrent(nullptr);
    Fade_GrabAllowed = 1;
    // Each kind has a transition: the built one, else one kept for the tests.
    static TransitionsAll spare;
    for (int32_t kind = 0; kind < kFadeKinds; ++kind) {
        // A reference, so a missing transition is filled into the table itself.
        FadeBase*& f = Fade_Table.fades[kind];
        if (!f)
            f = Transitions_Get(kind) ? Transitions_Get(kind) : spare.ByKind(kind);
        f->active = 0;
        f->colour = 0;
        f->level = f->rate = 0.0f;
        f->justCovered = 0;
        f->mode = 0;
    }
}
