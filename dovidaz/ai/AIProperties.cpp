// The AI properties record with its defaults, the two angle setters that keep
// a cosine beside the degrees, the editor class "AIProperties" and the table
// of walking surfaces.
#include "dovidaz/ai/AIProperties.h"

#include "davade/pc/qoreport.h"
#include "davade/qocore/qostr.h"
#include "davade/qomath/qoangle.h"
#include "dovidaz/Maths/vuscalar.h"
#include "dovidaz/Serialise/EdClassRegistry.h"
#include "dovidaz/ai/Locators.h"
#include "dovidaz/ai/NavEdRefs.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>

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

// The initialiser is a constant expression, so code that runs during static initialisation already
// finds the defaults here. No surface is selected until the first Register.
AIProperties g_AIProperties = kAIPropertiesDefaults;

namespace {

// The cosine of an angle in degrees through the 16-bit sine: a quarter turn
// plus the angle's magnitude as a 16-bit angle (-10 and 10 give the same).
// The angle wraps like a 16-bit angle rather than overflowing an int.
float AIPropertiesCosWord(float degrees) { return VuSinAng(0x4000 - AIYawFromDegrees(-degrees)); }

}  // namespace

// Static, so it always writes the global record. Change the angle only through here: the cosine is
// stored, not computed on reading, and a direct write to the degrees would leave it stale. For 10
// degrees the sine is taken at 0x4000 + 0x71C = 0x471C, about 0.9848.
void AIProperties::SetMaxStepAngleDiff(float degrees) {
    g_AIProperties.maxStepAngleDiff = degrees;
    g_AIProperties.maxStepAngleCos = AIPropertiesCosWord(degrees);
}

// Keeps the same pairing of degrees and cosine as the step angle. 55 degrees is 0x271C as a 16-bit
// angle, so the sine is taken at 0x671C, about 0.5736.
void AIProperties::SetMaxDropAngle(float degrees) {
    g_AIProperties.maxDropAngle = degrees;
    g_AIProperties.maxDropAngleCos = AIPropertiesCosWord(degrees);
}

void AIProperties_Init() {
    // The defaults hold a null surface, so the copy below would lose the selection unless it were
    // kept here first.
    AISurface* const current = g_AIProperties.currentSurface;
    g_AIProperties = kAIPropertiesDefaults;
    // The setters must run after the whole-record copy, which would otherwise overwrite the
    // cosines they compute.
    AIProperties::SetMaxStepAngleDiff(kAIPropertiesDefaults.maxStepAngleDiff);
    AIProperties::SetMaxDropAngle(kAIPropertiesDefaults.maxDropAngle);
    g_AIProperties.currentSurface = current;
}

AIProperties_PolyMergeScope::AIProperties_PolyMergeScope()
    : saved_(g_AIProperties.polyMergeNormalCos) {
    // A cosine is at most 1, so no pair of unit normals can reach 1.01 while the scope lives.
    g_AIProperties.polyMergeNormalCos = 1.01f;
}

AIProperties_PolyMergeScope::~AIProperties_PolyMergeScope() {
    // Whatever was written to the tolerance during the scope is overwritten. Nested scopes unwind
    // correctly: the inner one puts back 1.01, the outer one the value from before both.
    g_AIProperties.polyMergeNormalCos = saved_;
}

// ---------------------------------------------------------------------------
// The surfaces table

