/*
 * Builds a level's list of cutscenes in memory carved from the caller's cursor, and answers
 * questions about its records. A load carves a header, then each record with its parsed text,
 * animation and instance, and last the pointer array; a rejected record gives its memory back.
 * During the load g_bindingList names the new list, so that actor binding can mark the character
 * types used, until CutsceneList_finish clears it. Played cutscenes are bits in the list, copied
 * to and from the level's progress block; seen bits sit in a separate array.
 */
#include "game/cutscenes/CutsceneList.h"

#include "davade/pc/qoreport.h"
#include "davade/qocore/qostr.h"
#include "davade/qofile/qofpar.h"
#include "dovidaz/charsys/CharAttachment.h"
#include "dovidaz/charsys/CharDef.h"
#include "dovidaz/charsys/CutsceneData.h"
#include "dovidaz/charsys/CutsceneInst.h"
#include "game/characters/CharModels.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/CharTypes.h"
#include "game/characters/GameObjects.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/flow/AreaLoad.h"
#include "game/flow/GameFlowHelpers.h"
#include "game/flow/LevelCompletion.h"
#include "game/flow/LevelLogic.h"
#include "game/flow/PlaceFlowSeams.h"
#include "game/flow/gameflow.h"
#include "game/framework/ZuboGameFramework.h"
#include "game/gizmokinds/GizDescribe.h"
#include "game/gizmokinds/doors/Doors.h"
#include "game/gizmokinds/scenes/GizmoCutscene.h"
#include "game/levels/CharLists.h"
#include "game/levels/LevelList.h"
#include "game/levels/LevelText.h"
#include "game/levels/leveldata.h"
#include "game/progress/AreaProgress.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

constinit QoScene* CutScenes_LastThingsScene = nullptr;
// Called with the name buffer, the area index and the level index. The hook gets no buffer size,
// so it must stay within kCutsceneNameSize characters including the end.
void (*CutScenes_RenameHook)(char*, int32_t, int32_t) = nullptr;
constinit CutscenePlayState Cutscene_PlayState = {};
constinit int32_t Cutscene_Running = 0;
// While this is null, CutsceneSeen_Get reports every bit as seen and CutsceneSeen_Set does
// nothing.
constinit uint32_t* CutsceneSeen_Bits = nullptr;
constinit int32_t CutsceneSeen_BitCount = 0;

