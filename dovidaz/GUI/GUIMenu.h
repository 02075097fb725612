// GUI menus: a draw object (type "Menu") whose entry records (type
// "MenuEntry", in its "instances") become entry objects, copies of each
// record's library clip named after the record, when the menu is about to
// play. The menu lays them
// out in a grid or a circle, shows the selection through each entry's
// "MenuEntry" clip, moves it on pad input (one selection per pad), scrolls
// long lists through a "MenuScroll" clip, fills dynamic menus from game
// callbacks, edits the numeric values bound to entries and opens an entry's
// next page on select. Menu sounds are queued and played once a frame by
// GUI_PlayMenuSounds.
//
// Selections are stored per pad relative to the scroll (the index of the
// entry shown in the first slot). Main thread only.
#pragma once

#include "dovidaz/GUI/GUIDrawInstance.h"
#include "dovidaz/GUI/GUIDrawObject.h"
#include "dovidaz/Support/Misc/DynamicString.h"
#include "dovidaz/Support/Misc/FixedString.h"

#include <cstdint>

class GUIBitmap;
class GUIClip;

constexpr int32_t kGUIMenuPads = 4;

// Menu flag bits.
enum : uint32_t {
    kGUIMenuDynamic = 1u << 0,            // "DynamicMenu"
    kGUIMenuDynamicLiveUpdate = 1u << 1,  // "DynamicMenuLiveUpdate"
    kGUIMenuMultiPlayer = 1u << 2,        // "AllowMultiPlayerInput"
    kGUIMenuRadial = 1u << 3,             // "RadialMenu"
    kGUIMenuPlayOnlyWithFocus = 1u << 4,  // "PlayOnlyWithFocus"
    kGUIMenuHorizWrap = 1u << 5,          // "HorizWrapMenu"
    kGUIMenuPlayBackSound = 1u << 7,      // "PlayBackSound"
};
// Menu entry flag bits.
enum : uint32_t {
    kGUIMenuEntryLeftRightDataChange = 1u << 0,
    kGUIMenuEntryUpDownDataChange = 1u << 1,
    kGUIMenuEntryDisabled = 1u << 2,
    kGUIMenuEntryPlaySelectSound = 1u << 3,
};
// Entry play modes ("PlayMode").
enum : int32_t {
    kGUIMenuPlaySelected = 0,
    kGUIMenuPingPongSelected = 1,
    kGUIMenuPingPongSelectedSnapDesel = 2,
    kGUIMenuUseLabelMarkers = 3,
};
// The queued menu sounds, bit by bit.
enum : uint32_t {
    kGUIMenuSoundSelect = 1u << 0,   // "MenuSelect"
    kGUIMenuSoundNoEntry = 1u << 1,  // "MenuNoEntry"
    kGUIMenuSoundMove = 1u << 2,     // "MenuMove"
    kGUIMenuSoundBack = 1u << 3,     // "MenuBack"
};

// A value an entry edits: an int (kind 0) or a float (kind 1) of game code,
// stepped between a minimum and a maximum, wrapping or clamped. Shared by
// the copies of its entry: each holder counts one use, the last releases it.
class GUIMenuEntryData {
public:
    GUI_POOL_ALLOCATION(GUIMenuEntryData, 4)

    enum : int32_t { kInt = 0, kFloat = 1 };
    enum : uint32_t { kWrap = 1u << 0, kShowValue = 1u << 1 };

    GUIMenuEntryData(void* value, float minimum, float maximum, float step, int32_t kind,
                     bool wrap);
    virtual ~GUIMenuEntryData() = default;
    GUIMenuEntryData(const GUIMenuEntryData&) = delete;
    GUIMenuEntryData& operator=(const GUIMenuEntryData&) = delete;

    // Appends the value: "%d" for ints, "%.2f" for floats.
    virtual void FormatValue(FixedString* inOut) const;
    // Adds (subtracts) the step; with wrap the value is brought back by
    // maximum + 1 while past the maximum (below the minimum), else clamped.
    // A span maximum + 1 of 0 or less cannot wrap: the value is clamped.
    // Ints are stepped as floats and truncated. Whether the value changed.
    bool Increase();
    bool Decrease();
    float Get() const;
    void Put(float v);

