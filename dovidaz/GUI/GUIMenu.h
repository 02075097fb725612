// GUI menus as far as the framework uses them: a draw object (type "Menu")
// whose children are its entries, in order, with the first shown entry (the
// scroll) and a cursor per pad relative to it. The current entry of a pad is
// scroll plus its cursor. Selecting an entry runs the timeline of its
// "MenuEntry" clip (the entry itself when it is a clip) to its finish frame;
// deselecting runs it back to its start.
//
// GUI files do not make menus yet ("Menu" blocks stay named groups): code
// makes them.
#pragma once

#include "dovidaz/GUI/GUIDrawObject.h"

#include <cstdint>

constexpr int32_t kGUIMenuPads = 4;

class GUIMenu : public GUIDrawObject {
public:
    GUIMenu();
    // A menu equal to the source's draw-object state (CopyFrom), its
    // selection at the start.
    explicit GUIMenu(const GUIMenu& source);
    GUIMenu& operator=(const GUIMenu&) = delete;
    // The object as a menu; null for null and for any other kind.
    static GUIMenu* From(GUIObject* object);
    // "reset" (9), as a page shown with its subtree reset sends it, resets
    // the selection first.
    bool HandleEvent(int32_t eventId, EventData* data) override;

    int32_t GetEntryCount() const;
    // The entry object of that absolute entry number; null outside the menu.
    GUIDrawObject* GetEntryObject(int32_t entry) const;
    // Scroll plus the pad's cursor (pad 0 for a pad outside 0 to 3).
    int32_t GetCurrentEntry(int32_t pad = 0) const;

    // Selects (1) or deselects (0) the entry (-1: the pad's current one);
    // `immediate` puts its clip at the end of the run at once. An entry the
    // menu does not have changes nothing.
    void SelectEntry(int32_t select, int32_t entry, int32_t pad, int32_t immediate);
    // Puts the pad's cursor on the entry: an absolute entry number is stored
    // relative to the first shown entry. The cursor is clamped so that it
    // names an entry of the menu (0 for an empty one). A pad outside 0 to 3
    // changes nothing.
    void SetCursor(int32_t pad, int32_t entry, int32_t absolute);
    // The list from its first entry and pad 0's cursor on the start entry,
    // or the default entry when the start entry is 0.
    void ResetSelection();

    int32_t defaultEntry = 0;
    int32_t startEntry = 0;  // set by game code
    int32_t scroll = 0;      // the first shown entry
    int32_t selections[kGUIMenuPads] = {};
    GUIDrawObject* selectedObject = nullptr;  // the entry last shown selected
};