namespace {

// An entry: the name (its own copy, cut to size) and the surface record.
// The records live in the table itself, so a record replaced by Update
// stays valid for whoever still points at it (the current surface).
struct AIPropertiesSurfaceEntry {
    // The record and the bit at the same position both point at this array, so an entry must not
    // be moved or copied to another slot without setting those pointers again.
    char name[kAISurfaceNameSize];
    // Used entries stand without gaps from position 0, because counting stops at the first unused
    // one.
    bool used;
    AISurface record;
};

// The two arrays run in parallel: bits[i] belongs to entries[i].
struct AIPropertiesSurfaces {
    AIPropertiesSurfaceEntry entries[kAISurfaceEntries];
    AISurfaceBit bits[kAISurfaceEntries];
};

// All zero means no entry is used, so the table counts as empty before anything is registered.
constinit AIPropertiesSurfaces g_AIPropertiesSurfaces = {};
// Null until the class is registered; AIProperties_Pair reads it to decide whether to hand out the
// object.
constinit EdClassInfo* g_AIPropertiesClass = nullptr;

// The colour word of a new surface: one of six arrangements of full, none
// and a random level, from the C library generator.
uint32_t AIPropertiesRandomColour() {
    // Masking to 15 bits gives 0..32767 whatever the library's RAND_MAX, which matches the divisor
    // below.
    const int32_t r1 = std::rand() & 0x7FFF;
    const int32_t r2 = std::rand() & 0x7FFF;
    // The largest draw, 32767, scales to 256, and the mask turns that into 0 so the level stays
    // within a byte. A draw of 16384 gives 128.
    const uint32_t c = uint32_t(int32_t(float(r2) / 32767.0f * 256.0f)) & 0xFFu;
    // The remainder only matters for the largest draw, which scales to 6 and wraps to 0. A draw of
    // 16384 gives 3: green takes the random level and blue is full.
    const int32_t k = int32_t(float(r1) / 32767.0f * 6.0f) % 6;
    uint32_t red = 0, green = 0, blue = 0;
    switch (k) {
        case 0:
            red = 255, green = c;
            break;
        case 1:
            red = c, green = 255;
            break;
        case 2:
            green = 255, blue = c;
            break;
        case 3:
            green = c, blue = 255;
            break;
        case 4:
            red = c, blue = 255;
            break;
        default:
            red = 255, blue = c;
            break;
    }
    // Red goes in the low byte. With red 0, green 128 and blue 255 the word is 0xFFFF8000.
    return 0xFF000000u | (blue << 16) | (green << 8) | red;
}

// The entries before the first one without a name.
int32_t AIPropertiesSurfaceCount() {
    // The bound is tested first, so the scan never reads past the array even if each entry is
    // used.
    int32_t n = 0;
    while (n < kAISurfaceEntries && g_AIPropertiesSurfaces.entries[n].used)
        ++n;
    return n;
}

// Resets the bit along with the entry, so no bit keeps pointing at a name that has been wiped.
void AIPropertiesClearEntry(int32_t i) {
    g_AIPropertiesSurfaces.entries[i] = AIPropertiesSurfaceEntry{};
    g_AIPropertiesSurfaces.bits[i] = AISurfaceBit{};
}

}  // namespace

bool AISurfaceTable::Register(int32_t index, const char* name, int32_t usage, float weighting) {
    if (!name || !name[0]) {
        QO_WARNING("AI surfaces: a surface without a name is not registered");
        return false;
    }
    // The count is also the first free position, so surfaces take consecutive positions in the
    // order they are registered. The name is not looked up first: a repeated name takes another
    // entry.
    const int32_t at = AIPropertiesSurfaceCount();
    // The entry after the new one ends the table, so the last entry stays
    // free.
    if (at >= kAISurfaceEntries - 1) {
        QO_WARNING("AI surfaces: no room for surface \"%.31s\" (at most %d)", name,
                   kAISurfaceEntries - 1);
        return false;
    }
    AIPropertiesSurfaceEntry& e = g_AIPropertiesSurfaces.entries[at];
    QoStrNCpy(e.name, name, kAISurfaceNameSize);
    e.used = true;
    // Compared after the copy, so it is the stored name that decides. The usage passed in is
    // overridden before the record is built.
    if (QoStrICmp(e.name, "kill") == 0)
        usage = 0;
    // The record points at the entry's own copy of the name, so the caller's string may go away
    // after the call.
    e.record = AISurface{e.name, index, usage, weighting, AIPropertiesRandomColour()};
    // The mask follows the table position, not the caller's index. The position is at most 62
    // here, so the shift stays inside 64 bits.
    g_AIPropertiesSurfaces.bits[at] = AISurfaceBit{e.name, uint64_t(1) << at};
    AIPropertiesClearEntry(at + 1);
    // Each successful registration selects the first surface again, replacing any selection made
    // in between.
    g_AIProperties.currentSurface = &g_AIPropertiesSurfaces.entries[0].record;
    return true;
}

