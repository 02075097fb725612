// The game text's fonts: its language font and the button glyph font, loaded
// through the screen text layer (ApiText_LoadFonts, ApiText_LoadButtonFont)
// into the caller's region, each with a small record that names its file;
// and the GUI objects that carry a font, found by name (the object list holds
// the font objects added to it).
#pragma once

#include <cstdint>

struct QoQFnt;

constexpr int32_t kGuiFontPathChars = 128;

namespace GameGUI {
struct GUIFont {
    char path[kGuiFontPathChars];  // the file, cut to 127 characters
    int32_t flag;
    QoQFnt* font;  // the engine font
};
}  // namespace GameGUI

struct QoButtonGlyphs {
    char path[kGuiFontPathChars];
    QoQFnt* font;
};

// The text layer's main font loaded from path (the ".qfn" and its ".tex"
// glyph texture) into the region [*bump, end), with its record: null for a
// null path, a font that cannot be loaded or a record that does not fit.
GameGUI::GUIFont* GuiFontLoad(const char* path, uintptr_t* bump, uintptr_t end, int32_t flag);
// The text layer's button font of path ("stuff\text\buttons_PC"), the same
// way; the second argument is not used.
QoButtonGlyphs* QoButtonGlyphsLoad(const char* path, void* unused, uintptr_t* bump, uintptr_t end);

// A GUI object with a font and a count of its users.
struct GUIFontObject {
    const char* name;
    GameGUI::GUIFont* font;
    int32_t uses;
};
constexpr int32_t kGUIFontObjectMax = 16;

// The first object of the list whose name equals name without regard to
// case, or null.
GUIFontObject* GUIFindFontObject(const char* name);
// The object of that name counts one more use and gives its font: true, or
// false (font untouched) when there is none.
bool GUIUseFontObject(const char* name, GameGUI::GUIFont** font);
// Adds an object (kept, not copied) to the list: false when it is full.
bool GUIAddFontObject(GUIFontObject* object);

// Gives the engine's texts their font loads (QoTextSetFontHooks).
void GUIFont_InstallTextHooks();

// Empties the object list.
void GUIFontResetForTests();
