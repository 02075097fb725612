/*
 * Loads other levels' scenes, gizmos, specials and sounds as sets that a level can borrow from,
 * and looks things up across them. LoadList reads a list file line by line, and AddSet loads each
 * named level through a temporary WorldInfo and lists the result in the collection. Link later
 * enters the loaded scenes in the level editor in a single pass, so it has to run after loading.
 * Lookups and gizmo queries go through ZuboSetCollection_Walk, which pairs a level's collection
 * with the shared area collection. Loading draws on the caller's arena through cursor and end,
 * while the heap objects of a set are given back by Release. The last part resolves start points
 * and copies named values.
 */
#include "game/levels/LevelBorrow.h"

#include "davade/qo3d/qoinsthandle.h"
#include "davade/qo3d/qosceneload.h"
#include "davade/qo3d/qotexanimset.h"
#include "davade/qocore/qomem.h"
#include "davade/qocore/qostr.h"
#include "davade/qofile/qofile.h"
#include "davade/qofile/qofpar.h"
#include "dovidaz/Editor/LevelEditor.h"
#include "dovidaz/Effects/EmitterAnims.h"
#include "dovidaz/Framework/ObjectEvents.h"
#include "dovidaz/Framework/ThingManager.h"
#include "dovidaz/Serialise/EdClassRegistry.h"
#include "game/builder/BuilderThemes.h"
#include "game/characters/CharLevelSeams.h"
#include "game/flow/gameflow.h"
#include "game/gizmos/FlowBoxes.h"
#include "game/gizmos/GizDisk.h"
#include "game/gizmos/GizFind.h"
#include "game/gizmos/GizKeep.h"
#include "game/gizmos/GizTypes.h"
#include "game/gizmos/GizmoSysLoad.h"
#include "game/gizmos/KindSet.h"
#include "game/gizmos/LevelProp.h"
#include "game/gizmos/Wares.h"
#include "game/gizmos/gizmomanager.h"
#include "game/hud/LevelPaths.h"
#include "game/levels/LevelEmitterAnims.h"
#include "game/levels/LevelList.h"
#include "game/levels/LevelText.h"
#include "game/levels/ObjectSfx.h"
#include "game/levels/PropGroups.h"
#include "game/levels/leveldata.h"
#include "game/progress/ProgressSeams.h"

#include <strings.h>
#include <cstdio>
#include <cstring>
#include <new>

// The collection shared by the levels of an area. AreaLoad creates it and Destroy clears this
// pointer when it deletes that collection.
constinit ZuboSetCollection* ZuboSetCollection_Area = nullptr;
// The table ends at the first entry whose name is null; StartPoints_Resolve counts entries that
// way.
constinit const StartPointEntry* StartPoints_Table = nullptr;
// This and the camera index are positions in StartPoints_Table. At -1 the start override in
// StartPoints_Resolve is switched off.
constinit int32_t StartPoints_StartIndex = -1;
constinit int32_t StartPoints_StartCamIndex = -1;
// Matters just in a hub area, where it selects "shop_start" as the start path.
constinit uint8_t StartPoints_ShopVisit = 0;

