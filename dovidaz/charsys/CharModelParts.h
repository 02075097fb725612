// The parts of a character model a customiser changes: the texture of each
// material slot (the definition's material mappings) and the accessories
// hung on it (the definition's attachments named by kind: "Hat", "Hair",
// "Head", "Face"), and the visibility word its instances are drawn with.
// A model is a character definition; every character of the type shares it.
#pragma once

#include <cstdint>

class CharDef;
class CharInst;

// The texture file of the model's first mapping of a material slot (0 to
// 15); null for a null model, a slot outside them or a slot without a
// mapping.
const char* CharModel_GetMaterial(const CharDef* model, int32_t slot);
// Gives the slot's first mapping the texture file (the mapping reloads while
// the model is in use); a slot without a mapping gets one. Nothing for a
// null model or name, or a slot outside 1 to 15.
void CharModel_SetMaterial(CharDef* model, int32_t slot, const char* name);

// The resource file of the model's accessory of a kind (the attachment of
// that name); null when it has none or no file.
const char* CharModel_GetAccessory(const CharDef* model, const char* kind);
// Gives the accessory of a kind the part (its resource file) and the
// sub-name (the object inside it; null: none). Nothing when the model has no
// accessory of that kind.
void CharModel_SetAccessory(CharDef* model, const char* kind, const char* part,
                            const char* subName);
// The layer-mask bit that shows the accessory of a kind; 0 when the model
// has none or it is always shown.
uint32_t CharModel_AccessoryLayerBit(const CharDef* model, const char* kind);

// Re-applies the model's parts to an instance of it (null: nothing): its
// material tables built again, the accessories hung again and the model's
// visibility word taken as the instance's layer mask.
void CharModel_Refresh(CharDef* model, CharInst* instance);

// The game's material slot names (count in *count when given); null and 0
// before the game installs them.
const char* const* CharModel_MaterialSlotNames(int32_t* count);
