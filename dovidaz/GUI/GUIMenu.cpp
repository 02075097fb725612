#include "dovidaz/GUI/GUIMenu.h"

GUIMenu* GUIMenu::Create(const char* name, GUIDrawObject* parent, const char* callbackName) {
    auto* menu = new GUIMenu;
    menu->Attach(name, parent, 0.0f, callbackName);
    return menu;
}

int32_t GUIMenu::GetEntryCount() const {
    int32_t count = 0;
    for (const GUIDrawObject* entry = firstChild; entry; entry = entry->nextSibling)
        ++count;
    return count;
}

GUIDrawObject* GUIMenu::GetEntryObject(int32_t entry) const {
    if (entry < 0)
        return nullptr;
    GUIDrawObject* object = firstChild;
    for (; object && entry > 0; --entry)
        object = object->nextSibling;
    return object;
}

int32_t GUIMenu::GetCurrentEntry(int32_t pad) const {
    if (pad < 0 || pad >= kGUIMenuPads)
        pad = 0;
    return scroll + selections[pad];
}

void GUIMenu::SelectEntry(int32_t select, int32_t entry, int32_t pad, int32_t immediate) {
    GUIDrawObject* object = GetEntryObject(entry < 0 ? GetCurrentEntry(pad) : entry);
    if (!object)
        return;
    GUIDrawObject* clip = GUIDrawObject::FindDescendant(object, "MenuEntry");
    if (!clip)
        clip = object;
    const int32_t end = select ? int32_t(clip->timeline.lastFrame) : 0;
    GUIObject::Play(clip, 1, 0, -1, end, 0);
    if (immediate)
        GUIObject::Stop(clip, 0.0f);
    if (select)
        selectedObject = object;
    else if (selectedObject == object)
        selectedObject = nullptr;
}

void GUIMenu::SetCursor(int32_t pad, int32_t entry, int32_t absolute) {
    if (pad < 0 || pad >= kGUIMenuPads)
        return;
    int32_t cursor = absolute ? entry - scroll : entry;
    const int32_t last = GetEntryCount() - 1 - scroll;
    if (cursor > last)
        cursor = last;
    if (cursor < 0)
        cursor = 0;
    selections[pad] = cursor;
}

void GUIMenu::ResetSelection() {
    scroll = 0;
    SetCursor(0, startEntry != 0 ? startEntry : defaultEntry, 1);
}