// Changes the first entry whose name matches exactly, case included. A null or unknown name
// changes nothing.
void AISurfaceTable::Update(const char* name, int32_t usage, float weighting, uint32_t colour) {
    if (!name)
        return;
    const int32_t n = AIPropertiesSurfaceCount();
    for (int32_t i = 0; i < n; ++i) {
        AIPropertiesSurfaceEntry& e = g_AIPropertiesSurfaces.entries[i];
        if (std::strcmp(e.name, name) != 0)
            continue;
        // Name and index are carried over from the old record. Assigning in place keeps the
        // record's address, so a current surface pointing at it sees the new values.
        e.record = AISurface{e.name, e.record.index, usage, weighting, colour};
        return;
    }
}

void AISurfaceTable::Clear() {
    for (int32_t i = 0; i < kAISurfaceEntries; ++i)
        AIPropertiesClearEntry(i);
    // The selection pointed into the table that was just wiped, so it goes too.
    g_AIProperties.currentSurface = nullptr;
}

// The pointer leads into the table itself: writes through it change the surface, and a later
// Update or Clear shows through it.
AISurface* AISurfaceTable::Get(int32_t i) {
    return i >= 0 && i < AIPropertiesSurfaceCount() ? &g_AIPropertiesSurfaces.entries[i].record
                                                    : nullptr;
}

const char* AISurfaceTable::Name(int32_t i) {
    return i >= 0 && i < AIPropertiesSurfaceCount() ? g_AIPropertiesSurfaces.entries[i].name
                                                    : nullptr;
}

int32_t AISurfaceTable::Count() { return AIPropertiesSurfaceCount(); }

const AISurfaceBit* AISurfaceTable::Bit(int32_t i) {
    return i >= 0 && i < AIPropertiesSurfaceCount() ? &g_AIPropertiesSurfaces.bits[i] : nullptr;
}

// ---------------------------------------------------------------------------
// The property accessor

class EdRefAIProperties : public EdRef {
public:
    using EdRef::EdRef;
    // Handles the rows that carry a NavEdRefCode number and leaves the others to EdRef.
    int32_t GetValue(void* object, int32_t type, void* destination,
                     int32_t destinationSize) override;
    // The counterpart of GetValue, using the same row numbers. It returns the size taken from the
    // source, or 0 when nothing was changed.
    int32_t SetValue(void* object, int32_t type, const void* source, int32_t sourceSize) override;
};

namespace {

// The table position of the current surface; -1 when there is none or it
// is not in the table.
int32_t AIPropertiesCurrentPosition() {
    // Matched by address, not by name, so two surfaces with the same name are still told apart.
    const AISurface* current = g_AIProperties.currentSurface;
    const int32_t n = AIPropertiesSurfaceCount();
    for (int32_t i = 0; i < n; ++i)
        if (current == &g_AIPropertiesSurfaces.entries[i].record)
            return i;
    return -1;
}

// A colour channel from a float: clamped to 0..1, scaled by 255, truncated.
uint32_t AIPropertiesChannel(float v) {
    // Written as a negated test so that a NaN also becomes 0 rather than reaching the integer
    // conversion.
    if (!(v > 0.0f))
        v = 0.0f;
    if (v > 1.0f)
        v = 1.0f;
    // Truncation means 0.5 gives 127 and only 1.0 gives 255.
    return uint32_t(int32_t(v * 255.0f));
}

}  // namespace

