/*
 * Turns names from definition text into small numbers: animation names by scanning the ids and
 * then the aliases, whip textures by their position in an installable list.
 */
#include "game/characters/CharDefLookups.h"

#include "davade/qocore/qostr.h"
#include "game/characters/CharAnimTable.h"
#include "game/characters/CharModels.h"

constinit const char* const* WhipTexture_Names = nullptr;
constinit int32_t WhipTexture_NameCount = 0;

int16_t AnimAction_FindByName(const char* name) {
    if (!name)
        return -1;
    const CharModelTable* table = CharModels_GetGlobal();
    const int32_t count = table ? table->animIdCount : kCharAnimIdCount;
    // Ids stop at 0x7FFF, as 0x8000 would turn negative in the int16_t result.
    const int32_t limit = count < 0x8000 ? count : 0x8000;
    for (int32_t id = 0; id < limit; ++id) {
        // A missing name (and an unfilled table) reads as "?".
        const char* known = CharAnimNames_GetName(id);
        // Without this test a search for "?" would match the first unnamed id.
        if (!(known[0] == '?' && known[1] == 0) && QoStrICmp(known, name) == 0)
            return int16_t(id);
    }
    return int16_t(CharAnimTable_FindAlias(name));
}

uint8_t WhipTexture_FromName(const char* name, uint8_t current) {
    // The highest index is 254, so it fits the byte returned.
    const int32_t count = WhipTexture_NameCount < 255 ? WhipTexture_NameCount : 255;
    const int32_t index = QoStrFindInList(WhipTexture_Names, count, name);
    return index < 0 ? current : uint8_t(index);
}

void CharDefLookupsResetForTests() {
    WhipTexture_Names = nullptr;
    WhipTexture_NameCount = 0;
}
