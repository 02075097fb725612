// libFuzzer target for the game's keywords of the character definition
// files: the bytes are read as a definition text with the game's keyword
// table pushed into one type's game data, with a door-type list of twenty
// names (so that door indexes past the access mask's sixteen bits occur).
// Nothing may be written outside the type's variant, security type and
// access fields. Built by tools/fuzz.sh with clang; not part of the normal
// build.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "davade/qofile/qofpar.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/CharVariantNames.h"
#include "game/flow/CharFileKeywords.h"
#include "game/gizmokinds/SecurityDoorTypes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x10000)
        return 0;
    static const char* const kDoors[] = {"Door0",  "Door1",  "Door2",      "Door3",  "Door4",
                                         "Door5",  "Door6",  "Door7",      "Door8",  "Door9",
                                         "Door10", "Door11", "Door12",     "Door13", "Door14",
                                         "Door15", "Door16", "LoveHearts", "NoDoor", "Door19"};
    static const char* const kVariants[] = {"Plain", "Gold", "Ghost"};
    SecurityDoorTypes_Names = kDoors;
    SecurityDoorTypes_Count = 20;
    CharVariant_Names = kVariants;
    CharVariant_NameCount = 3;

    std::vector<char> text(data, data + size);
    QoFPar* reader = QoFParOpenText("char.txt", text.data(), int32_t(text.size()));
    if (!reader)
        return 0;
    CharTypeData type;
    CharTypeData before;
    std::memset(&type, 0, sizeof type);
    std::memset(&before, 0, sizeof before);
    QoFParPushCommands(reader, CharFile_GameKeywords);
    CharFile_CurrentData = &type;
    while (QoFParGetLine(reader))
        if (QoFParGetWord(reader))
            QoFParInterpretWord(reader);
    CharFile_CurrentData = nullptr;
    QoFParClose(reader);
    // Only the three keyword fields may change.
    before.variant = type.variant;
    before.securityType = type.securityType;
    before.securityAccess = type.securityAccess;
    if (std::memcmp(&type, &before, sizeof type) != 0)
        __builtin_trap();
    if (type.variant != 255 && type.variant >= 3)
        __builtin_trap();
    return 0;
}
