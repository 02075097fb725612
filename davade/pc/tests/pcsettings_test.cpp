/*
 * Checks the PC settings record: its defaults, its text file, the "Hires" registry value, the
 * search for the file and the effect switches. The fixture gives each test a scratch folder, a
 * headless 1280 x 720 desktop and global state reset before and after. Record makes a record whose
 * path lies in the scratch folder; a test then loads or saves it and compares the file's text or
 * the fields. StoredFields flattens a record so that two of them can be compared in one step. The
 * effects test needs no fixture, as it works on blank records.
 */
#include "davade/pc/pcsettings.h"

#include "davade/pc/tests/pc_scratch.h"
#include "davade/qo3d/qodevice.h"
#include "davade/qo3d/qopostfx.h"
#include "davade/qocore/qosettingswords.h"
#include "davade/qofile/qofile.h"
#include "davade/qofile/qofpar.h"
#include "platform/ui_headless.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace ui = plat::ui;
using plat::reg::Root;

// PutValue and GetValue add "SOFTWARE\" in front. HiresIsWrittenOnlyIntoAnExistingKey spells out
// the full path, so the two must change together.
constexpr char kSettingsKey[] = "SettingsTestKey";

// The folder source takes no context argument, so the folder it reports has to sit in a global. It
// must end in a separator; empty stands for an unknown folder.
std::string g_settingsFolder;

void SettingsTestFolder(char* out, int32_t capacity) {
    // A folder longer than the capacity is cut, but always terminated.
    std::snprintf(out, size_t(capacity), "%s", g_settingsFolder.c_str());
}

struct Settings : ::testing::Test {
    // The test framework builds a new fixture for each test, so no file passes from one to the
    // next. As a member it outlives TearDown, and the resets still run with the scratch registry
    // in place.
    PcScratch scratch;

    void SetUp() override {
        // The reset comes first; the desktop mode and the folder source set below are state it
        // could otherwise wipe out.
        ResetAll();
        ui::headless::setDesktopMode({1280, 720, 60});
        g_settingsFolder.clear();
        PCSettingsSetFolderSource(SettingsTestFolder);
    }
    // Repeated after the test so that other tests in the same program do not inherit this state.
    void TearDown() override { ResetAll(); }

    static void ResetAll() {
        ui::resetWindowingForTests("headless");
        QoFileResetForTests();
        QoFParResetForTests();
        PCSettingsResetForTests();
        QoPostFxResetForTests();
        QoSettingsWordsResetForTests();
        QoDeviceResetForTests();
    }

    // A constructed record whose file is `name` in the scratch folder.
    PCSettings Record(const char* name = "pcconfig.txt", bool registry = false) const {
        // Construction reads the current desktop, so a test that wants another one must set it
        // before calling Record.
        PCSettings s;
        // The fields are filled by hand rather than through PCSettingsHandOver, which leaves
        // g_pcSettings out of the test.
        std::snprintf(s.settingsPath, sizeof s.settingsPath, "%s", (scratch / name).c_str());
        s.registryKeyName = kSettingsKey;
        // Off unless asked for, so that a "Hires" value cannot change what a pure file test sees.
        s.registryEnabled = registry ? 1 : 0;
        return s;
    }
};

// The file's 40 lines as {key, value}; false when a line is not a key padded
// to 28 characters, a value and CR LF.
bool SplitSettingsFile(const std::string& text,
                       std::vector<std::pair<std::string, std::string>>* lines) {
    size_t at = 0;
    while (at < text.size()) {
        // Text after the last CR LF finds no end and fails, so the file must finish with a line
        // end. An empty text passes with no lines; the caller's comparison has to catch that.
        const size_t end = text.find("\r\n", at);
        if (end == std::string::npos)
            return false;
        const std::string line = text.substr(at, end - at);
        // The length is tested first, because columns 27 and 28 are read next. Column 27 is the
        // last one of the padding and column 28 the first of the value: "FileVersion" has 11
        // characters, so 17 spaces follow it.
        if (line.size() <= 28 || line[27] != ' ' || line[28] == ' ' ||
            line.find('\n') != std::string::npos)
            return false;
        const size_t keyEnd = line.find(' ');
        // From the first space on, nothing but spaces may stand before column 28; a second word
        // inside the key's columns would stop the search early. Column 27 is known to be a space,
        // so `keyEnd` is always found.
        if (line.find_first_not_of(' ', keyEnd) != 28)
            return false;
        lines->push_back({line.substr(0, keyEnd), line.substr(28)});
        at = end + 2;
    }
    return true;
}

