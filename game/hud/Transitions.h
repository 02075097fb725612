// The seven screen transitions, one static object of each kind: each answers
// its kind and waits for the overlay table.
#pragma once

#include "dovidaz/Framework/FadeBase.h"

// The base of the five kinds that replace FadeBase's update: their level does
// not move by its rate.
class FixedLevelFade : public FadeBase {
public:
    void Update(ThingUpdateData*) override {}
};

// Fade and BlackWipe move their level with FadeBase's update; the other five
// are FixedLevelFades. Start, Draw and the replaced updates do nothing until
// the HUD draws the transitions.
#define TRANSITIONS_CLASS(Name, Base, Kind)               \
    class Name : public Base {                            \
    public:                                               \
        void Draw(FrameworkEventData*) override {}        \
        int32_t GetKind() const override { return Kind; } \
    };
TRANSITIONS_CLASS(Fade, FadeBase, 0)
TRANSITIONS_CLASS(BlackWipe, FadeBase, 1)
TRANSITIONS_CLASS(StillScreenWipe, FixedLevelFade, 2)
TRANSITIONS_CLASS(StillScreen, FixedLevelFade, 3)
TRANSITIONS_CLASS(SpinWipe, FixedLevelFade, 4)
TRANSITIONS_CLASS(CrossFade, FixedLevelFade, 5)
TRANSITIONS_CLASS(BlackCrossFade, FixedLevelFade, 6)
#undef TRANSITIONS_CLASS

// One transition of each kind, in memory order one kind after the other.
struct TransitionsAll {
    Fade fade;
    BlackWipe blackWipe;
    StillScreenWipe stillScreenWipe;
    StillScreen stillScreen;
    SpinWipe spinWipe;
    CrossFade crossFade;
    BlackCrossFade blackCrossFade;

    // The member of a kind 0 to 6; null for other kinds.
    FadeBase* ByKind(int32_t kind);
};

// The transition of a kind 0 to 6; null for other kinds and before the
// start-up step has run.
FadeBase* Transitions_Get(int32_t kind);

// Start-up step: builds the seven in kind order (slot -1, inactive) and
// registers their exit action.
void Transitions_Build();

// The class name of a kind ("Fade" ... "BlackCrossFade"); null for other
// kinds.
const char* Transitions_Name(int32_t kind);
// The kind of a transition class name, -1 for any other name.
int32_t Transitions_KindByName(const char* name);
