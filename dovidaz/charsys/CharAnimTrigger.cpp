/*
 * Turns a step of animation playback into callbacks: a trigger holds frame ranges, and a range
 * that overlaps the step's frame window calls the function registered for the trigger's type.
 * Types live in one global list and are found by name, so a type has to be registered before a
 * trigger is built or resolved to be picked up. Binding an entry resolves its triggers and creates
 * payload and condition objects they lack; firing then reads those objects, while the caller keeps
 * the fired bits between steps. The helper classes at the end expose triggers and ranges to the
 * editor's class registry.
 */
#include "dovidaz/charsys/CharAnimTrigger.h"

#include <cstddef>
#include <new>

#include "davade/qocore/qohelpers.h"
#include "davade/qocore/qostr.h"
#include "davade/qomath/qohalf.h"
#include "davade/qomath/qorand.h"
#include "dovidaz/Maths/vuscalar.h"
#include "dovidaz/Serialise/EdClassRegistry.h"
#include "dovidaz/Serialise/EdRef.h"
#include "dovidaz/charsys/CharAnimSet.h"
#include "dovidaz/charsys/CharAnimTriggerData.h"
#include "dovidaz/charsys/CharInst.h"
#include "dovidaz/charsys/CharSysClasses.h"
#include "dovidaz/charsys/CharSysModule.h"
#include "dovidaz/charsys/CharSysRefs.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

// constinit makes the list ready before any dynamic initialiser runs, so types can be registered
// during static start-up.
constinit CSListHeader<CharAnimTriggerType> g_charAnimTriggerTypes;

namespace {

// Marks a trigger with no single range left to convert. It is assigned and compared as this exact
// value, so the float equality test is reliable.
constexpr float kCharAnimTriggerNoLegacy = -1.0f;
constexpr float kCharAnimTriggerTurn = 6.283158f;

// Class flags of the trigger and range classes.
constexpr uint32_t kCharAnimTriggerClassFlags = 0x20020u;
// The trigger class flags plus bit 30.
constexpr uint32_t kCharAnimTriggerRangeClassFlags = 0x40020020u;

// An object of a class made through its class interface with the parent;
// empty without a class or interface.
EdClassObjectValue CharAnimTrigger_make(EdClassInfo* classInfo, void* parent) {
    // A type may be registered without a payload or condition class; its triggers then keep an
    // empty value, which the accessors below report as null.
    if (!classInfo || !classInfo->classInterface)
        return {};
    void* object = classInfo->classInterface->CreateObject(nullptr, 4, 0, parent, nullptr);
    return object ? EdClassObjectValue{classInfo, object, 0} : EdClassObjectValue{};
}

}  // namespace

// ---------------------------------------------------------------------------
// The type registry

CharAnimTriggerType::CharAnimTriggerType(const char* typeName, CharAnimTriggerCallback fire,
                                         EdClassInfo* payload, EdClassInfo* conditions)
    : name(CharSysStrDup(typeName)), callback(fire), dataClass(payload), contextClass(conditions) {}

CharAnimTriggerType::~CharAnimTriggerType() { CharSysStrFree(name); }

// Names are not checked for duplicates: a second type of the same name gets its own record, and a
// lookup by name gives whichever stands nearer the head.
CharAnimTriggerType* CharAnimTriggerType_Register(const char* name,
                                                  CharAnimTriggerCallback callback,
                                                  EdClassInfo* dataClass,
                                                  EdClassInfo* contextClass) {
    auto* type = new CharAnimTriggerType(name, callback, dataClass, contextClass);
    if (!type)
        return nullptr;
    if (name && !type->name) {
        delete type;  // the name could not be copied
        return nullptr;
    }
    g_charAnimTriggerTypes.InsertAfter(type, nullptr);
    return type;
}

CharAnimTriggerType* CharAnimTriggerType_FindByName(const char* name) {
    if (!name)
        return nullptr;
    for (CharAnimTriggerType* t = g_charAnimTriggerTypes.Head(); t; t = t->Next())
        if (t->name && QoStrCmp(t->name, name) == 0)
            return t;
    return nullptr;
}

