/*
 * Runs a GUI menu: it clones one draw object per entry record, tracks what each pad has selected,
 * and turns input events into moves, value changes and screen changes. HandleEvent is the way in:
 * Init or Reset sets scroll and selections, AboutToPlay builds the objects, Play shows the
 * selections, and input events move them. Two index spaces meet throughout: a slot is the position
 * of an object in the container, an entry index is that slot plus scroll. Pad activity, sample ids
 * and queued sounds are shared by all menus through g_guiMenu, and GUI_PlayMenuSounds empties the
 * queue.
 */
#include "dovidaz/GUI/GUIMenu.h"

#include "davade/qocore/qostr.h"
#include "dovidaz/GUI/GUIAsset.h"
#include "dovidaz/GUI/GUIClip.h"
#include "dovidaz/GUI/GUIEventData.h"
#include "dovidaz/GUI/GUIEvents.h"
#include "dovidaz/GUI/GUIPanel.h"
#include "dovidaz/GUI/GUIParser.h"
#include "dovidaz/GUI/GUIText.h"
#include "dovidaz/GUI/GameGUIThing.h"
#include "dovidaz/Serialise/ISerialiser.h"
#include "dovidaz/Serialise/ParseNode.h"
#include "dovidaz/Sound/SoundInterface.h"

#include <cmath>
#include <cstdio>
#include <cstring>

// Pad 0 starts active and the others inactive; a sound id of -1 means not looked up yet.
constinit GUIMenuGlobals g_guiMenu = {{1, 0, 0, 0}, {-1, -1, -1, -1}, 0};

namespace {

// The index of a name is also its slot in soundIds and its bit in queuedSounds, so the order must
// stay in step with the sound constants.
constexpr const char* kGUIMenuSoundNames[4] = {"MenuSelect", "MenuNoEntry", "MenuMove", "MenuBack"};
// The order must match the play mode constants SetEntrySelected switches on; the null ends the
// table.
constexpr const char* kGUIMenuPlayModeNames[] = {
    "PlaySelected", "PingPongSelected", "PingPongSelectedSnapDesel", "UseLabelMarkers", nullptr};
// The least coordinate difference that counts as lying in a direction, so neighbours at
// practically the same height or column do not answer a press.
constexpr float kGUIMenuRadialStep = 0.005f;
// Keeps an entry lying exactly on the edge of the clip band visible despite float rounding.
constexpr float kGUIMenuBandSlack = 0.0005f;

bool GUIMenuHasText(const char* text) { return text && text[0]; }

// Fills in just the ids still below 0, so calling it again is cheap and a sample that was not
// found, or was asked for before the sound interface existed, gets another try.
void GUIMenuLookUpSounds() {
    if (!g_soundInterface)
        return;
    for (int32_t i = 0; i < 4; ++i)
        if (g_guiMenu.soundIds[i] < 0)
            g_guiMenu.soundIds[i] = g_soundInterface->FindSample(kGUIMenuSoundNames[i]);
}

// Passes one flag of a word through the serialiser as a byte. The byte starts from the current
// bit, so a serialiser that leaves it alone leaves the flag alone; the other bits of the word are
// kept.
void GUIMenuBit(uint32_t* word, uint32_t bit, ISerialiser* s, const char* key) {
    uint8_t on = (*word & bit) ? 1 : 0;
    s->SerialiseBool(key, &on);
    *word = on ? *word | bit : *word & ~bit;
}

// Null for a null object, an unknown name or a descendant that is no clip. The IsClip test is what
// allows the static cast.
GUIClip* GUIMenuFindClip(GUIDrawObject* object, const char* name) {
    GUIDrawObject* found = object ? object->FindDescendant(name) : nullptr;
    return found && found->IsClip() ? static_cast<GUIClip*>(found) : nullptr;
}

bool GUIMenuAcceptsTimeEvent(const ISerialise* object) {
    return GUIParser::IsTimeEventType(object);
}

// Replaces the target's events by clones in the same order. The target is emptied first, so both
// lists must be different ones; the CopyFrom methods ensure this by returning early on self-copy.
void GUIMenuCopyTimeEvents(ISerialiseList* to, const ISerialiseList& from) {
    to->DeleteAll();
    for (ISerialise* e = from.Head(); e; e = e->Next())
        if (ISerialise* clone = GUIParser::CloneObject(e))
            to->InsertAfter(clone, nullptr);
}

// The first and second objects of type "panel" below the object named
// "Image" and "Image2".
GUIPanel* GUIMenuImage(GUIDrawObject* object, int32_t which) {
    GUIDrawObject* found =
        object ? object->FindDescendant(which == 0 ? "Image" : "Image2") : nullptr;
    return found && found->IsType(kGUITypePanel) ? static_cast<GUIPanel*>(found) : nullptr;
}

// Null for an empty name, an unknown bitmap or while no bitmap list exists.
GUIBitmap* GUIMenuBitmap(const char* bitmapName) {
    if (!g_guiBitmaps || !bitmapName || !bitmapName[0])
        return nullptr;
    return static_cast<GUIBitmap*>(g_guiBitmaps->FindByName(bitmapName));
}

// Every change of a held bitmap must go through here so that useCount matches the number of slots
// pointing at it. Passing null gives the hold up; the bitmap is not deleted here even when its
// count reaches 0.
void GUIMenuSetBitmapHeld(GUIBitmap** slot, GUIBitmap* bitmap) {
    if (*slot == bitmap)
        return;
    if (*slot)
        --(*slot)->useCount;
    *slot = bitmap;
    if (bitmap)
        ++bitmap->useCount;
}

// Whether the label names a time event of the payload's clip, and the clip.
GUIClip* GUIMenuPausedAt(EventData* data, const char* label) {
    // A payload of another kind, or none, gives null from the cast and counts as no match.
    auto* timeline = dynamic_cast<TimelineEventData*>(data);
    if (!timeline || !timeline->event || !timeline->event->name.EqualsCStr(label))
        return nullptr;
    return timeline->clip;
}

}  // namespace

// ---------------------------------------------------------------------------
// GUIMenuEntryData

GUIMenuEntryData::GUIMenuEntryData(void* valuePointer, float minimumValue, float maximumValue,
                                   float stepValue, int32_t valueKind, bool wrap)
    : kind(valueKind),
      value(valuePointer),
      minimum(minimumValue),
      maximum(maximumValue),
      step(stepValue),
      dataFlags(wrap ? kWrap : 0u) {}

// Reads an int or a float through the untyped pointer according to kind; without a value pointer
// it is 0.
float GUIMenuEntryData::Get() const {
    if (!value)
        return 0.0f;
    return kind == kInt ? float(*static_cast<const int32_t*>(value))
                        : *static_cast<const float*>(value);
}

void GUIMenuEntryData::Put(float v) {
    if (!value)
        return;
    // 2147483520 is the largest float below 2 to the power 31. Converting anything beyond the int
    // range is undefined, so larger values stop there, and a NaN, which is unequal to itself,
    // becomes 0.
    if (kind == kInt) {
        // Held to the int range before truncation.
        const float held = v >= 2147483520.0f    ? 2147483520.0f
                           : v <= -2147483520.0f ? -2147483520.0f
                           : v == v              ? v
                                                 : 0.0f;
        *static_cast<int32_t*>(value) = int32_t(held);
    } else {
        *static_cast<float*>(value) = v;
    }
}

// Appends rather than replaces, since GetDisplayText has already put the label in front. An int is
// printed from the int itself because large ones lose digits as a float; without a value pointer
// the text is "0" or "0.00".
void GUIMenuEntryData::FormatValue(FixedString* inOut) const {
    if (!inOut)
        return;
    char text[64];
    if (kind == kInt)
        std::snprintf(text, sizeof text, "%d", value ? *static_cast<const int32_t*>(value) : 0);
    else
        std::snprintf(text, sizeof text, "%.2f", double(Get()));
    inOut->Append(text);
}