namespace {

constexpr uint32_t kAreaFlagUserArea = 1u << 27;
constexpr int32_t kLevelBitZuboSet = 32;
constexpr char kBooPrefix[] = "boo_";

// The running number of the sets registered with the level editor.
constinit int32_t ZuboSet_Counter = 0;

// Formats into out; false when the text does not fit (out is then empty).
template <size_t N>
bool LevelBorrow_format(char (&out)[N], const char* format, const char* a, const char* b = "",
                        const char* c = "") {
    // snprintf returns the length the full text would need, so n equal to N already means a cut
    // text: a buffer of 8 holds 7 characters and the terminator. The cut text is emptied so that
    // no caller opens a shortened path.
    const int32_t n = std::snprintf(out, N, format, a, b, c);
    if (n < 0 || size_t(n) >= N) {
        out[0] = 0;
        return false;
    }
    return true;
}

// A listed path stays below the data root: relative, without a ".." part,
// short enough to keep.
bool LevelBorrow_pathSafe(const char* path) {
    // The length limit is also what lets LoadList copy the path into openLists with strcpy.
    if (!path || !path[0] || std::strlen(path) >= size_t(kZuboSetPathSize))
        return false;
    // Refuses a leading separator and a drive form such as "C:x".
    if (path[0] == '\\' || path[0] == '/' || (path[0] && path[1] == ':'))
        return false;
    // Steps through the parts between separators of either kind. "a\..\b" is refused because its
    // middle part is exactly two dots, while "a..b" passes as an ordinary name.
    for (const char* p = path; *p;) {
        const char* e = p;
        while (*e && *e != '\\' && *e != '/')
            ++e;
        if (e - p == 2 && p[0] == '.' && p[1] == '.')
            return false;
        p = *e ? e + 1 : e;
    }
    return true;
}

// Reads the line's next word into out; false at the line's end and for a
// word too long for out (a name that does not fit is not found).
template <size_t N>
bool LevelBorrow_nextWord(QoFPar* reader, char (&out)[N]) {
    // A word that fills out completely is refused as well, since the terminator needs the last
    // byte. The word is consumed either way, so the next call goes on behind it.
    const int32_t length = QoFParGetWord(reader);
    if (length <= 0 || size_t(length) >= N)
        return false;
    // The reader hands out its own word buffer when the word fits it, else
    // the copy it made in out.
    const char* text = QoFParWordText(reader, out, int32_t(N));
    if (text != out)
        std::snprintf(out, N, "%s", text);
    return true;
}

bool LevelBorrow_wordIs(const char* word, const char* keyword) {
    return strcasecmp(word, keyword) == 0;
}

// Without a world, as for the area collection, the result has neither a world nor a thing manager.
// May return null when memory runs out.
ZuboSetCollection* LevelBorrow_newCollection(WorldInfo* world) {
    auto* c = new (std::nothrow) ZuboSetCollection;
    if (!c || !world)
        return c;
    c->world = world;
    char name[kZuboSetPathSize + 8];
    // The manager is named after the level's file, or after the level path when the world has no
    // level record.
    const char* owner = world->level ? world->level->file : world->levelPath;
    std::snprintf(name, sizeof name, "%s_LSC_TM", owner);
    // Listed with the framework by Link, on the main thread.
    c->thingManager = new ThingManager(name, kZuboSetThingManagerKind);
    return c;
}

// Release has to come before the delete: it hands the scene, gizmos and sounds back.
void LevelBorrow_freeSet(ZuboSetNode* node) {
    if (!node)
        return;
    if (node->set) {
        node->set->Release();
        delete node->set;
    }
    delete node;
}

// The name with the "boo_" prefix the level's own objects carry, unless the
// level is itself a borrowed set; false when it does not fit.
bool LevelBorrow_ownName(const WorldInfo* world, const char* name,
                         char (&out)[kZuboSetLookupNameSize]) {
    // For a plain level "door" becomes "boo_door"; for a level with the set flag it stays "door".
    // The format and its arguments switch together, so the unused argument is just ignored.
    const bool isSet = world && world->level && LevelData_HasFlag(world->level, kLevelBitZuboSet);
    return LevelBorrow_format(out, isSet ? "%s" : "%s%s", isSet ? name : kBooPrefix,
                              isSet ? "" : name);
}

}  // namespace

ZuboSetWalk ZuboSetCollection_Walk(const ZuboSetCollection* collection, const WorldInfo* world,
                                   bool areaFirst) {
    // A given collection takes precedence over the one the world holds.
    const ZuboSetCollection* own =
        collection ? collection
                   : (world ? static_cast<const ZuboSetCollection*>(world->zuboSets) : nullptr);
    // When the area collection is itself the one asked for, its slot is left null so that its sets
    // are not visited twice. Callers must accept null entries in the walk.
    const ZuboSetCollection* area =
        ZuboSetCollection_Area != own ? ZuboSetCollection_Area : nullptr;
    // Lookups take the first match, so the level's own sets win over the area's in the normal
    // order. RestoreGizmoProgress asks for the area first.
    return areaFirst ? ZuboSetWalk{{area, own}} : ZuboSetWalk{{own, area}};
}

// ---- Sets ------------------------------------------------------------------------

void ZuboSet::Release() {
    // Takes the set's parts down and nulls each pointer as it goes. The ZuboSet object itself
    // remains for the caller to delete.
    SpecialSfx_FreeForResource(&sfx);
    delete gizmoFlow;
    gizmoFlow = nullptr;
    if (gizmoSet)
        Gizmos_DestroySet(static_cast<GizmoSet*>(gizmoSet));
    gizmoSet = nullptr;
    // The animation system was constructed over the specials list, so it goes before that list.
    delete animSys;
    animSys = nullptr;
    delete specials;
    specials = nullptr;
    if (editorScene >= 0)
        g_levelEditor.RemoveScene(editorScene, nullptr);
    editorScene = -1;
    LevelEmitterAnims_Release(animation);
    animation = -1;
    if (scene)
        QoSceneFree(scene);
    scene = nullptr;
    gizmoFlow = nullptr;
    sceneInstance = nullptr;
    // Just dropped, not deleted: the item types were loaded with the caller's arena cursor.
    playerItemTypes = nullptr;
}

// Names compare without regard to case, which also decides what AddSet takes for a duplicate.
ZuboSet* ZuboSetCollection::FindSet(const char* name) const {
    if (!name)
        return nullptr;
    for (ZuboSetNode* n = sets.Head(); n; n = n->Next())
        if (n->set && strcasecmp(n->set->name, name) == 0)
            return n->set;
    return nullptr;
}

