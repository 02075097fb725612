// The popup message queue (short texts shown one after another on the
// "PopupMessage" object, without pausing the game) and the screen fade (a
// full-screen GUI fade object that fades in, may hold, and fades out), and
// the framework's GUI callbacks.
//
// A popup or fade object that shows is placed in the play engine's own page
// for it (the system page, layer 16; the fade page, layer 17), where the
// play engine plays and draws it; when it is done it goes back where the GUI
// file put it.
#pragma once

#include "davade/qocore/qolist.h"
#include "dovidaz/Support/Misc/FixedString.h"

#include <cstdint>

class EventData;
class FixedString;
class GUIClip;
class GUIDrawObject;
class GUIObject;
class GUIPage;
class ISerialise;
class ISerialiseList;
class MemoryManager;

// Where an object placed in one of the play engine's pages came from: the
// list that held it, the object whose list that is and the object before it
// there.
struct PopupsHome {
    GUIDrawObject* object;
    ISerialiseList* list;
    const ISerialise* holder;
    ISerialise* previous;
};

struct PopupMessageNode : public CSListLink<PopupMessageNode> {
    InlineFixedString<256> text;  // at most 255 characters
};

struct PopupMessageRecord {
    MemoryManager* pool;
    CSListHeader<PopupMessageNode> queue;
    GUIDrawObject* page;  // "PopupMessage"
    GUIDrawObject* text;  // its "PopupText"
    uint8_t shown;
    PopupsHome home;  // while shown
};
extern PopupMessageRecord g_popupMessage;

// The framework pool becomes the popup pool, the queue is emptied and the
// page and its text object are looked up.
void PopupMessage_Init();
// Queues a copy of the text (at most 255 characters) when the page exists.
void PopupMessage_Queue(const char* text);
void PopupMessage_QueueString(const FixedString& text);
// Shows the next queued text when none is shown: the page goes into the
// play engine's system page and plays.
void PopupMessage_Update();
// The shown page leaves the system page for where it came from (and is
// deleted when that has gone).
void PopupMessage_Close();

// Fade kinds.
enum : int32_t {
    kScreenFadeToBlack = 0,
    kScreenFadeGradientDown = 1,
    kScreenFadeGradientUp = 2,
    kScreenFadeCurrent = 3,  // the fade object held ("FadeToBlack" when none); so is any other kind
};

struct ScreenFadeRecord {
    float holdTime;      // seconds; -1: no automatic fade back
    float fadeBackTime;  // seconds
    GUIClip* page;       // the fade object held (a clip), in the fade page
    uint8_t holding;
    int32_t pending;
    PopupsHome home;
};
extern ScreenFadeRecord g_screenFade;

// Places the fade object of the kind (a clip found by name) in the play
// engine's fade page and runs it forward to its finish frame (on) or back to
// frame 0 (off), in `time` seconds at 60 frames a second (at once for 0). An
// object the GUI does not have, or one that is no clip, is skipped.
void ScreenFade_Set(int32_t kind, float time, bool on);
void ScreenFade_Clear(int32_t kind, float time);
// The held fade object leaves the fade page for where it came from (and is
// deleted when that has gone) and is forgotten.
void ScreenFade_Remove();
// True when no fade object is held or its timeline has finished.
bool ScreenFade_IsFinished();
// ScreenFade_Set on, then the hold and fade-back times.
void ScreenFade_Start(int32_t kind, float time, float holdTime, float fadeBackTime);

// The framework's GUI callbacks. All answer 1.
// "time" (3) while holding counts the hold down by the payload's time;
// "finished" (10) of the held fade object starts the hold or the fade back.
int OnGUIEventFrameworkFade(GUIObject* object, int32_t event, EventData* data);
// On "inputa" (17) the object's page is played to its stop frame at once.
int GUIOkayContinue(GUIObject* object, int32_t event, EventData* data);
// A "timelinelabel" (22) of the object named "PopupFinished" closes the
// popup message.
int OnGUIEventSystemPage(GUIObject* object, int32_t event, EventData* data);
// The GUI object is being deleted (a collection purged, a page copy
// dropped): the popup, fade and big-message records and the imposed page
// states drop it; a shown popup or held fade object whose home it was stays
// where it is without a home.
void FrameworkGUI_ForgetObject(const GUIObject* object);
// Registers "GUIOkayContinue", "OnGUIEventFrameworkFade",
// "OnGUIEventSystemPage", "OnGUIEventVideoMenu" and "OnGUIEventEffectsMenu",
// in this order; the play engine's fade page and system page take their
// handlers. Nothing without a GUI thing.
void FrameworkGUI_RegisterCallbacks();

// The queue emptied (its nodes freed) and both records cleared (objects
// placed in the play engine's pages stay there).
void FrameworkPopupsResetForTests();
