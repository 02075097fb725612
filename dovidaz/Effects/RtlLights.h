// RTL lights: the placed lights of a level scene or a cutscene for lighting
// characters and moving objects. A table holds 128 light records and 32 fog
// volumes and is also the ".rtl" file image (29,072 bytes, little-endian);
// a spatial grid follows the image in memory. Beside the tables one pool of
// dynamic lights serves game code (flashes, lights of flying debris),
// addressed by 16-bit handles. The search picks the lights that reach a
// point into a light set and turns it into the renderer's small rig.
//
// Main thread only; the search uses module state and is not re-entrant.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstddef>
#include <cstdint>

constexpr int32_t kRtlLights = 128;
constexpr int32_t kRtlFogs = 32;
constexpr int32_t kRtlVersion = 7;
constexpr int32_t kRtlImageSize = 29072;
constexpr int32_t kRtlFogOffset = 26640;
// The editor's table block: the image and room for the grid.
constexpr int32_t kRtlTableBlockSize = 37304;
constexpr int32_t kRtlMaxModifiers = 32;
constexpr int32_t kRtlDynamicLights = 64;  // the pool the permanent data load makes

// Flag bits of a light.
enum : uint8_t {
    kRtlFlagOff = 0x1,
    kRtlFlagShadow = 0x2,
    kRtlFlagSpecular = 0x4,
    kRtlFlagSpecularOnly = 0x8,
};

enum : uint8_t {
    kRtlTypeFree = 0,
    kRtlTypeAmbient = 1,
    kRtlTypePoint = 2,
    kRtlTypeFlicker = 3,
    kRtlTypeDirectional = 4,
    kRtlTypeGlobal = 5,
    kRtlTypePulse = 6,
    kRtlTypeDarken = 7,
    kRtlTypeWander = 8,
    kRtlTypeSpot = 9,
};

struct RTL_LIGHT {
    float position[3];
    float direction[3];
    float colour[3];  // rewritten by the colour animation
    float hiColour[3];
    float loColour[3];
    float inner;
    float outer;
    float highTime;
    float highRand;
    float lowTime;
    float lowRand;
    float timer;
    uint8_t type;
    uint8_t flags;
    uint16_t word90;
    int16_t turn;
    uint16_t associate;
    uint16_t exclude;
    uint8_t reserved98[2];
    float pulseSpan;
    uint16_t userId;
    uint16_t serial;
    float multiplier;
    float blendRate;
    float blendFactor;
    uint8_t group;
    int8_t next;
    int8_t previous;
    int8_t modifier;
    uint32_t tableAddress;  // always 0: a 32-bit address has no meaning here
    uint8_t layer;
    uint8_t platform;
    uint16_t fractionA;
    float spotCosine;
    uint16_t fractionB;
    uint8_t byte138;
    uint8_t reserved139[5];
    float matrix[16];  // row-major, row 3 the translation
};
static_assert(sizeof(RTL_LIGHT) == 208);
static_assert(offsetof(RTL_LIGHT, type) == 88 && offsetof(RTL_LIGHT, pulseSpan) == 100);
static_assert(offsetof(RTL_LIGHT, group) == 120 && offsetof(RTL_LIGHT, layer) == 128);
static_assert(offsetof(RTL_LIGHT, spotCosine) == 132 && offsetof(RTL_LIGHT, matrix) == 144);

struct RTL_FOG {
    float fogStart;
    float fogEnd;
    uint8_t fogColour[3];
    uint8_t fogAlpha;     // x 128
    int32_t blurDensity;  // x 128, read back from its low byte
    uint8_t hazeColour[3];
    uint8_t hazeDensity;  // x 128
    int32_t inUse;
    uint8_t fStop;  // x 10
    uint8_t dofSwitch;
    uint8_t reserved26[2];
    float range;
    float centre[3];
    float fogDensity;
    float word48;
    float word52;
    uint8_t layer;
    uint8_t platform;
    uint8_t reserved58[2];
    float word60;
    float fogHeight;
    float fogMultiplier;
    uint8_t reserved72[4];
};
static_assert(sizeof(RTL_FOG) == 76);
static_assert(offsetof(RTL_FOG, range) == 28 && offsetof(RTL_FOG, layer) == 56);

