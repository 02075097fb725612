/*
 * Sends events to GUI objects, at once or later, and steers pad input to the object that has
 * focus. An immediate send ends in the object's HandleEvent while the caller waits; a delayed one
 * sits in the g_guiEvents queue until GUI_ProcessDelayedEvents finds its time reached. Handlers
 * may delete objects, move the focus or send more events, so the subtree walk, the queue and the
 * focus code look at the shared state again after a send. An object that goes away has to pass
 * through GUI_ForgetObject, which takes its pointer out of the queue, the focus stacks and the
 * walks in progress.
 */
#include "dovidaz/GUI/GUIEvents.h"

#include "dovidaz/Framework/FrameworkPopups.h"
#include "dovidaz/Framework/FrameworkThings.h"
#include "dovidaz/Framework/GameFramework.h"
#include "dovidaz/GUI/ApiMenu.h"
#include "dovidaz/GUI/GUIEventData.h"
#include "dovidaz/GUI/GameGUIThing.h"

// Constant-initialised, so the empty queue and stacks exist before any dynamic initialiser runs.
constinit GUIEventState g_guiEvents = {};

namespace {

bool GUIEventsPopupActive() { return g_frameworkImpose && g_frameworkImpose->IsImposed(); }

GUIPage* GUIEventsPopupPage() {
    return g_gameGUIThing ? g_gameGUIThing->engine.layers[kPlayEnginePopupLayer] : nullptr;
}

// The event owns its payload clone, so both go together; a null payload is fine to delete. The
// event must be unlinked first, as nothing here takes it out of the queue.
void GUIEventsFree(GUIDelayedEvent* event) {
    delete event->payload;
    delete event;
}

// The first entry of the object in the stack, or null.
GUIFocusEntry* GUIEventsEntryOf(CSListHeader<GUIFocusEntry>* stack, const GUIObject* object) {
    for (GUIFocusEntry* e = stack->Head(); e; e = e->Next())
        if (e->object == object)
            return e;
    return nullptr;
}

}  // namespace

float GUI_FrameworkClock() {
    return g_gameFramework ? g_gameFramework->frameState.totalScaledTime : 0.0f;
}

// ---------------------------------------------------------------------------
// Delivery

bool GUI_SendEvent(GUIObject* object, int32_t eventId, EventData* data, float delay,
                   bool visibleOnly) {
    if (!object)
        return false;
    if (visibleOnly) {
        // An object that is not a draw object has no visibility to test and gets the event
        // regardless.
        const auto* drawn = dynamic_cast<const GUIDrawObject*>(object);
        if (drawn && !drawn->IsVisible())
            return false;
    }
    // A negative delay counts as 0. The handler gets the caller's own data here, not a clone.
    if (delay <= 0.0f)
        return object->HandleEvent(eventId, data);
    auto* event = new GUIDelayedEvent;
    if (!event)
        return false;  // dropped
    if (data) {
        // The caller's data may live on its stack and be gone by the time the event fires, so the
        // queue keeps a copy. When no copy can be made the event is dropped rather than sent
        // without its data.
        event->payload = data->Clone();
        if (!event->payload) {
            delete event;
            return false;
        }
    }
    event->object = object;
    event->eventId = eventId;
    // An absolute time: with the clock at 10 and a delay of 0.5 the event fires in the first
    // processing call that sees a clock of 10.5 or more. visibleOnly is not stored, so visibility
    // counts when the event is queued and not when it is delivered.
    event->fireTime = GUI_FrameworkClock() + delay;
    g_guiEvents.delayed.InsertAfter(event, nullptr);
    return false;
}

namespace {

// GUI_SendEvent for a draw object, whose visibility needs no type test.
bool GUIEventsSendToDrawn(GUIDrawObject* object, int32_t eventId, EventData* data, float delay,
                          bool visibleOnly) {
    if (visibleOnly && !object->IsVisible())
        return false;
    // Visibility has been tested above, so false is passed to avoid testing it again.
    if (delay > 0.0f)
        return GUI_SendEvent(object, eventId, data, delay, false);
    return object->HandleEvent(eventId, data);
}

// A walk down a subtree in progress at one level: the object whose children
// are walked, the child being sent to and the sibling after it. Handlers may
// delete objects of the tree (a menu rebuilding its entries, a clip played
// from a handler); GUI_ForgetObject clears what they delete from every walk.
struct GUIEventsWalk {
    // The walk that was running when this one began, either the parent level or one whose handler
    // started a new send; null for the outermost.
    GUIEventsWalk* outer;
    // Null once the object has been deleted; its child list must not be touched after that.
    GUIDrawObject* object;
    GUIDrawObject* current;
    ISerialise* next;
};
// Innermost walk in progress. The records are locals of GUIEventsSendDown linked through outer, so
// the list unwinds in step with the calls.
constinit GUIEventsWalk* g_guiEventsWalks = nullptr;

// Down a draw object's subtree (its children are draw objects). After each
// child the walk goes on from that child when it is still one of the
// object's, else from the sibling that came after it (when that is still
// one of them); it stops when the object itself is deleted.
bool GUIEventsSendDown(GUIDrawObject* object, int32_t eventId, EventData* data, float delay,
                       bool visibleOnly) {
    // Linked in before the first send, so that a deletion by the object's own handler is noticed
    // as well.
    GUIEventsWalk walk = {g_guiEventsWalks, object, nullptr, nullptr};
    g_guiEventsWalks = &walk;
    const bool sent = GUIEventsSendToDrawn(object, eventId, data, delay, visibleOnly);
    // The children are reached only when the object answered true and still exists. A positive
    // delay makes the answer false, so a delayed send queues the event for the top object and goes
    // no further.
    for (ISerialise* c = sent && walk.object ? object->objects.Head() : nullptr; c;) {
        walk.current = static_cast<GUIDrawObject*>(c);
        // Read before the send, since the child may be deleted during it and its link lost.
        walk.next = c->Next();
        GUIEventsSendDown(walk.current, eventId, data, delay, visibleOnly);
        if (!walk.object)
            break;
        // Owner is compared because a child that moved to another parent now links to that
        // parent's children, and following it would leave this subtree. For children A, B, C: if
        // A's handler deletes A the walk goes on at B; if it deletes both A and B the walk ends,
        // without reaching C.
        if (walk.current && walk.current->owner == object)
            c = walk.current->Next();
        else if (walk.next && static_cast<GUIDrawObject*>(walk.next)->owner == object)
            c = walk.next;
        else
            c = nullptr;  // both left the object's children (deleted or moved)
    }
    g_guiEventsWalks = walk.outer;
    return sent;
}

}  // namespace

