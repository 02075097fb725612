/*
 * Defines the events that files place on GUI timelines, and performs one on request. The base
 * event holds the frame, the trigger and the sending flags; the kinds add their own values, and
 * their constructors fix the type name and the event id. GUIClip::FireTimeEvent finds the clip
 * that acts, switches on the id, and either acts on an object directly or sends the event through
 * the object tree. Target objects are kept by name and looked up at each firing, so an event can
 * be loaded before its target is.
 */
#include "dovidaz/GUI/GUITimeEvents.h"

#include "dovidaz/GUI/GUIClip.h"
#include "dovidaz/GUI/GUIEventData.h"
#include "dovidaz/GUI/GUIEvents.h"
#include "dovidaz/GUI/GUIMenu.h"
#include "dovidaz/GUI/GameGUIThing.h"
#include "dovidaz/Serialise/ISerialiser.h"
#include "dovidaz/Serialise/TreeParser.h"
#include "dovidaz/Sound/SoundInterface.h"

// The position of a name is the value it stands for: "none" is 0, "timelinepause" 1 and "init" 2.
// The order must therefore match the trigger values, and the null entry ends the table.
constexpr const char* const kGUITriggerEventNames[kGUITriggerEventCount + 1] = {
    "none",
    "timelinepause",
    "init",
    "time",
    "timereset",
    "abouttoplay",
    "play",
    "pause",
    "resume",
    "reset",
    "finished",
    "inputup",
    "inputdown",
    "inputleft",
    "inputright",
    "inputselect",
    "inputstart",
    "inputa",
    "inputb",
    "inputx",
    "inputy",
    "timelinejump",
    "timelinelabel",
    "gotoevent",
    "gotoframe",
    "user",
    "gotopage",
    "setinputfocus",
    "gainedinputfocus",
    "timelineplayclip",
    "timelinesetvisibility",
    "timelineresume",
    "lostinputfocus",
    "pagedisplayfinished",
    nullptr,
};

namespace {

// These tables also map a value to a name by position and end with null, so a new name belongs
// just before the null if the existing values are to keep their meaning.
const char* const kGUITimeEventsDirectionNames[] = {"Any", "Forward", "Backward", nullptr};
const char* const kGUITimeEventsResetNames[] = {"ResetNone", "ResetMe", "ResetAll", nullptr};
// The first three names have the same positions as in the input-state table below. "Unchanged"
// exists for the focus event alone, which then moves the focus without touching the state bits.
const char* const kGUITimeEventsFocusStateNames[] = {"Disabled", "Queued", "Enabled", "Unchanged",
                                                     nullptr};
const char* const kGUITimeEventsInputStateNames[] = {"Disabled", "Queued", "Enabled", nullptr};

// Passes one flag bit through the serialiser as a byte. The byte starts with the current bit, so
// when writing, or when the serialiser leaves the byte alone, the flag keeps its value.
void GUITimeEventsFlag(GUISerialiseEvent* event, uint32_t bit, ISerialiser* s, const char* name) {
    uint8_t on = event->Has(bit) ? 1 : 0;
    s->SerialiseBool(name, &on);
    event->SetFlag(bit, on != 0);
}

// The names of objects are carried by files, not shown on a property sheet.
void GUITimeEventsObjectName(ISerialiser* s, const char* name, DynamicString* value) {
    if (s->kind != kSerialiserPropertyList)
        s->SerialiseDynamicString(name, value);
}

// Gives null for a null source and for a source of another kind. The CopyFrom methods rely on this
// to copy their own fields from their own kind and just the base part from others.
template <class T>
const T* GUITimeEventsSource(const ISerialise* other) {
    return dynamic_cast<const T*>(other);
}

// The target of a focus or input-state event: in the clip's subtree with
// "ChildObjectsOnly", else among the loaded pages.
GUIDrawObject* GUITimeEventsTarget(GUIClip* clip, const GUISerialiseEvent* event,
                                   const DynamicString& name) {
    // The subtree search starts at the acting clip and needs no global GUI. The other search
    // answers null while there is no global GUI, which callers treat like an object that is not
    // found.
    if (event->Has(kGUITimeEventChildOnly))
        return clip->FindDescendant(name.CStr());
    return g_gameGUIThing ? g_gameGUIThing->engine.FindDrawObject(name.CStr()) : nullptr;
}

GUIDrawObject* GUITimeEventsFind(const DynamicString& name) {
    return g_gameGUIThing ? g_gameGUIThing->engine.FindDrawObject(name.CStr()) : nullptr;
}

// The default sending rule of the pause, jump, resume and label kinds.
bool GUITimeEventsSend(GUIClip* clip, GUISerialiseEvent* event, TimelineEventData* data,
                       bool visibleOnly) {
    // "ParentObjectsOnly" is tested first and so wins over "ToMe" when both are set. The event
    // then starts at the parent, and the clip itself is passed over.
    if (event->Has(kGUITimeEventParentOnly))
        return GUI_SendEventUp(clip->Parent(), event->eventId, data, 0.0f, visibleOnly);
    // With "ToMe" the event goes down from the clip, otherwise down from the page around it. A
    // clip outside any page has no root, and nothing is sent.
    GUIDrawObject* root = event->Has(kGUITimeEventToMe) ? clip : clip->FindEnclosingPage();
    return root ? GUI_SendEventDown(root, event->eventId, data, 0.0f, visibleOnly) : false;
}

}  // namespace

