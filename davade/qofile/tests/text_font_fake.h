// Font hooks for the texts' tests: the paths asked for, the region taken
// (one byte a load) and the GUI font objects by name with their uses.
#pragma once

#include "davade/qofile/qogametext.h"

#include <cstdint>
#include <map>
#include <string>

struct TextFontFake {
    std::string fontPath;
    int32_t fontFlag = -1;
    std::string glyphPath;
    // The records handed out: the font and glyph set are these bytes.
    char fontRecord = 0;
    char glyphRecord = 0;
    struct Object {
        GameGUI::GUIFont* font;
        int32_t uses;
    };
    std::map<std::string, Object> objects;

    static TextFontFake& Get() {
        static TextFontFake fake;
        return fake;
    }
    static GameGUI::GUIFont* FontLoad(const char* path, uintptr_t* bump, uintptr_t end,
                                      int32_t flag) {
        if (!path || *bump >= end)
            return nullptr;
        ++*bump;
        Get().fontPath = path;
        Get().fontFlag = flag;
        return reinterpret_cast<GameGUI::GUIFont*>(&Get().fontRecord);
    }
    static QoButtonGlyphs* GlyphsLoad(const char* path, void*, uintptr_t* bump, uintptr_t end) {
        if (!path || *bump >= end)
            return nullptr;
        ++*bump;
        Get().glyphPath = path;
        return reinterpret_cast<QoButtonGlyphs*>(&Get().glyphRecord);
    }
    static bool UseObject(const char* name, GameGUI::GUIFont** font) {
        auto it = Get().objects.find(name ? name : "");
        if (it == Get().objects.end())
            return false;
        ++it->second.uses;
        *font = it->second.font;
        return true;
    }
    // Installs the hooks over a fresh record.
    static void Install() {
        Get() = TextFontFake{};
        static constexpr QoTextFontHooks kHooks = {FontLoad, GlyphsLoad, UseObject};
        QoTextSetFontHooks(&kHooks);
    }
    static void Remove() {
        QoTextSetFontHooks(nullptr);
        Get() = TextFontFake{};
    }
    GameGUI::GUIFont* Font() { return reinterpret_cast<GameGUI::GUIFont*>(&fontRecord); }
    QoButtonGlyphs* Glyphs() { return reinterpret_cast<QoButtonGlyphs*>(&glyphRecord); }
};
