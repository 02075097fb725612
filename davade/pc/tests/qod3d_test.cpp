/*
 * Drives the start-up, reset and presentation of the render device on a headless window system and
 * a test graphics layer. Tests shape what the adapter reports, make creation fail or the device
 * get lost, then read the results from the global device record, the settings and the device's
 * operation counts. ResetAll brings these globals to a known state around each test and between
 * table cases. Start then runs the sequence the device needs: adapter, shader check, window,
 * device, messages. Settings and adapter answers therefore have to be changed after ResetAll and
 * before Start.
 */
#include "davade/pc/qod3d.h"

#include "davade/pc/pcsettings.h"
#include "davade/pc/qoframe.h"
#include "davade/pc/qoinit.h"
#include "davade/pc/qolanguage.h"
#include "davade/pc/qopump.h"
#include "davade/pc/qowindow.h"
#include "davade/pc/tests/pc_scratch.h"
#include "davade/qo3d/qod3dapi.h"
#include "davade/qo3d/qodevice.h"
#include "davade/qo3d/qodevicelayer.h"
#include "davade/qo3d/qoengineview.h"
#include "davade/qo3d/qopostdraw.h"
#include "davade/qo3d/qopostfilter.h"
#include "davade/qo3d/qopostfx.h"
#include "davade/qo3d/qorndrowners.h"
#include "davade/qo3d/qorndrtarget.h"
#include "davade/qo3d/qoscenetargets.h"
#include "davade/qo3d/qoshadowvolume.h"
#include "davade/qo3d/qovtxbuffer.h"
#include "davade/qocore/qosettingswords.h"
#include "platform/gfx/device.h"
#include "platform/gfx/testing.h"
#include "platform/ui.h"
#include "platform/ui_headless.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

namespace gfx = plat::gfx;
namespace ui = plat::ui;

std::vector<uint32_t> g_d3dSleeps;
// Installed in place of the real sleep, so the retry pauses of device creation take no time and
// can be compared as a list.
void RecordSleep(uint32_t ms) { g_d3dSleeps.push_back(ms); }

std::vector<uint32_t> g_lostCalls;
// Keeps the back buffer width, which shows both that the callback ran and which presentation
// parameters it was handed.
void RecordLost(gfx::PresentParameters* pp) { g_lostCalls.push_back(pp->backBufferWidth); }

struct D3DTest : ::testing::Test {
    void SetUp() override { ResetAll(); }
    void TearDown() override { ResetAll(); }

    // All of this state is global, so it is cleared before and after each test and again inside
    // the loops. The objects that use the device go first, then the device, then the window system
    // and the graphics layer beneath it. The settings values are assigned after
    // PCSettingsResetForTests, and the sleep recorder goes in after QoD3DResetForTests, so neither
    // reset can undo them.
    static void ResetAll() {
        QoPostDrawResetForTests();
        QoPostFxResetForTests();
        QoRndrTargetResetForTests();
        QoShadowVolumeResetForTests();
        QoBuffersResetForTests();
        QoSceneTargetsResetForTests();
        QoEngineViewResetForTests();
        QoFrameDrawCount = 0;
        QoDeviceResetForTests();
        ui::resetWindowingForTests("headless");
        ui::resetMessageBoxes();
        // The desktop differs from the 1024 x 768 requested below, so a test can tell the
        // display's size from the back buffer's.
        ui::headless::setDesktopMode({1280, 720, 60});
        gfx::test::resetForTests();
        QoDeviceLayerResetForTests();
        QoD3DApiResetForTests();
        QoRndrTargetResetForTests();
        QoD3DResetForTests();
        QoWindowResetForTests();
        QoInitResetForTests();
        PCSettingsResetForTests();
        QoSettingsWordsResetForTests();
        g_pcSettings = PCSettings();
        g_pcSettings.ScreenWidth = 1024;
        g_pcSettings.ScreenHeight = 768;
        g_pcSettings.ScreenRefreshRate = 60;
        g_pcSettings.WindowWidth = 640;
        g_pcSettings.WindowHeight = 480;
        g_d3dSleeps.clear();
        g_lostCalls.clear();
        QoD3DSetSleep(RecordSleep);
    }

    // Replaces just the two identifiers and the two shader versions and keeps the defaults for the
    // rest. The tests call it before QoD3DInit.
    static void Adapter(uint32_t vendor, uint32_t device, uint32_t vs, uint32_t ps) {
        gfx::AdapterIdentifier id = gfx::test::defaultIdentifier();
        id.vendorId = vendor;
        id.deviceId = device;
        gfx::test::setIdentifier(&id);
        gfx::Caps caps = gfx::test::defaultCaps();
        caps.vertexShaderVersion = vs;
        caps.pixelShaderVersion = ps;
        gfx::test::setCaps(&caps);
    }

