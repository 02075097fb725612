/*
 * Holds a level's shadow settings in one record that lives in the world's arena, starts with
 * defaults and is then overwritten by the section reader. CreateRecord has to run before
 * LoadSection, which finds the record through world->shadowRecord, while the saver gets the record
 * as its context. The entry size, the entry reader and the saver each spell out the same layout,
 * so a change to one has to be made in the others.
 */
#include "game/gizmokinds/flow/ShadowEditor.h"

#include "davade/qofile/qobinfile.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/GizDescribe.h"
#include "game/gizmokinds/flow/FlowKindShared.h"
#include "game/gizmos/GizDisk.h"
#include "game/gizmos/GizStream.h"
#include "game/gizmos/GizTypes.h"
#include "game/gizmos/KindSet.h"
#include "game/levels/leveldata.h"

#include <cstddef>
#include <new>

namespace {

// Values 1 to 11 of the two presets.
constexpr float kShadowEditorPresets[2][kShadowValues] = {
    {0.4f, 2.0f, 0.5f, 0.0001f, 0.0005f, 20.0f, 15.0f, 1.2f, 0.48f, 0.0f, -0.5f},
    {0.4f, 2.0f, 0.1f, 0.0005f, 0.01f, 25.0f, 15.0f, 0.5f, 0.0f, 0.5f, -15.0f},
};

// Level record flag bit 0: older sections take preset 2 instead of 1.
constexpr uint32_t kShadowEditorLevelPreset2 = 0x1;

// The bytes of one entry of a section of that version.
int32_t ShadowEditor_entryBytes(int32_t v) {
    // The base is the direction and value 1. Version 4 adds up to 16 + 8 + 8 + 4 = 36 bytes, and
    // version 9 or later to 68, which is what SaveSection writes for its entry.
    int32_t n = 12 + 4;
    n += v >= 2 ? 8 : 0;
    n += v >= 3 ? 8 : 0;
    n += v >= 4 ? 4 : 0;
    n += v >= 5 ? 8 : 0;
    n += v >= 6 ? 12 : 0;
    n += v >= 7 ? 4 : 0;
    n += v >= 8 ? 4 : 0;
    n += v >= 9 ? 4 : 0;
    return n;
}

// n counts from 1 to 11 and is not checked; value 1 sits in values[0].
float& ShadowEditor_value(ShadowRecord* r, int32_t n) { return r->values[n - 1]; }

void ShadowEditor_readEntry(ShadowRecord* r, int32_t v) {
    BinFileReadVec(&r->direction);
    ShadowEditor_value(r, 1) = BinFileReadFloat();
    ShadowEditor_value(r, 2) = v >= 2 ? BinFileReadFloat() : 2.0f;
    ShadowEditor_value(r, 3) = v >= 2 ? BinFileReadFloat() : 0.5f;
    ShadowEditor_value(r, 4) = v >= 3 ? BinFileReadFloat() : 0.0005f;
    ShadowEditor_value(r, 5) = v >= 3 ? BinFileReadFloat() : 0.01f;
    ShadowEditor_value(r, 6) = v >= 4 ? BinFileReadFloat() : 22.0f;
    if (v >= 5) {
        // These two floats are read and dropped to keep the stream in step; SaveSection writes
        // zeros in their place.
        BinFileReadFloat();
        BinFileReadFloat();
    }
    // There is no fallback here or for value 11 and the mode: older versions leave what the record
    // already holds, which is the defaults at the first entry.
    if (v >= 6) {
        ShadowEditor_value(r, 8) = BinFileReadFloat();
        ShadowEditor_value(r, 9) = BinFileReadFloat();
        ShadowEditor_value(r, 10) = BinFileReadFloat();
    }
    if (v >= 7)
        ShadowEditor_value(r, 11) = BinFileReadFloat();
    if (v >= 8)
        r->mode = BinFileReadInt();
    // Value 7 comes last in the file, after the mode, so it cannot be read in numeric order with
    // the others.
    ShadowEditor_value(r, 7) = v >= 9 ? BinFileReadFloat() : 0.9f;
}

const char* ShadowEditor_recordName(GIZMO*) { return "ShadowDirection"; }
int32_t ShadowEditor_output(GIZMO*, int32_t, int32_t) { return 0; }
const char* ShadowEditor_outputName(GIZMO*, int32_t) { return "Dont Use Me!"; }
int32_t ShadowEditor_outputCount(GIZMO*) { return 1; }
int32_t ShadowEditor_capacity(WorldInfo*) { return 1; }

}  // namespace

void ShadowEditor_ApplyPreset(ShadowRecord* record, int32_t mode) {
    if (!record || mode < 0 || mode > 2)
        return;
    record->mode = mode;
    if (mode == 0)
        return;
    for (int32_t i = 0; i < kShadowValues; ++i)
        record->values[i] = kShadowEditorPresets[mode - 1][i];
}