int32_t EdRefAIProperties::GetValue(void* object, int32_t type, void* destination,
                                    int32_t destinationSize) {
    // A negative number marks a row without a code, whose value the base class handles.
    const int32_t id = NavEdRefNumber(this);
    if (id < 0)
        return EdRef::GetValue(object, type, destination, destinationSize);
    const AIProperties& p = g_AIProperties;
    AISurface* current = p.currentSurface;
    switch (id) {
        // Plain reads of the degrees. The two angles have codes so that writing them goes through
        // the setters.
        case 1:
            return NavEdRef_PutFloat(destination, destinationSize, p.maxStepAngleDiff);
        case 2:
            return NavEdRef_PutFloat(destination, destinationSize, p.maxDropAngle);
        case 3: {
            // The editor sees the table position, which can differ from the record's own index
            // field.
            const int32_t at = AIPropertiesCurrentPosition();
            return at < 0 ? 0 : NavEdRef_PutInt(destination, destinationSize, at, 4);
        }
        case 4:
            return NavEdRef_PutString(destination, destinationSize, current ? current->name : "",
                                      kAISurfaceNameSize - 1);
        case 5:
            return current ? NavEdRef_PutInt(destination, destinationSize, current->usage, 4) : 0;
        case 6: {
            // Bit i stands for table position i and is set for a usage above 0, so usages 3, 0, 3
            // give 5. Without a current surface the mask stays 0.
            uint64_t mask = 0;
            if (current) {
                const int32_t n = AIPropertiesSurfaceCount();
                for (int32_t i = 0; i < n; ++i)
                    if (g_AIPropertiesSurfaces.entries[i].record.usage > 0)
                        mask |= uint64_t(1) << i;
            }
            return NavEdRef_PutInt(destination, destinationSize, int64_t(mask), 8);
        }
        case 7:
            return current ? NavEdRef_PutFloat(destination, destinationSize, current->weighting)
                           : 0;
        case 8: {
            if (!current)
                return 0;
            const uint32_t c = current->colour;
            // Undoes the packing: 0xFFFF8000 gives red 0, green about 0.502 and blue 1. The top
            // byte is dropped.
            const float rgb[3] = {float(c & 0xFFu) / 255.0f, float((c >> 8) & 0xFFu) / 255.0f,
                                  float((c >> 16) & 0xFFu) / 255.0f};
            return NavEdRef_Put(destination, destinationSize, rgb, 12);
        }
        case 9:
            return NavEdRef_PutInt(destination, destinationSize, p.specialRenderMode, 2);
        default:
            return 0;
    }
}

