/*
 * Checks the language and platform setting lists, the asset name suffixes built from them, and the
 * copying of both lists between project properties. The list tests flatten a list into one string
 * through Names, so order and enabled state are compared together. Settings are switched by
 * running a TreeParser over text in memory, with the global loading flag set first. The fixture's
 * pool serves the settings, and its cursor shows whether freed ones are used again.
 */
#include "dovidaz/Serialise/SettingsLists.h"

#include "dovidaz/GUI/GUIProjectProperties.h"
#include "dovidaz/Serialise/SerialisePropertyList.h"
#include "dovidaz/Serialise/tests/serialise_fixture.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

using SettingsListsTest = SerialiseTest;

// A disabled setting gets a trailing "-", so a list of Dutch off and Pc on reads "Dutch-,Pc".
std::string Names(const VariableSettingsList& list) {
    std::string out;
    for (VariableSetting* s = list.Head(); s; s = s->Next())
        out += std::string(out.empty() ? "" : ",") + s->name + (s->enabled ? "" : "-");
    return out;
}

TEST_F(SettingsListsTest, ListsAndTheirProperties) {
    LanguageSettings languages;
    PlatformSettings platforms;
    EXPECT_EQ(Names(languages),
              "Japanese,Korean,English,American,German,French,Spanish,Italian,Dutch,Portugese,"
              "Danish,Norwegian,Swedish,Finnish,Greek,Czech,Polish,Russian,Brazilian,Chinese,"
              "Hungarian");
    EXPECT_EQ(Names(platforms), "X360,Ps3,Ps2,Wii,Psp,Pc");

    // One Bool per setting, nothing else.
    SerialisePropertyList sheet;
    platforms.Serialise(&sheet);
    ASSERT_EQ(sheet.GetCount(), 6);
    EXPECT_NE(dynamic_cast<SerialisePropertyBool*>(sheet.Head()), nullptr);
    EXPECT_STREQ(sheet.Tail()->name, "Pc");
    EXPECT_EQ(sheet.Tail()->group, nullptr);

    // A project file's lines switch settings; the others stay enabled.
    std::string text = "german 0\nFrench 1\nBogus 0\n";
    TreeParser parser;
    parser.file = QoMemFileOpen(text.data(), int32_t(text.size()), 0);
    g_treeLoadingFlag = 1;
    languages.Serialise(&parser);
    QoFileClose(parser.file);
    const std::string after = Names(languages);
    // "german 0" switches German although the case differs, and "Bogus 0" matches no setting, so
    // exactly one "-" appears.
    EXPECT_NE(after.find(",German-,French,"), std::string::npos);
    EXPECT_EQ(std::count(after.begin(), after.end(), '-'), 1);
    EXPECT_EQ(languages.FindSetting("Klingon"), nullptr);
}

TEST_F(SettingsListsTest, AssetSuffixes) {
    const struct {
        int32_t platform, language;
        const char* suffix;
    } made[] = {
        {5, -1, "_PC"}, {0, 2, "_360_ENG"}, {2, 19, "_PS2_CHI"},
        {5, 20, "_PC"}, {9, 2, "_ENG"},     {-1, -1, ""},
    };
    // The numbers are positions in the lists above: 5 is Pc, 2 is English. Platform 9 and language
    // 20 add no suffix, and -1 leaves its part out.
    for (const auto& m : made)
        EXPECT_STREQ(AssetSuffix_Make(m.platform, m.language), m.suffix)
            << m.platform << " " << m.language;
    EXPECT_EQ(AssetSuffix_Make(0, -1), AssetSuffix_Make(1, -1));  // one shared buffer

    const struct {
        const char* name;
        const char* stripped;
    } strips[] = {
        {"base_PC_ENG", "base"},
        {"base_PC", "base"},
        {"base_GER", "base"},
        {"_PS3", ""},
        {"x_ENG_y_ENG", "x_ENG_y_ENG"},
        {"base_pc", "base_pc"},
        {"base", "base"},
        {"base_ENG_PC", "base_ENG"},
    };
    for (const auto& s : strips) {
        // Strip shortens the name in place, so it needs a writable copy.
        char name[32];
        std::strcpy(name, s.name);
        AssetSuffix_Strip(name);
        EXPECT_STREQ(name, s.stripped) << s.name;
    }
}

TEST_F(SettingsListsTest, ProjectPropertiesCopyTheirListsAndFreeTheOld) {
    GUIProjectProperties source, target;
    source.languages.FindSetting("Dutch")->enabled = 0;
    // Emptying the source's platforms first shows that the target's own six are replaced, not
    // merged.
    source.platforms.FreeSettings();
    source.platforms.AddSetting("Pc", 0);
    source.flags = 0x42;
    GUIProjectProperties_CopyLists(&target, source);
    EXPECT_EQ(Names(target.languages), Names(source.languages));
    EXPECT_EQ(Names(target.platforms), "Pc-");
    EXPECT_EQ(target.flags, 0x42u);
    EXPECT_NE(target.platforms.Head(), source.platforms.Head());  // copies

    // Read after the first copy, when the target already has lists of the source's size.
    const uintptr_t cursor = pool.ownCursor;
    for (int i = 0; i < 50; ++i)
        GUIProjectProperties_CopyLists(&target, source);
    EXPECT_EQ(pool.ownCursor, cursor);  // each copy reuses the freed settings
}

}  // namespace
