#include "dovidaz/GUI/GUIEventData.h"

#include "dovidaz/GUI/GameGUIThing.h"

EventData::EventData() : frameTime(g_gameGUIThing ? g_gameGUIThing->frameTime : 0.0f) {}
