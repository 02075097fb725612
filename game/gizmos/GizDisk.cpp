#include "game/gizmos/GizDisk.h"

#include "davade/pc/qoreport.h"
#include "davade/qocore/qostr.h"
#include "davade/qofile/qobinfile.h"
#include "davade/qofile/qofile.h"
#include "game/characters/gameobject.h"
#include "game/flow/gameflow.h"
#include "game/gizmos/GizFind.h"
#include "game/gizmos/GizStream.h"
#include "game/gizmos/GizTypes.h"
#include "game/gizmos/GizmoLinks.h"
#include "game/gizmos/KindSet.h"
#include "game/gizmos/LevelProp.h"
#include "game/gizmos/gizmomanager.h"
#include "game/levels/CharLists.h"
#include "game/levels/LevelBorrow.h"
#include "game/levels/leveldata.h"

#include <cstdio>
#include <cstring>

namespace {

// Longest path a .giz name or one of its backups may take.
constexpr int32_t kGizDiskPathMax = 512;
// Highest backup number tried before the numbered backup is given up.
constexpr int32_t kGizDiskBackupMax = 9999;
constinit int32_t gizDiskBackupLimit = kGizDiskBackupMax;
// Most gizmos a section whose count is a 16-bit value can carry.
constexpr int32_t kGizDiskShortCountMax = 0x7FFF;

constinit int32_t gizDiskResult = kGizLoadNone;
// The end (stream position) of the section or instance data being read; -1
// while none is.
constinit int64_t gizDiskLimit = -1;

const char* const kGizDiskMissing = "Cannot find Gizmo to reference";

// Set when a name of the record being read had a damaged length byte: what
// follows it in the stream cannot be trusted, so that record fails. Every
// read of records (the file, the instance block, a section) starts with it
// clear (gizDiskStartRead), so that no read takes the mark a failed one
// left; the records inside a section leave it to the section, so that none
// clears a mark the section has still to see.
constinit bool gizDiskDamagedName = false;

void gizDiskStartRead() { gizDiskDamagedName = false; }

// One budget per kind for the whole file, however many sections it gives
// the kind: at most kGizDiskShortCountMax records that read no bytes (the
// others are bounded by the file's size) and, for a kind whose sections
// count in 16 bits, at most that many gizmos in all, which is what its
// writer can save again. Kinds past the table's end count per section.
constinit int32_t gizDiskKindBudget = kGizDiskShortCountMax;
constinit int32_t gizDiskEmptyUsed[kGizTypeMaxKinds] = {};
constinit int32_t gizDiskGizmosUsed[kGizTypeMaxKinds] = {};
// Set when a section ran out of its kind's budget: the load stops there.
constinit bool gizDiskBudgetOut = false;

void gizDiskResetBudgets() {
    for (int32_t k = 0; k < kGizTypeMaxKinds; ++k)
        gizDiskEmptyUsed[k] = gizDiskGizmosUsed[k] = 0;
    gizDiskBudgetOut = false;
}

}  // namespace

void GizLoad_StartRecords() { gizDiskStartRead(); }

bool GizLoad_DamagedName() { return gizDiskDamagedName; }

