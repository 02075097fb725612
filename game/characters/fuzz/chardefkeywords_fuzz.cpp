// libFuzzer target for the character definition keywords: the bytes are read
// as a definition text with the definition table pushed into a scratch type
// (its game data and customiser block), in the full configuration so that
// "icon" and "weapon" add extra models. The fields must stay within their
// stated ranges, every block must pop its table and the headlight cursor
// must be back at -1. Built by tools/fuzz.sh with clang; not part of the
// normal build.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "davade/qofile/qofpar.h"
#include "game/characters/CharConfig.h"
#include "game/characters/CharDefKeywords.h"
#include "game/gizmos/tests/warekit_support.h"
#include "game/levels/CharLists.h"
#include "game/levels/ExtraModels.h"
#include "game/progress/GameplayLookups.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x10000)
        return 0;
    static const char* const kBolts[] = {"dart", "laser"};
    static const char* const kLocators[] = {"root", "hand_r", "hand_l"};
    static const char* const kItems[] = {"key", "gem"};
    BoltType_Names = kBolts;
    BoltType_NameCount = 2;
    LocatorName_Names = kLocators;
    LocatorName_NameCount = 3;
    WareKitResetForTests();
    GizItemTypes_AttachNamesForTests(kItems, 2);
    static CharTypeInfo types[2];
    static CharTypeData records[2];
    for (CharTypeInfo& t : types)
        t = CharTypeInfo{};
    std::memset(records, 0, sizeof records);
    types[0].fileName = "Hero";
    types[1].fileName = "whip";
    types[0].gameData = &records[0];
    types[1].gameData = &records[1];
    CharList_Set(types, 2);
    CharDefKeywordsResetForTests();
    ExtraModelsResetForTests();
    CharConfig_Full = 1;

    CharTypeData& d = records[0];
    d.group = 255;
    std::memset(d.awkwardLocators, 255, sizeof d.awkwardLocators);
    for (CharSpellSlot& s : d.spells)
        s.slot = 255;
    CharConfig_BeginText(&types[0], &d, 0, nullptr, nullptr);

    std::vector<char> text(data, data + size);
    QoFPar* reader = QoFParOpenText("character", text.data(), int32_t(text.size()));
    if (!reader)
        return 0;
    QoFParPushCommands(reader, CharDef_Keywords);
    while (QoFParGetLine(reader))
        if (QoFParGetWord(reader))
            QoFParInterpretWord(reader);
    if (reader->top != 0 || CharConfig_HeadlightCursor != -1)
        __builtin_trap();
    QoFParClose(reader);

    // The other type is never written.
    static CharTypeData zero;
    if (std::memcmp(&records[1], &zero, sizeof zero) != 0)
        __builtin_trap();
    if (d.coinValue > 10000 || d.coinValue % 10 != 0 || d.torpedoCapacity > 5 ||
        d.dieAirPunchChance > 100 || d.forceType > 2 || d.wheelPivot > 5)
        __builtin_trap();
    if (d.group != 255 && d.group >= CharDef_SkinGroupCount())
        __builtin_trap();
    for (int32_t i = 0; i < 4; ++i)
        if ((d.awkwardLocators[i] > 49 && d.awkwardLocators[i] != 255) || d.awkwardModes[i] > 4 ||
            d.awkwardRadii[i] < 0.0f)
            __builtin_trap();
    for (int32_t i = 0; i < 3; ++i)
        if (d.spells[i].slot != 255 && d.spells[i].slot != i)
            __builtin_trap();
    for (const CharHeadlight& h : d.headlights)
        if (h.locator > 49 || h.locator < -1)
            __builtin_trap();
    for (int8_t l : d.singleLocators)
        if (l > 49 || l < -1)
            __builtin_trap();
    if (std::memchr(d.vehicleSetup, 0, sizeof d.vehicleSetup) == nullptr ||
        std::strlen(d.vehicleSetup) > 22)
        __builtin_trap();
    for (int32_t i = 0; i < ExtraModels_Count(); ++i)
        if (std::strlen(ExtraModels_Name(i)) >= size_t(kExtraModelNameChars))
            __builtin_trap();
    CharConfig_Context = {};
    CharConfig_Full = 0;
    CharList_Set(nullptr, 0);
    return 0;
}
