// The framework object, GameMain and the frame.
//
// Exactly one GameFramework exists (the game's subclass); its constructor
// publishes it in g_gameFramework. GameMain hands it the argument words, runs
// Init and StartUp, then Frame until it returns false, then Shutdown. One
// Frame is one game frame: update phases 0 to 5 over every thing, the render
// step, and the engine's frame end.
#pragma once

#include "dovidaz/Effects/PostEffectStates.h"
#include "dovidaz/Framework/BaseThing.h"
#include "dovidaz/Framework/FrameworkEvents.h"
#include "dovidaz/Framework/FrameworkThings.h"
#include "dovidaz/Framework/FrameworkViews.h"
#include "dovidaz/Framework/ThingManager.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Memory/MemoryManager.h"
#include "dovidaz/Support/Misc/FixedString.h"
#include "platform/os.h"

#include <atomic>
#include <cstdint>

struct QoCamera;
struct QoPad;
struct QoQFnt;
class SoundInterface;
class PostEffectHelper;
class RTLHelper;
class GUIDrawObject;
class PageCollection;

// The boot-state word: -1 before boot, 0 to 7 while the boot sequence runs,
// 8 once the first frame after boot has run InitOnce. The boot sequence
// writes it on its own thread while frames read it; it only ever rises.
enum : int32_t {
    kFrameworkBootNotStarted = -1,
    kFrameworkBootStarted = 0,
    kFrameworkBootLanguagePage = 1,
    kFrameworkBootLanguageChosen = 2,
    kFrameworkBootTextLoaded = 3,
    kFrameworkBootGUIStarted = 4,
    kFrameworkBootMenuDone = 5,
    kFrameworkBootAudioLoaded = 6,
    kFrameworkBootFinished = 7,
    kFrameworkBootFirstFrameDone = 8,
};
extern std::atomic<int32_t> g_frameworkBootState;
// Raises the boot state to `state`; a lower or equal state changes nothing.
void FrameworkBootAdvance(int32_t state);

constexpr int32_t kFrameworkPadSlots = 4;
constexpr int32_t kFrameworkLanguageEnd = 21;  // ends a language list
// Language lists are read up to this many ids when their end is missing.
constexpr int32_t kFrameworkLanguageListMax = 64;
constexpr int32_t kFrameworkBootMenuPage = 1020;
// The labels of the framework's messages looked up in the framework text.
constexpr int32_t kFrameworkTextLabels = 57;
extern const char* const kFrameworkTextLabelNames[kFrameworkTextLabels];

