// The AI properties record with its defaults, the two angle setters that keep
// a cosine beside the degrees, the editor class "AIProperties" and the table
// of walking surfaces.
#include "dovidaz/ai/AIProperties.h"

#include "dovidaz/Maths/vuscalar.h"

namespace {

// The defaults. The two cosines are VuSinAng(0x471C) (10 degrees) and
// VuSinAng(0x671C) (55 degrees), written out so that the record is constant-
// initialised; AIProperties_Init recomputes them through the setters.
constexpr AIProperties kAIPropertiesDefaults = {
    0.005f,        // vertexMergeTolerance
    0.7f,          // minFloorNormalY
    -0.7f,         // further
    0.98f,         // polyMergeNormalCos
    0.998f,        // wallPolyMergeNormalCos
    0.1f,          // normalRenderLength
    0.02f,         // minPolygonSize
    0.02f,         // shortEdgeLength
    0,             // polyFlagRendering
    0,             // meshRendering
    2.0f,          // cycleSpeed
    0.0f,          // stepUpCost
    0.0f,          // jumpUpCost
    0.07f,         // maxStepUpHeight
    0.4f,          // maxJumpUpHeight
    0.75f,         // maxStepDistance
    0.05f,         // maxSteppableGap
    0.1f,          // minStepWidth
    10.0f,         // maxStepAngleDiff
    0.984815180f,  // maxStepAngleCos
    55.0f,         // maxDropAngle
    0.573611379f,  // maxDropAngleCos
    0,             // snapLocatorsToRigids
    nullptr,       // currentSurface
    0,             // renderZones
    0,             // specialRenderSwitch
    0,             // specialRenderMode
    1,             // mergeCustomMeshes
};

}  // namespace

AIProperties g_AIProperties = kAIPropertiesDefaults;

namespace {

// The cosine of an angle in degrees through the 16-bit sine: a quarter turn
// plus the angle's magnitude as a 16-bit angle (-10 and 10 give the same).
float AIPropertiesCosWord(float degrees) {
    const int ang = 0x4000 - static_cast<int>(-degrees * 182.04445f);
    return VuSinAng(ang);
}

}  // namespace

void AIProperties::SetMaxStepAngleDiff(float degrees) {
    g_AIProperties.maxStepAngleDiff = degrees;
    g_AIProperties.maxStepAngleCos = AIPropertiesCosWord(degrees);
}

void AIProperties::SetMaxDropAngle(float degrees) {
    g_AIProperties.maxDropAngle = degrees;
    g_AIProperties.maxDropAngleCos = AIPropertiesCosWord(degrees);
}

void AIProperties_Init() {
    AISurface* const current = g_AIProperties.currentSurface;
    g_AIProperties = kAIPropertiesDefaults;
    AIProperties::SetMaxStepAngleDiff(kAIPropertiesDefaults.maxStepAngleDiff);
    AIProperties::SetMaxDropAngle(kAIPropertiesDefaults.maxDropAngle);
    g_AIProperties.currentSurface = current;
}

AIProperties_PolyMergeScope::AIProperties_PolyMergeScope()
    : saved_(g_AIProperties.polyMergeNormalCos) {
    g_AIProperties.polyMergeNormalCos = 1.01f;
}

AIProperties_PolyMergeScope::~AIProperties_PolyMergeScope() {
    g_AIProperties.polyMergeNormalCos = saved_;
}