int32_t ZuboSetCollection::LoadList(const char* path, int32_t archive, uintptr_t* cursor,
                                    uintptr_t* end) {
    // depth counts the lists currently open, so this bounds both the recursion and the index into
    // openLists. All refusals return -1; a list that was read returns its line count, blank lines
    // included.
    if (!LevelBorrow_pathSafe(path) || !cursor || !end || depth >= kZuboSetListDepth)
        return -1;
    // Catches a list that names itself directly or through others: if A names B and B names A, the
    // second A is refused while B simply reads on. The same list may still be read twice one after
    // the other.
    for (int32_t i = 0; i < depth; ++i)
        if (strcasecmp(openLists[i], path) == 0)
            return -1;  // already being read: no loop
    // The text lies at the arena's top while it is read; the end is lowered
    // meanwhile, so nothing the sets load reaches it.
    const uintptr_t savedEnd = *end;
    // Text and size are filled by the fetch, which also gets end so that it can lower it.
    const char* text = nullptr;
    int32_t size = 0;
    if (!LevelText_FetchFile(path, nullptr, cursor, end, &text, &size))
        return -1;
    std::strcpy(openLists[depth++], path);

    int32_t lines = 0;
    if (QoFPar* reader = QoFParOpenText(path, text, size)) {
        char word[kZuboSetPathSize];
        char name[kZuboSetPathSize];
        while (QoFParGetLine(reader) > 0) {
            ++lines;
            // A blank line or an overlong first word skips the line.
            if (!LevelBorrow_nextWord(reader, word))
                continue;
            if (LevelBorrow_wordIs(word, "Collection")) {
                // The nested list works on the same collection, so its sets join this one and
                // lastAdded afterwards is whatever the nested list left. Its result is ignored: a
                // failed sub-list does not stop the outer one.
                if (LevelBorrow_nextWord(reader, name))
                    LoadList(name, archive, cursor, end);
            } else if (LevelBorrow_wordIs(word, "level")) {
                if (!LevelBorrow_nextWord(reader, name))
                    continue;
                // Starts as loaded. "Wii_only ZOD_only" ends with skip false and loads the set;
                // the reverse order skips it.
                bool skip = false;  // the later of "Wii_only" and "ZOD_only" wins
                bool texAnims = false;
                while (QoFParGetWord(reader) > 0) {
                    // The text is read into word, which is free for reuse because the line's
                    // keyword has already been matched.
                    const char* w = QoFParWordText(reader, word, sizeof word);
                    if (LevelBorrow_wordIs(w, "Wii_only"))
                        skip = true;
                    else if (LevelBorrow_wordIs(w, "ZOD_only"))
                        skip = false;
                    else if (LevelBorrow_wordIs(w, "update_tex_anims"))
                        texAnims = true;
                }
                if (skip) {
                    // Cleared so that a following "update_tex_anims" line does not flag the set
                    // listed before the skipped one.
                    lastAdded = nullptr;
                    continue;
                }
                // AddSet returns null for a duplicate or unknown level too, and the flags are then
                // not applied to the set already listed.
                lastAdded = AddSet(name, archive, cursor, end, 0);
                if (lastAdded && texAnims)
                    lastAdded->flags |= kZuboSetUpdateTexAnims;
            } else if (LevelBorrow_wordIs(word, "update_tex_anims")) {
                if (lastAdded)
                    lastAdded->flags |= kZuboSetUpdateTexAnims;
            }
        }
        QoFParClose(reader);
    }
    // Taken back even when the reader could not be opened, as openLists was already extended. The
    // end is restored next, which gives up the list text while whatever the sets placed below
    // through cursor remains.
    --depth;
    *end = savedEnd;
    return lines;
}

