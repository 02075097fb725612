// The customiser editor: in a customising level every custom character a
// player controls stands in the middle of a ring of menu items (the menu
// slot table) that turns around it. The player turns the ring to a slot,
// steps through the parts, weapons and the random choice, renames the
// character with a letter dial or types a ten-letter character code. Every
// change goes to the character's model at once and to the editor's working
// copy of the custom character record; Customiser_CommitAll writes the
// working copies back to the saved game's records.
//
// Editors come from the framework pool, one per custom character; the
// character points back at its editor through customiserEditor.
#pragma once

#include "davade/qomath/qotypes.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "game/characters/Customiser.h"
#include "game/characters/CustomiserDials.h"

#include <cstdint>

struct GameObject;

// Editor modes.
enum : int32_t {
    kCustomiserModeIdle = 0,
    kCustomiserModeRing = 1,
    kCustomiserModeWalkedOff = 2,
    kCustomiserModeRename = 3,
    kCustomiserModeCode = 4,
};

// Editor flags bits.
enum : uint32_t {
    kCustomiserWalkedAway = 0x1,    // the character has left the ring centre
    kCustomiserCentrePlaced = 0x2,  // the ring centre is placed
};

// The fades, each 0 to 1.
enum : int32_t {
    kCustomiserFadeMarker,
    kCustomiserFadeRing,
    kCustomiserFadeName,
    kCustomiserFadeCode,
    kCustomiserFades
};

// charFlags bits that hold a character in place while it is edited.
constexpr uint32_t kCustomiserHoldFlags = 0x420;

// Sound effects of the editor.
enum : int32_t {
    kCustomiserSfxSwapDone = 51,
    kCustomiserSfxSwapRefused = 52,
    kCustomiserSfxStep = 68,
    kCustomiserSfxConfirm = 69,
    kCustomiserSfxClose = 70,
};

// Game texts: the default name's word, the dials' headings.
constexpr int32_t kCustomiserTextDefaultName = 16;
constexpr int32_t kCustomiserTextNameHeading = 122;
constexpr int32_t kCustomiserTextCodeHeading = 123;

// HUD prompt ids: the ring's and the dials'.
constexpr int32_t kCustomiserRingPrompts[3] = {118, 119, 25};
constexpr int32_t kCustomiserDialPrompts[3] = {29, 120, 121};

constexpr float kCustomiserWalkAwayDistance = 0.2f;
constexpr float kCustomiserFadeRate = 500.0f;     // per second
constexpr int32_t kCustomiserTurnRate = 400;      // 16-bit angle units per second
constexpr float kCustomiserPullRate = 250.0f;     // fraction of the distance per second
constexpr float kCustomiserRepelRing = 0.35f;     // the push radius with the ring open
constexpr float kCustomiserRepelOther = 0.2f;     // and otherwise
constexpr float kCustomiserRepelStrength = 2.5f;  // the push's strength
constexpr float kCustomiserLabelScale = 0.9f;
constexpr float kCustomiserDialSpacing = 0.05f;

class CustomiserEditor {
public:
    FRAMEWORK_CLASS_ALLOCATION(CustomiserEditor, g_frameworkPool)

    CustomCharacterRecord* record = nullptr;  // the saved game's record
    CustomCharacterRecord working = {};       // edited live
    int32_t mode = kCustomiserModeIdle;
    uint32_t flags = 0;
    float modeTime = 0.0f;  // seconds since the last mode change
    GameObject* character = nullptr;
    CustomiserItemRing ring = {};
    CustomiserTextDial nameDial = {};  // over working.name
    CustomiserTextDial codeDial = {};  // over code
    char code[kCustomiserCodeLength + 1] = {};
    float fades[kCustomiserFades] = {};
    QoVec ringCentre = {};

    // Starts editing the character on the record: the ring and dials reset,
    // the record applied to the model with locked parts replaced, the model
    // refreshed, the record copied to the working copy, the character pointed
    // at the editor and held in place, the "Random" item selected, an unnamed
    // character named "%s %c" (game text 16 and the letter of its custom
    // number), the model's parts stored and the code rebuilt. Nothing for a
    // null character or record.
    void Begin(GameObject* ch, CustomCharacterRecord* customRecord);
    // One frame of dt seconds. Nothing once the character no longer points
    // at this editor (ended, or the record reset for another character).
    void Update(float dt);
    // The marker, the ring's items and labels and the dials, each while its
    // fade shows.
    void Draw() const;
    // Changes mode (0 to 4; others are ignored): leaving mode 2 holds the
    // character again, entering it frees it; entering mode 4 rebuilds the
    // code. The mode time restarts.
    void SetMode(int32_t newMode);

    // Part changes: each goes to the model and the working copy and the code
    // is rebuilt.
    void SetMaterial(int32_t slot, const char* part);
    void SetAccessory(int32_t kind, const char* part);
    void StepMaterial(int32_t index, int32_t direction);
    void StepAccessory(int32_t index, int32_t direction);
    // With a step: from the held weapon by step (wrapping over the 21
    // entries), then one at a time in the step's direction to the next
    // available weapon. Without (0): weapon `start` (clamped to 0..20) when
    // available, else none (20).
    void SetWeapon(int32_t start, int32_t step);
    void Randomise();
    // The code from the working copy: one letter per menu slot 0 to 9.
    void BuildCode();
    // Applies the code's letters (the hat or the hair only when the cursor
    // is on its letter); parts of locked owners are left.
    void ApplyCode(int32_t cursor);
    void StoreParts();
    void CheckLocks();
    // Unhooks the character and frees it (its yaw stays); a character that
    // another editor has taken over is left as it is.
    void End();

    // The weapon the editor gave the character: its table position, 20 none.
    int32_t HeldWeapon() const;

private:
    void Hold();
    void Free();
    void ApplyMaterial(int32_t slot, const char* part, int32_t depth);
    void ApplyAccessory(int32_t kind, const char* part);
    void StoreSlot(int32_t menuSlot, const char* part);
    void ActOnSelected(int32_t action);
    void Swap();
    void Settle(float dt);
};

// The editor a character points at; null none.
CustomiserEditor* Customiser_EditorOf(const GameObject* character);
// With levelStart set, builds the part pools (those not built). Then gives
// every player-table character whose type has a custom number (clamped to
// 1..18) and no editor yet an editor on that record. Characters left without
// one when the framework pool is full stay as they are. Editors whose
// character no longer points at them are ended and given back first, so they
// do not count toward the 32.
void Customiser_StartEditors(int32_t levelStart);
// Every editor's working copy into its record.
void Customiser_CommitAll();
// Ends every editor and gives it back to the framework pool. Editors read
// their characters, so the level release calls this before its characters
// are reset or freed.
void Customiser_FreeEditors();
// The editors made so far (up to 32), in order; the count in *count.
CustomiserEditor* const* Customiser_Editors(int32_t* count);

void CustomiserEditorResetForTests();
