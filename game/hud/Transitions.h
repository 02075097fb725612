// The seven screen transitions, one static object of each kind. They run
// nothing yet: each answers its kind and waits for the overlay table.
#pragma once

#include "dovidaz/Framework/FadeBase.h"

#define TRANSITIONS_CLASS(Name, Kind)                     \
    class Name : public FadeBase {                        \
    public:                                               \
        void Update(ThingUpdateData*) override {}         \
        void Render(FrameworkEventData*) override {}      \
        int32_t GetKind() const override { return Kind; } \
    };
TRANSITIONS_CLASS(Fade, 0)
TRANSITIONS_CLASS(BlackWipe, 1)
TRANSITIONS_CLASS(StillScreenWipe, 2)
TRANSITIONS_CLASS(StillScreen, 3)
TRANSITIONS_CLASS(SpinWipe, 4)
TRANSITIONS_CLASS(CrossFade, 5)
TRANSITIONS_CLASS(BlackCrossFade, 6)
#undef TRANSITIONS_CLASS

// The transition of a kind 0 to 6; null for other kinds and before the
// start-up step has run.
FadeBase* Transitions_Get(int32_t kind);

// Start-up step: builds the seven in kind order (slot -1, inactive) and
// registers their exit action.
void Transitions_Build();