ZuboSet* ZuboSetCollection::AddSet(const char* levelName, int32_t archive, uintptr_t* cursor,
                                   uintptr_t* end, int32_t keep) {
    (void)archive;
    // The name must fit ZuboSet::name with its terminator, as it is the key for later lookups.
    if (!levelName || !levelName[0] || std::strlen(levelName) >= size_t(kZuboSetNameSize) ||
        !cursor || !end)
        return nullptr;
    if (FindSet(levelName))
        return nullptr;
    // A level's collection does not load what the area already shares; the walk finds it there.
    // The test on world keeps it to collections that belong to a level.
    if (world && ZuboSetCollection_Area && ZuboSetCollection_Area != this &&
        ZuboSetCollection_Area->FindSet(levelName))
        return nullptr;
    LevelData* level = Levels_FindByName(levelName, nullptr);
    if (!level)
        return nullptr;

    // 2: the set, its specials and their animation system, and the record
    // the set's files are loaded with.
    auto* set = new (std::nothrow) ZuboSet{};
    auto* node = new (std::nothrow) ZuboSetNode{};
    // Deleting null is harmless, so one branch covers either allocation failing.
    if (!set || !node) {
        delete set;
        delete node;
        return nullptr;
    }
    node->set = set;
    std::snprintf(set->name, sizeof set->name, "%s", levelName);
    // Both handles get -1 before anything can fail, because zero would look like a valid handle to
    // Release and Link.
    set->editorScene = -1;
    set->animation = -1;
    set->specials = new (std::nothrow) ZuboSpecialList;
    set->animSys = set->specials ? new (std::nothrow) GameAnimSys(set->specials) : nullptr;
    // The loaders below expect a WorldInfo, so the set gets one of its own instead of writing into
    // the level's. It is deleted at the end, so nothing that outlives this call may keep a pointer
    // to it.
    auto* loader = new (std::nothrow) WorldInfo{};
    if (loader) {
        loader->level = level;
        loader->setLoader = 1;
        // Null for the area collection, which has no world.
        loader->setCollection = world ? this : nullptr;
        loader->arenaCursor = *cursor;
        loader->arenaEnd = *end;
        loader->specialList = set->specials;
        loader->gameAnimSys = set->animSys;
    }

    // 3: the scene (entered in the level editor by Link, on the main thread).
    const bool havePath =
        LevelBorrow_format(set->basePath, "levels\\%s\\%s", level->dir, level->file);
    char file[kZuboSetPathSize + 8];
    if (havePath && LevelBorrow_format(file, "%s.gsc", set->basePath)) {
        // Remembered so that a failed scene load gives back the arena space it had taken. The set
        // goes on without a scene and is still listed.
        const uintptr_t before = *cursor;
        const QoAllocDesc desc = QoAllocatorArena(cursor, *end);
        set->scene = QoSceneLoadNamed(file, &desc);
        if (!set->scene)
            *cursor = before;
    }
    if (loader) {
        std::snprintf(loader->levelPath, sizeof loader->levelPath, "%s", set->basePath);
        std::snprintf(loader->levelDir, sizeof loader->levelDir, "levels\\%s", level->dir);
        loader->levelScene = set->scene;
    }

    // 4: the gizmos, their flow and the texture animations.
    set->gizmoSet = loader ? CreateGizmoSys(loader, cursor, end) : nullptr;
    // Gizmos are loaded before the flow, which is given the gizmo set to work with.
    if (set->gizmoSet)
        LoadGizmoSys(static_cast<GizmoSet*>(set->gizmoSet), loader, set->basePath);
    if (havePath && LevelBorrow_format(file, "%s.git", set->basePath))
        set->gizmoFlow =
            LoadGizFlow(loader, static_cast<GizmoSet*>(set->gizmoSet), file, nullptr, 0);
    // The animation file is optional, so its existence is tested first; animation stays -1 without
    // it.
    if (havePath && LevelBorrow_format(file, "%s.anm", set->basePath) && QoFileExists(file))
        set->animation = Anm_Load(file, set->scene);
    GizFlow_RelinkGizmos(set->gizmoFlow);

    // 5: kept or not, listed; its item types and its sounds.
    set->flags = keep ? kZuboSetKeep : 0;
    sets.InsertAfter(node, nullptr);
    // The item types read for the temporary world info are the set's; they
    // are applied to a world later (ApplyPlayerItemTypes). The packed level
    // text's directory does not reach the level load's steps yet, so the
    // file is read from disk.
    char items[kZuboSetPathSize + 32];
    if (LevelBorrow_format(items, "levels\\%s\\%s", level->dir, "PlayerItemTypes.txt")) {
        set->playerItemTypes = GizItemTypes_Load(items, nullptr, cursor, end);
        GizItemTypes_AssignIndices(set->playerItemTypes, this);
    }
    if (havePath)
        set->sfx = LoadSpecialSfxFile_Paged(set->basePath, set, set->scene, cursor, end);
    // The graph is the set's (freed by Release); the loader only lent it
    // its level for the load.
    if (loader)
        loader->gizFlow = nullptr;
    // The set's managers were made for the loader: they must not keep it
    // once it goes (a manager without a world touches no characters).
    if (auto* gizmos = static_cast<GizmoSet*>(set->gizmoSet); gizmos && gizmos->kinds)
        for (int32_t k = 0; k < gizmos->kindCount; ++k)
            if (GizmoManager* m = gizmos->kinds[k].manager; m && m->world == loader)
                m->world = nullptr;
    delete loader;
    return set;
}

// Does nothing for a node that is not in this collection, so a foreign node is neither unlinked
// nor freed.
void ZuboSetCollection::RemoveSet(ZuboSetNode* node) {
    if (!node || !sets.Contains(node))
        return;
    sets.Remove(node);
    // Without this, a later "update_tex_anims" line would write through a pointer to a deleted
    // set.
    if (lastAdded == node->set)
        lastAdded = nullptr;
    LevelBorrow_freeSet(node);
}

