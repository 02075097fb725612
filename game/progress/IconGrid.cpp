/*
 * Draws a collection's items as a grid of icons, storing each cell position in its item and
 * publishing the layout. A draw takes the one-shot switches, sizes the cells, finds the cells of
 * the two players' characters, then walks the items once, multiplying dimming factors into each
 * brightness. Cursor mode decides which factors apply: the visibility hook, or the unlock state
 * and the distance from the players' cells. Those cells follow IconGrid_players, while the tint
 * follows the place in the selection.
 */
#include "game/progress/IconGrid.h"

#include <cmath>

#include "dovidaz/Framework/FadeBase.h"
#include "game/characters/PlayerSlots.h"
#include "game/flow/GameHooks.h"
#include "game/flow/GameTopLevel.h"
#include "game/flow/gameflow.h"
#include "game/levels/CharIcons.h"
#include "game/progress/Collection.h"

constinit IconGridLayout IconGrid_Layout = {};
constinit uint8_t IconGrid_DimAll = 0;
constinit int32_t IconGrid_CursorIndex = -1;
constinit uint8_t IconGrid_CursorOnce = 0;
constinit IconGridVisibleFn IconGrid_EntryVisible = nullptr;

namespace {

constexpr float kIconGridTwoPi = 6.28318530718f;

// The place of the character in the selection, -1 none.
int32_t IconGrid_placeOf(const int16_t* selection, int32_t character) {
    // The scan stops at -1 or after 64 entries, whichever comes first.
    for (int32_t i = 0; selection && i < 64 && selection[i] != -1; ++i)
        if (selection[i] == character)
            return i;
    return -1;
}

bool IconGrid_transitionRuns() {
    const FadeBase* fade = Fade_GetCurrent();
    // An active fade with rate 0 does not count as running, so the grid still draws under it.
    return fade && fade->active && fade->rate != 0.0f;
}

// The two players' characters: the game's answer where it gives one, else
// the selection's first two (-1 none).
void IconGrid_players(const int16_t* selection, int32_t out[2]) {
    out[0] = selection[0];
    out[1] = selection[0] != -1 ? selection[1] : -1;
    if (!IconHook_Players)
        return;
    // Both answers start at -1, so a hook that names one player leaves the other's selection
    // choice in place.
    int32_t answer[2] = {-1, -1};
    IconHook_Players(answer);
    for (int32_t p = 0; p < 2; ++p)
        if (answer[p] != -1)
            out[p] = answer[p];
}

// The player's colour word's three components (bytes 1 to 3) as 0 to 1.
void IconGrid_playerColour(int32_t player, float rgb[3]) {
    const uint32_t colour = PlayerColours[player];
    // The lowest byte is skipped: 0xFF804000 gives 0x40, 0x80 and 0xFF, about 0.25, 0.5 and 1.
    for (int32_t i = 0; i < 3; ++i)
        rgb[i] = float((colour >> (8 * (i + 1))) & 0xFFu) / 255.0f;
}

}  // namespace

