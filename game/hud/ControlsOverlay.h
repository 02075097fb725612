// The controller set-up overlay: drawn over the options menu or the pause
// screen, it shows for one or two players the input device each uses and
// the key or button bound to every game button, and lets a player choose
// another device, rebind a button, change the device's sensitivity, reset
// the bindings and share the keyboard, then accept or cancel. A read-only
// form shows the controls with an OK row alone.
//
// Devices are the controller manager's ids (davade/pc/qoinputbind.h): 0-9
// pads, 10-13 keyboard-kind devices, -1 none. The callers run
// Controls_Process every frame and act on its result; the game's overlay
// pass calls Controls_Draw, which draws nothing while the overlay is shut.
#pragma once

#include <cstdint>

struct QoQFnt;
struct QoMaterial;
struct QoPad;

// Colours: red in the low byte, then green, blue and alpha (0-128, 128
// opaque) in the high byte.
constexpr int32_t kControlsPaletteColours = 19;
extern const uint32_t kControlsDefaultPalette[kControlsPaletteColours];
// The palette in use (the default one until the configuration gives one).
extern const uint32_t* ControlsPalette;

// Row kinds, flags and command codes (a command row's text slot).
enum : uint8_t {
    kControlsRowBinding = 0,
    kControlsRowSensitivity = 2,
    kControlsRowCommand = 4,
    kControlsRowEnd = 255,
};
enum : uint8_t {
    kControlsRowDirectionMask = 0x07,
    kControlsRowNoKeyboard = 0x08,
    kControlsRowLocked = 0x10,
    kControlsRowHiddenP1 = 0x20,
    kControlsRowHiddenP2 = 0x40,
    kControlsRowDisabled = 0x80,
};
enum : uint8_t {
    kControlsCmdAccept = 0,
    kControlsCmdCancel = 1,
    kControlsCmdChooseDevice = 3,
    kControlsCmdReset = '(',
    kControlsCmdShare = '+',
};

struct ControlsRow {
    uint8_t kind;
    uint8_t button;
    uint8_t text;
    uint8_t flags;
    float highlight;
};
static_assert(sizeof(ControlsRow) == 8);

struct ControlsPage {
    int32_t rowCount;
    int32_t cursor;
    ControlsRow* rows;
};

constexpr int32_t kControlsTextSlots = 45;
extern const int32_t kControlsTextIds[kControlsTextSlots];
constexpr int32_t kControlsDefaultRows = 24;
constexpr int32_t kControlsMessageSlots = 12;
constexpr int32_t kControlsMessageText = 256;

struct ControlsMessage {
    char text[kControlsMessageText];
    float fade;
    float x, y;
    int32_t spare;
    float xSize, ySize;
    float wrapWidth;  // 0 none
    uint32_t colour;
    int32_t key;  // 0 free
    uint8_t justify;
    uint8_t posted;
};

using ControlsBackgroundFn = void (*)(void*, void*, float fade);
using ControlsSoundFn = void (*)(int32_t code);

// Sound codes.
enum : int32_t {
    kControlsSoundBack = 0,
    kControlsSoundConfirm = 1,
    kControlsSoundSelect = 2,
    kControlsSoundMove = 3,
    kControlsSoundPadStep = 4,
    kControlsSoundKeyStep = 5,
    kControlsSoundRefused = 6,
};

struct ControlsConfig {
    QoQFnt* font;
    ControlsBackgroundFn background;
    ControlsPage* pages;  // null: the default page
    int32_t pageCount;
    ControlsSoundFn sound;
    uint8_t inputSetup[4];
    const uint32_t* palette;  // null keeps the current one
};

// Modes and sub-modes.
enum : int32_t {
    kControlsClosed = 0,
    kControlsOpening = 1,
    kControlsOpen = 2,
    kControlsClosing = 3,
    kControlsCloseRequest = 4,
};
enum : int32_t {
    kControlsBrowse = 0,
    kControlsWaitKey = 1,
    kControlsWaitDevice = 2,
    kControlsAdjustPad = 3,
    kControlsAdjustKeyboard = 4,
};
// Results.
enum : int32_t {
    kControlsCancelled = 2,
    kControlsAccepted = 3,
};

