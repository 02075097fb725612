// The overlays the framework's overlay system runs in its slots: the screen
// transitions (fades and wipes), whose kinds the game makes, and the table
// the game keeps them in by kind (Fade_Register fills it).
#pragma once

#include <cstdint>

struct FrameworkEventData;
struct ThingUpdateData;

// Transition kinds: Fade, BlackWipe, StillScreenWipe, StillScreen, SpinWipe,
// CrossFade, BlackCrossFade.
constexpr int32_t kFadeKinds = 7;

class FadeBase {
public:
    virtual ~FadeBase() = default;
    virtual void Update(ThingUpdateData* data) = 0;
    virtual void Render(FrameworkEventData* data) = 0;
    // The transition kind, 0 to 6.
    virtual int32_t GetKind() const = 0;

    int32_t slot = -1;   // its overlay slot, written when it is placed
    int32_t active = 0;  // non-zero while it runs
};

// The transitions by kind.
struct FadeTable {
    FadeBase* fades[kFadeKinds];
};
