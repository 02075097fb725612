// The vocabulary of the character definition files: the definition keyword
// table, the headlight block's table, and the lookups the keywords use.
#pragma once

#include <cstdint>

#include "davade/qofile/qofpar.h"

// Every keyword of a definition text; the handlers fill CharConfig_Context.
// Ended by a null keyword.
extern const QoFParCommand CharDef_Keywords[];

// ---- Definition keywords ----
constexpr int32_t kCharDefKeywordCount = 449;  // the entries before the null keyword

// The keywords of a "headlight_start" block; they fill headlight
// CharConfig_HeadlightCursor of the current type. Ended by a null keyword.
extern const QoFParCommand CharDef_HeadlightKeywords[];

// The skin-group names "skin_group" has listed (at most 20, kept for the
// program's life): the count and the name of an index ("" outside).
constexpr int32_t kCharSkinGroupsMax = 20;
constexpr int32_t kCharSkinGroupNameChars = 256;  // terminator included
int32_t CharDef_SkinGroupCount();
const char* CharDef_SkinGroupName(int32_t index);

// ---- Default items ----
// A definition's "default_item" names an item type, and item types are a
// level's (the item type files of its collection sets): the name is kept
// (at most kCharDefaultItemNamesMax different names of under
// kCharDefaultItemNameChars characters, for the program's life; a name past
// them is not kept) and the slot's type index looked up again when a
// level's item types are in place. Until a type of that name is found the
// slot holds kCharDefaultItemPending: taken, and skipped like a free one.
constexpr int16_t kCharDefaultItemPending = -2;
constexpr int32_t kCharDefaultItemNamesMax = 255;
constexpr int32_t kCharDefaultItemNameChars = 24;
// The name's number (1 and up; the same for the same name, without regard
// to case); 0 when it is not kept.
int32_t CharDefaultItem_KeepName(const char* name);
// The kept name of a number; null for 0 or a number not given out.
const char* CharDefaultItem_Name(int32_t number);
struct WorldInfo;
// Every character type's named default items get the type index of their
// name in the world's item types (GizItems_FindTypeIndex), or
// kCharDefaultItemPending when it has none. The level start runs it before
// it makes the level's characters.
void CharDefaultItems_Resolve(const WorldInfo* world);

// Forgets the skin groups and the default item names and puts
// CharConfig_Context, CharConfig_Full and CharConfig_HeadlightCursor back to
// their start values.
void CharDefKeywordsResetForTests();