void ZuboSetCollection::Clear() {
    // RemoveSet unlinks the head each time, which is what ends the loop.
    while (ZuboSetNode* n = sets.Head())
        RemoveSet(n);
}

void ZuboSetCollection::ClearUnkept() {
    for (ZuboSetNode* n = sets.Head(); n;) {
        // The next node is fetched first because RemoveSet deletes n.
        ZuboSetNode* next = n->Next();
        if (!n->set || !(n->set->flags & kZuboSetKeep))
            RemoveSet(n);
        n = next;
    }
}

void ZuboSetCollection::Link() {
    // Runs once per collection. Sets listed after the first call are not picked up by a second
    // one.
    if (linked)
        return;
    linked = true;
    if (thingManager && g_thingMetaManager)
        g_thingMetaManager->AddManager(thingManager);
    for (ZuboSetNode* n = sets.Head(); n; n = n->Next()) {
        ZuboSet* set = n->set;
        char file[kZuboSetPathSize + 8];
        // Sets without a scene and sets already entered are passed over.
        if (!set || !set->scene || set->editorScene >= 0 ||
            !LevelBorrow_format(file, "%s.gsc", set->basePath))
            continue;
        // Named after the borrowed level's file, the base path's last part.
        const char* stem = std::strrchr(set->basePath, '\\');
        // The stem is cut to 48 characters to leave room for the number. The running number keeps
        // two sets of the same file apart, as in "castle_a_zuboset_3".
        char regName[kLevelEditorSlotNameSize];
        std::snprintf(regName, sizeof regName, "%.48s_zuboset_%d", stem ? stem + 1 : set->basePath,
                      ZuboSet_Counter++);
        ObjectCreateArgs args{2, -1, nullptr};
        SceneAddRequest request{
            regName, file,         set->scene, nullptr, kLevelEditorSceneAnimated,
            nullptr, thingManager, &args,      0.0f};
        set->editorScene = g_levelEditor.AddScene(request);
        // The specials get the same scene handle as the set.
        if (set->specials)
            set->specials->editorScene = set->editorScene;
    }
}

// Ends with delete this, so the caller must not touch the collection afterwards and has to clear
// its own pointer. The sets go first, while the thing manager they were registered with still
// exists.
void ZuboSetCollection::Destroy() {
    Clear();
    if (thingManager) {
        // Off the main thread (a load that stopped) the manager, in no list,
        // is retired for the main thread to delete.
        if (g_thingMetaManager)
            g_thingMetaManager->DestroyManager(&thingManager);
        else
            delete thingManager;
        thingManager = nullptr;
    }
    // The shared pointer is cleared here, so destroying the area collection by any route leaves no
    // dangling global.
    if (ZuboSetCollection_Area == this)
        ZuboSetCollection_Area = nullptr;
    delete this;
}

const char* ZuboSetCollection::FindBasePlates(WorldInfo*) {
    // Matches the text anywhere in the name, in any case: "City_baseplates_01" counts. The
    // returned text belongs to the set and lasts as long as the set does.
    for (ZuboSetNode* n = sets.Head(); n; n = n->Next())
        if (n->set && strcasestr(n->set->name, "BasePlates"))
            return n->set->name;
    return nullptr;
}

namespace {

// Flagged gizmos are the shared ones (flag bit 7).
bool LevelBorrow_flagged(const GizmoBase* g) { return (g->flags & kGizmoShared) != 0; }

bool LevelBorrow_setHasFlagged(const GizmoSet* set, int32_t kind) {
    // A set without a manager of this kind counts as having no flagged gizmo.
    GizmoManager* m = Gizmos_GetManager(set, kind);
    for (GizmoBase* g = m ? m->gizmos.Head() : nullptr; g; g = g->Next())
        if (LevelBorrow_flagged(g))
            return true;
    return false;
}

bool LevelBorrow_listed(const FlaggedGizmoList* list, const GizmoBase* g) {
    for (int32_t i = 0; i < list->count; ++i) {
        const auto* other = static_cast<const GizmoBase*>(list->gizmos[i]);
        // Compares at most kGizmoNameSize characters, ignoring case, so names that differ in case
        // alone are one entry.
        if (QoStrNICmp(other->name, g->name, kGizmoNameSize) == 0)
            return true;
    }
    return false;
}

void LevelBorrow_collectFlagged(FlaggedGizmoList* list, const GizmoSet* set, int32_t kind,
                                bool unique) {
    GizmoManager* m = Gizmos_GetManager(set, kind);
    for (GizmoBase* g = m ? m->gizmos.Head() : nullptr; g; g = g->Next()) {
        // Once the list holds kFlaggedGizmosMax entries the remaining gizmos are dropped without
        // notice.
        if (!LevelBorrow_flagged(g) || list->count >= kFlaggedGizmosMax)
            continue;
        if (unique && LevelBorrow_listed(list, g))
            continue;
        list->gizmos[list->count++] = g;
    }
}

// The first class gizmo of that name (a kind, or every kind for an index
// outside the set), passing over unflagged ones when asked.
const GizmoBase* LevelBorrow_findGizmo(GizmoSet* set, int32_t kind, const char* name,
                                       bool onlyFlagged) {
    if (!onlyFlagged)
        return Gizmos_FindObjectByName(set, kind, name);
    if (!set || !set->kinds || !name)
        return nullptr;
    // With 40 kinds, kind 3 searches the range 3 to 4 and kind -1 the range 0 to 40; end is
    // exclusive.
    int32_t first = 0, end = set->kindCount;
    if (kind >= 0 && kind < set->kindCount)
        first = kind, end = kind + 1;
    for (int32_t k = first; k < end; ++k) {
        GizmoManager* m = set->kinds[k].manager;
        for (GizmoBase* g = m ? m->gizmos.Head() : nullptr; g; g = g->Next())
            if (LevelBorrow_flagged(g) && Gizmo_NameIs(g, name))
                return g;
    }
    return nullptr;
}

}  // namespace

