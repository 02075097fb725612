// libFuzzer target for the special-move file reader: the bytes are read as
// "chars\specialmoves.txt" into a small region that holds a few records, so
// that both the cap on moves and the end of the region are met. Nothing may
// be written past the region, the count stays within the cap and the table
// inside the region, and every record kept has characters and actions on
// both sides. Built by tools/fuzz.sh with clang; not part of the normal build.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "davade/qofile/qofpar.h"
#include "davade/qofile/qomemfile.h"
#include "game/characters/SpecialMoves.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x40000)
        return 0;
    std::vector<uint8_t> bytes(data, data + size);
    bytes.push_back(0);
    std::vector<uint8_t> region(5 * sizeof(SpecialMoveDef) + 3);
    uintptr_t cursor = reinterpret_cast<uintptr_t>(region.data()) + 1;
    const uintptr_t begin = cursor;
    uintptr_t end = reinterpret_cast<uintptr_t>(region.data()) + region.size();
    const int32_t handle = QoMemFileOpen(bytes.data(), int32_t(bytes.size()), 0);
    QoFPar* reader = handle ? QoFParOpenHandle("specialmoves.txt", handle) : nullptr;
    int16_t slot = -1;
    const SpecialMoveName names[] = {{"a", &slot}, {nullptr, nullptr}};
    const uintptr_t after = SpecialMoves_ConfigureReader(reader, &cursor, &end, names);
    if (reader)
        QoFParClose(reader);
    const auto table = reinterpret_cast<uintptr_t>(SpecialMoves_Table);
    if (after != cursor || cursor < begin || cursor > end || SpecialMoves_Count < 0 ||
        SpecialMoves_Count > kSpecialMoveMax || slot >= SpecialMoves_Count ||
        (SpecialMoves_Table &&
         (table < begin || table + size_t(SpecialMoves_Count) * sizeof(SpecialMoveDef) > end)))
        __builtin_trap();
    for (int32_t i = 0; i < SpecialMoves_Count; ++i) {
        const SpecialMoveDef& m = SpecialMoves_Table[i];
        if (m.attackerAction == -1 || m.victimAction == -1 || m.percentChance > 100)
            __builtin_trap();
    }
    SpecialMovesResetForTests();
    return 0;
}
