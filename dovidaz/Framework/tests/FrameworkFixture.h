// A framework object over a small pool, a recording thing and a recording
// listener, shared by the framework tests.
#pragma once

#include "davade/pc/qod3d.h"
#include "davade/pc/qoframe.h"
#include "davade/pc/qoinit.h"
#include "davade/pc/qorenderthread.h"
#include "davade/pc/qowindow.h"
#include "davade/qo3d/qodevice.h"
#include "davade/qo3d/qomtl.h"
#include "davade/qo3d/qoprim.h"
#include "davade/qo3d/qorndrpass.h"
#include "davade/qo3d/qoshadermgr.h"
#include "davade/qo3d/qotex.h"
#include "davade/qo3d/qotexd3d.h"
#include "davade/qo3d/qotexdecode.h"
#include "davade/qo3d/qotexpool.h"
#include "davade/qo3d/qotextable.h"
#include "davade/qocore/qomem.h"
#include "davade/qocore/qothread.h"
#include "dovidaz/Framework/FrameworkStartUp.h"
#include "dovidaz/Framework/GameFramework.h"
#include "dovidaz/Framework/SmoothingFactors.h"
#include "dovidaz/Framework/ThingManager.h"
#include "dovidaz/GUI/ApiMenu.h"
#include "dovidaz/GUI/GameGUIThing.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Resource/ResourceLoader.h"
#include "dovidaz/Serialise/EdClassRegistry.h"
#include "dovidaz/Sound/SoundInterface.h"
#include "dovidaz/charsys/CharSysClasses.h"
#include "dovidaz/charsys/CharSysModule.h"
#include "platform/gfx/device.h"
#include "platform/os.h"
#include "platform/ui_window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace framework_test {

// The game as the framework's pause hooks see it: whether a world is played,
// whether it is paused, and the pause and resume calls.
struct FakeGame {
    bool world = false;
    bool paused = false;
    int32_t pauseCalls = 0;
    int32_t unpauseCalls = 0;
};
inline FakeGame& Game() {
    static FakeGame game;
    return game;
}
inline void InstallFakeGame() {
    Game() = FakeGame{};
    static constexpr FrameworkGamePauseHooks kHooks = {
        [] { return Game().world; },
        [] { return Game().paused; },
        [](int32_t, int32_t) {
            Game().paused = true;
            ++Game().pauseCalls;
        },
        [](int32_t, int32_t) {
            Game().paused = false;
            ++Game().unpauseCalls;
        },
    };
    FrameworkSetGamePauseHooks(&kHooks);
}

// Every call a recording thing or listener sees, as "name:what".
inline std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
}

// A command line for a framework's defaults: copies of the words, then a
// null, as the argument words; and the words a defaults record holds.
struct FrameworkArgs {
    void Set(FrameworkDefaults& d, const std::vector<const char*>& words) {
        storage.assign(words.begin(), words.end());
        args.clear();
        for (std::string& w : storage)
            args.push_back(w.data());
        args.push_back(nullptr);
        d.argv = args.data();
        d.argc = int32_t(storage.size());
    }
    static std::vector<std::string> Of(const FrameworkDefaults& d) {
        std::vector<std::string> names;
        for (int i = 0; i < d.argc; ++i)
            names.push_back(d.argv[i]);
        return names;
    }
    std::vector<std::string> storage;
    std::vector<char*> args;
};

class TestFramework : public GameFramework {
public:
    void InitOnce() override { ++initOnceCalls; }
    void Shutdown() override { ++shutdownCalls; }
    int initOnceCalls = 0;
    int shutdownCalls = 0;
};

class RecThing : public BaseThing {
public:
    explicit RecThing(std::string thingName, uint32_t update = 1, uint32_t render = 1,
                      int answer = 1)
        : BaseThing(update, render), name(std::move(thingName)), eventAnswer(answer) {}
    const char* GetName() const override { return name.c_str(); }
    void Update(int32_t phase, ThingUpdateData* data) override {
        Log().push_back(name + ":u" + std::to_string(phase));
        lastPause = data->pause;
        if (onUpdate)
            onUpdate(this);
    }
    void Render(int32_t phase, FrameworkEventData*) override {
        Log().push_back(name + ":r" + std::to_string(phase));
    }
    int OnEvent(int32_t eventId, FrameworkEventData*) override {
        char id[16];
        std::snprintf(id, sizeof id, ":e%x", unsigned(eventId));
        Log().push_back(name + id);
        return eventAnswer;
    }
    std::string name;
    int eventAnswer;
    int32_t lastPause = -1;
    void (*onUpdate)(RecThing* self) = nullptr;
};