namespace {

// The level kinds whose cutscenes always load their animation.
constexpr uint32_t kCutsceneLevelKinds = 0xE0;
// Record names come from file names of at most this many characters.
constexpr int32_t kCutsceneListPathSize = 256;

// Rounds the cursor up to a power-of-two boundary, but leaves it alone when that would pass the
// end. With align 16, 0x1001 becomes 0x1010.
void CutsceneList_align(uintptr_t* cursor, uintptr_t end, uintptr_t align) {
    const uintptr_t at = (*cursor + align - 1) & ~(align - 1);
    if (at <= end)
        *cursor = at;
}

// The list being loaded, for the actor-slot binding, and its bit words.
constinit CutsceneList* g_bindingList = nullptr;
// The length of charactersUsed in 32-bit words; Cutscene_BindActorSlot checks it before it sets a
// bit.
constinit size_t g_bindingWords = 0;
// Bound actors' attachments counted while the list loads (the pool's size).
constexpr int32_t kCutsceneListAttachPlaces = 5;

// The header and the character-use bits; null when they do not fit.
CutsceneList* CutsceneList_carveHeader(uintptr_t* cursor, uintptr_t end) {
    const uintptr_t start = *cursor;
    auto* list =
        static_cast<CutsceneList*>(CutsceneList_Carve(cursor, end, sizeof(CutsceneList), 8));
    const int32_t types = CharList_Count();
    // One bit per character type, rounded up to whole words: 130 types give (130 + 31) / 32 = 5
    // words. With no types one word is still carved.
    const size_t words = size_t((types > 0 ? types : 0) + 31) / 32;
    if (list) {
        list->charactersUsed = static_cast<uint32_t*>(
            CutsceneList_Carve(cursor, end, (words ? words : 1) * sizeof(uint32_t), 4));
        // Without the bits the header is of no use, so its memory goes back too.
        if (!list->charactersUsed) {
            *cursor = start;
            return nullptr;
        }
        // From here until CutsceneList_finish, actors that get bound count towards this list.
        g_bindingList = list;
        g_bindingWords = words ? words : 1;
    }
    return list;
}

// Loads the record's animation from path (without extension) + ext, binds it
// to the scenes and makes its instance. False, nothing kept, when it does not
// load.
bool CutsceneList_loadData(CutsceneRecord* record, const char* path, const char* ext,
                           const char* instanceName, uintptr_t* cursor, uintptr_t end,
                           QoScene* const* scenes, int32_t sceneCount) {
    char file[kCutsceneListPathSize];
    // A path cut short by the buffer could name another file, so it counts as a failed load.
    if (std::snprintf(file, sizeof file, "%s%s", path, ext) >= int(sizeof file))
        return false;
    const uintptr_t start = *cursor;
    CutsceneData* data = CutsceneData_Load(file, cursor, end);
    if (!data)
        return false;
    // The binding takes two scenes: the first entry, even if null, and the first non-null one
    // after it. With no extra scene the area's scene becomes the second.
    QoScene* first = sceneCount > 0 ? scenes[0] : nullptr;
    QoScene* second = nullptr;
    for (int32_t i = 1; i < sceneCount && !second; ++i)
        second = scenes[i];
    CutsceneData_Bind(data, first, second);
    // The instance is carved right behind the data. The bump holds a copy of the cursor, which is
    // written back only once the instance exists.
    CutsceneBump bump = {*cursor, end};
    CutsceneInst* inst = CutsceneInst_Create(data, first, nullptr, instanceName, &bump, 1, nullptr,
                                             nullptr, nullptr);
    if (!inst) {
        *cursor = start;
        return false;
    }
    *cursor = bump.cursor;
    // The rate needs fpsec, so the record's text file must be parsed before this call.
    inst->rate = record->fpsec * GameNominalFrameTime;
    record->data = data;
    record->inst = inst;
    return true;
}

// Decides from flags alone whether the animation is worth loading: any one of the record's flags,
// the entry's flag, story mode or the level's kind is enough. The caller must have parsed the
// record first; a text-list load has no entry and passes 0.
bool CutsceneList_wantsData(const CutsceneRecord* record, const WorldInfo* world,
                            uint32_t entryFlags) {
    const LevelData* level = world ? world->level : nullptr;
    return (record->flags & (CutsceneFlag::AlwaysLoad | CutsceneFlag::InGame)) ||
           (entryFlags & kCutsceneEntryAlwaysLoad) || Game_IsStoryMode() ||
           (level && (level->flags & kCutsceneLevelKinds));
}

// Writes the pointer array of the records carved since `first` (each
// record's own address was kept in `found`).
CutsceneList* CutsceneList_finish(CutsceneList* list, CutsceneRecord** found, int32_t count,
                                  uintptr_t headerStart, uintptr_t* cursor, uintptr_t end) {
    g_bindingList = nullptr;  // bound data of later loads sets no bits here
    // An empty list gives back even the header, so callers see null rather than a list with no
    // records.
    if (count == 0) {
        *cursor = headerStart;
        return nullptr;
    }
    // The pointers need their own array because the records do not lie side by side: each is
    // followed by its parsed text, data and instance.
    auto** records = static_cast<CutsceneRecord**>(
        CutsceneList_Carve(cursor, end, sizeof(CutsceneRecord*) * size_t(count), 8));
    if (!records) {
        // Here the cursor returns to the header's start, which gives up every record loaded so
        // far.
        QoWarning("cutscenes: no room for the list of %d records\n", count);
        *cursor = headerStart;
        return nullptr;
    }
    std::memcpy(records, found, sizeof(CutsceneRecord*) * size_t(count));
    list->records = records;
    list->count = count;
    return list;
}

// The text after the last backslash (or slash).
const char* CutsceneList_baseName(const char* name) {
    // A name without a separator comes back whole, and one that ends in a separator gives an empty
    // string. The result points into the argument.
    const char* base = name;
    for (const char* p = name; *p; ++p)
        if (*p == '\\' || *p == '/')
            base = p + 1;
    return base;
}

// A name from data: relative, no "..", fits the buffer.
bool CutsceneList_safeName(const char* name) {
    // The colon test refuses drive letters. The test below refuses two dots in a row anywhere, so
    // "a..b" fails as well.
    if (!name || !name[0] || name[0] == '\\' || name[0] == '/' || std::strchr(name, ':'))
        return false;
    for (const char* p = name; *p; ++p)
        if (p[0] == '.' && p[1] == '.')
            return false;
    return std::strlen(name) < size_t(kCutsceneNameSize);
}

// The level is the running adventure's intro or outro level.
bool CutsceneList_isAdventureLevel(const WorldInfo* world, bool outro) {
    const LevelData* level = world ? world->level : nullptr;
    // Either marker may be null when no such level is known; then no level matches.
    const LevelData* marked = outro ? Levels_QfrgOutro : Levels_QfrgIntro;
    return level && marked && level == marked;
}

// While a player-made adventure runs (outside the user-level mode), its
// cutscenes play only in its intro level before the first stage and in its
// outro level after the last.
bool CutsceneList_adventureAllows(const WorldInfo* world) {
    const PlayerAdventure& a = Adventure_Current;
    if (!a.running || PlaceFlow.userLevel != 0 || a.stage > a.stageCount)
        return true;
    // With a stageCount of 5, the intro level passes at stage 0 and the outro level at stage 5; at
    // stages 1 to 4 no cutscene passes. Past 5 the test above has already let everything through.
    return (CutsceneList_isAdventureLevel(world, false) && a.stage == 0) ||
           (CutsceneList_isAdventureLevel(world, true) && a.stage == a.stageCount);
}

// A cutscene gizmo of the level lists the entry's cutscene among its clips.
bool CutsceneList_claimedByGizmos(const WorldInfo* world, const CutsceneConfigEntry* entry) {
    // A negative kind means the cutscene gizmo kind has no index to look a manager up by.
    if (!world || !world->gizmos || GizKind_Cutscene < 0)
        return false;
    GizmoManager* manager = Gizmos_GetManager(world->gizmos, GizKind_Cutscene);
    return manager && GizmoCutscenes_UseName(manager, entry->name) != 0;
}

}  // namespace

