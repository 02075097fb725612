/*
 * Keeps a fixed table of link kinds and, beside it, a list of flag names closed by a row without a
 * name. Registering a kind fills the next slot of the table and the first free row of the list,
 * and that row points at the name stored in the slot, so the two must be cleared together. The
 * text builder walks the list up to the closing row. A separate block of link settings is written
 * by the setters, read by the getters and left alone when the kinds are cleared.
 */
#include "dovidaz/ai/LinkKinds.h"

#include "davade/qocore/qostr.h"

#include <cstring>

namespace {

// 32 rows and the closing row that the 32nd registration clears.
constexpr int32_t kLinkKindsRows = kAILinkKindMax + 1;

constinit AILinkKind g_linkKinds[kAILinkKindMax] = {};
constinit int32_t g_linkKindsCount = 0;
constinit AILinkFlagName g_linkKindsFlagNames[kLinkKindsRows] = {};

struct LinkKindsSettings {
    uint32_t words[kAIGraphLinkSettingCount];
    float doubleJumpHeight;
    float highJumpHeight;
};
constinit LinkKindsSettings g_linkKindsSettings = {};

}  // namespace

void AILinkKind_Register(const char* displayName, const char* keyword, uint32_t flag,
                         AILinkKindDraw draw, int32_t value) {
    // A refused registration returns silently and uses up no slot. strnlen gives the full size
    // when it finds no terminator in range, so a name that would be cut short is refused. A flag
    // already present is accepted again.
    if (!displayName || strnlen(displayName, kAILinkKindNameSize) >= size_t(kAILinkKindNameSize) ||
        flag == 0 || g_linkKindsCount >= kAILinkKindMax)
        return;
    AILinkKind& kind = g_linkKinds[g_linkKindsCount++];
    kind.flag = flag;
    kind.draw = draw;
    QoStrNCpy(kind.displayName, displayName, kAILinkKindNameSize);
    QoStrNCpy(kind.keyword, keyword, kAILinkKindKeywordSize);
    kind.value = value;
    for (int32_t i = 0; i < kAILinkKindMax; ++i) {
        if (g_linkKindsFlagNames[i].name)
            continue;
        // The row borrows the slot's own copy of the name, not the caller's string. The shift
        // spreads bit 31 over signWord: 0x80000000 gives -1, 0x40000000 gives 0.
        g_linkKindsFlagNames[i] = {kind.displayName, flag, int32_t(flag) >> 31};
        // Closes the list after the new row. This also hides rows left from before a clear, which
        // empties row 0 alone.
        g_linkKindsFlagNames[i + 1] = {};
        break;
    }
}

void AILinkKind_Clear() {
    g_linkKindsCount = 0;
    memset(g_linkKinds, 0, sizeof g_linkKinds);
    g_linkKindsFlagNames[0] = {};
}

int32_t AILinkKind_Count() { return g_linkKindsCount; }

const AILinkKind* AILinkKind_Get(int32_t index) {
    return index >= 0 && index < g_linkKindsCount ? &g_linkKinds[index] : nullptr;
}

// Compares the whole word, not single bits; with duplicates the earliest registration wins.
const AILinkKind* AILinkKind_FindFlag(uint32_t flag) {
    for (int32_t i = 0; i < g_linkKindsCount; ++i)
        if (g_linkKinds[i].flag == flag)
            return &g_linkKinds[i];
    return nullptr;
}

const AILinkFlagName* AILinkKind_FlagRow(int32_t index) {
    return index >= 0 && index < kLinkKindsRows ? &g_linkKindsFlagNames[index] : nullptr;
}

