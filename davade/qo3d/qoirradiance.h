// Irradiance: the lighting record, the irradiance modifier, the sampling of
// the level's irradiance volume sets, the lighting sample over them, making a
// sample the current lighting, and the lighting of single points (lit
// particle corners) from the current lights.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

// ---------------------------------------------------------------------------
// The lighting record: what a sample fills and a modifier receives.

struct alignas(16) QoLightingRecord {
    int32_t found;  // nonzero when a volume supplied the lighting
    int32_t pad[3];
    QoVec4 directions[3];
    QoVec4 colours[4];  // the three light colours, then the ambient colour
};
static_assert(sizeof(QoLightingRecord) == 128);

// Found 0, each direction (1, 0, 0, 0), each colour 0.
void QoLightingRecordInit(QoLightingRecord* record);
// The lights folded onto the ambient colour, each weighted by how far its
// direction points up: colours[3] + sum over k < 3 of
// max(directions[k].y, 0) x colours[k], all four lanes.
QoVec4 QoIrradianceWeightedSum(const QoLightingRecord* record);

// ---------------------------------------------------------------------------
// The irradiance modifier. The engine class changes nothing; the game derives
// its own and rewrites the record in Modify.
//
// What the lighting sample reads of it (QoIrradianceSample):
//   mode   1: flat ambient lighting, the colours are left unscaled
//   scale  the first colour scale
//   term0  the target brightness: lanes 0 to 2 for lights 0 to 2, lane 3 an
//          additive term of the flat ambient's wanted brightness
//   term1  the second colour scale
//   term2  the colour offset
// term3, term4 and the flags are the game's.

struct QoIrradianceEmbedTag {};
inline constexpr QoIrradianceEmbedTag kQoIrradianceEmbedded{};

class QoIrradianceModifier {
public:
    // Registering: becomes the global modifier (replacing any earlier one)
    // and takes the engine's default terms; mode 0 until the subclass sets it.
    QoIrradianceModifier();
    // Embedding: part of another record, never registered; the initial terms.
    explicit QoIrradianceModifier(QoIrradianceEmbedTag);
    QoIrradianceModifier(const QoIrradianceModifier&) = delete;
    QoIrradianceModifier& operator=(const QoIrradianceModifier&) = delete;
    // A registered modifier clears the global pointer, whatever it names.
    virtual ~QoIrradianceModifier();

    virtual void Modify(const QoVec4* point, QoLightingRecord* record);

    uint8_t embedded;
    int32_t mode;
    alignas(16) QoVec4 scale;
    alignas(16) QoVec4 term0;
    uint8_t flag0;
    alignas(16) QoVec4 term1;
    uint8_t flag1;
    alignas(16) QoVec4 term2;
    uint8_t flag2;
    alignas(16) QoVec4 term3;
    uint8_t flag3;
    alignas(16) QoVec4 term4;
};

// The registered modifier (null when none).
extern QoIrradianceModifier* QoIrradianceGlobalModifier;

// Mode 0; scale, term1 and term3 (1, 1, 1, 1); term0, term2 and term4 0;
// flags 0.
void QoIrradianceModifierInitTerms(QoIrradianceModifier* modifier);
// Copies the terms and flags (not mode, not embedded) of the engine's default
// modifier.
void QoIrradianceModifierLoadDefaults(QoIrradianceModifier* modifier);
// The engine's default modifier (embedded, initial terms).
QoIrradianceModifier* QoIrradianceDefaultModifier();

// A lighting context: five bytes (1, 1, 0, 0, 0), the modifier it points to
// (null: its own embedded one) and the embedded modifier.
struct QoIrradianceSampler {
    uint8_t enabled = 1;  // 0: sampling is off
    uint8_t reserved0[2] = {1, 0};
    uint8_t disabled = 0;  // set: sampling is off
    uint8_t reserved1 = 0;
    QoIrradianceModifier* modifier = nullptr;
    QoIrradianceModifier embedded{kQoIrradianceEmbedded};
};

// ---------------------------------------------------------------------------
// Irradiance volumes

// Four packed colours (QoColourUnpack) and a spare word.
struct QoIrradianceCell {
    uint32_t colours[4];
    uint32_t spare;
};
static_assert(sizeof(QoIrradianceCell) == 20);

// One grid of a volume set. Grid space has one unit per cell and spans 0 to
// the extent on each axis. Box grids index x * (ny * nz) + y * nz + z;
// horizontal grids x * countZ + z (countY unused).
struct alignas(16) QoIrradianceGrid {
    QoMtx matrix;    // world to grid space (row vectors)
    QoVec4 extents;  // cells along x, y, z as floats
    int32_t countY;
    int32_t countZ;
    const QoIrradianceCell* cells;
    uint32_t cellCount;  // cells in the array
};