CutsceneList* CutScenes_Load(char* levelText, QoScene* scene, QoScene* extraScene, void* spare,
                             uintptr_t* cursor, uintptr_t* end, int32_t areaIndex,
                             int32_t levelIndex, WorldInfo* world) {
    // Set before the branch, so that it holds for configured loads too.
    CutScenes_LastThingsScene = extraScene;
    // Configured entries replace the level text's list entirely: the other loader does not read
    // levelText.
    if (CutsceneConfig_Count > 0)
        return CutScenes_LoadConfigured(levelText, scene, extraScene, spare, cursor, end, areaIndex,
                                        levelIndex, world);
    if (!levelText || !cursor || !end)
        return nullptr;
    // The world's stored length is preferred; without one the text must end in a zero.
    const int32_t length = world && world->levelTextLength > 0 ? world->levelTextLength
                                                               : int32_t(std::strlen(levelText));
    QoFPar* reader = LevelText_OpenSection("cutscenes", levelText, length);
    if (!reader)
        return nullptr;
    const uintptr_t headerStart = *cursor;
    CutsceneList* list = CutsceneList_carveHeader(cursor, *end);
    if (!list) {
        // The reader is already open, so this early return has to close it, as the normal end
        // does.
        QoFParClose(reader);
        return nullptr;
    }
    CutsceneRecord* found[kCutsceneListMax] = {};
    int32_t count = 0;
    // The order matters to CutsceneList_loadData: the level's scene is bound first, then the extra
    // scene or, failing that, the area's.
    QoScene* scenes[] = {scene, extraScene, Area_Scene};
    while (QoFParGetLine(reader)) {
        char keyword[16];
        char word[kCutsceneListPathSize];
        // Lines with another keyword or without a name are passed over, and so is every line once
        // the list is full. Such a line carves nothing.
        if (!QoFParCopyWord(reader, keyword, sizeof keyword) || QoStrICmp(keyword, "cutscene") ||
            count >= kCutsceneListMax || !QoFParCopyWord(reader, word, sizeof word))
            continue;
        // Every rejection below returns the cursor here, which frees the record together with all
        // that was carved behind it.
        const uintptr_t recordStart = *cursor;
        auto* record = static_cast<CutsceneRecord*>(
            CutsceneList_Carve(cursor, *end, sizeof(CutsceneRecord), alignof(CutsceneRecord)));
        // No room for a record ends the loop but not the load: the records found so far are still
        // listed.
        if (!record)
            break;
        // The name: without its extension and a leading "cut\".
        if (char* dot = std::strrchr(word, '.'))
            *dot = 0;
        // The word "cut\intro.cut" has lost its extension by now and gives "intro". The prefix
        // test is case-sensitive.
        const char* name = std::strncmp(word, "cut\\", 4) == 0 ? word + 4 : word;
        char renamed[kCutsceneNameSize];
        if (!CutsceneList_safeName(name)) {
            QoWarning("cutscenes: \"%s\" is not a cutscene name of the level\n", name);
            *cursor = recordStart;
            continue;
        }
        QoStrNCpy(renamed, name, int(sizeof renamed));
        // The hook changes which files are opened. The record and its instance keep the name from
        // the level text, so look-ups by name are unaffected.
        if (CutScenes_RenameHook)
            CutScenes_RenameHook(renamed, areaIndex, levelIndex);
        char path[kCutsceneListPathSize];
        std::snprintf(path, sizeof path, "cut\\%s", renamed);
        char text[kCutsceneListPathSize + 8];
        std::snprintf(text, sizeof text, "%s.txt", path);
        // Parsing comes first because the flags tested next are read from the record. A cutscene
        // that is not wanted costs only its text file.
        CutsceneFile_Parse(record, cursor, end, text, nullptr, world);
        if (!CutsceneList_wantsData(record, world, 0)) {
            *cursor = recordStart;
            continue;
        }
        CutsceneList_align(cursor, *end, 64);
        // The ".cu2" file is preferred; ".cut" is tried only when the first does not load.
        if (!CutsceneList_loadData(record, path, ".cu2", name, cursor, *end, scenes, 3) &&
            !CutsceneList_loadData(record, path, ".cut", name, cursor, *end, scenes, 3)) {
            *cursor = recordStart;
            continue;
        }
        // Only the last part of the path is kept: "folder\intro" is found as "intro".
        QoStrNCpy(record->name, CutsceneList_baseName(name), int(sizeof record->name));
        CutsceneList_align(cursor, *end, 16);
        found[count++] = record;
    }
    QoFParClose(reader);
    return CutsceneList_finish(list, found, count, headerStart, cursor, *end);
}