    // The start-up's order: the adapter, the shader check, the window, the
    // device; the window's first messages taken.
    static void Start() {
        QoD3DInit(&QoDeviceRecord);
        QoCheckShaderModel();
        // A failed ASSERT leaves Start but not the test that called it; the later lines of that
        // test still run.
        ASSERT_EQ(QoCreateAppWindow(nullptr, ui::kSwShowNormal, 0), 1);
        QoD3DStartDevice(&QoDeviceRecord);
        QoPumpMessages();
    }

    // Turns the offered modes into text such as "800x600@75", so that a failed comparison prints
    // something readable.
    static std::vector<std::string> Modes() {
        std::vector<std::string> out;
        for (int32_t i = 0; i < QoDeviceRecord.modeCount; ++i) {
            const gfx::DisplayMode& m = QoDeviceRecord.modes[i];
            out.push_back(std::to_string(m.width) + "x" + std::to_string(m.height) + "@" +
                          std::to_string(m.refreshRate));
        }
        return out;
    }

    // Returns a copy of the counters at this moment, so it has to be called again after each step.
    // The device must exist.
    static gfx::Stats Stats() { return QoDeviceRecord.device->stats(); }
};

constexpr uint32_t VS(uint32_t major, uint32_t minor) {
    return gfx::vertexShaderVersion(major, minor);
}
constexpr uint32_t PS(uint32_t major, uint32_t minor) {
    return gfx::pixelShaderVersion(major, minor);
}

