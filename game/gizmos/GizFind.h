// Finding gizmos of a level's gizmo set by name, kind or pointer, naming new
// gizmos uniquely, and the operations on one gizmo: name, position, bounds,
// outputs and the visible, active and finished states.
//
// A gizmo is either a class gizmo (GizmoBase, class flag 1) or a light-weight
// record of a kind without objects (class flag 0). Every operation here takes
// either: a class gizmo answers through its virtual operation, a light-weight
// record through its kind's function in the kind table.
//
// Names are compared ignoring case (QoStrICmp). Lookups visit the kinds in
// registry order and each kind's gizmos in list order, and return the first
// match. A kind index from 0 to the set's kind count - 1 names one kind; any
// other value (-1 by convention) means all kinds. A null set, gizmo or name
// gives null or 0 (or does nothing).
#pragma once

#include "game/gizmos/gizmomanager.h"

#include <cstdint>

struct GIZMO;
struct GizmoSet;
struct QoVec;
class GizmoBase;

// A list of class gizmos the collecting lookups fill (nodes from the list
// type's pool; the gizmos are not owned).
using GizmoPtrList = CMList<GizmoBase*>;

// ---------------------------------------------------------------------------
// Lookups

// The first gizmo of that name: a kind's manager's gizmos by their name
// field, a light-weight kind's records through its get-name function.
GIZMO* Gizmos_FindByName(GizmoSet* set, int32_t kind, const char* name);
// Does the gizmo's name (read within its field, terminated or not) match
// name, ignoring case? A name too long for the field matches no gizmo.
bool Gizmo_NameIs(const GizmoBase* g, const char* name);
// As Gizmos_FindByName, class gizmos only (light-weight kinds are skipped).
GizmoBase* Gizmos_FindObjectByName(GizmoSet* set, int32_t kind, const char* name);
// Stores in out the class gizmos whose names begin with prefix (its whole
// length, ignoring case), at most max of them; returns how many. 0 for an
// empty prefix, a max below 1 or a null array.
int32_t Gizmos_FindAllByPrefix(GizmoSet* set, int32_t kind, const char* prefix, GizmoBase** out,
                               int32_t max);
// The first class gizmo whose GetSpellItRecord is record; null for a null
// record.
GizmoBase* Gizmos_FindBySpellItRecord(GizmoSet* set, const void* record);
// For a kind with a manager the pointer itself; for a light-weight kind its
// record whose handle is the pointer; null otherwise (also for a kind index
// outside the set).
GIZMO* Gizmos_FindRecord(GizmoSet* set, int32_t kind, void* pointer);
// Empties the list and appends every other class gizmo g whose h (g itself
// when g has a level object, else g's GetMarkedLink) exists and lies within
// the gizmo's ranges: params 3 and 4 of h within params 3 to 4 of gizmo,
// params 7 and 8 of h within its params 7 to 8 (signed 16-bit).
void Gizmos_CollectOverlapping(GizmoSet* set, GizmoPtrList* list, GizmoBase* gizmo);
// Empties the list and appends every class gizmo with a spell-it record.
void Gizmos_CollectSpellIt(GizmoSet* set, GizmoPtrList* list);
// Empties the list and appends every class gizmo whose saved word shares a
// bit with mask.
void Gizmos_CollectByMask(GizmoSet* set, GizmoPtrList* list, int32_t mask);
// 1 when one of the first count entries of array is pointer.
int32_t Gizmo_InArray(const void* pointer, void* const* array, int32_t count);

// ---------------------------------------------------------------------------
// Names

// 0 when a class gizmo other than the one whose name field is this very
// buffer, or a light-weight record, has the name; else 1 (also for a null set
// or name).
int32_t Gizmos_IsNameUnique(GizmoSet* set, const char* name);
// The number to append to base to make it unique: 0 when no gizmo is named
// base, else the smallest of 0 to 1999 that no gizmo named base followed by
// that number has (0 when all are taken).
int32_t Gizmos_NextFreeNumber(GizmoSet* set, const char* base);
// Writes a unique name made from base into out (size bytes): base cut to
// size - 2 characters with the free number appended when it fits. 0 for a
// null set, base or out, a base that begins with the instance prefix of
// another kind than kindPrefix, or when the name is taken and its number
// does not fit (or every number is taken); else 1.
int32_t Gizmos_MakeUniqueName(GizmoSet* set, const char* kindPrefix, const char* base, char* out,
                              int32_t size);

// ---------------------------------------------------------------------------
// Operations on one gizmo

// The name; null when a light-weight kind has no get-name function.
const char* Gizmo_GetName(GIZMO* gizmo);
// The position; null when a light-weight kind has no get-position function.
QoVec* Gizmo_GetPosition(GIZMO* gizmo);
// Flag bit 0 of a class gizmo; the kind's is-visible function; 0 without.
int32_t Gizmo_IsVisible(GizmoSet* set, GIZMO* gizmo);
// 1 when a light-weight kind has no output-count function; 0 for a null set
// or gizmo.
int32_t Gizmo_GetOutputCount(GizmoSet* set, GIZMO* gizmo);
// The state of an output (non-zero is on); 0 without a function.
int32_t Gizmo_GetOutput(GizmoSet* set, GIZMO* gizmo, int32_t index, int32_t force);
// "default" when a light-weight kind has no output-name function; null for a
// null set or gizmo.
const char* Gizmo_GetOutputName(GizmoSet* set, GIZMO* gizmo, int32_t index);
// Leaves min and max alone when there is nothing to call.
void Gizmo_GetBounds(GIZMO* gizmo, QoVec* outMin, QoVec* outMax);
// Switching on shows the gizmo first. The answer of SetActive (2 when it
// changed) or of the kind's activate function; 0 when there is nothing to
// call.
int32_t Gizmo_Activate(GizmoSet* set, GIZMO* gizmo, int32_t on);
// Hiding switches the gizmo off first. 1 for a class gizmo, the answer of the
// kind's set-visible function, 0 when there is nothing to call.
int32_t Gizmo_SetVisibility(GizmoSet* set, GIZMO* gizmo, int32_t on);
// Asks first whether the change applies (flags bit 0); 0 when it does not,
// and nothing changes. Then makes the change; with hide the gizmo is hidden
// when finished and shown when not, and the answer is Gizmo_SetVisibility's.
int32_t Gizmo_SetFinished(GizmoSet* set, GIZMO* gizmo, int32_t finished, int32_t hide);
// A class gizmo is placed by its manager's PlaceGizmo (scale 1, value 0);
// 1 when that answers non-zero. 0 for a light-weight record.
int32_t Gizmo_Place(GIZMO* gizmo, const QoVec* position, int32_t word0, int32_t word1,
                    int32_t word2, int32_t ignored, int32_t word3, int32_t word4);

// ---------------------------------------------------------------------------
// Tools export

constexpr int32_t kGizmoOutputsExportVersion = 4;

// Writes every kind's prefix and every gizmo's name and output names to the
// file through the binary stream, little-endian (the swap switch is off
// while it writes and restored after); an existing file is first copied to
// "<file>.bak". Then the count and names of the given objects. 1 on
// success; 0 without a kind table, when the copy fails (the file is left as
// it was), when the file does not open or when its bytes are not stored.
int32_t GizmoOutputs_Export(GizmoSet* set, const char* fileName, const char* const* objectNames,
                            int32_t objectCount);