CharAnimTriggerType* CharAnimTriggerType_FindByDataClass(const EdClassInfo* dataClass) {
    // Without this test a null class would match a type that was registered without a payload
    // class.
    if (!dataClass)
        return nullptr;
    for (CharAnimTriggerType* t = g_charAnimTriggerTypes.Head(); t; t = t->Next())
        if (t->dataClass == dataClass)
            return t;
    return nullptr;
}

bool CharAnimTriggerType_IsContextClass(const EdClassInfo* contextClass) {
    if (!contextClass)
        return false;
    for (CharAnimTriggerType* t = g_charAnimTriggerTypes.Head(); t; t = t->Next())
        if (t->contextClass == contextClass)
            return true;
    return false;
}

// Reaches only the types registered at the time of the call. A disabled type still has its
// triggers searched and their fired state updated; Fire just leaves the callback out.
void CharAnimTriggerType_SetAllEnabled(bool on) {
    for (CharAnimTriggerType* t = g_charAnimTriggerTypes.Head(); t; t = t->Next())
        t->enabled = on ? 1 : 0;
}

// Triggers hold plain pointers to these types, so a trigger that outlives this call must be
// resolved again before it fires.
void CharAnimTriggerTypesResetForTests() {
    while (CharAnimTriggerType* t = g_charAnimTriggerTypes.Head()) {
        g_charAnimTriggerTypes.Remove(t);
        delete t;
    }
}

// ---------------------------------------------------------------------------
// Triggers

CharAnimTrigger::CharAnimTrigger(CharAnimEntry* entry, const char* type, bool withObjects)
    : owner(entry) {
    // Picks a random hue so that triggers are easier to tell apart in the editor.
    const float angle = float(QoRand15()) / float(kQoRand15Max) * kCharAnimTriggerTurn;
    const uint32_t rgb = HueLightnessToColour(angle, 0.5f, 0);
    // Unpacks the colour from bits 16-23, 8-15 and 0-7 into floats from 0 to 1: 0xFF8000 gives
    // 1.0, about 0.502 and 0.
    editorColour[0] = float((rgb >> 16) & 0xFF) / 255.0f;
    editorColour[1] = float((rgb >> 8) & 0xFF) / 255.0f;
    editorColour[2] = float(rgb & 0xFF) / 255.0f;
    typeName = CharSysStrDup(type);
    // The parameter hides the member of the same name, hence this->. An unknown or null name
    // leaves the type null, and Resolve can look it up again later.
    this->type = CharAnimTriggerType_FindByName(typeName);
    // With withObjects false both objects stay empty, so that a stream load can fill them; Resolve
    // makes those still absent afterwards.
    if (this->type && withObjects) {
        data = CharAnimTrigger_make(this->type->dataClass, this);
        conditions = CharAnimTrigger_make(this->type->contextClass, this);
    }
}

CharAnimTrigger::~CharAnimTrigger() {
    CharSysStrFree(name);
    CharSysStrFree(typeName);
    // Unlinking before deleting moves the head on, which is what ends the loop.
    while (CharAnimTriggerRange* r = ranges.Head()) {
        ranges.Remove(r);
        delete r;
    }
    CharSys_DropAppData(&data, nullptr);
    CharSys_DropAppData(&conditions, nullptr);
}

// The class check guards the cast: the object counts as a payload only if its class is the data
// class of some registered type. That need not be this trigger's own type.
CharAnimTriggerData* CharAnimTrigger::Payload() const {
    if (!data.object || !CharAnimTriggerType_FindByDataClass(data.classInfo))
        return nullptr;
    return static_cast<CharAnimTriggerData*>(data.object);
}

CharAnimTriggerContextData* CharAnimTrigger::Conditions() const {
    if (!conditions.object || !CharAnimTriggerType_IsContextClass(conditions.classInfo))
        return nullptr;
    return static_cast<CharAnimTriggerContextData*>(conditions.object);
}

