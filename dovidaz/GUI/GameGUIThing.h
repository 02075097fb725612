// The GUI thing and the GUI services the framework calls every frame.
#pragma once

#include "dovidaz/Framework/BaseThing.h"
#include "dovidaz/GUI/GUIDrawObject.h"

#include <cstdint>

class MemoryManager;

constexpr int32_t kGUIFileNameMax = 260;
// The load-library flag of LoadPageCollections.
constexpr int32_t kGUILoadLibrary = 1;

// A collection of GUI pages read from a GUI file. It owns its pages.
struct GUIPageCollection {
    int32_t pageCount;
    GUIDrawObject* pages[kGUIListMax];
    char fileName[kGUIFileNameMax];

    // An empty collection named after its file (at most 259 characters).
    static GUIPageCollection* Create(const char* fileName);
    // Deletes the collection and its pages.
    static void Delete(GUIPageCollection* collection);
    // Appends a page made in code; false when the collection is full.
    bool AddPage(GUIDrawObject* page);
};

// The GUI's collections: those loaded, in load order, and those unloaded and
// waiting to be deleted at the end of the GUI's update.
struct GUICollectionList {
    GUIPageCollection* items[kGUIListMax];
    int32_t count;
};
struct GUICollections {
    GUICollectionList loaded;
    GUICollectionList deleted;
};
extern GUICollections g_guiCollections;

// What reads a GUI file into a new collection (null when it cannot). GUI
// files are not read yet: until a reader is installed every load fails.
// Tests install one that builds pages in code. Null puts back the default.
using GUIPageCollectionReader = GUIPageCollection* (*)(const char* fileName, int32_t flags);
void GUISetPageCollectionReader(GUIPageCollectionReader reader);
// Every collection deleted (with its pages), the lists emptied and the
// default reader back; GUIResetForTests runs it.
void GUICollectionsResetForTests();

// Draw objects are the pages made in code (GUIDrawObject.h) and those of the
// loaded collections; the string fix-up has no text objects to fix.
class GameGUIThing : public BaseThing {
public:
    // Takes its memory from `pool`; becomes the published GUI thing.
    explicit GameGUIThing(MemoryManager* guiPool);
    // Deletes every collection, loaded or waiting.
    ~GameGUIThing() override;
    const char* GetName() const override { return "GameGUIThing"; }
    // Keeps the frame time it is given (the GUI event payloads copy it) and
    // deletes the collections unloaded since the last update.
    void Update(int32_t phase, ThingUpdateData* data) override;

    // Reads a GUI file into a new collection, appends it to the loaded list
    // and makes its pages known to the GUI; null when it cannot be read (or
    // the list is full).
    GUIPageCollection* LoadPageCollections(const char* fileName, int32_t flags);
    // Takes a loaded collection out of the loaded list and its pages out of
    // the GUI's lists, and appends it to the deleted list; it is deleted by
    // PurgeDeletedCollections, so a callback of one of its pages may run on.
    // Nothing for a collection that is not loaded (or a full deleted list).
    void UnloadPageCollection(GUIPageCollection* collection);
    // Deletes every collection of the deleted list, in list order.
    void PurgeDeletedCollections();
    // The draw object of that name (a page or a descendant of one); null
    // when none.
    GUIDrawObject* FindDrawObject(const char* name);
    // Every GUI text object takes its string from the text tables again.
    void FixUpStringTableText();

    MemoryManager* pool;
    float frameTime = 0.0f;  // of the last update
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

// Shows pages by name; pages are drawn while shown.
namespace PlayEngine {
// Shows the page of that name (among the pages the GUI knows): its timeline
// from its start, its menus reset (GUIMenu::ResetSelection), the page on the
// shown-page list and played. Returns the page; null when there is none.
// The push, immediate, reset-mode and skip flags are not used yet.
GUIDrawObject* ShowPage(const char* pageName, int32_t push, int32_t immediate, int32_t resetMode,
                        int32_t skipIfCurrent);
// Closes the shown pages (-1: every layer): each is hidden and leaves the
// shown-page list.
void HideLayer(int32_t layer);
}  // namespace PlayEngine

// How often each service ran, for tests.
struct GUIServiceCounts {
    int32_t loadSave;
    int32_t bootDisplay;
    int32_t draw;
    int32_t stringFixUps;
    int32_t frameworkStarts;
};
extern GUIServiceCounts g_guiServiceCounts;