// The 39 fields the file stores after its version, in the file's order.
std::vector<double> StoredFields(const PCSettings& s) {
    // A double holds each of these integers and floats exactly, so equal lists mean equal fields.
    // The version is left out, which lets a record that was never loaded be compared with one that
    // was. A newly stored field must be added here, or the tests comparing these lists will not
    // notice it.
    return {double(s.ScreenWidth),
            double(s.ScreenHeight),
            double(s.WindowWidth),
            double(s.WindowHeight),
            double(s.WindowLeft),
            double(s.WindowTop),
            double(s.ScreenRefreshRate),
            double(s.VerticalSync),
            double(s.FSAA),
            double(s.AspectRatio),
            double(s.TextureQuality),
            double(s.SoftParticles),
            double(s.ForceMultithreadedD3D),
            double(s.IgnoreVendorPresets),
            double(s.Brightness),
            double(s.SFXVolume),
            double(s.MusicVolume),
            double(s.MasterVolume),
            double(s.MusicEnabled),
            double(s.MouseSensitivity),
            double(s.InvertY),
            double(s.Vibration),
            double(s.BloomEnabled),
            double(s.ExposureControlEnabled),
            double(s.DoFEnabled),
            double(s.DesiredShadowMethod),
            double(s.ShadowsEnabled),
            double(s.DesiredDynamicLightQuality),
            double(s.SpeedBlurEnabled),
            double(s.MotionBlurEnabled),
            double(s.ProcessColourEnabled),
            double(s.EdgeAAEnabled),
            double(s.SSAOEnabled),
            double(s.RingEffectEnabled),
            double(s.LensFilterEnabled),
            double(s.AllowVendorExtensions),
            double(s.UseHires),
            double(s.UseHiresPending),
            double(s.ForceShaderModel)};
}

TEST_F(Settings, ConstructionSetsAvailabilityAndTheDesktopsDefaults) {
    struct Case {
        ui::DisplayMode desktop;
        int32_t width, height, aspect;
    };
    // The aspect follows the desktop and not the chosen size: 1280 x 720 is 16:9 and gives 1,
    // though 1024 x 768 is 4:3. The 4:3 desktop gives 0 and the 16:10 one gives 2. The first
    // desktop is wider than 1024 and gets 1024 x 768, even though its height is only 720; the
    // other two keep their own size.
    const Case cases[] = {
        {{1280, 720, 60}, 1024, 768, 1},
        {{800, 600, 75}, 800, 600, 0},
        {{1024, 640, 60}, 1024, 640, 2},
    };
    for (const Case& c : cases) {
        ui::headless::setDesktopMode(c.desktop);
        // Cleared so that the 1 expected below can only come from the constructor, which sets this
        // global as a side effect.
        QoMotionBlurOn = 0;
        const PCSettings s;
        EXPECT_EQ(s.ScreenWidth, c.width);
        EXPECT_EQ(s.ScreenHeight, c.height);
        EXPECT_EQ(s.ScreenRefreshRate, int32_t(c.desktop.refreshRate));
        EXPECT_EQ(s.AspectRatio, c.aspect);
        // The window's default size does not depend on the desktop: it stays 1024 x 768 even on
        // the 800 x 600 one.
        EXPECT_EQ(s.WindowWidth, 1024);
        EXPECT_EQ(s.WindowHeight, 768);
        EXPECT_EQ(QoMotionBlurOn, 1);
    }

    const PCSettings s;
    // -1 means that no file has been read; loading a current file makes it 3.
    EXPECT_EQ(s.fileVersion, -1);
    EXPECT_EQ(s.settingsDisabled, 0);
    EXPECT_EQ(s.gpuCount, 1);
    EXPECT_EQ(s.timeOut, 90);
    EXPECT_EQ(s.pumpSuppression, 0);
    EXPECT_EQ(s.defaultDrawDistance, 0.0f);
    for (uint8_t on : {s.bloomAvailable, s.exposureControlAvailable, s.dofAvailable,
                       s.speedBlurAvailable, s.motionBlurAvailable, s.processColourAvailable,
                       s.softParticlesAvailable, s.ringEffectAvailable, s.lensFilterAvailable,
                       s.shadowMethod2Capable, s.highDetailAvailable})
        EXPECT_EQ(on, 1);
    for (uint8_t off : {s.ssaoAvailable, s.edgeAAAvailable, s.keylessEffectAvailable})
        EXPECT_EQ(off, 0);
    EXPECT_EQ(s.shadowMethod, 2);
    EXPECT_EQ(s.dynamicLightQuality, 2);
    EXPECT_EQ(s.Brightness, 10.0f);
    EXPECT_EQ(s.MusicVolume, 8);
    EXPECT_EQ(s.ForceShaderModel, 0);
}