// The framework's settings, argument words first; the values are those of
// GameFramework::SetDefaults.
struct FrameworkDefaults {
    char** argv = nullptr;
    int32_t argc = 0;
    const char* projectName = nullptr;
    const char* makerName = nullptr;  // the per-user folder's maker folder
    uint8_t skipFrontEnd = 0;
    uint8_t languageChoiceWanted = 0;
    const int32_t* languageList = nullptr;  // language ids ended by 21
    int32_t language = -1;
    const char* textTableFile = nullptr;
    const char* bootGuiFile = nullptr;  // null: no boot pages
    uint8_t optionBytes[6] = {};        // [1]: tag 56, [5]: tag 54 (1 = documents folder)
    int32_t windowStyle = 0;            // tag 93: the window's icon
    const char* title = nullptr;
    const char* registryKeyName = nullptr;
    const char* gameFolder = nullptr;
    intptr_t existingWindow = 0;
    int32_t spareWord0 = 0;
    uint32_t startUpBlockSize = 0x8000000;
    uint32_t frameworkPoolSize = 0;
    int32_t spareWords[2] = {};
    int32_t memTrack = 0;
    int32_t memVerify = 0;
    int32_t memTest = 0;
    int32_t fileSystemOption = 0;
    const char* dataPath = nullptr;
    const char* dataFile = nullptr;
    const char* soundDataFile = nullptr;
    uint8_t spareByte = 0;
    int32_t resourceLoaderEntries = 0;  // 0 skips the resource loader
    uint8_t editorFlag = 0;
    int32_t padCount = 2;
    uint8_t renderOptions[2] = {};  // tags 98, 99
    int32_t soundValue = 0;
    uint32_t soundSamplePoolSize = 0;  // the "sfx_samples" region; 0 skips it
    const char* audioConfigFile = nullptr;
    const char* musicConfigFile = nullptr;
    int32_t spareWord1 = 0;
    uint32_t largePoolSize = 0;
    int32_t counts[2] = {};  // [1]: tag 35
    // Bloom, depth of field, exposure, spare, deferred filter, ring, process
    // colour, speed blur, motion blur, lens.
    uint8_t postEffectAvailable[10] = {};
    // The game's files, sizes and names (the framework's own defaults leave
    // them empty).
    const char* gameShortId = nullptr;  // the identifier level-editor "Resources" sections carry
    const char* effectsSceneFile = nullptr;
    const char* effectsConfigFile = nullptr;
    uint32_t saveBufferSize = 0;
    uint32_t saveServiceSizes[2] = {};  // the save service's second and third sizes
    const char* iconFile = nullptr;
    const char* versionText = nullptr;  // the product name shown with the version
    uint16_t countWord16 = 0;
    float fraction = 0.0f;
    // A level file's "Resources" section may replace gameShortId.
    uint8_t levelFileSetsShortId = 0;
    int32_t networkWord = 0;
    uint8_t netHost = 0;
    uint8_t netClient = 0;
    uint8_t netEditor = 0;
    uint8_t netJoined = 0;
    uint8_t lan = 0;
    InlineFixedString<16> networkAddress;
    int32_t miscValue = 0;
    uint8_t networkOff = 0;
    uint8_t miscByte = 0;
    int32_t miscWords[2] = {};  // [0]: the framework memory-pool size limit
    uint8_t miscBytes[4] = {};
    uint8_t levelEditorOption = 0;
    // The boot runs the effects system's one-time start-up when the first
    // is set and the second clear.
    uint8_t effectsStartUp = 0;
    uint8_t effectsStartUpHeld = 0;
    float floats[4] = {};
    int32_t projectLoadWords[2] = {};
    uint8_t projectLoadBytes[2] = {};
    // Module switches.
    uint8_t physicsOn = 0;
    uint8_t spareSwitch0 = 0;
    uint8_t guiOn = 0;
    uint8_t soundOn = 0;
    uint8_t aiOn = 0;
    uint8_t spareSwitch1 = 0;
    uint8_t charSysOn = 0;
    uint8_t bootProjectLoad = 0;
    uint8_t movieGrabber = 0;
    uint8_t secondCapture = 0;
    uint8_t motionBlurLED = 0;
};

// The language page's record: its page file, the language list and its
// count (FrameworkOptions.h).
struct FrameworkLanguageSelect {
    PageCollection* pages = nullptr;
    const int32_t* languages = nullptr;
    int32_t count = 0;
};

// The boot sequence's requests to the main thread: its GUI and menu calls
// wait here until FrameworkThing::Update runs them (framework steps, see
// FrameworkStartUp.h) between frames.
struct FrameworkBootRequest : public CSListLink<FrameworkBootRequest> {
    int32_t step = 0;
    intptr_t value[4] = {};
    intptr_t result = 0;
    std::atomic<uint8_t> done{0};
};
struct FrameworkBootRequests {
    CSListHeader<FrameworkBootRequest> pending;
    plat::os::RecursiveMutex lock;
    plat::os::Handle answered = nullptr;  // auto-reset; made with the list's first use
};

struct FrameworkFrameState {
    uintptr_t cursor = 0;  // next free byte of the start-up block
    uintptr_t end = 0;
    uintptr_t base = 0;
    uintptr_t blockSize = 0;  // the memory-usage report's size word
    uintptr_t* cursorAddress = &cursor;
    uintptr_t* endAddress = &end;
    QoPad* pads[kFrameworkPadSlots] = {};
    float rawFrameTime = 0.0f;
    float timeScale = 1.0f;
    float scaledFrameTime = 0.0f;
    float totalScaledTime = 0.0f;
    float updateEnableCountdown = 0.0f;
    int32_t pendingUpdateEnable = 0;
    int32_t updateEnable = 1;
    int32_t renderEnable = 1;
    int32_t pause = 0;
    std::atomic<int32_t> booting{0};
    QoCamera* viewCameras[kFrameworkViews] = {};
    OverlaySystem overlay;
    BaseThing* gameThing = nullptr;
    uint32_t clearColour = 0x8c8c8c8c;
};

class GameFramework : public IFrameworkEventListener {
public:
    // Becomes g_gameFramework; the boot state goes to -1; the defaults are
    // set (SetDefaults).
    GameFramework();
    // A boot sequence still running is told to stop, and waited for.
    ~GameFramework() override;

