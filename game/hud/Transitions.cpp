#include "game/hud/Transitions.h"

#include "davade/qocore/qostaticinit.h"
#include "dovidaz/Framework/FrameworkThings.h"
#include "game/levels/FadeTable.h"

#include <cstring>

namespace {

constinit QoStaticSlot<TransitionsAll> g_transitions;

constexpr const char* kTransitionNames[kFadeKinds] = {
    "Fade",     "BlackWipe", "StillScreenWipe", "StillScreen",
    "SpinWipe", "CrossFade", "BlackCrossFade"};

}  // namespace

FadeBase* TransitionsAll::ByKind(int32_t kind) {
    if (kind < 0 || kind >= kFadeKinds)
        return nullptr;
    FadeBase* const all[kFadeKinds] = {&fade,     &blackWipe, &stillScreenWipe, &stillScreen,
                                       &spinWipe, &crossFade, &blackCrossFade};
    return all[kind];
}

FadeBase* Transitions_Get(int32_t kind) {
    TransitionsAll* t = g_transitions.Get();
    return t ? t->ByKind(kind) : nullptr;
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

const char* Transitions_Name(int32_t kind) {
    return kind >= 0 && kind < kFadeKinds ? kTransitionNames[kind] : nullptr;
}

int32_t Transitions_KindByName(const char* name) {
    for (int32_t kind = 0; name && kind < kFadeKinds; ++kind)
        if (std::strcmp(name, kTransitionNames[kind]) == 0)
            return kind;
    return -1;
}