TEST_F(D3DTest, TheShaderLevelFollowsCapsVendorAndForcedModel) {
    // The first four columns describe the adapter, force is the ForceShaderModel setting, and the
    // rest is what the check must leave in the globals.
    struct Case {
        uint32_t vendor, device, vs, ps;
        int32_t force;
        int32_t level;
        int32_t software, oldIntel, atiSm3;
    };
    // A force of 0 leaves the choice to the caps and the card. Other values name a level through
    // the check's own mapping: 2 gives 3, 3 gives 6, 14 gives 2, 21 gives 4 and 22 gives 5.
    // Forcing 3 wins even over shader model 2 caps, and over the card 0x10DE/0x0312, which
    // otherwise stays at level 2 with shader model 3.
    const Case cases[] = {
        {0, 0, VS(2, 0), PS(2, 0), 0, 2, 0, 0, 0},  // shader model 2 runs at level 2
        {0, 0, VS(2, 0), PS(2, 0), 2, 3, 0, 0, 0},
        {0, 0, VS(3, 0), PS(3, 0), 0, 6, 0, 0, 0},
        {0, 0, VS(2, 0), PS(2, 0), 3, 6, 0, 0, 0},
        {0, 0, VS(3, 0), PS(3, 0), 14, 2, 0, 0, 0},
        {0, 0, VS(3, 0), PS(3, 0), 21, 4, 0, 0, 0},
        {0, 0, VS(3, 0), PS(3, 0), 22, 5, 0, 0, 0},
        {0, 0, 0, PS(1, 4), 0, 2, 1, 0, 0},  // no vertex shaders: software processing
        {0x8086, 0x2572, 0, 0, 0, 2, 1, 1, 0},
        {0x8086, 0x2E22, VS(3, 0), PS(3, 0), 0, 2, 0, 0, 0},
        {0x1002, 0x9400, VS(3, 0), PS(3, 0), 0, 6, 0, 0, 1},
        {0x1002, 0x9404, VS(3, 0), PS(3, 0), 0, 6, 0, 0, 0},
        {0x10DE, 0x0312, VS(3, 0), PS(3, 0), 0, 2, 0, 0, 0},
        {0x10DE, 0x0312, VS(3, 0), PS(3, 0), 3, 6, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // Needed for each case, because the check keeps its first result until it is reset.
        ResetAll();
        Adapter(c.vendor, c.device, c.vs, c.ps);
        g_pcSettings.ForceShaderModel = c.force;
        QoD3DInit(&QoDeviceRecord);
        EXPECT_EQ(QoCheckShaderModel(), 1);
        const std::string what = std::to_string(c.vendor) + "/" + std::to_string(c.device) + "/" +
                                 std::to_string(c.force);
        EXPECT_EQ(QoShaderLevel, c.level) << what;
        EXPECT_EQ(QoDeviceRecord.forceSoftwareVertexProcessing, c.software) << what;
        EXPECT_EQ(QoVendorOldIntel, c.oldIntel) << what;
        EXPECT_EQ(QoVendorAtiShaderModel3, c.atiSm3) << what;
    }
    // The check runs once.
    g_pcSettings.ForceShaderModel = 1;
    // Level 6 is left from the last case. A second real check with a forced model of 1 would end
    // the program, so returning 1 with the level unchanged proves that nothing was evaluated
    // again.
    EXPECT_EQ(QoCheckShaderModel(), 1);
    EXPECT_EQ(QoShaderLevel, 6);
}

TEST_F(D3DTest, AMachineThatCannotRunTheGameIsToldInItsLanguage) {
    // A forced shader model 1 ends the program even on a shader model 3 card.
    QoSetLanguage(GERMAN);
    g_pcSettings.ForceShaderModel = 1;
    QoD3DInit(&QoDeviceRecord);
    // EXPECT_EXIT runs the statement in a child process. The test's own process never completes
    // the check, so the second half can run it with other values.
    EXPECT_EXIT(QoCheckShaderModel(), testing::ExitedWithCode(3),
                "Das Spiel kann auf diesem System leider nicht ausgeführt werden.\nDu brauchst "
                "eine Shader Model 2-kompatible Grafikkarte.\nDas Spiel wird nun beendet.");

    // With Japanese selected the expected message is the English one.
    QoSetLanguage(JAPANESE);
    g_pcSettings.ForceShaderModel = 0;
    // This time nothing is forced: the adapter itself reports shader model 1.1, and the program
    // ends in the same way.
    Adapter(0, 0, VS(1, 1), PS(1, 1));
    QoD3DInit(&QoDeviceRecord);
    EXPECT_EXIT(QoCheckShaderModel(), testing::ExitedWithCode(3),
                "Sorry, but your machine is unable to run this game.\nIt requires a graphics "
                "card which supports Shader Model 2.\nThe game will now exit!\n");
}

TEST_F(D3DTest, OnlyUsableModesAreOfferedInOrder) {
    // Five of the ten modes remain. 640 x 480 is too small, and the entries at 50, 100 and 130 Hz
    // are dropped while 60, 75 and 85 Hz stay. The list is shuffled on purpose: the result has to
    // be sorted by size and then by refresh rate.
    ui::headless::setDisplayModes({{1920, 1080, 100},
                                   {1920, 1080, 60},
                                   {640, 480, 60},
                                   {1024, 768, 60},
                                   {800, 600, 75},
                                   {1024, 768, 50},
                                   {1280, 720, 130},
                                   {1600, 900, 85},
                                   {1600, 900, 100},
                                   {800, 600, 60}});
    Start();
    // With shadow method 2 the smallest mode is 800 x 600.
    EXPECT_EQ(Modes(), (std::vector<std::string>{"800x600@60", "800x600@75", "1024x768@60",
                                                 "1600x900@85", "1920x1080@60"}));
    EXPECT_EQ(QoDeviceRecord.presentation.backBufferWidth, 1024u);
    // The index counts in the filtered and sorted list, where 1024x768@60 comes third, not in the
    // order the display reported.
    EXPECT_EQ(QoDeviceRecord.requestedModeIndex, 2);

    ResetAll();
    // 1024 x 768 is left out, so the requested size has no exact match and the nearest one has to
    // be chosen.
    ui::headless::setDisplayModes({{800, 600, 60}, {640, 480, 60}, {640, 480, 75}});
    // Without "UseHires" the method and quality in use are 1, whatever the
    // effective values the settings record holds before the first device
    // (its defaults, 2).
    g_pcSettings.UseHires = 0;
    ASSERT_EQ(g_pcSettings.shadowMethod, 2);
    Start();
    EXPECT_EQ(Modes(), (std::vector<std::string>{"640x480@60", "640x480@75", "800x600@60"}));
    EXPECT_EQ(QoDeviceRecord.presentation.backBufferWidth, 800u);  // nearest to 1024 x 768
}

TEST_F(D3DTest, CreationFollowsTheRequestsAndTakesWhatItGot) {
    Start();
    // References rather than copies, so the checks below see the live record.
    const QoRenderDevice& d = QoDeviceRecord;
    const gfx::PresentParameters& pp = d.presentation;
    ASSERT_NE(d.device, nullptr);
    EXPECT_EQ(QoDevice, &QoDeviceRecord);
    EXPECT_FALSE(pp.windowed);
    EXPECT_EQ(pp.deviceWindow, QoAppWindow);
    EXPECT_EQ(pp.backBufferWidth, 1024u);
    EXPECT_EQ(pp.backBufferHeight, 768u);
    EXPECT_EQ(pp.backBufferFormat, gfx::kFormatA8R8G8B8);
    EXPECT_EQ(pp.fullScreenRefreshRate, 60u);
    EXPECT_EQ(pp.backBufferCount, 1u);
    EXPECT_EQ(pp.presentationInterval, gfx::kPresentIntervalImmediate);
    EXPECT_TRUE(pp.enableAutoDepthStencil);
    EXPECT_EQ(pp.autoDepthStencilFormat, gfx::kFormatD24S8);
    EXPECT_EQ(pp.flags, gfx::kPresentFlagDiscardDepthStencil);
    EXPECT_EQ(d.behaviourFlags, gfx::kCreatePureDevice | gfx::kCreateHardwareVertexProcessing);
    EXPECT_EQ(QoScreenWidth, 1024);
    EXPECT_EQ(QoScreenHalfHeight, 384);
    EXPECT_EQ(d.viewport.width, 1024u);
    EXPECT_EQ(d.viewport.maxZ, 1.0f);
    EXPECT_EQ(d.requestedModeIndex, d.defaultModeIndex);
    EXPECT_EQ(g_pcSettings.ScreenWidth, 1024);
    EXPECT_EQ(g_pcSettings.gpuCount, 1);
    // Full screen: the back buffer's aspect, and the window fills the display.
    EXPECT_EQ(d.windowAspectClass, 0);
    EXPECT_EQ(QoClientWidth, 1280);
    // The device layer's set-up: the back buffer bound, the depth formats
    // probed, the feature words composed, the screen-quad declaration made.
    ASSERT_NE(d.backBuffer, nullptr);
    EXPECT_EQ(d.boundColour[0], d.backBuffer);
    EXPECT_EQ(d.depthStencilFormat, gfx::kFormatD24S8);
    EXPECT_EQ(d.postEffectWord & 0x1, 0x1);
    EXPECT_NE(d.vertexDecls[1], nullptr);
    // Checks the state cache here and the device further down. The cache skips nothing wrongly
    // only if both hold the same value.
    EXPECT_EQ(QoD3DStateCache.samplerState[7][gfx::ss::kMipFilter], gfx::kFilterLinear);
    uint32_t value = 0;
    d.device->getRenderState(gfx::rs::kLighting, &value);
    EXPECT_EQ(value, 0u);
    d.device->getSamplerState(7, gfx::ss::kMipFilter, &value);
    EXPECT_EQ(value, gfx::kFilterLinear);
    // Start-up presents once by itself. The record's own "presents" counter does not include it:
    // the present test below finds 1 there after its first frame.
    EXPECT_EQ(Stats()[gfx::Op::Present], 1u);
}

TEST_F(D3DTest, AWindowedDeviceIsPlacedFromTheSettings) {
    // -1 asks for a centred window on that axis: (1280 - 800) / 2 = 240. The top of 20 is used as
    // given.
    g_pcSettings.WindowLeft = -1;
    g_pcSettings.WindowTop = 20;
    g_pcSettings.WindowWidth = 800;
    g_pcSettings.WindowHeight = 500;  // 16:10
    g_pcSettings.AspectRatio = 3;
    QoD3DInit(&QoDeviceRecord);
    QoCheckShaderModel();
    ASSERT_EQ(QoCreateAppWindow(nullptr, ui::kSwShowNormal, 0), 1);
    // Start() leaves no room for this request, so its steps are written out here and the flag is
    // set before the device is started.
    QoDeviceRecord.requestedWindowed = 1;
    QoD3DStartDevice(&QoDeviceRecord);
    QoPumpMessages();
    EXPECT_TRUE(QoDeviceRecord.presentation.windowed);
    // Direct3D requires a refresh rate of 0 for a windowed device.
    EXPECT_EQ(QoDeviceRecord.presentation.fullScreenRefreshRate, 0u);
    EXPECT_EQ(QoWindowX, 240);
    EXPECT_EQ(QoWindowY, 20);
    // The class comes from the window's shape: 800 / 500 = 1.6, which is 16:10.
    EXPECT_EQ(QoDeviceRecord.windowAspectClass, 2);
    EXPECT_EQ(QoAspectClassEffective, 2);
    EXPECT_EQ(QoDeviceRecord.requestedWindowed, 1);
}

TEST_F(D3DTest, VerticalSyncUsesTwoBuffersOrIsSavedAsOff) {
    PcScratch scratch;
    // Vertical sync can be switched off and saved during start-up, so the settings file is pointed
    // into the scratch folder.
    std::snprintf(g_pcSettings.settingsPath, sizeof g_pcSettings.settingsPath, "%s",
                  (scratch / "pcconfig.txt").c_str());
    g_pcSettings.VerticalSync = 1;
    Start();
    EXPECT_EQ(QoDeviceRecord.presentation.backBufferCount, 2u);
    EXPECT_EQ(QoDeviceRecord.presentation.presentationInterval, gfx::kPresentIntervalOne);
    EXPECT_EQ(QoDeviceRecord.requestedVerticalSync, 1);

    ResetAll();
    // ResetAll replaced the whole settings record, including this path, so it has to be set again.
    std::snprintf(g_pcSettings.settingsPath, sizeof g_pcSettings.settingsPath, "%s",
                  (scratch / "pcconfig.txt").c_str());
    g_pcSettings.VerticalSync = 1;
    gfx::Caps caps = gfx::test::defaultCaps();
    // The adapter offers nothing but immediate presentation, so the request for vertical sync
    // cannot be met.
    caps.presentationIntervals = gfx::kPresentIntervalImmediate;
    gfx::test::setCaps(&caps);
    Start();
    EXPECT_EQ(QoDeviceRecord.presentation.backBufferCount, 1u);
    EXPECT_EQ(QoDeviceRecord.presentation.presentationInterval, gfx::kPresentIntervalImmediate);
    // The refused request is written back to the settings and on to the file, so the saved value
    // matches what the device does.
    EXPECT_EQ(g_pcSettings.VerticalSync, 0);
    // The padding and the CR LF are part of the file's format and are checked with the value.
    EXPECT_NE(scratch.Read("pcconfig.txt").find("VerticalSync                0\r\n"),
              std::string::npos);
}

TEST_F(D3DTest, BehaviourFlagsFollowTheVertexProcessing) {
    struct Case {
        uint32_t vs;
        uint32_t devCaps;
        int32_t software;
        uint8_t multithreaded;
        uint32_t flags;
    };
    // A vertex shader version alone selects hardware processing, even without the transform
    // capability. That capability without vertex shaders gives mixed processing, and neither gives
    // software. The last row forces software on a shader model 3 card and asks for multithreading;
    // its flags have no pure device.
    const Case cases[] = {
        {VS(1, 1), 0, 0, 0, gfx::kCreatePureDevice | gfx::kCreateHardwareVertexProcessing},
        {0, gfx::kDevCapsHwTransformAndLight, 0, 0,
         gfx::kCreatePureDevice | gfx::kCreateMixedVertexProcessing},
        {0, 0, 0, 0, gfx::kCreatePureDevice | gfx::kCreateSoftwareVertexProcessing},
        {VS(3, 0), 0, 1, 1, gfx::kCreateSoftwareVertexProcessing | gfx::kCreateMultithreaded},
    };
    for (const Case& c : cases) {
        ResetAll();
        gfx::Caps caps = gfx::test::defaultCaps();
        caps.vertexShaderVersion = c.vs;
        caps.devCaps = c.devCaps;
        gfx::test::setCaps(&caps);
        g_pcSettings.ForceMultithreadedD3D = c.multithreaded;
        QoD3DInit(&QoDeviceRecord);
        // Set directly, after QoD3DInit, so the software row needs no special card.
        QoDeviceRecord.forceSoftwareVertexProcessing = c.software;
        QoD3DStartDevice(&QoDeviceRecord);
        EXPECT_EQ(QoDeviceRecord.behaviourFlags, c.flags) << c.vs;
        EXPECT_NE(QoDeviceRecord.device, nullptr);
    }
}

TEST_F(D3DTest, CreationRetriesThenTriesSmallBeforeItGivesUp) {
    // The next three creations fail. Each failure is followed by a pause of 500 ms, and the fourth
    // attempt succeeds at the full size.
    gfx::test::failDeviceCreation(plat::kOutOfVideoMemory, 3);
    Start();
    EXPECT_EQ(g_d3dSleeps, (std::vector<uint32_t>{500, 500, 500}));
    EXPECT_EQ(QoScreenWidth, 1024);

    ResetAll();
    // Six failures cost five pauses, and the seventh attempt succeeds at 640 x 480. The size
    // obtained is then carried into the screen globals, their halves and the settings.
    gfx::test::failDeviceCreation(plat::kFail, 6);
    Start();
    EXPECT_EQ(g_d3dSleeps, std::vector<uint32_t>(5, 500));
    EXPECT_EQ(QoScreenWidth, 640);
    EXPECT_EQ(QoScreenHeight, 480);
    EXPECT_EQ(QoScreenHalfWidth, 320);
    EXPECT_EQ(QoScreenHalfHeight, 240);
    EXPECT_EQ(g_pcSettings.ScreenWidth, 640);

    struct Case {
        plat::Result result;
        const char* text;
    };
    // Three results have a message of their own; kFail stands for the general message, which
    // prints the result's number.
    const Case cases[] = {
        {plat::kOutOfVideoMemory, "Out of Video Memory. Application will now exit"},
        {plat::kDeviceLost, "Lost d3d device. Application will now exit"},
        {plat::kNotAvailable, "d3d device unavailable. Application will now exit"},
        {plat::kFail,
         "Failed to create d3d device. Application will now exit.\nError = 0x88990001"},
    };
    for (const Case& c : cases) {
        ResetAll();
        // One failure more than above, so the 640 x 480 attempt fails too and the program ends
        // with code 3.
        gfx::test::failDeviceCreation(c.result, 7);
        EXPECT_EXIT(Start(), testing::ExitedWithCode(3), c.text);
    }
}

plat::Result OfferTwoAndFourSamples(uint32_t type, gfx::Format, uint32_t* levels) {
    *levels = 3;
    // Three quality levels are numbered 0 to 2, which is why the test below expects quality 2, the
    // highest, whenever anti-aliasing is on.
    return type == 2 || type == 4 ? plat::kOk : plat::kNotAvailable;
}

TEST_F(D3DTest, AntiAliasingTakesAUsableLevel) {
    struct Case {
        uint32_t vendor, device;
        int32_t fsaa;
        int32_t level;
        uint32_t type;
    };
    // FSAA levels 1, 2 and 3 ask for 2, 4 and 8 samples. A level that cannot be used becomes 0 and
    // does not fall to a lower one: level 3 gives no anti-aliasing although four samples are
    // offered.
    const Case cases[] = {
        {0, 0, 2, 2, 4},           {0, 0, 1, 1, 2},
        {0, 0, 3, 0, 0},            // eight samples are not offered
        {0x10DE, 0x0312, 1, 0, 0},  // never two samples on this card
        {0x10DE, 0x0312, 2, 2, 4},
    };
    for (const Case& c : cases) {
        ResetAll();
        Adapter(c.vendor, c.device, VS(3, 0), PS(3, 0));
        gfx::test::setMultiSampleAnswer(OfferTwoAndFourSamples);
        // High detail would switch anti-aliasing off in each case, as the end of this test shows.
        g_pcSettings.UseHires = 0;
        g_pcSettings.FSAA = c.fsaa;
        Start();
        EXPECT_EQ(QoDeviceRecord.antiAlias, c.level) << c.device << "/" << c.fsaa;
        EXPECT_EQ(QoDeviceRecord.presentation.multiSampleType, c.type);
        EXPECT_EQ(QoDeviceRecord.presentation.multiSampleQuality, c.level ? 2u : 0u);
        // The setting is changed to the level in use, so a refused request reads 0 afterwards.
        EXPECT_EQ(g_pcSettings.FSAA, c.level);
        // Starts at a value that is neither expected result, so a read that stores nothing cannot
        // pass.
        uint32_t on = 9;
        QoDeviceRecord.device->getRenderState(gfx::rs::kMultisampleAntialias, &on);
        EXPECT_EQ(on, c.level ? 1u : 0u);
    }
    // High detail takes anti-aliasing away.
    ResetAll();
    gfx::test::setMultiSampleAnswer(OfferTwoAndFourSamples);
    g_pcSettings.UseHires = 1;
    g_pcSettings.FSAA = 2;
    Start();
    EXPECT_EQ(QoDeviceRecord.antiAlias, 0);
}

TEST_F(D3DTest, AnExistingDeviceIsResetOnlyWhileTheWindowIsActive) {
    Start();
    QoDeviceRecord.lostDeviceCallback = RecordLost;
    ASSERT_EQ(QoWindowActive, 1);
    // A temporary target is held: the reset releases it first.
    ASSERT_NE(QoRndrTargetAcquire(), nullptr);
    g_pcSettings.ScreenWidth = 800;
    g_pcSettings.ScreenHeight = 600;
    QoDeviceRecord.requestedModeIndex = QoFindDisplayMode(800, 600, 60, 0);
    // With a device already present this call resets it instead of creating another, so the Reset
    // count is what tells whether it acted.
    QoD3DCreateDevice(&QoDeviceRecord, 1);
    EXPECT_EQ(Stats()[gfx::Op::Reset], 1u);
    // A reset refused because a default-pool object was still alive would be counted here, so 0
    // shows that the temporary target was released in time.
    EXPECT_EQ(Stats().failed[size_t(gfx::Op::Reset)], 0u);
    EXPECT_EQ(QoScreenWidth, 800);
    EXPECT_EQ(QoRndrTargetsInUse(), 0);
    // The default surfaces are taken again and bound, the default states set.
    ASSERT_NE(QoDeviceRecord.backBuffer, nullptr);
    EXPECT_EQ(QoDeviceRecord.boundColour[0], QoDeviceRecord.backBuffer);
    uint32_t cull = 0;
    QoDeviceRecord.device->getRenderState(gfx::rs::kCullMode, &cull);
    EXPECT_EQ(cull, gfx::kCullNone);

    // Lost: the callback hears of it and nothing is reset.
    gfx::test::setDeviceLoss(QoDeviceRecord.device, gfx::test::LossStage::Lost);
    QoD3DCreateDevice(&QoDeviceRecord, 1);
    // The 800 comes from the reset above: the callback is given the current presentation
    // parameters, not those of the first start.
    EXPECT_EQ(g_lostCalls, std::vector<uint32_t>{800});
    EXPECT_EQ(Stats()[gfx::Op::Reset], 1u);

    // Inactive: no change to the device.
    gfx::test::setDeviceLoss(QoDeviceRecord.device, gfx::test::LossStage::NotReset);
    ASSERT_TRUE(ui::headless::setActive(false));
    // The pump delivers the activation message, so the window state has changed before the device
    // code looks at it.
    QoPumpMessages();
    QoD3DCreateDevice(&QoDeviceRecord, 1);
    EXPECT_EQ(Stats()[gfx::Op::Reset], 1u);

    // Back: the lost device is reset and its default-pool objects rebuilt,
    // without the set-up of a new device (the feature words stay).
    ASSERT_TRUE(ui::headless::setActive(true));
    QoPumpMessages();
    // A marker value. The set-up of a new device would compose this word again and overwrite it.
    QoDeviceRecord.postEffectWord = 0x7777;
    QoD3DCreateDevice(&QoDeviceRecord, 1);
    EXPECT_EQ(Stats()[gfx::Op::Reset], 2u);
    EXPECT_EQ(Stats().failed[size_t(gfx::Op::Reset)], 0u);
    EXPECT_EQ(QoDeviceRecord.device->testCooperativeLevel(), plat::kOk);
    EXPECT_EQ(QoDeviceRecord.boundColour[0], QoDeviceRecord.backBuffer);
    EXPECT_EQ(QoDeviceRecord.postEffectWord, 0x7777);
}

TEST_F(D3DTest, ALostDeviceIsResetByThePresentAfterTheWindowComesBack) {
    Start();
    QoDeviceRecord.presentWindow = QoAppWindow;
    EXPECT_EQ(QoD3DPresentFrame(), 0);
    EXPECT_EQ(QoDeviceRecord.lastPresentResult, plat::kOk);
    EXPECT_EQ(QoDeviceRecord.presents, 1u);
    // The frame's present leaves -1 in this state word.
    EXPECT_EQ(QoDeviceRecord.deviceStateWords[4], -1);

    // Minimised: presents fail, nothing is reset.
    gfx::test::setDeviceLoss(QoDeviceRecord.device, gfx::test::LossStage::NotReset);
    ASSERT_TRUE(ui::headless::setActive(false));
    QoPumpMessages();
    // An inactive window must not cause a reset. The present just reports the loss, and the work
    // is left for a later call.
    EXPECT_EQ(QoD3DPresent(&QoDeviceRecord, nullptr, nullptr, nullptr, nullptr), plat::kDeviceLost);
    EXPECT_EQ(Stats()[gfx::Op::Reset], 0u);

    // Restored: the next present resets the device, the one after succeeds.
    ASSERT_TRUE(ui::headless::setActive(true));
    QoPumpMessages();
    // This call performs the reset but still reports the loss, because its own frame was not
    // shown. A caller sees success one present later.
    EXPECT_EQ(QoD3DPresent(&QoDeviceRecord, nullptr, nullptr, nullptr, nullptr), plat::kDeviceLost);
    EXPECT_EQ(Stats()[gfx::Op::Reset], 1u);
    EXPECT_EQ(QoD3DPresent(&QoDeviceRecord, nullptr, nullptr, nullptr, nullptr), plat::kOk);
    // Counts attempts, not successes: one frame present and three direct ones, two of which
    // reported a lost device.
    EXPECT_EQ(QoDeviceRecord.presents, 4u);
}

TEST_F(D3DTest, ALostDeviceResetRecreatesEveryDefaultPoolOwnerInOrder) {
    Start();
    QoD3DDeviceManager& d = QoDeviceRecord;
    d.lostDeviceCallback = RecordLost;
    // Default-pool objects of several owners: the scene targets (made with
    // the device), the stencil-shadow buffer, a temporary target. The device
    // refuses to reset while any of them lives.
    ASSERT_NE(d.sceneTargets[0], nullptr);
    ASSERT_TRUE(QoShadowVolumeBufferCreate());
    ASSERT_NE(QoRndrTargetAcquire(), nullptr);
    // A value other than 0, so that the check after the reset can show it being cleared.
    QoFrameDrawCount = 12;
    // Empties the trace, so that the entries read below come from this test's reset and not from
    // start-up.
    QoEngineViewResetForTests();

    gfx::test::setDeviceLoss(d.device, gfx::test::LossStage::Lost);
    QoD3DCreateDevice(&d, 1);
    // While the device cannot be reset yet, the callback runs but no reset is tried and no owner
    // is called.
    EXPECT_EQ(g_lostCalls.size(), 1u);
    EXPECT_EQ(Stats()[gfx::Op::Reset], 0u);
    EXPECT_EQ(QoRenderTrace.count, 0);

    gfx::test::setDeviceLoss(d.device, gfx::test::LossStage::NotReset);
    QoD3DCreateDevice(&d, 1);
    EXPECT_EQ(Stats()[gfx::Op::Reset], 1u);
    EXPECT_EQ(Stats().failed[size_t(gfx::Op::Reset)], 0u);
    EXPECT_EQ(d.device->testCooperativeLevel(), plat::kOk);

    std::vector<int32_t> owners;
    // The trace also holds other kinds of entries; just the owner entries are kept, in the order
    // they were recorded.
    for (int32_t i = 0; i < QoRenderTrace.count; ++i)
        if (QoRenderTrace.entries[i].op == kQoRopDeviceOwner)
            owners.push_back(QoRenderTrace.entries[i].arg);
    // The sequence is compared whole, so an owner that is added, dropped or moved has to be
    // changed here as well.
    const std::vector<int32_t> order = {
        kQoOwnerSceneTargets,  kQoOwnerPostFilterTargets, kQoOwnerEngineFirst,
        kQoOwnerSlotObjects,   kQoOwnerEngineSecond,      kQoOwnerShadowVolumeBuffer,
        kQoOwnerSharedBuffers, kQoOwnerDynamicBuffers,    kQoOwnerEngineThird,
        kQoOwnerDefaultStates, kQoOwnerCaptureTools};
    EXPECT_EQ(owners, order);

    // Made again on the reset device; the temporary target stays given back.
    ASSERT_NE(d.backBuffer, nullptr);
    ASSERT_NE(d.sceneTargets[0], nullptr);
    ASSERT_NE(d.sceneSurfaces[0], nullptr);
    EXPECT_NE(QoShadowVolumeBuffer.device, nullptr);
    EXPECT_EQ(QoRndrTargetsInUse(), 0);
    EXPECT_EQ(QoFrameDrawCount, 0);

    // A second loss resets as cleanly: nothing was left behind.
    gfx::test::setDeviceLoss(d.device, gfx::test::LossStage::NotReset);
    // The objects made after the first reset must be released in their turn. One that an owner had
    // forgotten would make this reset fail and show in the failed count.
    QoD3DCreateDevice(&d, 1);
    EXPECT_EQ(Stats()[gfx::Op::Reset], 2u);
    EXPECT_EQ(Stats().failed[size_t(gfx::Op::Reset)], 0u);
}

// What the post-effect start-up made in the default pool is there again after
// a reset: the working targets at the screen size, and the full-screen mesh
// drawn after it; each filter that exists gets its Reset.
TEST_F(D3DTest, PostEffectObjectsAreMadeAgainAfterAReset) {
    Start();
    QoD3DDeviceManager& d = QoDeviceRecord;
    // The post effects take their memory between cursor and end, here 1 << 18 = 262144 bytes.
    // Static storage still exists when TearDown clears the post-effect state after the test body
    // has returned.
    alignas(16) static uint8_t buffer[1 << 18];
    uintptr_t cursor = reinterpret_cast<uintptr_t>(buffer);
    uintptr_t end = cursor + sizeof buffer;
    QoPostEffectInit(QO_POSTFX_BLOOM, &cursor, &end);
    QoMainFilter* main = QoPostFilters.main;
    ASSERT_NE(main, nullptr);
    ASSERT_NE(QoRndrWorkingTargets.targets[0], nullptr);
    ASSERT_NE(QoRndrUnitMeshes.fullScreen, nullptr);

    gfx::test::setDeviceLoss(d.device, gfx::test::LossStage::NotReset);
    QoD3DCreateDevice(&d, 1);
    ASSERT_EQ(Stats()[gfx::Op::Reset], 1u);
    EXPECT_EQ(Stats().failed[size_t(gfx::Op::Reset)], 0u);
    // Shows that the main filter's Reset was called.
    EXPECT_EQ(main->historyReset, 1);
    int32_t w = 0, h = 0;
    // The expected size comes from the same function and the current back buffer, so the test does
    // not fix the working-size rule itself.
    QoRndrWorkingSize(d.presentation.backBufferWidth, d.presentation.backBufferHeight, &w, &h);
    for (const QoTexture* t : QoRndrWorkingTargets.targets) {
        ASSERT_NE(t, nullptr);
        EXPECT_NE(t->d3dTexture, nullptr);
        EXPECT_EQ(t->width, w);
        EXPECT_EQ(t->height, h);
    }
    // Clears the counts of start-up and reset, so that the single draw below can be compared with
    // exactly 1.
    d.device->resetStats();
    QoRndrSetTargetState(kQoTargetBackBuffer);
    // Drawing is valid between beginScene and endScene; the draw after the reset shows that the
    // rebuilt mesh can be used, not merely that its pointer is set.
    d.device->beginScene();
    QoRndrDrawFullScreen();
    d.device->endScene();
    EXPECT_EQ(Stats()[gfx::Op::DrawPrimitive], 1u);
    EXPECT_EQ(Stats().failed[size_t(gfx::Op::DrawPrimitive)], 0u);
}

TEST_F(D3DTest, AResetRefusedWhileAnObjectLivesStopsBeforeTheOwners) {
    Start();
    QoD3DDeviceManager& d = QoDeviceRecord;
    // A default-pool texture no owner releases.
    gfx::Texture* stray = nullptr;
    ASSERT_EQ(d.device->createTexture(8, 8, 1, gfx::kUsageRenderTarget, gfx::kFormatA8R8G8B8,
                                      gfx::kPoolDefault, &stray),
              plat::kOk);
    QoEngineViewResetForTests();
    // The owners have let go of their objects by now, but the stray texture still blocks the
    // device.
    EXPECT_EQ(QoRndrResetDevice(), plat::kInvalidCall);
    EXPECT_EQ(QoRenderTrace.count, 0);
    // The scene targets were released before the attempt and are not made again after a refusal,
    // so until a reset succeeds this pointer is null.
    EXPECT_EQ(d.sceneTargets[0], nullptr);
    stray->release();
    // A refused reset can be repeated. With the stray gone, the same call succeeds and the owners
    // make their objects again.
    EXPECT_EQ(QoRndrResetDevice(), plat::kOk);
    EXPECT_NE(d.sceneTargets[0], nullptr);
}

}  // namespace
