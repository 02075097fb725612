/*
 * Shows queued message texts and full-screen fades by moving a GUI object out of the list that
 * holds it into a page of the play engine, and moves it back when it is done. Two global records
 * hold the state, and a PopupsHome in each remembers where the object came from.
 * PopupMessage_Update starts the next text and ScreenFade_Set runs a clip; from there GUI events
 * take over, a timeline label closing the popup and finished or time events driving the hold and
 * the fade back. The records keep raw pointers, so a GUI object that is deleted has to be reported
 * to FrameworkGUI_ForgetObject.
 */
#include "dovidaz/Framework/FrameworkPopups.h"

#include "dovidaz/Framework/FrameworkOptions.h"
#include "dovidaz/Framework/FrameworkThings.h"
#include "dovidaz/GUI/GUIEventData.h"
#include "dovidaz/GUI/GUIText.h"
#include "dovidaz/GUI/GameGUIThing.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Memory/MemoryManager.h"

#include <new>

constinit PopupMessageRecord g_popupMessage = {};
// The hold time starts at -1 because 0 has a meaning of its own: fade back as soon as the clip
// finishes.
constinit ScreenFadeRecord g_screenFade = {-1.0f, 0.0f, nullptr, 0, 0, {}};

namespace {

// Indexed by fade kind, so the order has to follow the kScreenFade values 0 to 2.
constexpr const char* kPopupsFadePages[3] = {"FadeToBlack", "FadeGradientDown", "FadeGradientUp"};

GUIDrawObject* PopupsFind(const char* name) {
    return g_gameGUIThing ? g_gameGUIThing->FindDrawObject(name) : nullptr;
}

// The held fade object is in the fade page, where the search does not look.
GUIClip* PopupsFindClip(const char* name) {
    if (g_screenFade.page && g_screenFade.page->name.EqualsCStr(name))
        return g_screenFade.page;
    GUIDrawObject* object = PopupsFind(name);
    return object && object->IsClip() ? static_cast<GUIClip*>(object) : nullptr;
}

// The node was built by placement new in a pool block, so its destructor is run by hand before the
// block is given back.
void PopupsFreeNode(PopupMessageNode* node) {
    node->~PopupMessageNode();
    if (g_popupMessage.pool)
        g_popupMessage.pool->FreeMem(node, int32_t(sizeof(PopupMessageNode)), false);
}

// The object leaves the list that holds it for `into` (a page of the play
// engine); `home` keeps where it was. False (nothing moved) for an object
// that already is there or whose holder is neither a draw object nor a page
// collection.
bool PopupsPlace(GUIDrawObject* object, GUIPage* into, PopupsHome* home) {
    if (!object || !into || object->owner == into || object == into)
        return false;
    ISerialiseList* list = nullptr;
    if (auto* parent = dynamic_cast<GUIDrawObject*>(object->owner))
        list = &parent->objects;
    else if (auto* collection = dynamic_cast<PageCollection*>(object->owner))
        list = &collection->pages;
    if (!list || !list->Contains(object))
        return false;
    *home = {object, list, object->owner, object->Prev()};
    list->Remove(object);
    object->owner = nullptr;
    into->InsertAfter(object, nullptr);
    return true;
}

// The object placed by PopupsPlace goes back after the object before it
// (at the head of its list when that one is gone); when the list itself has
// gone (its collection purged) the object, which was part of it, is deleted.
void PopupsReturn(GUIPage* from, PopupsHome* home) {
    GUIDrawObject* object = home->object;
    if (!object || !from || object->owner != from) {
        *home = {};
        return;
    }
    from->RemoveChild(object);
    ISerialiseList* list = home->list;
    if (!list) {
        *home = {};
        delete object;
        return;
    }
    // The neighbour may itself have been moved since, so it counts only while this list still
    // contains it.
    ISerialise* previous =
        home->previous && list->Contains(home->previous) ? home->previous : nullptr;
    if (previous)
        list->InsertAfter(object, previous);
    else
        list->InsertBefore(object, nullptr);
    *home = {};
}

// The home loses what is being deleted: its list with the list's holder.
void PopupsForgetHome(PopupsHome* home, const GUIObject* object) {
    if (home->object == object)
        *home = {};
    // The object stays placed, but its null list tells PopupsReturn to delete it instead of
    // putting it back.
    if (home->holder == object) {
        home->list = nullptr;
        home->holder = nullptr;
        home->previous = nullptr;
    }
    if (home->previous == object)
        home->previous = nullptr;
}

GUIPage* PopupsSystemPage() {
    return g_gameGUIThing ? &g_gameGUIThing->engine.systemPage : nullptr;
}
GUIPage* PopupsFadePage() { return g_gameGUIThing ? &g_gameGUIThing->engine.fadePage : nullptr; }

// The clip runs from where it stands to `target` at 60 / time frames a
// second, or stands there at once (time 0) and finishes on its next tick.
void PopupsFadeRun(GUIClip* clip, bool forward, float target, float time) {
    clip->SetDirection(forward);
    clip->stopFrame = target;
    // The rate depends on `time` alone, not on the distance: 0.5 gives 120 frames a second, which
    // covers 60 frames in half a second but 30 frames in a quarter.
    if (time != 0.0f)
        clip->SetFPS(60.0f / time, true);
    else
        clip->SetFrame(target);
    if (forward)
        GUI_Play(clip, true, 1, 0.0f, target, -1);
    else
        GUI_Resume(clip, 0.0f);
}

// The held fade object (found and placed when none is held) becomes `clip`.
void PopupsHoldFade(GUIClip* clip) {
    ScreenFadeRecord& f = g_screenFade;
    if (f.page == clip)
        return;
    // The home record has room for one object, so the old clip goes back before PopupsPlace
    // overwrites it.
    if (f.page)
        PopupsReturn(PopupsFadePage(), &f.home);
    f.page = clip;
    if (clip)
        PopupsPlace(clip, PopupsFadePage(), &f.home);
}

void PopupsFadeBack() {
    ScreenFadeRecord& f = g_screenFade;
    if (!f.page)
        PopupsHoldFade(PopupsFindClip(kPopupsFadePages[kScreenFadeToBlack]));
    f.holding = 0;
    // Faded back once: the clip's next end starts nothing again.
    f.holdTime = -1.0f;
    if (f.page)
        PopupsFadeRun(f.page, false, 0.0f, f.fadeBackTime);
}

}  // namespace