TEST_F(Settings, WithoutAFileLoadingWritesTheDefaults) {
    PCSettings s = Record();
    // Loading does more than read: when no file is found, it writes one with the record's values.
    s.Load();
    const std::string text = scratch.Read("pcconfig.txt");
    // 28 columns of key and padding, one digit, CR and LF make 31 characters. This pins the raw
    // layout without relying on the splitter.
    EXPECT_EQ(text.substr(0, 31), "FileVersion                 3\r\n");
    std::vector<std::pair<std::string, std::string>> lines;
    // Stops the test here, since comparing a half-split file would only add noise.
    ASSERT_TRUE(SplitSettingsFile(text, &lines)) << text;
    // The order counts as well as the values. Integers are written plainly, the one float with six
    // decimals.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"FileVersion", "3"},
        {"ScreenWidth", "1024"},
        {"ScreenHeight", "768"},
        {"WindowWidth", "1024"},
        {"WindowHeight", "768"},
        {"WindowLeft", "0"},
        {"WindowTop", "0"},
        {"ScreenRefreshRate", "60"},
        {"VerticalSync", "0"},
        {"FSAA", "0"},
        {"AspectRatio", "1"},
        {"TextureQuality", "1"},
        {"SoftParticles", "0"},
        {"ForceMultithreadedD3D", "0"},
        {"IgnoreVendorPresets", "0"},
        {"Brightness", "10.000000"},
        {"SFXVolume", "10"},
        {"MusicVolume", "8"},
        {"MasterVolume", "10"},
        {"MusicEnabled", "1"},
        {"MouseSensitivity", "10"},
        {"InvertY", "0"},
        {"Vibration", "0"},
        {"BloomEnabled", "1"},
        {"ExposureControlEnabled", "1"},
        {"DoFEnabled", "1"},
        {"DesiredShadowMethod", "2"},
        {"ShadowsEnabled", "1"},
        {"DesiredDynamicLightQuality", "2"},
        {"SpeedBlurEnabled", "1"},
        {"MotionBlurEnabled", "1"},
        {"ProcessColourEnabled", "1"},
        {"EdgeAAEnabled", "0"},
        {"SSAOEnabled", "0"},
        {"RingEffectEnabled", "1"},
        {"LensFilterEnabled", "1"},
        {"AllowVendorExtensions", "1"},
        {"UseHires", "1"},
        {"UseHiresPending", "1"},
        {"ForceShaderModel", "0"},
    };
    EXPECT_EQ(lines, expected);
}