CutsceneList* CutScenes_LoadConfigured(char*, QoScene* scene, QoScene* extraScene, void*,
                                       uintptr_t* cursor, uintptr_t* end, int32_t,
                                       int32_t levelIndex, WorldInfo* world) {
    // Outside the adventure's permitted levels nothing is carved and the level has no cutscenes.
    if (!cursor || !end || !CutsceneList_adventureAllows(world))
        return nullptr;
    const uintptr_t headerStart = *cursor;
    CutsceneList* list = CutsceneList_carveHeader(cursor, *end);
    if (!list)
        return nullptr;
    list->attachmentPoolSize = 0;
    int32_t attachMax = 0;
    CutsceneRecord* found[kCutsceneListMax] = {};
    int32_t count = 0;
    QoScene* scenes[] = {scene, extraScene, Area_Scene};
    for (int32_t i = 0; i < CutsceneConfig_Count && count < kCutsceneListMax; ++i) {
        const CutsceneConfigEntry* entry = &CutsceneConfig_Entries[i];
        // An entry belongs to this level by its index, or because one of the level's cutscene
        // gizmos plays it, whatever level the entry names.
        if (entry->level != levelIndex && !CutsceneList_claimedByGizmos(world, entry))
            continue;
        // The counter starts anew for each record, since binding the record's actors adds to it
        // during CutsceneList_loadData.
        list->attachmentsUsed = 0;
        const uintptr_t recordStart = *cursor;
        auto* record = static_cast<CutsceneRecord*>(
            CutsceneList_Carve(cursor, *end, sizeof(CutsceneRecord), alignof(CutsceneRecord)));
        if (!record)
            break;
        char path[kCutsceneListPathSize];
        std::snprintf(path, sizeof path, "cut\\%s\\%s", entry->folder, entry->name);
        char text[kCutsceneListPathSize + 8];
        std::snprintf(text, sizeof text, "%s.txt", path);
        CutsceneFile_Parse(record, cursor, end, text, entry, world);
        // Configured cutscenes have no ".cut" fallback.
        if (!CutsceneList_wantsData(record, world, entry->flags) ||
            !CutsceneList_loadData(record, path, ".cu2", entry->name, cursor, *end, scenes, 3)) {
            *cursor = recordStart;
            continue;
        }
        // The pool is sized for the neediest single record, not for the sum: records with 3, 7 and
        // 5 attachments need 7 places.
        attachMax = std::max(attachMax, int32_t(list->attachmentsUsed));
        QoStrNCpy(record->name, entry->name, int(sizeof record->name));
        // With no skip target of its own, a skipped cutscene leads where it would have led at its
        // end. If gotoLevel is -1 too, the field stays -1.
        if (record->skipToLevel == -1)
            record->skipToLevel = record->gotoLevel;
        // Kept by address, so the configuration entries must outlive the record;
        // Cutscene_GetMusicTrack falls back on it.
        record->configEntry = entry;
        CutsceneList_align(cursor, *end, 16);
        found[count++] = record;
    }
    list->attachmentsUsed = 0;
    CutsceneList* done = CutsceneList_finish(list, found, count, headerStart, cursor, *end);
    // The pool is carved after the pointer array, once the final maximum is known. If it does not
    // fit, the list is still returned with a pool size of 0.
    if (done && attachMax > 0) {
        // The attachment instances the list's actors may hang on at once.
        const size_t bytes = sizeof(CharAttachmentInst) * size_t(attachMax);
        done->attachmentPool = CutsceneList_Carve(cursor, *end, bytes, 16);
        if (done->attachmentPool)
            done->attachmentPoolSize = attachMax;
        else
            QoWarning("cutscenes: no room for %d attachment instances\n", attachMax);
    }
    return done;
}

