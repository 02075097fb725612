// Two small animated fields that move vegetation and water without any
// per-object simulation: the wind map and the water table.
//
// The wind map is a field of 256 x 256 cells laid over the world's x-z plane
// and scrolled diagonally over time. Vertex shaders read it as the texture
// "wind_sampler" with "wind_params" (x the phase, y the field's size); the
// engine keeps the same cells in memory so that game code can bend skeletal
// plants by the same wind on the CPU (QoWindMapSampleObject at a plant's
// root, QoWindMapSampleJoint at each bending joint).
//
// A cell holds its four corners, (c, r), (c + 1, r), (c, r + 1) and
// (c + 1, r + 1), as one float each: with i = floor(v) and f = v - i, the
// wind's x is i / 128 - 1 and its z is (f - 0.5) * 2. Storing all four in
// every cell lets a sample read one 16-byte cell and no neighbour.
//
// The water table is 32 entries {x, y, 1, w} of small rotating offsets,
// rebuilt at most once a frame (QoWaterTableBuild) and uploaded to the
// vertex constant "waterTable" when a material whose shader reads it is set
// up on the render thread. Water vertices pick an entry by their seed.
#pragma once

#include <cstdint>

struct QoVec;
struct QoShaderObjectPC;

constexpr int32_t kQoWindMapCells = 256;
constexpr int32_t kQoWindMapTextures = 16;

struct QoWindMap {
    int32_t textures[kQoWindMapTextures];  // texture handles of the wind images; negative: none
    const float* objectCells;              // 256 rows of 256 cells of four floats
    const float* jointCells;               // a second table of the same shape
    int32_t current;                       // index into textures; negative: no wind
    float size;                            // world extent covered by the 256 cells
    float strength;                        // overall bend strength (read by the game)
    float phase;                           // scroll phase, kept in [0, 1)
    float speed;                           // the phase advances by speed / 256 a second
    float time;                            // seconds since set-up
    float accum;                           // running sum of rate x seconds
    float rate;
};

// The level's wind map, advanced by the frame hand-over once a frame; null
// while the level has none.
extern QoWindMap* QoWindMapActive;

// Advances the map by dt seconds; a null map does nothing.
void QoWindMapUpdate(QoWindMap* map, float dt);
// The wind {x, 0, z} at world position (x, z) from the first or the second
// cell table; (0, 0, 0) for a null map, no current image or a missing
// table. The field repeats: positions outside it keep only the fraction of
// their field coordinate, below the lower edge as above the upper one.
void QoWindMapSampleObject(const QoWindMap* map, QoVec* result, float x, float z);
void QoWindMapSampleJoint(const QoWindMap* map, QoVec* result, float x, float z);

// The source of a water-table build: the two values it reads.
struct QoWaterSource {
    float waveSpeed;
    float waveStrength;
};

constexpr int32_t kQoWaterTableEntries = 32;

// The table as last built.
extern float QoWaterTable[kQoWaterTableEntries][4];

// Rebuilds the table for the current frame (QoFrameCount) and the current
// camera: the wave time advances once per frame, by the speed of the first
// source of the frame; a further build in the same frame with the same
// source returns at once, one with another source rewrites the table with
// the same time. A null source does nothing.
void QoWaterTableBuild(float scale, const QoWaterSource* source);
// The wave time of the table.
float QoWaterTableTime();

// The engine's settable wave time step, x x 0.1 (0.26666668 at start).
void QoRndrSetWaveTimeStep(float x);
float QoRndrGetWaveTimeStep();

// Render thread, material set-up: uploads the water table built for the
// frame being replayed when the shader object reads "waterTable" and a table
// was built for that frame.
void QoRndrUploadWaterTable(const QoShaderObjectPC* object);

// No active map, the table cleared, its time 0.7, no frame or source
// remembered, the time step at its start value.
void QoWindMapResetForTests();