// Each case loads one file (and "Hires" when given) into a constructed record
// on a 1280 x 720 desktop.
TEST_F(Settings, LoadingReadsTheFileAndRepairsItsValues) {
    struct Case {
        const char* name;
        const char* file;
        int64_t hires;  // -1: no registry value
        std::function<void(const PCSettings&)> check;
    };
    // The first five cases show that an aspect is kept only when FileVersion 3 stands above it and
    // the value is in range. The file is taken line by line, so a version further down does not
    // help, and the aspect ends as 3. Widescreen is read as the same setting.
    const Case cases[] = {
        {"an old file's aspect gives way", "FileVersion 2\nAspectRatio 1\n", -1,
         [](const PCSettings& s) { EXPECT_EQ(s.AspectRatio, 3); }},
        {"a version 3 aspect stays", "FileVersion 3\nAspectRatio 1\n", -1,
         [](const PCSettings& s) {
             EXPECT_EQ(s.AspectRatio, 1);
             EXPECT_EQ(s.fileVersion, 3);
         }},
        {"Widescreen is the same key", "FileVersion 3\nWidescreen 2\n", -1,
         [](const PCSettings& s) { EXPECT_EQ(s.AspectRatio, 2); }},
        {"a version that comes late is too late", "Widescreen 1\nFileVersion 3\n", -1,
         [](const PCSettings& s) { EXPECT_EQ(s.AspectRatio, 3); }},
        {"an aspect out of range", "FileVersion 3\nAspectRatio 7\n", -1,
         [](const PCSettings& s) { EXPECT_EQ(s.AspectRatio, 3); }},
        {"the pending choice wins", "UseHires 1\nUseHiresPending 0\n", -1,
         [](const PCSettings& s) {
             // Loading makes the pending choice the current one: 1 with a pending 0 ends as 0 and
             // 0.
             EXPECT_EQ(s.UseHires, 0);
             EXPECT_EQ(s.UseHiresPending, 0);
         }},
        {"Hires 1 turns both on", "UseHires 0\nUseHiresPending 0\n", 1,
         [](const PCSettings& s) {
             // The registry value overrides both lines of the file, even when they agree with each
             // other.
             EXPECT_EQ(s.UseHires, 1);
             EXPECT_EQ(s.UseHiresPending, 1);
         }},
        {"Hires 2 turns both off", "UseHires 1\nUseHiresPending 1\n", 2,
         [](const PCSettings& s) {
             // Hires is not read as a plain truth value: 2 turns the choice off, over the 1 in the
             // file.
             EXPECT_EQ(s.UseHires, 0);
             EXPECT_EQ(s.UseHiresPending, 0);
         }},
        {"brightness below range", "Brightness -1\n", -1,
         [](const PCSettings& s) { EXPECT_EQ(s.Brightness, 20.0f); }},
        {"brightness above range", "Brightness 25\n", -1,
         [](const PCSettings& s) { EXPECT_EQ(s.Brightness, 20.0f); }},
        {"brightness is a float expression", "Brightness 12.5\n", -1,
         [](const PCSettings& s) { EXPECT_EQ(s.Brightness, 12.5f); }},
        {"ranges of the integers",
         "FSAA 5\nTextureQuality 2\nSFXVolume 11\nMusicVolume -1\nMasterVolume 99\n"
         "DesiredShadowMethod 3\nDesiredDynamicLightQuality -1\nScreenRefreshRate -1\n",
         -1,
         [](const PCSettings& s) {
             // A repaired value need not be the constructed default. MusicVolume -1 becomes 10
             // although a new record has 8, just as a bad brightness becomes 20 and not 10. The
             // refresh rate of -1 takes the desktop's 60.
             EXPECT_EQ(s.FSAA, 0);
             EXPECT_EQ(s.TextureQuality, 1);
             EXPECT_EQ(s.SFXVolume, 10);
             EXPECT_EQ(s.MusicVolume, 10);
             EXPECT_EQ(s.MasterVolume, 10);
             EXPECT_EQ(s.DesiredShadowMethod, 2);
             EXPECT_EQ(s.DesiredDynamicLightQuality, 2);
             EXPECT_EQ(s.ScreenRefreshRate, 60);
         }},
        {"values in range stay",
         "FSAA 4\nSFXVolume 0\nMouseSensitivity -7\nWindowLeft -5\nDesiredShadowMethod 0\n", -1,
         [](const PCSettings& s) {
             // FSAA 4 and a volume of 0 lie in range. Negative mouse sensitivity and window places
             // are kept as well; a negative WindowLeft has to survive, because QoCreateAppWindow
             // reads it as a request to centre.
             EXPECT_EQ(s.FSAA, 4);
             EXPECT_EQ(s.SFXVolume, 0);
             EXPECT_EQ(s.MouseSensitivity, -7);
             EXPECT_EQ(s.WindowLeft, -5);
             EXPECT_EQ(s.DesiredShadowMethod, 0);
         }},
        {"a forced shader model 4 is none", "ForceShaderModel 4\n", -1,
         [](const PCSettings& s) { EXPECT_EQ(s.ForceShaderModel, 0); }},
        {"a forced shader model 14 stays", "ForceShaderModel 14\n", -1,
         [](const PCSettings& s) { EXPECT_EQ(s.ForceShaderModel, 14); }},
        {"a screen width of 0 takes the desktop's, and the window follows",
         "ScreenWidth 0\nScreenHeight -3\nWindowWidth 0\nWindowHeight 0\n", -1,
         [](const PCSettings& s) {
             // Zero and negative sizes are both repaired, so -3 becomes 720. The window ends at
             // the same 1280 x 720 instead of the 1024 x 768 of a constructed record.
             EXPECT_EQ(s.ScreenWidth, 1280);
             EXPECT_EQ(s.WindowWidth, 1280);
             EXPECT_EQ(s.ScreenHeight, 720);
             EXPECT_EQ(s.WindowHeight, 720);
         }},
        {"switches", "VerticalSync -1\nSoftParticles -1\nInvertY 3\nMusicEnabled 0\n", -1,
         [](const PCSettings& s) {
             // VerticalSync treats a negative number as off, whereas the other switches here turn
             // any nonzero number into 1, so -1 and 3 both read as on.
             EXPECT_EQ(s.VerticalSync, 0);
             EXPECT_EQ(s.SoftParticles, 1);
             EXPECT_EQ(s.InvertY, 1);
             EXPECT_EQ(s.MusicEnabled, 0);
         }},
        {"the motion-blur key sets the engine's switch", "MotionBlurEnabled 0\n", -1,
         [](const PCSettings& s) {
             // Constructing the record set the global to 1, so the 0 must come from the load.
             EXPECT_EQ(s.MotionBlurEnabled, 0);
             EXPECT_EQ(QoMotionBlurOn, 0);
         }},
        {"dropped, unknown and commented keys change nothing",
         "BloomMethod 0\nShadowMethod 0\nSpeedBlurSupported 0\nNonsense 3\n; SFXVolume 2\n"
         "MusicVolume 3 ; a comment\n",
         -1,
         [](const PCSettings& s) {
             // The one changed field proves that the file was read and that text after ';' on a
             // line is ignored. Had the commented SFXVolume 2 counted, the lists would differ.
             PCSettings defaults;
             defaults.MusicVolume = 3;
             EXPECT_EQ(StoredFields(s), StoredFields(defaults));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, a "Hires" value from one case would still be there in the next and
        // override its file.
        scratch.ClearRegistry();
        if (c.hires >= 0)
            PcScratch::PutValue(Root::CurrentUser, kSettingsKey, "Hires", uint32_t(c.hires));
        scratch.Put("case.txt", c.file);
        // The registry is enabled in each case; with no "Hires" value present, the file alone
        // decides.
        PCSettings s = Record("case.txt", true);
        s.Load();
        c.check(s);
    }
}

TEST_F(Settings, SaveThenLoadGivesBackEveryStoredField) {
    // Each value below differs from the constructed one, so a field that is not saved or not
    // loaded shows up as its default. The values also have to be ones that loading leaves alone,
    // or the repair would change them.
    PCSettings s = Record();
    s.ScreenWidth = 1600;
    s.ScreenHeight = 900;
    s.WindowWidth = 800;
    s.WindowHeight = 450;
    s.WindowLeft = -20;
    s.WindowTop = 35;
    s.ScreenRefreshRate = 75;
    s.VerticalSync = 1;
    s.FSAA = 3;
    s.AspectRatio = 2;
    s.TextureQuality = 0;
    s.SoftParticles = 1;
    s.ForceMultithreadedD3D = 1;
    s.IgnoreVendorPresets = 1;
    // 7.25 is exact both in binary and in the six decimals of the file, so it can be compared
    // without a tolerance.
    s.Brightness = 7.25f;
    s.SFXVolume = 3;
    s.MusicVolume = 4;
    s.MasterVolume = 5;
    s.MusicEnabled = 0;
    s.MouseSensitivity = 17;
    s.InvertY = 1;
    s.Vibration = 1;
    s.BloomEnabled = 0;
    s.ExposureControlEnabled = 0;
    s.DoFEnabled = 0;
    s.DesiredShadowMethod = 1;
    s.ShadowsEnabled = 0;
    s.DesiredDynamicLightQuality = 0;
    s.SpeedBlurEnabled = 0;
    s.MotionBlurEnabled = 0;
    s.ProcessColourEnabled = 0;
    s.EdgeAAEnabled = 1;
    s.SSAOEnabled = 1;
    s.RingEffectEnabled = 0;
    s.LensFilterEnabled = 0;
    s.AllowVendorExtensions = 0;
    // The two must agree here, because loading copies the pending choice over the current one.
    s.UseHires = 0;
    s.UseHiresPending = 0;
    s.ForceShaderModel = 21;
    EXPECT_EQ(s.Save(), 1);

    PCSettings back = Record();
    back.Load();
    // Checked on its own, as StoredFields leaves the version out.
    EXPECT_EQ(back.fileVersion, 3);
    EXPECT_EQ(StoredFields(back), StoredFields(s));
}

TEST_F(Settings, HiresIsWrittenOnlyIntoAnExistingKey) {
    PCSettings s = Record("pcconfig.txt", true);
    s.UseHiresPending = 0;
    // A missing registry key is no failure: the file is written and the result is 1, but the key
    // is not created, so the read below gives -1.
    EXPECT_EQ(s.Save(), 1);
    EXPECT_EQ(PcScratch::GetValue(Root::CurrentUser, kSettingsKey, "Hires"), -1);

    plat::reg::createKey(Root::CurrentUser, "SOFTWARE\\SettingsTestKey");
    EXPECT_EQ(s.Save(), 1);
    // The value written is UseHiresPending, which is still 0 from above.
    EXPECT_EQ(PcScratch::GetValue(Root::CurrentUser, kSettingsKey, "Hires"), 0);
    s.UseHiresPending = 1;
    s.Save();
    EXPECT_EQ(PcScratch::GetValue(Root::CurrentUser, kSettingsKey, "Hires"), 1);

    // Restoring the defaults reads it back; without the registry it is not read.
    s.UseHiresPending = 0;
    // The stored 0 differs from the default of 1, so the result shows whether SetDefaults
    // consulted the registry. With the registry switched off, the same stored 0 is passed over and
    // the default returns.
    PcScratch::PutValue(Root::CurrentUser, kSettingsKey, "Hires", 0);
    s.SetDefaults();
    EXPECT_EQ(s.UseHiresPending, 0);
    s.registryEnabled = 0;
    s.SetDefaults();
    EXPECT_EQ(s.UseHiresPending, 1);
}

TEST_F(Settings, DisabledMissingOrFailingFilesSaveNothing) {
    // 7 is neither of the values that saving writes in the test above, so finding it afterwards
    // proves that nothing was written.
    PcScratch::PutValue(Root::CurrentUser, kSettingsKey, "Hires", 7);

    PCSettings disabled = Record("pcconfig.txt", true);
    disabled.settingsDisabled = 1;
    disabled.MusicVolume = 2;
    // On a disabled record, loading neither changes a field nor writes the defaults file that a
    // missing file would otherwise bring about.
    disabled.Load();
    EXPECT_EQ(disabled.MusicVolume, 2);
    EXPECT_EQ(disabled.Save(), 0);
    EXPECT_EQ(scratch.Read("pcconfig.txt"), "<missing>");

    // This record is not disabled; only its folder is missing. The registry must stay untouched as
    // well, so a failed file save may not be followed by a "Hires" write.
    PCSettings noFolder = Record("missing/pcconfig.txt", true);
    EXPECT_EQ(noFolder.Save(), 0);
    EXPECT_EQ(PcScratch::GetValue(Root::CurrentUser, kSettingsKey, "Hires"), 7);

    PCSettings full = Record();
    // On Linux this device opens normally and refuses writes as a full disk would. For a file this
    // small the error may first appear when the buffer is flushed, so the save has to check that
    // step too.
    std::strcpy(full.settingsPath, "/dev/full");
    EXPECT_EQ(full.Save(), 0);

    PCSettings noPath = Record();
    noPath.settingsPath[0] = '\0';
    EXPECT_EQ(noPath.Save(), 0);
}

TEST_F(Settings, TheUserFolderIsTheSecondPlaceToLook) {
    // The second place is searched for the fixed name pcconfig.txt, not for the name in the
    // record's path.
    scratch.Put("pcconfig.txt", "MusicVolume 3\n");
    g_settingsFolder = scratch.path();
    PCSettings s = Record("elsewhere.txt");
    s.Load();
    EXPECT_EQ(s.MusicVolume, 3);
    // A file found in the second place counts as found, so no defaults are written to the first.
    EXPECT_EQ(scratch.Read("elsewhere.txt"), "<missing>");

    // With the folder unknown nothing is found, and the defaults go to the path.
    g_settingsFolder.clear();
    // pcconfig.txt with its volume of 3 still exists, so the default of 8 shows that an unknown
    // folder is not searched.
    PCSettings fresh = Record("elsewhere.txt");
    fresh.Load();
    EXPECT_EQ(fresh.MusicVolume, 8);
    EXPECT_NE(scratch.Read("elsewhere.txt"), "<missing>");
}

TEST_F(Settings, HandOverBuildsThePathInTheUserFolder) {
    g_settingsFolder = scratch.path();
    PCSettingsHandOver("Key", 1, 0);
    // The name is joined on directly, which is why the folder must bring its own separator.
    EXPECT_EQ(std::string(g_pcSettings.settingsPath), scratch / "pcconfig.txt");
    EXPECT_STREQ(g_pcSettings.registryKeyName, "Key");
    EXPECT_EQ(g_pcSettings.registryEnabled, 1);
    EXPECT_EQ(g_pcSettings.settingsDisabled, 0);
    EXPECT_TRUE(g_pcSettings.RegistryUsed());

    g_settingsFolder.clear();
    // The registry is asked for again, yet with no key name and the settings disabled RegistryUsed
    // gives false. The path from the first hand-over must be emptied too, not left standing.
    PCSettingsHandOver(nullptr, 1, 1);
    EXPECT_STREQ(g_pcSettings.settingsPath, "");
    EXPECT_EQ(g_pcSettings.settingsDisabled, 1);
    EXPECT_FALSE(g_pcSettings.RegistryUsed());

    // The folder has the maximum less 6 characters and would fit alone; the 12 of "pcconfig.txt"
    // take it 6 past the maximum. The path must then be empty and not cut short, since a cut path
    // would name another file.
    g_settingsFolder = "/" + std::string(kPCSettingsPathMax - 8, 'x') + "/";
    PCSettingsHandOver("Key", 0, 0);
    EXPECT_STREQ(g_pcSettings.settingsPath, "");
}

TEST_F(Settings, AspectShadowAndAvailabilitySwitches) {
    PCSettings s = Record();
    s.SetAspectRatio(2);
    EXPECT_EQ(s.AspectRatio, 2);
    EXPECT_EQ(QoAspectClassEffective, 2);
    s.SetAspectRatio(3);  // the 1280 x 720 desktop
    // The record keeps 3, the request to follow the screen, while the settings words get the class
    // worked out from it: 1 for 16:9.
    EXPECT_EQ(s.AspectRatio, 3);
    EXPECT_EQ(g_qoSettingsWords.aspectMode, 1);

    EXPECT_EQ(s.IsShadowMethodAvailable(2), 1);
    // The capability flag governs method 2 alone; methods 1 and 0 stay available without it.
    s.shadowMethod2Capable = 0;
    EXPECT_EQ(s.IsShadowMethodAvailable(2), 0);
    EXPECT_EQ(s.IsShadowMethodAvailable(1), 1);
    EXPECT_EQ(s.IsShadowMethodAvailable(0), 1);

    s.SetBloomAvailable(0);
    // Exposure control depends on bloom: asking for it while bloom is unavailable leaves it at 0.
    // Bloom therefore has to be made available first, as the second pair of calls does.
    s.SetExposureControlAvailable(1);
    EXPECT_EQ(s.exposureControlAvailable, 0);
    s.SetBloomAvailable(1);
    s.SetExposureControlAvailable(1);
    EXPECT_EQ(s.bloomAvailable, 1);
    EXPECT_EQ(s.exposureControlAvailable, 1);
}

TEST(SettingsEffects, AnEffectIsOnOnlyWhileBothItsSwitchesAre) {
    using Byte = uint8_t PCSettings::*;
    // Pointers to members let one loop test each effect with its own pair of fields. A new effect
    // with two switches needs only a row here.
    const struct {
        int32_t effect;
        Byte user;
        Byte available;
    } pairs[] = {
        {kPCEffectLensFilter, &PCSettings::LensFilterEnabled, &PCSettings::lensFilterAvailable},
        {kPCEffectDoF, &PCSettings::DoFEnabled, &PCSettings::dofAvailable},
        {kPCEffectMotionBlur, &PCSettings::MotionBlurEnabled, &PCSettings::motionBlurAvailable},
        {kPCEffectProcessColour, &PCSettings::ProcessColourEnabled,
         &PCSettings::processColourAvailable},
        {kPCEffectEdgeAA, &PCSettings::EdgeAAEnabled, &PCSettings::edgeAAAvailable},
        {kPCEffectSSAO, &PCSettings::SSAOEnabled, &PCSettings::ssaoAvailable},
        {kPCEffectVendorExtensions, &PCSettings::AllowVendorExtensions,
         &PCSettings::keylessEffectAvailable},
        {kPCEffectRingEffect, &PCSettings::RingEffectEnabled, &PCSettings::ringEffectAvailable},
    };
    for (const auto& p : pairs) {
        // Bit 0 is the user's switch and bit 1 the availability, so 0 to 3 covers all four
        // combinations and only 3 may turn the effect on.
        for (int bits = 0; bits < 4; ++bits) {
            // A blank record for each round, so that no switch left on by a default or an earlier
            // round can decide the result.
            PCSettings s{PCSettings::Blank{}};
            s.*p.user = bits & 1;
            s.*p.available = (bits & 2) ? 1 : 0;
            EXPECT_EQ(s.IsEffectOn(p.effect), bits == 3) << p.effect << " " << bits;
        }
    }

    PCSettings s{PCSettings::Blank{}};
    // The shadow effect compares two methods instead of two switches: a 0 on either side means
    // off, an equal nonzero pair means on.
    const struct {
        int32_t desired, inUse;
        bool on;
    } shadow[] = {{0, 2, false}, {2, 0, false}, {1, 1, true}, {2, 2, true}};
    for (const auto& c : shadow) {
        s.DesiredShadowMethod = c.desired;
        s.shadowMethod = c.inUse;
        EXPECT_EQ(s.IsEffectOn(kPCEffectShadow), c.on) << c.desired << " " << c.inUse;
    }
    // This effect has a single switch of the user's and no availability beside it.
    EXPECT_FALSE(s.IsEffectOn(kPCEffectMultithreadedD3D));
    s.ForceMultithreadedD3D = 1;
    EXPECT_TRUE(s.IsEffectOn(kPCEffectMultithreadedD3D));
    // The number just past the last effect and a negative one are both answered with false.
    // Shadows and multithreading are on in this record by now, so the false does not come from a
    // blank record.
    EXPECT_FALSE(s.IsEffectOn(kPCEffectCount));
    EXPECT_FALSE(s.IsEffectOn(-1));
}

}  // namespace