bool GUI_SendEventDown(GUIObject* object, int32_t eventId, EventData* data, float delay,
                       bool visibleOnly) {
    if (auto* drawn = dynamic_cast<GUIDrawObject*>(object))
        return GUIEventsSendDown(drawn, eventId, data, delay, visibleOnly);
    return GUI_SendEvent(object, eventId, data, delay, visibleOnly);
}

bool GUI_SendEventUp(GUIObject* object, int32_t eventId, EventData* data, float delay,
                     bool visibleOnly) {
    // The climb ends at the first owner that is not a GUIObject. A null object skips the loop and
    // gives true.
    for (GUIObject* o = object; o;) {
        if (!GUI_SendEvent(o, eventId, data, delay, visibleOnly))
            return false;
        o = dynamic_cast<GUIObject*>(o->owner);
    }
    return true;
}

void GUI_ProcessDelayedEvents() {
    // Read once, so one cut-off time holds for the whole walk however long the handlers take.
    const float now = GUI_FrameworkClock();
    for (GUIDelayedEvent* event = g_guiEvents.delayed.Head(); event;) {
        // The queue is in order of sending, not of firing, so an event that is not due does not
        // end the walk.
        if (event->fireTime > now) {
            event = event->Next();
            continue;
        }
        if (event->payload)
            event->payload->time = g_gameGUIThing ? g_gameGUIThing->timeStep : 0.0f;
        // Unlinked first: a handler that clears the queue finds it gone.
        GUIDelayedEvent* next = event->Next();
        g_guiEvents.delayed.Remove(event);
        GUI_SendEvent(event->object, event->eventId, event->payload, 0.0f, false);
        // After this, next is first looked up in the queue and not followed, because the handler
        // may have freed it. When it is gone the walk starts over from the head, passing again
        // over entries that are not due.
        GUIEventsFree(event);
        // The handler may have queued more (at the tail) or dropped entries.
        event = next && g_guiEvents.delayed.Contains(next) ? next : g_guiEvents.delayed.Head();
    }
}

void GUI_ClearDelayedEvents() {
    while (GUIDelayedEvent* event = g_guiEvents.delayed.Head()) {
        g_guiEvents.delayed.Remove(event);
        GUIEventsFree(event);
    }
}

// ---------------------------------------------------------------------------
// Focus

GUIObject* GUI_GetInputFocus() {
    // While a popup page exists its stack alone answers, even when empty; the normal stack keeps
    // its head and has the focus again once the page is gone.
    CSListHeader<GUIFocusEntry>& stack =
        GUIEventsPopupPage() ? g_guiEvents.popupFocus : g_guiEvents.normalFocus;
    return stack.Head() ? stack.Head()->object : nullptr;
}

void GUI_SetInputFocus(GUIObject* object) {
    if (!object)
        return;
    GUIPage* popup = GUIEventsPopupPage();
    auto* drawn = dynamic_cast<GUIDrawObject*>(object);
    const bool inPopup = popup && drawn && popup->Contains(drawn);
    CSListHeader<GUIFocusEntry>& stack = inPopup ? g_guiEvents.popupFocus : g_guiEvents.normalFocus;
    // Focusing the focused object again sends no events and keeps a queued input.
    if (stack.Head() && stack.Head()->object == object)
        return;
    // The queued input was meant for the object that had focus before.
    g_guiEvents.inputQueued = 0;
    if (GUIFocusEntry* head = stack.Head()) {
        GUIObject* previous = head->object;
        // The loser hears of it before the winner. Its handler may delete it, so afterwards
        // previous serves only as an address to compare with.
        GUI_SendEvent(previous, kGUIEventLostInputFocus, nullptr, 0.0f, false);
        GUI_RemoveFromFocusStacks(previous);
    }
    auto* entry = new GUIFocusEntry;
    // Without an entry the object gets neither focus nor event, though the previous one has
    // already lost it.
    if (!entry)
        return;
    entry->object = object;
    stack.InsertBefore(entry, nullptr);
    GUI_SendEvent(object, kGUIEventGainedInputFocus, nullptr, 0.0f, false);
}

