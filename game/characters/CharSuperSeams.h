// The super character of each character type: the type a character turns
// into as its super form (-1 none). The character definitions that give it
// are not read yet; until then tests fill the table.
#pragma once

#include <cstdint>

// The table, indexed by character type (null: none).
extern const int16_t* CharSuper_Types;
extern int32_t CharSuper_Count;

// The super character of a type; -1 for none or a type outside the table.
int32_t CharType_SuperCharacter(int32_t type);

void CharSuperSeamsResetForTests();
