// The link kinds and the graph settings.
//
// Link kinds name the bits of the edge flags word: up to 32 records in
// registration order, each also entered into the flag-name table through
// which the editor shows edge flags by name. The table holds 32 rows and a
// closing row; a row without a name ends it.
//
// The graph settings are process-wide words the game sets at start-up: the
// base link flags, the jump flags J, the double-jump flags M2 (with a
// height), the high-jump flags M3 (with a height), the big-jump flags and
// the exclusive masks A to C that ConvexEdge::CanPass applies.
#pragma once

#include <cstdint>

class ConvexEdge;

// Draws an edge of the kind in the editor (may be null).
using AILinkKindDraw = void (*)(ConvexEdge* edge);

constexpr int32_t kAILinkKindMax = 32;
constexpr int32_t kAILinkKindNameSize = 64;
constexpr int32_t kAILinkKindKeywordSize = 32;

struct AILinkKind {
    uint32_t flag;
    AILinkKindDraw draw;
    char displayName[kAILinkKindNameSize];
    char keyword[kAILinkKindKeywordSize];
    int32_t value;
};

// A flag-name row: the record's display name and the flag as a 64-bit
// value (the flag and its sign word).
struct AILinkFlagName {
    const char* name;
    uint32_t flag;
    int32_t signWord;
};

// Ignored for a null display name, one of 64 characters or more, a flag of
// 0, or when 32 kinds are registered; otherwise the next record, and the
// name and flag in the first free row of the flag-name table. The names are
// copied: the caller's text need not outlive the call.
void AILinkKind_Register(const char* displayName, const char* keyword, uint32_t flag,
                         AILinkKindDraw draw, int32_t value);
// No kinds, the records and the table's first row cleared.
void AILinkKind_Clear();
int32_t AILinkKind_Count();
// Record i; null outside the registered kinds.
const AILinkKind* AILinkKind_Get(int32_t index);
// The first record registered with exactly this flag; null when none is.
const AILinkKind* AILinkKind_FindFlag(uint32_t flag);
// Row i of the flag-name table (0 to 32); null outside.
const AILinkFlagName* AILinkKind_FlagRow(int32_t index);
// Appends the name of every row whose flag shares a bit with the flags
// (sign-extended to 64 bits), "\n" between names; text is a buffer of
// `room` bytes holding a terminated text, and never gets more than fits.
void AILinkKind_FlagNames(uint32_t flags, char* text, int32_t room);
// The AI start-up's kinds: "Permanent Block" ("PermBlock", 0x40000000),
// "Temporary Block" ("Block", 0x80000000), "Link Obstacle" ("Obstacle",
// 0x20000000, value 1); a flag already registered is not registered again.
void AIRoute_RegisterLinkFlags();

enum : int32_t {
    kAIGraphBaseLinkFlags = 0,
    kAIGraphJumpLinkFlags = 1,
    kAIGraphDoubleJumpLinkFlags = 2,
    kAIGraphHighJumpLinkFlags = 3,
    kAIGraphBigJumpLinkFlags = 4,
    kAIGraphExclusiveLinkMaskA = 5,
    kAIGraphExclusiveLinkMaskB = 6,
    kAIGraphExclusiveLinkMaskC = 7,
    kAIGraphLinkSettingCount = 8,
};

void AIGraph_SetBaseLinkFlags(uint32_t flags);
void AIGraph_SetJumpLinkFlags(uint32_t flags);
void AIGraph_SetDoubleJumpLinkFlags(uint32_t flags, float height);
void AIGraph_SetHighJumpLinkFlags(uint32_t flags, float height);
void AIGraph_SetBigJumpLinkFlags(uint32_t flags);
void AIGraph_SetExclusiveLinkMaskA(uint32_t mask);
void AIGraph_SetExclusiveLinkMaskB(uint32_t mask);
void AIGraph_SetExclusiveLinkMaskC(uint32_t mask);
// Word `index` of the eight settings; 0 outside them.
uint32_t AIGraph_GetLinkSetting(int32_t index);
float AIGraph_GetDoubleJumpHeight();
float AIGraph_GetHighJumpHeight();

// No kinds, every setting 0.
void LinkKindsResetForTests();
