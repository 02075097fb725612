// What the game's top level asks of the cutscenes before they exist: the
// bookend manager thing of game variant 2 (it plays nothing yet) and the
// cutscene-running flag.
#pragma once

#include "dovidaz/Framework/BaseThing.h"

#include <cstdint>

class alignas(16) BookEndManager : public BaseThing {
public:
    FRAMEWORK_CLASS_ALLOCATION(BookEndManager, g_frameworkPool)

    BookEndManager() = default;
    const char* GetName() const override { return "BookEndManager"; }
};

// The bookend manager once made (variant 2); null otherwise.
extern BookEndManager* Game_BookEndManager;

// Set while a cutscene runs (never yet).
extern int32_t Cutscene_Running;

void CutsceneSeamsResetForTests();