bool ZuboSetCollection::HasFlaggedGizmo(WorldInfo* w, int32_t gizmoKind) {
    if (gizmoKind < 0 || gizmoKind >= GizmoTypes_Count())
        return false;
    // The level's own gizmos are asked before the borrowed sets, and the first hit ends the
    // search.
    if (w && LevelBorrow_setHasFlagged(w->gizmos, gizmoKind))
        return true;
    for (const ZuboSetCollection* c : ZuboSetCollection_Walk(this, w, false).lists)
        for (ZuboSetNode* n = c ? c->sets.Head() : nullptr; n; n = n->Next())
            if (n->set &&
                LevelBorrow_setHasFlagged(static_cast<GizmoSet*>(n->set->gizmoSet), gizmoKind))
                return true;
    return false;
}

FlaggedGizmoList* ZuboSetCollection::ListFlaggedGizmos(WorldInfo* w, int32_t gizmoKind) {
    if (gizmoKind < 0 || gizmoKind >= GizmoTypes_Count())
        return nullptr;
    auto* list = new (std::nothrow) FlaggedGizmoList{};
    if (!list)
        return nullptr;
    // The level's own flagged gizmos all go in, even with equal names. Those from the sets are
    // added just when their name is not listed yet, so a level's gizmo hides a borrowed one of the
    // same name.
    if (w)
        LevelBorrow_collectFlagged(list, w->gizmos, gizmoKind, false);
    for (const ZuboSetCollection* c : ZuboSetCollection_Walk(this, w, false).lists)
        for (ZuboSetNode* n = c ? c->sets.Head() : nullptr; n; n = n->Next())
            if (n->set)
                LevelBorrow_collectFlagged(list, static_cast<GizmoSet*>(n->set->gizmoSet),
                                           gizmoKind, true);
    // An empty list is turned into null, so a caller that gets a list can rely on at least one
    // entry. It gives the list back with FlaggedGizmoList_Free.
    if (list->count == 0) {
        delete list;
        return nullptr;
    }
    return list;
}

void FlaggedGizmoList_Free(FlaggedGizmoList* list) { delete list; }

void ZuboSetCollection::RestoreGizmoProgress(WorldInfo* w) {
    for (const ZuboSetCollection* c : ZuboSetCollection_Walk(this, w, true).lists)
        for (ZuboSetNode* n = c ? c->sets.Head() : nullptr; n; n = n->Next())
            if (n->set && n->set->gizmoSet)
                Gizmos_RestoreProgress(static_cast<GizmoSet*>(n->set->gizmoSet), w);
}

void ZuboSetCollection::ApplyPlayerItemTypes(WorldInfo* w, int32_t) {
    // Covers this collection alone; the area's sets need their own call.
    for (ZuboSetNode* n = sets.Head(); n; n = n->Next())
        if (n->set)
            PlayerItemTypes_Apply(w, n->set);
}

void ZuboSetCollection::UpdateTexAnims(WorldInfo*, float time) {
    for (ZuboSetNode* n = sets.Head(); n; n = n->Next()) {
        ZuboSet* s = n->set;
        // Needs the flag from the list file and a scene that has texture animations. The time is
        // scaled by the scene's own rate: 0.02 at rate 0.5 advances by 0.01.
        if (s && (s->flags & kZuboSetUpdateTexAnims) && s->scene && s->scene->texAnimSet)
            QoTexAnimSetUpdate(s->scene->texAnimSet, nullptr,
                               time * QoSceneGetTexAnimRate(s->scene), 0);
    }
}

// ---- Loading steps ---------------------------------------------------------------

