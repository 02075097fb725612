// Time events: the actions on a clip's or page's timeline ("timeevents").
//
// A time event either fires when the clip's frame crosses its "Frame" (its
// "TriggerEvent" is "none") or waits for a GUI event to reach its clip
// (triggered events; "Frame" -1, a "GlobalEvent", fires at any frame). When
// it fires, its clip performs it (GUIClip::FireTimeEvent): it sends its
// event down the page or the clip, up from the clip's parent, or performs
// its action (show a page, play a clip, set visibility, focus or input
// state, play a sound, call a named function).
//
// The twelve kinds are read from GUI files under their keywords, which are
// also their type names. Events come from the GUI object pool.
#pragma once

#include "dovidaz/GUI/GUICallbacks.h"
#include "dovidaz/GUI/GUIPool.h"
#include "dovidaz/Serialise/ISerialise.h"
#include "dovidaz/Support/Misc/DynamicString.h"
#include "dovidaz/Support/Misc/FixedString.h"

#include <cstdint>

// The names of GUI events 0 to 33 as a trigger names them: the names of the
// "TriggerEvent" enumeration (null-terminated; index = id). Ids from 34 on
// have no name.
extern const char* const kGUITriggerEventNames[];
constexpr int32_t kGUITriggerEventCount = 34;

// Trigger directions.
enum : int32_t {
    kGUITriggerAny = 0,
    kGUITriggerForward = 1,
    kGUITriggerBackward = 2,
};

// Time event flag bits.
enum : uint32_t {
    kGUITimeEventVisibleOnly = 1u << 0,
    kGUITimeEventChildOnly = 1u << 1,
    kGUITimeEventParentOnly = 1u << 2,
    kGUITimeEventDisabled = 1u << 3,  // set by game code, never stored
    kGUITimeEventToMe = 1u << 4,
    kGUITimeEventNoSend = 1u << 5,
};

// Input states a set-input-focus event may leave alone.
constexpr int32_t kGUIInputUnchanged = 3;

class GUISerialiseEvent : public ISerialise {
public:
    GUI_POOL_ALLOCATION(GUISerialiseEvent, 4)

    GUISerialiseEvent(const char* type, int32_t performs);
    // The base part (name, type, frame, id, trigger, flag bits 0 to 3).
    GUISerialiseEvent(const GUISerialiseEvent& source);
    GUISerialiseEvent& operator=(const GUISerialiseEvent&) = delete;

    // Name, type, frame, event id, trigger direction, trigger event, its
    // name and flag bits 0 to 3 ("ToMe" and "NoSend" are not copied).
    void CopyFrom(const ISerialise* other) override;
    // "Name", "GlobalEvent", "Frame", "TriggerDirection", "TriggerEvent",
    // "TriggerEventName", "VisibleObjectsOnly", "ParentObjectsOnly", "ToMe",
    // "NoSend".
    void Serialise(ISerialiser* serialiser) override;

    bool IsDisabled() const { return (eventFlags & kGUITimeEventDisabled) != 0; }
    void SetDisabled(bool disabled);
    bool Has(uint32_t bit) const { return (eventFlags & bit) != 0; }
    void SetFlag(uint32_t bit, bool on) { eventFlags = on ? eventFlags | bit : eventFlags & ~bit; }

    float frame = 0.0f;
    int32_t eventId;
    int32_t triggerDirection = kGUITriggerAny;
    int32_t triggerEvent = 0;
    InlineFixedString<32> triggerEventName;
    uint32_t eventFlags = kGUITimeEventVisibleOnly;
};

class GUITimelinePauseEvent : public GUISerialiseEvent {
public:
    GUITimelinePauseEvent();
    GUITimelinePauseEvent(const GUITimelinePauseEvent& source);
    void CopyFrom(const ISerialise* other) override;
    void Serialise(ISerialiser* serialiser) override;
    float pauseDuration = 0.0f;  // "PauseDuration"
};

class GUITimelineResumeEvent : public GUISerialiseEvent {
public:
    GUITimelineResumeEvent();
    GUITimelineResumeEvent(const GUITimelineResumeEvent& source);
    void CopyFrom(const ISerialise* other) override;
    void Serialise(ISerialiser* serialiser) override;
    uint8_t playForward = 0;  // "PlayForward"
};