// Adds one step and tells whether the stored value really changed, so a value already held at its
// maximum gives false.
bool GUIMenuEntryData::Increase() {
    const float before = Get();
    float v = before + step;
    // With wrapping the cycle is maximum + 1 long, the count of whole values from 0 to maximum.
    // The test for a positive span keeps the division and the loop below from running on a zero or
    // negative length.
    const float span = maximum + 1.0f;
    if ((dataFlags & kWrap) && span > 0.0f) {
        // For a range of 0 to 3 the span is 4: 3 plus step 1 gives 4, ceil(1 / 4) is 1, and the
        // value becomes 0. A step of 6 from 3 gives 9, ceil(6 / 4) is 2, and it becomes 1.
        if (v > maximum)
            v -= std::ceil((v - maximum) / span) * span;
        while (v > maximum)  // rounding
            v -= span;
    } else if (v > maximum) {
        v = maximum;
    }
    Put(v);
    // Compared after storing, because an int drops the fraction: 2 plus a step of 0.5 is stored as
    // 2 again and counts as no change.
    return Get() != before;
}

// The mirror of Increase: with a range of 0 to 3, 0 minus 1 gives -1, one span of 4 is added and
// the value becomes 3. Without wrapping it stops at the minimum.
bool GUIMenuEntryData::Decrease() {
    const float before = Get();
    float v = before - step;
    const float span = maximum + 1.0f;
    if ((dataFlags & kWrap) && span > 0.0f) {
        if (v < minimum)
            v += std::ceil((minimum - v) / span) * span;
        while (v < minimum)
            v += span;
    } else if (v < minimum) {
        v = minimum;
    }
    Put(v);
    return Get() != before;
}

// Giving up the last use deletes the object, so a caller must drop its pointer along with its use.
void GUIMenuEntryData::Release() {
    if (--uses <= 0)
        delete this;
}

// ---------------------------------------------------------------------------
// GUIMenuEntry

GUIMenuEntry::GUIMenuEntry() {
    SetType(kGUITypeMenuEntry);
    // All bits set, so a new entry is tied to no particular language or platform.
    localisation.languages = 0xFFFFFFFFu;
    localisation.platforms = 0xFFFFFFFFu;
}

GUIMenuEntry::GUIMenuEntry(const GUIMenuEntry& source) : GUIMenuEntry() { CopyFrom(&source); }

// Goes through the setters with null so that the shared value data and both bitmaps get their
// counts back.
GUIMenuEntry::~GUIMenuEntry() {
    SetEntryData(nullptr);
    GUIMenuSetBitmapHeld(&bitmaps[0], nullptr);
    GUIMenuSetBitmapHeld(&bitmaps[1], nullptr);
}

void GUIMenuEntry::CopyFrom(const ISerialise* other) {
    if (!other || other == this)
        return;
    GUIInstance::CopyFrom(other);
    const auto* source = dynamic_cast<const GUIMenuEntry*>(other);
    if (!source)
        return;
    // The value data is shared with the source and gains a use, the bitmaps gain a hold each, and
    // the time events are cloned.
    localisation = source->localisation;
    GUIMenuCopyTimeEvents(&timeEvents, source->timeEvents);
    displayString.SetCStr(source->displayString.CStr());
    nextScreen.SetCStr(source->nextScreen.CStr());
    playMode = source->playMode;
    std::memcpy(additionalOffset, source->additionalOffset, sizeof additionalOffset);
    // The source's object belongs to the source's menu; Build sets this field when it clones an
    // object for this record.
    entryObject = nullptr;
    SetEntryData(source->entryData);
    entryFlags = source->entryFlags;
    placeableName.SetCStr(source->placeableName.CStr());
    for (int32_t i = 0; i < 2; ++i) {
        bitmapNames[i].Set(source->bitmapNames[i].CStr());
        GUIMenuSetBitmapHeld(&bitmaps[i], source->bitmaps[i]);
    }
}

void GUIMenuEntry::Serialise(ISerialiser* serialiser) {
    GUIObject::Serialise(serialiser);
    ISerialiser* s = serialiser;
    s->SetGroup("Basic", 0);
    s->SerialiseFixedString("Clip", &clipName);
    s->SetGroup("Advanced", 0);
    s->SerialiseDynamicString("NextScreen", &nextScreen);
    s->SetGroup("Basic", 0);
    s->SerialiseEnum("PlayMode", &playMode, kGUIMenuPlayModeNames);
    // The same four floats go under a different key depending on whether a property sheet or
    // another serialiser asks.
    s->SerialiseVec4(s->kind == kSerialiserPropertyList ? "AdditionalOffset" : "EntryOffset",
                     additionalOffset);
    GUIMenuBit(&entryFlags, kGUIMenuEntryLeftRightDataChange, s, "LeftRightDataChange");
    GUIMenuBit(&entryFlags, kGUIMenuEntryUpDownDataChange, s, "UpDownDataChange");
    GUIMenuBit(&entryFlags, kGUIMenuEntryDisabled, s, "Disabled");
    localisation.Serialise(s);
    s->SetGroup("Basic", 0);
    s->SetGroup("DisplayData", 1);
    s->SerialiseDynamicString("String", &displayString);
    s->SerialiseDynamicString("Placeable", &placeableName);
    // "Bitmap" twice in a row: the first key for the first image, the next
    // for the second. An empty name leaves the bitmap as it was.
    for (int32_t i = 0; i < 2; ++i) {
        // Read into a scratch copy so that the old name is still there to compare with: an
        // unchanged name causes no new lookup.
        InlineFixedString<256> read;
        read.Set(bitmapNames[i].CStr());
        s->SerialiseFixedString("Bitmap", &read);
        if (GUIMenuHasText(read.CStr()) && !read.EqualsCStr(bitmapNames[i].CStr())) {
            // The new name is kept even if no such bitmap is found; the slot is then cleared and
            // Build leaves the image of the cloned object as it is.
            bitmapNames[i].Set(read.CStr());
            GUIMenuSetBitmapHeld(&bitmaps[i], GUIMenuBitmap(read.CStr()));
        }
    }
    s->SetGroup("Advanced", 0);
    s->SetGroup("Sounds", 1);
    GUIMenuBit(&entryFlags, kGUIMenuEntryPlaySelectSound, s, "PlaySelectSound");
    s->SetGroup("Basic", 0);
}

void GUIMenuEntry::SerialiseChildren(ParseNode* node) {
    GUIObject::SerialiseChildren(node);
    Serialiser_SerialiseList(node, "timeevents", &timeEvents, GUIMenuAcceptsTimeEvent);
}

// Sets the flag and, once an object has been built, plays its "MenuDisabled" clip forward for
// disabled or backward for enabled. Before that just the flag changes, and Build calls this again
// to bring the look in line. The flag keeps Select from opening the next screen; movement goes by
// the object's selectable flag instead.
void GUIMenuEntry::SetDisabled(bool disabled) {
    entryFlags =
        disabled ? entryFlags | kGUIMenuEntryDisabled : entryFlags & ~kGUIMenuEntryDisabled;
    GUIClip* look = GUIMenuFindClip(entryObject, "MenuDisabled");
    if (!look)
        return;
    if (disabled)
        look->PlayForwardToFinish();
    else
        look->PlayBackwardToStart();
    GUI_Resume(look, 0.0f);
}

// The label followed by the value: "Lives " with an int of 3 gives "Lives 3". An entry without
// value data gives the label alone.
void GUIMenuEntry::GetDisplayText(FixedString* out) const {
    if (!out)
        return;
    out->Set(displayString.CStr());
    if (entryData)
        entryData->FormatValue(out);
}

// Takes a use of the new data before releasing the old, and stores the new pointer first, so
// entryData does not point at deleted data at any moment. Null detaches the entry.
void GUIMenuEntry::SetEntryData(GUIMenuEntryData* data) {
    if (data == entryData)
        return;
    if (data)
        data->AddUse();
    GUIMenuEntryData* old = entryData;
    entryData = data;
    if (old)
        old->Release();
}