namespace {

// A name field of the file (GizRead_String); a damaged one is noted.
int32_t gizDiskReadName(char* buffer) {
    const int32_t named = GizRead_String(buffer);
    if (named < 0)
        gizDiskDamagedName = true;
    return named;
}

uint32_t gizDiskKindFlags(int32_t kind) {
    const GizmoTypeRecord* r = GizmoTypes_Get(kind);
    return r ? r->callbacks.flags : 0;
}

// The end of the open stream's source; -1 when it is not known.
int64_t gizDiskFileEnd() { return BinFileSize(); }

// Has the stream gone past the end of the file or of the part being read?
bool gizDiskOverrun(int64_t end) {
    return BinFileBytesPastEnd() > 0 || (end >= 0 && BinFileTell() > end);
}

// Moves the stream on to `end` (a position not before the stream).
void gizDiskSkipTo(int64_t end) {
    int64_t left = end - BinFileTell();
    while (left > 0) {
        const int32_t n = left > INT32_MAX ? INT32_MAX : int32_t(left);
        BinFileSkip(n);
        left -= n;
    }
}

// A name of at most 31 characters, as the readers take it.
void gizDiskWriteName(const char* text) {
    char cut[kGizNameField] = {};
    if (text)
        QoStrNCpy(cut, text, kGizNameField);
    GizWrite_String(cut);
}

// The sections, from the stream after the version; the result.
int32_t gizDiskReadSections(GizmoSet* set, WorldInfo* world, int32_t version, const char* path) {
    const int64_t fileEnd = gizDiskFileEnd();
    for (;;) {
        const int32_t length = BinFileReadInt();
        if (BinFileBytesPastEnd() > 0) {
            QoWarning("%s: the section list has no end\n", path);
            return kGizLoadStopped;
        }
        if (length == 0)
            return kGizLoadOk;
        if (length < 0 || length > kGizSectionNameMax) {
            QoWarning("%s: a section name of %d bytes; the rest of the file is not read\n", path,
                      int(length));
            return kGizLoadStopped;
        }
        char typeName[kGizSectionNameMax + 1] = {};
        BinFileRead(typeName, length);
        const int32_t size = BinFileReadInt();
        const int64_t start = BinFileTell();
        if (BinFileBytesPastEnd() > 0 || size < 0 || (fileEnd >= 0 && size > fileEnd - start)) {
            QoWarning("%s: section %s of %d bytes passes the end of the file\n", path, typeName,
                      int(size));
            return kGizLoadStopped;
        }
        const int64_t end = start + size;
        const int32_t kind = GizmoTypes_FindByName(typeName);
        GizmoKindEntry* entry = Gizmos_GetEntry(set, kind);
        if (entry && size > 0) {
            gizDiskLimit = end;
            if (entry->manager) {
                entry->manager->LoadSection(world, version);
            } else if (entry->record && entry->record->callbacks.loadSection && entry->context) {
                entry->record->callbacks.loadSection(world, entry->context);
            }
            gizDiskLimit = -1;
        }
        if (gizDiskOverrun(end)) {
            QoWarning("%s: section %s reads past its end; the file is taken as corrupt\n", path,
                      typeName);
            return kGizLoadCorrupt;
        }
        if (gizDiskDamagedName) {
            QoWarning("%s: section %s holds a damaged name; the file is taken as corrupt\n", path,
                      typeName);
            return kGizLoadCorrupt;
        }
        if (gizDiskBudgetOut) {
            QoWarning(
                "%s: kind %s passes its budget of %d gizmos; the rest of the file is not read\n",
                path, typeName, int(gizDiskKindBudget));
            return kGizLoadStopped;
        }
        gizDiskSkipTo(end);
    }
}

// A shared class gizmo that may be an instance's template.
GizmoBase* gizDiskSharedGizmo(const GIZMO* g) {
    if (!g || g->classFlag != 1)
        return nullptr;
    auto* b = static_cast<GizmoBase*>(const_cast<GIZMO*>(g));
    return (b->flags & kGizmoShared) ? b : nullptr;
}

// A shared gizmo of the kind in the loaded levels (Level_FindGizmo gives a
// class gizmo).
const GIZMO* gizDiskInLevels(WorldInfo* world, int32_t kind, const char* name) {
    return static_cast<const GizmoBase*>(Level_FindGizmo(nullptr, world, kind, name, 1));
}

// The template of an instance: in the set, else in the loaded levels, else
// in the loaded levels under the name the kind's manager gives it.
GizmoBase* gizDiskFindTemplate(WorldInfo* world, GizmoSet* set, int32_t kind, const char* name) {
    if (GizmoBase* g = gizDiskSharedGizmo(Gizmos_FindByName(set, kind, name)))
        return g;
    if (GizmoBase* g = gizDiskSharedGizmo(gizDiskInLevels(world, kind, name)))
        return g;
    GizmoKindEntry* entry = Gizmos_GetEntry(set, kind);
    if (!entry || !entry->manager)
        return nullptr;
    const char* other = entry->manager->GetInstanceName(world, name);
    if (!other)
        return nullptr;
    return gizDiskSharedGizmo(gizDiskInLevels(world, kind, other));
}

// The instance block; the result.
int32_t gizDiskReadInstances(WorldInfo* world, GizmoSet* set, int32_t version) {
    const int64_t fileEnd = gizDiskFileEnd();
    int32_t cached = -1;
    gizDiskStartRead();
    for (;;) {
        char name[kGizNameField];
        const int32_t named = GizRead_String(name);
        if (BinFileBytesPastEnd() > 0)
            return kGizLoadStopped;
        if (named < 0)
            return kGizLoadStopped;
        if (!named)
            return kGizLoadOk;
        char typeName[kGizNameField];
        char templateName[kGizNameField];
        if (gizDiskReadName(typeName) < 0 || gizDiskReadName(templateName) < 0)
            return kGizLoadStopped;
        QoVec position;
        BinFileReadVec(&position);
        const uint16_t angleY = BinFileReadUShort();
        uint16_t angleX = 0;
        uint16_t angleZ = 0;
        if (version >= 5) {
            angleX = BinFileReadUShort();
            angleZ = BinFileReadUShort();
        }
        const uint8_t flag = version >= 8 ? BinFileReadByte() : 0;
        int32_t linkedId = -1;
        if (version >= 3) {
            const uint16_t id = BinFileReadUShort();
            linkedId = id ? id : -1;
        }
        const int32_t size = BinFileReadInt();
        const int64_t start = BinFileTell();
        if (BinFileBytesPastEnd() > 0 || size < 0 || (fileEnd >= 0 && size > fileEnd - start))
            return kGizLoadStopped;

        const GizmoTypeRecord* cachedRecord = GizmoTypes_Get(cached);
        if (!cachedRecord || QoStrICmp(cachedRecord->typeName, typeName) != 0)
            cached = GizmoTypes_FindByName(typeName);
        GizmoBase* instance = nullptr;
        if (GizmoBase* templ = gizDiskFindTemplate(world, set, cached, templateName)) {
            GizmoKindEntry* entry = Gizmos_GetEntry(set, templ->kindIndex);
            if (entry && entry->manager)
                instance = entry->manager->CreateInstance(world, templ, &position, angleX, angleY,
                                                          angleZ, linkedId, 0, nullptr, 0);
            if (instance) {
                std::memcpy(instance->name, name, sizeof name);
                instance->SetSharedFlag((flag & 1) != 0);
            }
        } else {
            GizLoad_ReportMissing(set, templateName);
        }
        if (size > 0) {
            const int64_t end = start + size;
            if (instance) {
                gizDiskLimit = end;
                instance->LoadInstance(world, version);
                gizDiskLimit = -1;
                if (gizDiskOverrun(end))
                    return kGizLoadCorrupt;
                if (gizDiskDamagedName) {
                    // The record failed: its instance goes.
                    instance->manager->RemoveGizmo(instance, 1);
                    return kGizLoadCorrupt;
                }
            }
            gizDiskSkipTo(end);
        }
    }
}

// Links the groups of what was read and marks an older file (of a version
// this game reads) of a play level.
void gizDiskFinishLoad(WorldInfo* world, GizmoSet* set, int32_t fileVersion) {
    GizmoGroup_LinkLoaded(world, set);
    const LevelData* level = world ? world->level : nullptr;
    if (level && (level->flags & kLevelFlagPlay) && !(level->flags & kLevelFlagGizConverted) &&
        fileVersion >= 1 && fileVersion < kGizFileVersion)
        world->worldFlagByte |= kWorldOldGizFile;
}

}  // namespace

