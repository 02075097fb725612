// Scene texture animations: records of a scene that animate material
// parameters (which texture of a list a material shows, texture-coordinate
// offsets) from animation curves, advanced by game code and written into the
// materials once per frame.
//
// Texture-list positions and material indices come from scene data: they are
// checked against the counts and what is out of range is skipped.
#pragma once

#include <cstdint>

struct QoMaterial;
struct QoScene;
struct QoHSpecial;

// Channel kinds: 1 to 10 pick a texture, 11 to 18 write a float.
enum : int8_t {
    kQoTexAnimKindTexture = 1,     // the material's texture and layer 0's slot
    kQoTexAnimKindLayer3 = 4,      // kinds 2 to 4: layer textures 1 to 3
    kQoTexAnimKindLastInt = 10,
    kQoTexAnimKindOffsetU = 11,    // 11 to 14: first offset of layers 0 to 3
    kQoTexAnimKindOffsetV = 15,    // 15 to 18: second offset of layers 0 to 3
    kQoTexAnimKindLast = 18,
};

// Channel flag bits.
enum : uint8_t {
    kQoTexAnimLoop = 0x01,       // time past the end wraps back into the curve
    kQoTexAnimWrapStart = 0x02,  // time before the start wraps back into it
};

struct QoTexAnimChannel {
    uint32_t value;  // an integer (kinds 1 to 10) or float bits (11 to 18)
    int16_t start;
    int16_t length;  // 0: never evaluated
    uint8_t active;
    uint8_t flags;
    uint8_t changed;
    int8_t kind;
};
static_assert(sizeof(QoTexAnimChannel) == 12);

float QoTexAnimChannelFloat(const QoTexAnimChannel* c);

struct QoTexAnimRec {
    uint32_t key;          // identifies the record across sets
    int16_t materials[4];  // ends at the first negative entry
    int16_t id;            // group id
    uint16_t textureCount;
    int16_t channelCount;
    uint8_t dirty;
    uint8_t stopped;
    QoTexAnimChannel* channels;
    const void* curves;          // sampled animation: channel n drives channel n
    const int16_t* textures;     // textureCount handles
    QoTexAnimRec* link;          // driving side: the record it drives
    const uint16_t* kindCounts;  // texture-list entries per integer kind (index 0 to 10)
    float time;
    QoTexAnimRec* source;  // driven side: the record whose values apply next
};

struct QoTexAnimSet {
    uint16_t version;  // below 3: ignored by every operation
    uint16_t recordCount;
    QoTexAnimRec* records;
    QoTexAnimSet* prev;
    QoTexAnimSet* next;
    QoMaterial** materials;  // the scene's material table; null: not applied
    int32_t materialCount;
    uint8_t registered;
};

// Pushes a set of version 3 or more onto the front of the registered list
// (once) and stores the material table when one is given; returns the set.
QoTexAnimSet* QoTexAnimSetRegister(QoTexAnimSet* set, QoMaterial** materials,
                                   int32_t materialCount);
// Advances the records of the set, or of the driving set (whose links name
// the set's records) when one is given; force applies only then.
void QoTexAnimSetUpdate(QoTexAnimSet* set, QoTexAnimSet* driver, float dt, int32_t force);
// Writes changed values into the materials.
void QoTexAnimSetApply(QoTexAnimSet* set);
// Applies every registered set in list order.
void QoTexAnimApplyAll();
// Switches the channels of one record (index 0 or more), or of every record
// with the id (all for id -2), on or off; restart with on resets the time.
void QoTexAnimSetEnable(QoTexAnimSet* set, int32_t on, int32_t id, int32_t record,
                        int32_t restart);
// A scene's texture animations (its set's records with the id, or with
// record 0 or more that record alone): Start plays them from their start,
// Stop halts them at their start, Pause halts them where they are and
// UnPause goes on from there. Nothing without a scene or a set.
void SceneTexAnim_Start(QoScene* scene, int32_t id, int32_t record);
void SceneTexAnim_Stop(QoScene* scene, int32_t id, int32_t record);
void SceneTexAnim_Pause(QoScene* scene, int32_t id, int32_t record);
void SceneTexAnim_UnPause(QoScene* scene, int32_t id, int32_t record);
// Indices of the records with the id, at most `capacity`; returns how many.
int32_t QoTexAnimSetFindById(const QoTexAnimSet* set, int32_t id, int32_t* out, int32_t capacity);
// For each material of the special's mesh part, in order, the records of
// the scene's set whose material list holds it: writes each record's id
// (ids set) or index, at most `capacity`; returns how many.
int32_t QoTexAnimSetFindForSpecial(const QoScene* scene, const QoHSpecial* special, int32_t* out,
                                   int32_t ids, int32_t capacity);
// The rate for scenes that carry none.
void QoTexAnimSetDefaultRate(float rate);
// The scene's own rate when its version is above 5 and the rate is not 0,
// else the default; 0 for no scene.
float QoSceneGetTexAnimRate(const QoScene* scene);
// Advances the set as QoTexAnimSetUpdate does, then packs each of its records
// with changed channels whose key matches a record of the scene's set: the
// scene record's four material indices (int16), the float and integer
// channel counts (a byte each), their kinds (bytes), the float values and the
// texture handles (int16) of the integer ones. Stops before `end`; returns
// the number of records packed.
int32_t QoTexAnimSetPack(QoScene* scene, QoTexAnimSet* set, float dt, uint8_t** cursor,
                         uint8_t* end);

void QoTexAnimResetForTests();
