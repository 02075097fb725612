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
// The longest frame step a transition's level moves by (seconds).
constexpr float kFadeMaxStep = 1.0f / 30.0f;

class Overlay {
public:
    virtual ~Overlay() = default;
    // Puts the overlay at the beginning of its run for its mode.
    virtual void Start() {}
    virtual void Update(ThingUpdateData* data) = 0;
    virtual void Draw(FrameworkEventData* data) = 0;

    int32_t slot = -1;  // its overlay slot, written when it is placed
};

class FadeBase : public Overlay {
public:
    // Makes this the current transition and moves the level by rate x the
    // frame time (at most kFadeMaxStep), held to 0..1. The update in which
    // the level reaches 1 sets the just-covered counter to 1; later ones
    // count it down. Reaching 0 or 1 while moving stops it (rate 0); at 0 it
    // is released: inactive and no longer current.
    void Update(ThingUpdateData* data) override;
    // The transition kind, 0 to 6.
    virtual int32_t GetKind() const = 0;

    int32_t active = 0;   // set by Fade_Begin; cleared when released or replaced
    uint32_t colour = 0;  // the colour or parameter given at selection
    float level = 0.0f;   // 0 clear to 1 fully covered
    float rate = 0.0f;    // level units per second, negative towards 0; 0 idle
    int32_t justCovered = 0;
    uint8_t mode = 0;  // bit 0: the direction Start follows
};

// The transitions by kind.
struct FadeTable {
    FadeBase* fades[kFadeKinds];
};

// The current transition (null: none). Replacing it clears the active flag
// of the one it replaces.
FadeBase* Fade_GetCurrent();
void Fade_SetCurrent(FadeBase* fade);
