// The payloads the GUI sends with its events. Every payload starts with the
// GUI's time step of its making (the frame time the GUI thing received in its
// last update, 0 without a GUI thing), then its own fields.
//
// Payloads are plain records: events sent at once take them from the
// sender's stack; a delayed event keeps a clone (Clone), taken from the GUI
// object pool and given back with its exact size when the event has been
// delivered.
#pragma once

#include "dovidaz/GUI/GUIPool.h"
#include "dovidaz/Support/Misc/FixedString.h"

#include <cstdint>

class GUIClip;
class GUIDrawObject;
class GUIPage;
class GUISerialiseEvent;

// GUI event ids. Those from 26 on that name actions (go to page, set input
// focus, play clip, set visibility, call function, play sound, set input
// state, render callback) are never delivered to objects: the time events
// perform them.
enum : int32_t {
    kGUIEventNone = 0,
    kGUIEventTimelinePause = 1,
    kGUIEventInit = 2,
    kGUIEventTime = 3,
    kGUIEventTimeReset = 4,
    kGUIEventAboutToPlay = 5,
    kGUIEventPlay = 6,
    kGUIEventPause = 7,
    kGUIEventResume = 8,
    kGUIEventReset = 9,
    kGUIEventFinished = 10,
    kGUIEventInputUp = 11,
    kGUIEventInputDown = 12,
    kGUIEventInputLeft = 13,
    kGUIEventInputRight = 14,
    kGUIEventInputSelect = 15,
    kGUIEventInputStart = 16,
    kGUIEventInputA = 17,
    kGUIEventInputB = 18,
    kGUIEventInputX = 19,
    kGUIEventInputY = 20,
    kGUIEventTimelineJump = 21,
    kGUIEventTimelineLabel = 22,
    kGUIEventGoToEvent = 23,
    kGUIEventGoToFrame = 24,
    kGUIEventUser = 25,
    kGUIEventGoToPage = 26,
    kGUIEventSetInputFocus = 27,
    kGUIEventGainedInputFocus = 28,
    kGUIEventPlayClip = 29,
    kGUIEventSetVisibility = 30,
    kGUIEventTimelineResume = 31,
    kGUIEventCallFunction = 32,
    // The focus-lost event (sent by GUI_SetInputFocus and
    // GUI_ClearFocusStack); a file's trigger "pagedisplayfinished" names it.
    kGUIEventLostInputFocus = 33,
    kGUIEventPageDisplayFinished = 34,
    kGUIEventPlaySound = 35,
    kGUIEventSetPlayDirection = 36,
    kGUIEventSetInputState = 37,
    kGUIEventRenderCallback = 38,
    kGUIEventInputButton4 = 39,
    kGUIEventInputButton8 = 40,
};

struct QoMtx;

class EventData {
public:
    GUI_POOL_ALLOCATION(EventData, 4)

    EventData();
    EventData(const EventData&) = default;
    EventData& operator=(const EventData&) = default;
    virtual ~EventData() = default;
    // A copy from the GUI object pool; null when the pool has no room.
    virtual EventData* Clone() const;

    float time;
};

// Play and pause requests: force 0 or 1; to-frame -1 none; direction -1
// keep, 0 backward, 1 forward.
class EventPlayData : public EventData {
public:
    EventPlayData(int32_t playForce, float playToFrame, int32_t playDirection)
        : force(playForce), toFrame(playToFrame), direction(playDirection) {}
    EventData* Clone() const override;
    int32_t force;
    float toFrame;
    int32_t direction;
};

class EventGoToFrameData : public EventData {
public:
    explicit EventGoToFrameData(float toFrame) : frame(toFrame) {}
    EventData* Clone() const override;
    float frame;
};

// The time event name for "gotoevent".
class EventGoToTimeEventData : public EventData {
public:
    explicit EventGoToTimeEventData(const char* eventName) : name(eventName) {}
    EventGoToTimeEventData(const EventGoToTimeEventData& other)
        : EventData(other), name(other.name) {}
    EventData* Clone() const override;
    InlineFixedString<32> name;
};

// Sent by a firing time event: the event and the clip whose timeline holds
// it.
class TimelineEventData : public EventData {
public:
    TimelineEventData(GUISerialiseEvent* firing, GUIClip* owner) : event(firing), clip(owner) {}
    EventData* Clone() const override;
    GUISerialiseEvent* event;
    GUIClip* clip;
};

// The pad index (0 for "inputselect", "inputstart", 39 and 40).
class EventInputData : public EventData {
public:
    explicit EventInputData(int32_t v) : value(v) {}
    EventData* Clone() const override;
    int32_t value;
};

// The page that replaces the receiver on its layer, or null.
class EventDisplayFinished : public EventData {
public:
    explicit EventDisplayFinished(GUIPage* next) : nextPage(next) {}
    EventData* Clone() const override;
    GUIPage* nextPage;
};

// The clip that finished.
class EventDataFinished : public EventData {
public:
    explicit EventDataFinished(GUIClip* finished) : clip(finished) {}
    EventData* Clone() const override;
    GUIClip* clip;
};

// The drawing arguments of a render callback: the object's world matrix and
// its colour word (the GUI's time in the base); its clone is a plain
// EventData.
class EventRenderCallbackData : public EventData {
public:
    EventRenderCallbackData(const QoMtx* worldMatrix, uint32_t colourWord)
        : world(worldMatrix), colour(colourWord) {}
    const QoMtx* world;
    uint32_t colour;
};

// A dynamic menu's question about one entry: its index and object; the
// answer's text, two image names and model name (null: none). Its clone is a
// plain EventData.
class GUIMenuEntryEventData : public EventData {
public:
    GUIMenuEntryEventData() = default;
    int32_t entryIndex = 0;
    const char* text = nullptr;
    const char* imageName1 = nullptr;
    const char* imageName2 = nullptr;
    const char* modelName = nullptr;
    GUIDrawObject* entryObject = nullptr;
};