// ---------------------------------------------------------------------------
// GUISerialiseEvent

GUISerialiseEvent::GUISerialiseEvent(const char* type, int32_t performs) : eventId(performs) {
    typeName.Set(type);
}

GUISerialiseEvent::GUISerialiseEvent(const GUISerialiseEvent& source)
    : GUISerialiseEvent("event", source.eventId) {
    // The type name "event" given above is a placeholder that this copy replaces with the source's
    // own. The call names the class because a constructor does not reach the overrides of derived
    // kinds.
    GUISerialiseEvent::CopyFrom(&source);
}

void GUISerialiseEvent::CopyFrom(const ISerialise* other) {
    if (!other || other == this)
        return;
    ISerialise::CopyFrom(other);
    // The type name is taken before the cast is checked, so even a source that is not a timeline
    // event passes its type name on.
    typeName = other->typeName;
    const auto* source = dynamic_cast<const GUISerialiseEvent*>(other);
    if (!source)
        return;
    frame = source->frame;
    eventId = source->eventId;
    triggerDirection = source->triggerDirection;
    triggerEvent = source->triggerEvent;
    triggerEventName.Set(source->triggerEventName.CStr());
    // The low four bits come from the source and the higher ones stay: own flags 0x30 and source
    // flags 0x25 give 0x35. The two sending bits named below are then cleared, whichever side they
    // came from.
    eventFlags = (eventFlags & ~0xFu) | (source->eventFlags & 0xFu);
    // A copy neither sends to itself alone nor is silent.
    eventFlags &= ~(kGUITimeEventToMe | kGUITimeEventNoSend);
}

void GUISerialiseEvent::Serialise(ISerialiser* serialiser) {
    ISerialiser* s = serialiser;
    ISerialise::Serialise(s);
    s->SetGroup("Basic", 0);
    // A negative frame is what marks an event as global; there is no separate field. The state is
    // noted before serialising so that a change of "GlobalEvent" can be told from a change of
    // "Frame".
    const bool wasGlobal = frame < 0.0f;
    uint8_t global = wasGlobal ? 1 : 0;
    s->SerialiseBool("GlobalEvent", &global);
    s->SerialiseFloat("Frame", &frame);
    // A changed switch overrides the frame just read. Frame 12 with the switch turned on becomes
    // -1, and a global event with it turned off starts at frame 0. An unchanged switch leaves the
    // frame as serialised.
    if ((global != 0) != wasGlobal)
        frame = global ? -1.0f : 0.0f;
    s->SetGroup("Trigger", 0);
    s->SerialiseEnum("TriggerDirection", &triggerDirection, kGUITimeEventsDirectionNames);
    s->SerialiseEnum("TriggerEvent", &triggerEvent, kGUITriggerEventNames);
    s->SerialiseFixedString("TriggerEventName", &triggerEventName);
    s->SetGroup("Advanced", 0);
    s->SetGroup("Target Options", 1);
    GUITimeEventsFlag(this, kGUITimeEventVisibleOnly, s, "VisibleObjectsOnly");
    GUITimeEventsFlag(this, kGUITimeEventParentOnly, s, "ParentObjectsOnly");
    GUITimeEventsFlag(this, kGUITimeEventToMe, s, "ToMe");
    GUITimeEventsFlag(this, kGUITimeEventNoSend, s, "NoSend");
    // Ends in "Basic" so that what a derived kind adds next without opening a group of its own
    // lands there, as "PauseDuration" does.
    s->SetGroup("Basic", 0);
}