// Looks the clip up by name on first need and keeps the result. A failed lookup leaves instanced
// null, so the next call tries again. The result is a template: Build and LiveUpdate clone it
// instead of adding it to the menu.
GUIDrawObject* GUIMenuEntry::ResolveClip() {
    if (!instanced && GUIMenuHasText(clipName.CStr()) && g_gameGUIThing)
        instanced = g_gameGUIThing->FindDrawObject(clipName.CStr());
    return instanced;
}

// ---------------------------------------------------------------------------
// GUIMenu

GUIMenu::GUIMenu() { SetType(kGUITypeMenu); }

GUIMenu::GUIMenu(const GUIMenu& source) : GUIMenu() { CopyFrom(&source); }

// Null for a null object or one whose type is not that of a menu.
GUIMenu* GUIMenu::From(GUIObject* object) {
    return object && object->IsType(kGUITypeMenu) ? dynamic_cast<GUIMenu*>(object) : nullptr;
}

// Copies settings, not the running state: selections and scroll come from the Init or Reset event,
// the container and the selected object from Build.
void GUIMenu::CopyFrom(const ISerialise* other) {
    if (!other || other == this)
        return;
    GUIDrawObject::CopyFrom(other);
    const auto* source = dynamic_cast<const GUIMenu*>(other);
    if (!source)
        return;
    GUIMenuCopyTimeEvents(&timeEvents, source->timeEvents);
    defaultEntry = source->defaultEntry;
    std::memcpy(entryOffset, source->entryOffset, sizeof entryOffset);
    entriesPerLine = source->entriesPerLine;
    menuFlags = source->menuFlags;
    radialRadius = source->radialRadius;
    dynamicCountFunction.CopyFrom(source->dynamicCountFunction);
    dynamicEntryFunction.CopyFrom(source->dynamicEntryFunction);
    visibleBefore = source->visibleBefore;
    visibleAfter = source->visibleAfter;
    scrollAfter = source->scrollAfter;
    startEntry = source->startEntry;
    scrollClipName.SetCStr(source->scrollClipName.CStr());
    // Shared as a template; Build adds a clone of it to each menu, not the clip itself.
    scrollClip = source->scrollClip;
    clipMinY = source->clipMinY;
    clipMaxY = source->clipMaxY;
    clipEnabled = source->clipEnabled;
}

void GUIMenu::Serialise(ISerialiser* serialiser) {
    GUIDrawObject::Serialise(serialiser);
    // Looked up while menus are read, so the ids are normally at hand when the first sound is
    // queued; GUI_PlayMenuSounds retries the missing ones.
    GUIMenuLookUpSounds();
    ISerialiser* s = serialiser;
    s->SetGroup("Basic", 0);
    s->SetGroup("Menu Settings", 1);
    s->SerialiseInt("DefaultEntry", &defaultEntry);
    const bool sheet = s->kind == kSerialiserPropertyList;
    if (sheet) {
        // The property sheet shows thousandths: an offset of 0.05 appears as 50 and is divided
        // back after editing.
        float shown[4];
        for (int32_t i = 0; i < 4; ++i)
            shown[i] = entryOffset[i] * 1000.0f;
        s->SerialiseVec4("EntryOffset", shown);
        for (int32_t i = 0; i < 4; ++i)
            entryOffset[i] = shown[i] / 1000.0f;
    } else {
        s->SerialiseVec4("EntryOffset", entryOffset);
        s->SerialiseDynamicString("ScrollClip", &scrollClipName);
    }
    s->SerialiseInt("NumEntriesPerLine", &entriesPerLine);
    // The move, layout and scroll code divides by this and takes remainders with it, so it must
    // not be 0.
    if (entriesPerLine < 1)
        entriesPerLine = 1;
    GUIMenuBit(&menuFlags, kGUIMenuPlayOnlyWithFocus, s, "PlayOnlyWithFocus");
    GUIMenuBit(&menuFlags, kGUIMenuMultiPlayer, s, "AllowMultiPlayerInput");
    s->SerialiseInt("ScrollAfterNumEntries", &scrollAfter);
    GUIMenuBit(&menuFlags, kGUIMenuHorizWrap, s, "HorizWrapMenu");
    s->SetGroup("Radial Menus", 1);
    GUIMenuBit(&menuFlags, kGUIMenuRadial, s, "RadialMenu");
    s->SerialiseFloat("RadialMenuRadius", &radialRadius);
    s->SetGroup("Dynamic Menus", 1);
    GUIMenuBit(&menuFlags, kGUIMenuDynamic, s, "DynamicMenu");
    GUIMenuBit(&menuFlags, kGUIMenuDynamicLiveUpdate, s, "DynamicMenuLiveUpdate");
    s->SerialiseInt("NumDynamicEntriesVisibleBeforeSelection", &visibleBefore);
    s->SerialiseInt("NumDynamicEntriesVisibleAfterSelection", &visibleAfter);
    dynamicCountFunction.Serialise(s, "GetDynamicEntryCountFunc");
    dynamicEntryFunction.Serialise(s, "GetDynamicEntryFunc");
    s->SetGroup("Advanced", 0);
    s->SetGroup("Clipping", 1);
    s->SerialiseBool("ClipEnabled", &clipEnabled);
    s->SerialiseFloat("ClipMinY", &clipMinY);
    s->SerialiseFloat("ClipMaxY", &clipMaxY);
    s->SetGroup("Advanced", 0);
    s->SetGroup("Sounds", 1);
    GUIMenuBit(&menuFlags, kGUIMenuPlayBackSound, s, "PlayBackSound");
    s->SetGroup("Basic", 0);
}

void GUIMenu::SerialiseChildren(ParseNode* node) {
    GUIDrawObject::SerialiseChildren(node);
    Serialiser_SerialiseList(node, "timeevents", &timeEvents, GUIMenuAcceptsTimeEvent);
}

void GUIMenu::DrawSelf(const QoMtx*, uint32_t*) { g_guiVertexCache.on = 0; }

// A dynamic menu asks its count function on every call, so the result may change between two
// calls; without a function it has one entry, and a negative answer counts as 0.
int32_t GUIMenu::GetEntryCount() const {
    if (IsDynamic()) {
        if (!dynamicCountFunction.function)
            return 1;
        const int n = dynamicCountFunction.function(const_cast<GUIMenu*>(this), 0, nullptr);
        return n > 0 ? n : 0;
    }
    // This counts records, including those Build passes over because of the language or platform.
    // GetEntryObjectCount counts the objects really made.
    return instances.GetCount();
}

// A limit of -1 means unlimited on that side, so a menu has a window only when both sides are
// limited.
bool GUIMenu::IsWindowed() const {
    return IsDynamic() && visibleBefore != -1 && visibleAfter != -1;
}

// Gives the slot, or with withScroll the entry index. With a selection of 2 and a scroll of 3 that
// is slot 2 or entry 5. A pad out of range reads pad 0.
int32_t GUIMenu::GetSelection(int32_t pad, bool withScroll) const {
    if (pad < 0 || pad >= kGUIMenuPads)
        pad = 0;
    return selections[pad] + (withScroll ? scroll : 0);
}

// With relative set the index is an entry index and scroll is taken off before it is stored;
// otherwise it is already a slot.
void GUIMenu::SetSelection(int32_t pad, int32_t index, bool relative) {
    if (pad < 0 || pad >= kGUIMenuPads)
        return;
    selections[pad] = relative ? index - scroll : index;
    const int32_t p = currentPlayer >= 0 && currentPlayer < kGUIMenuPads ? currentPlayer : 0;
    const int32_t limit = IsWindowed() ? visibleBefore : GetEntryCount() - 1 - scroll;
    // The upper limit comes first and 0 last: an empty menu has a limit of -1, which the second
    // test brings back to 0.
    if (selections[p] > limit)
        selections[p] = limit;
    if (selections[p] < 0)
        selections[p] = 0;
}