// ---- Actors ----------------------------------------------------------------------------

CharModel* CharModels_FindById(int32_t typeId) {
    // Two steps lead to the model: the type indexes slotOfType, and the slot found there indexes
    // models. Both are range-checked, so a type without a slot gives null.
    CharModelTable* table = WorldInfo_Current ? WorldInfo_Current->charModels : nullptr;
    if (!table || typeId < 0 || typeId >= table->typeCount || !table->slotOfType)
        return nullptr;
    const int32_t slot = table->slotOfType[typeId];
    if (slot < 0 || slot >= table->modelCapacity || !table->models)
        return nullptr;
    CharModel* model = &table->models[slot];
    // A slot may be assigned before its model is ready, so the loaded flag decides.
    return (model->flags & kCharModelLoaded) ? model : nullptr;
}

// The result's type depends on modelFlag: zero gives a GameObject, anything else a CharModel. The
// caller must cast to match. When nothing is found, *typeOut is -1.
void* Cutscene_FindActorModel(const char* name, int32_t modelFlag, int32_t* typeOut) {
    if (typeOut)
        *typeOut = -1;
    if (!name)
        return nullptr;
    if (!modelFlag) {
        // A game character: the first active player character of that name.
        for (GameObject* c : PlayerCharacters) {
            const CharTypeInfo* type =
                GameObject_IsActive(c) ? CharList_Get(c->typeIndex) : nullptr;
            if (type && type->fileName && QoStrICmp(type->fileName, name) == 0) {
                if (typeOut)
                    *typeOut = c->typeIndex;
                return c;
            }
        }
        return nullptr;
    }
    CharModelTable* table = WorldInfo_Current ? WorldInfo_Current->charModels : nullptr;
    if (!table || !table->models)
        return nullptr;
    // The search walks the loaded models, not the type list, so a known character whose model is
    // not loaded is not found.
    for (int32_t i = 0; i < table->modelCapacity; ++i) {
        CharModel& m = table->models[i];
        const CharTypeInfo* type = (m.flags & kCharModelLoaded) ? CharList_Get(m.typeId) : nullptr;
        if (type && type->fileName && QoStrICmp(type->fileName, name) == 0) {
            if (typeOut)
                *typeOut = m.typeId;
            return &m;
        }
    }
    return nullptr;
}