int32_t EdRefAIProperties::SetValue(void* object, int32_t type, const void* source,
                                    int32_t sourceSize) {
    const int32_t id = NavEdRefNumber(this);
    if (id < 0)
        return EdRef::SetValue(object, type, source, sourceSize);
    AIProperties& p = g_AIProperties;
    AISurface* current = p.currentSurface;
    float f = 0.0f;
    int64_t v = 0;
    switch (id) {
        case 1:
            if (!NavEdRef_GetFloat(source, sourceSize, &f))
                return 0;
            // The setter also renews the cosine, which a plain write to the field would miss.
            AIProperties::SetMaxStepAngleDiff(f);
            return 4;
        case 2:
            if (!NavEdRef_GetFloat(source, sourceSize, &f))
                return 0;
            AIProperties::SetMaxDropAngle(f);
            return 4;
        case 3: {
            // A table position; one outside the table selects nothing.
            if (!NavEdRef_GetInt(source, sourceSize, 4, &v))
                return 0;
            // The range is tested on the 64-bit value before narrowing, so a huge number cannot
            // wrap round to a valid position. Get then refuses positions beyond the used entries.
            AISurface* chosen =
                AISurfaceTable::Get(v >= 0 && v < kAISurfaceEntries ? int32_t(v) : -1);
            if (!chosen)
                return 0;
            p.currentSurface = chosen;
            return 4;
        }
        case 5:
            if (!current || !NavEdRef_GetInt(source, sourceSize, 4, &v))
                return 0;
            current->usage = int32_t(v);
            return 4;
        case 6: {
            if (!NavEdRef_GetInt(source, sourceSize, 8, &v))
                return 0;
            // Every used surface is rewritten, not just the selected one: mask 5 over three
            // surfaces gives usages 3, 0, 3. Any other usage value is lost, and bits beyond the
            // count are ignored.
            const int32_t n = AIPropertiesSurfaceCount();
            for (int32_t i = 0; i < n; ++i)
                g_AIPropertiesSurfaces.entries[i].record.usage = (uint64_t(v) >> i) & 1u ? 3 : 0;
            return 8;
        }
        case 7:
            if (!current || !NavEdRef_GetFloat(source, sourceSize, &f))
                return 0;
            current->weighting = f;
            return 4;
        case 8: {
            float rgb[3];
            if (!current || !source || sourceSize < 12)
                return 0;
            // Copied bytewise, so the source need not be aligned for floats.
            std::memcpy(rgb, source, 12);
            // Each channel is at most 255, so the sums cannot carry into the next byte. Red 0,
            // green 0.5 and blue 1 give 0xFFFF7F00.
            current->colour = 0xFF000000u + (AIPropertiesChannel(rgb[2]) << 16) +
                              (AIPropertiesChannel(rgb[1]) << 8) + AIPropertiesChannel(rgb[0]);
            return 12;
        }
        case 9:
            if (!NavEdRef_GetInt(source, sourceSize, 2, &v))
                return 0;
            p.specialRenderMode = int16_t(v);
            return 2;
        default:
            return 0;  // 4, the name, is read-only
    }
}

// ---------------------------------------------------------------------------
// The class

