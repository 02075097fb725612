// GUI event delivery (at once, down a subtree, up the parent chain, or after
// a delay), the two input-focus stacks and pad input.
//
// The normal focus stack serves every object but those of the page on the
// popup layer (18), which use the popup stack; the entry at a stack's head is
// its focused object. Input events go to the focused object alone, as its
// input state allows: enabled delivers at once, queued keeps the last input
// until the state is enabled again, disabled drops it.
//
// Entries, queued events and their payload clones come from the GUI object
// pool. Main thread only.
#pragma once

#include "davade/qocore/qolist.h"
#include "dovidaz/GUI/GUIPool.h"

#include <cstdint>

class EventData;
class GUIObject;
class GUIDrawObject;

struct GUIFocusEntry : CSListLink<GUIFocusEntry> {
    GUI_POOL_ALLOCATION(GUIFocusEntry, 4)
    GUIObject* object = nullptr;
};

struct GUIDelayedEvent : CSListLink<GUIDelayedEvent> {
    GUI_POOL_ALLOCATION(GUIDelayedEvent, 4)
    GUIObject* object = nullptr;
    int32_t eventId = 0;
    EventData* payload = nullptr;  // a clone, or null
    float fireTime = 0.0f;
};

struct GUIEventState {
    CSListHeader<GUIDelayedEvent> delayed;
    CSListHeader<GUIFocusEntry> normalFocus;
    CSListHeader<GUIFocusEntry> popupFocus;
    uint8_t inputQueued;
    int32_t queuedEventId;
    int32_t queuedValue;
};
extern GUIEventState g_guiEvents;

// The clock delayed events are timed by: the framework's running time in
// seconds (0 without a framework).
float GUI_FrameworkClock();

// With visibleOnly and an invisible draw object: false. A delay of 0 or
// less calls the object's HandleEvent and answers it; otherwise the event is
// queued with a clone of the payload and the answer is false.
bool GUI_SendEvent(GUIObject* object, int32_t eventId, EventData* data, float delay,
                   bool visibleOnly);
// To the object, then, when it answered true, down to each child of a draw
// object (a child's answer does not stop its siblings); the object's answer.
bool GUI_SendEventDown(GUIObject* object, int32_t eventId, EventData* data, float delay,
                       bool visibleOnly);
// To the object, then up its parents while each answers true.
bool GUI_SendEventUp(GUIObject* object, int32_t eventId, EventData* data, float delay,
                     bool visibleOnly);
// Delivers every queued event whose time has come, its payload's time the
// current GUI time step; events queued meanwhile may follow in the same walk.
void GUI_ProcessDelayedEvents();
// Forgets every queued event (their payloads freed).
void GUI_ClearDelayedEvents();

void GUI_SetInputFocus(GUIObject* object);
GUIObject* GUI_GetInputFocus();
// Event 33 to each object of the stack, head first; the stack emptied.
void GUI_ClearFocusStack(CSListHeader<GUIFocusEntry>* stack);
void GUI_ClearInputFocus();
// The object's first entry of each stack removed, without events.
void GUI_RemoveFromFocusStacks(GUIObject* object);
// An input event for the focused object, as its input state allows.
void GUI_SendInput(int32_t eventId, int32_t value);
// The focused object's input state takes its requested state; a queued
// input is then delivered when the state is enabled: true when one was.
bool GUI_ApplyQueuedInput();

// Every focus entry and every delayed event of the object dropped, no event
// sent (a GUI object does this as it goes).
void GUI_ForgetObject(const GUIObject* object);
// The delayed events and both focus stacks emptied, no event sent; no
// input queued (the GUI thing does this as it goes).
void GUI_DropEvents();

// GUI_DropEvents.
void GUIEventsResetForTests();