    void AddUse() { ++uses; }
    // One use less; the record goes with the last.
    void Release();

    int32_t kind;
    void* value;
    float minimum = 0.0f;
    float maximum = 100000.0f;
    float step = 1.0f;
    uint32_t dataFlags = 0;
    int32_t uses = 0;
};

// An entry record of a menu: the library clip its object copies ("Clip"),
// its label, next page, play mode, offset, images and model, and the value
// it edits.
class GUIMenuEntry : public GUIInstance, public GUILocalised, public SerialiseLocalised {
public:
    GUI_POOL_ALLOCATION(GUIMenuEntry, 4)

    GUIMenuEntry();
    explicit GUIMenuEntry(const GUIMenuEntry& source);
    GUIMenuEntry& operator=(const GUIMenuEntry&) = delete;
    // The entry data loses this holder's use; the bitmaps theirs.
    ~GUIMenuEntry() override;

    void CopyFrom(const ISerialise* other) override;
    void Serialise(ISerialiser* serialiser) override;
    // "timeevents".
    void SerialiseChildren(ParseNode* node) override;

    // Sets or clears "Disabled"; an entry object with a "MenuDisabled" clip
    // plays it to its finish (disabled) or back to its start.
    void SetDisabled(bool disabled);
    bool IsDisabled() const { return (entryFlags & kGUIMenuEntryDisabled) != 0; }
    void SetString(const char* text) { displayString.SetCStr(text); }
    // "String", then the formatted value when the entry has entry data.
    void GetDisplayText(FixedString* out) const;
    // The entry takes a use of the data (null: none); the old one is released.
    void SetEntryData(GUIMenuEntryData* data);
    // The library clip: the one bound (instanced), else the draw object
    // named by "Clip".
    GUIDrawObject* ResolveClip();

    LocalisationFilter localisation;  // "Language", "Platforms"
    ISerialiseList timeEvents{this};  // "timeevents"
    DynamicString displayString;      // "String"
    DynamicString nextScreen;         // "NextScreen"
    int32_t playMode = kGUIMenuPlaySelected;
    float additionalOffset[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    GUIDrawObject* entryObject = nullptr;
    GUIMenuEntryData* entryData = nullptr;
    uint32_t entryFlags = kGUIMenuEntryPlaySelectSound;
    DynamicString placeableName;  // "Placeable"
    InlineFixedString<256> bitmapNames[2];
    GUIBitmap* bitmaps[2] = {nullptr, nullptr};
};

class GUIMenu : public GUIDrawObject {
public:
    GUIMenu();
    // A menu equal to the source (CopyFrom), its selection at the start.
    explicit GUIMenu(const GUIMenu& source);
    GUIMenu& operator=(const GUIMenu&) = delete;
    // The object as a menu; null for null and for any other kind.
    static GUIMenu* From(GUIObject* object);

    void CopyFrom(const ISerialise* other) override;
    void Serialise(ISerialiser* serialiser) override;
    // The draw-object lists, then "timeevents".
    void SerialiseChildren(ParseNode* node) override;
    bool HandleEvent(int32_t eventId, EventData* data) override;
    // Switches the GUI's vertex cache off.
    void DrawSelf(const QoMtx* world, uint32_t* colour) override;