namespace {

constexpr uint32_t kAIPropertiesClassFlags = 0x68000020u;
constexpr uint32_t kAIPropertiesEditorOnly = 0x10000000u;

// The byte offset of a field in the record, for rows whose value is read and written in place.
#define AIPROPERTIES_FIELD(f) int32_t(offsetof(AIProperties, f))

// The third column is either a field offset or a NavEdRefCode number. Those numbers must agree
// with the cases in GetValue and SetValue, so a new code needs a case in both.
const NavEdRefRow kAIPropertiesRows[] = {
    {"Float", "Minimum Floor Normal Y Cos Angle (0=Flat, 1=Wally)",
     AIPROPERTIES_FIELD(minFloorNormalY), 0, 0},
    {"Float", "Vertex Merge Tolerance", AIPROPERTIES_FIELD(vertexMergeTolerance), 0, 0},
    {"Float", "Poly Merge Normal Cos Ang", AIPROPERTIES_FIELD(polyMergeNormalCos), 0, 0},
    {"Float", "Wall Poly Merge Normal Cos Ang", AIPROPERTIES_FIELD(wallPolyMergeNormalCos), 0, 0},
    {"Float", "Normal Render Length", AIPROPERTIES_FIELD(normalRenderLength), 0, 0},
    {"Float", "Minimum Polygon Size", AIPROPERTIES_FIELD(minPolygonSize), 0, 0},
    {"Float", "Short Edge Length", AIPROPERTIES_FIELD(shortEdgeLength), 0, 0},
    {"Int", "Mesh Rendering", AIPROPERTIES_FIELD(meshRendering), 0, 0},
    {"Float", "Cycle Speed", AIPROPERTIES_FIELD(cycleSpeed), 0, 0},
    {"Int", "Poly Flag Rendering", AIPROPERTIES_FIELD(polyFlagRendering), 0, 0},
    {"Float", "Max Steppable Gap Distance", AIPROPERTIES_FIELD(maxSteppableGap), 0, 0},
    {"Float", "Max Step Distance", AIPROPERTIES_FIELD(maxStepDistance), 0, 0},
    {"Float", "Max Step Up Height", AIPROPERTIES_FIELD(maxStepUpHeight), 0, 0},
    {"Float", "Max Jump Up Height", AIPROPERTIES_FIELD(maxJumpUpHeight), 0, 0},
    {"Float", "Step Up Cost", AIPROPERTIES_FIELD(stepUpCost), 0, 0},
    {"Float", "Jump Up Cost", AIPROPERTIES_FIELD(jumpUpCost), 0, 0},
    {"Float", "Min Step Width", AIPROPERTIES_FIELD(minStepWidth), 0, 0},
    {"Float", "Max Step Angle Diff", NavEdRefCode(1), 0, 0},
    {"Float", "Max Drop Angle (0=vert, 90=hori)", NavEdRefCode(2), 0, 0},
    {"Char", "Allow Locators to Snap to Rigids", AIPROPERTIES_FIELD(snapLocatorsToRigids), 0, 0},
    {"Int", "Render Zones:", AIPROPERTIES_FIELD(renderZones), 0, 0},
    {"Int64", "Surfaces to use:", NavEdRefCode(6), 0, kAIPropertiesEditorOnly},
    {"Int", "Edit Surface:", NavEdRefCode(3), 0, kAIPropertiesEditorOnly},
    {"String", "   Surface Name", NavEdRefCode(4), kAISurfaceNameSize, 0x10800000u},
    {"Int", "   Surface Usage", NavEdRefCode(5), 0, kAIPropertiesEditorOnly},
    {"Float", "   Surface Weighting", NavEdRefCode(7), 0, kAIPropertiesEditorOnly},
    {"Colour3", "   Surface Colour", NavEdRefCode(8), 0, kAIPropertiesEditorOnly},
    {"Int", "Special Render Mode?", AIPROPERTIES_FIELD(specialRenderSwitch), 0, 0},
    {"Short", "Special Render Mode", NavEdRefCode(9), 0, kAIPropertiesEditorOnly},
    {"Short", "Merge Custom Meshes?", AIPROPERTIES_FIELD(mergeCustomMeshes), 0,
     kAIPropertiesEditorOnly},
};
// Stops the build when a row is added or dropped without this count being changed too.
static_assert(sizeof kAIPropertiesRows / sizeof kAIPropertiesRows[0] == 30);

#undef AIPROPERTIES_FIELD

}  // namespace

EdClassInfo* AIProperties_RegisterClass() {
    // Registered once: a later call (or one after the registry was emptied
    // and filled again) finds the record by name.
    if (EdClassInfo* known = g_edClassRegistry.FindClass("AIProperties")) {
        g_AIPropertiesClass = known;
        return known;
    }
    EdClassInfo* record = g_edClassRegistry.RegisterClass(
        "AIProperties", nullptr, kAIPropertiesClassFlags, nullptr, nullptr);
    // A failed registration also clears the cached class, so AIProperties_Pair then returns two
    // nulls.
    if (!record) {
        QO_WARNING("AI properties: the class could not be registered");
        g_AIPropertiesClass = nullptr;
        return nullptr;
    }
    // Reached only for a newly made class record, so the rows are not added a second time to a
    // known one.
    NavEdRef_AddList<EdRefAIProperties>(record, kAIPropertiesRows);
    g_AIPropertiesClass = record;
    return record;
}

// Both pointers are set or both are null, so a caller needs to test only one.
AIPropertiesPair AIProperties_Pair() {
    return {g_AIPropertiesClass, g_AIPropertiesClass ? &g_AIProperties : nullptr};
}

void AIPropertiesResetForTests() {
    // AIProperties_Init keeps the current surface, so it is this call that drops it. The class
    // registry itself is left alone.
    AISurfaceTable::Clear();
    g_AIPropertiesClass = nullptr;
    AIProperties_Init();
}
