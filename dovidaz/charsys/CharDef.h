// Character definitions: the part of the record that maps each character
// part to its materials, the character part-name table that sizes those
// maps, and the file-dialog filters of character-system resource files.
#pragma once

#include <cstdint>

#include "davade/qocore/qolist.h"
#include "davade/qocore/qolisttemplate.h"
#include "dovidaz/Serialise/EdType.h"
#include "dovidaz/charsys/CharSysParams.h"

class CharAnimSetRef;
class CharAttachment;
class CharSysProjectFile;
class ResourceCache;

// One edited material mapping of a definition.
struct CharMaterialMapping {
    int32_t partIndex;  // into the character part-name table
    int32_t remapFirst;
    int32_t remapSecond;
};

class CharDef : public CharSysPooled {
public:
    CharDef() = default;
    // The model file is copied from the parameters (none without).
    CharDef(const CharDefParams* params, CharSysProjectFile* file, ResourceCache* resourceCache);
    // Frees the strings and the remap arrays and deletes the anim-set
    // references and the attachments.
    virtual ~CharDef();
    CharDef(const CharDef&) = delete;
    CharDef& operator=(const CharDef&) = delete;

    // Returns both remap arrays to the pool and builds them again from the
    // mappings (one entry per character part).
    void RebuildMaterialMaps();
    // Returns both remap arrays to the pool.
    void ReleaseMaterialMaps();
    // Binds the definition once (again with force): marks it bound and
    // resolves its anim-set references by name. The rest of binding comes
    // with the definitions' own loading.
    void Bind(bool force);

    CharMaterialMapping* mappings = nullptr;  // in container order
    int32_t mappingCount = 0;
    int32_t* remapFirst = nullptr;
    int32_t remapFirstCount = 0;
    int32_t* remapSecond = nullptr;
    int32_t remapSecondCount = 0;
    char* name = nullptr;  // pooled copy
    uint8_t bound = 0;
    ResourceCache* cache = nullptr;  // where its anim sets are looked up
    CSListHeader<CharAnimSetRef> animSetRefs;
    int32_t attributes = 0;
    CharSysProjectFile* projectFile = nullptr;
    char* modelFile = nullptr;
    float tbrScale[3] = {};
    CMList<CharAttachment*> attachments;
    int32_t defaultLayers = 1;
    CharTerrainParams terrain;
    EdClassObjectValue appData = {};
};

// Every definition, in creation order (nodes from the definitions' node
// pool).
extern CMList<CharDef*> g_charDefList;

// The character part-name table, registered by the game at start-up. The
// names are kept, not copied.
void CharSysSetPartNames(const char* const* names, int32_t count);
int32_t CharSysPartNameCount();
const char* CharSysPartName(int32_t index);  // null outside the table
void CharSysPartNamesResetForTests();

// Builds one remap array of a definition: null and 0 without mappings, else
// one pooled entry per part name, 0 where no mapping names the part. Which
// value is stored: second == false the first remap value, else the second.
// Null and 0 when the pool has no room.
int32_t* CharSysBuildMaterialMap(const CharDef& def, bool second, int32_t* count);

// A file-dialog filter: "%s |" of the caption, "*" and each extension joined
// by ";", then per entry "|%s %s (*%s)|*%s" of its name, the caption and its
// extension twice; written into out (capacity bytes, always ended).
void CharSysBuildFilter(char* out, int32_t capacity, const char* caption, const char* const* names,
                        const char* const* extensions, int32_t count);
// The file-dialog filter for resource files of a kind (kQoExt...) across the
// six target platforms, written into out (capacity bytes, always ended).
void CharSysBuildFileFilter(char* out, int32_t capacity, int32_t kind, const char* caption);
// The extension files of a kind carry on a platform, into buf (size bytes);
// "" when the file layer knows none.
void CharSysFileExtension(char* buf, int32_t size, int32_t kind, int32_t platformCode);
