// What the context hints use of the security doors before that kind is
// built: whether the disguise a character wears opens security doors of a
// type (none opens any yet).
#pragma once

struct GameObject;

// Whether the character's disguise opens doors of the named type: false.
bool SecurityDoor_DisguiseOpens(const GameObject* character, const char* doorType);