// ---------------------------------------------------------------------------
// Popup messages

void PopupMessage_Init() {
    PopupMessageRecord& r = g_popupMessage;
    // The old nodes go back to the pool they came from, so the queue is emptied before the pool
    // pointer changes.
    while (PopupMessageNode* node = r.queue.Head()) {
        r.queue.Remove(node);
        PopupsFreeNode(node);
    }
    r.pool = g_frameworkPool;
    r.page = PopupsFind("PopupMessage");
    r.text = r.page ? r.page->FindDescendant("PopupText") : nullptr;
    r.shown = 0;
    r.home = {};
}

void PopupMessage_Queue(const char* text) {
    PopupMessageRecord& r = g_popupMessage;
    // Without the page PopupMessage_Update takes nothing off the queue, so the text is dropped
    // rather than left holding pool memory.
    if (!r.page || !r.pool)
        return;
    void* block =
        r.pool->AllocMem(int32_t(sizeof(PopupMessageNode)), alignof(PopupMessageNode), nullptr);
    if (!block)
        return;
    auto* node = new (block) PopupMessageNode;
    node->text.Set(text);
    r.queue.InsertAfter(node, r.queue.Tail());
}

void PopupMessage_QueueString(const FixedString& text) { PopupMessage_Queue(text.CStr()); }

void PopupMessage_Update() {
    PopupMessageRecord& r = g_popupMessage;
    PopupMessageNode* node = r.queue.Head();
    // A shown message holds back the rest of the queue until `shown` is cleared, normally by
    // PopupMessage_Close.
    if (r.shown || !node || !r.page)
        return;
    r.queue.Remove(node);
    // The characters lie inside the node, so they are handed over before the node is freed.
    GUI_SetText(r.text, node->text.CStr());
    PopupsFreeNode(node);
    r.shown = 1;
    PopupsPlace(r.page, PopupsSystemPage(), &r.home);
    GUI_Play(r.page, true, 1, 0.0f, -1.0f, 1);
}

void PopupMessage_Close() {
    PopupMessageRecord& r = g_popupMessage;
    if (!r.shown)
        return;
    PopupsReturn(PopupsSystemPage(), &r.home);
    r.shown = 0;
}

int OnGUIEventSystemPage(GUIObject* object, int32_t event, EventData*) {
    if (event == kGUIEventTimelineLabel && object && object->name.EqualsCStr("PopupFinished"))
        PopupMessage_Close();
    return 1;
}

// ---------------------------------------------------------------------------
// Screen fade

