/*
 * Picks the lights that matter for one point or one view and reduces them to a few directions,
 * positions and colours for the renderer. A search resets the caller's light set, visits the
 * dynamic pool, then the table, and weighs each light by distance, cone and modifier before
 * sorting it into a few slots. After both walks the slots become colours and directions, because
 * darkening lights found late still dim lights found early. The point search also picks a shadow
 * light and fades from one to the next, so its set must live on between calls. The apply functions
 * then hand a finished set to the renderer.
 */
#include "davade/qo3d/qoirradiance.h"
#include "davade/qo3d/qolightstack.h"
#include "davade/qo3d/qopostservices.h"
#include "davade/qo3d/qoscenedraw.h"
#include "davade/qocore/qoblockpool.h"
#include "davade/qomath/qorand.h"
#include "dovidaz/Effects/RtlLights.h"
#include "dovidaz/Effects/RtlState.h"

#include <cmath>
#include <cstring>

float rtlAppliedAmbient[3] = {};
float rtlAppliedSpecular[3] = {};
int32_t rtlAppliedSpecularValid = 0;

namespace {

// Where empty point and spot slots sit: far below any scene.
constexpr float kRtlSearchFarPosition[4] = {0.0f, -100000.0f, 0.0f, 0.0f};
constexpr float kRtlSearchFarDistSq = 10000.0f;
constexpr float kRtlSearchPi = 3.14159265358979f;

// One walk over one light source. A null point marks a view search, which then relies on view and
// projection. The table flag tells table lights from pool lights, as the per-pixel switch reroutes
// table lights alone.
struct RtlSearchPass {
    RTL_LIGHTSET* set;
    const float* point;
    const float* view;
    const float* projection;
    int32_t channel;
    int32_t specularMode;
    // In mode 0 every non-ambient light competes for the three main slots; in mode 1 spots go to
    // the spot slot and the rest to the five point slots.
    int32_t mode;  // insertion mode
    bool table;
};

void RtlSearch_set3(float* d, float x, float y, float z) {
    d[0] = x;
    d[1] = y;
    d[2] = z;
}

// A zero vector stays zero, which avoids a division by zero; callers can meet one when the point
// lies exactly on a light.
void RtlSearch_normalise(float* v) {
    const float len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (len > 0.0f)
        RtlSearch_set3(v, v[0] / len, v[1] / len, v[2] / len);
}

// Row vector times a row-major matrix, rows 0 to 2 only (a direction).
void RtlSearch_turn(const float* m, float* v) {
    // The input is copied first because v is overwritten in place while later components still
    // need the old values.
    const float x = v[0], y = v[1], z = v[2];
    for (int i = 0; i < 3; ++i)
        v[i] = x * m[i] + y * m[4 + i] + z * m[8 + i];
}

// The two arrays must not overlap, since each output component reads all four inputs.
void RtlSearch_transform4(const float* m, const float* in, float* out) {
    for (int i = 0; i < 4; ++i)
        out[i] = in[0] * m[i] + in[1] * m[4 + i] + in[2] * m[8 + i] + in[3] * m[12 + i];
}

// The w of 1 brings in the translation row. Just three components are written back, so a range
// kept in the fourth float of v survives.
void RtlSearch_place(const float* m, float* v) {
    const float in[4] = {v[0], v[1], v[2], 1.0f};
    float out[4];
    RtlSearch_transform4(m, in, out);
    RtlSearch_set3(v, out[0], out[1], out[2]);
}

// Full weight up to inner, then a straight fall to 0 at outer: with inner 2, outer 10 and d 4, t
// is 0.25 and the weight 0.75. With inner at or above outer the weight is 1 at any distance, so
// the caller must cut the light off at outer itself.
float RtlSearch_radial(const RTL_LIGHT* l, float d) {
    if (l->inner >= l->outer)
        return 1.0f;
    float t = (d - l->inner) / (l->outer - l->inner);
    t = t < 0.0f ? 0.0f : t > 1.0f ? 1.0f : t;
    return 1.0f - t;
}

bool RtlSearch_black(const RTL_LIGHT* l) {
    return l->colour[0] == 0.0f && l->colour[1] == 0.0f && l->colour[2] == 0.0f;
}

// Unlinked lights take the weight of their own modifier; the head of a linked chain counts with
// 1.0 instead.
bool RtlSearch_plain(const RTL_LIGHT* l) { return l->next == -1 && l->previous == -1; }

// Sorted insertion into n slots: the first position whose weight is below w.
bool RtlSearch_sorted(RTL_LIGHT** lights, float* weights, int32_t n, RTL_LIGHT* l, float w) {
    // Empty slots weigh 0, so any positive weight fills them. With weights 0.9, 0.5, 0.2 a new 0.6
    // gives 0.9, 0.6, 0.5 and the 0.2 light drops out. Equal weights keep the earlier light in
    // front. The overflow flag is raised when no slot is weaker, not when a light is pushed off
    // the end.
    for (int32_t i = 0; i < n; ++i) {
        if (weights[i] < w) {
            for (int32_t j = n - 1; j > i; --j) {
                lights[j] = lights[j - 1];
                weights[j] = weights[j - 1];
            }
            lights[i] = l;
            weights[i] = w;
            return true;
        }
    }
    g_rtl.overflow = 1;
    return false;
}

void RtlSearch_insert(RTL_LIGHTSET* s, RTL_LIGHT* l, float w, int32_t mode) {
    if (l->type == kRtlTypeAmbient) {
        RtlSearch_sorted(s->ambient, s->ambientWeight, 3, l, w);
        return;
    }
    if (mode == 0) {
        RtlSearch_sorted(s->main, s->mainWeight, 3, l, w);
        return;
    }
    if (l->type == kRtlTypeSpot) {
        // The count tells whether the slot is taken, so the first spot enters at any weight and a
        // later one must be strictly stronger.
        if (s->spotCount == 0 || w > s->spotWeight) {
            s->spot = l;
            s->spotWeight = w;
            s->spotCount = 1;
        }
        return;
    }
    // Inserting into a full list replaces its weakest entry, so the count stops at 5.
    if (RtlSearch_sorted(s->point, s->pointWeight, 5, l, w) && s->pointCount < 5)
        ++s->pointCount;
}

// The view test: 0 for a light whose sphere meets the view, else far.
float RtlSearch_viewDistSq(const RtlSearchPass& p, const RTL_LIGHT* l) {
    const float r = l->inner > l->outer ? l->inner : l->outer;
    float c[4] = {l->position[0], l->position[1], l->position[2], 1.0f};
    // A spot's sphere is moved half its reach along the beam, so that it covers the lit side
    // rather than the space behind the lamp.
    if (l->type == kRtlTypeSpot)
        for (int i = 0; i < 3; ++i)
            c[i] += l->direction[i] * r * 0.5f;
    float v[4];
    RtlSearch_transform4(p.view, c, v);
    // A sphere that straddles the viewer's plane is accepted at once; a perspective divide term
    // near zero or negative would make the edge tests below meaningless.
    if (-r <= v[2] && v[2] <= r)
        return 0.0f;
    // The low corner is held against the right and upper edges and the high corner against the
    // left and lower ones. A sphere is rejected when even its nearest corner lies beyond an edge.
    // Near and far depth are not tested.
    const float lo[4] = {v[0] - r, v[1] - r, v[2] - r, 1.0f};
    float q0[4];
    RtlSearch_transform4(p.projection, lo, q0);
    if (q0[0] <= q0[3] && q0[1] <= q0[3]) {
        const float hi[4] = {v[0] + r, v[1] + r, v[2] + r, 1.0f};
        float q[4];
        RtlSearch_transform4(p.projection, hi, q);
        if (-q[3] <= q[0])
            return q[1] < -q[3] ? kRtlSearchFarDistSq : 0.0f;
    }
    return kRtlSearchFarDistSq;
}

// The vector runs from the light towards the point. A directional light's direction is used
// elsewhere as pointing towards the light, hence the sign change.
void RtlSearch_shadow(RTL_LIGHTSET* s, RTL_LIGHT* l, float w, const float* point) {
    float v[3];
    if (l->type == kRtlTypeDirectional)
        RtlSearch_set3(v, -l->direction[0], -l->direction[1], -l->direction[2]);
    else
        RtlSearch_set3(v, point[0] - l->position[0], point[1] - l->position[1],
                       point[2] - l->position[2]);
    // The current holder is refreshed even when it got weaker, without restarting the fade.
    // Another light must beat the stored weight, which may still be the one from the previous
    // search if the holder has not been visited yet.
    if (s->shadowLight == l) {
        s->shadowWeight = w;
        std::memcpy(s->shadowVector, v, sizeof v);
    } else if (w != 0.0f && w > s->shadowWeight) {
        s->shadowLight = l;
        s->shadowSerial = l->serial;
        // A blend of exactly 1 tells RtlSearch_smoothShadow that the light has just changed.
        s->shadowBlend = 1.0f;
        s->shadowWeight = w;
        std::memcpy(s->shadowVector, v, sizeof v);
    }
}

// Filters come first, cheapest tests before distance work; the type then decides how the weight is
// made and where the light goes. Specular and shadow data are gathered even from a light that won
// no slot.
void RtlSearch_visit(const RtlSearchPass& p, RTL_LIGHT* l) {
    RTL_LIGHTSET* s = p.set;
    // A light with a predecessor is represented by the head of its chain, so it is not weighed on
    // its own.
    if (l->previous != -1 || l->type == kRtlTypeFree)
        return;
    if (p.specularMode == 2 && !(l->flags & kRtlFlagSpecular))
        return;
    if (l->flags & kRtlFlagOff)
        return;
    // Channel 0x13 means channel 3, mask 0x8, with the strict bit set. The exclude mask applies to
    // every type here, the associate mask to global lights, where 0 stands for all channels. In
    // mode 0 the strict bit also turns away lights with no associate bits. Darkening lights skip
    // this and match by associate bits in RtlSearch_darkFactor.
    if (p.channel != -1 && l->type != kRtlTypeDarken) {
        const uint16_t m = uint16_t(1u << (p.channel & 15));
        if (l->exclude & m)
            return;
        if (l->type == kRtlTypeGlobal && l->associate && !(l->associate & m))
            return;
        if ((p.channel & kRtlStrictChannel) && p.mode == 0 && l->associate == 0)
            return;
    }
    const float modifier = RtlSearch_plain(l) ? rtlModifierWeight(l->modifier) : 1.0f;
    // Without a point the distance stays 0, so ambient lights in a view search count as if the
    // viewer stood at their centre.
    float d2 = 0.0f;
    if (p.point) {
        const float dx = p.point[0] - l->position[0], dy = p.point[1] - l->position[1],
                    dz = p.point[2] - l->position[2];
        d2 = dx * dx + dy * dy + dz * dz;
    }
    const float outer2 = l->outer * l->outer;
    switch (l->type) {
        case kRtlTypeAmbient: {
            if (!(d2 < outer2))
                return;
            const float w = RtlSearch_radial(l, std::sqrt(d2)) * modifier;
            // Slot 2 holds the weakest ambient light, so a weaker one is dropped here without
            // raising the overflow flag. An equal one goes on, finds no lower weight and does
            // raise it.
            if (w != 0.0f && w >= s->ambientWeight[2])
                RtlSearch_insert(s, l, w, p.mode);
            return;
        }
        case kRtlTypeGlobal:
            // Range, modifier and colour are not looked at. The 2.0 is for sorting, above the 1.0
            // that a distance weight can reach before its modifier; RtlSearch_constants puts it
            // back to 1.0 for main slots.
            RtlSearch_insert(s, l, 2.0f, p.mode);
            return;
        case kRtlTypeDarken: {
            if (!p.point || !(d2 < outer2))
                return;
            const float w = RtlSearch_radial(l, std::sqrt(d2)) * modifier;
            if (w != 0.0f)
                rtlAddDarkening(s, l, w);
            return;
        }
        case kRtlTypePoint:
        case kRtlTypeFlicker:
        case kRtlTypeDirectional:
        case kRtlTypePulse:
        case kRtlTypeWander:
        case kRtlTypeSpot:
            break;
        default:
            return;
    }
    if (!p.point && p.view && p.projection)
        d2 = RtlSearch_viewDistSq(p, l);
    if (!(d2 < outer2)) {
        // The holder has gone out of range. It keeps its place with a tiny weight that is not
        // zero, so nearly any other shadow light can take over, yet its return causes no new fade.
        if (p.point && s->shadowLight == l)
            s->shadowWeight = 1.0e-7f;
        return;
    }
    const float d = std::sqrt(d2);
    float w = RtlSearch_radial(l, d);
    if (l->type == kRtlTypeSpot) {
        float cone = 1.0f;
        if (p.point) {
            float to[3] = {p.point[0] - l->position[0], p.point[1] - l->position[1],
                           p.point[2] - l->position[2]};
            RtlSearch_normalise(to);
            const float c =
                l->direction[0] * to[0] + l->direction[1] * to[1] + l->direction[2] * to[2];
            // The cone weight rises from 0 at the edge to 1 on the axis: with a spot cosine of
            // 0.8, a point at cosine 0.9 gets 0.5. A spot cosine of 1 leaves no span to divide by
            // and becomes a plain yes or no.
            const float span = 1.0f - l->spotCosine;
            cone = span != 0.0f ? (c - l->spotCosine) / span : (c >= l->spotCosine ? 1.0f : 0.0f);
            cone = cone < 0.0f ? 0.0f : cone > 1.0f ? 1.0f : cone;
            w *= cone;
        } else {
            w = 1.0f;
        }
    }
    w *= modifier;
    // With the per-pixel switch on, table lights other than point lights go to the main slots even
    // in a view search. Table spots therefore end up in main slots, and the separate spot slot is
    // filled from the pool.
    int32_t mode = p.mode;
    if (g_rtl.perPixel && p.table)
        mode = (l->type == kRtlTypePoint && p.mode == 1) ? 1 : 0;
    bool room;
    if (mode == 0)
        room = w >= s->mainWeight[2];
    else
        room = !(l->type == kRtlTypeSpot && s->spotCount) || w >= s->spotWeight;
    // Black lights must not take a slot from a visible one. Specular-only lights take one just
    // when the caller asked for a specular mode.
    const bool specularOnly = (l->flags & kRtlFlagSpecularOnly) != 0;
    if (w != 0.0f && room && !RtlSearch_black(l) && (!specularOnly || p.specularMode != 0))
        RtlSearch_insert(s, l, w, mode);
    if (!p.point)
        return;
    if (l->flags & kRtlFlagSpecular) {
        for (int i = 0; i < 3; ++i)
            s->specularDirection[i] += l->direction[i] * w;
        s->specularWeight += w;
        // Above 16 the whole part of the multiplier also carries a wobble: the low four bits are
        // its strength, the bits above its speed. For 37, the angle runs at 2 times the wobble
        // clock and the strength is 5 x 0.05 = 0.25 of the weight. The 16-bit angle wraps at
        // 65536, one full turn, so the motion has no jump.
        if (l->multiplier > 16.0f) {
            const int32_t k = int32_t(l->multiplier);
            const uint16_t angle = uint16_t((k >> 4) * int32_t(g_rtl.wobble));
            const float a = float(angle) * (2.0f * kRtlSearchPi / 65536.0f);
            const float amp = float(k & 15) * w * 0.05f;
            s->specularDirection[0] += amp * std::sin(a);
            s->specularDirection[1] += amp * std::cos(a);
            s->specularDirection[2] += amp * std::cos(a);
        }
    }
    if (l->flags & kRtlFlagShadow)
        RtlSearch_shadow(s, l, w, p.point);
}

// A null table means the dynamic pool. The specular weight restarts with each source, while the
// direction sum carries over from the one before.
void RtlSearch_source(const RtlSearchPass& p, RTL_TABLE* t) {
    p.set->specularWeight = 0.0f;
    if (!t) {
        for (void* r = QoBlockPoolNext(g_rtl.pool, nullptr); r; r = QoBlockPoolNext(g_rtl.pool, r))
            RtlSearch_visit(p, static_cast<RTL_LIGHT*>(r));
    } else {
        const int32_t used = rtlCountLights(t);
        const RTL_GRID& g = t->grid;
        bool walked = false;
        if (p.point && g.built && g.cells) {
            // Far points stay floats until they are known to lie on the grid.
            const float fc = (p.point[0] + g.xOffset) * g.cellsPerUnit;
            const float fr = (p.point[2] + g.zOffset) * g.cellsPerUnit;
            // The cast below truncates towards zero, so -0.5 lands in cell 0; this is why the
            // lower bound is -1. The test must precede the cast, as converting a float beyond the
            // int range is undefined.
            if (fc > -1.0f && fc < float(g.columns) && fr > -1.0f && fr < float(g.rows)) {
                const int32_t col = int32_t(fc), row = int32_t(fr);
                const uint8_t* cell =
                    reinterpret_cast<const uint8_t*>(&g) + g.cells[row * g.columns + col];
                // Slots at or past the used count are skipped, so the grid path visits no light
                // that the full walk would leave out.
                for (int32_t i = 0; i < cell[0]; ++i)
                    if (cell[1 + i] < used)
                        RtlSearch_visit(p, &t->lights[cell[1 + i]]);
                // An empty cell counts as walked: no light reaches it, and falling back to the
                // whole table would be wasted work. Points off the grid do fall back.
                walked = true;
            }
        }
        if (!walked)
            for (int32_t i = 0; i < used; ++i)
                RtlSearch_visit(p, &t->lights[i]);
    }
    if (p.set->specularWeight != 0.0f)
        RtlSearch_normalise(p.set->specularDirection);
}

// The strongest matching darkening light counts, not the sum: weights 0.3 and 0.6 leave 0.4. One
// without associate bits dims every light; otherwise the two must share a bit. The count is the
// guard here, as rtlInitLightSet leaves old darken pointers in place.
float RtlSearch_darkFactor(const RTL_LIGHTSET* s, const RTL_LIGHT* l) {
    float b = 0.0f;
    for (int32_t i = 0; i < s->darkenCount && i < 3; ++i) {
        const RTL_LIGHT* d = s->darken[i];
        if (d && (d->associate == 0 || (d->associate & l->associate)) && s->darkenWeight[i] > b)
            b = s->darkenWeight[i];
    }
    return 1.0f - b;
}

// Must run after all sources have been walked. With a null matrix the results stay in the space of
// the lights; otherwise positions are moved and directions turned by it.
void RtlSearch_constants(RTL_LIGHTSET* s, const float* point, const float* out, float scale) {
    for (int32_t i = 0; i < 3; ++i) {
        RTL_LIGHT* l = s->main[i];
        float* dir = s->dirDirection[i];
        float* col = s->dirColour[i];
        if (!l) {
            RtlSearch_set3(col, 0, 0, 0);
            RtlSearch_set3(dir, 0, 1, 0);
            continue;
        }
        bool lit = true;
        switch (l->type) {
            case kRtlTypePoint:
            case kRtlTypeFlicker:
            case kRtlTypePulse:
            case kRtlTypeWander:
            case kRtlTypeSpot:
                // The direction points from the lit point to the light. A view search has no such
                // point, so these lights stay in their main slot but contribute black.
                if (point) {
                    RtlSearch_set3(dir, l->position[0] - point[0], l->position[1] - point[1],
                                   l->position[2] - point[2]);
                    RtlSearch_normalise(dir);
                } else {
                    lit = false;
                }
                break;
            case kRtlTypeDirectional:
                std::memcpy(dir, l->direction, 3 * sizeof(float));
                break;
            default:
                // Global lights shine along their own direction.
                std::memcpy(dir, l->direction, 3 * sizeof(float));
                // Replaces the sorting weight before it is used as brightness just below.
                s->mainWeight[i] = 1.0f;
                break;
        }
        const float k = s->mainWeight[i] * l->multiplier * RtlSearch_darkFactor(s, l);
        if (lit)
            RtlSearch_set3(col, l->colour[0] * k, l->colour[1] * k, l->colour[2] * k);
        else
            RtlSearch_set3(col, 0, 0, 0);
        if (out)
            RtlSearch_turn(out, dir);
    }
    for (int32_t i = 0; i < 5; ++i) {
        RTL_LIGHT* l = i < s->pointCount ? s->point[i] : nullptr;
        float* pos = s->pointPosition[i];
        float* col = s->pointColour[i];
        if (l && l->type == kRtlTypePoint) {
            std::memcpy(pos, l->position, 3 * sizeof(float));
            // The fourth component carries the light's reach, the larger of its two radii, and is
            // left alone by the transform.
            pos[3] = l->inner > l->outer ? l->inner : l->outer;
            const float k = l->multiplier * s->pointWeight[i];
            RtlSearch_set3(col, l->colour[0] * k, l->colour[1] * k, l->colour[2] * k);
            if (out)
                RtlSearch_place(out, pos);
        } else {
            std::memcpy(pos, kRtlSearchFarPosition, sizeof kRtlSearchFarPosition);
            RtlSearch_set3(col, 0, 0, 0);
        }
    }
    RTL_LIGHT* sp = s->spotCount ? s->spot : nullptr;
    if (sp && sp->type == kRtlTypeSpot) {
        std::memcpy(s->spotPosition, sp->position, 3 * sizeof(float));
        s->spotPosition[3] = sp->inner > sp->outer ? sp->inner : sp->outer;
        std::memcpy(s->spotDirection, sp->direction, 3 * sizeof(float));
        // The fourth component carries the cone's cosine, which the turn below does not touch.
        s->spotDirection[3] = sp->spotCosine;
        const float k = sp->multiplier * s->spotWeight;
        RtlSearch_set3(s->spotColour, sp->colour[0] * k, sp->colour[1] * k, sp->colour[2] * k);
        if (out) {
            RtlSearch_place(out, s->spotPosition);
            RtlSearch_turn(out, s->spotDirection);
        }
    } else {
        std::memcpy(s->spotPosition, kRtlSearchFarPosition, sizeof kRtlSearchFarPosition);
        RtlSearch_set3(s->spotDirection, 0, 0, 1);
        s->spotDirection[3] = 0.0f;
        RtlSearch_set3(s->spotColour, 0, 0, 0);
    }
    if (scale != 1.0f) {
        for (auto& c : s->dirColour)
            for (float& v : c)
                v *= scale;
        for (int32_t i = 0; i < s->pointCount && i < 5; ++i)
            for (float& v : s->pointColour[i])
                v *= scale;
        for (float& v : s->spotColour)
            v *= scale;
    }
    float amb[3] = {};
    for (int32_t i = 0; i < 3; ++i) {
        const RTL_LIGHT* l = s->ambient[i];
        if (!l)
            continue;
        const float k = s->ambientWeight[i] * l->multiplier * RtlSearch_darkFactor(s, l);
        for (int c = 0; c < 3; ++c)
            amb[c] += l->colour[c] * k;
    }
    for (int c = 0; c < 3; ++c) {
        // Clamped before scaling, so the scale still dims an overbright sum: 1.3 at scale 0.5
        // gives 0.5, not 0.65. There is no lower clamp.
        const float v = amb[c] > 1.0f ? 1.0f : amb[c];
        s->ambientColour[c] = scale != 1.0f ? v * scale : v;
    }
    RtlSearch_normalise(s->specularDirection);
}

// The blend is the share of the previous shadow: 0 is settled, exactly 1 means a new light was
// just chosen, and values between are a running fade. Jitter comes before normalising, so the
// vector handed on has unit length.
void RtlSearch_smoothShadow(RTL_LIGHTSET* s) {
    const float dt = g_rtl.frameTime;
    RTL_LIGHT* l = s->shadowLight;
    if (l && dt != 0.0f && (l->type == kRtlTypeFlicker || l->type == kRtlTypeWander))
        for (int i = 0; i < 3; ++i)
            s->shadowVector[i] += (QoRandFloat() - 0.5f) * g_rtl.shadowJitter[i];
    if (s->shadowWeight != 0.0f)
        RtlSearch_normalise(s->shadowVector);
    if (s->shadowBlend == 0.0f) {
        std::memcpy(s->smoothShadowVector, s->shadowVector, sizeof s->shadowVector);
        s->smoothShadowWeight = s->shadowWeight;
        return;
    }
    // What was last shown becomes the start of the fade, even if an earlier fade was still
    // running, so nothing jumps. Dropping to 0.999 keeps the next call from capturing again, also
    // when the frame time is 0.
    if (s->shadowBlend == 1.0f) {
        std::memcpy(s->previousShadowVector, s->smoothShadowVector, sizeof s->shadowVector);
        s->previousShadowWeight = s->smoothShadowWeight;
        s->shadowBlend = 0.999f;
    }
    const float b = s->shadowBlend;
    const float* pv = s->previousShadowVector;
    // A zero previous vector gives no direction to turn from, so the new one is taken at once
    // while the weight still fades.
    if (pv[0] != 0.0f || pv[1] != 0.0f || pv[2] != 0.0f) {
        for (int i = 0; i < 3; ++i)
            s->smoothShadowVector[i] = s->shadowVector[i] + (pv[i] - s->shadowVector[i]) * b;
    } else {
        std::memcpy(s->smoothShadowVector, s->shadowVector, sizeof s->shadowVector);
    }
    RtlSearch_normalise(s->smoothShadowVector);
    // With b at 0.5, a new weight of 0.8 and an old one of 0.2 give 0.5. The blend is lowered
    // afterwards, so this call still uses the old share.
    s->smoothShadowWeight = (1.0f - b) * s->shadowWeight + b * s->previousShadowWeight;
    s->shadowBlend = b - g_rtl.shadowBlendRate * dt;
    if (s->shadowBlend < 0.0f)
        s->shadowBlend = 0.0f;
}

}  // namespace

