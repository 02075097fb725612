#include "game/flow/CharFileKeywords.h"

#include "davade/qocore/qostr.h"
#include "game/characters/CharRoster.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/CharVariantNames.h"
#include "game/flow/LoadPerm.h"
#include "game/gizmokinds/SecurityDoorTypes.h"

constinit CharTypeData* CharFile_CurrentData = nullptr;
constinit uint32_t CharAbilities_InUse = 0;

namespace {

constexpr uint8_t kNone = 255;
constexpr uint16_t kEveryDoor = 0xFFFF;
constexpr int32_t kAccessDoorTypes = 16;  // the bits of the access mask

// The keyword's word as 8-bit text (a UTF-16 word narrowed, units above 0xFF
// becoming '?'); null when the line has no more words.
const char* ReadWord(QoFPar* r, char (&scratch)[kQoFParKeywordChars + 1]) {
    if (QoFParGetWord(r) <= 0)
        return nullptr;
    if (!r->utf16)
        return r->word;
    const int32_t units = r->wordSize / 2;
    int32_t n = 0;
    for (; n < kQoFParKeywordChars && n < units && r->wordW[n]; ++n) {
        const char16_t u = r->wordW[n];
        scratch[n] = u > 0xFF ? '?' : char(uint8_t(u));
    }
    scratch[n] = '\0';
    return scratch;
}

bool IsOff(const char* word) { return QoStrICmp(word, "off") == 0; }

void KeywordVariant(QoFPar* r) {
    char scratch[kQoFParKeywordChars + 1];
    const char* word = ReadWord(r, scratch);
    if (!word || !CharFile_CurrentData)
        return;
    CharFile_CurrentData->variant = IsOff(word) ? kNone : uint8_t(Variants_FindByName(word));
}

// "security_type" and "security_guard".
void KeywordSecurityType(QoFPar* r) {
    char scratch[kQoFParKeywordChars + 1];
    const char* word = ReadWord(r, scratch);
    if (!word || !CharFile_CurrentData)
        return;
    const int32_t index = IsOff(word) ? kNone : SecurityDoorTypes_FindIndex(word);
    CharFile_CurrentData->securityType = index < kNone ? uint8_t(index) : kNone;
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
    if (index >= 0 && index < kAccessDoorTypes)
        CharFile_CurrentData->securityAccess |= uint16_t(1u << index);
}

// Whether the access mask lets the type through doors of the named type:
// every door for kEveryDoor, else the type's bit (a type past the mask's
// 16 bits has none).
bool MayOpen(const CharTypeData* data, const char* doorType) {
    if (data->securityAccess == kEveryDoor)
        return true;
    const int32_t index = SecurityDoorTypes_FindIndex(doorType);
    return index >= 0 && index < kAccessDoorTypes && ((data->securityAccess >> index) & 1u) != 0;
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
    if (!PermCharTypes)
        return;
    for (int32_t i = 0; i < PermCharTypeCount; ++i) {
        const CharTypeInfo& type = PermCharTypes[i];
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
        if (MayOpen(data, "LoveHearts"))
            mask |= kCharAbilityLoveHeartsDoor;
        if (MayOpen(data, "NoDoor"))
            mask |= kCharAbilityNoDoor;
        data->abilityMask |= mask;
    }
}

void CharFileKeywordsResetForTests() {
    CharFile_CurrentData = nullptr;
    CharAbilities_InUse = 0;
}