struct QoIrradianceVolumeSet {
    uint32_t lead;
    int32_t boxCount;
    int32_t mapCount;
    int32_t mapHCount;
    const QoIrradianceGrid* boxes;
    const QoIrradianceGrid* maps;
    const QoIrradianceGrid* mapsH;
};

// Whether a set's grids can be sampled without reading outside their cells:
// nonnegative counts with arrays, whole extents of 2 or more cells that
// agree with the counts, and cell arrays that hold every cell. Reports what
// is wrong.
bool QoIrradianceVolumeSetCheck(const QoIrradianceVolumeSet* set);

// The three sample kinds: 1 and the four colours when the point lies in the
// grid, else 0 and nothing written. Points are (x, y, z, w).
int32_t QoIrradianceBoxSample(const QoIrradianceGrid* grid, const QoVec4* point, QoVec4* colour0,
                              QoVec4* colour1, QoVec4* colour2, QoVec4* colour3);
int32_t QoIrradianceMapSample(const QoIrradianceGrid* grid, const QoVec4* point, QoVec4* colour0,
                              QoVec4* colour1, QoVec4* colour2, QoVec4* colour3);
int32_t QoIrradianceMapSampleH(const QoIrradianceGrid* grid, const QoVec4* point, QoVec4* colour0,
                               QoVec4* colour1, QoVec4* colour2, QoVec4* colour3);

// Writes the three basis directions; the colours of the last grid holding
// the point (horizontal, then horizontal with height, then box grids) times
// 2, or 0. Returns 1 when a grid held the point.
int32_t QoIrradianceSetSample(const QoIrradianceVolumeSet* set, const QoVec4* point,
                              QoVec4* colour0, QoVec4* colour1, QoVec4* colour2, QoVec4* colour3,
                              QoVec4* direction0, QoVec4* direction1, QoVec4* direction2);

// The level's volume sets, tried from index 0 in order.
constexpr int32_t kQoIrradianceMaxVolumes = 64;
// Checks the set (QoIrradianceVolumeSetCheck) and adds it, enabled. Returns
// its index, or -1 (reported) when it fails the check or there is no room.
int32_t QoIrradianceVolumeAdd(const QoIrradianceVolumeSet* set);
// Enables or disables a volume; false for an index not in use.
bool QoIrradianceVolumeEnable(int32_t index, bool enabled);
// Forgets every volume (the level's data is gone).
void QoIrradianceVolumesClear();

// ---------------------------------------------------------------------------
// The lighting sample

// Fills the record from the first enabled volume holding the point, adjusts
// it with the sampler's modifier terms (`mode` 1: flat ambient), then, unless
// `skipModifier`, lets the modifier modify it. Returns the found flag.
int32_t QoIrradianceSample(QoIrradianceSampler* sampler, const QoVec4* point,
                           QoLightingRecord* record, int32_t mode, int32_t skipModifier);

// Samples at the point in flat-ambient mode (mode 1, the modifier runs) and
// gives the ambient's red, green and blue in `colour`. Returns the found flag.
int32_t QoIrradianceGetAmbient(QoIrradianceSampler* sampler, const QoVec4* point, float* colour);
// Lets the sampler's modifier (its own, or the embedded one) modify the
// record, then makes it the renderer's lighting (QoLightSetFromRecord).
// Returns the record's found flag.
int32_t QoIrradianceApplyModifier(QoIrradianceSampler* sampler, const QoVec4* point,
                                  QoLightingRecord* record);

// Makes the record's three directional lights (QoRndrSetDirectionalLights)
// and its ambient colour (QoLightSetAmbient) the renderer's, and keeps a copy
// of that ambient in QoLightRecordAmbient. Returns 1.
int32_t QoLightSetFromRecord(const QoLightingRecord* record);
extern float QoLightRecordAmbient[3];

// Samples at the point and, when found, makes it the current lighting.
bool QoIrradianceApplyAt(QoIrradianceSampler* sampler, const QoVec4* point);

// ---------------------------------------------------------------------------
// Point lighting

// The lit colour of one particle corner, packed ARGB. `lightPoint` is the
// point the particle system is lit at (the description's light offset plus
// the emitter's translation), `corner` the corner's position, `lightScale` the
// draw description's light scale (it scales the corner's offset from the
// light point), `colour` the unlit colour {r, g, b, a} in 0 to 1; each four
// floats. With the render-state record's three directional lights and
// ambient: light = sum of max(0, direction_k . n) x colour_k, n the scaled
// offset; lit = light + (1 - light) x ambient; the result is (lit, 1) x
// colour.
uint32_t QoParticleLightColour(const float* lightPoint, const float* corner,
                               const float* lightScale, const float* colour);

void QoIrradianceResetForTests();
