#include "game/hud/Transitions.h"

#include "davade/qocore/qostaticinit.h"

namespace {

constinit QoStaticSlot<Fade> g_transitionsFade;
constinit QoStaticSlot<BlackWipe> g_transitionsBlackWipe;
constinit QoStaticSlot<StillScreenWipe> g_transitionsStillScreenWipe;
constinit QoStaticSlot<StillScreen> g_transitionsStillScreen;
constinit QoStaticSlot<SpinWipe> g_transitionsSpinWipe;
constinit QoStaticSlot<CrossFade> g_transitionsCrossFade;
constinit QoStaticSlot<BlackCrossFade> g_transitionsBlackCrossFade;

void TransitionsDestroy() {
    g_transitionsBlackCrossFade.Destroy();
    g_transitionsCrossFade.Destroy();
    g_transitionsSpinWipe.Destroy();
    g_transitionsStillScreen.Destroy();
    g_transitionsStillScreenWipe.Destroy();
    g_transitionsBlackWipe.Destroy();
    g_transitionsFade.Destroy();
}

}  // namespace

FadeBase* Transitions_Get(int32_t kind) {
    switch (kind) {
    case 0: return g_transitionsFade.Get();
    case 1: return g_transitionsBlackWipe.Get();
    case 2: return g_transitionsStillScreenWipe.Get();
    case 3: return g_transitionsStillScreen.Get();
    case 4: return g_transitionsSpinWipe.Get();
    case 5: return g_transitionsCrossFade.Get();
    case 6: return g_transitionsBlackCrossFade.Get();
    default: return nullptr;
    }
}

void Transitions_Build() {
    g_transitionsFade.Build();
    g_transitionsBlackWipe.Build();
    g_transitionsStillScreenWipe.Build();
    g_transitionsStillScreen.Build();
    g_transitionsSpinWipe.Build();
    g_transitionsCrossFade.Build();
    g_transitionsBlackCrossFade.Build();
    QoStaticExitAdd("transitions", TransitionsDestroy);
}
