// The seven screen transitions, one static object of each kind: each answers
// its kind and waits for the overlay table.
#pragma once

#include "dovidaz/Framework/FadeBase.h"

// Fade and BlackWipe move their level with FadeBase's update; the other five
// replace it. Start, Draw and the replaced updates do nothing until the HUD
// draws the transitions.
#define TRANSITIONS_CLASS(Name, Kind)                     \
    class Name : public FadeBase {                        \
    public:                                               \
        void Draw(FrameworkEventData*) override {}        \
        int32_t GetKind() const override { return Kind; } \
    };
#define TRANSITIONS_CLASS_OWN_UPDATE(Name, Kind)          \
    class Name : public FadeBase {                        \
    public:                                               \
        void Update(ThingUpdateData*) override {}         \
        void Draw(FrameworkEventData*) override {}        \
        int32_t GetKind() const override { return Kind; } \
    };
TRANSITIONS_CLASS(Fade, 0)
TRANSITIONS_CLASS(BlackWipe, 1)
TRANSITIONS_CLASS_OWN_UPDATE(StillScreenWipe, 2)
TRANSITIONS_CLASS_OWN_UPDATE(StillScreen, 3)
TRANSITIONS_CLASS_OWN_UPDATE(SpinWipe, 4)
TRANSITIONS_CLASS_OWN_UPDATE(CrossFade, 5)
TRANSITIONS_CLASS_OWN_UPDATE(BlackCrossFade, 6)
#undef TRANSITIONS_CLASS_OWN_UPDATE
#undef TRANSITIONS_CLASS

// The transition of a kind 0 to 6; null for other kinds and before the
// start-up step has run.
FadeBase* Transitions_Get(int32_t kind);

// Start-up step: builds the seven in kind order (slot -1, inactive) and
// registers their exit action.
void Transitions_Build();

// The kind of a transition class name ("Fade" ... "BlackCrossFade"), -1 for
// any other name.
int32_t Transitions_KindByName(const char* name);
