// The engine's text fonts through the GUI: the game text's language font and
// its button glyph font, loaded through the screen text layer
// (ApiText_LoadFonts, ApiText_LoadButtonFont) into the caller's region, each
// with its record there; and the GUI's font assets found by name (the font
// list of GUIAsset.h).
#pragma once

#include <cstdint>

struct QoQFnt;
namespace GameGUI {
class GUIFont;
}

constexpr int32_t kGuiFontPathChars = 128;

struct QoButtonGlyphs {
    char path[kGuiFontPathChars];
    QoQFnt* font;
};

// The text layer's main font loaded from path (the ".qfn" and its ".tex"
// glyph texture) into the region [*bump, end), with a font record there
// (outside the GUI's font list, its full path the path): null for a null
// path, a font that cannot be loaded or a record that does not fit. The
// flag is not used.
GameGUI::GUIFont* GuiFontLoad(const char* path, uintptr_t* bump, uintptr_t end, int32_t flag);
// The text layer's button font of path ("stuff\text\buttons_PC"), the same
// way; the second argument is not used.
QoButtonGlyphs* QoButtonGlyphsLoad(const char* path, void* unused, uintptr_t* bump, uintptr_t end);

// The font asset of that name in the GUI's font list counts one more use,
// gives its record and prints the game's texts: true, or false (font
// untouched) when there is none.
bool GUIUseFontObject(const char* name, GameGUI::GUIFont** font);

// Gives the engine's texts their font loads (QoTextSetFontHooks).
void GUIFont_InstallTextHooks();