void GUI_ClearFocusStack(CSListHeader<GUIFocusEntry>* stack) {
    if (!stack)
        return;
    // The head is read afresh each round, since a handler may have changed the stack.
    while (GUIFocusEntry* entry = stack->Head()) {
        GUI_SendEvent(entry->object, kGUIEventLostInputFocus, nullptr, 0.0f, false);
        // The handler may have taken the entry out already.
        if (stack->Head() == entry) {
            stack->Remove(entry);
            delete entry;
        }
    }
}

void GUI_ClearInputFocus() { GUI_ClearFocusStack(&g_guiEvents.normalFocus); }

void GUI_RemoveFromFocusStacks(GUIObject* object) {
    for (CSListHeader<GUIFocusEntry>* stack : {&g_guiEvents.normalFocus, &g_guiEvents.popupFocus}) {
        if (GUIFocusEntry* entry = GUIEventsEntryOf(stack, object)) {
            stack->Remove(entry);
            delete entry;
        }
    }
}

// ---------------------------------------------------------------------------
// Input

void GUI_SendInput(int32_t eventId, int32_t value) {
    // An open API menu keeps input from the GUI unless an imposed popup is up, which still gets
    // it.
    if (ApiMenu_IsOpen() && !GUIEventsPopupActive())
        return;
    GUIObject* focus = GUI_GetInputFocus();
    auto* drawn = dynamic_cast<GUIDrawObject*>(focus);
    if (!drawn)
        return;
    switch (drawn->InputState()) {
        case kGUIInputEnabled: {
            EventInputData input(value);
            GUI_SendEvent(drawn, eventId, &input, 0.0f, false);
            break;
        }
        case kGUIInputQueued:
            // There is one slot: inputs 5 and then 6 arriving in this state leave 6.
            g_guiEvents.inputQueued = 1;
            g_guiEvents.queuedEventId = eventId;
            g_guiEvents.queuedValue = value;
            break;
        default:
            break;
    }
}

bool GUI_ApplyQueuedInput() {
    auto* drawn = dynamic_cast<GUIDrawObject*>(GUI_GetInputFocus());
    if (!drawn)
        return false;
    // A requested state takes effect here and not when it is asked for, so this has to run before
    // queued input can be let through.
    if (drawn->InputState() != drawn->RequestedInputState())
        drawn->SetInputState(drawn->RequestedInputState());
    if (!g_guiEvents.inputQueued || drawn->InputState() != kGUIInputEnabled)
        return false;
    // Cleared before the send, so that an input queued by the handler is not wiped afterwards.
    g_guiEvents.inputQueued = 0;
    GUI_SendInput(g_guiEvents.queuedEventId, g_guiEvents.queuedValue);
    return true;
}

// The object is used as an address to compare with here. Unlike GUI_RemoveFromFocusStacks this
// takes out every focus entry of the object, not just the first of each stack.
void GUI_ForgetObject(const GUIObject* object) {
    FrameworkGUI_ForgetObject(object);
    // All nested walks are cleared, as the object may be a parent in one and a child or next
    // sibling in another.
    for (GUIEventsWalk* w = g_guiEventsWalks; w; w = w->outer) {
        if (w->object == object)
            w->object = nullptr;
        if (w->current == object)
            w->current = nullptr;
        if (w->next == object)
            w->next = nullptr;
    }
    for (CSListHeader<GUIFocusEntry>* stack : {&g_guiEvents.normalFocus, &g_guiEvents.popupFocus})
        for (GUIFocusEntry* e = stack->Head(); e;) {
            GUIFocusEntry* next = e->Next();
            if (e->object == object) {
                stack->Remove(e);
                delete e;
            }
            e = next;
        }
    for (GUIDelayedEvent* e = g_guiEvents.delayed.Head(); e;) {
        GUIDelayedEvent* next = e->Next();
        if (e->object == object) {
            g_guiEvents.delayed.Remove(e);
            GUIEventsFree(e);
        }
        e = next;
    }
}

void GUI_DropEvents() {
    GUI_ClearDelayedEvents();
    // No lost-focus events, unlike GUI_ClearFocusStack: no handler runs while everything is being
    // dropped.
    for (CSListHeader<GUIFocusEntry>* stack : {&g_guiEvents.normalFocus, &g_guiEvents.popupFocus})
        while (GUIFocusEntry* entry = stack->Head()) {
            stack->Remove(entry);
            delete entry;
        }
    g_guiEvents.inputQueued = 0;
    g_guiEvents.queuedEventId = 0;
    g_guiEvents.queuedValue = 0;
}

void GUIEventsResetForTests() { GUI_DropEvents(); }
