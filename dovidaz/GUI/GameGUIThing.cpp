#include "dovidaz/GUI/GameGUIThing.h"

constinit GameGUIThing* g_gameGUIThing = nullptr;
constinit GUIServiceCounts g_guiServiceCounts = {};

GameGUIThing::GameGUIThing(MemoryManager* guiPool) : BaseThing(0x1, 0x81), pool(guiPool) {
    g_gameGUIThing = this;
}

GameGUIThing::~GameGUIThing() {
    if (g_gameGUIThing == this)
        g_gameGUIThing = nullptr;
}

void GUILoadSaveService() { ++g_guiServiceCounts.loadSave; }

void GUIDrawPassAndBootDisplay(int32_t, int32_t, int32_t, int32_t, float, int32_t, int32_t, int32_t,
                               int32_t) {
    ++g_guiServiceCounts.bootDisplay;
}

void GUIDraw(int32_t) { ++g_guiServiceCounts.draw; }
