#include "game/characters/CharSides.h"

#include <strings.h>

constinit const char* const* CharSides_Names = nullptr;
constinit int32_t CharSides_Count = 0;

int32_t CharSides_FindByName(const char* name) {
    if (!name || !CharSides_Names)
        return -1;
    for (int32_t i = 0; i < CharSides_Count; ++i)
        if (CharSides_Names[i] && strcasecmp(CharSides_Names[i], name) == 0)
            return i;
    return -1;
}

void CharSidesResetForTests() {
    CharSides_Names = nullptr;
    CharSides_Count = 0;
}