// The old highlight must go before the selection changes, because -1 stands for whatever is
// selected at the moment of the call.
void GUIMenu::SelectEntry(int32_t entry, int32_t pad, bool show) {
    if (show)
        SetEntrySelected(false, -1, pad);
    SetSelection(pad, entry, true);
    if (show)
        SetEntrySelected(true, -1, pad);
}

// In a window the first slots lie before the start entry: with startEntry 0 and visibleBefore 2
// the scroll is -2, so slot 2 shows entry 0 and slots 0 and 1 stand for entries -2 and -1.
void GUIMenu::ResetScroll() { scroll = startEntry - (IsWindowed() ? visibleBefore : 0); }

// Takes an entry index, or -1 for pad 0's selection.
GUIMenuEntry* GUIMenu::GetEntry(int32_t index) const {
    if (index == -1)
        index = GetSelection(0, true);
    // A dynamic menu ignores the index: its first record that passes the filter serves as the
    // template of all its entries.
    if (IsDynamic()) {
        for (ISerialise* i = instances.Head(); i; i = i->Next())
            if (auto* e = dynamic_cast<GUIMenuEntry*>(i); e && GUI_MasksPassFilter(e->localisation))
                return e;
        return nullptr;
    }
    int32_t n = 0;
    for (ISerialise* i = instances.Head(); i; i = i->Next()) {
        auto* e = dynamic_cast<GUIMenuEntry*>(i);
        if (!e || !GUI_MasksPassFilter(e->localisation))
            continue;
        // Records that fail the filter use up no index, so the numbering lines up with the objects
        // Build makes, provided the clip of each passing record could be cloned.
        if (n++ == index)
            return e;
    }
    return nullptr;
}

// Takes a slot and not an entry index, so callers holding an entry index subtract scroll first. -1
// means pad 0's slot.
GUIDrawObject* GUIMenu::GetEntryObject(int32_t index) const {
    const GUIDrawObject* c = container ? container : this;
    if (index == -1)
        index = GetSelection(0, false);
    if (index < 0)
        return nullptr;
    return static_cast<GUIDrawObject*>(c->objects.GetNth(index));
}

int32_t GUIMenu::GetEntryObjectCount() const {
    const GUIDrawObject* c = container ? container : this;
    return c->objects.GetCount();
}

GUIMenuEntry* GUIMenu::FindEntry(const char* entryName) const {
    return dynamic_cast<GUIMenuEntry*>(instances.FindByName(entryName));
}

// Plays the selected or deselected look of one object. The index is a slot; -1 takes the pad's own
// selection in a multi-player menu and pad 0's in others. snap jumps to the end of the animation
// instead of playing it.
void GUIMenu::SetEntrySelected(bool selected, int32_t index, int32_t pad, bool snap) {
    if (index == -1)
        index = GetSelection(IsMultiPlayer() ? pad : 0, false);
    GUIDrawObject* object = GetEntryObject(index);
    // The object is found by slot but its record by entry index, hence the added scroll.
    GUIMenuEntry* record = IsDynamic() ? GetEntry(0) : GetEntry(index + scroll);
    if (!object || !record)
        return;
    // Deselecting any object clears this, so the new one has to be selected after the old one was
    // deselected.
    selectedObject = selected ? object : nullptr;
    if (GUIClip* clip = GUIMenuFindClip(object, "MenuEntry")) {
        switch (record->playMode) {
            // The clip brings its own animations for both looks, each starting at a label.
            case kGUIMenuUseLabelMarkers:
                clip->SetFlag(kGUIClipKeepTime, true);
                clip->GoToTimeEvent(selected ? "SelectStart" : "DeselectStart");
                GUI_Resume(clip, 0.0f);
                break;
            case kGUIMenuPingPongSelected:
            case kGUIMenuPingPongSelectedSnapDesel:
                // A selected entry swings back and forth; a deselected one returns to its start
                // and stops there, at once when snapping or when the play mode asks for it.
                if (selected) {
                    clip->PlayForwardToFinish();
                    clip->SetPlayMode(kGUIClipPingPong);
                    GUI_Resume(clip, 0.0f);
                } else {
                    clip->PlayBackwardToStart();
                    clip->SetPlayMode(kGUIClipStopAtEnd);
                    if (snap || record->playMode == kGUIMenuPingPongSelectedSnapDesel)
                        clip->SetFrame(0.0f);
                }
                break;
            // Plays once to the finish when selected and back to the start when deselected.
            default:
                if (selected) {
                    clip->PlayForwardToFinish();
                    if (snap)
                        clip->SetFrame(clip->finishFrame);
                } else {
                    clip->PlayBackwardToStart();
                    if (snap)
                        clip->SetFrame(0.0f);
                }
                GUI_Resume(clip, 0.0f);
                break;
        }
    }
    // An optional second clip that marks the selection by colour as well: white and swinging from
    // frame 5 when selected, amber at frame 0 when not.
    if (GUIClip* highlight = GUIMenuFindClip(object, "MenuEntryX")) {
        if (selected) {
            highlight->SetPlayMode(kGUIClipPingPong);
            highlight->SetColour(255.0f, 255.0f, 255.0f, 255.0f);
            highlight->SetFrame(5.0f);
            highlight->PlayForwardToFinish();
            GUI_Resume(highlight, 0.0f);
        } else {
            highlight->SetPlayMode(kGUIClipStopAtEnd);
            highlight->SetColour(250.0f, 190.0f, 0.0f, 255.0f);
            highlight->SetFrame(0.0f);
            highlight->PlayBackwardToStart();
        }
    }
}

// Takes the highlight off the pad's entry unless another active pad still stands on it. With pads
// 0 and 1 both on slot 2 the count is 2 and the highlight stays when one of them moves away.
void GUIMenu::DeselectCurrent(int32_t pad) {
    if (IsMultiPlayer()) {
        const int32_t mine = GetSelection(pad, false);
        int32_t sharing = 0;
        for (int32_t p = 0; p < kGUIMenuPads; ++p)
            if (g_guiMenu.activePads[p] && selections[p] == mine)
                ++sharing;
        if (sharing > 1)
            return;
        SetEntrySelected(false, -1, pad);
        return;
    }
    SetEntrySelected(false, -1, 0);
}

// The flag is shared by all menus, but the highlight changes just in the menu that has the input
// focus.
void GUIMenu::SetPadActive(int32_t pad, bool active) {
    if (pad < 0 || pad >= kGUIMenuPads)
        return;
    g_guiMenu.activePads[pad] = active ? 1 : 0;
    if (GUI_GetInputFocus() == this)
        SetEntrySelected(active, -1, pad);
}

// Shows the entries whose distance below the top of the view lies between clipMinY and clipMaxY
// lines and hides the rest. It must run again after anything that moves the entries.
void GUIMenu::ApplyClipBand(float lineHeight) {
    if (!clipEnabled)
        return;
    GUIDrawObject* c = container ? container : this;
    // With a container inside the scroll clip the view's top moves against the container's own
    // position; otherwise it is fixed at 0.
    const float top = scrollClip && c != this ? -c->position[1] : 0.0f;
    for (ISerialise* i = c->objects.Head(); i; i = i->Next()) {
        auto* child = static_cast<GUIDrawObject*>(i);
        // With lines of 0.1, a band of 0 to 3 and top 0, an entry at y -0.2 has d 0.2 and shows,
        // while one at -0.4 has d 0.4, beyond 0.3, and is hidden.
        const float d = top - child->position[1];
        const bool out = d < clipMinY * lineHeight - kGUIMenuBandSlack ||
                         d > clipMaxY * lineHeight + kGUIMenuBandSlack;
        child->SetVisibilityOverride(out ? 0 : 1);
    }
}

// Starts the named clip at a label in each child that has one. The input state becomes queued; for
// "MenuScroll" the pause event at the end of the animation asks for it to be enabled again in
// HandleEvent.
void GUIMenu::PlayScrollClips(const char* clipName, const char* label) {
    for (ISerialise* i = objects.Head(); i; i = i->Next()) {
        GUIClip* clip = GUIMenuFindClip(static_cast<GUIDrawObject*>(i), clipName);
        if (!clip)
            continue;
        GUI_PlayMe(clip, 0.0f);
        clip->GoToTimeEvent(label);
        SetInputState(kGUIInputQueued);
        SetRequestedInputState(kGUIInputQueued);
    }
}

