/*
 * Hands out episode names from a borrowed table, which the reset drops without freeing; pointer
 * and count must be set together.
 */
#include "game/frontend/EpisodeNames.h"

constinit const char* const* Episodes_Names = nullptr;
constinit int32_t Episodes_NameCount = 0;

const char* Episodes_GetName(int32_t index) {
    return Episodes_Names && index >= 0 && index < Episodes_NameCount ? Episodes_Names[index]
                                                                      : nullptr;
}

void EpisodeNamesResetForTests() {
    Episodes_Names = nullptr;
    Episodes_NameCount = 0;
}
