/*
 * Reads two environment variables on the first step, parses each into one shared state record, and
 * from then on drives a beam and a ground decal in the running level. The beam is requested again
 * on every step through a handle kept in that record, while the decal is laid once and afterwards
 * only watched. Flags in the same record make each report line print once. The parsers touch no
 * shared state, so tests can call them without a level.
 */
#include "game/flow/EffectsProbe.h"

#include "davade/pc/qoreport.h"
#include "dovidaz/Effects/BeamDefs.h"
#include "dovidaz/Effects/Decals.h"
#include "dovidaz/Effects/VfxThing.h"
#include "dovidaz/Framework/ThingManager.h"
#include "game/flow/gameflow.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Counts the terminating null, so a beam name has at most 63 characters.
constexpr int kEffectsProbeNameMax = 64;
// Frames of beam before its report: it has been updated and drawn.
constexpr int kEffectsProbeBeamFrames = 10;

// Nothing resets this record, so a change of level neither reads the variables again nor lays the
// decal a second time.
struct EffectsProbeState {
    int decided = 0;  // the variables were read
    int beamOn = 0, decalOn = 0;
    char beamName[kEffectsProbeNameMax] = {};
    float beamStart[3] = {}, beamEnd[3] = {};
    float decalAt[3] = {}, decalSize = 0.0f;
    // Handed by address to the VFX player on every step, so its value must survive between frames.
    int32_t beamHandle = -1;
    int beamFrames = 0, beamReported = 0;
    int decalAdded = 0, decalReported = 0;
};
constinit EffectsProbeState EffectsProbe_state;

// Moves the cursor only on success. strtod skips leading white space itself, so the separators
// between numbers need no handling here.
bool EffectsProbe_number(const char** cursor, float* out) {
    char* end = nullptr;
    const double v = std::strtod(*cursor, &end);
    // An unmoved end means no number was found. strtod also accepts "inf" and "nan", which the
    // finite test turns away; 100000 itself still passes.
    if (end == *cursor || !std::isfinite(v) || std::fabs(v) > 1.0e5)
        return false;
    *out = float(v);
    *cursor = end;
    return true;
}

// Only spaces and tabs may follow the last number, so a value with one number too many is refused.
bool EffectsProbe_rest(const char* cursor) {
    while (*cursor == ' ' || *cursor == '\t')
        ++cursor;
    return *cursor == '\0';
}

// The beam's sections, and the points drawn at the last draw.
int EffectsProbe_sections(const VfxBeam* beam) {
    // Sections lie between neighbouring points: 5 points give 4, and an empty list gives 0 instead
    // of -1.
    return beam->points.GetCount() > 0 ? beam->points.GetCount() - 1 : 0;
}

// The cast is unchecked and rests on the name comparison alone.
VfxThing* EffectsProbe_vfxThing(ThingManager* manager) {
    if (!manager)
        return nullptr;
    for (BaseThing* t = manager->things.Head(); t; t = t->Next())
        if (std::strcmp(t->GetName(), "VfxThing") == 0)
            return static_cast<VfxThing*>(t);
    return nullptr;
}

void EffectsProbe_decide() {
    EffectsProbeState& s = EffectsProbe_state;
    // Set before parsing, so a refused value warns once and not on every frame.
    s.decided = 1;
    if (const char* beam = std::getenv("QO_VFX_BEAM")) {
        s.beamOn =
            EffectsProbe_ParseBeam(beam, s.beamName, kEffectsProbeNameMax, s.beamStart, s.beamEnd);
        if (!s.beamOn)
            QoWarning("QO_VFX_BEAM \"%s\" refused: a beam name and two points", beam);
    }
    if (const char* decal = std::getenv("QO_GROUND_DECAL")) {
        s.decalOn = EffectsProbe_ParseDecal(decal, s.decalAt, &s.decalSize);
        if (!s.decalOn)
            QoWarning("QO_GROUND_DECAL \"%s\" refused: a point and a size above 0", decal);
    }
}

