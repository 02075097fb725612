#include "game/hud/Transitions.h"

#include "davade/qocore/qostaticinit.h"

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
    QoStaticExitAdd("transitions", [] { g_transitions.Destroy(); });
}