// ---------------------------------------------------------------------------
// Loading

void LoadGizmoSys(GizmoSet* set, WorldInfo* world, const char* levelPath) {
    gizDiskResult = kGizLoadNone;
    gizDiskLimit = -1;
    gizDiskStartRead();
    gizDiskResetBudgets();
    if (set) {
        Gizmos_ResetForLoad(set, world);
        set->flags = uint16_t((set->flags | kGizmoSetLoading) &
                              ~(kGizmoSetErrorOverflow | kGizmoSetErrorSecond));
        if (set->errorText)
            std::memset(set->errorText, 0, kGizmoSetErrorTextSize);
    }
    char path[kGizDiskPathMax];
    const int n = levelPath ? std::snprintf(path, sizeof path, "%s.giz", levelPath) : -1;
    if (set && GizmoTypes_Registry && n > 0 && n < int(sizeof path)) {
        const BinFileSource savedSource = g_binFileSource;
        const int32_t savedSwap = g_binFileSwap;
        g_binFileSource.kind = kBinFileSourceFile;
        g_binFileSwap = 0;
        if (BinFileOpen(path, kBinFileRead)) {
            const int32_t version = BinFileReadInt();
            if (version < 1 || version > kGizFileVersion) {
                QoWarning("%s: version %d is not one this game reads\n", path, int(version));
                gizDiskResult = kGizLoadStopped;
                gizDiskFinishLoad(world, set, version);
            } else {
                gizDiskResult = gizDiskReadSections(set, world, version, path);
                // What was read is linked and marked also after a stop.
                if (gizDiskResult == kGizLoadOk)
                    LoadGizmoInstances(world, set, version);
                else
                    gizDiskFinishLoad(world, set, version);
            }
            BinFileClose();
        } else {
            g_binFileSource = savedSource;
        }
        g_binFileSwap = savedSwap;
    }
    if (set) {
        Gizmos_PostLoad(set, world);
        set->flags &= uint16_t(~kGizmoSetLoading);
    }
}

