// The game's framework object and its top-level thing.
#pragma once

#include "dovidaz/Framework/BaseThing.h"
#include "dovidaz/Framework/FrameworkEvents.h"
#include "dovidaz/Framework/GameFramework.h"

class ZuboGameFramework : public GameFramework {
public:
    ZuboGameFramework() = default;
};

// The game's top-level thing: it runs the game-state machine (none yet).
class ZuboGameThing : public BaseThing, public IFrameworkEventListener {
public:
    ZuboGameThing() = default;
    const char* GetName() const override { return "ZuboGameThing"; }
    int OnEvent(int32_t, FrameworkEventData*) override { return 1; }
};