namespace {

// The adventure's custom character types for the level being loaded: the
// first stage's pair in its intro level, the last stage's in its outro
// level. False outside an adventure's intro or outro level load.
bool CutsceneList_adventureTypes(int32_t out[2]) {
    const PlayerAdventure& a = Adventure_Current;
    WorldInfo* world = WorldInfo_Current;
    // A null g_bindingList means no list is being loaded, and then the ordinary name look-up
    // applies.
    if (!a.running || !g_bindingList)
        return false;
    int32_t stage = -1;
    if (CutsceneList_isAdventureLevel(world, false))
        stage = 0;
    else if (CutsceneList_isAdventureLevel(world, true))
        stage = a.stageCount - 1;
    else
        return false;
    // An entry is -1 when its stage or its array does not exist. An outro level with a stageCount
    // of 0 gives stage -1 and so two entries of -1, but still returns true.
    for (int32_t k = 0; k < 2; ++k)
        out[k] = stage >= 0 && stage < a.stageCount && stage < kQuestStages && a.stageCharacters[k]
                     ? a.stageCharacters[k][stage]
                     : -1;
    return true;
}

bool CutsceneList_isDefaultBodied(const CharTypeInfo* type) {
    return type && CharList_DefaultType >= 0 && type->typeId == CharList_DefaultType;
}

// Returns -1 when the type has no part data, which callers read as having no face model.
int32_t CutsceneList_faceModel(const CharTypeInfo* type) {
    const CharTypeData* data = CharType_Data(type);
    return data && data->parts ? data->parts->faceType : -1;
}

// The slot names of an adventure's custom characters. True when the name is
// one of them (the lookup ends there, bound or not); *model and *type get
// what it binds.
bool CutsceneList_bindCustom(const char* name, void** model, int32_t* type) {
    int32_t custom[2];
    if (!CutsceneList_adventureTypes(custom))
        return false;
    const size_t n = std::strlen(name);
    // Only names ending in "_1" or "_2" are slots. For "super_face_2" the digit picks custom[1]
    // and the stem becomes "super_face".
    if (n < 2 || name[n - 2] != '_' || (name[n - 1] != '1' && name[n - 1] != '2'))
        return false;
    const int32_t c = custom[name[n - 1] - '1'];
    const CharTypeInfo* t = CharList_Get(c);
    char stem[kCutsceneNameSize];
    QoStrNCpy(stem, name, int(sizeof stem));
    // The index stays inside stem because the caller's name buffer has the same size.
    stem[n - 2] = 0;
    if (QoStrICmp(stem, "super_face") == 0 || QoStrICmp(stem, "super_face_short") == 0) {
        const bool shortForm = QoStrICmp(stem, "super_face_short") == 0;
        const int32_t face = CutsceneList_faceModel(t);
        // A character with the default body fits only the short face slot, and any other only the
        // normal one. The face's own type is bound and counted, not the character's.
        if (t && face != -1 && CutsceneList_isDefaultBodied(t) == shortForm) {
            *model = CharModels_FindById(face);
            *type = *model ? face : -1;
        }
        // True even when nothing fits: the actor then stays without a model instead of taking one
        // of the same name through the ordinary look-up.
        return true;
    }
    if (QoStrICmp(stem, "alien") == 0) {
        if (t && t->fileName && QoStrICmp(t->fileName, "alien") == 0) {
            *model = CharModels_FindById(c);
            *type = *model ? c : -1;
        }
        return true;
    }
    if (QoStrICmp(stem, "super_female") == 0 || QoStrICmp(stem, "super_generic") == 0 ||
        QoStrICmp(stem, "super_tavi") == 0 || QoStrICmp(stem, "super_short") == 0) {
        // Of these body slots only the one named after the custom character's own type is filled;
        // the others stay empty.
        const int32_t named = CharList_FindByName(stem);
        if (t && named >= 0 && named == t->typeId) {
            *model = CharModels_FindById(c);
            *type = *model ? c : -1;
        }
        return true;
    }
    // Another stem with such an ending is an ordinary name, so the caller goes on to search the
    // loaded models.
    return false;
}

// The attachments a bound character type hangs on its actor (at most its
// five attachment places).
int32_t CutsceneList_attachmentsOf(int32_t type) {
    const CharTypeInfo* t = CharList_Get(type);
    // A type without a definition counts as 0, and one with 8 attachments counts as 5.
    const int32_t n = t && t->definition ? t->definition->attachments.Count() : 0;
    return std::min(n, kCutsceneListAttachPlaces);
}

}  // namespace

void Cutscene_BindActorSlot(CutsceneList* list, CutsceneData* data, int32_t slot) {
    if (!data || slot < 0 || uint32_t(slot) >= data->characterCount || !data->actorModels)
        return;
    // Cleared first, so that the early return below cannot leave a model from an earlier binding.
    data->actorModels[slot] = nullptr;
    CutsceneActorSlot* c = CutsceneData_Character(data, uint32_t(slot));
    c->slotFlags |= kCutsceneSlotModel;
    // The object the actor carries: an entry of the data's object block.
    c->linkIndex = c->hasLink && c->link < 255 && c->link < data->itemCount ? uint8_t(c->link)
                                                                            : kCutsceneNoItem;
    // The character's slot is a node index; the name of that node is the name to look up.
    const char* node = c->slot < data->nodeCount
                           ? CutsceneData_String(data, CutsceneData_Node(data, c->slot)->name)
                           : nullptr;
    if (!node)
        return;
    char name[kCutsceneNameSize];
    QoStrNCpy(name, node, int(sizeof name));
    int32_t type = -1;
    void* model = nullptr;
    if (!CutsceneList_bindCustom(name, &model, &type)) {
        const size_t n = std::strlen(name);
        // The ending is dropped so that "guard_i0" and "guard_i1" both find "guard". A name that
        // is nothing but the ending is kept, as cutting it would leave an empty one.
        if (n > 3 && (QoStrICmp(name + n - 3, "_i0") == 0 || QoStrICmp(name + n - 3, "_i1") == 0))
            name[n - 3] = 0;
        model = Cutscene_FindActorModel(name, 1, &type);
    }
    data->actorModels[slot] = model;
    // Only the list being loaded is updated, as g_bindingWords describes its array alone. Type 70
    // sets bit 6 of word 2.
    if (list && type >= 0 && list == g_bindingList && size_t(type) / 32 < g_bindingWords) {
        list->charactersUsed[type / 32] |= 1u << (type % 32);
        const int32_t used = int32_t(list->attachmentsUsed) + CutsceneList_attachmentsOf(type);
        // The counter is a byte, so the sum is capped at 255 instead of wrapping round to a small
        // number.
        list->attachmentsUsed = uint8_t(std::min(used, 255));
    }
}

