// Material mappings of a character definition: each replaces the texture of
// the model's materials of one material slot (body, head, hat and so on)
// with another texture, keeping one replacement material per variant (the
// flagged variant and the plain one).
#pragma once

#include <cstdint>

#include "dovidaz/Resource/ResourceLoader.h"
#include "dovidaz/charsys/CharSysParams.h"

class CharDef;
struct QoMaterial;

// The material slots: slot numbers index the game's table of slot names;
// 0 ("None") is never mapped.
constexpr int32_t kCharMaterialSlots = 16;

class CharMaterialMapping : public CharSysPooled {
public:
    CharMaterialMapping() = default;
    explicit CharMaterialMapping(CharDef* def) : owner(def) {}
    // Frees the texture file and releases the kept handle, both replacement
    // materials and the texture handle.
    virtual ~CharMaterialMapping();
    CharMaterialMapping(const CharMaterialMapping&) = delete;
    CharMaterialMapping& operator=(const CharMaterialMapping&) = delete;

    // Nothing without a texture file or for a slot outside 1 to 15. Else the
    // texture ("%s%s%s" of the root folder, the file and the texture
    // extension, '/' turned into '\') is acquired from the character texture
    // pak (loose without one) in the owner's cache; then, while the owner's
    // model is loaded, the first model material of the slot of each variant
    // gives that variant's replacement: a copy with the loaded texture. A
    // plain replacement without a flagged one also gives the flagged one.
    virtual void Load();
    // With keepTexture the texture handle is first copied into the kept
    // handle (when that is empty); otherwise the kept handle is released.
    // Then both replacements go back to the material system and the texture
    // handle is released.
    virtual void Unload(bool keepTexture);
    // A copy of the file; while the owner is in use the mapping reloads
    // (keeping the old texture meanwhile) and the owner's tables are built
    // again.
    void SetTextureFile(const char* file);

    CharDef* owner = nullptr;
    int32_t materialSlot = 0;
    char* textureFile = nullptr;
    ResourceEntryPtr texture;  // the TextureResource
    QoMaterial* flaggedMaterial = nullptr;
    QoMaterial* plainMaterial = nullptr;
    ResourceEntryPtr keptTexture;
};

// The kept handle of an unload: with keep, the current handle is copied into
// kept when kept is empty; without, kept is released.
void CharSys_KeepResource(ResourceEntryPtr* kept, const ResourceEntryPtr& current, bool keep);

// What an edit of a mapping's property does: unload (not keeping the
// texture), load, and the owner's tables built again.
void CharMaterialMapping_OnPropertyChanged(CharMaterialMapping* mapping);