ZuboSetCollection* ZuboSetCollection_LevelLoadZuboSets(WorldInfo* world, const char* listPath,
                                                       int32_t archive, uintptr_t* cursor,
                                                       uintptr_t* end) {
    ZuboSetCollection* c = LevelBorrow_newCollection(world);
    if (!c)
        return nullptr;
    const AreaData* area = world ? world->area : nullptr;
    const LevelData* level = world ? world->level : nullptr;
    const int32_t slot = level ? level->builderSaveSlot : -1;
    // Takes the theme route just for a user area with a save slot inside the table and a table
    // present; the slot checks guard the index into themes. Everything else reads the list at
    // listPath.
    if (area && (area->flags & kAreaFlagUserArea) && slot >= 0 && slot < kBuilderThemeSlots &&
        Builder_ThemeTable) {
        // The first theme value names a list file of sets, the second names one extra set. Either
        // may yield nothing without affecting the other.
        const char* theme = BuilderTheme_Name(Builder_ThemeTable->themes[slot][0]);
        char path[kZuboSetPathSize];
        if (theme && LevelBorrow_format(
                         path, "levels\\Builder\\BuilderThemes\\ZUBOsetThemes\\%s.txt", theme))
            c->LoadList(path, archive, cursor, end);
        if (const char* second = BuilderTheme_SetName(Builder_ThemeTable->themes[slot][1]))
            c->AddSet(second, archive, cursor, end, 0);
    } else {
        c->LoadList(listPath, archive, cursor, end);
    }
    // An empty collection is not kept, so callers see null instead of a collection without sets.
    if (c->sets.Count() == 0) {
        c->Destroy();
        return nullptr;
    }
    return c;
}

void ZuboSetCollection_AreaLoad(const char* fileName, uintptr_t* cursor, uintptr_t end) {
    // An existing area collection is added to, not replaced; sets it already holds are skipped by
    // AddSet.
    if (!ZuboSetCollection_Area)
        ZuboSetCollection_Area = LevelBorrow_newCollection(nullptr);
    if (!ZuboSetCollection_Area)
        return;
    // LoadList lowers the end while it reads, so it works on a local copy.
    uintptr_t areaEnd = end;
    ZuboSetCollection_Area->LoadList(fileName, 0, cursor, &areaEnd);
    if (ZuboSetCollection_Area->sets.Count() == 0)
        ZuboSetCollection_AreaFree();
}

void ZuboSetCollection_EmptyAreaSets() {
    // Leaves the collection in place with the sets flagged kZuboSetKeep.
    if (ZuboSetCollection_Area)
        ZuboSetCollection_Area->ClearUnkept();
}

void ZuboSetCollection_AreaFree() {
    if (ZuboSetCollection_Area)
        ZuboSetCollection_Area->Destroy();
    ZuboSetCollection_Area = nullptr;
}

// ---- Lookups ---------------------------------------------------------------------

int32_t Level_FindSceneObject(ZuboSetCollection* collection, WorldInfo* world, QoHSpecial* handle,
                              const char* name) {
    if (!handle || !name)
        return 0;
    char own[kZuboSetLookupNameSize];
    // The level's own scene is searched first and under the prefixed name; the borrowed scenes are
    // then searched under the plain name. An object of the level thereby takes the place of a
    // borrowed one.
    if (world && world->levelScene && LevelBorrow_ownName(world, name, own) &&
        QoSpecialFind(world->levelScene, handle, own))
        return 1;
    for (const ZuboSetCollection* c : ZuboSetCollection_Walk(collection, world, false).lists)
        for (ZuboSetNode* n = c ? c->sets.Head() : nullptr; n; n = n->Next())
            if (n->set && n->set->scene && QoSpecialFind(n->set->scene, handle, name))
                return 1;
    // A miss clears the handle, so it does not keep pointing at an earlier find.
    QoSpecialClear(handle);
    return 0;
}

ZuboSpecial* Level_FindSpecial(ZuboSetCollection* collection, WorldInfo* world, const char* name) {
    if (!name)
        return nullptr;
    char own[kZuboSetLookupNameSize];
    // Same order as Level_FindSceneObject: the level's list by its prefixed name, then the sets by
    // the plain one.
    if (auto* list = world ? static_cast<ZuboSpecialList*>(world->specialList) : nullptr)
        if (LevelBorrow_ownName(world, name, own))
            if (ZuboSpecial* s = list->FindByName(own))
                return s;
    for (const ZuboSetCollection* c : ZuboSetCollection_Walk(collection, world, false).lists)
        for (ZuboSetNode* n = c ? c->sets.Head() : nullptr; n; n = n->Next())
            if (ZuboSpecial* s =
                    n->set && n->set->specials ? n->set->specials->FindByName(name) : nullptr)
                return s;
    return nullptr;
}