// Safe to repeat: the type is looked up afresh, but objects already present are kept, whatever
// their class. Creation comes before the accessors are asked, so new and loaded objects alike get
// their owner set.
void CharAnimTrigger::Resolve() {
    type = CharAnimTriggerType_FindByName(typeName);
    if (type && !data.object)
        data = CharAnimTrigger_make(type->dataClass, this);
    if (type && !conditions.object)
        conditions = CharAnimTrigger_make(type->contextClass, this);
    if (CharAnimTriggerContextData* c = Conditions())
        c->owner = this;
    if (CharAnimTriggerData* payload = Payload()) {
        payload->owner = this;
        payload->Resolve();
    }
}

void CharAnimTrigger::ReleaseResource() {
    if (CharAnimTriggerData* payload = Payload())
        payload->ReleaseResource();
}

// Both ends are exclusive: a range 5 to 6 is missed by the windows 4 to 5 and 6 to 7, but found by
// 5.5 to 5.6.
CharAnimTriggerRange* CharAnimTrigger::FindRange(float from, float to) const {
    for (CharAnimTriggerRange* r = ranges.Head(); r; r = r->Next()) {
        // Stops at the first range starting at or beyond the window's end. This relies on ranges
        // standing in ascending start order, as those behind it are not looked at.
        if (!(r->start < to))
            return nullptr;
        if (r->end > from)
            return r;
    }
    return nullptr;
}

CharAnimTriggerRange* CharAnimTrigger::AddRange(float start, float end, bool ordered) {
    auto* range = new CharAnimTriggerRange(this, start, end);
    if (!range)
        return nullptr;
    CharAnimTriggerRange* before = nullptr;
    // Finds the first range whose start is not below the new one. With starts 2, 5 and 8, a new 5
    // goes in front of the existing 5.
    if (ordered)
        for (before = ranges.Head(); before && before->start < start; before = before->Next()) {
        }
    if (before)
        ranges.InsertBefore(range, before);
    else
        ranges.InsertAfter(range, nullptr);
    return range;
}

// With fractions, 0.25 to 0.5 over a span of 40 becomes frames 10 to 20. The marker set at the end
// makes later calls do nothing, so a second load does not add the range again.
void CharAnimTrigger::ConvertLegacyRange(float span) {
    if (legacyStart == kCharAnimTriggerNoLegacy)
        return;
    float start = legacyStart;
    float end = legacyEnd;
    if (legacyFraction) {
        start *= span;
        end *= span;
    }
    // Keeps the range at least one frame long: 10 to 10.5 becomes 10 to 11.
    if (start + 1.0f > end)
        end = start + 1.0f;
    AddRange(start, end, false);
    legacyStart = kCharAnimTriggerNoLegacy;
}

// Modes 0, 1 and 2 forget an earlier firing before the main search, so they can fire again on the
// next step; in other modes a set fired byte shuts that search off. The byte is set only after the
// callback has run, so a blocked or disabled trigger does not count as fired.
void CharAnimTrigger::Fire(void* ownerWord, CharAnimState* state, float from, float to,
                           bool wrapped, uint8_t* fired) {
    if (!state || !fired)
        return;
    CharAnimTriggerData* payload = Payload();
    // A trigger without a usable payload acts as mode 0.
    const int32_t mode = payload ? payload->GetFireMode() : 0;
    const bool fadingOut = state->newer != nullptr;
    // Time left in blendTime means blending in, and a newer state means blending out. A block does
    // not return here, because the fired byte still has to be updated below.
    bool allowed = !((!blendIn && state->blendTime > 0.0f) || (!blendOut && fadingOut));
    if (CharAnimTriggerContextData* c = Conditions())
        allowed = allowed && c->IsSatisfied(ownerWord, state, this);

    CharAnimTriggerRange* hit = nullptr;
    bool fresh = false;
    bool search = true;
    // A looped step is searched in two parts. With loop frame 1, exit frame 30 and a step from 28
    // to 3, the first part is 28 to 30 and the second 1 to 3.
    if (wrapped && owner) {
        const float endFrame = QoHalfToFloat(owner->exitFrame);
        const float startFrame = QoHalfToFloat(owner->loopFrame);
        if (mode == 0) {
            *fired = 0;
        } else if (mode == 1 && VuFloor(from) != VuFloor(endFrame)) {
            // Mode 1 moves on to the next whole frame once the window leaves the current one: 27.4
            // becomes 28.
            from = VuFloor(from) + 1.0f;
            *fired = 0;
        }
        if (allowed) {
            hit = FindRange(from, endFrame);
            // Read before the byte is cleared for the second part, so a hit here can still be a
            // repeat.
            fresh = hit && *fired == 0;
        }
        from = startFrame;
    }
    if (mode == 0 || mode == 2) {
        *fired = 0;
    } else if (mode == 1) {
        *fired = 0;
        // A step from 3.2 to 4.1 is searched from 4.0, so a range ending at frame 4 is no longer
        // hit; a step from 3.2 to 3.9 keeps its start.
        if (VuFloor(from) != VuFloor(to))
            from = VuFloor(from) + 1.0f;
    } else if (*fired) {
        search = false;
    }
    // A hit before the loop point skips this search, which limits a call to one callback. The
    // fired byte is always 0 here, so a hit found now is fresh.
    if (search && allowed && !hit) {
        hit = FindRange(from, to);
        fresh = hit && *fired == 0;
    }
    if (!hit || !type || !type->enabled || !type->callback)
        return;
    // Exactly one of these two flags is passed. The repeat flag can only join them after a hit in
    // the part before the loop point.
    uint32_t flags = fadingOut ? kCharAnimTriggerFadingOut : kCharAnimTriggerOnTop;
    if (!fresh)
        flags |= kCharAnimTriggerRepeat;
    CharAnimTriggerCBData record(ownerWord, state, this, hit, flags);
    type->callback(&record);
    *fired = 1;
}

