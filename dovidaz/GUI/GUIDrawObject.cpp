#include "dovidaz/GUI/GUIDrawObject.h"

#include "davade/qocore/qostr.h"
#include "dovidaz/GUI/GameGUIThing.h"

#include <cstring>

constinit GUIState g_guiState = {};

namespace {

struct GUIDrawObjectCallback {
    char name[kGUINameMax];
    GUICallback fn;
};
constexpr int32_t kGUIDrawObjectCallbackMax = 32;
constinit GUIDrawObjectCallback g_guiDrawObjectCallbacks[kGUIDrawObjectCallbackMax] = {};

void GUIDrawObjectCopy(char* to, const char* from, int32_t capacity) {
    if (!from)
        from = "";
    std::size_t n = std::strlen(from);
    if (n > std::size_t(capacity - 1))
        n = std::size_t(capacity - 1);
    std::memcpy(to, from, n);
    to[n] = '\0';
}

void GUIDrawObjectSend(GUIDrawObject* object, int32_t event) {
    object->events[0] = event;
    ++object->events[1];
}

void GUIDrawObjectDeleteTree(GUIDrawObject* object) {
    while (GUIDrawObject* child = object->firstChild) {
        object->firstChild = child->nextSibling;
        GUIDrawObjectDeleteTree(child);
    }
    GUIForgetPage(object);
    delete object;
}

}  // namespace

GUIDrawObject* GUIDrawObject::Create(const char* name, GUIDrawObject* parent, float lastFrame,
                                     const char* callbackName) {
    auto* object = new GUIDrawObject;
    object->Attach(name, parent, lastFrame, callbackName);
    return object;
}

void GUIDrawObject::Attach(const char* objectName, GUIDrawObject* parentObject, float lastFrame,
                           const char* objectCallbackName) {
    GUIDrawObjectCopy(name, objectName, kGUINameMax);
    GUIDrawObjectCopy(callbackName, objectCallbackName, kGUINameMax);
    timeline.lastFrame = lastFrame;
    timeline.target = lastFrame;
    timeline.speed = 1.0f;
    timeline.forward = 1;
    parent = parentObject;
    if (parent) {
        GUIDrawObject** at = &parent->firstChild;
        while (*at)
            at = &(*at)->nextSibling;
        *at = this;
    }
}

void GUIDrawObject::CopyFrom(const ISerialise* other) {
    if (!other || other == this)
        return;
    ISerialise::CopyFrom(other);
    const auto* source = dynamic_cast<const GUIDrawObject*>(other);
    if (!source)
        return;
    GUIObject::flags = source->GUIObject::flags;
    std::memcpy(name, source->name, sizeof name);
    std::memcpy(callbackName, source->callbackName, sizeof callbackName);
    std::memcpy(text, source->text, sizeof text);
    visibility = source->visibility;
    std::memcpy(colour, source->colour, sizeof colour);
    timeline = source->timeline;
}

void GUIDrawObject::Delete(GUIDrawObject* object) {
    if (!object)
        return;
    if (GUIDrawObject* p = object->parent) {
        GUIDrawObject** at = &p->firstChild;
        while (*at && *at != object)
            at = &(*at)->nextSibling;
        if (*at)
            *at = object->nextSibling;
    }
    GUIDrawObjectDeleteTree(object);
}

GUIDrawObject* GUIDrawObject::FindDescendant(GUIDrawObject* object, const char* name) {
    if (!object || !name)
        return nullptr;
    for (GUIDrawObject* child = object->firstChild; child; child = child->nextSibling) {
        if (QoStrICmp(child->name, name) == 0)
            return child;
        if (GUIDrawObject* found = FindDescendant(child, name))
            return found;
    }
    return nullptr;
}

GUIDrawObject* GUIDrawObject::Page() {
    GUIDrawObject* page = this;
    while (page->parent)
        page = page->parent;
    return page;
}

void GUIDrawObject::SetText(const char* newText) { GUIDrawObjectCopy(text, newText, kGUITextMax); }

GUITimelineLabel* GUIDrawObject::FindLabel(const char* labelName) {
    if (!labelName)
        return nullptr;
    for (int32_t i = 0; i < timeline.labelCount; ++i)
        if (QoStrICmp(timeline.labels[i].name, labelName) == 0)
            return &timeline.labels[i];
    return nullptr;
}

GUITimelineLabel* GUIDrawObject::AddLabel(const char* labelName, int32_t frame) {
    if (timeline.labelCount >= kGUILabelsMax)
        return nullptr;
    GUITimelineLabel& label = timeline.labels[timeline.labelCount++];
    GUIDrawObjectCopy(label.name, labelName, kGUINameMax);
    label.frame = frame;
    label.skip = 0;
    return &label;
}

void GUIDrawObject::Reset() {
    timeline.frame = 0.0f;
    timeline.state = kGUITimelineStopped;
}

void GUIDrawObject::AdvanceTimeline(float frames) {
    GUITimeline& t = timeline;
    if (t.state != kGUITimelinePlaying)
        return;
    float step = frames * t.speed;
    if (t.frame < t.target)
        t.frame = t.frame + step >= t.target ? t.target : t.frame + step;
    else if (t.frame > t.target)
        t.frame = t.frame - step <= t.target ? t.target : t.frame - step;
    if (t.frame == t.target) {
        t.state = kGUITimelineEnded;
        GUIRaiseEvent(this, kGUIEventTimelineEnded, 0.0f);
    }
}

