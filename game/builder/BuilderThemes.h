// The builder theme table: two theme bytes per builder save slot, and the
// names those bytes stand for (the first a theme, the second a level set).
// Installed by the builder; none at start.
#pragma once

#include <cstdint>

constexpr int32_t kBuilderThemeSlots = 87;

struct BuilderThemeTable {
    uint8_t themes[kBuilderThemeSlots][2];
    const char* const* themeNames;  // themeCount names
    int32_t themeCount;
    const char* const* setNames;  // setCount names
    int32_t setCount;
};
extern const BuilderThemeTable* Builder_ThemeTable;

// The theme or set name of an index; null outside the table (the saved
// bytes are outside input).
const char* BuilderTheme_Name(int32_t index);
const char* BuilderTheme_SetName(int32_t index);