    bool IsDynamic() const { return (menuFlags & kGUIMenuDynamic) != 0; }
    bool IsRadial() const { return (menuFlags & kGUIMenuRadial) != 0; }
    bool IsMultiPlayer() const { return (menuFlags & kGUIMenuMultiPlayer) != 0; }
    // Dynamic: the count function's answer (1 without one); else the
    // number of entry records.
    int32_t GetEntryCount() const;
    bool IsValidIndex(int32_t index) const { return index >= 0 && index < GetEntryCount(); }
    // Dynamic with both visible counts set.
    bool IsWindowed() const;
    int32_t GetSelection(int32_t pad, bool withScroll) const;
    // Stores the index for the pad (minus the scroll when relative), then
    // holds the current player's selection inside the menu.
    void SetSelection(int32_t pad, int32_t index, bool relative);
    // Game code's way of moving the selection (show: deselect, move, select).
    void SelectEntry(int32_t entry, int32_t pad, bool show);
    void ResetScroll();
    // The index-th entry record passing the filter (-1: pad 0's selection
    // plus scroll); dynamic menus have their first record for every index.
    GUIMenuEntry* GetEntry(int32_t index) const;
    // The container's child at the index relative to the scroll (-1: pad
    // 0's selection).
    GUIDrawObject* GetEntryObject(int32_t index) const;
    GUIMenuEntry* FindEntry(const char* entryName) const;
    // Shows the entry selected or not (index -1: the pad's selection); snap
    // jumps its clip to the end at once.
    void SetEntrySelected(bool selected, int32_t index, int32_t pad, bool snap = false);
    void DeselectCurrent(int32_t pad);
    void SetPadActive(int32_t pad, bool active);
    void ScrollTo(int32_t index);
    void RewindScroll(float distance);
    void SetEntryDisabledByName(bool disabled, const char* entryName);
    void RefreshEntryTexts();
    // Whether the menu plays: not "PlayOnlyWithFocus", or holding the focus.
    bool IsActive() const;
    void FillDynamicEntry(GUIDrawObject* object, int32_t index);
    void AppendEntryObject(GUIDrawObject* object);
    void ShiftWindow();
    void ApplyClipBand(float lineHeight);
    // The number of entry objects.
    int32_t GetEntryObjectCount() const;

    ISerialiseList timeEvents{this};  // "timeevents"
    int32_t defaultEntry = 0;
    float entryOffset[4] = {0.0f, 0.03f, 0.0f, 1.0f};
    int32_t entriesPerLine = 1;
    uint32_t menuFlags = kGUIMenuHorizWrap | kGUIMenuPlayBackSound;
    float radialRadius = 0.0f;
    int32_t currentPlayer = 0;
    GUICallbackRef dynamicCountFunction;  // "GetDynamicEntryCountFunc"
    GUICallbackRef dynamicEntryFunction;  // "GetDynamicEntryFunc"
    int32_t visibleBefore = -1;
    int32_t visibleAfter = -1;
    int32_t scrollAfter = 0;
    int32_t scroll = 0;
    int32_t startEntry = 0;  // set by game code
    GUIDrawObject* selectedObject = nullptr;
    DynamicString scrollClipName;  // "ScrollClip"
    GUIClip* scrollClip = nullptr;
    GUIDrawObject* container = nullptr;
    float clipMinY = 0.0f, clipMaxY = 0.0f;
    uint8_t clipEnabled = 0;
    int32_t selections[kGUIMenuPads] = {};

private:
    void Build(EventData* data);
    void ShowSelections(bool multiPlayerPads);
    void FireOwnTimeEvents(int32_t eventId, const ISerialise* nameSource);
    void ForwardEvent(int32_t eventId, EventData* data);
    bool ChangeValue(int32_t eventId);
    void MoveUp();
    void MoveDown();
    void MoveSideways(bool right);
    bool RadialStep(int32_t pad, int32_t direction);
    void Select(EventData* data);
    void LiveUpdate();
    void PlayScrollClips(const char* clipName, const char* label);
    int32_t WindowStart() const;
    int32_t WindowEnd() const;
    bool EntrySelectable(int32_t index) const;
};

// The menus' shared state: which pads take part, the four sound ids (-1
// until found by name) and the sounds queued this frame.
struct GUIMenuGlobals {
    int32_t activePads[kGUIMenuPads];
    int32_t soundIds[4];
    uint32_t queuedSounds;
};
extern GUIMenuGlobals g_guiMenu;
// Queues a menu sound bit (game code may too).
inline void GUI_QueueMenuSound(uint32_t bit) { g_guiMenu.queuedSounds |= bit; }
// Each queued sound played at the listener (volume and pitch 1); the queue
// cleared. Once a frame.
void GUI_PlayMenuSounds();
void GUIMenuResetForTests();
