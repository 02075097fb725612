// The GUI thing and the GUI services the framework calls every frame.
#pragma once

#include "dovidaz/Framework/BaseThing.h"

#include <cstdint>

class MemoryManager;

class GameGUIThing : public BaseThing {
public:
    // Takes its memory from `pool`; becomes the published GUI thing.
    explicit GameGUIThing(MemoryManager* guiPool);
    ~GameGUIThing() override;
    const char* GetName() const override { return "GameGUIThing"; }

    MemoryManager* pool;
};
extern GameGUIThing* g_gameGUIThing;

// The GUI's per-frame load/save service.
void GUILoadSaveService();
// The GUI draw pass with the boot loading display: pad 0's two stick and two
// trigger values, the frame time and four display constants.
void GUIDrawPassAndBootDisplay(int32_t stickX, int32_t stickY, int32_t triggerLeft,
                               int32_t triggerRight, float frameTime, int32_t a, int32_t b,
                               int32_t c, int32_t d);
// Draws the GUI with the framework's pause word.
void GUIDraw(int32_t pause);

// How often each service ran, for tests.
struct GUIServiceCounts {
    int32_t loadSave;
    int32_t bootDisplay;
    int32_t draw;
};
extern GUIServiceCounts g_guiServiceCounts;