void EffectsProbe_beam(WorldInfo* world) {
    EffectsProbeState& s = EffectsProbe_state;
    VfxThing* vfx = EffectsProbe_vfxThing(world->thingManager);
    const VfxBeamDef* def = VfxBeamDef_FindByName(s.beamName, true);
    const QoVec a = {s.beamStart[0], s.beamStart[1], s.beamStart[2]};
    const QoVec b = {s.beamEnd[0], s.beamEnd[1], s.beamEnd[2]};
    // Stands before the early return below, so the request goes on after the report has been
    // printed.
    VfxBeam* beam = vfx && def ? vfx->Beam(&s.beamHandle, &a, &b, def, false) : nullptr;
    // Calls 1 to 9 return here and call 10 reports. Frames without a beam count too, so a refusal
    // is also reported on the tenth.
    if (s.beamReported || ++s.beamFrames < kEffectsProbeBeamFrames)
        return;
    s.beamReported = 1;
    char line[200];
    if (!beam)
        std::snprintf(line, sizeof line, "beam probe: %s refused (%s)\n", s.beamName,
                      !vfx   ? "no VFX player"
                      : !def ? "no such beam"
                             : "not made");
    else
        std::snprintf(line, sizeof line,
                      "beam probe: %s id %d, %d sections, %.2f m long, alpha %.2f\n", s.beamName,
                      int(beam->id), EffectsProbe_sections(beam), double(beam->length),
                      double(beam->finalAlpha));
    QoDebugPrint(line);
}

void EffectsProbe_decal(WorldInfo* world) {
    EffectsProbeState& s = EffectsProbe_state;
    DecalManager* decals = world->thingManager ? world->thingManager->decalManager : nullptr;
    char line[200];
    if (!s.decalAdded) {
        // Set before the attempt, so a refused decal is not tried again.
        s.decalAdded = 1;
        const QoVec at = {s.decalAt[0], s.decalAt[1], s.decalAt[2]};
        const bool added =
            decals && decals->AddGroundDecal(&at, 0, s.decalSize, -1, false, 1.0f, -1.0f);
        // Sums every active decal in the manager, so others already in the level add to this
        // figure.
        int triangles = 0;
        for (int i = 0; decals && i < kDecalSlots; ++i)
            if (const Decal* d = decals->slots[i]; d && (d->flags & kDecalActive))
                triangles += d->triangleCount;
        std::snprintf(line, sizeof line,
                      "decal probe: ground decal at (%.2f, %.2f, %.2f) size %.2f %s, %d "
                      "triangles\n",
                      double(at.x), double(at.y), double(at.z), double(s.decalSize),
                      !decals ? "without a decal manager"
                      : added ? "laid"
                              : "refused",
                      triangles);
        QoDebugPrint(line);
        return;
    }
    // Stays silent, and looks again next frame, until the manager has drawn at least one batch.
    if (s.decalReported || !decals || decals->drawnBatches == 0)
        return;
    s.decalReported = 1;
    std::snprintf(line, sizeof line,
                  "decal probe: %d decals drawn, %d triangles, %d of them in the draw list\n",
                  int(decals->drawnDecals), int(decals->drawnTriangles),
                  int(decals->listedTriangles));
    QoDebugPrint(line);
}

}  // namespace

bool EffectsProbe_ParseBeam(const char* text, char* name, int capacity, float start[3],
                            float end[3]) {
    if (!text || !name || capacity < 2)
        return false;
    while (*text == ' ')
        ++text;
    int n = 0;
    while (text[n] && text[n] != ' ' && text[n] != '\t')
        ++n;
    if (n == 0 || n >= capacity)
        return false;
    // The name, and perhaps some coordinates, are written before a later number can fail, so the
    // outputs count only when the result is true.
    std::memcpy(name, text, size_t(n));
    name[n] = '\0';
    const char* cursor = text + n;
    for (int i = 0; i < 3; ++i)
        if (!EffectsProbe_number(&cursor, &start[i]))
            return false;
    for (int i = 0; i < 3; ++i)
        if (!EffectsProbe_number(&cursor, &end[i]))
            return false;
    return EffectsProbe_rest(cursor);
}

bool EffectsProbe_ParseDecal(const char* text, float at[3], float* size) {
    if (!text || !size)
        return false;
    const char* cursor = text;
    for (int i = 0; i < 3; ++i)
        if (!EffectsProbe_number(&cursor, &at[i]))
            return false;
    // "0 0 0 0.5" passes; "0 0 0 0" fails on the size.
    return EffectsProbe_number(&cursor, size) && *size > 0.0f && EffectsProbe_rest(cursor);
}

void EffectsProbe_Step(WorldInfo* world) {
    // Comes before the world test, so bad values are reported even if no level is loaded yet.
    if (!EffectsProbe_state.decided)
        EffectsProbe_decide();
    if (!world)
        return;
    if (EffectsProbe_state.beamOn)
        EffectsProbe_beam(world);
    if (EffectsProbe_state.decalOn)
        EffectsProbe_decal(world);
}