int32_t GizLoad_LastResult() { return gizDiskResult; }

void LoadGizmoInstances(WorldInfo* world, GizmoSet* set, int32_t fileVersion) {
    if (fileVersion > 1) {
        const int32_t result = gizDiskReadInstances(world, set, fileVersion);
        if (result != kGizLoadOk) {
            QoWarning("gizmo file: the instance block is %s; the rest is not read\n",
                      result == kGizLoadCorrupt ? "corrupt" : "cut short");
            gizDiskResult = result;
        }
    }
    gizDiskFinishLoad(world, set, fileVersion);
}

int64_t GizLoad_BytesLeft() {
    const int64_t end = gizDiskLimit >= 0 ? gizDiskLimit : gizDiskFileEnd();
    const int64_t left = end - BinFileTell();
    return left > 0 ? left : 0;
}

void GizLoad_ReportMissing(GizmoSet* set, const char* name) {
    const char* pieces[] = {kGizDiskMissing, "\t\t", name ? name : "", "\n"};
    Gizmos_AppendErrorLine(set, pieces, 4);
}

void GizDiskResetForTests() {
    gizDiskResult = kGizLoadNone;
    gizDiskLimit = -1;
    gizDiskStartRead();
    gizDiskResetBudgets();
    gizDiskBackupLimit = kGizDiskBackupMax;
    gizDiskKindBudget = kGizDiskShortCountMax;
}

void GizDiskSetKindBudgetForTests(int32_t budget) { gizDiskKindBudget = budget; }

void GizDiskSetBackupLimitForTests(int32_t limit) { gizDiskBackupLimit = limit; }

// ---------------------------------------------------------------------------
// Saving

namespace {

// Is the gizmo left out of its kind's section (an instance, marked for
// removal or made at run time)?
bool gizDiskKeptOut(GizmoBase* g) {
    return g->templateGizmo || (g->flags & kGizmoMarked) || g->IsDynamic();
}

// Writes one kind's section; false when its writer gave different sizes in
// its two passes (the file would not read back).
bool gizDiskWriteSection(GizmoKindEntry* entry, GizSaveContext* context) {
    const char* typeName = entry->record->typeName;
    const int32_t length = int32_t(strnlen(typeName, kGizSectionNameMax));
    if (GizmoManager* m = entry->manager) {
        // Instances, marked and dynamic gizmos wait in a side list and come
        // back after the others.
        CSListHeader<GizmoBase> side;
        for (GizmoBase* g = m->gizmos.Head(); g;) {
            GizmoBase* next = g->Next();
            if (gizDiskKeptOut(g)) {
                m->gizmos.Remove(g);
                side.InsertAfter(g, nullptr);
            }
            g = next;
        }
        GizWrite_BeginMeasure();
        m->SaveSection(context, kGizFileVersion);
        const int32_t size = GizWrite_EndMeasure();
        bool same = true;
        if (size > 0) {
            GizWrite_Int(length);
            GizWrite_Bytes(typeName, length);
            GizWrite_Int(size);
            const int64_t start = BinFileTell();
            m->SaveSection(context, kGizFileVersion);
            same = BinFileTell() - start == size;
        }
        while (GizmoBase* g = side.Head()) {
            side.Remove(g);
            m->gizmos.InsertAfter(g, nullptr);
        }
        return same;
    }
    void (*save)(int32_t, void*) = entry->record->callbacks.saveSection;
    if (!save)
        return true;
    GizWrite_Int(length);
    GizWrite_Bytes(typeName, length);
    GizWrite_BeginMeasure();
    save(0, entry->context);
    const int32_t size = GizWrite_EndMeasure();
    GizWrite_Int(size);
    const int64_t start = BinFileTell();
    save(1, entry->context);
    return BinFileTell() - start == size;
}

// Copies the file at `path` to the first free numbered backup; false when
// none could be made.
bool gizDiskBackup(const char* path, const char* base, const char* backupRoot) {
    char name[kGizDiskPathMax];
    int32_t number = 1;
    if (backupRoot && backupRoot[0]) {
        for (; number <= gizDiskBackupLimit; ++number) {
            const int n =
                std::snprintf(name, sizeof name, "%s\\backups\\%s._%d", backupRoot, base, number);
            if (n <= 0 || n >= int(sizeof name)) {
                number = gizDiskBackupLimit + 1;
                break;
            }
            if (!QoFileExists(name))
                break;
        }
        if (number <= gizDiskBackupLimit && BinFileCopyFile(path, name))
            return true;
        // Every number under the root taken: "backups" counts from 1 again.
        if (number > gizDiskBackupLimit)
            number = 1;
    }
    for (; number <= gizDiskBackupLimit; ++number) {
        const int n = std::snprintf(name, sizeof name, "backups\\%s._%d", base, number);
        if (n <= 0 || n >= int(sizeof name))
            return false;
        if (!QoFileExists(name))
            return BinFileCopyFile(path, name) != 0;
    }
    QoWarning("%s: every backup number up to %d is taken; no numbered backup made\n", path,
              int(gizDiskBackupLimit));
    return false;
}

}  // namespace