struct ControlsOverlayState {
    int32_t result;
    uint8_t playerCount;
    uint8_t readOnly;
    uint8_t open;
    uint8_t configured;
    float shownFade;
    float pulse;
    float fade;
    int32_t mode;
    int16_t pageCount;
    int16_t page;
    int32_t subMode;
    int32_t settle;
    int32_t settleReload;
    float textSizeX, textSizeY;
    int8_t player;
    int8_t promptPlayer;
    int16_t devices[4];
    int16_t savedDevices[4];
    int16_t committedDevices[4];
    int32_t checksum;
    uint8_t unbound;
    ControlsBackgroundFn background;
    float sensitivity[4];
    float savedSensitivity[4];
    float keyboardValue;
    float savedKeyboardValue;
    QoQFnt* font;
    ControlsPage* pages;
    ControlsMessage messages[kControlsMessageSlots];
    float frameTime;
    QoMaterial* material;
    ControlsSoundFn sound;
    // Menu input: the repeated values, the held values and their delays,
    // and the pulse angle.
    uint32_t repeated[2];
    uint32_t held[2];
    float repeatDelay[2];
    int32_t pulseAngle;
    const char* texts[kControlsTextSlots];
};
extern ControlsOverlayState ControlsOverlay;

// The default page's rows (the end row last).
extern ControlsRow Controls_DefaultRows[kControlsDefaultRows + 1];

// Set-up and life.
void Controls_Setup(const ControlsConfig* config, uintptr_t* cursor, uintptr_t* end);
// The LoadPermData form: the game's font, background, pages, sound and the
// four input set-up bytes.
void Controls_Setup(uint8_t key1, uint8_t key2, uint8_t flag1, uint8_t flag2);
void Controls_Configure(const ControlsConfig* config);
void Controls_Open(int32_t players, int32_t player, int32_t deviceHint, int32_t readOnly);
// 0 closed, 1 open, 4 after a close request, 2 or 3 on the frame the overlay
// finishes closing cancelled or accepted.
int32_t Controls_Process(const QoPad* pad1, const QoPad* pad2, float frameTime);
// Shut at once (the game's unpause): closed, and the input layer out of its
// editing mode.
void Controls_Close();
int32_t Controls_IsOpen();
float Controls_GetFade();
int32_t Controls_GetPlayerDevice(int32_t index);
// 0 for a keyboard-kind device and the buttons 4 to 11, else 1.
int Controls_ActionAllowed(int32_t device, int32_t button);
void Controls_DefaultSound(int32_t code);
int32_t Controls_Checksum();
void Controls_RefreshRows();

// Drawing.
uint32_t Colour_Scale(float brightness, float opacity, uint32_t colour);
uint32_t Colour_ScaleAlpha(float opacity, uint32_t colour);
void Controls_DrawBar(float x, float y, float depth, float w, float h, float brightness,
                      float opacity, float value);
void Controls_DrawMeter(float x, float y, float depth, float w, float h, float brightness,
                        float step, int32_t segments);
void Controls_FitFontScale(const QoQFnt* font, float xSize, float ySize, float* xScale,
                           float* yScale);
float Controls_PrintText(const char* text, float x, float y, float depth, int32_t justify,
                         float xSize, float ySize, uint32_t colour, int32_t lines, float maxWidth);
void Controls_PostMessage(const char* text, float x, float y, int32_t spare, int32_t justify,
                          float xSize, float ySize, uint32_t colour, float brightness,
                          float wrapWidth, int32_t key);
int32_t Text_Hash(const char* text);
void Controls_DrawMessages(float frameTime);
int32_t Controls_CountVisibleRows(const ControlsPage* page);
void Controls_Draw();

void ControlsOverlayResetForTests();
void ControlsOverlayDrawResetForTests();
