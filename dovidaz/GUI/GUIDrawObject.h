// GUI draw objects as far as the framework uses them: pages and their named
// descendants, visibility, text, a timeline with labels, the GUI's current
// popup page, its shown-page and overlay lists, and GUI callbacks registered
// by name.
//
// GUI files are not read yet: pages are made in code (GUIDrawObject::Create)
// and registered with the GUI (GUIAddPage), where FindDrawObject finds them.
//
// Class tree: GUIObject (a serialisable object) <- GUIDrawObject (also a
// GUILocalised) <- GUIClip <- GUIPage (GUIClip.h). Every class has a virtual
// destructor, so an object deleted through a GUIDrawObject pointer is torn
// down as what it is.
#pragma once

#include "dovidaz/Serialise/ISerialise.h"
#include "dovidaz/Serialise/LocalisationFilter.h"

#include <cstdint>

class GUIDrawObject;
class GUIMenu;

// A timeline's state: stopped, running toward its target frame, or at its end.
enum : int32_t {
    kGUITimelineStopped = 0,
    kGUITimelinePlaying = 1,
    kGUITimelineEnded = 2,
};

// GUI event numbers the framework answers.
enum : int32_t {
    kGUIEventFrame = 3,  // once a frame, with the frame time
    kGUIEventPlay = 5,   // play events sent by GUIObject::Play
    kGUIEventPlayRange = 6,
    kGUIEventStop = 8,            // sent by GUIObject::Stop
    kGUIEventTimelineEnded = 10,  // a timeline reached its target
    kGUIEventUp = 11,             // menu cursor moves
    kGUIEventDown = 12,
    kGUIEventSelect = 17,
    kGUIEventFinished = 22,
    kGUIEventFocus = 28,  // a menu takes the input focus
};

constexpr int32_t kGUINameMax = 64;
constexpr int32_t kGUITextMax = 256;
constexpr int32_t kGUILabelsMax = 4;

struct GUITimelineLabel {
    char name[kGUINameMax];
    int32_t frame;
    uint8_t skip;  // the timeline passes over the label
};

struct GUITimeline {
    float frame;      // the current frame
    float lastFrame;  // the timeline's length in frames
    float target;     // the frame it runs to
    float speed;      // frames per frame step
    uint8_t forward;
    int32_t state;  // kGUITimeline...
    GUITimelineLabel labels[kGUILabelsMax];
    int32_t labelCount;
};

// Answers a GUI event on an object; the value is the event's (the frame
// time for kGUIEventFrame).
using GUICallback = int (*)(GUIDrawObject* object, int32_t event, float value);

// The localisation mix-in of GUI objects (nothing of its own yet).
class GUILocalised : public SerialiseLocalised {};

// The root of the GUI's objects: a serialisable object that answers GUI
// events. Play and Stop drive a draw object's timeline.
class GUIObject : public ISerialise {
public:
    // Plays the timeline: sends play events 5 and 6, then runs from its frame
    // (`start` when not negative) to its target (`end` when not negative).
    static void Play(GUIDrawObject* object, int32_t flag, int32_t value, int32_t start, int32_t end,
                     int32_t mode);
    // Stops the timeline: sends event 8; with time 0 it stands at its target
    // at once (ended), otherwise it runs there.
    static void Stop(GUIDrawObject* object, float time);

    // The low three bits of the value go to bits 11 to 13 of the flag word
    // and again to bits 14 to 16; the other bits stay.
    void SetStateBits(uint32_t value);

    uint32_t flags = 0;
};

// A draw object. Its own name (a character array) hides the serialisable
// name of the GUIObject part, which the GUI does not use yet.
class GUIDrawObject : public GUIObject, public GUILocalised {
public:
    virtual ~GUIDrawObject() = default;

    // A new object under `parent` (a page when null). The name and the
    // callback name are copied (at most 63 characters).
    static GUIDrawObject* Create(const char* name, GUIDrawObject* parent = nullptr,
                                 float lastFrame = 0.0f, const char* callbackName = nullptr);
    // Deletes the object and its descendants; it leaves the GUI's lists.
    static void Delete(GUIDrawObject* object);
    // The descendant of that name (without regard to case); null when none
    // or for a null object or name.
    static GUIDrawObject* FindDescendant(GUIDrawObject* object, const char* name);

    // The page holding the object (the object itself for a page).
    GUIDrawObject* Page();
    // The text is copied (at most 255 characters; null gives "").
    void SetText(const char* text);
    // The label of that name, null when none; a new label when there is room.
    GUITimelineLabel* FindLabel(const char* name);
    GUITimelineLabel* AddLabel(const char* name, int32_t frame);
    // Timeline to its first frame, stopped.
    void Reset();
    // Moves the running timeline by `frames` × speed toward its target; on
    // reaching it the state becomes ended and kGUIEventTimelineEnded is raised.
    void AdvanceTimeline(float frames);
    // The object as a menu; null for any other kind.
    virtual GUIMenu* AsMenu() { return nullptr; }
    // Copies another draw object's state: the serialisable part's name and
    // flag word first, then the GUI flag word, the names, the text, the
    // visibility, the colour and the timeline. The object keeps its place in
    // the tree and its event counts. A source that is no draw object gives
    // only the serialisable part; null or the object itself changes nothing.
    void CopyFrom(const ISerialise* other) override;

    char name[kGUINameMax] = {};
    char callbackName[kGUINameMax] = {};
    char text[kGUITextMax] = {};
    uint32_t visibility = 0;                             // bit 0: shown
    float colour[4] = {255.0f, 255.0f, 255.0f, 255.0f};  // R, G, B, A, 0 to 255 each
    GUITimeline timeline = {};
    GUIDrawObject* parent = nullptr;
    GUIDrawObject* firstChild = nullptr;
    GUIDrawObject* nextSibling = nullptr;
    int32_t events[2] = {};  // the last event sent to the object and how many were sent

protected:
    // Names the object, sets its timeline and appends it to the parent's
    // children.
    void Attach(const char* objectName, GUIDrawObject* parentObject, float lastFrame,
                const char* objectCallbackName);
};

// Raises a GUI event on the object: its callback (found by name, the page's
// when the object names none) answers; 0 when there is none.
int GUIRaiseEvent(GUIDrawObject* object, int32_t event, float value);

// Callbacks by name (at most 32); registering a name again replaces it.
bool GUIRegisterCallback(const char* name, GUICallback callback);
void GUIUnregisterCallback(const char* name);
GUICallback GUIFindCallback(const char* name);

constexpr int32_t kGUIListMax = 16;
struct GUIPageList {
    GUIDrawObject* pages[kGUIListMax];
    int32_t count;
};
// Appends the page unless it is listed or the list is full; Remove takes
// it out. Contains tells.
void GUIPageListAdd(GUIPageList* list, GUIDrawObject* page);
void GUIPageListRemove(GUIPageList* list, GUIDrawObject* page);
bool GUIPageListContains(const GUIPageList* list, const GUIDrawObject* page);

struct GUIState {
    GUIPageList pages;     // the pages the GUI knows
    GUIPageList shown;     // the shown-page list
    GUIPageList overlays;  // the overlay list
    GUIDrawObject* currentPopupPage;
};
extern GUIState g_guiState;

void GUIAddPage(GUIDrawObject* page);
// The page taken out of the GUI's page, shown-page and overlay lists, and no
// longer the current popup page.
void GUIForgetPage(GUIDrawObject* page);
// A page or descendant of a known page, by name (without regard to case).
GUIDrawObject* GUIFindDrawObject(const char* name);

// Every page deleted, the lists and callbacks emptied.
void GUIResetForTests();
