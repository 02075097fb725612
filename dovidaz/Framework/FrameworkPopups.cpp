#include "dovidaz/Framework/FrameworkPopups.h"

#include "davade/qocore/qostr.h"
#include "dovidaz/GUI/GameGUIThing.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Memory/MemoryManager.h"

#include <new>

constinit PopupMessageRecord g_popupMessage = {};
constinit ScreenFadeRecord g_screenFade = {-1.0f, 0.0f, nullptr, 0, 0};

namespace {

constexpr const char* kPopupsFadePages[3] = {"FadeToBlack", "FadeGradientDown", "FadeGradientUp"};

GUIDrawObject* PopupsFind(const char* name) {
    return g_gameGUIThing ? g_gameGUIThing->FindDrawObject(name) : GUIFindDrawObject(name);
}

void PopupsFreeNode(PopupMessageNode* node) {
    node->~PopupMessageNode();
    if (g_popupMessage.pool)
        g_popupMessage.pool->FreeMem(node, int32_t(sizeof(PopupMessageNode)), false);
}

// The page runs to `target` at 60 / time, or stands there at once.
void PopupsFadeRun(GUIDrawObject* page, bool forward, float target, float time) {
    page->timeline.forward = forward ? 1 : 0;
    page->timeline.target = target;
    if (time != 0.0f)
        page->timeline.speed = 60.0f / time;
    if (forward) {
        if (time == 0.0f)
            page->timeline.frame = target;
        GUIObject::Play(page, 1, 0, -1, -1, -1);
    } else {
        GUIObject::Stop(page, time);
    }
}

void PopupsFadeBack() {
    ScreenFadeRecord& f = g_screenFade;
    if (!f.page) {
        f.page = PopupsFind("FadeToBlack");
        if (f.page)
            GUIPageListAdd(&g_guiState.overlays, f.page);
    }
    f.holding = 0;
    // Faded back once: the page's next timeline end starts nothing again.
    f.holdTime = -1.0f;
    if (f.page)
        PopupsFadeRun(f.page, false, 0.0f, f.fadeBackTime);
}

}  // namespace

// ---------------------------------------------------------------------------
// Popup messages

void PopupMessage_Init() {
    PopupMessageRecord& r = g_popupMessage;
    while (PopupMessageNode* node = r.queue.Head()) {
        r.queue.Remove(node);
        PopupsFreeNode(node);
    }
    r.pool = g_frameworkPool;
    r.page = PopupsFind("PopupMessage");
    r.text = r.page ? GUIDrawObject::FindDescendant(r.page, "PopupText") : nullptr;
    r.shown = 0;
}

void PopupMessage_Queue(const char* text) {
    PopupMessageRecord& r = g_popupMessage;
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
    if (r.shown || !node)
        return;
    r.queue.Remove(node);
    if (r.text)
        r.text->SetText(node->text.CStr());
    PopupsFreeNode(node);
    r.shown = 1;
    GUIPageListAdd(&g_guiState.shown, r.page);
    GUIObject::Play(r.page, 1, 1, 0, -1, 1);
}

void PopupMessage_Close() {
    PopupMessageRecord& r = g_popupMessage;
    if (!r.shown)
        return;
    GUIPageListRemove(&g_guiState.shown, r.page);
    r.shown = 0;
}

int OnGUIEventSystemPage(GUIDrawObject* object, int32_t event, float) {
    if (event == kGUIEventFinished && object && QoStrICmp(object->name, "PopupFinished") == 0)
        PopupMessage_Close();
    return 1;
}

// ---------------------------------------------------------------------------
// Screen fade

void ScreenFade_Set(int32_t kind, float time, bool on) {
    ScreenFadeRecord& f = g_screenFade;
    GUIDrawObject* page = nullptr;
    if (kind >= kScreenFadeToBlack && kind <= kScreenFadeGradientUp) {
        if (f.page)
            GUIPageListRemove(&g_guiState.overlays, f.page);
        page = PopupsFind(kPopupsFadePages[kind]);
    } else {
        page = f.page ? f.page : PopupsFind(kPopupsFadePages[kScreenFadeToBlack]);
    }
    f.page = page;
    f.pending = 0;
    if (!page)
        return;
    GUIPageListAdd(&g_guiState.overlays, page);
    PopupsFadeRun(page, on, on ? page->timeline.lastFrame : 0.0f, time);
}

void ScreenFade_Clear(int32_t kind, float time) { ScreenFade_Set(kind, time, false); }

void ScreenFade_Remove() {
    ScreenFadeRecord& f = g_screenFade;
    if (!f.page)
        return;
    GUIPageListRemove(&g_guiState.overlays, f.page);
    f.page = nullptr;
}

bool ScreenFade_IsFinished() {
    const ScreenFadeRecord& f = g_screenFade;
    return !f.page || f.page->timeline.state == kGUITimelineEnded;
}

void ScreenFade_Start(int32_t kind, float time, float holdTime, float fadeBackTime) {
    ScreenFade_Set(kind, time, true);
    g_screenFade.holdTime = holdTime;
    g_screenFade.fadeBackTime = fadeBackTime;
}

int OnGUIEventFrameworkFade(GUIDrawObject* object, int32_t event, float value) {
    ScreenFadeRecord& f = g_screenFade;
    if (event == kGUIEventTimelineEnded && object && object == f.page && f.holdTime != -1.0f) {
        if (f.holdTime > 0.0f)
            f.holding = 1;
        else if (f.holdTime == 0.0f)
            PopupsFadeBack();
    } else if (event == kGUIEventFrame && f.holding) {
        f.holdTime -= value;
        if (f.holdTime <= 0.0f)
            PopupsFadeBack();
    }
    return 1;
}

int GUIOkayContinue(GUIDrawObject* object, int32_t event, float) {
    if (event == kGUIEventSelect && object)
        GUIObject::Stop(object->Page(), 0.0f);
    return 1;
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
    g_screenFade = {-1.0f, 0.0f, nullptr, 0, 0};
}