int32_t SaveGizmoSys(GizmoSet* set, GizSaveContext* context, const char* filePath,
                     const char* backupRoot) {
    if (!filePath)
        return 1;
    GizmoGroup_PrepareSave(set);
    const char* slash = std::strrchr(filePath, '\\');
    const char* base = slash ? slash + 1 : filePath;
    char temporary[kGizDiskPathMax];
    char previous[kGizDiskPathMax];
    const int nt = std::snprintf(temporary, sizeof temporary, "%s.tmp", filePath);
    const int nb = std::snprintf(previous, sizeof previous, "%s.bak", filePath);
    if (nt <= 0 || nt >= int(sizeof temporary) || nb <= 0 || nb >= int(sizeof previous))
        return 0;

    const BinFileSource savedSource = g_binFileSource;
    const int32_t savedSwap = g_binFileSwap;
    g_binFileSource.kind = kBinFileSourceFile;
    g_binFileSource.pakDir = nullptr;
    g_binFileSwap = 0;
    if (!BinFileOpen(temporary, kBinFileWrite)) {
        g_binFileSource = savedSource;
        g_binFileSwap = savedSwap;
        return 0;
    }
    GizWrite_Int(kGizFileVersion);
    bool sound = true;
    for (int32_t k = 0; set && set->kinds && k < set->kindCount; ++k) {
        GizmoKindEntry* entry = &set->kinds[k];
        if (!entry->record || !entry->record->typeName[0])
            continue;
        if (!gizDiskWriteSection(entry, context)) {
            QoWarning("%s: kind %s wrote different sizes in its two passes\n", filePath,
                      entry->record->typeName);
            sound = false;
        }
    }
    GizWrite_Int(0);
    if (!SaveGizmoInstances(set, context)) {
        QoWarning("%s: an instance wrote different sizes in its two passes\n", filePath);
        sound = false;
    }
    sound = BinFileClose() != 0 && sound;
    g_binFileSwap = savedSwap;
    if (!sound) {
        QoWarning("%s: not saved; the old file stays\n", filePath);
        return 0;
    }

    if (QoFileExists(filePath)) {
        gizDiskBackup(filePath, base, backupRoot);
        BinFileCopyFile(filePath, previous);
    }
    return BinFileCopyFile(temporary, filePath);
}