// Just the bit is changed. FireTimeEvent does not look at it and performs a disabled event that is
// passed to it.
void GUISerialiseEvent::SetDisabled(bool disabled) { SetFlag(kGUITimeEventDisabled, disabled); }

// ---------------------------------------------------------------------------
// The kinds

GUITimelinePauseEvent::GUITimelinePauseEvent()
    : GUISerialiseEvent("timelinepause", kGUIEventTimelinePause) {}
// The copy constructors of the kinds start from the default one, which sets the type name and the
// event id, and then copy the source's values over it.
GUITimelinePauseEvent::GUITimelinePauseEvent(const GUITimelinePauseEvent& source)
    : GUITimelinePauseEvent() {
    CopyFrom(&source);
}
void GUITimelinePauseEvent::CopyFrom(const ISerialise* other) {
    // The base copy handles null and self by returning early. The lookup below then gives null for
    // a null source, and a self-copy merely assigns the field to itself.
    GUISerialiseEvent::CopyFrom(other);
    if (const auto* source = GUITimeEventsSource<GUITimelinePauseEvent>(other))
        pauseDuration = source->pauseDuration;
}
void GUITimelinePauseEvent::Serialise(ISerialiser* s) {
    GUISerialiseEvent::Serialise(s);
    s->SerialiseFloat("PauseDuration", &pauseDuration);
}

GUITimelineResumeEvent::GUITimelineResumeEvent()
    : GUISerialiseEvent("timelineresume", kGUIEventTimelineResume) {}
GUITimelineResumeEvent::GUITimelineResumeEvent(const GUITimelineResumeEvent& source)
    : GUITimelineResumeEvent() {
    CopyFrom(&source);
}
void GUITimelineResumeEvent::CopyFrom(const ISerialise* other) {
    GUISerialiseEvent::CopyFrom(other);
    if (const auto* source = GUITimeEventsSource<GUITimelineResumeEvent>(other))
        playForward = source->playForward;
}
void GUITimelineResumeEvent::Serialise(ISerialiser* s) {
    GUISerialiseEvent::Serialise(s);
    // The kinds open a group for their own values and go back to "Basic" at the end, so a value
    // added after the last line would land in the wrong group.
    s->SetGroup("Resume Direction", 0);
    s->SerialiseBool("PlayForward", &playForward);
    s->SetGroup("Basic", 0);
}

GUITimelineJumpEvent::GUITimelineJumpEvent()
    : GUISerialiseEvent("timelinejump", kGUIEventTimelineJump) {}
GUITimelineJumpEvent::GUITimelineJumpEvent(const GUITimelineJumpEvent& source)
    : GUITimelineJumpEvent() {
    CopyFrom(&source);
}
void GUITimelineJumpEvent::CopyFrom(const ISerialise* other) {
    GUISerialiseEvent::CopyFrom(other);
    if (const auto* source = GUITimeEventsSource<GUITimelineJumpEvent>(other))
        jumpLabel.Set(source->jumpLabel.CStr());
}
void GUITimelineJumpEvent::Serialise(ISerialiser* s) {
    GUISerialiseEvent::Serialise(s);
    s->SetGroup("Jump To", 0);
    s->SerialiseFixedString("JumpLabel", &jumpLabel);
    s->SetGroup("Basic", 0);
}

GUITimelineLabelEvent::GUITimelineLabelEvent()
    : GUISerialiseEvent("timelinelabel", kGUIEventTimelineLabel) {}