// Outside a load g_bindingList is null, so binding again sets the models but leaves the use bits
// and counts alone.
void Cutscene_BindActorSlots(CutsceneData* data) {
    for (uint32_t i = 0; data && i < data->characterCount; ++i)
        Cutscene_BindActorSlot(g_bindingList, data, int32_t(i));
}

// ---- Lookups ---------------------------------------------------------------------------

void* CutsceneList_Carve(uintptr_t* cursor, uintptr_t end, size_t n, uintptr_t align) {
    // The alignment must be a power of two: with align 8, 0x1004 becomes 0x1008.
    const uintptr_t at = (*cursor + align - 1) & ~(align - 1);
    // The first test catches an address that wrapped round. Comparing n with the space left,
    // rather than adding it to the address, keeps a huge n from wrapping. On failure the cursor
    // does not move.
    if (at < *cursor || at > end || n > end - at)
        return nullptr;
    // Callers rely on zeroed memory for fields they do not set. It also wipes what a rejected
    // record left in the same place.
    std::memset(reinterpret_cast<void*>(at), 0, n);
    *cursor = at + n;
    return reinterpret_cast<void*>(at);
}

CutsceneRecord* CutsceneList_At(const CutsceneList* list, int32_t index) {
    return list && list->records && index >= 0 && index < list->count ? list->records[index]
                                                                      : nullptr;
}

CutsceneRecord* Cutscene_FindByName(const CutsceneList* list, const char* name) {
    for (int32_t i = 0; name && list && i < list->count; ++i)
        if (QoStrICmp(list->records[i]->name, name) == 0)
            return list->records[i];
    return nullptr;
}

int32_t Cutscene_EndsSequence(const CutsceneRecord* record) {
    // A record ends its sequence when it names no successor and is not flagged as part of a longer
    // one. A null record gives 0.
    return record && !record->nextCutScene[0] && !(record->flags & CutsceneFlag::PartOfSequence)
               ? 1
               : 0;
}

const CutsceneConfigEntry* CutsceneConfig_FindByLevel(int32_t levelIndex) {
    for (int32_t i = 0; i < CutsceneConfig_Count; ++i)
        if (CutsceneConfig_Entries[i].level == levelIndex)
            return &CutsceneConfig_Entries[i];
    return nullptr;
}

// Returns the level of the first match, not its index in the table; -1 when no name matches.
int32_t CutsceneConfig_FindByName(const char* name) {
    for (int32_t i = 0; name && i < CutsceneConfig_Count; ++i)
        if (QoStrICmp(CutsceneConfig_Entries[i].name, name) == 0)
            return CutsceneConfig_Entries[i].level;
    return -1;
}

int32_t Cutscene_GetDestinationLevel(const CutsceneRecord* record) {
    if (!record)
        return -1;
    // An explicit level wins over a door. The door is looked up in the current world, so the
    // answer can differ once another level is loaded.
    if (record->gotoLevel != -1)
        return record->gotoLevel;
    if (record->door[0] && WorldInfo_Current)
        if (const GizmoDoor* door = Doors_FindByName(WorldInfo_Current, record->door))
            return door->level;
    return -1;
}

int32_t Cutscene_GetMusicTrack(const CutsceneRecord* record) {
    if (!record)
        return -1;
    // The record's own track wins; -1 sends the question on to the configuration entry, if there
    // is one.
    if (record->musicTrack != -1)
        return record->musicTrack;
    return record->configEntry ? record->configEntry->musicTrack : -1;
}

void Cutscene_SetLevelByName(QoFPar* reader, int16_t* field) {
    char name[kCutsceneNameSize];
    if (!field || !QoFParCopyWord(reader, name, sizeof name))
        return;
    int32_t index = -1;
    // An unknown level name leaves the field as it was, so a default set earlier survives.
    if (Levels_FindByName(name, &index) && index >= 0)
        *field = int16_t(index);
}