    // The language-chosen event moves the boot state to 2 (not back from a
    // later state). Returns 1.
    int OnEvent(int32_t eventId, FrameworkEventData* data) override;
    // Reads the framework switches (the table in GameFramework.cpp) into the
    // defaults, taking some out of the argument words; returns the result of
    // the last test (the last language word's).
    virtual int Init();
    virtual void InitOnce() {}
    virtual void SetupLanguage() {}
    virtual void Shutdown() {}
    // One frame; true while the quit flag is 0.
    virtual bool Frame();
    virtual ThingManager* CreateSystemThingManager();
    virtual ThingManager* CreateGlobalThingManager();
    // Advances a level-editor scene's animations; slots above 119 and empty
    // slots are ignored.
    virtual void AnimateScene(int32_t sceneSlot, float time);
    virtual void AnimateSceneFrame(int32_t sceneSlot);
    virtual SoundInterface* CreateSoundInterface();
    virtual bool IsPlayerFlagged(int32_t) { return false; }
    virtual bool IsPlayerPresent(int32_t) { return false; }
    virtual bool IsPauseAllowed() { return true; }

    // Fills the defaults record with its start values.
    void SetDefaults();

    // Brings up the framework's memory, the engine (QoInitHardware) and the
    // framework's modules and thing managers in 27 steps (FrameworkStartUp.h),
    // then hands the boot sequence to the background runner and returns what
    // the runner answered (1). 0 when the start-up block cannot be had.
    int StartUp();

    // 1 when an argument equals `word` (without regard to case); the cursor
    // then names the switch's value. With remove 1 the switch word is taken
    // out. Without a match the cursor is cleared.
    int FindSwitch(const char* word, int remove);
    // The argument at the cursor (null outside the list). With remove 1 it is
    // taken out and the cursor stays; otherwise the cursor steps past it.
    char* NextArg(int remove);
    // Takes argument n out (0 <= n < count): returns the old count; any other
    // n is returned unchanged.
    int RemoveArg(int n);

    // Deletes the two lighting helpers of the start-up and sets the quit flag.
    void RequestQuit();
    bool IsQuitting() const;
    void ReadPads();
    void ReleaseCamera(QoCamera* camera);
    // Puts the camera in view slot 0 to 3 and returns the previous one; with
    // releaseOld the previous camera goes back to the camera pool. Other
    // slots change nothing and give null.
    QoCamera* SetViewCamera(QoCamera* camera, bool releaseOld, int32_t slot);
    // The game's top-level thing, kept in the Global manager.
    void SetGameThing(BaseThing* thing);

    void AddEventListener(IFrameworkEventListener* listener);
    // Takes the listener out of the framework's list and out of the
    // listener list of every active thing manager. Null for null.
    IFrameworkEventListener* RemoveEventListener(IFrameworkEventListener* listener);

    // Runs the boot sequence's pending requests (main thread).
    void ServeBootRequests();

    MemoryManager* memoryManager = nullptr;
    CMListPtr listeners;
    ThingMetaManager metaManager;
    FrameworkViewSet views;
    BaseThing* animationManager = nullptr;
    SoundInterface* soundInterface = nullptr;
    FrameworkImpose impose;
    FrameworkDefaults defaults;
    FrameworkFrameState frameState;
    int32_t started = 0;
    // Read by the background loads too (ResourceLoaderIsQuitting).
    std::atomic<int32_t> quit{0};
    int32_t spare[2] = {};
    int32_t firstFrameDone = 0;
    int32_t argCursor = -1;
    int32_t lockIndex = 0;
    MemoryManager pool{kFrameworkPoolName};

    // Made by the start-up.
    void* soundSampleRegion = nullptr;  // "sfx_samples"
    // The framework's default font: the engine's current font once the
    // hardware start-up has made it (the built-in font); null before.
    QoQFnt* defaultFont = nullptr;
    RTLHelper* rtlHelper = nullptr;                // the singleton, not owned
    PostEffectHelper* postEffectHelper = nullptr;  // the singleton, not owned
    // The post-effect overrides game code sets and the states the level's
    // effects manager blends (every group asked for at start).
    FrameworkEffectSettings effectSettings;
    // Set while things may update although the game is paused.
    uint8_t pausedUpdate = 0;
    // Made by the boot sequence.
    PageCollection* bootPages = nullptr;
    const void* frameworkTexts[kFrameworkTextLabels] = {};
    FrameworkLanguageSelect languageSelect;  // the language page's record

    FrameworkBootRequests bootRequests;
    std::atomic<uint8_t> bootCancel{0};   // the boot sequence is to stop
    std::atomic<uint8_t> bootRunning{0};  // the boot sequence runs

private:
    void AdvanceClocks(float frameTime);
    void ReleaseStartUpMemory();
};

extern GameFramework* g_gameFramework;

// Runs the framework over the argument words; returns 0.
int GameMain(int argc, char** argv);