const void* Level_FindGizmo(ZuboSetCollection* collection, WorldInfo* world, int32_t gizmoKind,
                            const char* name, int32_t onlyFlagged) {
    if (!name)
        return nullptr;
    // Searches the borrowed sets alone; the level's own gizmos in world->gizmos are not consulted
    // here.
    for (const ZuboSetCollection* c : ZuboSetCollection_Walk(collection, world, false).lists)
        for (ZuboSetNode* n = c ? c->sets.Head() : nullptr; n; n = n->Next())
            if (const GizmoBase* g = LevelBorrow_findGizmo(
                    n->set ? static_cast<GizmoSet*>(n->set->gizmoSet) : nullptr, gizmoKind, name,
                    onlyFlagged != 0))
                return g;
    return nullptr;
}

// ---- Start points and named values -----------------------------------------------

const void** StartPoints_Resolve(WorldInfo* world) {
    if (!world || !StartPoints_Table)
        return nullptr;
    int32_t count = 0;
    while (StartPoints_Table[count].name)
        ++count;
    // Pointer-aligned (the table's 4-byte alignment is too little for 8-byte
    // pointers).
    constexpr uintptr_t kAlign = alignof(const void*) - 1;
    // Rounds up to the pointer alignment: with 8-byte pointers 0x1004 becomes 0x1008, and 0x1008
    // stays.
    const uintptr_t at = (world->arenaCursor + kAlign) & ~kAlign;
    // An empty table still takes one slot, so the result is a real array and not null.
    const size_t bytes = sizeof(const void*) * size_t(count > 0 ? count : 1);
    // The first test catches a wrap of the rounding. The second must precede the subtraction,
    // which would otherwise wrap to a huge unsigned value.
    if (at < world->arenaCursor || at > world->arenaEnd || world->arenaEnd - at < bytes)
        return nullptr;
    world->arenaCursor = at + bytes;
    auto** paths = reinterpret_cast<const void**>(at);
    std::memset(paths, 0, bytes);
    const int32_t levelIndex = world->levelIndex;
    const int32_t areaIndex = world->areaIndex;
    for (int32_t i = 0; i < count; ++i) {
        const StartPointEntry& e = StartPoints_Table[i];
        // A filter of -1 accepts every level or area; otherwise both filters have to match.
        if ((e.levelFilter != -1 && e.levelFilter != levelIndex) ||
            (e.areaFilter != -1 && e.areaFilter != areaIndex))
            continue;
        const LevelPath* path =
            Level_FindSplineByName(e.scene ? e.scene : world->levelScene, e.name);
        if (!path)
            continue;
        if (e.minPoints > path->pointCount)
            continue;
        // A maximum below the minimum means no upper limit: 2 and 0 accept any path of two or more
        // points, 2 and 4 accept two to four.
        if (e.maxPoints >= e.minPoints && e.maxPoints < path->pointCount)
            continue;
        paths[i] = path;
    }
    if (StartPoints_StartIndex >= 0 && StartPoints_StartIndex < count) {
        const char* override = nullptr;
        // An active mission wins over a shop visit, even in a hub.
        if (Mission_GetActive())
            override = "bounty_start";
        else if (world->area && (world->area->flags & kAreaFlagHub) && StartPoints_ShopVisit)
            override = "shop_start";
        const LevelPath* path =
            override ? Level_FindSplineByName(world->levelScene, override) : nullptr;
        // The override needs at least two points; otherwise the table's own path stays. When it
        // applies, the camera path is dropped, as it belonged to the start that was replaced.
        if (path && path->pointCount > 1) {
            paths[StartPoints_StartIndex] = path;
            if (StartPoints_StartCamIndex >= 0 && StartPoints_StartCamIndex < count)
                paths[StartPoints_StartCamIndex] = nullptr;
        }
    }
    world->startPoints = paths;
    return paths;
}

void LevelNamedValues_Get(WorldInfo* world, LevelNamedValue* record) {
    // The record is both question and answer: its name selects the slot and its values are filled
    // in. Without a match the values stay as the caller set them, so defaults can be put there
    // beforehand.
    if (!world || !record || !world->namedValues || !record->name[0])
        return;
    // Empty slots are skipped and the first match wins; the comparison is limited to the size of
    // the name field.
    for (const LevelNamedValue& slot : world->namedValues->slots)
        if (slot.name[0] && strncasecmp(slot.name, record->name, sizeof slot.name) == 0) {
            std::memcpy(record->values, slot.values, sizeof record->values);
            return;
        }
}

void LevelBorrowResetForTests() {
    if (ZuboSetCollection_Area)
        ZuboSetCollection_Area->Destroy();
    ZuboSetCollection_Area = nullptr;
    StartPoints_Table = nullptr;
    StartPoints_StartIndex = -1;
    StartPoints_StartCamIndex = -1;
    StartPoints_ShopVisit = 0;
    ZuboSet_Counter = 0;
}
