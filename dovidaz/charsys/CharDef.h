// Character definitions: the record, its material mappings and attachments,
// the character part-name table, and the file-dialog filters of
// character-system resource files.
#pragma once

#include <cstdint>

#include "davade/qocore/qolist.h"
#include "davade/qocore/qolisttemplate.h"
#include "dovidaz/Resource/ResourceLoader.h"
#include "dovidaz/Serialise/EdType.h"
#include "dovidaz/charsys/CharSysParams.h"
#include "dovidaz/charsys/RagDoll.h"

class CharAnimEntry;
class CharAnimSetRef;
class CharAttachment;
class CharDefAppData;
class CharDef;
class CharMaterialMapping;
class CharSysProjectFile;
class MemoryManager;
class ResourceCache;
struct QoMaterial;

class CharDef : public CharSysPooled {
public:
    CharDef() = default;
    // A definition in the file record and cache given, holding the
    // application-data object given (none: empty). With parameters naming a
    // model file "folder/name": its name and its record's object name are
    // the file name, the record's file is "folder\name.cd" ("name.cd"
    // without a folder), and it refers to the set "name_default", made (with
    // the model's folder) when no loaded set has that name. A model path
    // that ends in a separator (or does not fit 255 characters) leaves the
    // definition empty.
    CharDef(const CharDefParams* params, CharSysProjectFile* file, ResourceCache* resourceCache,
            const EdClassObjectValue& appDataObject = {});
    // Frees the strings, the texture tables and the animation table, deletes
    // the anim-set references (each letting go of its set), the material
    // mappings, the attachments and the application-data object (through its
    // class interface), and releases the model.
    virtual ~CharDef();
    CharDef(const CharDef&) = delete;
    CharDef& operator=(const CharDef&) = delete;

    // Binds the definition once (again with force): marks it bound, resolves
    // its anim-set references by name, hashes its attachments' names, builds
    // its animation table and lets its application data bind.
    void Bind(bool force);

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
    // The app data object when it is of the installed definition app-data
    // class; null otherwise (a file may name any class there).
    CharDefAppData* AppData() const;
    RagDollState defaultRagDoll;  // no owner; destroyed with the definition

    // ---- Loading ----------------------------------------------------------
    // Takes one load hold; the first loads the model (and, with loadSets,
    // holds every referenced set that is loaded as a resource). Runs under
    // the character system's lock.
    void AddHold(bool loadSets);
    // Drops one load hold (nothing at 0, also with force); the last hold, or
    // force, releases everything AddHold took (the anim sets each drop one
    // hold of their own) and leaves the count at 0.
    void ReleaseHold(bool force);
    void LoadModel();
    void UnloadModel();
    void ReloadModel();
    // The table of the referenced sets' entries by game action.
    void BuildAnimTable();
    // Returns the table and the per-action arrays to the pool.
    void ReleaseAnimTable();
    // The entry of a game action (with a sub action: the first whose sub
    // action matches without regard to case); position receives its index
    // among the action's entries. Null when none.
    CharAnimEntry* FindAnim(int32_t action, const char* subAction, int32_t* position) const;
    // The entry of an action name (through the game's name-to-id hook: -1
    // without hook or name, which finds nothing) and sub action; the action
    // id and the position go to the outputs when given.
    CharAnimEntry* FindAnimByName(const char* action, const char* subAction, int32_t* actionId,
                                  int32_t* position) const;

    int32_t useCount = 0;
    uint8_t animSetsLoaded = 0;
    ResourceEntryPtr model;  // the CharacterResource of the model file
    CharAnimEntry** animTable = nullptr;
    int32_t animTableCount = 0;
    int16_t* firstPerAction = nullptr;  // actionCount of them, -1 none
    int16_t* countPerAction = nullptr;
    int32_t actionCount = 0;
    // Per table slot: the next slot of the same action, -1 after its last,
    // so that an action's entries in several sets are walked one by one.
    int16_t* nextOfAction = nullptr;

    // ---- Attachments and material mappings -------------------------------
    // The first mapping of a material slot, or null.
    CharMaterialMapping* FindMaterialMapping(int32_t slot) const;
    // The texture file of the first mapping of a slot, or null.
    const char* GetMaterialTexture(int32_t slot) const;
    // SetTextureFile on the first mapping of the slot; nothing without one.
    void SetMaterialTexture(int32_t slot, const char* file);
    // A table of kCharMaterialSlots replacement materials from the pool (the
    // flagged or the plain ones): per mapping in list order whose slot is a
    // material slot, table[slot] = its replacement, so the last mapping of a
    // slot wins. Null and 0 without mappings (or without pool or room).
    QoMaterial** BuildMaterialTextureTable(MemoryManager* pool, int32_t* count, bool flagged) const;
    // Loads every mapping, then builds table A (flagged) and table B (plain).
    void LoadMaterialMappings();
    // Frees both tables and builds them again.
    void RebuildMaterialTextureTables();
    // Unloads every mapping (not keeping textures), then frees both tables.
    void ReleaseMaterials();
    // Returns both tables to the pool.
    void FreeMaterialTextureTables();
    // The first attachment whose name hash equals QoStrHash(name) (hashes
    // only: two names that hash alike are not told apart); null when none.
    CharAttachment* FindAttachment(const char* name) const;
    // The resource file of that attachment and its object name through
    // objectName (when given); null when none matches.
    const char* GetAttachmentFiles(const char* name, const char** objectName) const;
    // CharAttachment::Request on every attachment, in list order.
    void RequestAttachments();
    // CharAttachment::Retarget (path, short name) on every attachment whose
    // name hash is QoStrHash of the name (letter case does not count); none
    // matching is no error.
    void RetargetAttachments(const char* attachmentName, const char* path, const char* shortName);
    // Releases both resource handles of every attachment.
    void ReleaseAttachments();

    CMList<CharMaterialMapping*> materialMappings;  // in list order
    QoMaterial** materialTableA = nullptr;          // flagged replacements by slot
    int32_t materialTableACount = 0;
    QoMaterial** materialTableB = nullptr;  // plain replacements by slot
    int32_t materialTableBCount = 0;

private:
    void SetUpFromModel(const CharDefParams& params);
};

// Every definition, in creation order (nodes from the definitions' node
// pool).
extern CMList<CharDef*> g_charDefList;

// The character part-name table is the game's material slot names
// (CharSys_InstallSettings).
int32_t CharSysPartNameCount();

// The file-dialog filter for resource files of a kind (kQoExt...) across the
// six target platforms, written into out (capacity bytes, always ended).
void CharSysBuildFileFilter(char* out, int32_t capacity, int32_t kind, const char* caption);
// The filter text from a caption and count platform names and extensions:
// the caption and " |", the patterns "*" + extension joined by ";", then per
// platform "|" + name + " " + caption + " (*" + extension + ")|*" +
// extension. Cut to capacity bytes, always ended.
void CharSysFormatFileFilter(char* out, int32_t capacity, const char* caption,
                             const char* const* platformNames, const char* const* extensions,
                             int32_t count);
