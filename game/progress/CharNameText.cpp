/*
 * Resolves a character's name through its list entry; a name text that is present but empty still
 * wins over the file name.
 */
#include "game/progress/CharNameText.h"

#include "game/levels/CharLists.h"

const char* Char_GetNameText(int32_t character) {
    const CharTypeInfo* type = CharList_Get(character);
    if (!type)
        return nullptr;
    return type->nameText ? type->nameText : type->fileName;
}
