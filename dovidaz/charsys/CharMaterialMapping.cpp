// Material mappings and the definition's tables of replacement materials.
#include "dovidaz/charsys/CharMaterialMapping.h"

#include <cstdio>

#include "davade/pc/qoreport.h"
#include "davade/qo3d/qomtl.h"
#include "davade/qo3d/qoscene.h"
#include "davade/qofile/qoext.h"
#include "dovidaz/Memory/MemoryManager.h"
#include "dovidaz/Resource/Resource.h"
#include "dovidaz/charsys/CharDef.h"
#include "dovidaz/charsys/CharSysModule.h"
#include "dovidaz/charsys/CharSysStrings.h"

namespace {

// Used for both allocating and freeing, so the two sizes agree. The minimum is 8 bytes; a full
// table of 16 slots with 8-byte pointers takes 128.
int32_t CharMapping_tableBytes(int32_t count) {
    const int32_t bytes = count * int32_t(sizeof(QoMaterial*));
    return bytes < 8 ? 8 : bytes;
}

void CharMapping_freeTable(QoMaterial*** table, int32_t* count) {
    MemoryManager* pool = CharSys_GetDataPool();
    // The size is worked out from the count, which must therefore still be the one the table was
    // built with.
    if (*table && *count > 0 && pool)
        pool->FreeMem(*table, CharMapping_tableBytes(*count));
    *table = nullptr;
    *count = 0;
}

// The model the owner holds loaded, or null.
QoScene* CharMapping_loadedModel(const CharDef* def) {
    return def && def->model.IsLoaded() ? def->model.GetCharacterModel() : nullptr;
}

}  // namespace

CharMaterialMapping::~CharMaterialMapping() {
    CharSysStrFree(textureFile);
    textureFile = nullptr;
    keptTexture.Reset();
    // The replacements are released before the texture whose handle they were made with.
    QoMtlRelease(flaggedMaterial);
    QoMtlRelease(plainMaterial);
    flaggedMaterial = plainMaterial = nullptr;
    texture.Reset();
}

void CharMaterialMapping::Load() {
    // Slot 0 is never mapped; one past the slot table maps nothing either.
    if (!textureFile || !textureFile[0] || materialSlot <= 0 || materialSlot >= kCharMaterialSlots)
        return;
    char path[kCharSysResourcePathMax];
    if (!CharSys_ResourcePath(path, textureFile, kQoFileTypeTexture, "material mapping"))
        return;
    for (char* c = path; *c; ++c)
        if (*c == '/')
            *c = '\\';
    const char* pak = CharSysGetTexturePak();
    ResourceKey key;
    key.Init(path, pak && pak[0] ? pak : nullptr, kResourceTexture, owner ? owner->cache : nullptr,
             1);
    ResourceEntryPtr acquired;
    ResourceCache::Acquire(acquired, key, false);
    texture.Assign(acquired);

    QoScene* model = CharMapping_loadedModel(owner);
    // Without a loaded model the texture stays acquired but no replacement is made, so the slot's
    // table entries stay null until a later load.
    if (!model || !model->materials)
        return;
    // When the texture did not load, the replacements are still made, with -1 as their handle.
    const int32_t handle = texture.IsLoaded() ? texture.GetTexture() : -1;
    // Only empty variants are filled, so a changed texture takes effect only if Unload has cleared
    // the old replacements first. The search ends once both are present.
    for (int32_t i = 0; i < model->materialCount && !(flaggedMaterial && plainMaterial); ++i) {
        QoMaterial* m = model->materials[i];
        if (!m || m->mappingSlot != materialSlot)
            continue;
        if (m->mappingFlags & kQoMtlFlaggedVariant) {
            if (!flaggedMaterial)
                flaggedMaterial = CreateMaterialForTexture(m, handle);
        } else if (!plainMaterial) {
            plainMaterial = CreateMaterialForTexture(m, handle);
        }
    }
    // This works in one direction only: a slot whose model materials are all flagged is left
    // without a plain replacement.
    if (!flaggedMaterial && plainMaterial)
        flaggedMaterial = CreateMaterialForTexture(plainMaterial, handle);
}

void CharSys_KeepResource(ResourceEntryPtr* kept, const ResourceEntryPtr& current, bool keep) {
    // A kept handle that is already filled is not overwritten, so after several unloads with keep
    // it still holds the first texture.
    if (!keep)
        kept->Reset();
    else if (!kept->entry)
        kept->Assign(current);
}

void CharMaterialMapping::Unload(bool keepTexture) {
    // Has to come before the texture is reset, or there would be nothing left to copy.
    CharSys_KeepResource(&keptTexture, texture, keepTexture);
    QoMtlRelease(flaggedMaterial);
    QoMtlRelease(plainMaterial);
    flaggedMaterial = plainMaterial = nullptr;
    texture.Reset();
}

