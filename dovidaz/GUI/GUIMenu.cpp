#include "dovidaz/GUI/GUIMenu.h"

#include "dovidaz/GUI/GUIClip.h"
#include "dovidaz/GUI/GUIEventData.h"

GUIMenu::GUIMenu() { SetType(kGUITypeMenu); }

GUIMenu::GUIMenu(const GUIMenu& source) : GUIMenu() { CopyFrom(&source); }

GUIMenu* GUIMenu::From(GUIObject* object) {
    return object && object->IsType(kGUITypeMenu) ? dynamic_cast<GUIMenu*>(object) : nullptr;
}

bool GUIMenu::HandleEvent(int32_t eventId, EventData* data) {
    if (eventId == kGUIEventReset)
        ResetSelection();
    return GUIDrawObject::HandleEvent(eventId, data);
}

int32_t GUIMenu::GetEntryCount() const { return objects.GetCount(); }

GUIDrawObject* GUIMenu::GetEntryObject(int32_t entry) const {
    if (entry < 0)
        return nullptr;
    return static_cast<GUIDrawObject*>(objects.GetNth(entry));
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
    GUIDrawObject* clip = object->FindDescendant("MenuEntry");
    if (!clip || !clip->IsClip())
        clip = object;
    const float finish = clip->IsClip() ? static_cast<GUIClip*>(clip)->finishFrame : 0.0f;
    // Runs from where it stands to its end (selected) or its start; at once
    // there when immediate.
    const float target = select ? finish : 0.0f;
    GUI_Play(clip, true, 1, 0.0f, target, -1);
    if (immediate && clip->IsClip())
        static_cast<GUIClip*>(clip)->SetFrame(target);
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
