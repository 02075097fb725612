// The front-end wizard: the one object that owns the front end's 3-D scene,
// a wall of eight boxes (1 to 7 the story's hubs, 8 the creators) seen
// through a GUI camera that flies between 14 view positions read from the
// level spline "CamSpline", with the pages of "gui\frontend.gix" laid over
// it. The game thing runs FrontEnd_Enter when the front-end level is
// entered, FrontEnd_Update every frame there and FrontEnd_HidePages when
// another level is entered. Main thread only.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

class EventData;
class GUICamera;
class GUIDrawObject;
class GUIObject;
class GUIPage;
class PageCollection;
struct LevelData;
struct WorldInfo;

// FrontEndFlags bits.
enum : uint32_t {
    kFEStartPassed = 0x2,
    kFELevelUnlockSeen = 0x4,
    kFELoadGame = 0x100,
    kFENewGame = 0x200,
    kFETextMenuClosed = 0x400,
    kFELeftBoxWall = 0x1000,
    kFENewStory = 0x20000,
    kFERightArrow = 0x40000,
    kFELeftArrow = 0x80000,
    kFELeanMenu = 0x100000,
    kFELeanStart = 0x200000,
    kFEPasteRead = 0x800000,
    kFEPasteWrite = 0x1000000,
    kFEPasteDone = 0x2000000,
    kFEBoxesEntered = 0x4000000,
    kFECrateShown = 0x8000000,
    kFEBonusEntry = 0x10000000,
};
// FrontEndFlags2 bits.
enum : uint32_t {
    kFE2NoCameraMoves = 0x4,
    kFE2ControllerSetUp = 0x8,
    kFE2SignInKind = 0x30,
    kFE2FadingOut = 0x40,
    kFE2SavePending = 0x400,
};

extern uint32_t FrontEndFlags;
extern uint32_t FrontEndFlags2;
// The 1-based collection the collection menus use (7 and above: that of
// CurrentBox).
extern int32_t CurrentCollection;
// The front-end clock, in 1/32768 s.
extern int32_t FrontEnd_Clock;
// The adventure editor's row count and picker sizes the start-up resets.
extern int32_t AdventureRowCount;
extern int32_t AdventCharCount;
extern int32_t AdventVehicleCount;

constexpr int32_t kGWizBoxes = 8;
constexpr int32_t kGWizViews = 14;
constexpr int32_t kGWizMoveModes = 9;
// The level buffer the user-level paste copies through.
constexpr uint32_t kGWizLevelBufferSize = 51200;
// User-level files are numbered 0 to 86.
constexpr int32_t kGWizUserLevelFiles = 87;

class GWizMenu {
public:
    // A box's lid sequence, scene specials and title characters, until the
    // box scene exists: whether its dive has played, its lid is open, and per
    // title character the blend value of its first animation layer while it
    // blends (0: not blending) and the animation it was told to play.
    struct ZuboBoxCutscene_Full {
        uint8_t divePlayed = 0;
        uint8_t lidOpen = 0;
        uint8_t crateOpen = 0;
        float titleBlend[2] = {};
        int32_t titleAnim[2] = {-1, -1};
    };
    // A creator sub-box's lid animator.
    struct ZuboBoxCutscene_Lids {
        uint8_t opened = 0;
        uint8_t active = 0;
    };
    struct View {
        QoVec target[2];
        QoVec eye;
    };
    struct Move {
        int32_t view = 0;
        int32_t variant = 0;
        int32_t snap = 0;
        int32_t mode = 0;
        int32_t value = 0;
        uint8_t hasOffset = 0;
        uint8_t hasEye = 0;
        QoVec offset = {};
        QoVec eye = {};
        float delay = 0.0f;
    };

