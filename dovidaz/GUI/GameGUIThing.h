// The GUI thing and the GUI services the framework calls every frame.
#pragma once

#include "dovidaz/Framework/BaseThing.h"
#include "dovidaz/GUI/GUIDrawObject.h"

#include <cstdint>

class MemoryManager;

// A collection of GUI pages read from a GUI file.
struct GUIPageCollection {
    int32_t pageCount;
};

// GUI files are not read yet: no page collection loads, draw objects are the
// pages made in code (GUIDrawObject.h); the string fix-up has no text objects
// to fix.
class GameGUIThing : public BaseThing {
public:
    // Takes its memory from `pool`; becomes the published GUI thing.
    explicit GameGUIThing(MemoryManager* guiPool);
    ~GameGUIThing() override;
    const char* GetName() const override { return "GameGUIThing"; }

    // The page collection of a GUI file; null when it cannot be loaded.
    GUIPageCollection* LoadPageCollections(const char* fileName, int32_t flags);
    // The draw object of that name (a page or a descendant of one); null
    // when none.
    GUIDrawObject* FindDrawObject(const char* name);
    // Every GUI text object takes its string from the text tables again.
    void FixUpStringTableText();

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

// The framework's own GUI: loads "framework-data\GUI\GameFramework.gix" and
// the GUI font (not read yet: only the call is counted) and registers the
// framework's GUI callbacks "GUIOkayContinue", "OnGUIEventFrameworkFade" and
// "OnGUIEventSystemPage".
void FrameworkGUIStart();
// The GUI's text-table loader: loads the table file into the region
// [*top, end) as the current text table and moves *top past what it kept.
// Returns the rows kept.
int32_t TextTablePoolLoader(const char* fileName, uintptr_t* top, uintptr_t end);

// How often each service ran, for tests.
struct GUIServiceCounts {
    int32_t loadSave;
    int32_t bootDisplay;
    int32_t draw;
    int32_t stringFixUps;
    int32_t frameworkStarts;
};
extern GUIServiceCounts g_guiServiceCounts;
