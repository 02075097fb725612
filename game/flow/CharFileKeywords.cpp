#include "game/flow/CharFileKeywords.h"

#include "davade/qocore/qostr.h"
#include "game/characters/CharRoster.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/CharVariantNames.h"
#include "game/gizmokinds/SecurityDoorTypes.h"
#include "game/levels/CharLists.h"

constinit CharTypeData* CharFile_CurrentData = nullptr;
constinit uint32_t CharAbilities_InUse = 0;

namespace {

constexpr uint8_t kNoSecurityType = 255;
constexpr uint16_t kEveryDoor = 0xFFFF;
constexpr int32_t kAccessDoorTypes = 16;  // the bits of the access mask

// The keyword's word as 8-bit text (a UTF-16 word narrowed, units above 0xFF
// becoming '?'); null when the line has no more words.
const char* ReadWord(QoFPar* r, char (&scratch)[kQoFParKeywordChars + 1]) {
    return QoFParGetWord(r) > 0 ? QoFParWordText(r, scratch, sizeof scratch) : nullptr;
}

bool IsOff(const char* word) { return QoStrICmp(word, "off") == 0; }

void KeywordVariant(QoFPar* r) {
    char scratch[kQoFParKeywordChars + 1];
    const char* word = ReadWord(r, scratch);
    if (!word || !CharFile_CurrentData)
        return;
    CharFile_CurrentData->variant =
        IsOff(word) ? kCharVariantNone : uint8_t(Variants_FindByName(word));
}

// "security_type" and "security_guard".
void KeywordSecurityType(QoFPar* r) {
    char scratch[kQoFParKeywordChars + 1];
    const char* word = ReadWord(r, scratch);
    if (!word || !CharFile_CurrentData)
        return;
    const int32_t index = IsOff(word) ? kNoSecurityType : SecurityDoorTypes_FindIndex(word);
    CharFile_CurrentData->securityType = index < kNoSecurityType ? uint8_t(index) : kNoSecurityType;
}

void KeywordSecurityAccess(QoFPar* r) {
    char scratch[kQoFParKeywordChars + 1];
    const char* word = ReadWord(r, scratch);
    if (!word || !CharFile_CurrentData)
        return;
    if (IsOff(word)) {
        CharFile_CurrentData->securityAccess = kEveryDoor;
        return;
    }
    const int32_t index = SecurityDoorTypes_FindIndex(word);
    if (index < kAccessDoorTypes)
        CharFile_CurrentData->securityAccess |= uint16_t(1u << index);
}

// Whether the access mask lets the type through doors of type `doorType`
// (an index of the door list): every door for kEveryDoor, else the type's
// bit (a type past the mask's 16 bits has none).
bool MayOpen(const CharTypeData* data, int32_t doorType) {
    if (data->securityAccess == kEveryDoor)
        return true;
    return doorType < kAccessDoorTypes && ((data->securityAccess >> doorType) & 1u) != 0;
}

// One ability bit: set when the roster entry has `roster` (0 none) or the
// type's flag word `word` (1 to 4; 0 none) has `flag`.
struct AbilityRule {
    uint32_t bit;
    uint32_t roster;
    int32_t word;
    uint32_t flag;
};
constexpr AbilityRule kAbilityRules[] = {
    {0x1, 2, 3, 0x40000},    {0x2, 4, 0, 0},
    {0x4, 8, 0, 0},          {0x8, 1, 0, 0},
    {0x10, 128, 0, 0},       {0x20, 64, 0, 0},
    {0x40, 32, 0, 0},        {0x80, 16, 4, 0x40000000},
    {0x100, 0, 1, 0x400000}, {0x200, 0, 1, 0x4000000},
    {0x400, 0, 1, 0x800000}, {0x800, 0, 4, 0x4000000},
};

}  // namespace

constinit const QoFParCommand CharFile_GameKeywords[5] = {
    {"variant", KeywordVariant},
    {"security_type", KeywordSecurityType},
    {"security_guard", KeywordSecurityType},
    {"security_access", KeywordSecurityAccess},
    {nullptr, nullptr},
};

void CharTypes_BuildAbilityMasks() {
    CharAbilities_InUse = kCharAbilitiesUsed;
    const int32_t loveHearts = SecurityDoorTypes_FindIndex("LoveHearts");
    const int32_t noDoor = SecurityDoorTypes_FindIndex("NoDoor");
    for (int32_t i = 0; i < CharList_Count(); ++i) {
        const CharTypeInfo& type = *CharList_Get(i);
        CharTypeData* data = CharType_Data(&type);
        const RosterEntry* entry = Roster_ForType(i);
        if (!data || (entry && (entry->flags & kRosterEntryHidden)))
            continue;
        uint32_t mask = 0;
        for (const AbilityRule& rule : kAbilityRules) {
            if ((rule.roster && Roster_HasAbility(entry, rule.roster)) ||
                (rule.word && (data->flagWords[rule.word - 1] & rule.flag)))
                mask |= rule.bit;
        }
        if (type.flags & 0x01)  // bit 0 of the flag byte
            mask |= 0x4000;
        if (MayOpen(data, loveHearts))
            mask |= kCharAbilityLoveHeartsDoor;
        if (MayOpen(data, noDoor))
            mask |= kCharAbilityNoDoor;
        data->abilityMask |= mask;
    }
}

void CharFileKeywordsResetForTests() {
    CharFile_CurrentData = nullptr;
    CharAbilities_InUse = 0;
}