    void InitializePerm();
    // Loads "gui\frontend.gix" with the level's resources and sets up the
    // text entry.
    void LoadFrontend(WorldInfo* level);
    void MoveCamera(int32_t view, int32_t variant, int32_t snap, int32_t mode, int32_t value,
                    const QoVec* offset, float delay, const QoVec* eye);
    // The pending camera move counted down by the frame time; the camera's
    // view made current; at view 0 variant 0 the logo placed before it.
    void PlaceLogo();
    // The view table from "CamSpline", the camera and the logo found, the
    // logo put in front of view 0, the camera moved there at once; the ready
    // mark set. False (nothing moved) when the spline is missing or short.
    bool LoadCameraSpline();
    void RequestBoxDive(int32_t box);
    void DiveIntoCurrentBox();
    void RequestCreatorDive(int32_t box, int32_t quadrant, int32_t open);
    bool IsBoxOpen(int32_t box) const;
    bool IsCurrentBoxOpen() const { return IsBoxOpen(currentBox - 1); }
    float GetBoxCompletion(int32_t box) const;
    void SetInfoText(const char* text, int32_t hide);
    // CurrentBox and the save buffer's current-box byte.
    void SetCurrentBox(int32_t box);
    // The box records are shells: set-up, lids and crates keep their flags.
    void SetUpBoxes();
    void ResetLids();
    void CloseAllCrates(int32_t openOpened);
    // The first box that is open and whose crate the save has not opened;
    // -1 when none.
    int32_t NextUnopenedBox() const;
    // Step 6 of the update: one step of the user-level paste.
    void PasteStep();

    ZuboBoxCutscene_Full boxes[kGWizBoxes];
    ZuboBoxCutscene_Lids subBoxes[4];
    int32_t currentBox = 1;
    int32_t boxCount = kGWizBoxes;
    int32_t diveBox = -1;
    float diveDelay = 0.0f;
    // The "BoxDive" clip waiting for its delay (null: none).
    GUIDrawObject* diveClip = nullptr;
    float diveClipDelay = 0.0f;
    int32_t creatorBox = -1;
    int32_t creatorQuadrant = 0;
    int32_t creatorOpen = 0;
    float creatorDelay = 0.0f;

    PageCollection* collection = nullptr;
    GUIPage* backgroundPage = nullptr;
    float backgroundRate = 60.0f;
    GUICamera* camera = nullptr;
    GUIDrawObject* logo = nullptr;
    void* light = nullptr;
    float lightFull = 2.0f;
    float lightBlend = 0.0f;
    float lightIntensity = 0.0f;

    View views[kGWizViews] = {};
    int32_t view = 0;
    int32_t variant = 0;
    uint8_t movePending = 0;
    Move pendingMove;
    uint8_t ready = 0;
    // The rest offset the camera eases towards, with its two rates.
    QoVec restOffset = {};
    float restRates[2] = {};

    int32_t stingSample = -1;
    char playerName[16] = "PLAYER1";
    LevelData* pendingLevel = nullptr;
    int32_t pendingStartCode = 0;
    uint8_t grabRequested = 0;
    uint8_t grabTaken = 0;
    uint8_t markerKnown = 0;
    float markerStart = 0.0f;
    GUIDrawObject* tracked = nullptr;
    // The level buffer of the user-level paste.
    uint8_t* levelBuffer = nullptr;
    // How often FrontEnd_Enter ran.
    int32_t enterCount = 0;
};

extern GWizMenu theGWizMenu;

void FrontEnd_Enter();
void FrontEnd_Update(float t);
void FrontEnd_HidePages();
void FrontEnd_RequestExit();
void FrontEnd_LeaveBoxWall();
void FrontEnd_ResetForGame();
void FrontEnd_Close();
void FrontEnd_Unload();
// A level start: the level becomes pending and its countdown 30 frames.
void FrontEnd_StartLevelFade(LevelData* level);
// The camera's smoothing factor of a move mode (null for mode 0 and
// outside 0 to 8), recomputed each update from the frame time.
const float* GWizMenu_MoveFactor(int32_t mode);
// Page name by index 0 to 11 ("NoScreen" outside).
const char* GWizMenu_PageName(int32_t index);

// The front-end callbacks of "gui\frontend.gix", registered in their order.
void FrontEnd_RegisterGUICallbacks();
// The callback table: its rows and their count (124).
struct FrontEndCallbackRow {
    const char* name;
    int (*function)(GUIObject* object, int32_t eventId, EventData* data);
};
extern const FrontEndCallbackRow FrontEnd_CallbackRows[];
extern const int32_t FrontEnd_CallbackRowCount;

// The wizard and the front-end globals back to their start.
void GWizMenuResetForTests();