// Without resetShadow the shadow fields survive, which lets the fade run across searches. A new
// set needs one call with resetShadow, or zeroed memory, before its first point search, because
// that search follows the stored shadow pointer.
void rtlInitLightSet(RTL_LIGHTSET* s, int32_t resetShadow) {
    if (!s)
        return;
    for (int i = 0; i < 3; ++i) {
        s->main[i] = nullptr;
        s->mainWeight[i] = 0.0f;
        s->ambient[i] = nullptr;
        s->ambientWeight[i] = 0.0f;
        RtlSearch_set3(s->dirColour[i], 0, 0, 0);
        RtlSearch_set3(s->dirDirection[i], 1, 0, 0);
    }
    for (int i = 0; i < 5; ++i) {
        s->point[i] = nullptr;
        s->pointWeight[i] = 0.0f;
    }
    s->spot = nullptr;
    s->spotWeight = 0.0f;
    s->darkenCount = s->pointCount = s->spotCount = 0;
    RtlSearch_set3(s->ambientColour, 0, 0, 0);
    s->one = 1.0f;
    RtlSearch_set3(s->specularDirection, 1, 0, 0);
    if (resetShadow) {
        s->shadowLight = nullptr;
        s->shadowWeight = 0.0f;
        s->shadowBlend = 0.0f;
        s->shadowSerial = 0;
        s->smoothShadowWeight = 0.0f;
    }
}