bool SaveGizmoInstances(GizmoSet* set, GizSaveContext* context) {
    bool same = true;
    for (int32_t k = 0; set && set->kinds && k < set->kindCount; ++k) {
        GizmoManager* m = set->kinds[k].manager;
        const GizmoTypeRecord* record = set->kinds[k].record;
        if (!m)
            continue;
        for (GizmoBase* g = m->gizmos.Head(); g; g = g->Next()) {
            if (!g->templateGizmo || (g->flags & kGizmoMarked) || g->IsDynamic())
                continue;
            // An empty name would read as the end of the block and lose
            // every instance after it.
            char name[kGizNameField] = {};
            QoStrNCpy(name, g->name, kGizNameField);
            if (!name[0]) {
                name[0] = 'i';
                QoStrNCpy(name + 1, g->templateGizmo->name, kGizNameField - 1);
            }
            gizDiskWriteName(name);
            gizDiskWriteName(record ? record->typeName : "");
            gizDiskWriteName(g->templateGizmo->name);
            GizWrite_Vec3(&g->position);
            GizWrite_UShort(g->angleY);
            GizWrite_UShort(g->angleX);
            GizWrite_UShort(g->angleZ);
            GizWrite_UChar((g->flags & kGizmoShared) ? 1 : 0);
            const int32_t id = g->linkedExtras ? g->linkedExtras->linkedId : 0;
            GizWrite_UShort(id > 0 && id <= 0xFFFF ? uint16_t(id) : 0);
            GizWrite_BeginMeasure();
            g->SaveInstance(context);
            const int32_t size = GizWrite_EndMeasure();
            GizWrite_Int(size);
            const int64_t start = BinFileTell();
            g->SaveInstance(context);
            same = same && BinFileTell() - start == size;
        }
    }
    GizWrite_Char(0);
    return same;
}

// ---------------------------------------------------------------------------
// The records of class gizmos

int GizmoManager::LoadSection(WorldInfo* w, int fileVersion) {
    gizDiskStartRead();
    int32_t sectionVersion;
    int32_t count;
    const bool shortForm = (gizDiskKindFlags(kindIndex) & kGizTypeShortSection) != 0;
    if (shortForm) {
        sectionVersion = BinFileReadChar();
        count = BinFileReadShort();
    } else {
        sectionVersion = BinFileReadInt();
        count = BinFileReadInt();
    }
    PrepareLoad(w);
    if (count < 0) {
        QoWarning("gizmo file: kind %d says %d gizmos\n", int(kindIndex), int(count));
        count = 0;
    }
    // A record may take no bytes (kind data only, and none of it): the
    // records that read something are bounded by the section's bytes, the
    // empty ones by the kind's budget for the file.
    int32_t sectionEmpty = 0;
    int32_t sectionGizmos = 0;
    const bool inTable = kindIndex < kGizTypeMaxKinds;  // an unsigned index
    int32_t* emptyUsed = inTable ? &gizDiskEmptyUsed[kindIndex] : &sectionEmpty;
    int32_t* gizmosUsed = inTable ? &gizDiskGizmosUsed[kindIndex] : &sectionGizmos;
    const int64_t end = gizDiskLimit;
    for (int32_t i = 0; i < count; ++i) {
        if (gizDiskOverrun(end))
            break;
        if (*emptyUsed >= gizDiskKindBudget || (shortForm && *gizmosUsed >= gizDiskKindBudget)) {
            QoWarning(
                "gizmo file: kind %d says %d gizmos; %d were read before its budget ran out\n",
                int(kindIndex), int(count), int(i));
            gizDiskBudgetOut = true;
            break;
        }
        const int64_t before = BinFileTell();
        GizmoBase* g = AddGizmo(w, nullptr, 0, 0);
        if (!g) {
            QoWarning("gizmo file: kind %d made no gizmo; the rest of its section is skipped\n",
                      int(kindIndex));
            break;
        }
        g->Load(w, fileVersion, sectionVersion);
        if (gizDiskDamagedName) {
            // The record failed, and nothing after it can be found.
            QoWarning(
                "gizmo file: kind %d: gizmo %d holds a damaged name; the rest of its "
                "section is not read\n",
                int(kindIndex), int(i));
            RemoveGizmo(g, 1);
            break;
        }
        ++*gizmosUsed;
        if (BinFileTell() == before)
            ++*emptyUsed;
    }
    return 1;
}