void ScreenFade_Set(int32_t kind, float time, bool on) {
    ScreenFadeRecord& f = g_screenFade;
    GUIClip* clip = nullptr;
    if (kind >= kScreenFadeToBlack && kind <= kScreenFadeGradientUp)
        clip = PopupsFindClip(kPopupsFadePages[kind]);
    else
        clip = f.page ? f.page : PopupsFindClip(kPopupsFadePages[kScreenFadeToBlack]);
    // This comes before the null test, so asking for a fade the GUI does not have still sends the
    // held one home.
    PopupsHoldFade(clip);
    f.pending = 0;
    if (!clip)
        return;
    PopupsFadeRun(clip, on, on ? clip->finishFrame : 0.0f, time);
}

void ScreenFade_Clear(int32_t kind, float time) { ScreenFade_Set(kind, time, false); }

void ScreenFade_Remove() { PopupsHoldFade(nullptr); }

bool ScreenFade_IsFinished() {
    const ScreenFadeRecord& f = g_screenFade;
    return !f.page || f.page->playState == kGUIClipFinished;
}

void ScreenFade_Start(int32_t kind, float time, float holdTime, float fadeBackTime) {
    ScreenFade_Set(kind, time, true);
    // Even at time 0 the clip finishes only on its next tick, so both times are in place before
    // the finished event reads them.
    g_screenFade.holdTime = holdTime;
    g_screenFade.fadeBackTime = fadeBackTime;
}

int OnGUIEventFrameworkFade(GUIObject* object, int32_t event, EventData* data) {
    ScreenFadeRecord& f = g_screenFade;
    // With a hold time of 1 the finished event starts the hold, and two time events of 0.5 bring
    // it to 0 and start the fade back. A hold time of 0 skips the hold.
    if (event == kGUIEventFinished && object && object == f.page && f.holdTime != -1.0f) {
        if (f.holdTime > 0.0f)
            f.holding = 1;
        else if (f.holdTime == 0.0f)
            PopupsFadeBack();
    } else if (event == kGUIEventTime && f.holding) {
        f.holdTime -= data ? data->time : 0.0f;
        if (f.holdTime <= 0.0f)
            PopupsFadeBack();
    }
    return 1;
}

int GUIOkayContinue(GUIObject* object, int32_t event, EventData*) {
    auto* drawn = dynamic_cast<GUIDrawObject*>(object);
    if (event == kGUIEventInputA && drawn)
        GUI_Resume(drawn->FindEnclosingPage(), 0.0f);
    return 1;
}

void FrameworkGUI_ForgetObject(const GUIObject* object) {
    PopupMessageRecord& r = g_popupMessage;
    if (r.page == object) {
        r.page = nullptr;
        r.shown = 0;
    }
    if (r.text == object)
        r.text = nullptr;
    // The homes are checked in any case, since the deleted object may be only the holder or the
    // neighbour recorded there.
    PopupsForgetHome(&r.home, object);
    ScreenFadeRecord& f = g_screenFade;
    if (f.page == object) {
        // The hold ends with its clip; otherwise later time events would run it down and
        // PopupsFadeBack would bring in the black fade instead.
        f.page = nullptr;
        f.holding = 0;
    }
    PopupsForgetHome(&f.home, object);
    FrameworkImpose_ForgetObject(object);
}

void FrameworkGUI_RegisterCallbacks() {
    GameGUIThing* gui = g_gameGUIThing;
    if (!gui)
        return;
    GUICallbackRegistry& r = gui->callbacks;
    r.Register("GUIOkayContinue", GUIOkayContinue);
    r.Register("OnGUIEventFrameworkFade", OnGUIEventFrameworkFade);
    r.Register("OnGUIEventSystemPage", OnGUIEventSystemPage);
    r.Register("OnGUIEventVideoMenu", OnGUIEventVideoMenu);
    r.Register("OnGUIEventEffectsMenu", OnGUIEventEffectsMenu);
    // The handlers are taken from the registry by name, so the registrations above have to come
    // first.
    gui->engine.fadePage.eventFunction.function = r.Find("OnGUIEventFrameworkFade");
    gui->engine.systemPage.eventFunction.function = r.Find("OnGUIEventSystemPage");
}

void FrameworkPopupsResetForTests() {
    PopupMessageRecord& r = g_popupMessage;
    while (PopupMessageNode* node = r.queue.Head()) {
        r.queue.Remove(node);
        PopupsFreeNode(node);
    }
    r.page = nullptr;
    r.text = nullptr;
    r.shown = 0;
    r.pool = nullptr;
    r.home = {};
    g_screenFade = {-1.0f, 0.0f, nullptr, 0, 0, {}};
}