// Jumps to an entry without the scroll animation by moving the scroll clips the whole distance at
// once. An invalid index changes nothing.
void GUIMenu::ScrollTo(int32_t index) {
    if (!IsValidIndex(index))
        return;
    // Read before SetSelection overwrites it, as the distance is measured from the old selection.
    int32_t first = GetSelection(0, true);
    SetSelection(0, index, true);
    // Entries before scrollAfter do not scroll, so that part of the way is left out. With
    // scrollAfter 3 and one entry per line, going from 1 to 5 counts from 3 and moves two lines;
    // going from 1 to 2 moves none.
    if (first < scrollAfter)
        first = index < scrollAfter ? index : scrollAfter;
    const float lines = float(index - first) / float(entriesPerLine);
    for (ISerialise* i = objects.Head(); i; i = i->Next()) {
        GUIClip* clip = GUIMenuFindClip(static_cast<GUIDrawObject*>(i), "MenuScroll");
        if (!clip)
            continue;
        // The clip is put back to its start label and paused, so its position alone decides where
        // the list stands.
        clip->GoToTimeEvent("menuEntryStartUp");
        GUI_Pause(clip, false, 1, 0.0f);
        clip->AddPosition(0.0f, lines * entryOffset[1], 0.0f);
    }
    ApplyClipBand(entryOffset[1]);
}

// The distance is in position units, not lines, and is added to where the clips stand: with lines
// of 0.05 a scroll of three lines down the list is undone by -0.15.
void GUIMenu::RewindScroll(float distance) {
    for (ISerialise* i = objects.Head(); i; i = i->Next()) {
        GUIClip* clip = GUIMenuFindClip(static_cast<GUIDrawObject*>(i), "MenuScroll");
        if (!clip)
            continue;
        clip->GoToTimeEvent("menuEntryStartUp");
        GUI_Pause(clip, false, 1, 0.0f);
        clip->AddPosition(0.0f, distance, 0.0f);
    }
    ApplyClipBand(entryOffset[1]);
}

void GUIMenu::SetEntryDisabledByName(bool disabled, const char* entryName) {
    if (GUIMenuEntry* e = FindEntry(entryName))
        e->SetDisabled(disabled);
}

// Rewrites the text of those entries whose data is flagged to show its value and whose object has
// been built; the rest keep their text.
void GUIMenu::RefreshEntryTexts() {
    for (ISerialise* i = instances.Head(); i; i = i->Next()) {
        auto* e = dynamic_cast<GUIMenuEntry*>(i);
        if (!e || !e->entryData || !(e->entryData->dataFlags & GUIMenuEntryData::kShowValue) ||
            !e->entryObject)
            continue;
        InlineFixedString<256> text;
        e->GetDisplayText(&text);
        GUI_SetText(e->entryObject->FindDescendant("Text"), text.CStr());
    }
}

// A menu without PlayOnlyWithFocus counts as active whether or not it has the focus.
bool GUIMenu::IsActive() const {
    return !(menuFlags & kGUIMenuPlayOnlyWithFocus) || GUI_GetInputFocus() == this;
}

// Lets the game's function describe one entry and puts the result into the object. An index that
// is not valid hides the object and is not passed to the function.
void GUIMenu::FillDynamicEntry(GUIDrawObject* object, int32_t index) {
    if (!object)
        return;
    GUIMenuEntryEventData data;
    data.entryIndex = index;
    data.entryObject = object;
    const bool valid = IsValidIndex(index);
    if (valid && dynamicEntryFunction.function)
        dynamicEntryFunction.function(this, 0, &data);
    object->SetVisibilityOverride(valid ? 1 : 0);
    // What the function leaves out stays as it was: without a text the old text remains, and
    // without a known bitmap name the old image remains.
    if (data.text)
        GUI_SetText(object->FindDescendant("Text"), data.text);
    for (int32_t i = 0; i < 2; ++i)
        if (GUIPanel* image = GUIMenuImage(object, i))
            if (GUIBitmap* bitmap = GUIMenuBitmap(i == 0 ? data.imageName1 : data.imageName2))
                image->SetBitmap(bitmap);
}

// Places an object after the last one and adds it to the container. The first object of an empty
// container keeps its own position.
void GUIMenu::AppendEntryObject(GUIDrawObject* object) {
    GUIDrawObject* c = container ? container : this;
    if (!object)
        return;
    const int32_t n = c->objects.GetCount();
    if (auto* last = static_cast<GUIDrawObject*>(c->objects.Tail())) {
        // The position is taken from the tail before the object is inserted, since afterwards the
        // tail would be the object itself.
        std::memcpy(object->position, last->position, sizeof object->position);
        // With three entries per line and four present, 4 % 3 is 1, so the object goes to the
        // right of the last. With six present it starts a new line below, at the x of the first
        // object.
        if (n % entriesPerLine != 0) {
            object->position[0] += entryOffset[0];
        } else {
            object->position[0] = static_cast<GUIDrawObject*>(c->objects.Head())->position[0];
            object->position[1] -= entryOffset[1];
        }
    }
    c->InsertAfter(object, nullptr);
    // The new object, at slot n, is given the deselected look; that clears selectedObject, so the
    // current selection is then set again.
    SetEntrySelected(false, n, 0);
    SetEntrySelected(true, GetSelection(0, false), 0);
}

// The first entry index the window can show: selection 5 with visibleBefore 2 gives 3, and
// selection 1 would give -1 and is held to 0.
int32_t GUIMenu::WindowStart() const {
    if (!IsWindowed())
        return 0;
    const int32_t s = GetSelection(0, true) - visibleBefore;
    return s > 0 ? s : 0;
}

// The end is exclusive: selection 5 with visibleAfter 2 gives 8, held to the count when there are
// just 7 entries.
int32_t GUIMenu::WindowEnd() const {
    if (!IsDynamic())
        return GetEntryObjectCount();
    const int32_t count = GetEntryCount();
    if (visibleAfter == -1)
        return count;
    const int32_t end = GetSelection(0, true) + visibleAfter + 1;
    return end < count ? end : count;
}

// Takes an entry index and turns it into a slot. An entry without an object is not selectable.
bool GUIMenu::EntrySelectable(int32_t index) const {
    const GUIDrawObject* o = GetEntryObject(index - scroll);
    return o && (o->flags & kGUIFlagSelectable);
}

// Reuses objects at the ends of the container instead of cloning new ones, moving at most one from
// front to back and one from back to front per call.
void GUIMenu::ShiftWindow() {
    if (!IsDynamic())
        return;
    GUIDrawObject* c = container ? container : this;
    const int32_t p = currentPlayer >= 0 && currentPlayer < kGUIMenuPads ? currentPlayer : 0;
    int32_t n = c->objects.GetCount();
    // True when fewer than visibleAfter objects follow the selected one. With five objects,
    // visibleAfter 2 and slot 3, one follows: 2 >= 5 - 3 holds.
    if (n > 0 && visibleAfter >= n - selections[p]) {
        auto* first = static_cast<GUIDrawObject*>(c->objects.Head());
        c->RemoveChild(first);
        AppendEntryObject(first);
        const int32_t index = n + scroll - 1;
        first->SetVisibilityOverride(IsValidIndex(index) ? 1 : 0);
        FillDynamicEntry(first, index);
        // Taking the head away lowered the slot of each remaining object by one, so the number
        // follows the selected object.
        --selections[p];
    }
    n = c->objects.GetCount();
    if (n > 0 && selections[p] < visibleBefore) {
        auto* last = static_cast<GUIDrawObject*>(c->objects.Tail());
        c->RemoveChild(last);
        // The recycled object is placed relative to the current head, one step to its left or one
        // line above, before it is put in front of it.
        if (auto* head = static_cast<GUIDrawObject*>(c->objects.Head())) {
            const int32_t d = GetSelection(0, true) - visibleBefore;
            float at[4] = {head->position[0], head->position[1], head->position[2], 0.0f};
            if ((d - 1) % entriesPerLine != 0)
                at[0] -= entryOffset[0];
            else
                at[1] += entryOffset[1];
            last->SetPosition(at[0], at[1], at[2], at[3]);
        }
        c->InsertBefore(last, static_cast<GUIObject*>(c->objects.Head()));
        last->SetVisibilityOverride(IsValidIndex(scroll) ? 1 : 0);
        FillDynamicEntry(last, scroll);
        // The insertion at the front raised the other slots by one.
        ++selections[p];
    }
}