GUITimelineLabelEvent::GUITimelineLabelEvent(const GUITimelineLabelEvent& source)
    : GUITimelineLabelEvent() {
    GUISerialiseEvent::CopyFrom(&source);
}
void GUITimelineLabelEvent::CopyFrom(const ISerialise* other) {
    if (!other || other == this)
        return;
    GUISerialiseEvent::CopyFrom(other);
    if (const auto* source = dynamic_cast<const GUITimelineLabelEvent*>(other))
        labelTarget = source->labelTarget;
}
void GUITimelineLabelEvent::Serialise(ISerialiser* s) {
    GUISerialiseEvent::Serialise(s);
    // Opens the same two groups the base uses for the sending flags, so that the label's target is
    // listed beside them.
    s->SetGroup("Advanced", 0);
    s->SetGroup("Target Options", 1);
    GUITimeEventsObjectName(s, "LabelTarget", &labelTarget);
    s->SetGroup("Basic", 0);
}

GUIGoToPageEvent::GUIGoToPageEvent() : GUISerialiseEvent("timelinegotopage", kGUIEventGoToPage) {}
GUIGoToPageEvent::GUIGoToPageEvent(const GUIGoToPageEvent& source) : GUIGoToPageEvent() {
    CopyFrom(&source);
}
void GUIGoToPageEvent::CopyFrom(const ISerialise* other) {
    GUISerialiseEvent::CopyFrom(other);
    if (const auto* source = GUITimeEventsSource<GUIGoToPageEvent>(other)) {
        // The page is held by name and found when the event fires, so a copy has no pointer into
        // loaded pages.
        pageName = source->pageName;
        resetPage = source->resetPage;
    }
}
void GUIGoToPageEvent::Serialise(ISerialiser* s) {
    GUISerialiseEvent::Serialise(s);
    s->SetGroup("Go To Page", 0);
    GUITimeEventsObjectName(s, "PageName", &pageName);
    s->SerialiseEnum("ResetPage", &resetPage, kGUITimeEventsResetNames);
    s->SetGroup("Basic", 0);
}

GUISetInputFocusEvent::GUISetInputFocusEvent()
    : GUISerialiseEvent("timesetinputfocus", kGUIEventSetInputFocus) {}
GUISetInputFocusEvent::GUISetInputFocusEvent(const GUISetInputFocusEvent& source)
    : GUISetInputFocusEvent() {
    CopyFrom(&source);
}
void GUISetInputFocusEvent::CopyFrom(const ISerialise* other) {
    GUISerialiseEvent::CopyFrom(other);
    if (const auto* source = GUITimeEventsSource<GUISetInputFocusEvent>(other)) {
        focusObject = source->focusObject;
        inputState = source->inputState;
    }
}
void GUISetInputFocusEvent::Serialise(ISerialiser* s) {
    GUISerialiseEvent::Serialise(s);
    s->SetGroup("Input Focus", 0);
    GUITimeEventsObjectName(s, "FocusObject", &focusObject);
    s->SerialiseEnum("InputState", &inputState, kGUITimeEventsFocusStateNames);
    s->SetGroup("Advanced", 0);
    s->SetGroup("Target Options", 1);
    // This flag is serialised by the two kinds that find their object through GUITimeEventsTarget,
    // as it decides where that search looks.
    GUITimeEventsFlag(this, kGUITimeEventChildOnly, s, "ChildObjectsOnly");
    s->SetGroup("Basic", 0);
}

GUIPlayClipEvent::GUIPlayClipEvent() : GUISerialiseEvent("timelineplayclip", kGUIEventPlayClip) {}
GUIPlayClipEvent::GUIPlayClipEvent(const GUIPlayClipEvent& source) : GUIPlayClipEvent() {
    CopyFrom(&source);
}
void GUIPlayClipEvent::CopyFrom(const ISerialise* other) {
    GUISerialiseEvent::CopyFrom(other);
    if (const auto* source = GUITimeEventsSource<GUIPlayClipEvent>(other)) {
        focusObject = source->focusObject;
        playForward = source->playForward;
        playAll = source->playAll;
        force = source->force;
        noTimelineEventCheck = source->noTimelineEventCheck;
        toFrame = source->toFrame;
        delay = source->delay;
    }
}
void GUIPlayClipEvent::Serialise(ISerialiser* s) {
    GUISerialiseEvent::Serialise(s);
    s->SetGroup("Play Clip", 0);
    GUITimeEventsObjectName(s, "FocusObject", &focusObject);
    s->SerialiseBool("PlayForward", &playForward);
    s->SerialiseBool("PlayAll", &playAll);
    s->SerialiseBool("Force", &force);
    s->SetGroup("Advanced", 0);
    s->SetGroup("Play To Frame", 1);
    // Takes effect just when "ToFrame" is not -1, because FireTimeEvent sets the clip's flag on
    // that path alone.
    s->SerialiseBool("NoTimelineEventCheck", &noTimelineEventCheck);
    s->SerialiseFloat("ToFrame", &toFrame);
    s->SerialiseFloat("Delay", &delay);
    s->SetGroup("Basic", 0);
}