// ---------------------------------------------------------------------------
// The entry's duties

void CharAnimEntry::FireTriggers(void* ownerWord, CharAnimState* state, float from, float to,
                                 bool wrapped, uint32_t* firedMask) {
    if (!firedMask)
        return;
    const int32_t n = triggers.Count();
    for (int32_t i = 0; i < n; ++i) {
        CharAnimTrigger* t = triggers.ElementAt(i);
        if (!t)
            continue;
        // The index counts null entries too, so an empty slot does not shift the bits of the
        // triggers behind it.
        const uint32_t bit = 1u << (i % 32);
        uint8_t fired = (*firedMask & bit) ? 1 : 0;
        // Fire works on a byte, so the bit is unpacked before the call and written back after it.
        // When Fire returns early for want of a state, the bit keeps its value.
        t->Fire(ownerWord, state, from, to, wrapped, &fired);
        *firedMask = fired ? (*firedMask | bit) : (*firedMask & ~bit);
    }
}

void CharAnimEntry::LoadTriggerResources() {
    const int32_t n = triggers.Count();
    for (int32_t i = 0; i < n; ++i)
        if (CharAnimTrigger* t = triggers.ElementAt(i))
            if (CharAnimTriggerData* payload = t->Payload())
                payload->LoadResource();
}

void CharAnimEntry::ReleaseTriggerResources() {
    const int32_t n = triggers.Count();
    for (int32_t i = 0; i < n; ++i)
        if (CharAnimTrigger* t = triggers.ElementAt(i))
            t->ReleaseResource();
}

void CharAnimEntry::BindTriggers() {
    // Without a registered layers helper there is no class to compare with, and no trigger is
    // removed.
    const EdClassInfo* layers = CharAnimTriggerLayersDataHelper::Instance()
                                    ? CharAnimTriggerLayersDataHelper::Instance()->classInfo
                                    : nullptr;
    triggers.Unpack();
    for (CSListLinkBase* l = triggers.list.head; l;) {
        // Taken before the node may be deleted, as its link cannot be read afterwards.
        CSListLinkBase* following = l->next;
        auto* node = CMList<CharAnimTrigger*>::NodeOf(l);
        CharAnimTrigger* t = node->value;
        if (t && layers && t->data.classInfo == layers && t->typeName &&
            QoStrCmp(t->typeName, "Effect") == 0) {
            triggers.DeleteElement(node);
            if (owner)
                owner->attributes |= 1;
        } else if (t) {
            t->Resolve();
        }
        l = following;
    }
    triggers.Pack();
}