// ---- Playing, played and seen ----------------------------------------------------------

bool Cutscene_IsPlaying(const CutsceneRecord* record) {
    const CutscenePlayState& s = Cutscene_PlayState;
    // A null record asks whether anything plays at all. For a given record, waiting in the queue
    // counts as playing.
    if (!record)
        return Cutscene_Running != 0 || s.current || s.queuedCount > 0;
    if (s.current == record)
        return true;
    for (int32_t i = 0; i < s.queuedCount && i < kCutsceneQueueMax; ++i)
        if (s.queued[i] == record)
            return true;
    return false;
}

namespace {

int32_t CutsceneList_indexOf(const CutsceneList* list, const CutsceneRecord* record) {
    // The index doubles as a bit number in a 32-bit word, so records from the 33rd on are not
    // tracked and give -1.
    for (int32_t i = 0; record && list && i < list->count && i < 32; ++i)
        if (list->records[i] == record)
            return i;
    return -1;
}

}  // namespace

int32_t Cutscene_CheckPlayOnce(WorldInfo* world, const CutsceneRecord* record) {
    auto* list = world ? static_cast<CutsceneList*>(world->cutscenes) : nullptr;
    if (!list || !world->progressBlock)
        return 0;
    const int32_t i = CutsceneList_indexOf(list, record);
    if (i < 0)
        return 0;
    // Returns 1 only for a play-once record whose bit is in the saved progress. Every other
    // tracked record is marked as played in the list, so calling this is not a mere query.
    if ((record->flags2 & CutsceneFlag2::PlayOnce) &&
        (world->progressBlock->playedCutscenes & (1u << i)))
        return 1;
    list->playedBits |= 1u << i;
    return 0;
}

void CutsceneList_SavePlayed(WorldInfo* world, LevelProgressBlock* progress) {
    const auto* list = world ? static_cast<const CutsceneList*>(world->cutscenes) : nullptr;
    // This replaces the saved bits rather than adding to them. CutsceneList_RestorePlayed must
    // have filled the list first, or earlier plays are lost.
    if (list && progress)
        progress->playedCutscenes = list->playedBits;
}

void CutsceneList_RestorePlayed(WorldInfo* world) {
    auto* list = world ? static_cast<CutsceneList*>(world->cutscenes) : nullptr;
    // Without a progress block the list starts with nothing played.
    if (list)
        list->playedBits = world->progressBlock ? world->progressBlock->playedCutscenes : 0;
}

bool Cutscene_WasPlayed(const CutsceneRecord* record) {
    WorldInfo* world = WorldInfo_Current;
    const auto* list = world ? static_cast<const CutsceneList*>(world->cutscenes) : nullptr;
    const int32_t i = CutsceneList_indexOf(list, record);
    // Reads the saved bits, so a mark made by Cutscene_CheckPlayOnce shows here only after
    // CutsceneList_SavePlayed. A valid index implies that world is not null.
    return i >= 0 && world->progressBlock && (world->progressBlock->playedCutscenes & (1u << i));
}

void CutsceneSeen_Set(int32_t bit) {
    // Bit 37 is bit 5 of word 1. Numbers outside the array are ignored.
    if (CutsceneSeen_Bits && bit >= 0 && bit < CutsceneSeen_BitCount)
        CutsceneSeen_Bits[bit / 32] |= 1u << (bit % 32);
}

bool CutsceneSeen_Get(int32_t bit) {
    if (!CutsceneSeen_Bits)
        return true;
    // Once the array exists, a number outside it counts as not seen, unlike the missing array
    // above.
    return bit >= 0 && bit < CutsceneSeen_BitCount &&
           (CutsceneSeen_Bits[bit / 32] & (1u << (bit % 32)));
}

bool CutsceneSeen_Test(const CutsceneConfigEntry* entry) {
    return entry && CutsceneSeen_Get(entry->seenBit);
}

// Clears the pointers without freeing what they point to.
void CutsceneRecordsResetForTests() {
    g_bindingList = nullptr;
    g_bindingWords = 0;
    CutScenes_LastThingsScene = nullptr;
    CutScenes_RenameHook = nullptr;
    Cutscene_PlayState = {};
    Cutscene_Running = 0;
    CutsceneSeen_Bits = nullptr;
    CutsceneSeen_BitCount = 0;
    CutsceneConfig_Entries = nullptr;
    CutsceneConfig_Count = 0;
}
