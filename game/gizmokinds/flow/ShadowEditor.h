// The shadow settings of a level ("ShadowEditor"): a light-weight gizmo kind
// without gizmo class or manager. A world with a level arena gets one shadow
// record, carved from the arena when its gizmo set is made; it is kept as the
// kind's .giz section and published as the kind's one light-weight record
// ("ShadowDirection").
//
// The section: a version byte (13 is written), a count byte (1 is written)
// and that many entries, each read into the same record; older versions lack
// the later fields and take defaults. A record in mode 1 or 2 ends with that
// mode's preset values; mode 0 keeps the values read.
//
// Game thread only.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct GizmoSet;
struct GizmoTypeDesc;
struct WorldInfo;

constexpr int32_t kShadowValues = 11;
constexpr uint8_t kShadowSectionVersion = 13;

// One world's shadow settings: the light direction, values 1 to 11
// (values[0] is value 1) and the mode (0 own values, 1 and 2 presets).
struct ShadowRecord {
    QoVec direction;
    float values[kShadowValues];
    int32_t mode;
};
// Carved at a 4-byte boundary of the level arena.
static_assert(alignof(ShadowRecord) <= 4);

// Mode 0 stores the mode; modes 1 and 2 store it and put that preset's
// values 1 to 11 in place; any other mode changes nothing.
void ShadowEditor_ApplyPreset(ShadowRecord* record, int32_t mode);
// The record with the values it is made with (direction (-2, -10, -2), mode
// 0).
void ShadowEditor_SetDefaults(ShadowRecord* record);

// The kind's callbacks.
// The world's record carved from its level arena (the cursor first rounded
// up to 4 bytes) with its defaults; null, and the world's pointer null, when
// the arena is short. The answer is the kind's per-level data.
void* ShadowEditor_CreateRecord(WorldInfo* world);
// Reads the section into the world's record: 0 without a record or when the
// section ends inside an entry, else 1.
int32_t ShadowEditor_LoadSection(WorldInfo* world, void* context);
// Writes the section of the record (the per-level data); nothing without.
void ShadowEditor_SaveSection(int32_t pass, void* context);
// One light-weight record whose handle is the address of the world's record
// pointer.
void ShadowEditor_RegisterRecords(GizmoSet* set, int32_t kind, WorldInfo* world, void* context);

// "ShadowEditor": no tag, one record, flags 0x200; the index is kept in
// GizKind_ShadowEditor.
void ShadowEditor_Describe(int32_t kind, GizmoTypeDesc* desc);