void CharAnimEntry::ConvertLegacyTriggerRanges(float span) {
    const int32_t n = triggers.Count();
    for (int32_t i = 0; i < n; ++i)
        if (CharAnimTrigger* t = triggers.ElementAt(i))
            t->ConvertLegacyRange(span);
}

// ---------------------------------------------------------------------------
// "Character Anim Trigger"

CharAnimTriggerHelper::Params::~Params() { CharSysStrFree(triggerType); }

int32_t CharAnimTriggerHelper::CountObjects(void* parent) {
    return parent ? static_cast<CharAnimEntry*>(parent)->triggers.Count() : 0;
}

void* CharAnimTriggerHelper::NextObject(void* previous, void* parent) {
    if (!parent)
        return nullptr;
    auto& list = static_cast<CharAnimEntry*>(parent)->triggers;
    const int32_t n = list.Count();
    if (!previous)
        return list.ElementAt(0);
    // Searches from the front on each call, so walking 3 triggers takes 1 + 2 + 3 comparisons. A
    // previous object that is not in the list ends the walk.
    for (int32_t i = 0; i < n; ++i)
        if (list.ElementAt(i) == previous)
            return list.ElementAt(i + 1);
    return nullptr;
}

void* CharAnimTriggerHelper::CreateObject(void* templ, int32_t, uint32_t createFlags, void* parent,
                                          ObjectCreateArgs*) {
    if (!parent)
        return nullptr;
    auto* entry = static_cast<CharAnimEntry*>(parent);
    const auto* p = static_cast<const Params*>(templ);
    // A stream load reads the payload and conditions from the file.
    const bool stream = CharSys_IsStreamLoad(createFlags);
    auto* trigger = new CharAnimTrigger(entry, p ? p->triggerType : nullptr, !stream);
    // The entry owns a trigger only once it is in the list; if it cannot be added, it is deleted
    // here.
    if (trigger && !entry->triggers.AddTail(trigger)) {
        delete trigger;
        return nullptr;
    }
    return trigger;
}

int32_t CharAnimTriggerHelper::DeleteObject(void* object, uint32_t, void* parent,
                                            ObjectCreateArgs*) {
    auto* trigger = static_cast<CharAnimTrigger*>(object);
    if (!trigger)
        return 0;
    // A given parent takes precedence over the trigger's own owner. If the trigger is not in that
    // entry's list, nothing is deleted and the result is 0.
    CharAnimEntry* entry = parent ? static_cast<CharAnimEntry*>(parent) : trigger->owner;
    auto* node = entry ? entry->triggers.Find(trigger) : nullptr;
    if (!node)
        return 0;
    entry->triggers.DeleteElement(node);
    return 1;
}

// The kind is the owning entry's address, so two triggers compare equal exactly when they share an
// owner.
intptr_t CharAnimTriggerHelper::GetObjectKind(void* object) {
    return object ? reinterpret_cast<intptr_t>(static_cast<CharAnimTrigger*>(object)->owner) : 0;
}

EdClassInfo* CharAnimTriggerHelper::Register(EdClassRegistry* registry) {
    CharAnimTriggerHelper* helper = nullptr;
    EdClassInfo* info =
        CharSys_BeginClass(registry, "Character Anim Trigger", kCharAnimTriggerClassFlags,
                           kCharSysClassCategory, &helper);
    if (!helper)
        return info;
    // Registered first because its class info is attached below as the child list "Ranges".
    EdClassInfo* ranges = CharAnimTriggerRangeHelper::Register(registry);
    using T = CharAnimTrigger;
    info->AddRef(new CharAnimTriggerNameRef("String", "AnimTrigger Name", offsetof(T, name), 64,
                                            0x30800002u));
    // Shares its storage with the property above: both read and write the trigger's name.
    info->AddRef(new CharSysEdStringRef("String", "Name", offsetof(T, name), 64, kEdRefPointer));
    info->AddRef(new EdRef("Colour3", "Editor Colour", offsetof(T, editorColour), 0, 0));
    info->AddRef(
        new CharSysEdStringRef("String", "Trigger Type", offsetof(T, typeName), 64, kEdRefPointer));
    info->AddRef(new EdRef("ClassObject", "Game Conditions", offsetof(T, conditions), 0, 0));
    info->AddRef(new EdRef("ClassObject", "Trigger Data", offsetof(T, data), 0, 0));
    info->AddRef(new EdRef("Char", "Trigger Blending In?", offsetof(T, blendIn), 0, 0));
    info->AddRef(new EdRef("Char", "Trigger Blending Out?", offsetof(T, blendOut), 0, 0));
    if (ranges)
        info->AddObject(ranges, "Ranges");
    if (EdClassInfo* params =
            CharSys_RegisterParams(registry, info, "CharAnimTriggerParams", &helper->params))
        params->AddRef(new CharSysEdStringRef("String", "Trigger Type",
                                              offsetof(Params, triggerType), 64, kEdRefPointer));
    return info;
}

