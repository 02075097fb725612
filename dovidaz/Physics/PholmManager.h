// The framework's physics manager thing; its update steps the physics world.
#pragma once

#include "dovidaz/Framework/BaseThing.h"

#include <cstdint>

class PholmManager : public BaseThing {
public:
    enum : int32_t { kLevelMode = 0, kGlobalMode = 1 };

    explicit PholmManager(int32_t managerMode) : BaseThing(0x1, 0x41), mode(managerMode) {}
    const char* GetName() const override { return "PholmManager"; }

    int32_t mode;
};
