// A level's gizmo set (GizmoSet, gizmomanager.h): one entry per registered
// gizmo kind, in registry order, with the kind's manager or, for a kind
// without objects, its light-weight records and kind context; and the calls
// that pass each piece of per-level and per-frame work to every kind in that
// order. A kind with a manager gets the manager's virtual operation; a kind
// without one gets its registry callback (when it has one) with its kind
// context.
//
// The set, its entries, the light-weight arrays and the error text come from
// the level arena and go with it. Every call does nothing (answers 0 or
// null) without a registry or a set. Game thread only.
#pragma once

#include <cstdint>

class GizmoBase;
struct GIZFLOW;
class GizmoManager;
struct GIZMO;
struct GizmoKindEntry;
struct GizmoSet;
struct QoHSpecial;
struct QoScene;
struct WorldInfo;

// ---- Creation and teardown ----

// Builds the set for the world from the arena [*cursor, *end) (16-byte
// aligned, zeroed blocks): for each kind its registry record, its record
// array (the kind's capacity; none for 0), its kind context (only when the
// set is carved from the world's own level arena, cursor and end being the
// world's, or the world asks for contexts) and its manager, which gets its kind index and
// the set, joins the world's thing-manager listeners with mask 0x100, and
// keeps the world, or the parent of a sub-world (then GetWorld answers
// null). Null without a registry or when the arena cannot give the set's
// head; a kind whose array does not fit keeps no records, a set whose
// entries do not fit has no kinds.
GizmoSet* CreateGizmoSys(WorldInfo* world, uintptr_t* cursor, uintptr_t* end);
// Asks the character objects to clear their gizmo flags
// (CharObjects_ClearGizmoFlags, which does nothing yet), lets the complex
// gizmos put their members back, then deletes every manager (and with it
// its gizmos) and clears the entries. The arena memory stays until the
// level arena goes.
void Gizmos_DestroySet(GizmoSet* set);
// Replaces every manager with a fresh one from its kind (set up as at
// creation); then the level's sound and particle lists are refreshed.
void Gizmos_RecreateManagers(WorldInfo* world, GizmoSet* set);

// ---- Light-weight records ----

// Appends a record to a kind (by type name when one is given, else by
// index): handle = data when data is not null, its kind index set. Null
// when the kind is unknown or its array is full (or it has none).
GIZMO* Gizmos_AddLightRecord(GizmoSet* set, int32_t kind, const char* typeName, void* data);
// Empties a kind's records (count 0, array zeroed); the type name is used
// when kind is -1. 1 when the kind was found, else 0.
int32_t Gizmos_ClearLightRecords(GizmoSet* set, int32_t kind, const char* typeName);
// For every kind: empties its records and runs its register-records
// callback (set, kind, world, context). Then, when a flow graph is given,
// the graph finds its gizmos again.
void Gizmos_RebuildLightRecords(GizmoSet* set, GIZFLOW* flow, WorldInfo* world);
// Every gizmo reference of the level is found again by name: the flow
// graph's boxes take their gizmos anew (GizFlow_RelinkGizmos). For a set
// started after the level's load (a script slot). 1 when a set and a flow
// graph were given, else 0 (nothing changes).
int32_t Gizmos_RelinkAll(GizmoSet* set, GIZFLOW* flow, WorldInfo* world);

// ---- Error text ----

// Zeroes the error text and clears the overflow and second error flags.
void Gizmos_ClearErrorText(GizmoSet* set);
// Appends the pieces (null ones count as empty) to the error text as one
// line: all of them when they fit under the text's size, else none and the
// overflow flag is set (also when the set has no text).
void Gizmos_AppendErrorLine(GizmoSet* set, const char* const* pieces, int32_t count);
// 1 when the scene has the named special (stored in *handle). Otherwise 0,
// and while a .giz load runs the name, "\t\t" + textA, "\t\t" + textB (each
// when given) and "\n" are appended to the error text as one line
// (Gizmos_AppendErrorLine).
int32_t Gizmos_FindSpecial(QoScene* scene, QoHSpecial* handle, const char* name, int32_t word,
                           GizmoSet* set, const char* textA, const char* textB);

// ---- Dispatch, in registry order ----

void Gizmos_ResetForLoad(GizmoSet* set, WorldInfo* world);
// PostLoad, then the final link step: every gizmo of the manager resolves
// its attachment (ResolveAttachment).
void Gizmos_PostLoad(GizmoSet* set, WorldInfo* world);
void Gizmos_Update(GizmoSet* set, WorldInfo* world, float dt);
void Gizmos_PostUpdate(GizmoSet* set, WorldInfo* world, float dt);
void Gizmos_Draw(GizmoSet* set, WorldInfo* world, float dt);
void Gizmos_DrawOverlay(GizmoSet* set, void* target, float dt);
void Gizmos_CollectSounds(GizmoSet* set, WorldInfo* world, int32_t* list, int32_t* count,
                          int32_t max);
// Stops at the first kind that takes the hit (answers non-zero): 1; else 0.
int32_t Gizmos_OnObjectHit(GizmoSet* set, WorldInfo* world, void* hit, void* extra);
// Managers only.
void Gizmos_LevelStart(GizmoSet* set, WorldInfo* world);
void Gizmos_LevelEnd(GizmoSet* set, int32_t arg);
void Gizmos_AfterLevelLoad(WorldInfo* world);

// ---- Every class gizmo of every manager (registry order, list order) ----

// With L the world's level layer byte: every present special of the level
// gets layer L, every gizmo SetLayer(L, 0), and then every gizmo whose own
// layer is above L SetLayer(its layer, 1).
void Gizmos_SetLayer(WorldInfo* world);
constexpr int32_t kGizmoCollisionGroup = 6;
// SetCollisionGroup(kGizmoCollisionGroup) on every gizmo.
void Gizmos_SetCollisionGroup(GizmoSet* set);
// SetMode(0) on every gizmo.
void Gizmos_ResetModes(GizmoSet* set);
// On: SetHiddenByCutscene(the cutscene hide value) and flag bit 6 set; off:
// SetHiddenByCutscene(0) and bit 6 cleared.
void Gizmos_SetHiddenByCutscene(GizmoSet* set, int32_t on);
// Every gizmo of the "GizmoGroup" kind refreshes its group record.
void Gizmos_RefreshGroups(WorldInfo* world);

// Gizmos_GetManager (declared in gizmomanager.h) reads the set's entries.
// The entry of that kind, or null (also for no set, a set without entries or
// a kind outside them).
GizmoKindEntry* Gizmos_GetEntry(const GizmoSet* set, int32_t kind);
