#include "dovidaz/GUI/GUIFont.h"

#include "davade/qocore/qostr.h"
#include "davade/qofile/qogametext.h"
#include "dovidaz/GUI/ApiText.h"

#include <new>

namespace {

constinit GUIFontObject* g_guiFontObjects[kGUIFontObjectMax] = {};

// A record of T taken from the region, its path copied in; null when it does
// not fit.
template <typename T>
T* GuiFontTakeRecord(const char* path, uintptr_t* bump, uintptr_t end) {
    if (!path || !bump)
        return nullptr;
    const uintptr_t at = (*bump + alignof(T) - 1) & ~uintptr_t(alignof(T) - 1);
    if (at < *bump || at > end || end - at < sizeof(T))
        return nullptr;
    T* record = new (reinterpret_cast<void*>(at)) T{};
    QoStrNCpy(record->path, path, kGuiFontPathChars);
    *bump = at + sizeof(T);
    return record;
}

}  // namespace

GameGUI::GUIFont* GuiFontLoad(const char* path, uintptr_t* bump, uintptr_t end, int32_t flag) {
    if (!path || !bump)
        return nullptr;
    QoQFnt* loaded = ApiText_LoadFonts(path, nullptr, bump, end, 0);
    if (!loaded)
        return nullptr;
    GameGUI::GUIFont* font = GuiFontTakeRecord<GameGUI::GUIFont>(path, bump, end);
    if (font) {
        font->flag = flag;
        font->font = loaded;
    }
    return font;
}

QoButtonGlyphs* QoButtonGlyphsLoad(const char* path, void*, uintptr_t* bump, uintptr_t end) {
    if (!path || !bump)
        return nullptr;
    QoQFnt* loaded = ApiText_LoadButtonFont(path, nullptr, bump, end, 0);
    if (!loaded)
        return nullptr;
    QoButtonGlyphs* glyphs = GuiFontTakeRecord<QoButtonGlyphs>(path, bump, end);
    if (glyphs)
        glyphs->font = loaded;
    return glyphs;
}

GUIFontObject* GUIFindFontObject(const char* name) {
    if (!name)
        return nullptr;
    for (GUIFontObject* object : g_guiFontObjects) {
        if (object && object->name && QoStrICmp(object->name, name) == 0)
            return object;
    }
    return nullptr;
}

bool GUIUseFontObject(const char* name, GameGUI::GUIFont** font) {
    GUIFontObject* object = GUIFindFontObject(name);
    if (!object)
        return false;
    ++object->uses;
    if (font)
        *font = object->font;
    // The object's font prints the game's texts.
    if (object->font && object->font->font)
        ApiText_SetMainFont(object->font->font);
    return true;
}

void GUIFont_InstallTextHooks() {
    static constexpr QoTextFontHooks kHooks = {GuiFontLoad, QoButtonGlyphsLoad, GUIUseFontObject};
    QoTextSetFontHooks(&kHooks);
}

bool GUIAddFontObject(GUIFontObject* object) {
    if (!object)
        return false;
    for (GUIFontObject*& slot : g_guiFontObjects) {
        if (!slot) {
            slot = object;
            return true;
        }
    }
    return false;
}

void GUIFontResetForTests() {
    for (GUIFontObject*& slot : g_guiFontObjects)
        slot = nullptr;
}
