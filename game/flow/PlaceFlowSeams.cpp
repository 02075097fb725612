/*
 * Holds level words in one global, with a bounds-checked help lookup.
 */
#include "game/flow/PlaceFlowSeams.h"

namespace {
constexpr int32_t kPlaceFlowHelpSlots = 32;
constexpr PlaceFlowWords kPlaceFlowStart = {1, 0, -1, 0, nullptr};
}  // namespace

PlaceFlowWords PlaceFlow = kPlaceFlowStart;

const LevelHelpEntry* LevelHelp_ForSlot(int32_t slot) {
    if (!PlaceFlow.help || slot < 0 || slot >= kPlaceFlowHelpSlots)
        return nullptr;
    // Points into the table itself, so it lasts only as long as the table.
    return &PlaceFlow.help[slot];
}

void PlaceFlowSeamsResetForTests() { PlaceFlow = kPlaceFlowStart; }