// Throws away the objects of an earlier build and clones new ones from the records. The records in
// instances stay and have their entryObject pointed at the new clones.
void GUIMenu::Build(EventData* data) {
    objects.DeleteAll();
    // This pointer and the container may refer to objects just deleted, so both are reset before
    // anything can use them.
    selectedObject = nullptr;
    container = this;
    if (!scrollClip && GUIMenuHasText(scrollClipName.CStr()) && g_gameGUIThing) {
        GUIDrawObject* found = g_gameGUIThing->FindDrawObject(scrollClipName.CStr());
        scrollClip = found && found->IsClip() ? static_cast<GUIClip*>(found) : nullptr;
    }
    if (scrollClip) {
        if (auto* copy = static_cast<GUIDrawObject*>(GUIParser::CloneObject(scrollClip))) {
            // The copy is named after both the scroll clip and the menu, so that copies made by
            // different menus can be told apart.
            InlineFixedString<256> copyName;
            copyName.Set(scrollClip->name.CStr());
            copyName.Append("_");
            copyName.Append(name.CStr());
            copy->name.SetCStr(copyName.CStr());
            InsertAfter(copy, nullptr);
            // When the copy has a "MenuEntry" descendant the entries go into it and therefore move
            // along with the scroll clip; otherwise they are placed directly in the menu.
            if (GUIDrawObject* inner = copy->FindDescendant("MenuEntry"); inner && inner != copy)
                container = inner;
        }
    }

    int32_t count = IsDynamic() ? (visibleAfter == -1 ? GetEntryCount()
                                                      : GetSelection(0, true) + visibleAfter + 1)
                                : instances.GetCount();
    ResetScroll();
    int32_t i = IsWindowed() ? GetSelection(0, true) - visibleBefore : 0;
    float p[3] = {entryOffset[0] * float(defaultEntry), entryOffset[1] * float(defaultEntry),
                  entryOffset[2] * float(defaultEntry)};
    const int32_t records = instances.GetCount();
    int32_t k = 1;
    ISerialise* recordLink = instances.Head();
    for (int32_t made = 0; recordLink && made < count;) {
        auto* record = dynamic_cast<GUIMenuEntry*>(recordLink);
        // A static menu goes on to the next record each round. A dynamic one stays on the first
        // record that passes the filter and clones it again and again until the count is reached.
        if (!IsDynamic())
            recordLink = recordLink->Next();
        if (!record || !GUI_MasksPassFilter(record->localisation)) {
            if (IsDynamic())
                recordLink = recordLink->Next();
            continue;
        }
        // Counted before the clip is resolved, so a dynamic menu whose clip cannot be found still
        // reaches the count and leaves the loop.
        ++made;
        GUIDrawObject* source = record->ResolveClip();
        if (!source)
            continue;
        auto* object = static_cast<GUIDrawObject*>(GUIParser::CloneObject(source));
        if (!object)
            continue;
        // Game code finds an entry's object by the record's name.
        if (GUIMenuHasText(record->name.CStr()))
            object->name.SetCStr(record->name.CStr());
        object->SetVisibilityOverride(IsValidIndex(i) ? 1 : 0);
        if (IsRadial()) {
            // Spreads the records evenly over a circle; the second sine, a quarter turn ahead, is
            // the cosine. With four records, entry 0 is at the top and entry 1 at the right.
            const float theta = 360.0f / float(records) * float(i) * 3.14159265f / 180.0f;
            object->AddPosition(radialRadius * std::sin(theta),
                                radialRadius * std::sin(theta + 3.14159265f / 2.0f), 0.0f);
        } else {
            // The extra offset goes into the running position, so it shifts the following entries
            // too; its x part lasts until the next line starts.
            for (int32_t a = 0; a < 3; ++a)
                p[a] += record->additionalOffset[a];
            object->AddPosition(p[0], p[1], p[2]);
        }
        if (IsDynamic()) {
            FillDynamicEntry(object, i);
        } else {
            InlineFixedString<256> text;
            record->GetDisplayText(&text);
            GUI_SetText(object->FindDescendant("Text"), text.CStr());
            for (int32_t b = 0; b < 2; ++b)
                if (GUIPanel* image = GUIMenuImage(object, b))
                    if (record->bitmaps[b])
                        image->SetBitmap(record->bitmaps[b]);
        }
        if (!IsRadial()) {
            // k counts from 1: with three entries per line the first two step right, and after the
            // third x returns to 0 and y drops by one line.
            if (k % entriesPerLine != 0) {
                p[0] += entryOffset[0];
            } else {
                p[0] = 0.0f;
                p[1] -= entryOffset[1];
            }
        }
        container->InsertAfter(object, nullptr);
        // Must be set before SetDisabled, which looks for the "MenuDisabled" clip in this object.
        record->entryObject = object;
        if (record->IsDisabled())
            record->SetDisabled(true);
        // The events given to the record are added to those the cloned clip brings itself.
        ISerialiseList* events = object->GetTimeEvents();
        if (events && record->timeEvents.GetCount())
            for (ISerialise* e = record->timeEvents.Head(); e; e = e->Next())
                if (ISerialise* clone = GUIParser::CloneObject(e))
                    events->InsertAfter(clone, nullptr);
        ++i;
        ++k;
    }
    // Waits until the positions of all entries are final.
    ApplyClipBand(entryOffset[1]);
    FireOwnTimeEvents(kGUIEventAboutToPlay, nullptr);
    (void)data;
}

void GUIMenu::FireOwnTimeEvents(int32_t eventId, const ISerialise* nameSource) {
    // A menu's time events are performed by the clip it lies in.
    for (ISerialise* e = timeEvents.Head(); e; e = e->Next()) {
        auto* event = static_cast<GUISerialiseEvent*>(e);
        // Events tied to a frame are left out here; a frame of -1 marks those that wait for a
        // trigger.
        if (event->IsDisabled() || event->triggerEvent != eventId || event->frame != -1.0f)
            continue;
        // An event that names a trigger fires just when the source bears that name, so calls
        // without a source pass it over.
        const char* wanted = event->triggerEventName.CStr();
        if (wanted && wanted[0] && (!nameSource || !nameSource->name.EqualsCStr(wanted)))
            continue;
        if (GUIClip* clip = FindEnclosingClip())
            clip->FireTimeEvent(event);
    }
}

// Gives the menu's own time events a chance first, then those of the entry object pad 0 has
// selected, if that is a clip.
void GUIMenu::ForwardEvent(int32_t eventId, EventData* data) {
    FireOwnTimeEvents(eventId, nullptr);
    GUIDrawObject* object = GetEntryObject(-1);
    if (object && object->IsClip()) {
        auto* clip = static_cast<GUIClip*>(object);
        clip->FireTriggeredTimeEvents(eventId, -1.0f, nullptr);
    }
    (void)data;
}