void ShadowEditor_SetDefaults(ShadowRecord* record) {
    if (!record)
        return;
    record->direction = QoVec{-2.0f, -10.0f, -2.0f};
    for (int32_t i = 0; i < kShadowValues; ++i)
        record->values[i] = kShadowEditorPresets[0][i];
    // The values are those of preset 1, but mode 0 marks them as the record's own, so a later
    // ApplyPreset with this mode leaves them alone.
    record->mode = 0;
}

void* ShadowEditor_CreateRecord(WorldInfo* world) {
    if (!world)
        return nullptr;
    // Cleared first, so that a failed carve leaves null and not an old pointer.
    world->shadowRecord = nullptr;
    // Rounds up to a multiple of 4: a cursor ending in 5 moves to 8, and one ending in 8 stays.
    const uintptr_t start = (world->arenaCursor + 3) & ~uintptr_t(3);
    // The first test catches the rounding wrapping past the top of the address range. The second
    // keeps the unsigned subtraction in the third from wrapping to a huge amount of room.
    if (start < world->arenaCursor || world->arenaEnd < start ||
        world->arenaEnd - start < sizeof(ShadowRecord))
        return nullptr;
    auto* record = new (reinterpret_cast<void*>(start)) ShadowRecord();
    world->arenaCursor = start + sizeof(ShadowRecord);
    ShadowEditor_SetDefaults(record);
    world->shadowRecord = record;
    return record;
}

int32_t ShadowEditor_LoadSection(WorldInfo* world, void*) {
    ShadowRecord* record = world ? world->shadowRecord : nullptr;
    if (!record)
        return 0;
    const int32_t version = BinFileReadByte();
    const int32_t count = BinFileReadChar();
    if (BinFileBytesPastEnd() > 0)
        return 0;
    const int32_t bytes = ShadowEditor_entryBytes(version);
    // Each entry overwrites the same record, so the last one wins. A count of 0 reads nothing and
    // still succeeds.
    for (int32_t i = 0; i < count; ++i) {
        // An entry the section cannot hold is not read at all.
        if (GizLoad_BytesLeft() < bytes)
            return 0;
        ShadowEditor_readEntry(record, version);
        if (version == 8) {
            // Version 8 loses the values and mode just read: preset 1 replaces the values, and
            // mode 0 then keeps them as own values through the final ApplyPreset. The direction
            // survives.
            ShadowEditor_ApplyPreset(record, 1);
            record->mode = 0;
        } else if (version == 9 || version == 10 || version == 12) {
            ShadowEditor_ApplyPreset(record, 1);
        } else if (version == 11) {
            // Only a very small value 1 is replaced: 0.01 becomes 0.4, while 0.3 is kept.
            if (ShadowEditor_value(record, 1) < 0.05f)
                ShadowEditor_value(record, 1) = 0.4f;
        } else if (version < 8 && world->level) {
            // Without a level the mode stays as it was, which is 0 after the defaults.
            record->mode = (world->level->flags & kShadowEditorLevelPreset2) ? 2 : 1;
        }
    }
    // With mode 1 or 2 this replaces all eleven values read. A version 5 section in a level with
    // flag bit 0 set ends with the second preset and keeps only its direction.
    ShadowEditor_ApplyPreset(record, record->mode);
    return 1;
}

void ShadowEditor_SaveSection(int32_t, void* context) {
    const auto* r = static_cast<const ShadowRecord*>(context);
    if (!r)
        return;
    GizWrite_UChar(kShadowSectionVersion);
    GizWrite_UChar(1);
    GizWrite_Vec3(&r->direction);
    for (int32_t n = 1; n <= 6; ++n)
        GizWrite_Float(r->values[n - 1]);
    GizWrite_Float(0.0f);
    GizWrite_Float(0.0f);
    for (int32_t n = 8; n <= 11; ++n)
        GizWrite_Float(r->values[n - 1]);
    GizWrite_Int(r->mode);
    GizWrite_Float(r->values[7 - 1]);
}

void ShadowEditor_RegisterRecords(GizmoSet* set, int32_t kind, WorldInfo* world, void*) {
    // The address of the pointer is passed, not its value, so a record created or cleared later is
    // seen through the same handle.
    if (world)
        Gizmos_AddLightRecord(set, kind, nullptr, &world->shadowRecord);
}

void ShadowEditor_Describe(int32_t kind, GizmoTypeDesc* desc) {
    FlowKind_Describe(desc, kind, &GizKind_ShadowEditor, "ShadowEditor", "", nullptr, 0x200);
    GizmoTypeCallbacks& c = desc->callbacks;
    c.recordCapacity = ShadowEditor_capacity;
    c.registerRecords = ShadowEditor_RegisterRecords;
    c.getName = ShadowEditor_recordName;
    c.getOutput = ShadowEditor_output;
    c.getOutputName = ShadowEditor_outputName;
    c.getOutputCount = ShadowEditor_outputCount;
    // The pointer this returns is the context that saveSection casts back to a ShadowRecord.
    c.createContext = ShadowEditor_CreateRecord;
    c.loadSection = ShadowEditor_LoadSection;
    c.saveSection = ShadowEditor_SaveSection;
}
