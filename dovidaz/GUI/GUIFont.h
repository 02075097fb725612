// The GUI's fonts and the button glyph set drawn in texts, and the GUI objects
// that carry a font, found by name.
//
// Font and glyph files are not read yet: a load takes a small record from the
// caller's bump pointer that names the file it stands for, so that the text
// code that keeps and hands out fonts runs. The object list holds the font
// objects added to it (the GUI's page loader is not built yet).
#pragma once

#include <cstdint>

constexpr int32_t kGuiFontPathChars = 128;

namespace GameGUI {
struct GUIFont {
    char path[kGuiFontPathChars];  // the file, cut to 127 characters
    int32_t flag;
};
}  // namespace GameGUI

struct QoButtonGlyphs {
    char path[kGuiFontPathChars];
};

// A font loaded from path into the region [*bump, end): null (and *bump left
// alone) for a null path or when the record does not fit.
GameGUI::GUIFont* GuiFontLoad(const char* path, uintptr_t* bump, uintptr_t end, int32_t flag);
// The button glyph set of path ("stuff\text\buttons_PC"), the same way; the
// second argument is not used.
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
