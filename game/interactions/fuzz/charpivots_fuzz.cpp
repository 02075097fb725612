// libFuzzer target for the character pivot table: the bytes are the table's
// text, read line by line (the character names looked up in a small
// character list, the action names in the game's action table) into a small
// region, so that its end is met. The table stays inside the region, ends
// with its end entry, and every entry names a character and an action, and a
// locator of the 50 or none.
// Built by tools/fuzz.sh with clang; not part of the normal build.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "davade/qofile/qofpar.h"
#include "game/characters/CharTypes.h"
#include "game/interactions/CharPivots.h"
#include "game/levels/CharLists.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x10000)
        return 0;
    static CharTypeInfo types[3] = {};
    static const char* const names[3] = {"Ava", "Bo", "Cid"};
    for (int32_t i = 0; i < 3; ++i) {
        types[i].typeId = int16_t(i);
        types[i].fileName = names[i];
    }
    CharList_Set(types, 3);
    const std::vector<char> text(data, data + size);
    // Room for a few entries only.
    std::vector<uint8_t> region(7 * sizeof(CharPivotEntry) + 3);
    uintptr_t cursor = reinterpret_cast<uintptr_t>(region.data()) + 1;
    uintptr_t end = reinterpret_cast<uintptr_t>(region.data()) + region.size();
    const uintptr_t start = cursor, last = end;
    QoFPar* r = QoFParOpenText("pivots.txt", text.data(), int32_t(text.size()));
    const uint32_t used = CharPivot_InitReader(r, &cursor, &end);
    QoFParClose(r);
    if (cursor < start || cursor > last || end != last || used != cursor - start)
        __builtin_trap();
    for (int32_t i = 0; i < CharPivot_Count; ++i) {
        const CharPivotEntry& e = CharPivot_Table[i];
        if (e.character < 0 || e.character >= 3 || e.action < 0 || e.locator < -1 ||
            e.locator >= kCharPivotLocators)
            __builtin_trap();
    }
    if (CharPivot_Count > 0 && CharPivot_Table[CharPivot_Count].character != -1)
        __builtin_trap();
    CharPivotsResetForTests();
    CharList_Set(nullptr, 0);
    QoFParResetForTests();
    return 0;
}
