#include "dovidaz/GUI/GameGUIThing.h"

#include "davade/qofile/qotextload.h"
#include "dovidaz/Framework/FrameworkPopups.h"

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

GUIPageCollection* GameGUIThing::LoadPageCollections(const char*, int32_t) { return nullptr; }

GUIDrawObject* GameGUIThing::FindDrawObject(const char* name) { return GUIFindDrawObject(name); }

void GameGUIThing::FixUpStringTableText() { ++g_guiServiceCounts.stringFixUps; }

void FrameworkGUIStart() {
    ++g_guiServiceCounts.frameworkStarts;
    GUIRegisterCallback("GUIOkayContinue", GUIOkayContinue);
    GUIRegisterCallback("OnGUIEventFrameworkFade", OnGUIEventFrameworkFade);
    GUIRegisterCallback("OnGUIEventSystemPage", OnGUIEventSystemPage);
}

int32_t TextTablePoolLoader(const char* fileName, uintptr_t* top, uintptr_t end) {
    return QoTextTableLoad(fileName, top, end);
}