void rtlAddDarkening(RTL_LIGHTSET* s, RTL_LIGHT* l, float w) {
    // First come, first kept: a fourth darkening light is ignored whatever its weight.
    if (!s || s->darkenCount >= 3)
        return;
    s->darken[s->darkenCount] = l;
    s->darkenWeight[s->darkenCount] = w;
    ++s->darkenCount;
}

void rtlSearchAtPoint(RTL_TABLE* t, RTL_LIGHTSET* set, const float* point, const float* matrix,
                      int32_t channel, float scale, int32_t specularMode) {
    QoProfileEntry* was = QoProfileSetCurrent(&g_rtl.searchProfile);
    QoProfileEntryStart();
    RTL_LIGHTSET local;
    RTL_LIGHTSET* s = set;
    // With no set given, a zeroed local one is used and its results end with the call; module
    // state such as the overflow flag still changes.
    if (!s) {
        std::memset(&local, 0, sizeof local);
        s = &local;
    }
    rtlInitLightSet(s, s == &local ? 1 : 0);
    // A light record can be reused for another light between searches, and a changed serial
    // reveals that. The check reads through the stored pointer, so the set must be reset before
    // the memory that held the light goes away.
    if (s->shadowLight && s->shadowLight->serial != s->shadowSerial) {
        s->shadowLight = nullptr;
        s->shadowWeight = 0.0f;
        s->shadowSerial = 0;
    }
    RtlSearchPass p{s, point, nullptr, nullptr, channel, specularMode, 0, false};
    // The pool goes first, so on equal weights a dynamic light keeps its slot ahead of a table
    // light, and it claims darkening slots first.
    if (g_rtl.pool && g_rtl.dynamicOn)
        RtlSearch_source(p, nullptr);
    if (t) {
        p.table = true;
        RtlSearch_source(p, t);
    }
    RtlSearch_constants(s, point, matrix, scale);
    RtlSearch_smoothShadow(s);
    QoProfileEntryStop();
    QoProfileSetCurrent(was);
}