int32_t IconGrid_Draw(CollectionList* list, float x, float y, float cellScale,
                      const int16_t* selection, float iconScale, int32_t hideSelected, int32_t) {
    // Both switches are read and cleared before the early return, so a call that draws nothing
    // still uses them up.
    const bool dimAll = IconGrid_DimAll != 0;
    const bool cursorMode = IconGrid_CursorOnce != 0 || IconGrid_CursorIndex >= 0;
    IconGrid_DimAll = 0;
    IconGrid_CursorOnce = 0;
    if (!list || !list->items || list->count == 0 || list->columns == 0 ||
        IconGrid_transitionRuns())
        return 0;
    const int32_t columns = list->columns;
    // Rounds up: 10 items in 4 columns make (10 + 3) / 4 = 3 rows.
    const int32_t rows = (list->count + columns - 1) / columns;
    // A set visible count only moves the vertical centring; the loop below still goes through
    // every item.
    const int32_t visible = list->visibleCount ? list->visibleCount : list->count;
    const int32_t visibleRows = (visible + columns - 1) / columns;
    float cellWidth = 0.15f * cellScale;
    const float cellHeight = -0.2f * cellScale;
    float iconSize = 0.16f * cellScale;
    const float aspect = GetScreenAspectRatio();
    // On screens wider than 4:3 the cells narrow with the aspect: at 16:9 the factor is 0.75, so
    // 0.15 becomes 0.1125. Icons shrink by a fixed 0.875.
    if (aspect > 1.3333334f + 0.01f) {
        cellWidth *= 1.3333334f / aspect;
        iconSize *= 0.875f;
    }
    // With 5 columns the first cell lies two cell widths left of x, which puts the middle column
    // on x.
    const float originX = x - float(columns - 1) * cellWidth * 0.5f;
    const float originY = y - float(visibleRows - 1) * cellHeight * 0.5f;
    IconGrid_Layout = IconGridLayout{rows, columns, x, y, originX, originY, cellWidth, cellHeight};

    // The cells of the two players' characters.
    int32_t chosenCell[2][2] = {{-9, -9}, {-9, -9}};
    // A cell left at -9 is at least 9 columns and rows from any item, beyond the reach of 2 tested
    // below, so it dims nothing.
    if (selection) {
        int32_t players[2];
        IconGrid_players(selection, players);
        for (int32_t i = 0; i < list->count; ++i)
            for (int32_t p = 0; p < 2; ++p)
                if (players[p] != -1 && list->items[i].character == players[p]) {
                    chosenCell[p][0] = i % columns;
                    chosenCell[p][1] = i / columns;
                }
    }
    const float clock = GameTime;
    int32_t drawn = 0;
    for (int32_t i = 0; i < list->count; ++i) {
        CollectionEntry& item = list->items[i];
        const int32_t column = i % columns, row = i / columns;
        // Stored before any skip below, so hidden and blinked-out items get their cell too.
        item.iconX = originX + float(column) * cellWidth;
        item.iconY = originY + float(row) * cellHeight;
        // Despite its name, iconScale sets the brightness, capped at 1, and not the size.
        float brightness = iconScale > 1.0f ? 1.0f : iconScale;
        float size = iconSize;
        float rgb[3];
        const float* colour = nullptr;
        const int32_t place = IconGrid_placeOf(selection, item.character);
        if (place >= 0) {
            if (hideSelected)
                continue;
            if (place > 1) {
                brightness *= 0.25f;
            } else {
                IconGrid_playerColour(place, rgb);
                colour = rgb;
                if (cursorMode) {
                    // Swings between 0.8 and 1.0 of the brightness every half second; outside
                    // cursor mode the swing is 0.25 to 0.5 every second.
                    brightness *= 0.9f + 0.1f * std::sin(kIconGridTwoPi * clock / 0.5f);
                    size *= 1.25f;
                } else {
                    brightness *= 0.375f + 0.125f * std::sin(kIconGridTwoPi * clock);
                }
            }
        }
        if (cursorMode) {
            if (IconGrid_EntryVisible && !IconGrid_EntryVisible(&item))
                brightness *= 0.333f;
        } else {
            const bool locked = !(list->flags & kCollectionListUndimmed) &&
                                !Collection_IsCharacterUnlocked(item.character, -1);
            if (locked || dimAll)
                brightness *= 0.333f;
            // Each player's cell dims its neighbours in turn and the factors multiply: an item
            // directly beside both falls to 0.333 * 0.333, about 0.11. A player's own cell has
            // distance 0 and is not dimmed by itself.
            for (const auto& cell : chosenCell) {
                const int32_t dc = std::abs(cell[0] - column), dr = std::abs(cell[1] - row);
                if ((dc == 1 && dr == 0) || (dc == 0 && dr == 1))
                    brightness *= 0.333f;
                else if (dc == 1 && dr == 1)
                    brightness *= 0.5f;
                else if ((dc == 2 && dr == 0) || (dc == 0 && dr == 2))
                    brightness *= 0.666f;
            }
        }
        // Debug-only items blink, left out for the first half of each 0.25 s and then missing from
        // the returned count.
        if ((item.flags & kCollectDebugOnly) && std::fmod(clock, 0.25f) < 0.125f)
            continue;
        Icons_DrawCharacter(item.character, nullptr, item.iconX, item.iconY, 0.002f, size, -1,
                            brightness, brightness, true, nullptr, false, colour);
        ++drawn;
    }
    return drawn;
}

void IconGridResetForTests() {
    IconGrid_Layout = {};
    IconGrid_DimAll = 0;
    IconGrid_CursorIndex = -1;
    IconGrid_CursorOnce = 0;
    IconGrid_EntryVisible = nullptr;
}