// Appends to what text already holds, so the caller must pass a terminated string. Names follow in
// registration order, one per line: 0xC0000000 on an empty text gives "Permanent Block", a
// newline, then "Temporary Block".
void AILinkKind_FlagNames(uint32_t flags, char* text, int32_t room) {
    if (!text || room <= 0)
        return;
    size_t length = strnlen(text, size_t(room));
    if (length >= size_t(room))
        return;  // no terminator within the room: nothing can be appended safely
    // Sign-extended to match the rows' signWord, so the upper halves meet only when both have bit
    // 31 set.
    const uint64_t wide = uint64_t(int64_t(int32_t(flags)));
    for (const AILinkFlagName& row : g_linkKindsFlagNames) {
        if (!row.name)
            break;
        const uint64_t rowFlag = (uint64_t(uint32_t(row.signWord)) << 32) | row.flag;
        if (!(rowFlag & wide))
            continue;
        const char* parts[2] = {length ? "\n" : "", row.name};
        // Stopping at length + 1 keeps a byte for the terminator; a name that does not fit is cut.
        for (const char* part : parts)
            for (; *part && length + 1 < size_t(room); ++part)
                text[length++] = *part;
        text[length] = '\0';
    }
}

void AIRoute_RegisterLinkFlags() {
    const struct {
        const char* name;
        const char* keyword;
        uint32_t flag;
        int32_t value;
    } kinds[] = {
        {"Permanent Block", "PermBlock", 0x40000000u, 0},
        {"Temporary Block", "Block", 0x80000000u, 0},
        {"Link Obstacle", "Obstacle", 0x20000000u, 1},
    };
    // A second start-up in the same process finds them registered already.
    for (const auto& k : kinds)
        if (!AILinkKind_FindFlag(k.flag))
            AILinkKind_Register(k.name, k.keyword, k.flag, nullptr, k.value);
}

void AIGraph_SetBaseLinkFlags(uint32_t flags) {
    g_linkKindsSettings.words[kAIGraphBaseLinkFlags] = flags;
}
void AIGraph_SetJumpLinkFlags(uint32_t flags) {
    g_linkKindsSettings.words[kAIGraphJumpLinkFlags] = flags;
}
void AIGraph_SetDoubleJumpLinkFlags(uint32_t flags, float height) {
    g_linkKindsSettings.words[kAIGraphDoubleJumpLinkFlags] = flags;
    g_linkKindsSettings.doubleJumpHeight = height;
}
void AIGraph_SetHighJumpLinkFlags(uint32_t flags, float height) {
    g_linkKindsSettings.words[kAIGraphHighJumpLinkFlags] = flags;
    g_linkKindsSettings.highJumpHeight = height;
}
void AIGraph_SetBigJumpLinkFlags(uint32_t flags) {
    g_linkKindsSettings.words[kAIGraphBigJumpLinkFlags] = flags;
}
void AIGraph_SetExclusiveLinkMaskA(uint32_t mask) {
    g_linkKindsSettings.words[kAIGraphExclusiveLinkMaskA] = mask;
}
void AIGraph_SetExclusiveLinkMaskB(uint32_t mask) {
    g_linkKindsSettings.words[kAIGraphExclusiveLinkMaskB] = mask;
}
void AIGraph_SetExclusiveLinkMaskC(uint32_t mask) {
    g_linkKindsSettings.words[kAIGraphExclusiveLinkMaskC] = mask;
}

// An index out of range reads as 0, the same as a word never set.
uint32_t AIGraph_GetLinkSetting(int32_t index) {
    return index >= 0 && index < kAIGraphLinkSettingCount ? g_linkKindsSettings.words[index] : 0;
}
float AIGraph_GetDoubleJumpHeight() { return g_linkKindsSettings.doubleJumpHeight; }
float AIGraph_GetHighJumpHeight() { return g_linkKindsSettings.highJumpHeight; }

void LinkKindsResetForTests() {
    AILinkKind_Clear();
    // The clear above empties just the first row, so the rest are wiped here.
    memset(g_linkKindsFlagNames, 0, sizeof g_linkKindsFlagNames);
    g_linkKindsSettings = {};
}
