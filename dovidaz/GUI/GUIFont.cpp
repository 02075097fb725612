/*
 * Supplies the engine's text code with fonts through three hooks. Two load a font into the
 * caller's memory region and place a record right behind it, moving the region's bump pointer on;
 * the third picks a loaded GUI font by name and makes it the main text font.
 */
#include "dovidaz/GUI/GUIFont.h"

#include "davade/qocore/qostr.h"
#include "davade/qofile/qogametext.h"
#include "dovidaz/GUI/ApiText.h"
#include "dovidaz/GUI/GUIAsset.h"

#include <new>

namespace {

// Room for a T in the region, or null.
template <typename T>
void* GuiFontTakeRoom(uintptr_t* bump, uintptr_t end) {
    const uintptr_t at = (*bump + alignof(T) - 1) & ~uintptr_t(alignof(T) - 1);
    // The first test catches wrap-around from the rounding, the second keeps the unsigned
    // subtraction from wrapping. With alignment 8 a bump of 0x1003 gives 0x1008. The bump moves
    // only when the record fits.
    if (at < *bump || at > end || end - at < sizeof(T))
        return nullptr;
    *bump = at + sizeof(T);
    return reinterpret_cast<void*>(at);
}

}  // namespace

GameGUI::GUIFont* GuiFontLoad(const char* path, uintptr_t* bump, uintptr_t end, int32_t) {
    if (!path || !bump)
        return nullptr;
    QoQFnt* loaded = ApiText_LoadFonts(path, nullptr, bump, end, 0);
    if (!loaded)
        return nullptr;
    void* room = GuiFontTakeRoom<GameGUI::GUIFont>(bump, end);
    if (!room)
        return nullptr;
    // The record lives as long as the region: it is never destroyed (the
    // region's fonts are the text layer's).
    auto* font = ::new (room) GameGUI::GUIFont;
    font->SetFullPath(path);
    font->baseFont = loaded;
    font->layerFonts[0] = loaded;
    return font;
}

QoButtonGlyphs* QoButtonGlyphsLoad(const char* path, void*, uintptr_t* bump, uintptr_t end) {
    if (!path || !bump)
        return nullptr;
    QoQFnt* loaded = ApiText_LoadButtonFont(path, nullptr, bump, end, 0);
    if (!loaded)
        return nullptr;
    void* room = GuiFontTakeRoom<QoButtonGlyphs>(bump, end);
    if (!room)
        return nullptr;
    auto* glyphs = new (room) QoButtonGlyphs{};
    QoStrNCpy(glyphs->path, path, kGuiFontPathChars);
    glyphs->font = loaded;
    return glyphs;
}

bool GUIUseFontObject(const char* name, GameGUI::GUIFont** font) {
    auto* found =
        name && g_guiFonts ? static_cast<GameGUI::GUIFont*>(g_guiFonts->FindByName(name)) : nullptr;
    if (!found)
        return false;
    ++found->useCount;
    if (font)
        *font = found;
    // A font asset without a base font still counts as found; the main font then stays as it was.
    if (found->baseFont)
        ApiText_SetMainFont(found->baseFont);
    return true;
}

void GUIFont_InstallTextHooks() {
    // Static, so the table outlives this call.
    static constexpr QoTextFontHooks kHooks = {GuiFontLoad, QoButtonGlyphsLoad, GUIUseFontObject};
    QoTextSetFontHooks(&kHooks);
}
