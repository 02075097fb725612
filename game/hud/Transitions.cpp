#include "game/hud/Transitions.h"

#include "davade/qocore/qostaticinit.h"
#include "dovidaz/Framework/FrameworkThings.h"
#include "game/levels/FadeTable.h"

#include <cstring>

namespace {

// The seven in memory order, one kind after the other.
struct TransitionsAll {
    Fade fade;
    BlackWipe blackWipe;
    StillScreenWipe stillScreenWipe;
    StillScreen stillScreen;
    SpinWipe spinWipe;
    CrossFade crossFade;
    BlackCrossFade blackCrossFade;
};

constinit QoStaticSlot<TransitionsAll> g_transitions;

}  // namespace

FadeBase* Transitions_Get(int32_t kind) {
    TransitionsAll* t = g_transitions.Get();
    if (!t || kind < 0 || kind >= kFadeKinds)
        return nullptr;
    FadeBase* const all[kFadeKinds] = {&t->fade,          &t->blackWipe, &t->stillScreenWipe,
                                       &t->stillScreen,   &t->spinWipe,  &t->crossFade,
                                       &t->blackCrossFade};
    return all[kind];
}

void Transitions_Build() {
    g_transitions.Build();
    QoStaticExitAdd("transitions", [] {
        // Nothing may keep a transition that is going away.
        for (int32_t kind = 0; kind < kFadeKinds; ++kind) {
            FadeBase* fade = Transitions_Get(kind);
            if (Fade_GetCurrent() == fade)
                Fade_SetCurrent(nullptr);
            if (Fade_Table.fades[kind] == fade)
                Fade_Table.fades[kind] = nullptr;
            if (g_overlaySystem)
                g_overlaySystem->RemoveOverlay(fade);
        }
        g_transitions.Destroy();
    });
}

int32_t Transitions_KindByName(const char* name) {
    static constexpr const char* kNames[kFadeKinds] = {
        "Fade",     "BlackWipe", "StillScreenWipe", "StillScreen",
        "SpinWipe", "CrossFade", "BlackCrossFade"};
    for (int32_t kind = 0; name && kind < kFadeKinds; ++kind)
        if (std::strcmp(name, kNames[kind]) == 0)
            return kind;
    return -1;
}
