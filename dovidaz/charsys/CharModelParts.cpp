// The customiser's calls over a definition's material mappings and
// attachments.
#include "dovidaz/charsys/CharModelParts.h"

#include "dovidaz/charsys/CharAttachment.h"
#include "dovidaz/charsys/CharDef.h"
#include "dovidaz/charsys/CharInst.h"
#include "dovidaz/charsys/CharMaterialMapping.h"
#include "dovidaz/charsys/CharSysSettings.h"

// Slot 0 is a valid question here even though CharModel_SetMaterial refuses to map it; with 16
// slots, 16 and -1 both give null.
const char* CharModel_GetMaterial(const CharDef* model, int32_t slot) {
    if (!model || slot < 0 || slot >= kCharMaterialSlots)
        return nullptr;
    return model->GetMaterialTexture(slot);
}

void CharModel_SetMaterial(CharDef* model, int32_t slot, const char* name) {
    // Slot 0 ("None") is never mapped.
    if (!model || !name || slot <= 0 || slot >= kCharMaterialSlots)
        return;
    CharMaterialMapping* mapping = model->FindMaterialMapping(slot);
    if (!mapping) {
        mapping = new CharMaterialMapping(model);
        if (!mapping)
            return;
        mapping->materialSlot = slot;
        // The mapping joins the list before it gets a texture; if the list cannot take it, nothing
        // else would own it, so it is deleted here.
        if (!model->materialMappings.AddTail(mapping)) {
            delete mapping;
            return;
        }
    }
    mapping->SetTextureFile(name);
}

const char* CharModel_GetAccessory(const CharDef* model, const char* kind) {
    const CharAttachment* attachment = model && kind ? model->FindAttachment(kind) : nullptr;
    return attachment ? attachment->resourceFile : nullptr;
}

void CharModel_SetAccessory(CharDef* model, const char* kind, const char* part,
                            const char* subName) {
    if (CharAttachment* attachment = model && kind ? model->FindAttachment(kind) : nullptr)
        attachment->Retarget(part, subName);
}

// Layer 3 gives 8 and layer 31 gives 0x80000000; the unsigned 1 keeps that top shift well defined.
// A negative layer, or one past 31, has no bit in a 32-bit mask.
uint32_t CharModel_AccessoryLayerBit(const CharDef* model, const char* kind) {
    const CharAttachment* attachment = model && kind ? model->FindAttachment(kind) : nullptr;
    if (!attachment || attachment->layer < 0 || attachment->layer > 31)
        return 0;
    return 1u << attachment->layer;
}

void CharModel_Refresh(CharDef* model, CharInst* instance) {
    if (!model)
        return;
    // The rebuild comes before the instance checks, so a call with a null instance still refreshes
    // a model in use. A model nobody uses is skipped.
    if (model->useCount > 0)
        model->RebuildMaterialTextureTables();
    if (!instance || instance->definition != model)
        return;
    // Old attachments go first, or a second refresh would add the definition's list on top of
    // them.
    instance->ClearAttachments();
    for (CSListLinkBase* l = model->attachments.head; l; l = l->next)
        instance->AddAttachment(CMList<CharAttachment*>::NodeOf(l)->value);
    instance->layerMask = uint32_t(model->defaultLayers);
}

const char* const* CharModel_MaterialSlotNames(int32_t* count) {
    const CharSysSettings& s = g_charSysSettings;
    const char* const* names = s.materialSlotCount > 0 ? s.materialSlotNames : nullptr;
    // The count is written even when null is returned, so a caller's loop over it runs zero times.
    if (count)
        *count = names ? s.materialSlotCount : 0;
    return names;
}