// The grid header that follows the image in memory. Cells are found through
// 16-bit offsets from the header; each cell is a count byte and that many
// ascending slot numbers.
struct RTL_GRID {
    int32_t built;
    int32_t reserved[2];
    int32_t columns;  // along x
    int32_t rows;     // along z
    float cellsPerUnit;
    float xOffset;
    float zOffset;
    uint16_t* cells;  // rows x columns offsets from the header
};

struct RTL_TABLE {
    int32_t version;
    int32_t reserved[3];
    RTL_LIGHT lights[kRtlLights];
    RTL_FOG fogs[kRtlFogs];
    RTL_GRID grid;  // in memory only
};
static_assert(offsetof(RTL_TABLE, fogs) == kRtlFogOffset);
static_assert(offsetof(RTL_TABLE, grid) == kRtlImageSize);

// ---------------------------------------------------------------------------
// The table file

// Reads a table into the buffer at the cursor (rounded up to 4): the image is
// zeroed, read, fixed up from its version to the current one and its grid
// built behind it; the cursor moves past both. A missing or short file, or a
// version outside 1 to 7, gives an empty table. Null when the buffer cannot
// hold the image.
RTL_TABLE* rtlLoad(const char* fileName, uintptr_t* bufferCursor, uintptr_t bufferEnd);
// Fixes up an image already in memory (version 1 to 6) to the current version;
// false, and the image emptied, for a version outside 1 to 7. The image's
// link and modifier bytes are made safe too.
bool rtlFixUpImage(RTL_TABLE* table);
// Writes the image; the close result (1), or 0 when the file cannot be
// opened or written.
int32_t rtlSave(const char* fileName, const RTL_TABLE* table);
// Builds the grid at the cursor, at most up to end; the cursor moves past it.
// A grid that would not fit is not built (searches walk the whole table).
void rtlBuildGrid(RTL_TABLE* table, uintptr_t* bufferCursor, uintptr_t bufferEnd);
// The grid built into the room behind the image of an editor table block.
void rtlBuildGridInBlock(RTL_TABLE* table);
RTL_TABLE* rtlGetCurrentTable();
void rtlSetCurrentTable(RTL_TABLE* table);

// ---------------------------------------------------------------------------
// Editing the current table

RTL_LIGHT* rtlFindFreeLight();
void rtlDeleteLight(RTL_LIGHT* light);
int32_t rtlDeleteLightsOfType(int32_t type);
RTL_FOG* rtlFindFreeFog();
void rtlDeleteFog(RTL_FOG* fog);
// The slot of the first used light with the user id; -1 for none or a null
// table.
int32_t rtlFindByUserId(const RTL_TABLE* table, int32_t userId);
// The address of slot's direction; 0 for a null table or out, or a slot
// outside 0 to 127.
int32_t rtlGetLightAddress(RTL_TABLE* table, int32_t slot, float** out);
void rtlCopyLight(RTL_LIGHT* dest, const RTL_LIGHT* src);
// The number of used light slots (the first free one ends them).
int32_t rtlCountLights(const RTL_TABLE* table);
int32_t rtlCountFogs(const RTL_TABLE* table);
// The next serial number (never 0).
uint16_t rtlNextSerial();
void rtlSetNextSerial(uint16_t serial);

// ---------------------------------------------------------------------------
// The dynamic pool

int32_t rtlInitDynamic(uintptr_t* bufferCursor, uintptr_t bufferEnd, int32_t count);
// Forgets the pool when the buffer it was carved from goes (no dynamic lights
// until the next rtlInitDynamic).
void rtlForgetDynamic();
int32_t rtlCreateDynamic();
void rtlDeleteDynamic(int32_t handle);
int32_t rtlClearDynamic();
int32_t rtlDynamicCount();     // live dynamic lights
int32_t rtlDynamicCapacity();  // 0 without a pool
RTL_LIGHT* rtlGetDynamic(int32_t handle);
int32_t rtlSetType(int32_t handle, int32_t type);
int32_t rtlSetPosition(int32_t handle, const float* vec);
int32_t rtlGetPosition(int32_t handle, float* out);
int32_t rtlSetDirection(int32_t handle, const float* vec);
int32_t rtlSetRange(int32_t handle, float inner, float outer);
int32_t rtlSetColours(int32_t handle, const float* high, const float* low);
int32_t rtlEnable(int32_t handle, int32_t on);
int32_t rtlSetFractionA(int32_t handle, float x);
int32_t rtlSetFractionB(int32_t handle, float x);
int32_t rtlSetSpotCosine(int32_t handle, float c);
int32_t rtlSetDynamicEnabled(int32_t on);
int32_t rtlSpawnFromUserId(const RTL_TABLE* table, int32_t userId);