// Changes the value behind pad 0's selected entry and refreshes its text. Up and right increase,
// down and left decrease, each pair just when the entry's flag allows it. HandleEvent goes on to
// the move afterwards; in a single column without HorizWrap a sideways press then moves nothing,
// as s % 1 is 0.
bool GUIMenu::ChangeValue(int32_t eventId) {
    GUIMenuEntry* e = GetEntry(-1);
    if (!e || !e->entryData)
        return false;
    bool changed = false;
    if (e->entryFlags & kGUIMenuEntryUpDownDataChange) {
        if (eventId == kGUIEventInputUp)
            changed = e->entryData->Increase();
        else if (eventId == kGUIEventInputDown)
            changed = e->entryData->Decrease();
    }
    if (e->entryFlags & kGUIMenuEntryLeftRightDataChange) {
        if (eventId == kGUIEventInputLeft)
            changed = e->entryData->Decrease();
        else if (eventId == kGUIEventInputRight)
            changed = e->entryData->Increase();
    }
    if (changed && e->entryObject) {
        InlineFixedString<256> text;
        e->GetDisplayText(&text);
        GUI_SetText(e->entryObject->FindDescendant("Text"), text.CStr());
    }
    return changed;
}

void GUIMenu::MoveUp() {
    const int32_t p = currentPlayer;
    const int32_t s = GetSelection(p, true);
    const int32_t L = entriesPerLine;
    // With two entries per line and the window starting at 0, entries 0 and 1 have no line above
    // them and the press is ignored.
    if (!(s >= WindowStart() + L || IsRadial()) || InputState() == kGUIInputDisabled)
        return;
    DeselectCurrent(p);
    // Judged by the old selection, while MoveDown judges by the new one. With scrollAfter 3 the
    // step from 2 to 3 scrolls one way and the step from 3 to 2 scrolls back, so both cancel out.
    if (s >= scrollAfter && scrollAfter > 0)
        PlayScrollClips("MenuScroll", "menuEntryStartDown");
    if (IsRadial()) {
        RadialStep(p, 2);
    } else {
        // Goes up in whole lines, staying in the same column, and passes over entries that cannot
        // be selected.
        for (int32_t t = s - L; t >= 0; t -= L) {
            if (!EntrySelectable(t))
                continue;
            SetSelection(p, t, true);
            if (IsWindowed())
                scroll -= (s - t) / L * L, selections[p] += (s - t) / L * L;
            break;
        }
    }
    // Also needed when no selectable entry was found: it gives the unchanged selection back the
    // highlight removed above.
    SetEntrySelected(true, -1, p);
    GUI_QueueMenuSound(kGUIMenuSoundMove);
    ShiftWindow();
}

void GUIMenu::MoveDown() {
    const int32_t p = currentPlayer;
    const int32_t s = GetSelection(p, true);
    const int32_t L = entriesPerLine;
    if (!(s < WindowEnd() - L || IsRadial()) || InputState() == kGUIInputDisabled)
        return;
    DeselectCurrent(p);
    if (IsRadial()) {
        RadialStep(p, 3);
    } else {
        // A dynamic menu may have more entries than objects, so its end comes from the count
        // function.
        const int32_t count = IsDynamic() ? GetEntryCount() : GetEntryObjectCount();
        for (int32_t t = s + L; t < count; t += L) {
            if (!EntrySelectable(t))
                continue;
            SetSelection(p, t, true);
            if (IsWindowed())
                scroll += (t - s) / L * L, selections[p] -= (t - s) / L * L;
            break;
        }
    }
    SetEntrySelected(true, -1, p);
    // Checked after the selection moved, the counterpart of the test in MoveUp.
    if (scrollAfter > 0 && GetSelection(p, true) >= scrollAfter)
        PlayScrollClips("MenuScroll", "menuEntryStartUp");
    GUI_QueueMenuSound(kGUIMenuSoundMove);
    ShiftWindow();
}

// Moves within the current line. Without HorizWrap a press at the line's end, or to the right of
// the last entry, returns before any highlight, clip or sound is touched.
void GUIMenu::MoveSideways(bool right) {
    const int32_t p = currentPlayer;
    const int32_t s = GetSelection(p, true);
    const int32_t L = entriesPerLine;
    const int32_t n = GetEntryObjectCount();
    const bool wrap = (menuFlags & kGUIMenuHorizWrap) != 0;
    if (!right && !wrap && s % L == 0)
        return;
    if (right && !wrap && (s % L == L - 1 || s >= n - 1))
        return;
    // Stricter than the vertical moves: the input state must be enabled, so a press is dropped
    // while a scroll has it queued.
    if (!(L > 1 || IsRadial()) || InputState() != kGUIInputEnabled)
        return;
    DeselectCurrent(p);
    PlayScrollClips("MenuScrollHoriz", right ? "menuEntryStartLeft" : "menuEntryStartRight");
    if (IsRadial()) {
        RadialStep(p, right ? 0 : 1);
    } else if (n > 0) {
        int32_t t = s;
        // Walks round the line until a selectable entry turns up or the walk is back at its start;
        // the guard bounds it by the number of objects.
        for (int32_t guard = 0; guard <= n; ++guard) {
            if (right) {
                if (t % L == L - 1)
                    t -= L - 1;
                else if (t >= n - 1)
                    t = (n - 1) / L * L;
                else
                    ++t;
            } else {
                if (t % L == 0) {
                    t += L - 1;
                    // The other way round: left from 6 first gives 8, which does not exist, and is
                    // held to 7.
                    if (t > n - 1)
                        t = n - 1;
                } else {
                    --t;
                }
            }
            if (t == s)
                break;
            if (EntrySelectable(t)) {
                SetSelection(p, t, true);
                break;
            }
        }
    }
    SetEntrySelected(true, -1, p);
    GUI_QueueMenuSound(kGUIMenuSoundMove);
}

// Tries both neighbours on the circle and takes the first that lies in the pressed direction: 0
// right, 1 left, 2 up, 3 down. False leaves the selection unchanged.
bool GUIMenu::RadialStep(int32_t pad, int32_t direction) {
    const int32_t n = GetEntryObjectCount();
    const int32_t s = GetSelection(pad, false);
    const GUIDrawObject* from = GetEntryObject(s);
    if (!from || n < 2)
        return false;
    for (int32_t way : {1, -1}) {
        // Adding n keeps the remainder from going negative: from slot 0 of 4 the step back gives
        // 3.
        const int32_t t = (s + way + n) % n;
        const GUIDrawObject* to = GetEntryObject(t);
        if (!to)
            continue;
        // With four entries the one at the top has its next neighbour at the right, so a press to
        // the right finds a positive dx and takes it.
        const float dx = to->position[0] - from->position[0];
        const float dy = to->position[1] - from->position[1];
        const bool points = direction == 0   ? dx > kGUIMenuRadialStep
                            : direction == 1 ? dx < -kGUIMenuRadialStep
                            : direction == 2 ? dy > kGUIMenuRadialStep
                                             : dy < -kGUIMenuRadialStep;
        if (points) {
            SetSelection(pad, t, false);
            return true;
        }
    }
    return false;
}

// A disabled entry, or one without a next screen, opens nothing, yet its sound and the forwarded
// event still take place.
void GUIMenu::Select(EventData* data) {
    GUIMenuEntry* e = GetEntry(-1);
    if (e && !e->IsDisabled() && GUIMenuHasText(e->nextScreen.CStr())) {
        GUIPage* page = FindEnclosingPage();
        // A page waiting in a pause is told its next screen and resumed; in other cases the next
        // page is played directly.
        if (page && page->playState == kGUIClipPaused) {
            page->SetNextScreen(e->nextScreen.CStr());
            GUI_Resume(page, 0.0f);
        } else if (g_gameGUIThing) {
            if (GUIPage* next = g_gameGUIThing->FindPage(e->nextScreen.CStr()))
                g_gameGUIThing->engine.PlayPage(next, 1, kGUIResetAll, 0);
        }
    }
    if (e && (e->entryFlags & kGUIMenuEntryPlaySelectSound))
        GUI_QueueMenuSound(kGUIMenuSoundSelect);
    ForwardEvent(kGUIEventInputA, data);
}

