// libFuzzer target for the special-move file reader: the bytes are read as
// "chars\specialmoves.txt" into a region with room for a few records more
// than the cap, so that the cap on moves is met (and, with the first byte,
// the region is cut short so that its end is met too). The actions "a" and
// "b" are known, so blocks are kept. Nothing may be written past the region,
// the count stays within the cap and the table inside the region, and every
// record kept has characters and actions on both sides. Built by
// tools/fuzz.sh with clang; not part of the normal build.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "davade/qofile/qofpar.h"
#include "davade/qofile/qomemfile.h"
#include "game/characters/CharModels.h"
#include "game/characters/PairMoves.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > 0x40000)
        return 0;
    static const char* const* const kActions = [] {
        static std::vector<const char*> names(kCharAnimIdCount, nullptr);
        names[0] = "a";
        names[1] = "b";
        return names.data();
    }();
    CharAnimNames_Set(kActions, nullptr);
    // The first byte: room for that many records (0 to 255); the region
    // always has room for a few more than the cap when the byte is 255.
    const size_t records = data[0] < 255 ? data[0] : size_t(kSpecialMoveMax) + 4;
    std::vector<uint8_t> bytes(data + 1, data + size);
    bytes.push_back(0);
    std::vector<uint8_t> region(records * sizeof(SpecialMoveDef) + 3);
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
        bool attackers = false, victims = false;
        for (int32_t w = 0; w < kSpecialMoveCharWords; ++w) {
            attackers = attackers || m.attackerChars[w] != 0;
            victims = victims || m.victimChars[w] != 0;
        }
        if (m.attackerAction == -1 || m.victimAction == -1 || m.percentChance > 100 || !attackers ||
            !victims)
            __builtin_trap();
    }
    SpecialMovesResetForTests();
    return 0;
}
