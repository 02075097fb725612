// The payloads the GUI sends with its events. Every payload starts with the
// frame time the GUI thing received in its last update (0 without a GUI
// thing), then stores its constructor's arguments in order.
#pragma once

#include <cstdint>

class GUIClip;

class EventData {
public:
    EventData();
    virtual ~EventData() = default;

    float frameTime;
};

// A clip finished.
class EventDataFinished : public EventData {
public:
    explicit EventDataFinished(GUIClip* finished) : clip(finished) {}
    GUIClip* clip;
};

class EventPlayData : public EventData {
public:
    EventPlayData(int32_t first, float number, int32_t second)
        : value(first), amount(number), value2(second) {}
    int32_t value;
    float amount;
    int32_t value2;
};

class EventDisplayFinished : public EventData {
public:
    explicit EventDisplayFinished(int32_t v) : value(v) {}
    int32_t value;
};

class EventInputData : public EventData {
public:
    explicit EventInputData(int32_t v) : value(v) {}
    int32_t value;
};

class EventRenderCallbackData : public EventData {
public:
    EventRenderCallbackData(int32_t first, int32_t second) : value(first), value2(second) {}
    int32_t value;
    int32_t value2;
};

// A menu entry's event: its five words start at 0.
class GUIMenuEntryEventData : public EventData {
public:
    GUIMenuEntryEventData() = default;
    int32_t words[5] = {};
};
