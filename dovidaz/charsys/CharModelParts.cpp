#include "dovidaz/charsys/CharModelParts.h"

const char* CharModel_GetMaterial(const CharDef*, int32_t) { return nullptr; }
void CharModel_SetMaterial(CharDef*, int32_t, const char*) {}
const char* CharModel_GetAccessory(const CharDef*, const char*) { return nullptr; }
void CharModel_SetAccessory(CharDef*, const char*, const char*, const char*) {}
uint32_t CharModel_AccessoryLayerBit(const CharDef*, const char*) { return 0; }
void CharModel_Refresh(CharDef*, CharInst*) {}
const char* const* CharModel_MaterialSlotNames(int32_t* count) {
    if (count)
        *count = 0;
    return nullptr;
}