GUISetVisibilityEvent::GUISetVisibilityEvent()
    : GUISerialiseEvent("timelinesetvisibility", kGUIEventSetVisibility) {}
GUISetVisibilityEvent::GUISetVisibilityEvent(const GUISetVisibilityEvent& source)
    : GUISetVisibilityEvent() {
    CopyFrom(&source);
}
void GUISetVisibilityEvent::CopyFrom(const ISerialise* other) {
    GUISerialiseEvent::CopyFrom(other);
    if (const auto* source = GUITimeEventsSource<GUISetVisibilityEvent>(other)) {
        clipName = source->clipName;
        visible = source->visible;
    }
}
void GUISetVisibilityEvent::Serialise(ISerialiser* s) {
    GUISerialiseEvent::Serialise(s);
    s->SetGroup("Set Visibility", 0);
    GUITimeEventsObjectName(s, "Clip", &clipName);
    s->SerialiseBool("Visible", &visible);
    s->SetGroup("Basic", 0);
}

GUITimelinePlaySoundEvent::GUITimelinePlaySoundEvent()
    : GUISerialiseEvent("timelineplaysound", kGUIEventPlaySound) {}
GUITimelinePlaySoundEvent::GUITimelinePlaySoundEvent(const GUITimelinePlaySoundEvent& source)
    : GUITimelinePlaySoundEvent() {
    CopyFrom(&source);
}
void GUITimelinePlaySoundEvent::CopyFrom(const ISerialise* other) {
    GUISerialiseEvent::CopyFrom(other);
    if (const auto* source = GUITimeEventsSource<GUITimelinePlaySoundEvent>(other))
        playSound.Set(source->playSound.CStr());
}
void GUITimelinePlaySoundEvent::Serialise(ISerialiser* s) {
    GUISerialiseEvent::Serialise(s);
    s->SerialiseFixedString("PlaySound", &playSound);
    // A newly read name makes the old index stale, so the sample is looked up at once. If there is
    // no sound interface yet, firing tries again while the index is 0.
    if (s->IsReading())
        LookUpSample();
}
void GUITimelinePlaySoundEvent::LookUpSample() {
    // Without a sound interface the index keeps its value. Afterwards a negative index is taken by
    // FireTimeEvent as a sample that cannot be played.
    if (g_soundInterface)
        sampleIndex = g_soundInterface->FindSample(playSound.CStr());
}

GUICallFuncEvent::GUICallFuncEvent()
    : GUISerialiseEvent("timelinecallfunction", kGUIEventCallFunction) {}
GUICallFuncEvent::GUICallFuncEvent(const GUICallFuncEvent& source) : GUICallFuncEvent() {
    CopyFrom(&source);
    // The bound function is copied through its own CopyFrom, as a separate step after the event's
    // values.
    function.CopyFrom(source.function);
}
void GUICallFuncEvent::Serialise(ISerialiser* s) {
    GUISerialiseEvent::Serialise(s);
    s->SetGroup("Call Function", 0);
    // The function is stored by name through the callback's own serialising, under the key
    // "Function".
    function.Serialise(s, "Function");
    s->SetGroup("Basic", 0);
}

GUITimelineSetPlayDirectionEvent::GUITimelineSetPlayDirectionEvent()
    : GUISerialiseEvent("timelinesetplaydir", kGUIEventSetPlayDirection) {}
GUITimelineSetPlayDirectionEvent::GUITimelineSetPlayDirectionEvent(
    const GUITimelineSetPlayDirectionEvent& source)
    : GUITimelineSetPlayDirectionEvent() {
    CopyFrom(&source);
    // The two direction values are assigned here, after the shared event values have been copied.
    forward = source.forward;
    setAll = source.setAll;
}
void GUITimelineSetPlayDirectionEvent::Serialise(ISerialiser* s) {
    GUISerialiseEvent::Serialise(s);
    s->SetGroup("Play Direction", 0);
    s->SerialiseBool("Forward", &forward);
    s->SerialiseBool("SetAll", &setAll);
    s->SetGroup("Basic", 0);
}