// Sets the look of all objects, including the unselected ones. With multiPlayerPads an object is
// shown selected when at least one active pad stands on it.
void GUIMenu::ShowSelections(bool multiPlayerPads) {
    const int32_t n = GetEntryObjectCount();
    for (int32_t i = 0; i < n; ++i) {
        bool on = selections[0] == i;
        if (multiPlayerPads) {
            on = false;
            for (int32_t p = 0; p < kGUIMenuPads; ++p)
                on = on || (g_guiMenu.activePads[p] && selections[p] == i);
        }
        SetEntrySelected(on, i, 0);
    }
}

// Brings the number of objects in line with the wanted count, then fills each of them anew, so
// that changes in the game's data show up.
void GUIMenu::LiveUpdate() {
    GUIDrawObject* c = container ? container : this;
    const int32_t wanted = IsWindowed() ? visibleBefore + visibleAfter + 1 : GetEntryCount();
    while (c->objects.GetCount() < wanted) {
        // The first object serves as the pattern; an empty container falls back to the clip of the
        // template record. With neither there is nothing to clone and the loop ends.
        GUIDrawObject* source = static_cast<GUIDrawObject*>(c->objects.Head());
        if (!source)
            if (GUIMenuEntry* first = GetEntry(0))
                source = first->ResolveClip();
        auto* object =
            source ? static_cast<GUIDrawObject*>(GUIParser::CloneObject(source)) : nullptr;
        if (!object)
            break;
        AppendEntryObject(object);
        if (!selectedObject) {
            SetSelection(0, 0, false);
            SetEntrySelected(true, -1, 0);
        }
    }
    while (c->objects.GetCount() > wanted && c->objects.GetCount() > 0) {
        // The highest slot left after one removal: with five objects it is 3, so a selection on
        // slot 4 moves to 3 before the object goes.
        const int32_t last = c->objects.GetCount() - 2;
        if (selections[0] > last && last >= 0) {
            SetEntrySelected(false, -1, 0);
            selections[0] = last;
            SetEntrySelected(true, -1, 0);
        }
        auto* front = static_cast<GUIDrawObject*>(c->objects.Head());
        // Cleared before the delete so that the pointer is not left dangling; the next growth then
        // selects slot 0 again.
        if (front == selectedObject)
            selectedObject = nullptr;
        c->RemoveChild(front);
        delete front;
    }
    int32_t index = WindowStart();
    for (ISerialise* i = c->objects.Head(); i; i = i->Next())
        FillDynamicEntry(static_cast<GUIDrawObject*>(i), index++);
    RefreshEntryTexts();
}

bool GUIMenu::HandleEvent(int32_t eventId, EventData* data) {
    if (IsMultiPlayer()) {
        // An input event decides which pad is acting, and currentPlayer keeps that pad for the
        // events that follow. While it names an inactive pad the menu drops the event.
        if (eventId >= kGUIEventInputUp && eventId <= kGUIEventInputY)
            if (auto* input = dynamic_cast<EventInputData*>(data))
                currentPlayer = input->value >= 0 && input->value < kGUIMenuPads ? input->value : 0;
        if (!g_guiMenu.activePads[currentPlayer])
            return false;
    }
    // The base class comes first and may end the handling by returning false.
    if (!GUIDrawObject::HandleEvent(eventId, data))
        return false;
    const bool focused = GUI_GetInputFocus() == this;
    switch (eventId) {
        case kGUIEventTimelinePause: {
            const bool up = GUIMenuPausedAt(data, "menuEntryFullUp") != nullptr;
            GUIClip* clip = GUIMenuPausedAt(data, up ? "menuEntryFullUp" : "menuEntryFullDown");
            // Pauses of other clips, or of another menu's scroll clip, are left to others by
            // returning true.
            if (!clip || clip != GUIMenuFindClip(this, "MenuScroll") || clip == nullptr)
                return true;
            SetRequestedInputState(kGUIInputEnabled);
            // The animation has shown one line of scrolling. The clip is now rewound and paused,
            // and the line is added to its position for good, so the picture stays put and the
            // next scroll can start from the same label.
            clip->GoToTimeEvent(up ? "menuEntryStartUp" : "menuEntryStartDown");
            GUI_Pause(clip, false, 1, 0.0f);
            clip->AddPosition(0.0f, up ? entryOffset[1] : -entryOffset[1], 0.0f);
            ApplyClipBand(entryOffset[1]);
            return false;
        }
        case kGUIEventInit:
        case kGUIEventReset:
            // Before the selections, because SetSelection takes scroll off the entry index. A
            // startEntry of 0 falls back to defaultEntry.
            ResetScroll();
            for (int32_t p = 0; p < kGUIMenuPads; ++p)
                SetSelection(p, startEntry != 0 ? startEntry : defaultEntry, true);
            FireOwnTimeEvents(eventId, nullptr);
            break;
        case kGUIEventTime:
            if (IsDynamic() && (menuFlags & kGUIMenuDynamicLiveUpdate))
                LiveUpdate();
            break;
        case kGUIEventAboutToPlay:
            Build(data);
            break;
        case kGUIEventPlay:
            if (IsActive()) {
                ShowSelections(IsMultiPlayer());
                FireOwnTimeEvents(eventId, nullptr);
            }
            break;
        case kGUIEventInputUp:
        case kGUIEventInputDown:
        case kGUIEventInputLeft:
        case kGUIEventInputRight:
            ChangeValue(eventId);
            ForwardEvent(eventId, data);
            // Value changes and forwarded events also work without the focus; moving the selection
            // needs it.
            if (!focused)
                break;
            if (eventId == kGUIEventInputUp)
                MoveUp();
            else if (eventId == kGUIEventInputDown)
                MoveDown();
            else
                MoveSideways(eventId == kGUIEventInputRight);
            break;
        case kGUIEventInputSelect:
        case kGUIEventInputStart:
        case kGUIEventInputX:
        case kGUIEventInputY:
            ForwardEvent(eventId, data);
            break;
        case kGUIEventInputA:
            Select(data);
            break;
        case kGUIEventInputB:
            if (menuFlags & kGUIMenuPlayBackSound)
                GUI_QueueMenuSound(kGUIMenuSoundBack);
            ForwardEvent(eventId, data);
            break;
        case kGUIEventTimelineLabel: {
            auto* timeline = dynamic_cast<TimelineEventData*>(data);
            // Passes the label's event as the source, so events that name this label as their
            // trigger can fire.
            FireOwnTimeEvents(eventId, timeline ? timeline->event : nullptr);
            break;
        }
        case kGUIEventGainedInputFocus:
            if (IsActive())
                for (int32_t p = 0; p < kGUIMenuPads; ++p)
                    if (g_guiMenu.activePads[p])
                        SetEntrySelected(true, -1, p);
            FireOwnTimeEvents(eventId, nullptr);
            break;
        // Just a menu with PlayOnlyWithFocus loses its highlight along with the focus; others go
        // on showing their selection.
        case kGUIEventLostInputFocus:
            if (menuFlags & kGUIMenuPlayOnlyWithFocus)
                SetEntrySelected(false, -1, 0);
            FireOwnTimeEvents(eventId, nullptr);
            break;
        default:
            break;
    }
    return true;
}

// Plays what was queued since the last call. A sound is one bit, so queueing it several times
// plays it once.
void GUI_PlayMenuSounds() {
    const uint32_t queued = g_guiMenu.queuedSounds;
    // Emptied before the checks, so sounds queued while there is no sound interface are dropped
    // instead of being played late.
    g_guiMenu.queuedSounds = 0;
    if (!queued || !g_soundInterface)
        return;
    GUIMenuLookUpSounds();
    for (int32_t i = 0; i < 4; ++i)
        if ((queued & (1u << i)) && g_guiMenu.soundIds[i] >= 0)
            g_soundInterface->PlaySample(g_guiMenu.soundIds[i], nullptr, nullptr, 1.0f, 1.0f, -1,
                                         0);
}

// Must repeat the initial values of g_guiMenu above; resetting the ids to -1 makes the samples be
// looked up again.
void GUIMenuResetForTests() { g_guiMenu = {{1, 0, 0, 0}, {-1, -1, -1, -1}, 0}; }
