// The popup message queue (short texts shown one after another on the
// "PopupMessage" page, without pausing the game) and the screen fade (a
// full-screen GUI fade page that fades in, may hold, and fades out).
#pragma once

#include "davade/qocore/qolist.h"
#include "dovidaz/Support/Misc/FixedString.h"

#include <cstdint>

class FixedString;
class GUIDrawObject;
class MemoryManager;

struct PopupMessageNode : public CSListLink<PopupMessageNode> {
    InlineFixedString<256> text;  // at most 255 characters
};

struct PopupMessageRecord {
    MemoryManager* pool;
    CSListHeader<PopupMessageNode> queue;
    GUIDrawObject* page;  // "PopupMessage"
    GUIDrawObject* text;  // its "PopupText"
    uint8_t shown;
};
extern PopupMessageRecord g_popupMessage;

// The framework pool becomes the popup pool, the queue is emptied and the
// page and its text object are looked up.
void PopupMessage_Init();
// Queues a copy of the text (at most 255 characters) when the page exists.
void PopupMessage_Queue(const char* text);
void PopupMessage_QueueString(const FixedString& text);
// Shows the next queued text when none is shown.
void PopupMessage_Update();
// Takes the shown page off the GUI's shown-page list.
void PopupMessage_Close();

// Fade kinds.
enum : int32_t {
    kScreenFadeToBlack = 0,
    kScreenFadeGradientDown = 1,
    kScreenFadeGradientUp = 2,
    kScreenFadeCurrent = 3,  // the fade page held ("FadeToBlack" when none); so is any other kind
};

struct ScreenFadeRecord {
    float holdTime;      // seconds; -1: no automatic fade back
    float fadeBackTime;  // seconds
    GUIDrawObject* page;
    uint8_t holding;
    int32_t pending;
};
extern ScreenFadeRecord g_screenFade;

// Links the fade page of the kind into the GUI's overlay list and runs it
// forward to its last frame (on) or back to frame 0 (off), in `time`
// seconds at 60 frames a second (at once for 0). A page the GUI does not
// have is skipped.
void ScreenFade_Set(int32_t kind, float time, bool on);
void ScreenFade_Clear(int32_t kind, float time);
// Takes the held fade page off the overlay list and forgets it.
void ScreenFade_Remove();
// True when no fade page is held or its timeline has ended.
bool ScreenFade_IsFinished();
// ScreenFade_Set on, then the hold and fade-back times.
void ScreenFade_Start(int32_t kind, float time, float holdTime, float fadeBackTime);

// GUI callbacks registered by the framework GUI start.
int OnGUIEventFrameworkFade(GUIDrawObject* object, int32_t event, float value);
int GUIOkayContinue(GUIDrawObject* object, int32_t event, float value);
int OnGUIEventSystemPage(GUIDrawObject* object, int32_t event, float value);

// The queue emptied (its nodes freed) and both records cleared.
void FrameworkPopupsResetForTests();
