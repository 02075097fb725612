#include "dovidaz/GUI/GUIEventData.h"

#include "dovidaz/GUI/GameGUIThing.h"

EventData::EventData() : time(g_gameGUIThing ? g_gameGUIThing->timeStep : 0.0f) {}

// A kind without a clone of its own copies as a plain payload of its time.
EventData* EventData::Clone() const { return new EventData(*this); }
EventData* EventPlayData::Clone() const { return new EventPlayData(*this); }
EventData* EventGoToFrameData::Clone() const { return new EventGoToFrameData(*this); }
EventData* EventInputData::Clone() const { return new EventInputData(*this); }
EventData* EventDisplayFinished::Clone() const { return new EventDisplayFinished(*this); }
EventData* EventDataFinished::Clone() const { return new EventDataFinished(*this); }
EventData* EventGoToTimeEventData::Clone() const { return new EventGoToTimeEventData(*this); }
EventData* TimelineEventData::Clone() const { return new TimelineEventData(*this); }