int GizmoManager::SaveSection(GizSaveContext* context, int fileVersion) {
    const bool shortForm = (gizDiskKindFlags(kindIndex) & kGizTypeShortSection) != 0;
    int32_t count = 0;
    for (GizmoBase* g = gizmos.Head(); g; g = g->Next())
        if (!g->templateGizmo)
            count++;
    if (count == 0)
        return 0;
    if (shortForm && count > kGizDiskShortCountMax) {
        QoWarning("gizmo file: kind %d keeps only its first %d gizmos\n", int(kindIndex),
                  int(kGizDiskShortCountMax));
        count = kGizDiskShortCountMax;
    }
    if (shortForm) {
        GizWrite_Char(int8_t(GetSectionVersion()));
        GizWrite_Short(int16_t(count));
    } else {
        GizWrite_Int(GetSectionVersion());
        GizWrite_Int(count);
    }
    SaveHeader(context, fileVersion);
    int32_t left = count;
    for (GizmoBase* g = gizmos.Head(); g && left > 0; g = g->Next())
        if (!g->templateGizmo) {
            g->Save(context);
            left--;
        }
    return 1;
}

int GizmoBase::Load(WorldInfo* w, int fileVersion, int sectionVersion) {
    const int r = LoadData(w, sectionVersion);
    if (!(r & 1))
        return r;
    // A damaged name fails the record: nothing after it is read.
    if (fileVersion >= 4) {
        if (gizDiskReadName(name) < 0)
            return 0;
        BinFileReadVec(&position);
    }
    const uint32_t flag = fileVersion >= 8 ? BinFileReadByte() : BinFileReadUInt();
    SetSharedFlag((flag & 1) != 0);
    if (fileVersion >= 9)
        layer = BinFileReadByte();
    savedWord = BinFileReadInt();
    if (fileVersion >= 7)
        LoadAttachment(w);
    return gizDiskDamagedName ? 0 : r;
}

int GizmoBase::Save(GizSaveContext* context) {
    const int r = SaveData(context);
    if (!(r & 1))
        return r;
    gizDiskWriteName(name);
    GizWrite_Vec3(&position);
    GizWrite_UChar((flags & kGizmoShared) ? 1 : 0);
    GizWrite_UChar(layer);
    GizWrite_Int(savedWord);
    SaveAttachment(context);
    return r;
}

void GizmoBase::LoadInstance(WorldInfo* w, int fileVersion) {
    LoadInstanceData(w, BinFileReadInt());
    if (fileVersion >= 7 ||
        (fileVersion == 6 && (gizDiskKindFlags(kindIndex) & kGizTypeAttachRecords)))
        LoadAttachment(w);
}

void GizmoBase::SaveInstance(GizSaveContext* context) {
    GizWrite_Int(manager ? manager->GetSectionVersion() : 0);
    SaveInstanceData(context);
    SaveAttachment(context);
}

void GizmoBase::LoadAttachment(WorldInfo* w) {
    char target[kGizNameField];
    switch (BinFileReadByte()) {
        case kGizmoAttachObject: {
            if (gizDiskReadName(target) < 0)
                return;
            QoVec offset;
            BinFileReadVec(&offset);
            if (target[0]) {
                AttachToObject(w, target, 0);
                if (attachment)
                    attachment->offset = offset;
            }
            break;
        }
        case kGizmoAttachCharacter: {
            if (gizDiskReadName(target) < 0)
                return;
            const uint8_t locator = BinFileReadByte();
            if (target[0])
                AttachToCharacter(w, target, locator);
            break;
        }
        default:
            break;
    }
}

void GizmoBase::SaveAttachment(GizSaveContext*) {
    const GizmoAttachment* a = attachment;
    if (a && a->kind == kGizmoAttachObject && a->target) {
        GizWrite_UChar(kGizmoAttachObject);
        gizDiskWriteName(static_cast<const ZuboSpecial*>(a->target)->GetName());
        GizWrite_Vec3(&a->offset);
        return;
    }
    if (a && a->kind == kGizmoAttachCharacter) {
        // The name still waiting to be resolved, the character followed, or
        // its definition.
        const char* who = a->pendingName;
        if (!who && a->target)
            who = static_cast<const GameObject*>(a->target)->name;
        if (!who && a->charIndex < CharList_Count())
            if (const CharTypeInfo* t = CharList_Get(a->charIndex))
                who = t->fileName;
        if (who && who[0]) {
            GizWrite_UChar(kGizmoAttachCharacter);
            gizDiskWriteName(who);
            GizWrite_UChar(a->locatorIndex);
            return;
        }
    }
    GizWrite_UChar(kGizmoAttachNone);
}
