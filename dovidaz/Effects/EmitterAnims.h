// Particle effects bound to animated instances of a level's scene: a file
// per level (".anm", versions 1 to 6) of records, each naming one scene
// instance, a trigger that drives its animation (from an effect switch or
// the camera distance), up to 8 emitter entries placed in the instance's
// space and up to 8 events on its time line. The records live in one table
// of 64 shared by 8 animation slots; the level update runs every record of
// an active slot each frame.
#pragma once

#include "davade/qo3d/qonamedinst.h"
#include "davade/qomath/qotypes.h"

#include <cstdint>

class Entity;
struct QoScene;
struct QoSceneTrack;
struct QoMtx;

constexpr int32_t kAnmRecords = 64;
constexpr int32_t kAnmSlots = 8;
constexpr int32_t kAnmEntries = 8;  // emitter entries and events of a record
constexpr int32_t kAnmNameSize = 16;
constexpr int32_t kAnmInstanceNameSize = 20;
constexpr int32_t kAnmVersionMax = 6;  // version 7 and above are refused

// Trigger modes.
enum : int32_t {
    kAnmPlayWhileSwitch = 1,
    kAnmStartOnSwitch = 2,
    kAnmLoopWhileSwitch = 3,
    kAnmPlayWhileNear = 4,
    kAnmStartWhenNear = 5,
    kAnmLoopWhileNear = 6,
    kAnmReset = 10,
    kAnmPlay = 11,
    kAnmPlayLooped = 12,
};

struct AnimEmitterRecord {
    int32_t instanceIndex;   // the scene instance, -1: the record is free
    const void* instanceId;  // the instance's identity (its handle's third word)
    int32_t emitterCount;
    int32_t eventCount;
    int32_t triggerMode;
    int32_t triggerSwitch;  // -1 none
    float triggerDistance;
    float triggerValue;
    char entryNames[kAnmEntries][kAnmNameSize];
    int32_t entryTypes[kAnmEntries];   // -1 until resolved
    int32_t entryBursts[kAnmEntries];  // 0: a continuous emitter
    int32_t entryPlayOnly[kAnmEntries];
    int32_t entryHandles[kAnmEntries];  // emitters of continuous entries, -1 none
    QoVec entryOffsets[kAnmEntries];    // in the instance's space
    int16_t entryAngles[kAnmEntries][2];
    float lastAnimTime;
    char eventNames[kAnmEntries][kAnmNameSize];
    int32_t eventIds[kAnmEntries];  // -1 until set
    int32_t eventModes[kAnmEntries];
    float eventTimes[kAnmEntries];
    QoVec eventOffsets[kAnmEntries];
    Entity* physicsBody;  // the instance's body in the physics world, null none
    float valueA, valueB, valueC;
    uint8_t slot;
};

struct AnmSlot {
    uint8_t inUse;
    uint8_t active;
    QoScene* scene;
    int32_t value;  // the caller's (the level's particle-library slot), -1 none
};

// What the editing operations work with: the scene they search, the
// cursor, the type, angles and event id new entries take, the preview
// switch, and the selections.
struct AnmEditorState {
    QoScene* scene;
    QoVec cursor;
    int32_t currentType;
    int16_t currentAngles[2];
    int32_t currentEventId;
    uint8_t preview;  // the selected record's animation held at its start
    int32_t selectedInstance;
    int32_t selectedRecord;
    int32_t selectedEmitter;
    int32_t selectedEvent;
    int32_t editSlot;  // the current editing slot, -1 none
};

struct AnmTableState {
    AnimEmitterRecord records[kAnmRecords];
    int32_t count;  // records in use
    int32_t hint;   // the index after the last record taken
    AnmSlot slots[kAnmSlots];
    AnmEditorState editor;
};
extern AnmTableState g_anmTable;

// Reads the file for the scene into the first free slot, which keeps the
// value; the slot, or -1 without a scene or a free slot, for a file that
// does not open or a version of 7 or more. Records beyond the table's free
// room are not read; a record cut short by the file's end ends the read.
int32_t Anm_Load(const char* file, QoScene* scene, int32_t value);
int32_t Anm_Load(const char* file, QoScene* scene);
// The index of the first instance of the scene whose name matches the
// name's first 19 characters (case ignored), with its handle when asked;
// -1 when none or without a scene.
int32_t Anm_FindInstance(const char* name, QoScene* scene, QoHSpecial* handle);
// The record bound to the handle's instance, -1 when none.
int16_t Anm_FindRecord(const QoHSpecial* handle);
// The distance from the camera point to the record's instance; 0 without a
// camera point (or for a free record).
float Anm_Distance(int32_t record);
// The slot is no longer active and every running continuous emitter of its
// records stops.
void Anm_StopSlot(int32_t slot);
// Every record free, the count and hint 0, every slot unused and inactive
// with value -1.
void Anm_ResetAll();
// Every slot in use with a scene becomes active.
void Anm_ActivateSlots();
// Removes an entry (the later ones shift down); nothing outside the counts.
void Anm_RemoveEmitter(int32_t record, int32_t entry);
void Anm_RemoveEvent(int32_t record, int32_t entry);
// Runs every record in use whose slot is active: the triggers, the emitter
// entries of visible instances and the events.
void Anm_UpdateAll(float duration);
// The emitter entries of one record with the caller's matrix and animation
// state (null: not playing): -1 without doing anything when the handle does
// not name the record's instance, else 1.
int32_t Anm_UpdateRecord(int32_t record, const QoHSpecial* handle, const QoMtx* world,
                         QoSceneTrack* anim, float duration);
// Stops the slot's emitters when it is active, frees its records and the
// slot.
void Anm_UnloadSlot(int32_t slot);

// ---- Editing

void Anm_SetEditScene(QoScene* scene);
// Selects the instance of the editing scene nearest to the cursor (within
// the squared distance when it is above 0) and the record bound to it; the
// instance index, -1 when none.
int32_t Anm_PickInstance(float maxDistanceSq = -1.0f);
// The selected record's emitter entry or event nearest to the cursor,
// selected; -1 when it has none.
int32_t Anm_PickEmitter();
int32_t Anm_PickEvent();
// Binds the next free record after the hint to the instance of the editing
// scene; its index, or -1 when all 64 are taken or there is no such
// instance.
int32_t Anm_AddRecord(int32_t instanceIndex);
void Anm_RemoveRecord(int32_t record);
// An entry (the current type and angles, burst 60) or event (the current
// id, mode 1, time 50) at a world point on the selected record; its index,
// -1 when the record is full or none is selected.
int32_t Anm_AddEmitter(const QoVec* point);
int32_t Anm_AddEvent(const QoVec* point);

void AnmResetForTests();