GUITimelineSetInputStateEvent::GUITimelineSetInputStateEvent()
    : GUISerialiseEvent("timelinesetinputstate", kGUIEventSetInputState) {}
GUITimelineSetInputStateEvent::GUITimelineSetInputStateEvent(
    const GUITimelineSetInputStateEvent& source)
    : GUITimelineSetInputStateEvent() {
    CopyFrom(&source);
    inputState = source.inputState;
    drawObject = source.drawObject;
    // The search flag is carried over separately, since the base copy takes just the low four flag
    // bits and clears some others. The copy then looks for its object in the same place as the
    // source does.
    SetFlag(kGUITimeEventChildOnly, source.Has(kGUITimeEventChildOnly));
}
void GUITimelineSetInputStateEvent::Serialise(ISerialiser* s) {
    GUISerialiseEvent::Serialise(s);
    s->SetGroup("Input State", 0);
    s->SerialiseEnum("InputState", &inputState, kGUITimeEventsInputStateNames);
    GUITimeEventsObjectName(s, "DrawObject", &drawObject);
    s->SetGroup("Advanced", 0);
    s->SetGroup("Target Options", 1);
    GUITimeEventsFlag(this, kGUITimeEventChildOnly, s, "ChildObjectsOnly");
    s->SetGroup("Basic", 0);
}

// ---------------------------------------------------------------------------
// Firing

