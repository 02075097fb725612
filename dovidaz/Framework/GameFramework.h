// The framework object, GameMain and the frame.
//
// Exactly one GameFramework exists (the game's subclass); its constructor
// publishes it in g_gameFramework. GameMain hands it the argument words, runs
// Init and StartUp, then Frame until it returns false, then Shutdown. One
// Frame is one game frame: update phases 0 to 5 over every thing, the render
// step, and the engine's frame end.
#pragma once

#include "dovidaz/Framework/BaseThing.h"
#include "dovidaz/Framework/FrameworkEvents.h"
#include "dovidaz/Framework/FrameworkThings.h"
#include "dovidaz/Framework/ThingManager.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Memory/MemoryManager.h"

#include <atomic>
#include <cstdint>

struct QoCamera;
struct QoPad;
class SoundInterface;

// The boot-state word: -1 before boot, 0 to 7 while the boot sequence runs,
// 8 once the first frame after boot has run InitOnce. The boot sequence
// writes it on its own thread while frames read it.
enum : int32_t {
    kFrameworkBootNotStarted = -1,
    kFrameworkBootStarted = 0,
    kFrameworkBootLanguageChosen = 2,
    kFrameworkBootFinished = 7,
    kFrameworkBootFirstFrameDone = 8,
};
extern std::atomic<int32_t> g_frameworkBootState;

constexpr int32_t kFrameworkPadSlots = 4;
constexpr int32_t kFrameworkViews = 4;

// The framework's settings: argument words first.
struct FrameworkDefaults {
    char** argv = nullptr;
    int32_t argc = 0;
    uint32_t startUpBlockSize = 0x8000000;
    uint32_t frameworkPoolSize = 0xa00000;
    int32_t padCount = 2;
    const int32_t* languageList = nullptr;  // language ids ended by 21
    int32_t language = -1;
    uint8_t guiOn = 1;
    uint8_t soundOn = 1;
};

struct FrameworkFrameState {
    uintptr_t cursor = 0;  // next free byte of the start-up block
    uintptr_t end = 0;
    uintptr_t base = 0;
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
    // Becomes g_gameFramework; the boot state goes to -1.
    GameFramework();
    ~GameFramework() override;

    // The language-chosen event moves the boot state to 2. Returns 1.
    int OnEvent(int32_t eventId, FrameworkEventData* data) override;
    // Reads the framework switches; returns the result of the last test.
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

    // Brings up the framework's memory, the engine and the thing managers,
    // then hands the boot sequence to the background runner. Returns 1, or
    // 0 when the framework's memory cannot be had.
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

    void RequestQuit() { quit = 1; }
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

    // The boot sequence (run on the background runner).
    static void BootSequence();

    MemoryManager* memoryManager = nullptr;
    CMListPtr listeners;
    ThingMetaManager metaManager;
    BaseThing* animationManager = nullptr;
    SoundInterface* soundInterface = nullptr;
    FrameworkImpose impose;
    FrameworkDefaults defaults;
    FrameworkFrameState frameState;
    int32_t started = 0;
    int32_t quit = 0;
    int32_t spare[2] = {};
    int32_t firstFrameDone = 0;
    int32_t argCursor = -1;
    MemoryManager pool{kFrameworkPoolName};

private:
    void AdvanceClocks(float frameTime);
    void ReleaseStartUpMemory();
};

extern GameFramework* g_gameFramework;

// Runs the framework over the argument words; returns 0.
int GameMain(int argc, char** argv);
