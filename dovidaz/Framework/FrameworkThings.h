// The framework's own things: the FrameworkThing (boot display), the
// LoadSaveThing, the imposed-state holder and the overlay system.
#pragma once

#include "dovidaz/Framework/BaseThing.h"

#include <cstdint>

// Serves the boot sequence's requests each frame, and drives and draws the
// boot loading display while the framework boots.
class FrameworkThing : public BaseThing {
public:
    constexpr FrameworkThing() : BaseThing(0x1, 0x80) {}
    const char* GetName() const override { return "FrameworkThing"; }
    void Update(int32_t phase, ThingUpdateData* data) override;
    void Render(int32_t phase, FrameworkEventData* data) override;
};
extern FrameworkThing g_frameworkThing;

// Runs the GUI's load/save service every frame.
class LoadSaveThing : public BaseThing {
public:
    // Becomes the published LoadSaveThing.
    LoadSaveThing();
    ~LoadSaveThing() override;
    const char* GetName() const override { return "LoadSaveThing"; }
    void Update(int32_t phase, ThingUpdateData* data) override;
};
extern LoadSaveThing* g_loadSaveThing;

// A modal state imposed on the game (a popup page or message).
class ImposedState : public CSListLink<ImposedState> {
public:
    virtual ~ImposedState() = default;
    int32_t priority = 0;
};

// Holds the imposed states; while one is current, only the System manager's
// things update and the game is paused.
class FrameworkImpose : public BaseThing {
public:
    // Becomes the published FrameworkImpose.
    FrameworkImpose();
    ~FrameworkImpose() override;
    const char* GetName() const override { return "FrameworkImpose"; }
    bool IsImposed() const { return current != nullptr; }

    CSListHeader<ImposedState> states;
    ImposedState* current = nullptr;
    uint8_t spareByte = 0;
};
extern FrameworkImpose* g_frameworkImpose;

// Runs screen transitions in its overlay slots.
class OverlaySystem : public BaseThing {
public:
    constexpr OverlaySystem() : BaseThing(0x2, 0x80) {}
    const char* GetName() const override { return "OverlaySystem"; }
};