void GUIObject::Play(GUIDrawObject* object, int32_t, int32_t, int32_t start, int32_t end, int32_t) {
    if (!object)
        return;
    GUIDrawObjectSend(object, kGUIEventPlay);
    GUIDrawObjectSend(object, kGUIEventPlayRange);
    GUITimeline& t = object->timeline;
    if (start >= 0)
        t.frame = float(start);
    if (end >= 0)
        t.target = float(end);
    t.state = t.frame == t.target && t.speed > 0.0f ? kGUITimelineEnded : kGUITimelinePlaying;
}

void GUIObject::Stop(GUIDrawObject* object, float time) {
    if (!object)
        return;
    GUIDrawObjectSend(object, kGUIEventStop);
    GUITimeline& t = object->timeline;
    if (time == 0.0f || t.frame == t.target) {
        t.frame = t.target;
        t.state = kGUITimelineEnded;
    } else {
        t.state = kGUITimelinePlaying;
    }
}

void GUIObject::SetStateBits(uint32_t value) {
    constexpr uint32_t kStateBits = 0x3Fu << 11;  // bits 11 to 16
    const uint32_t state = value & 7u;
    flags = (flags & ~kStateBits) | state << 11 | state << 14;
}

int GUIRaiseEvent(GUIDrawObject* object, int32_t event, float value) {
    if (!object)
        return 0;
    GUICallback fn = GUIFindCallback(object->callbackName);
    if (!fn && object->parent)
        fn = GUIFindCallback(object->Page()->callbackName);
    return fn ? fn(object, event, value) : 0;
}

bool GUIRegisterCallback(const char* name, GUICallback callback) {
    if (!name || !*name)
        return false;
    GUIDrawObjectCallback* freeSlot = nullptr;
    for (GUIDrawObjectCallback& c : g_guiDrawObjectCallbacks) {
        if (c.fn && QoStrICmp(c.name, name) == 0) {
            c.fn = callback;
            return true;
        }
        if (!c.fn && !freeSlot)
            freeSlot = &c;
    }
    if (!freeSlot)
        return false;
    GUIDrawObjectCopy(freeSlot->name, name, kGUINameMax);
    freeSlot->fn = callback;
    return true;
}

void GUIUnregisterCallback(const char* name) {
    if (!name)
        return;
    for (GUIDrawObjectCallback& c : g_guiDrawObjectCallbacks)
        if (c.fn && QoStrICmp(c.name, name) == 0)
            c = GUIDrawObjectCallback{};
}

GUICallback GUIFindCallback(const char* name) {
    if (!name || !*name)
        return nullptr;
    for (const GUIDrawObjectCallback& c : g_guiDrawObjectCallbacks)
        if (c.fn && QoStrICmp(c.name, name) == 0)
            return c.fn;
    return nullptr;
}

void GUIPageListAdd(GUIPageList* list, GUIDrawObject* page) {
    if (!list || !page || GUIPageListContains(list, page) || list->count >= kGUIListMax)
        return;
    list->pages[list->count++] = page;
}

void GUIPageListRemove(GUIPageList* list, GUIDrawObject* page) {
    if (!list || !page)
        return;
    for (int32_t i = 0; i < list->count; ++i) {
        if (list->pages[i] != page)
            continue;
        for (int32_t j = i + 1; j < list->count; ++j)
            list->pages[j - 1] = list->pages[j];
        list->pages[--list->count] = nullptr;
        return;
    }
}

bool GUIPageListContains(const GUIPageList* list, const GUIDrawObject* page) {
    if (!list || !page)
        return false;
    for (int32_t i = 0; i < list->count; ++i)
        if (list->pages[i] == page)
            return true;
    return false;
}

void GUIForgetPage(GUIDrawObject* page) {
    GUIPageListRemove(&g_guiState.pages, page);
    GUIPageListRemove(&g_guiState.shown, page);
    GUIPageListRemove(&g_guiState.overlays, page);
    if (g_guiState.currentPopupPage == page)
        g_guiState.currentPopupPage = nullptr;
}

void GUIAddPage(GUIDrawObject* page) { GUIPageListAdd(&g_guiState.pages, page); }

GUIDrawObject* GUIFindDrawObject(const char* name) {
    if (!name)
        return nullptr;
    for (int32_t i = 0; i < g_guiState.pages.count; ++i) {
        GUIDrawObject* page = g_guiState.pages.pages[i];
        if (QoStrICmp(page->name, name) == 0)
            return page;
        if (GUIDrawObject* found = GUIDrawObject::FindDescendant(page, name))
            return found;
    }
    return nullptr;
}

void GUIResetForTests() {
    GUICollectionsResetForTests();
    while (g_guiState.pages.count > 0)
        GUIDrawObject::Delete(g_guiState.pages.pages[0]);
    g_guiState = GUIState{};
    for (GUIDrawObjectCallback& c : g_guiDrawObjectCallbacks)
        c = GUIDrawObjectCallback{};
}
