// The device manager: its record, the display modes and the options screen's
// edits, the aspect, the depth-format probe, the feature words and the vendor
// answers.
#include "davade/qo3d/tests/devlayer_fixture.h"

#include "davade/pc/tests/pc_scratch.h"
#include "davade/qo3d/qopostfx.h"

#include <set>
#include <string>
#include <vector>

namespace {

using devlayer_test::DevLayerTest;
namespace gfx = plat::gfx;

using DeviceManager = DevLayerTest;

// Refills the mode table from slot 0 and leaves modeCount at the length of the list, so a shorter
// list hides the later entries of an earlier one. Nothing here checks the length: the list must
// fit the record's table. Indices in the tests below are positions in the list passed here.
void AddModes(std::initializer_list<gfx::DisplayMode> modes) {
    QoD3DDeviceManager& d = QoDeviceRecord;
    d.modeCount = 0;
    for (const gfx::DisplayMode& m : modes)
        d.modes[d.modeCount++] = m;
}

// One search: width, height and rate are what is asked for, index is the table entry that must be
// found.
struct FindModeCase {
    uint32_t width, height, rate;
    int32_t index;
};

TEST_F(DeviceManager, TheNearestWidthThenHeightThenRateIsFound) {
    EXPECT_EQ(QoFindDisplayMode(800, 600, 60, 0), 0);  // an empty list: its count
    AddModes({{640, 480, 60},
              {800, 600, 60},
              {800, 600, 75},
              {1024, 600, 60},
              {1024, 768, 60},
              {1024, 768, 75}});
    // The three keys rank strictly. For 1000x700 at 70 Hz, width 1024 is 24 away and 800 is 200
    // away; among the 1024 entries 768 is 68 away and 600 is 100 away; then 75 Hz beats 60 Hz,
    // giving entry 5. Height 684 is 84 from both 600 and 768, so the later entry wins the tie. In
    // the third row the exact width of 800 is chosen although its height is 400 short.
    const FindModeCase cases[] = {
        {1000, 700, 70, 5},                     // 1024 wide, then 768 high, then 75 Hz
        {1024, 684, 60, 4},                     // the later of two heights as near
        {810, 1000, 61, 1}, {810, 1000, 0, 2},  // no rate asked: the later mode of the size
        {0, 0, 0, 0},       {5000, 5000, 5000, 5},
    };
    for (const FindModeCase& c : cases)
        EXPECT_EQ(QoFindDisplayMode(c.width, c.height, c.rate, 0), c.index) << c.width;
    // A full-screen search must leave the table as it was. This is checked before the windowed
    // search below, which does write to the entry it picks.
    EXPECT_EQ(QoDeviceRecord.modes[5].width, 1024u);

    // Windowed, the chosen entry takes the size asked for.
    EXPECT_EQ(QoDeviceRecord.FindDisplayMode(900, 700, 60, 1), 1);
    // Width 900 is 100 from 800 and 124 from 1024, so entry 1 is picked and then overwritten. The
    // table no longer holds 800x600 at 60 Hz, and a later search by index or size sees the
    // window's size instead.
    EXPECT_EQ(QoDeviceRecord.modes[1].width, 900u);
    EXPECT_EQ(QoDeviceRecord.modes[1].height, 700u);
    // The rate asked for equals the entry's own, so 60 holds whether the rate is written or kept.
    EXPECT_EQ(QoDeviceRecord.modes[1].refreshRate, 60u);
}

TEST_F(DeviceManager, AspectClassesOfCommonSizes) {
    struct Case {
        uint32_t width, height;
        int32_t aspect;
    };
    // 1280x800 and 1680x1050 are both 1.6 and fall in class 2. 1920x1080 is about 1.78 and falls
    // in class 1, as does the much wider 3840x1080 at about 3.56. 1280x1024 is 1.25, below 4:3,
    // and still counts as class 0. A zero width or height also gives class 0, so a size that is
    // not known yet can be passed in.
    const Case cases[] = {{1280, 800, 2},  {1920, 1080, 1}, {1024, 768, 0}, {1280, 1024, 0},
                          {1680, 1050, 2}, {3840, 1080, 1}, {640, 0, 0},    {0, 480, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(QoD3DDeviceManager::AspectClass(c.width, c.height), c.aspect)
            << c.width << "x" << c.height;
}

TEST_F(DeviceManager, InitClearsTheRecordButTheAdoptedWindow) {
    QoD3DDeviceManager& d = QoDeviceRecord;
    // Each field gets a value that differs from its default, so that a reset can be told from a
    // field left alone. The window is given the record's own address merely as a pointer that is
    // easy to recognise; here it is compared and not used as a window.
    d.modeCount = 3;
    d.antiAlias = 2;
    d.window = &d;
    d.presentation.windowed = true;
    d.Init();
    EXPECT_EQ(d.modeCount, 0);
    EXPECT_EQ(d.antiAlias, 0);
    EXPECT_EQ(d.window, &d);
    EXPECT_EQ(d.ownerThread, -1);
    EXPECT_EQ(d.deviceType, 1u);
    EXPECT_EQ(d.targetCount, 1);
    // The bound depth starts as the unknown marker, which is also what releasing the default pool
    // leaves in it.
    EXPECT_EQ(d.boundDepth, QoSurfaceUnknown());
    // -1 marks a slot without a target kind. UpdateFeatureWords leaves the same value in the slots
    // past the requested count.
    EXPECT_EQ(d.targetKinds[0], -1);
    EXPECT_EQ(d.targetKinds[3], -1);
    EXPECT_FLOAT_EQ(d.displayAspectRatio, 4.0f / 3.0f);
    EXPECT_FLOAT_EQ(d.windowAspectRatio, 4.0f / 3.0f);
    EXPECT_FALSE(d.presentation.windowed);
    EXPECT_EQ(d.device, nullptr);
}

TEST_F(DeviceManager, ThePendingModeStepsBySizeAndByRate) {
    QoD3DDeviceManager& d = QoDeviceRecord;
    AddModes({{640, 480, 60},
              {640, 480, 75},
              {800, 600, 60},
              {800, 600, 72},
              {800, 600, 85},
              {1024, 768, 70}});
    struct Case {
        int32_t from;
        void (QoD3DDeviceManager::*step)();
        int32_t to;
    };
    // A size step first moves to the neighbouring size and then takes the rate there nearest to
    // the one it left. From entry 1 at 75 Hz, the 800x600 rates 60, 72 and 85 are 15, 3 and 10
    // away, so 72 wins. From entry 5 at 70 Hz, stepping on wraps to 640x480, where 75 is 5 away
    // and 60 is 10 away. A rate step stays within the size. The last two rows start just outside
    // the table on either side, and such an index is left untouched.
    const Case cases[] = {
        {0, &QoD3DDeviceManager::NextResolution, 2},    // the same rate
        {1, &QoD3DDeviceManager::NextResolution, 3},    // 75: the nearest, 72
        {4, &QoD3DDeviceManager::NextResolution, 5},    // the only one
        {5, &QoD3DDeviceManager::NextResolution, 1},    // wrapping; 75 is nearest to 70
        {2, &QoD3DDeviceManager::PrevResolution, 0},    // walking backward: the same rate
        {5, &QoD3DDeviceManager::PrevResolution, 3},    // backward from 85: 72 first
        {0, &QoD3DDeviceManager::PrevResolution, 5},    // wrapping
        {2, &QoD3DDeviceManager::NextRefreshRate, 3},   //
        {4, &QoD3DDeviceManager::NextRefreshRate, 2},   // wrapping within the size
        {2, &QoD3DDeviceManager::PrevRefreshRate, 4},   //
        {5, &QoD3DDeviceManager::NextRefreshRate, 5},   // no other rate
        {-1, &QoD3DDeviceManager::NextResolution, -1},  // no mode pending
        {6, &QoD3DDeviceManager::PrevRefreshRate, 6},
    };
    // The pending index is both the input and the result of a step, so it is set again for each
    // row.
    for (const Case& c : cases) {
        d.requestedModeIndex = c.from;
        (d.*c.step)();
        EXPECT_EQ(d.requestedModeIndex, c.to) << c.from;
    }
    // One size only: stepping the size keeps it.
    AddModes({{800, 600, 60}, {800, 600, 75}});
    // Starting from the second entry shows that the rate is kept too; falling back to the first
    // entry of the size would give 0.
    d.requestedModeIndex = 1;
    d.NextResolution();
    EXPECT_EQ(d.requestedModeIndex, 1);
}

TEST_F(DeviceManager, TheOptionsScreenEditsPendingSettings) {
    QoD3DDeviceManager& d = QoDeviceRecord;
    d.Init();
    d.presentation.windowed = false;
    d.defaultModeIndex = 3;
    d.verticalSync = 1;
    d.antiAlias = 2;
    // SettingsChanged also compares the target counts, as the check with 3 below shows, so they
    // must agree here or the first check would report a change.
    d.requestedTargetCount = d.targetCount;
    // Copies the settings in force into the requested fields, which are the ones the options
    // screen edits. The mode index comes from defaultModeIndex.
    d.BeginSettingsEdit();
    EXPECT_EQ(d.requestedModeIndex, 3);
    EXPECT_EQ(d.requestedAntiAlias, 2);
    EXPECT_FALSE(d.SettingsChanged());
    // The argument is a truth value: 5 is stored as 1, so it compares properly with a windowed
    // flag of 0 or 1.
    d.SetPendingWindowed(5);
    EXPECT_EQ(d.requestedWindowed, 1);
    EXPECT_TRUE(d.SettingsChanged());
    // Starting the edit again drops the pending windowed flag. Otherwise the next check could pass
    // because of that flag and not because of the target count.
    d.BeginSettingsEdit();
    d.requestedTargetCount = 3;
    EXPECT_TRUE(d.SettingsChanged());

    g_pcSettings.AspectRatio = 2;
    // The applied fields take the settings in force, not the pending ones: the target count is
    // recorded as 1 although 3 is still requested. The aspect comes from the settings block and
    // the windowed flag from the presentation parameters.
    d.RecordAppliedSettings();
    EXPECT_EQ(d.appliedModeIndex, 3);
    EXPECT_EQ(d.appliedVerticalSync, 1);
    EXPECT_EQ(d.appliedAntiAlias, 2);
    EXPECT_EQ(d.appliedTargetCount, 1);
    EXPECT_EQ(d.appliedAspect, 2);
    EXPECT_EQ(d.appliedWindowed, 0);
}

TEST_F(DeviceManager, TheAspectFollowsTheWindowAndTheSetting) {
    QoD3DDeviceManager& d = QoDeviceRecord;
    d.Init();
    // Class and ratio are filled in by hand as if the screen were 16:9, while the window size
    // below is 1.6. The two differ so that the checks can tell which of them was used.
    d.windowAspectClass = 1;
    d.windowAspectRatio = 16.0f / 9.0f;
    g_pcSettings.WindowWidth = 1280;
    g_pcSettings.WindowHeight = 800;
    // With setting 3 the aspect follows the screen or window; settings 0 and 1, tried further
    // down, force 4:3 and 16:9.
    g_pcSettings.AspectRatio = 3;
    d.presentation.windowed = false;
    d.UpdateAspect();  // full screen: the screen's own aspect
    EXPECT_EQ(QoAspectClassEffective, 1);
    EXPECT_EQ(g_qoSettingsWords.aspectSetting, 3);
    EXPECT_EQ(g_qoSettingsWords.customAspect, 16.0f / 9.0f);
    // Windowed, the class and ratio are worked out afresh from the window size: 1280 / 800 = 1.6,
    // which is class 2. In full screen the same size was ignored.
    d.presentation.windowed = true;
    d.UpdateAspect();
    EXPECT_EQ(d.windowAspectClass, 2);
    EXPECT_FLOAT_EQ(d.EffectiveAspectRatio(), 1.6f);
    EXPECT_EQ(QoAspectClassEffective, 2);
    EXPECT_EQ(QoGetAspectRatio(), 1.6f);
    // The forced setting wins over the window, whose own ratio is still 1.6.
    g_pcSettings.AspectRatio = 1;
    d.UpdateAspect();
    EXPECT_EQ(QoAspectClassEffective, 1);
    EXPECT_EQ(d.EffectiveAspectClass(), 1);
    EXPECT_FLOAT_EQ(d.EffectiveAspectRatio(), 16.0f / 9.0f);
    EXPECT_EQ(g_qoSettingsWords.aspectSetting, 1);
    EXPECT_EQ(QoGetAspectRatio(), 1.7777778f);
    g_pcSettings.AspectRatio = 0;
    d.UpdateAspect();
    EXPECT_FLOAT_EQ(d.EffectiveAspectRatio(), 4.0f / 3.0f);

    // A window of no height keeps the screen ratio the settings block had.
    g_pcSettings.AspectRatio = 3;
    // The ratio becomes 0 rather than the result of a division by zero, but QoGetAspectRatio does
    // not pass that on: it still returns the 1.6 that 1280x800 had given. Code that divides by the
    // aspect should therefore read it there and not from windowAspectRatio.
    g_pcSettings.WindowHeight = 0;
    d.UpdateAspect();
    EXPECT_EQ(d.windowAspectRatio, 0.0f);
    EXPECT_EQ(QoGetAspectRatio(), 1.6f);
}

// The vendor formats accepted; the adapter answers for every other format.
std::set<gfx::Format> g_accepted;

bool VendorFormat(gfx::Format f) {
    return f == gfx::kFormatIntz || f == gfx::kFormatRawz || f == gfx::kFormatDf24 ||
           f == gfx::kFormatNull;
}

// Answers for the fake adapter when it is asked whether a format is supported. kNotReady means
// that this function has no opinion, and the adapter then uses its own answer; kNotAvailable is a
// real refusal. The list is a global read at call time because the handler is a plain function, so
// it must be filled before the probe runs.
plat::Result AcceptListed(uint32_t, gfx::ResourceType, gfx::Format format) {
    if (!VendorFormat(format))
        return plat::kNotReady;
    return g_accepted.count(format) ? plat::kOk : plat::kNotAvailable;
}

// The refusal has to come before the delegation, since AcceptListed would leave R5G6B5 to the
// adapter.
plat::Result RefuseR5G6B5(uint32_t usage, gfx::ResourceType type, gfx::Format format) {
    if (format == gfx::kFormatR5G6B5)
        return plat::kNotAvailable;
    return AcceptListed(usage, type, format);
}

TEST_F(DeviceManager, TheDepthFormatsFollowTheVendorAndTheAdapter) {
    const gfx::Format INTZ = gfx::kFormatIntz, RAWZ = gfx::kFormatRawz, DF24 = gfx::kFormatDf24,
                      NUL = gfx::kFormatNull, R565 = gfx::kFormatR5G6B5,
                      ARGB = gfx::kFormatA8R8G8B8, D24S8 = gfx::kFormatD24S8;
    // The first five fields set up the probe and the rest are what it must leave in the record. A
    // depthTexture of 0 means that no depth texture format was found.
    struct Case {
        uint32_t vendor;
        std::vector<gfx::Format> accepted;
        int32_t antiAlias;
        uint8_t vendorExtensions, hires;
        gfx::Format depthTexture, depthOnlyColour, depthStencil;
        uint8_t noDepthTexture, intz;
    };
    // For 0x10DE, INTZ is preferred to RAWZ, and the colour format for depth-only passes is the
    // null format if accepted, otherwise R5G6B5. For 0x1002, DF24 becomes the depth-stencil format
    // itself, so depthTexture stays 0 while noDepthTexture is still 0; INTZ is ignored there.
    // Other vendors get the defaults whatever they accept. The last three rows each take away one
    // condition, and each falls back to the defaults.
    const Case cases[] = {
        {0x10DE, {INTZ, RAWZ, NUL}, 0, 1, 1, INTZ, NUL, D24S8, 0, 1},
        {0x10DE, {RAWZ}, 0, 1, 1, RAWZ, R565, D24S8, 0, 0},
        {0x10DE, {}, 0, 1, 1, 0, ARGB, D24S8, 1, 0},  // neither: the defaults
        {0x1002, {DF24, INTZ}, 0, 1, 1, 0, R565, DF24, 0, 0},
        {0x1002, {}, 0, 1, 1, 0, ARGB, D24S8, 1, 0},
        {0x8086, {INTZ, DF24, NUL}, 0, 1, 1, 0, ARGB, D24S8, 1, 0},
        {0, {INTZ, DF24, NUL}, 0, 1, 1, 0, ARGB, D24S8, 1, 0},
        {0x10DE, {INTZ, NUL}, 1, 1, 1, 0, ARGB, D24S8, 1, 0},  // anti-aliasing on
        {0x10DE, {INTZ, NUL}, 0, 0, 1, 0, ARGB, D24S8, 1, 0},  // no vendor extensions
        {0x10DE, {INTZ, NUL}, 0, 1, 0, 0, ARGB, D24S8, 1, 0},  // no high detail
    };
    for (const Case& c : cases) {
        // Each row starts from a full reset, so the identifier, the answers and the settings all
        // have to be installed again before the device is made.
        ResetAll();
        gfx::AdapterIdentifier id = gfx::test::defaultIdentifier();
        id.vendorId = c.vendor;
        gfx::test::setIdentifier(&id);
        g_accepted = std::set<gfx::Format>(c.accepted.begin(), c.accepted.end());
        gfx::test::setFormatAnswer(AcceptListed);
        g_pcSettings.AllowVendorExtensions = c.vendorExtensions;
        g_pcSettings.UseHires = c.hires;
        MakeDevice();
        QoD3DDeviceManager& d = QoDeviceRecord;
        // Put into the record after the device exists and before the explicit probe, which must
        // see this row's level.
        d.antiAlias = c.antiAlias;
        d.ProbeDepthFormats();
        const std::string what = std::to_string(c.vendor) + "/" + std::to_string(c.accepted.size());
        EXPECT_EQ(d.depthTextureFormat, c.depthTexture) << what;
        EXPECT_EQ(d.depthOnlyColourFormat, c.depthOnlyColour) << what;
        EXPECT_EQ(d.depthStencilFormat, c.depthStencil) << what;
        EXPECT_EQ(d.noDepthTexture, c.noDepthTexture) << what;
        EXPECT_EQ(d.depthTextureIsIntz, c.intz) << what;
    }
    // An adapter without R5G6B5 targets pairs 32-bit colour with depth.
    ResetAll();
    gfx::AdapterIdentifier id = gfx::test::defaultIdentifier();
    id.vendorId = 0x10DE;
    gfx::test::setIdentifier(&id);
    g_accepted = {RAWZ};
    // This is the second row of the table with a different answer for R5G6B5: there RAWZ was
    // paired with R5G6B5, here it must be paired with A8R8G8B8.
    gfx::test::setFormatAnswer(RefuseR5G6B5);
    g_pcSettings.AllowVendorExtensions = 1;
    g_pcSettings.UseHires = 1;
    MakeDevice();
    QoDeviceRecord.ProbeDepthFormats();
    EXPECT_EQ(QoDeviceRecord.depthOnlyColourFormat, ARGB);
}

TEST_F(DeviceManager, TheFeatureWordsFollowTheWishesAndTheHardware) {
    struct Case {
        uint8_t hires;
        int32_t level;
        int32_t antiAlias;
        int32_t desiredQuality;
        gfx::Format depthTexture;
        int32_t method, quality;
        // 0x7A8C is the sum of the eight switches that start on: 0x4 + 0x8 + 0x80 + 0x200 + 0x800
        // + 0x1000 + 0x2000 + 0x4000. Without depth of field (0x8) it becomes 0x7A84, as in the
        // anti-aliasing row. The bits 0x1, 0x20 and 0x100 are added on top; 0x20 appears just in
        // the rows that keep method 2.
        int32_t postWord, sceneWord;
        // The kinds in slot order; their number is also the requested target count. The first two
        // rows differ in the depth texture alone: without one, kind 4 is requested as a fourth
        // target, and with INTZ three are enough.
        std::vector<int32_t> kinds;
    };
    // Switches on at the start: bloom 0x4, depth of field 0x8, speed blur
    // 0x80, colour 0x200, exposure 0x800, ring 0x1000, motion blur 0x2000,
    // lens 0x4000 and the keyless 0x40 (off).
    const Case cases[] = {
        {1, 6, 0, 1, 0, 2, 2, 0x21 | 0x7A8C | 0x100, 0x33, {0, 1, 3, 4}},
        {1, 6, 0, 1, gfx::kFormatIntz, 2, 2, 0x21 | 0x7A8C | 0x100, 0x33, {0, 1, 3}},
        // No high detail: method 1, quality 2 -> 1, and five switches off.
        {0, 6, 0, 2, 0, 1, 1, 0x1 | 0x4 | 0x80 | 0x200 | 0x800 | 0x1000, 0x1, {0}},
        // Level 3: depth of field and motion blur off, method and quality 1.
        {1, 3, 0, 2, 0, 1, 1, 0x1 | 0x4 | 0x80 | 0x100 | 0x200 | 0x800 | 0x1000 | 0x4000, 0x1, {0}},
        // Anti-aliasing: method 2 -> 0, quality 2 -> 0, depth of field off.
        {1, 6, 1, 2, 0, 0, 0, 0x1 | 0x7A84 | 0x100, 0x1, {0}},
    };
    PcScratch scratch;
    for (const Case& c : cases) {
        ResetAll();
        // UpdateFeatureWords saves the settings, so the path must point into the scratch directory
        // before it is called.
        std::snprintf(g_pcSettings.settingsPath, sizeof g_pcSettings.settingsPath, "%s",
                      (scratch / "pcconfig.txt").c_str());
        // Removes the file the previous row saved, which would otherwise satisfy the check at the
        // end of this row even if nothing were written.
        std::remove((scratch / "pcconfig.txt").c_str());
        g_pcSettings.UseHires = c.hires;
        g_pcSettings.DesiredDynamicLightQuality = c.desiredQuality;
        // Starts at 1 so that the 0 expected below shows a real change.
        g_pcSettings.ssaoAvailable = 1;
        g_pcSettings.edgeAAAvailable = 0;
        QoShaderLevel = c.level;
        QoD3DDeviceManager& d = QoDeviceRecord;
        d.Init();
        // Init clears the anti-aliasing level, so this row's values go in after it and before the
        // words are computed.
        d.antiAlias = c.antiAlias;
        d.depthTextureFormat = c.depthTexture;
        d.UpdateFeatureWords();
        const std::string what = std::to_string(c.hires) + "/" + std::to_string(c.level) + "/" +
                                 std::to_string(c.antiAlias);
        EXPECT_EQ(g_pcSettings.shadowMethod, c.method) << what;
        EXPECT_EQ(g_pcSettings.dynamicLightQuality, c.quality) << what;
        EXPECT_EQ(d.postEffectWord, c.postWord) << what;
        EXPECT_EQ(d.postEffectWord & 0x452, 0) << what;  // 0x2, 0x10, 0x40, 0x400 never
        if (!c.hires) {
            EXPECT_EQ(d.postEffectWord & 0x6108, 0) << what;  // 0x8, 0x100, 0x2000, 0x4000
        }
        EXPECT_EQ(d.sceneTargetWord, c.sceneWord) << what;
        EXPECT_EQ(g_pcSettings.ssaoAvailable, 0) << what;
        // The new count is a request; targetCount is not what is checked here.
        EXPECT_EQ(d.requestedTargetCount, int32_t(c.kinds.size())) << what;
        for (size_t i = 0; i < 4; ++i)
            EXPECT_EQ(d.targetKinds[i], i < c.kinds.size() ? c.kinds[i] : -1) << what << " " << i;
        // The settings are saved.
        EXPECT_NE(scratch.Read("pcconfig.txt").find("DesiredDynamicLightQuality"),
                  std::string::npos)
            << what;
    }
    // Below high detail the layer-175 switch goes off with the others.
    EXPECT_EQ(g_pcSettings.softParticlesAvailable, 1);
    // The 1 just checked was left by the last row, which ran with high detail on. This run keeps
    // shader level 6 but turns high detail off.
    ResetAll();
    g_pcSettings.UseHires = 0;
    QoShaderLevel = 6;
    QoDeviceRecord.Init();
    QoDeviceRecord.UpdateFeatureWords();
    EXPECT_EQ(g_pcSettings.softParticlesAvailable, 0);
}

TEST_F(DeviceManager, VendorAnswers) {
    struct Case {
        uint32_t vendor;
        uint64_t driver;
        bool oldAti;
    };
    // Packs four 16-bit parts with the most significant first, so comparing two versions as plain
    // integers compares them part by part. 6.14.10.6879 becomes 0x0006000E000A1ADF.
    auto version = [](uint64_t a, uint64_t b, uint64_t c, uint64_t d) {
        return a << 48 | b << 32 | c << 16 | d;
    };
    const Case cases[] = {
        {0x1002, version(6, 14, 10, 6879), false}, {0x1002, version(6, 14, 10, 6878), true},
        {0x1002, version(5, 14, 10, 6879), true},  {0x1002, version(6, 13, 10, 7000), true},
        {0x1002, version(6, 14, 9, 7000), true},   {0x10DE, version(1, 1, 1, 1), false},
        {0x8086, version(1, 1, 1, 1), false},      {0, 0, false},
    };
    for (const Case& c : cases) {
        QoD3DDeviceManager& d = QoDeviceRecord;
        d.Init();
        d.vendorId = c.vendor;
        d.identity.driverVersion = c.driver;
        EXPECT_EQ(d.IsOldAtiDriver(), c.oldAti) << std::hex << c.driver;
        // Starts at 0 to show that CountGpus writes the count even when it returns false: in each
        // row the settings end up with one GPU.
        g_pcSettings.gpuCount = 0;
        EXPECT_FALSE(d.CountGpus());
        EXPECT_EQ(g_pcSettings.gpuCount, 1);
    }
}

TEST_F(DeviceManager, AntiAliasLevelsAndTheAccessors) {
    QoD3DDeviceManager& d = QoDeviceRecord;
    d.Init();
    // A quality of -1 marks a level without support, while 0 is a valid quality and counts as
    // present.
    d.multiSampleQuality[0] = 0;
    for (int32_t level = 1; level < kQoAntiAliasLevels; ++level)
        d.multiSampleQuality[level] = -1;
    EXPECT_FALSE(d.HasAntiAliasLevels());  // not probed yet
    d.multiSampleTableBuilt = 1;
    EXPECT_FALSE(d.HasAntiAliasLevels());  // level 0 does not count
    d.multiSampleQuality[4] = 0;
    EXPECT_TRUE(d.HasAntiAliasLevels());
    // Mode by mode: only those with a quality entry, and none before probing.
    const bool available[kQoAntiAliasLevels] = {true, false, false, false, true};
    for (int32_t mode = 0; mode < kQoAntiAliasLevels; ++mode)
        EXPECT_EQ(QoD3DIsMultisampleModeAvailable(mode), available[mode]) << mode;
    // Indices just outside the table on both sides are answered with false.
    EXPECT_FALSE(QoD3DIsMultisampleModeAvailable(-1));
    EXPECT_FALSE(QoD3DIsMultisampleModeAvailable(kQoAntiAliasLevels));
    // The qualities stay in place and just the built flag is cleared, so the flag alone makes each
    // mode unavailable, level 0 included.
    d.multiSampleTableBuilt = 0;
    for (int32_t mode = 0; mode < kQoAntiAliasLevels; ++mode)
        EXPECT_FALSE(QoD3DIsMultisampleModeAvailable(mode)) << mode;
    d.multiSampleTableBuilt = 1;

    d.antiAlias = 3;
    EXPECT_TRUE(d.AntiAliasOn());
    // The setting is a level and not a sample count: level 3 stands for 8 samples.
    EXPECT_EQ(d.MultiSampleType(), 8u);
    d.presentation.backBufferWidth = 800;
    d.presentation.backBufferHeight = 600;
    EXPECT_EQ(d.ScreenWidth(), 800);
    EXPECT_EQ(d.ScreenHeight(), 600);
    d.caps.numSimultaneousRTs = 4;
    QoShaderLevel = 6;
    // Anti-aliasing limits binding to one target although the caps allow four. With it off, the
    // count follows numSimultaneousRTs, first 4 and then 2.
    EXPECT_EQ(d.BindableTargetCount(), 1);
    d.antiAlias = 0;
    EXPECT_EQ(d.BindableTargetCount(), 4);
    d.caps.numSimultaneousRTs = 2;
    EXPECT_EQ(d.BindableTargetCount(), 2);
}

TEST_F(DeviceManager, ReleaseLetsGoOfEverything) {
    MakeDevice();
    // Builds the vertex declarations, so that Release has some to let go of. The two assertions
    // below make sure the later null checks do not pass on pointers that were never set.
    QoDeviceVertexDecls();
    QoD3DDeviceManager& d = QoDeviceRecord;
    ASSERT_NE(d.vertexDecls[1], nullptr);
    ASSERT_NE(d.backBuffer, nullptr);
    AddModes({{640, 480, 60}});
    d.Release();
    EXPECT_EQ(d.device, nullptr);
    EXPECT_EQ(d.d3d, nullptr);
    EXPECT_EQ(d.backBuffer, nullptr);
    EXPECT_EQ(d.mainDepth, nullptr);
    EXPECT_EQ(d.vertexDecls[1], nullptr);
    EXPECT_EQ(d.modeCount, 0);
    // The device is also held in this global, which has to be cleared together with the record's
    // pointer or callers would go on using a released device.
    EXPECT_EQ(QoDevice, nullptr);
    d.Release();  // twice is harmless
}

TEST_F(DeviceManager, TheStartUpListConstructsTheDeviceLayer) {
    // Dirties the record and the state cache, so that the checks below see the start-up
    // constructing them again.
    QoDeviceRecord.antiAlias = 3;
    QoD3DStateCache.renderState[5] = 1;
    QoDeviceLayerStartUp();
    EXPECT_EQ(QoDeviceRecord.antiAlias, 0);
    EXPECT_EQ(QoDeviceRecord.ownerThread, -1);
    // The cache restarts at kQoCacheNone and not at 0, because 0 is a value that render states
    // really take.
    EXPECT_EQ(QoD3DStateCache.renderState[5], kQoCacheNone);
    EXPECT_EQ(QoD3DStateCache.blendMode, -1);
    EXPECT_NE(QoDeviceLock, 0);
    // A second start-up must keep the same handle. With a new one, a thread still holding the old
    // lock and a thread taking the new one would no longer exclude each other.
    const int32_t lock = QoDeviceLock;
    QoDeviceLayerStartUp();
    EXPECT_EQ(QoDeviceLock, lock);  // made once
}

}  // namespace