// ---------------------------------------------------------------------------
// "Character Anim Trigger Range"

int32_t CharAnimTriggerRangeHelper::CountObjects(void* parent) {
    return parent ? static_cast<CharAnimTrigger*>(parent)->ranges.GetCount() : 0;
}

void* CharAnimTriggerRangeHelper::NextObject(void* previous, void* parent) {
    if (!parent)
        return nullptr;
    auto& list = static_cast<CharAnimTrigger*>(parent)->ranges;
    if (!previous)
        return list.Head();
    auto* range = static_cast<CharAnimTriggerRange*>(previous);
    // The membership test keeps a range of another trigger from leading the walk into that
    // trigger's list.
    return list.Contains(range) ? range->Next() : nullptr;
}

void* CharAnimTriggerRangeHelper::CreateObject(void* templ, int32_t, uint32_t createFlags,
                                               void* parent, ObjectCreateArgs*) {
    if (!parent)
        return nullptr;
    const auto* p = static_cast<const Params*>(templ);
    // Without a template the range spans frames 1 to 2. Sorted insertion happens only when the
    // creation flags ask for it.
    return static_cast<CharAnimTrigger*>(parent)->AddRange(
        p ? p->start : 1.0f, p ? p->end : 2.0f, (createFlags & kCharAnimTriggerRangeOrdered) != 0);
}

int32_t CharAnimTriggerRangeHelper::DeleteObject(void* object, uint32_t, void* parent,
                                                 ObjectCreateArgs*) {
    auto* range = static_cast<CharAnimTriggerRange*>(object);
    if (!range)
        return 0;
    CharAnimTrigger* trigger = parent ? static_cast<CharAnimTrigger*>(parent) : range->owner;
    if (!trigger || !trigger->ranges.Contains(range))
        return 0;
    // The range must leave the list before it is deleted, or its neighbours would keep links to
    // freed memory.
    trigger->ranges.Remove(range);
    delete range;
    return 1;
}

intptr_t CharAnimTriggerRangeHelper::GetObjectKind(void* object) {
    return object ? reinterpret_cast<intptr_t>(static_cast<CharAnimTriggerRange*>(object)->owner)
                  : 0;
}

EdClassInfo* CharAnimTriggerRangeHelper::Register(EdClassRegistry* registry) {
    CharAnimTriggerRangeHelper* helper = nullptr;
    EdClassInfo* info =
        CharSys_BeginClass(registry, "Character Anim Trigger Range",
                           kCharAnimTriggerRangeClassFlags, kCharSysClassCategory, &helper);
    if (!helper)
        return info;
    info->AddRef(new EdRef("Float", "Start Frame", offsetof(CharAnimTriggerRange, start), 0, 0));
    info->AddRef(new EdRef("Float", "End Frame", offsetof(CharAnimTriggerRange, end), 0, 0));
    if (EdClassInfo* params =
            CharSys_RegisterParams(registry, info, "CharAnimTriggerRangeParams", &helper->params)) {
        params->AddRef(new EdRef("Float", "Start Frame", offsetof(Params, start), 0, 0));
        params->AddRef(new EdRef("Float", "End Frame", offsetof(Params, end), 0, 0));
    }
    return info;
}

// Deleting a null pointer does nothing, so this also works when a helper was never made.
void CharAnimTriggerClassesResetForTests() {
    delete CharAnimTriggerHelper::Instance();
    delete CharAnimTriggerRangeHelper::Instance();
}

#pragma GCC diagnostic pop