bool GUIClip::FireTimeEvent(GUISerialiseEvent* event) {
    // Performs the event and answers whether it took effect; an event whose target is not found
    // gives false. The owner must lead to a clip, either by being one or by being a menu inside
    // one.
    if (!event)
        return false;
    auto* clip = dynamic_cast<GUIClip*>(event->owner);
    // A menu's own time events are performed by the clip the menu lies in.
    if (auto* menu = GUIMenu::From(dynamic_cast<GUIObject*>(event->owner)); menu && !clip)
        clip = menu->FindEnclosingClip();
    if (!clip)
        return false;
    // The data lives on this call's stack, so a receiver must not hold on to its address after the
    // sending is done.
    TimelineEventData data(event, clip);
    const bool visibleOnly = event->Has(kGUITimeEventVisibleOnly);
    // The id alone decides which class the event is cast to, and the casts are unchecked. An id
    // must therefore belong to one class, and a new kind that carries extra values needs its own
    // case here.
    switch (event->eventId) {
        case kGUIEventTimelineLabel: {
            if (event->Has(kGUITimeEventNoSend))
                return false;
            const auto* label = static_cast<GUITimelineLabelEvent*>(event);
            const char* target = label->labelTarget.CStr();
            // Without a target name the label follows the default sending rule, with its parent
            // and "ToMe" flags. With a name those two flags are not consulted, and the event goes
            // down from the named object.
            if (!target || !target[0])
                return GUITimeEventsSend(clip, event, &data, visibleOnly);
            GUIDrawObject* object = GUITimeEventsFind(label->labelTarget);
            return object ? GUI_SendEventDown(object, event->eventId, &data, 0.0f, visibleOnly)
                          : false;
        }
        case kGUIEventGoToPage: {
            const auto* go = static_cast<GUIGoToPageEvent*>(event);
            GUIDrawObject* page = GUITimeEventsFind(go->pageName);
            // The type is tested before the cast to a page, since the name may belong to any kind
            // of draw object.
            if (!page || !page->IsType(kGUITypePage) || !g_gameGUIThing)
                return false;
            return g_gameGUIThing->engine.PlayPage(static_cast<GUIPage*>(page), 1, go->resetPage,
                                                   0);
        }
        case kGUIEventSetInputFocus: {
            const auto* focus = static_cast<GUISetInputFocusEvent*>(event);
            GUIDrawObject* object = GUITimeEventsTarget(clip, event, focus->focusObject);
            if (!object)
                return false;
            // The focus moves first and the state bits follow. With "Unchanged" the object
            // receives the focus and keeps the input state it had.
            GUI_SetInputFocus(object);
            if (focus->inputState != kGUIInputUnchanged)
                object->SetStateBits(uint32_t(focus->inputState));
            return true;
        }
        case kGUIEventPlayClip: {
            const auto* play = static_cast<GUIPlayClipEvent*>(event);
            GUIDrawObject* object = GUITimeEventsFind(play->focusObject);
            if (!object)
                return false;
            // An object that is not a clip can still be played or resumed; it just has no
            // direction and no frame-event flag to set.
            auto* target = object->IsClip() ? static_cast<GUIClip*>(object) : nullptr;
            // A frame of exactly -1 means that no frame to play to was given. Any other value,
            // even another negative one, takes the path below, where "PlayForward" is not
            // consulted.
            if (play->toFrame == -1.0f) {
                // The direction is set before playing starts. Forward starts through GUI_Play with
                // the "PlayAll" and "Force" values, while backward resumes the object and uses
                // just the delay.
                if (play->playForward) {
                    if (target)
                        target->SetDirection(true);
                    return GUI_Play(object, play->playAll != 0, play->force, play->delay, -1.0f,
                                    -1);
                }
                if (target)
                    target->SetDirection(false);
                return GUI_Resume(object, play->delay);
            }
            const bool answer =
                GUI_Play(object, play->playAll != 0, play->force, play->delay, play->toFrame, -1);
            // Set after GUI_Play and from the event's value each time, so a play with the check
            // wanted clears a flag left by an earlier one. The answer is kept from the play
            // itself.
            if (target)
                target->SetFlag(kGUIClipNoFrameEvents, play->noTimelineEventCheck != 0);
            return answer;
        }
        case kGUIEventSetVisibility: {
            const auto* show = static_cast<GUISetVisibilityEvent*>(event);
            GUIDrawObject* object = GUITimeEventsFind(show->clipName);
            if (!object)
                return false;
            // The override is 1 for shown and 0 for hidden. The event answers true once the object
            // is found, whatever its visibility was before.
            object->SetVisibilityOverride(show->visible ? 1 : 0);
            return true;
        }
        case kGUIEventCallFunction: {
            const auto* call = static_cast<GUICallFuncEvent*>(event);
            // An event with no bound function counts as performed. With one, its result decides: 1
            // gives true, while 0 or a negative number gives false.
            if (!call->function.function)
                return true;
            return call->function.function(clip, kGUIEventCallFunction, &data) > 0;
        }
        case kGUIEventPlaySound: {
            auto* sound = static_cast<GUITimelinePlaySoundEvent*>(event);
            // Index 0 is taken as not looked up yet, so the name is tried again here. A lookup
            // that gives a negative index is not repeated at later firings, and the event answers
            // false.
            if (sound->sampleIndex == 0)
                sound->LookUpSample();
            if (!g_soundInterface || sound->sampleIndex < 0)
                return false;
            g_soundInterface->PlaySample(sound->sampleIndex, nullptr, nullptr, 1.0f, 1.0f, -1, 0);
            return true;
        }
        case kGUIEventSetPlayDirection: {
            const auto* direction = static_cast<GUITimelineSetPlayDirectionEvent*>(event);
            // The acting clip turns at once, whatever the sending below answers. "SetAll" then
            // sends the event down from the clip, and otherwise it goes to the clip alone.
            clip->SetDirection(direction->forward != 0);
            if (direction->setAll)
                return GUI_SendEventDown(clip, event->eventId, &data, 0.0f, visibleOnly);
            return GUI_SendEvent(clip, event->eventId, &data, 0.0f, visibleOnly);
        }
        case kGUIEventSetInputState: {
            const auto* state = static_cast<GUITimelineSetInputStateEvent*>(event);
            // Uses the same search as the focus event, but the state bits are set without moving
            // the focus.
            GUIDrawObject* object = GUITimeEventsTarget(clip, event, state->drawObject);
            if (!object)
                return false;
            object->SetStateBits(uint32_t(state->inputState));
            return true;
        }
        // Kinds that just need sending end up here, and "NoSend" keeps them from being sent. The
        // kinds that act directly do not test that flag.
        default:
            // The pause, jump and resume kinds.
            if (event->Has(kGUITimeEventNoSend))
                return false;
            return GUITimeEventsSend(clip, event, &data, visibleOnly);
    }
}
