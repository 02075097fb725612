// The level's .giz file: one section per gizmo kind and the instance block.
//
// The file starts with its version (int32, written as kGizFileVersion), then
// sections: an int32 name length L (0 ends the list; at most 31), L bytes of
// the kind's type name, an int32 body size S and S bytes of body, read by the
// kind's manager (GizmoManager::LoadSection) or the kind's load-section
// function. From version 2 the instance block follows: the instances of
// shared template gizmos, each naming its template, ended by an empty name.
//
// The file is outside input: a bad name length or section size stops the
// load (what was read stays), every section is repositioned to its end after
// its reader ran, and a reader that ran past its section's end marks the file
// corrupt and stops the load. Main thread only; uses the one binary stream.
#pragma once

#include <cstdint>

struct GizSaveContext;
struct GizmoSet;
struct WorldInfo;

constexpr int32_t kGizFileVersion = 11;
// Longest kind type name a section may carry.
constexpr int32_t kGizSectionNameMax = 31;
// WorldInfo::worldFlagByte: the level's gizmo file is older than the current
// version (set only for play levels that are not marked as converted).
constexpr uint8_t kWorldOldGizFile = 0x8;
// Level flag (LevelData::flags) of a level whose older gizmo file needs no mark.
constexpr uint32_t kLevelFlagGizConverted = 0x40000;

// The outcome of the last LoadGizmoSys.
enum : int32_t {
    kGizLoadNone = 0,     // no file (or no registry): nothing was read
    kGizLoadOk = 1,       // read to its end
    kGizLoadStopped = 2,  // a bad length or size, or a kind past its budget, stopped it;
                          // what was read stays
    kGizLoadCorrupt = 3,  // a reader ran past its section's end; the load stopped
};

// Loads "%s.giz" of levelPath into the set: resets the set for loading,
// clears its error text, reads the sections and the instance block and ends
// with the set's post-load step (also when no file was read).
void LoadGizmoSys(GizmoSet* set, WorldInfo* world, const char* levelPath);
// The outcome of the last load (kGizLoad*).
int32_t GizLoad_LastResult();

// Writes the set to "%s.tmp" and copies it over filePath, keeping the old file
// as a numbered backup ("%s\backups\%s._%d" under backupRoot, else
// "backups\%s._%d") and as "%s.bak". The result of the final copy; 0 when the
// temporary file does not open (no file is changed); 1 for a null path.
int32_t SaveGizmoSys(GizmoSet* set, GizSaveContext* context, const char* filePath,
                     const char* backupRoot);

// The instance block: read (file versions above 1) and written.
void LoadGizmoInstances(WorldInfo* world, GizmoSet* set, int32_t fileVersion);
// Saving gives false when an instance's data differed between its measuring
// and its writing pass (the block would not read back).
bool SaveGizmoInstances(GizmoSet* set, GizSaveContext* context);

// While a section or an instance's data is read: the bytes between the stream
// and its end (for a kind that bounds its own counts). Outside a load, the
// bytes left in the open stream's source.
int64_t GizLoad_BytesLeft();

// Appends a reference failure ("Cannot find Gizmo to reference", "\t\t",
// name, "\n") to the set's error text as one line: whole when it fits under
// the text's size, otherwise not at all and the set's overflow flag is set.
void GizLoad_ReportMissing(GizmoSet* set, const char* name);

// For a kind that reads its section's records itself: clears the damaged-
// name mark before its first record, and tells whether the last record's
// name was damaged (nothing after it can be found).
void GizLoad_StartRecords();
bool GizLoad_DamagedName();

// Forgets the last result, the backup limit and the kinds' budget.
void GizDiskResetForTests();
// The highest backup number tried (normally 9999).
void GizDiskSetBackupLimitForTests(int32_t limit);
// Each kind's budget for one file (normally 32767): its records that read no
// bytes, and all its gizmos for a kind of 16-bit section counts.
void GizDiskSetKindBudgetForTests(int32_t budget);