void CharMaterialMapping::SetTextureFile(const char* file) {
    // Copied before the old string is freed, so file may be the mapping's own textureFile.
    char* copy = CharSysStrDup(file);
    CharSysStrFree(textureFile);
    textureFile = copy;
    // While the owner is not in use only the name changes, and the next Load picks it up.
    if (owner && owner->useCount > 0) {
        Unload(true);
        Load();
        // The tables hold plain pointers to the replacements that Unload has just released, so
        // they must be built again.
        owner->RebuildMaterialTextureTables();
    }
}

// ---------------------------------------------------------------------------
// The definition's mappings and tables

CharMaterialMapping* CharDef::FindMaterialMapping(int32_t slot) const {
    for (CSListLinkBase* l = materialMappings.head; l; l = l->next) {
        CharMaterialMapping* mapping = CMList<CharMaterialMapping*>::NodeOf(l)->value;
        // If two mappings share a slot, the first in the list is found.
        if (mapping && mapping->materialSlot == slot)
            return mapping;
    }
    return nullptr;
}

const char* CharDef::GetMaterialTexture(int32_t slot) const {
    const CharMaterialMapping* mapping = FindMaterialMapping(slot);
    return mapping ? mapping->textureFile : nullptr;
}

void CharDef::SetMaterialTexture(int32_t slot, const char* file) {
    // A slot without a mapping is left alone; none is created for it.
    if (CharMaterialMapping* mapping = FindMaterialMapping(slot))
        mapping->SetTextureFile(file);
}

QoMaterial** CharDef::BuildMaterialTextureTable(MemoryManager* pool, int32_t* count,
                                                bool flagged) const {
    *count = 0;
    // An empty list gives no table and a count of 0, which CharMapping_freeTable accepts.
    if (!materialMappings.head || !pool)
        return nullptr;
    auto* table = static_cast<QoMaterial**>(
        pool->AllocMem(CharMapping_tableBytes(kCharMaterialSlots), int32_t(alignof(QoMaterial*))));
    if (!table)
        return nullptr;
    // Slots without a mapping stay null, and so do those whose mapping has no replacement of the
    // wanted variant.
    for (int32_t i = 0; i < kCharMaterialSlots; ++i)
        table[i] = nullptr;
    for (CSListLinkBase* l = materialMappings.head; l; l = l->next) {
        const CharMaterialMapping* mapping = CMList<CharMaterialMapping*>::NodeOf(l)->value;
        // The slot is checked because it indexes the table directly. When mappings share a slot,
        // the last in the list fills the entry.
        if (mapping && mapping->materialSlot >= 0 && mapping->materialSlot < kCharMaterialSlots)
            table[mapping->materialSlot] =
                flagged ? mapping->flaggedMaterial : mapping->plainMaterial;
    }
    *count = kCharMaterialSlots;
    return table;
}

void CharDef::FreeMaterialTextureTables() {
    CharMapping_freeTable(&materialTableA, &materialTableACount);
    CharMapping_freeTable(&materialTableB, &materialTableBCount);
}

void CharDef::RebuildMaterialTextureTables() {
    // The old tables go first, since building overwrites both the pointers and the counts needed
    // to free them.
    FreeMaterialTextureTables();
    MemoryManager* pool = CharSys_GetDataPool();
    // Table A holds the flagged variants and table B the plain ones.
    materialTableA = BuildMaterialTextureTable(pool, &materialTableACount, true);
    materialTableB = BuildMaterialTextureTable(pool, &materialTableBCount, false);
}

void CharDef::LoadMaterialMappings() {
    for (CSListLinkBase* l = materialMappings.head; l; l = l->next)
        if (CharMaterialMapping* mapping = CMList<CharMaterialMapping*>::NodeOf(l)->value)
            mapping->Load();
    // Comes after all the loads because the tables copy the material pointers as they are at that
    // moment.
    RebuildMaterialTextureTables();
}

// Also drops the kept textures, as Unload is told not to keep them. The tables are freed with the
// materials they point to; the mappings and their file names remain, so LoadMaterialMappings can
// bring everything back.
void CharDef::ReleaseMaterials() {
    for (CSListLinkBase* l = materialMappings.head; l; l = l->next)
        if (CharMaterialMapping* mapping = CMList<CharMaterialMapping*>::NodeOf(l)->value)
            mapping->Unload(false);
    FreeMaterialTextureTables();
}

void CharMaterialMapping_OnPropertyChanged(CharMaterialMapping* mapping) {
    if (!mapping)
        return;
    // Clears the replacements so that Load searches again, which matters when the edited property
    // is the slot. Unlike SetTextureFile, this does not depend on the owner's use count.
    mapping->Unload(false);
    mapping->Load();
    if (mapping->owner)
        mapping->owner->RebuildMaterialTextureTables();
}
