/*
 * Looks up theme and set names in an installed table, giving null when the table, its list or the
 * index is missing or out of range.
 */
#include "game/builder/BuilderThemes.h"

constinit const BuilderThemeTable* Builder_ThemeTable = nullptr;

const char* BuilderTheme_Name(int32_t index) {
    const BuilderThemeTable* t = Builder_ThemeTable;
    // With a themeCount of 5, indices 0 to 4 are read.
    return t && t->themeNames && index >= 0 && index < t->themeCount ? t->themeNames[index]
                                                                     : nullptr;
}

const char* BuilderTheme_SetName(int32_t index) {
    const BuilderThemeTable* t = Builder_ThemeTable;
    return t && t->setNames && index >= 0 && index < t->setCount ? t->setNames[index] : nullptr;
}