class GUITimelineJumpEvent : public GUISerialiseEvent {
public:
    GUITimelineJumpEvent();
    GUITimelineJumpEvent(const GUITimelineJumpEvent& source);
    void CopyFrom(const ISerialise* other) override;
    void Serialise(ISerialiser* serialiser) override;
    InlineFixedString<32> jumpLabel;  // "JumpLabel"
};

class GUITimelineLabelEvent : public GUISerialiseEvent {
public:
    GUITimelineLabelEvent();
    // A copy has an empty "LabelTarget".
    GUITimelineLabelEvent(const GUITimelineLabelEvent& source);
    // The base part, then "LabelTarget".
    void CopyFrom(const ISerialise* other) override;
    void Serialise(ISerialiser* serialiser) override;
    DynamicString labelTarget;  // "LabelTarget"
};

class GUIGoToPageEvent : public GUISerialiseEvent {
public:
    GUIGoToPageEvent();
    GUIGoToPageEvent(const GUIGoToPageEvent& source);
    void CopyFrom(const ISerialise* other) override;
    void Serialise(ISerialiser* serialiser) override;
    DynamicString pageName;  // "PageName"
    int32_t resetPage = 2;   // "ResetPage": "ResetNone", "ResetMe", "ResetAll"
};

class GUISetInputFocusEvent : public GUISerialiseEvent {
public:
    GUISetInputFocusEvent();
    GUISetInputFocusEvent(const GUISetInputFocusEvent& source);
    void CopyFrom(const ISerialise* other) override;
    void Serialise(ISerialiser* serialiser) override;
    DynamicString focusObject;                // "FocusObject"
    int32_t inputState = kGUIInputUnchanged;  // "InputState"
};

class GUIPlayClipEvent : public GUISerialiseEvent {
public:
    GUIPlayClipEvent();
    GUIPlayClipEvent(const GUIPlayClipEvent& source);
    void CopyFrom(const ISerialise* other) override;
    void Serialise(ISerialiser* serialiser) override;
    DynamicString focusObject;  // "FocusObject": the clip to play
    uint8_t playForward = 1;
    uint8_t playAll = 0;
    uint8_t force = 0;
    uint8_t noTimelineEventCheck = 0;
    float toFrame = -1.0f;
    float delay = 0.0f;
};

class GUISetVisibilityEvent : public GUISerialiseEvent {
public:
    GUISetVisibilityEvent();
    GUISetVisibilityEvent(const GUISetVisibilityEvent& source);
    void CopyFrom(const ISerialise* other) override;
    void Serialise(ISerialiser* serialiser) override;
    DynamicString clipName;  // "Clip"
    uint8_t visible = 1;     // "Visible"
};

class GUITimelinePlaySoundEvent : public GUISerialiseEvent {
public:
    GUITimelinePlaySoundEvent();
    // The name; the sample is looked up again.
    GUITimelinePlaySoundEvent(const GUITimelinePlaySoundEvent& source);
    void CopyFrom(const ISerialise* other) override;
    // Reading the name looks the sample up.
    void Serialise(ISerialiser* serialiser) override;
    // The sample of the name (-1 none); stays 0 (looked up when it fires)
    // while there is no sound interface.
    void LookUpSample();
    InlineFixedString<32> playSound;  // "PlaySound"
    int32_t sampleIndex = 0;
};

class GUICallFuncEvent : public GUISerialiseEvent {
public:
    GUICallFuncEvent();
    // The name and its function.
    GUICallFuncEvent(const GUICallFuncEvent& source);
    void Serialise(ISerialiser* serialiser) override;
    GUICallbackRef function;  // "Function"
};

class GUITimelineSetPlayDirectionEvent : public GUISerialiseEvent {
public:
    GUITimelineSetPlayDirectionEvent();
    GUITimelineSetPlayDirectionEvent(const GUITimelineSetPlayDirectionEvent& source);
    void Serialise(ISerialiser* serialiser) override;
    uint8_t forward = 1;  // "Forward"
    uint8_t setAll = 0;   // "SetAll"
};

class GUITimelineSetInputStateEvent : public GUISerialiseEvent {
public:
    GUITimelineSetInputStateEvent();
    GUITimelineSetInputStateEvent(const GUITimelineSetInputStateEvent& source);
    void Serialise(ISerialiser* serialiser) override;
    int32_t inputState = 0;    // "InputState"
    DynamicString drawObject;  // "DrawObject"
};