class RecListener : public IFrameworkEventListener {
public:
    explicit RecListener(std::string listenerName, uint32_t mask = 0xFFFFFFFFu, int32_t ch = 0,
                         int answer = 1)
        : name(std::move(listenerName)), result(answer) {
        eventMask = mask;
        channel = ch;
    }
    int OnEvent(int32_t eventId, FrameworkEventData* data) override {
        char id[16];
        std::snprintf(id, sizeof id, ":%x", unsigned(eventId));
        Log().push_back(name + id);
        lastData = *data;
        int answer = result;  // onEvent may delete this listener
        if (onEvent)
            onEvent(this);
        return answer;
    }
    std::string name;
    int result;
    FrameworkEventData lastData{};
    void (*onEvent)(RecListener* self) = nullptr;
};

// A framework with its pool carved from a small arena, the test clock on and
// the engine frame state cleared; its managers are made on demand.
class FrameworkTest : public ::testing::Test {
protected:
    static constexpr uint32_t kArena = 0x200000;
    static constexpr uint32_t kPool = 0x100000;

    void SetUp() override {
        Log().clear();
        ResetDisplay();
        QoFrameResetForTests();
        plat::os::setTestClock(true, 1'000'000'000ull);
        QoTimerInit();
        InstallFakeGame();
        g_frameworkBootState.store(kFrameworkBootNotStarted);
        framework = std::make_unique<TestFramework>();
        ASSERT_TRUE(FrameworkArenaTake(&arena, kArena));
        ASSERT_TRUE(
            FrameworkMemoryStartUp(&framework->pool, &arena.cursor, &arena.end, kPool, 0, nullptr));
    }
    void TearDown() override {
        // The start-up's shader manager keeps its builder in the arena, the
        // texture system its records and the decode thread its queue in the
        // start-up block.
        QoShaderManagerResetForTests();
        QoTexDecodeResetForTests();
        if (framework)
            ReleaseBlockTextures(framework->frameState.base, framework->frameState.end);
        QoTexDDSResetForTests();
        QoTexPoolResetForTests();
        // The character system's classes and pools came from the framework pool.
        CharSysClassesResetForTests();
        CharSysModuleResetForTests();
        framework.reset();
        std::free(reinterpret_cast<void*>(arena.base));
        plat::os::setTestClock(false);
        ResetDisplay();
        FrameworkSetGamePauseHooks(nullptr);
    }

    // The device textures of the texture records in [base, end), whatever
    // device they were made on (a start-up's device may be gone with its
    // shut-down), released before the block goes; and the default
    // material's texture when its device is gone (the material system
    // forgets such a texture without releasing it), so that the device goes.
    static void ReleaseBlockTextures(uintptr_t base, uintptr_t end) {
        for (int32_t h = 1; h <= kQoTexTableSize; ++h) {
            QoTexTableEntry* e = QoTexTableEntryOf(h);
            if (!e || !e->texture || !e->texture->d3dTexture)
                continue;
            const uintptr_t at = reinterpret_cast<uintptr_t>(e->texture);
            if (at >= base && at < end)
                QoTexReleaseD3D(e->texture);
        }
        QoTexTableEntry* d = QoTexTableEntryOf(QoMtlDefaultTexture);
        if (!d || !d->texture || !d->texture->d3dTexture)
            return;
        plat::gfx::Device* made = nullptr;
        d->texture->d3dTexture->getDevice(&made);
        const bool gone = !QoDevice || QoDevice->device != made;
        if (made)
            made->release();
        if (gone)
            QoTexReleaseD3D(d->texture);
    }

    // The start-up makes the game window and the device: a headless one, gone
    // after the test.
    static void ResetDisplay() {
        QoFrameResetForTests();
        QoRenderThreadResetForTests();
        QoInitResetForTests();
        QoMemResetForTests();
        ResourceLoaderResetForTests();
        EdClassRegistryResetForTests();
        SoundInterfaceResetForTests();
        ApiMenuResetForTests();
        FrameworkStepsResetForTests();
        g_guiServiceCounts = {};
        GUIResetForTests();
        ImposedStateMessageResetForTests();
        FrameworkViewsResetForTests();
        FrameworkTimeFactorsResetForTests();
        QoRndrPassResetForTests();
        // The prims' own declaration and meshes hold the start-up's device.
        QoPrimSlotsResetForTests();
        QoDeviceResetForTests();
        QoD3DResetForTests();
        QoWindowResetForTests();
        plat::ui::resetWindowingForTests("headless");
    }

    // Each frame lasts `seconds` of the test clock.
    static void SetFrameSeconds(double seconds) {
        s_frameNs = uint64_t(seconds * 1e9);
        QoSetFrameEndCallback([] { plat::os::advanceTestClock(s_frameNs); });
    }

    ThingMetaManager& Meta() { return framework->metaManager; }

    // The framework's command line: the words, then a null.
    using Names = std::vector<std::string>;
    void SetArgs(std::vector<const char*> words) { commandLine.Set(framework->defaults, words); }
    Names Args() const { return FrameworkArgs::Of(framework->defaults); }
    FrameworkArgs commandLine;
    std::vector<char*>& args = commandLine.args;

    static inline uint64_t s_frameNs = 0;
    FrameworkArena arena{};
    std::unique_ptr<TestFramework> framework;
};

}  // namespace framework_test