void rtlSearchInView(RTL_TABLE* t, RTL_LIGHTSET* set, const float* view, const float* projection,
                     const float* output, int32_t channel, float scale, int32_t specularMode) {
    RTL_LIGHTSET local;
    RTL_LIGHTSET* s = set;
    if (!s) {
        std::memset(&local, 0, sizeof local);
        s = &local;
    }
    rtlInitLightSet(s, s == &local ? 1 : 0);
    // Starts in mode 1 for the pool; the table walk below goes back to mode 0 unless the per-pixel
    // switch is on. Shadows need a point, so the set's shadow fields are left as they were.
    RtlSearchPass p{s, nullptr, view, projection, channel, specularMode, 1, false};
    if (g_rtl.pool && g_rtl.dynamicOn)
        RtlSearch_source(p, nullptr);
    if (t) {
        p.table = true;
        p.mode = g_rtl.perPixel ? 1 : 0;
        RtlSearch_source(p, t);
    }
    RtlSearch_constants(s, nullptr, output, scale);
}

void rtlApplyLightSet(const RTL_LIGHTSET* s) {
    if (!s)
        return;
    QoRndrSetDirLightsTracked(s->dirDirection[0], s->dirColour[0], s->dirDirection[1],
                              s->dirColour[1], s->dirDirection[2], s->dirColour[2]);
    std::memcpy(rtlAppliedAmbient, s->ambientColour, sizeof rtlAppliedAmbient);
    QoRndrSetAmbientTracked(s->ambientColour);
}

