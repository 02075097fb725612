// The AI properties: the one global record of the navigation graph
// generation's parameters (angle limits, merge tolerances, step and jump
// limits, debug drawing switches), edited as the editor class
// "AIProperties", and the table of walking surfaces.
#pragma once

#include <cstdint>

class EdClassInfo;

struct AISurface {
    const char* name;
    int32_t index;
    int32_t usage;  // 0 not used, 3 used
    float weighting;
    uint32_t colour;  // red in the low byte, then green, blue; 0xFF on top
};

struct AIProperties {
    float vertexMergeTolerance;
    float minFloorNormalY;
    float further;
    float polyMergeNormalCos;
    float wallPolyMergeNormalCos;
    float normalRenderLength;
    float minPolygonSize;
    float shortEdgeLength;
    int32_t polyFlagRendering;
    int32_t meshRendering;
    float cycleSpeed;
    float stepUpCost;
    float jumpUpCost;
    float maxStepUpHeight;
    float maxJumpUpHeight;
    float maxStepDistance;
    float maxSteppableGap;
    float minStepWidth;
    float maxStepAngleDiff;  // degrees
    float maxStepAngleCos;
    float maxDropAngle;  // degrees
    float maxDropAngleCos;
    uint8_t snapLocatorsToRigids;
    AISurface* currentSurface;
    int32_t renderZones;
    int32_t specialRenderSwitch;
    int16_t specialRenderMode;
    int16_t mergeCustomMeshes;

    static void SetMaxStepAngleDiff(float degrees);
    static void SetMaxDropAngle(float degrees);
};

// The global record, with its defaults.
extern AIProperties g_AIProperties;
// Back to the defaults (the current surface, which the surfaces table owns,
// stays).
void AIProperties_Init();
// "Poly Merge Normal Cos Ang" saved and set to 1.01 for the life of the
// scope (a nav-mesh rebuild), then restored.
class AIProperties_PolyMergeScope {
public:
    AIProperties_PolyMergeScope();
    ~AIProperties_PolyMergeScope();
    AIProperties_PolyMergeScope(const AIProperties_PolyMergeScope&) = delete;
    AIProperties_PolyMergeScope& operator=(const AIProperties_PolyMergeScope&) = delete;

private:
    float saved_;
};

// Registers "AIProperties" once; later calls refresh the cached class
// record. Returns the class record.
EdClassInfo* AIProperties_RegisterClass();

// The class record and object of the AI properties, as the registration
// left them (both null before it).
struct AIPropertiesPair {
    EdClassInfo* classInfo;
    AIProperties* object;
};
AIPropertiesPair AIProperties_Pair();

constexpr int32_t kAISurfaceEntries = 64;
// A surface name keeps at most this many bytes with its zero.
constexpr int32_t kAISurfaceNameSize = 32;

// The name of one bit of the "Surfaces to use:" mask.
struct AISurfaceBit {
    const char* name;
    uint64_t mask;
};

struct AISurfaceTable {
    // Takes the first entry without a name; false (reported) when the table
    // has no room left for the entry and its end marker. A name longer than
    // kAISurfaceNameSize - 1 is cut; a null or empty name is refused. "kill"
    // (any case) is registered unused.
    static bool Register(int32_t index, const char* name, int32_t usage, float weighting);
    static void Update(const char* name, int32_t usage, float weighting, uint32_t colour);
    static void Clear();
    // Entry i's record or name; null past the end.
    static AISurface* Get(int32_t i);
    static const char* Name(int32_t i);
    // The entries before the end of the table.
    static int32_t Count();
    // Entry i's bit name and mask; null past the end.
    static const AISurfaceBit* Bit(int32_t i);
};

// The table emptied, the record back to its defaults and the class record
// forgotten (tests).
void AIPropertiesResetForTests();