// ---------------------------------------------------------------------------
// Animation, modifiers and names

void rtlUpdateLights(RTL_TABLE* table, float dt);
void rtlTick(float dt);
void rtlSetModifiers(const float* weights, const char* const* names, int32_t count);
// The weight of a modifier index; 1.0 for an index outside the table.
float rtlModifierWeight(int32_t index);
void rtlSetChannelName(int32_t bit, const char* name);
void rtlSetGroupName(int32_t id, const char* name);
const char* rtlChannelName(int32_t bit);
const char* rtlGroupName(int32_t id);
void rtlSetShadowJitter(const float* vec);
void rtlSetShadowBlendTime(float seconds);
void rtlSetPlatformMask(uint8_t mask);
uint16_t rtlWobbleClock();

// ---------------------------------------------------------------------------
// Light sets and the search

struct RTL_LIGHTSET {
    RTL_LIGHT* main[3];
    float mainWeight[3];
    RTL_LIGHT* ambient[3];
    float ambientWeight[3];
    RTL_LIGHT* darken[3];
    float darkenWeight[3];
    int32_t darkenCount;
    RTL_LIGHT* point[5];
    float pointWeight[5];
    int32_t pointCount;
    RTL_LIGHT* spot;
    float spotWeight;
    int32_t spotCount;
    RTL_LIGHT* shadowLight;
    float shadowVector[3];
    float shadowWeight;
    float previousShadowVector[3];
    float previousShadowWeight;
    float shadowBlend;
    uint16_t shadowSerial;
    float dirColour[3][3];
    float dirDirection[3][3];
    float ambientColour[3];
    float pointColour[5][3];
    float pointPosition[5][4];
    float spotColour[3];
    float spotPosition[4];
    float spotDirection[4];
    float one;
    float smoothShadowVector[3];
    float smoothShadowWeight;
    float specularDirection[3];
    float specularWeight;
};

// Channel word: -1 none; bits 0 to 3 the channel, bit 4 the strict bit.
constexpr int32_t kRtlStrictChannel = 0x10;

void rtlInitLightSet(RTL_LIGHTSET* set, int32_t resetShadow);
void rtlSearchAtPoint(RTL_TABLE* table, RTL_LIGHTSET* set, const float* point, const float* matrix,
                      int32_t channel, float scale, int32_t specularMode);
void rtlSearchInView(RTL_TABLE* table, RTL_LIGHTSET* set, const float* view,
                     const float* projection, const float* output, int32_t channel, float scale,
                     int32_t specularMode);
void rtlAddDarkening(RTL_LIGHTSET* set, RTL_LIGHT* light, float weight);
void rtlApplyLightSet(const RTL_LIGHTSET* set);
void rtlApplySpecular(const RTL_LIGHTSET* set);
float rtlGetSpecularWeight(const RTL_LIGHTSET* set);
void rtlSetSpecularWeight(RTL_LIGHTSET* set, float w);
int32_t rtlIsSpecularOnly(RTL_LIGHT* const* lights, int32_t index);
void rtlSetPerPixelSwitch(int32_t value);
int32_t rtlLightSetAtPoint(RTL_TABLE* table, RTL_LIGHTSET* set, const float* point);
// Whether the last insertion found no room.
int32_t rtlInsertOverflowed();
// The ambient colour rtlApplyLightSet last set, and the specular direction
// rtlApplySpecular last set (valid once set).
extern float rtlAppliedAmbient[3];
extern float rtlAppliedSpecular[3];
extern int32_t rtlAppliedSpecularValid;

// The fog volume that applies at the point: in use, on this platform, the
// point strictly inside its range; the smallest range wins (the lower slot
// on equal ranges). Null when none.
RTL_FOG* rtlFindFog(RTL_TABLE* table, const float* point);

// The module's state as at start (no pool, serial 1, built-in modifier).
void rtlResetForTests();