void rtlApplySpecular(const RTL_LIGHTSET* s) {
    // With no specular weight the renderer keeps the specular light it had. The negated test also
    // turns away a NaN.
    if (!s || !(s->specularWeight > 0.0f))
        return;
    std::memcpy(rtlAppliedSpecular, s->specularDirection, sizeof rtlAppliedSpecular);
    rtlAppliedSpecularValid = 1;
    QoRndrSetSpecularLight(s->specularDirection, nullptr);
}

float rtlGetSpecularWeight(const RTL_LIGHTSET* s) { return s ? s->specularWeight : 0.0f; }

void rtlSetSpecularWeight(RTL_LIGHTSET* s, float w) {
    if (s)
        s->specularWeight = w;
}

int32_t rtlIsSpecularOnly(RTL_LIGHT* const* lights, int32_t index) {
    // There is no upper bound to test against, so the caller must keep the index within its array.
    if (!lights || index < 0 || !lights[index])
        return 0;
    return (lights[index]->flags & kRtlFlagSpecularOnly) ? 1 : 0;
}

void rtlSetPerPixelSwitch(int32_t value) { g_rtl.perPixel = value; }

int32_t rtlInsertOverflowed() { return g_rtl.overflow; }

// Returns 1 when sampled irradiance filled the set: three directions with colours, and the fourth
// colour as ambient. Otherwise it returns 0, even when the table search then found lights. Without
// a table that fallback is skipped, pool included.
int32_t rtlLightSetAtPoint(RTL_TABLE* t, RTL_LIGHTSET* s, const float* point) {
    if (!s)
        return 0;
    rtlInitLightSet(s, 1);
    if (point) {
        QoLightingRecord record;
        QoLightingRecordInit(&record);
        const QoVec4 at = {point[0], point[1], point[2], 1.0f};
        if (QoIrradianceSample(QoRndrInstanceSampler(), &at, &record, 0, 0)) {
            for (int i = 0; i < 3; ++i) {
                RtlSearch_set3(s->dirDirection[i], record.directions[i].x, record.directions[i].y,
                               record.directions[i].z);
                RtlSearch_set3(s->dirColour[i], record.colours[i].x, record.colours[i].y,
                               record.colours[i].z);
            }
            RtlSearch_set3(s->ambientColour, record.colours[3].x, record.colours[3].y,
                           record.colours[3].z);
            return 1;
        }
    }
    if (t)
        rtlSearchAtPoint(t, s, point, nullptr, -1, 1.0f, 0);
    return 0;
}

RTL_FOG* rtlFindFog(RTL_TABLE* t, const float* point) {
    if (!t || !point)
        return nullptr;
    RTL_FOG* best = nullptr;
    for (RTL_FOG& f : t->fogs) {
        if (!f.inUse)
            continue;
        // A zero on either side, volume or current mask, means no platform restriction.
        if (f.platform && g_rtl.platformMask && !(f.platform & g_rtl.platformMask))
            continue;
        const float dx = point[0] - f.centre[0], dy = point[1] - f.centre[1],
                    dz = point[2] - f.centre[2];
        // Strict, so a volume with range 0 matches nowhere, not even at its centre.
        if (!(dx * dx + dy * dy + dz * dz < f.range * f.range))
            continue;
        if (!best || f.range < best->range)
            best = &f;
    }
    return best;
}
