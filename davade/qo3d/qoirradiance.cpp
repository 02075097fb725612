/*
 * Turns stored grids of packed colours into the lighting at a point. Volume sets are checked once
 * when they are added to a shared table, which keeps only their pointers, so a set must stay alive
 * and unchanged until the table is cleared. A sample walks the table in index order, blends the
 * cells around the point into a record of three lights and an ambient colour, adjusts it with the
 * modifier's terms and then hands it to the modifier's virtual hook. The record can then be made
 * the renderer's lighting, from whose state particle corners are lit.
 */
#include "davade/qo3d/qoirradiance.h"

#include "davade/pc/qoreport.h"
#include "davade/qo3d/qopostservices.h"
#include "davade/qo3d/qorenderstate.h"
#include "davade/qomath/qosimd.h"
#include "dovidaz/Maths/vuvec.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// ---------------------------------------------------------------------------
// The lighting record

void QoLightingRecordInit(QoLightingRecord* record) {
    *record = QoLightingRecord{};
    // A unit direction replaces the zero vector. Its y is 0, so an unfilled light adds nothing to
    // the weighted sum.
    for (QoVec4& d : record->directions)
        d = {1.0f, 0.0f, 0.0f, 0.0f};
}

// ---------------------------------------------------------------------------
// The modifier

constinit QoIrradianceModifier* QoIrradianceGlobalModifier = nullptr;

// The mode is set here because loading the defaults does not copy it. The default modifier is
// built through the embedding constructor, so loading it neither recurses nor takes over the
// global pointer.
QoIrradianceModifier::QoIrradianceModifier() : embedded(0), mode(0) {
    QoIrradianceGlobalModifier = this;
    QoIrradianceModifierLoadDefaults(this);
}

QoIrradianceModifier::QoIrradianceModifier(QoIrradianceEmbedTag) : embedded(1) {
    QoIrradianceModifierInitTerms(this);
}

// Embedded modifiers leave the global pointer alone, so samplers can be created and destroyed
// without unregistering the game's modifier.
QoIrradianceModifier::~QoIrradianceModifier() {
    if (embedded == 0)
        QoIrradianceGlobalModifier = nullptr;
}

void QoIrradianceModifier::Modify(const QoVec4*, QoLightingRecord*) {}

// With these terms the boost changes nothing: both scales are 1, the offset is 0, and a target of
// 0 is never above a light's peak.
void QoIrradianceModifierInitTerms(QoIrradianceModifier* m) {
    const QoVec4 one = {1.0f, 1.0f, 1.0f, 1.0f};
    const QoVec4 zero = {};
    m->mode = 0;
    m->scale = one;
    m->term0 = zero;
    m->flag0 = 0;
    m->term1 = one;
    m->flag1 = 0;
    m->term2 = zero;
    m->flag2 = 0;
    m->term3 = one;
    m->flag3 = 0;
    m->term4 = zero;
}

// Built on the first call, so a modifier constructed during static initialisation can already load
// from it. Changing the returned object changes what later registering constructors copy.
QoIrradianceModifier* QoIrradianceDefaultModifier() {
    static QoIrradianceModifier defaults{kQoIrradianceEmbedded};
    return &defaults;
}

void QoIrradianceModifierLoadDefaults(QoIrradianceModifier* m) {
    const QoIrradianceModifier* d = QoIrradianceDefaultModifier();
    m->scale = d->scale;
    m->term0 = d->term0;
    m->flag0 = d->flag0;
    m->term1 = d->term1;
    m->flag1 = d->flag1;
    m->term2 = d->term2;
    m->flag2 = d->flag2;
    m->term3 = d->term3;
    m->flag3 = d->flag3;
    m->term4 = d->term4;
}

// ---------------------------------------------------------------------------
// Volume grids

namespace {

enum IrradianceGridKind { kIrradianceBox, kIrradianceMap };

// At least 2 cells are needed because sampling reads a cell and its next neighbour on each axis it
// blends. The upper bound keeps a product of three extents within 2^48, far inside 64 bits. NaN
// and infinity fail the first test.
bool IrradianceWholeExtent(float e) {
    return std::isfinite(e) && e >= 2.0f && e <= 65536.0f && std::floor(e) == e;
}

bool IrradianceGridCheck(const QoIrradianceGrid& g, IrradianceGridKind kind) {
    if (!g.cells || !IrradianceWholeExtent(g.extents.x) || !IrradianceWholeExtent(g.extents.z))
        return false;
    const uint64_t nx = uint64_t(g.extents.x);
    const uint64_t nz = uint64_t(g.extents.z);
    // The sign is tested before the cast, which would turn a negative count into a huge unsigned
    // one.
    if (g.countZ < 0 || uint64_t(g.countZ) != nz)
        return false;
    uint64_t cells = nx * nz;
    // Only boxes use the y extent; for maps it is neither checked nor counted. A box of 4 by 3 by
    // 5 needs 60 cells, a map of 4 by 5 needs 20.
    if (kind == kIrradianceBox) {
        if (!IrradianceWholeExtent(g.extents.y) || g.countY < 0 ||
            uint64_t(g.countY) != uint64_t(g.extents.y))
            return false;
        cells *= uint64_t(g.countY);
    }
    return cells <= g.cellCount;
}

bool IrradianceGridsCheck(const QoIrradianceGrid* grids, int32_t count, IrradianceGridKind kind,
                          const char* what) {
    // A count of 0 with a null array is accepted: a set need not have grids of each kind.
    if (count < 0 || (count > 0 && !grids)) {
        QoWarning("irradiance volume set: bad %s grid count %d", what, count);
        return false;
    }
    for (int32_t i = 0; i < count; ++i)
        if (!IrradianceGridCheck(grids[i], kind)) {
            QoWarning("irradiance volume set: %s grid %d does not match its cells", what, i);
            return false;
        }
    return true;
}

// Grid-space position, or false when outside (lanes in `testMask`; NaN is
// outside). `c` gets the clamped cell coordinate, `f` its fraction.
inline bool IrradianceLocate(const QoIrradianceGrid* g, const QoVec4* point, int testMask,
                             int32_t cell[3], QoSimdVec* f) {
    const QoSimdVec p(*point);
    const QoSimdVec r0(_mm_loadu_ps(g->matrix.m[0]));
    const QoSimdVec r1(_mm_loadu_ps(g->matrix.m[1]));
    const QoSimdVec r2(_mm_loadu_ps(g->matrix.m[2]));
    const QoSimdVec r3(_mm_loadu_ps(g->matrix.m[3]));
    // Row vector times matrix: the point's w scales the translation row, so a w of 1 applies the
    // translation in full.
    const QoSimdVec gp = p.SplatX() * r0 + p.SplatY() * r1 + p.SplatZ() * r2 + p.SplatW() * r3;
    const QoSimdVec ext(g->extents);
    // Both ends are inclusive. Comparisons with NaN are false, which is what puts a NaN position
    // outside.
    const __m128 inside =
        _mm_and_ps(_mm_cmpge_ps(gp.v, _mm_setzero_ps()), _mm_cmple_ps(gp.v, ext.v));
    if ((_mm_movemask_ps(inside) & testMask) != testMask)
        return false;
    // Colours sit at cell centres, so grid position 0.5 is cell 0 with fraction 0. Clamping to the
    // extent less 1.01 keeps the floor at extent - 2 or below, so cell + 1 still exists. With
    // extent 4, position 3.9 becomes 3.4, clamps to 2.99 and gives cell 2, fraction 0.99.
    // Positions below 0.5 clamp to 0.
    const __m128 centre = _mm_setr_ps(0.5f, 0.5f, 0.5f, 1.0f);
    const __m128 margin = _mm_setr_ps(1.01f, 1.01f, 1.01f, 1.0f);
    const __m128 c = _mm_max_ps(_mm_min_ps(_mm_sub_ps(gp.v, centre), _mm_sub_ps(ext.v, margin)),
                                _mm_setzero_ps());
    const __m128 fl = QoSimdVec(c).Floor().v;
    *f = QoSimdVec(_mm_sub_ps(c, fl));
    // The aligned store below requires 16-byte alignment. When y is not in the test mask, its
    // index and fraction mean nothing and must not be used.
    alignas(16) int32_t idx[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(idx), _mm_cvttps_epi32(fl));
    cell[0] = idx[0];
    cell[1] = idx[1];
    cell[2] = idx[2];
    return true;
}

// Colours are unpacked before blending, so the blend runs in floats and is not rounded to packed
// steps. The weight must hold the same fraction in all lanes.
inline void IrradianceLerpCells(const QoIrradianceCell& a, const QoIrradianceCell& b,
                                const QoSimdVec& t, QoSimdVec out[4]) {
    for (int k = 0; k < 4; ++k) {
        const QoSimdVec ca = QoColourUnpack(a.colours[k]);
        out[k] = ca + (QoColourUnpack(b.colours[k]) - ca) * t;
    }
}

inline void IrradianceLerp4(const QoSimdVec a[4], const QoSimdVec b[4], const QoSimdVec& t,
                            QoSimdVec out[4]) {
    for (int k = 0; k < 4; ++k)
        out[k] = a[k] + (b[k] - a[k]) * t;
}

// Results reach the caller only here, after the whole blend, which is why a missed grid leaves an
// earlier grid's colours intact.
inline void IrradianceStore(const QoSimdVec c[4], QoVec4* c0, QoVec4* c1, QoVec4* c2, QoVec4* c3) {
    c[0].StoreUnaligned(&c0->x);
    c[1].StoreUnaligned(&c1->x);
    c[2].StoreUnaligned(&c2->x);
    c[3].StoreUnaligned(&c3->x);
}

int32_t IrradianceMap(const QoIrradianceGrid* g, const QoVec4* point, QoVec4* c0, QoVec4* c1,
                      QoVec4* c2, QoVec4* c3) {
    int32_t cell[3];
    QoSimdVec f;
    // Mask 0x5 tests x and z only, so the height in grid space does not matter.
    if (!IrradianceLocate(g, point, 0x5, cell, &f))
        return 0;
    const int32_t row = g->countZ;
    // The next cell is one step along z, and a whole row further is one step along x. With countZ
    // 5, cell x 2, z 3 is index 13 and the blend reads 13, 14, 18 and 19. In a 4 by 5 map, 19 is
    // the last cell, so the clamp in IrradianceLocate is just enough.
    const QoIrradianceCell* base = g->cells + (size_t(cell[0]) * size_t(row) + size_t(cell[2]));
    const QoSimdVec fz = f.SplatZ();
    QoSimdVec lo[4], hi[4], out[4];
    IrradianceLerpCells(base[0], base[1], fz, lo);
    IrradianceLerpCells(base[row], base[row + 1], fz, hi);
    IrradianceLerp4(lo, hi, f.SplatX(), out);
    IrradianceStore(out, c0, c1, c2, c3);
    return 1;
}

}  // namespace

int32_t QoIrradianceBoxSample(const QoIrradianceGrid* g, const QoVec4* point, QoVec4* c0,
                              QoVec4* c1, QoVec4* c2, QoVec4* c3) {
    int32_t cell[3];
    QoSimdVec f;
    // Mask 0x7 tests x, y and z, so unlike the maps a box also bounds the height.
    if (!IrradianceLocate(g, point, 0x7, cell, &f))
        return 0;
    const size_t nz = size_t(g->countZ);
    // Strides are 1 along z, nz along y and ny * nz along x. With ny 3 and nz 5, cell (1, 1, 2) is
    // 15 + 5 + 2 = 22, and the eight cells read are 22, 23, 27, 28, 37, 38, 42 and 43.
    const size_t plane = size_t(g->countY) * nz;
    const QoIrradianceCell* base =
        g->cells + (size_t(cell[0]) * plane + size_t(cell[1]) * nz + size_t(cell[2]));
    const QoSimdVec fz = f.SplatZ();
    const QoSimdVec fy = f.SplatY();
    QoSimdVec a[4], b[4], x0[4], x1[4], out[4];
    IrradianceLerpCells(base[0], base[1], fz, a);
    IrradianceLerpCells(base[nz], base[nz + 1], fz, b);
    IrradianceLerp4(a, b, fy, x0);
    // The scratch arrays can be reused for the far x plane because x0 already holds the near
    // plane's result.
    IrradianceLerpCells(base[plane], base[plane + 1], fz, a);
    IrradianceLerpCells(base[plane + nz], base[plane + nz + 1], fz, b);
    IrradianceLerp4(a, b, fy, x1);
    IrradianceLerp4(x0, x1, f.SplatX(), out);
    IrradianceStore(out, c0, c1, c2, c3);
    return 1;
}

int32_t QoIrradianceMapSample(const QoIrradianceGrid* g, const QoVec4* point, QoVec4* c0,
                              QoVec4* c1, QoVec4* c2, QoVec4* c3) {
    return IrradianceMap(g, point, c0, c1, c2, c3);
}

int32_t QoIrradianceMapSampleH(const QoIrradianceGrid* g, const QoVec4* point, QoVec4* c0,
                               QoVec4* c1, QoVec4* c2, QoVec4* c3) {
    return IrradianceMap(g, point, c0, c1, c2, c3);
}

bool QoIrradianceVolumeSetCheck(const QoIrradianceVolumeSet* set) {
    if (!set) {
        QoWarning("irradiance volume set: none given");
        return false;
    }
    // Evaluation stops at the first failing kind, so a bad set gives one report. The samplers do
    // not repeat these checks.
    return IrradianceGridsCheck(set->maps, set->mapCount, kIrradianceMap, "horizontal") &&
           IrradianceGridsCheck(set->mapsH, set->mapHCount, kIrradianceMap, "height") &&
           IrradianceGridsCheck(set->boxes, set->boxCount, kIrradianceBox, "box");
}

// The three directions are unit length and perpendicular to each other, each with y 0.5773503.
// They are written even when no grid holds the point, so a caller must look at the result before
// using them.
int32_t QoIrradianceSetSample(const QoIrradianceVolumeSet* set, const QoVec4* point, QoVec4* c0,
                              QoVec4* c1, QoVec4* c2, QoVec4* c3, QoVec4* d0, QoVec4* d1,
                              QoVec4* d2) {
    *d0 = {0.8164966f, 0.5773503f, 0.0f, 0.0f};
    *d1 = {-0.4082483f, 0.5773503f, -0.7071068f, 0.0f};
    *d2 = {-0.4082483f, 0.5773503f, 0.7071068f, 0.0f};
    *c0 = *c1 = *c2 = *c3 = QoVec4{};
    // There is no early exit: each later grid holding the point overwrites the colours of the one
    // before, so order decides which wins.
    int32_t found = 0;
    for (int32_t i = 0; i < set->mapCount; ++i)
        found |= IrradianceMap(&set->maps[i], point, c0, c1, c2, c3);
    for (int32_t i = 0; i < set->mapHCount; ++i)
        found |= QoIrradianceMapSampleH(&set->mapsH[i], point, c0, c1, c2, c3);
    for (int32_t i = 0; i < set->boxCount; ++i)
        found |= QoIrradianceBoxSample(&set->boxes[i], point, c0, c1, c2, c3);
    if (!found)
        return 0;
    // Doubling waits until the winning grid is known, so it is applied once. It covers all four
    // lanes of the ambient colour as well as of the lights.
    const QoSimdVec two(_mm_set1_ps(2.0f));
    for (QoVec4* c : {c0, c1, c2, c3})
        (QoSimdVec(*c) * two).StoreUnaligned(&c->x);
    return 1;
}

// ---------------------------------------------------------------------------
// The level's volumes

namespace {

// The set is borrowed, not owned. Disabling an entry keeps its slot and index.
struct IrradianceVolumeEntry {
    uint8_t enabled;
    const QoIrradianceVolumeSet* set;
};

constinit int32_t g_irradianceHighest = -1;  // the highest index in use
constinit IrradianceVolumeEntry g_irradianceVolumes[kQoIrradianceMaxVolumes] = {};

}  // namespace

int32_t QoIrradianceVolumeAdd(const QoIrradianceVolumeSet* set) {
    if (!QoIrradianceVolumeSetCheck(set))
        return -1;
    // Slots are not reused until the table is cleared, so disabled sets still count towards the
    // limit. The last index handed out is 63.
    if (g_irradianceHighest + 1 >= kQoIrradianceMaxVolumes) {
        QoWarning("irradiance volumes: no room for another set (%d)", kQoIrradianceMaxVolumes);
        return -1;
    }
    const int32_t index = ++g_irradianceHighest;
    g_irradianceVolumes[index] = {1, set};
    return index;
}

bool QoIrradianceVolumeEnable(int32_t index, bool enabled) {
    if (index < 0 || index > g_irradianceHighest)
        return false;
    g_irradianceVolumes[index].enabled = enabled ? 1 : 0;
    return true;
}

// Indices handed out earlier stop being valid, and the next set added gets index 0. The sets
// themselves are not freed.
void QoIrradianceVolumesClear() {
    g_irradianceHighest = -1;
    for (IrradianceVolumeEntry& e : g_irradianceVolumes)
        e = {};
}

// ---------------------------------------------------------------------------
// The lighting sample

namespace {

constexpr float kIrradianceDark = 0.019607844f;  // 5 / 255
constexpr float kIrradianceBlend = 0.5f;
constexpr float kIrradianceThird = 0.33333334f;

// The fourth lane counts too, so it can decide the peak used for brightness scaling.
float IrradianceMax4(const QoVec4& v) { return std::max(std::max(v.x, v.y), std::max(v.z, v.w)); }

QoVec4 IrradianceAdd(const QoVec4& a, const QoVec4& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
}
QoVec4 IrradianceMul(const QoVec4& a, const QoVec4& b) {
    return {a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w};
}
QoVec4 IrradianceScale(const QoVec4& a, float s) { return {a.x * s, a.y * s, a.z * s, a.w * s}; }
QoVec4 IrradianceAddAll(const QoVec4& a, float s) { return {a.x + s, a.y + s, a.z + s, a.w + s}; }

// Scaled colours with each light raised towards its target brightness.
void IrradianceBoost(const QoIrradianceModifier* m, QoLightingRecord* r) {
    // The ambient colour goes through the same scale and offset, and must do so before it is added
    // to each light below.
    for (QoVec4& c : r->colours)
        c = IrradianceAdd(IrradianceMul(IrradianceMul(c, m->scale), m->term1), m->term2);
    const float target[3] = {m->term0.x, m->term0.y, m->term0.z};
    for (int i = 0; i < 3; ++i) {
        const QoVec4 s = IrradianceAdd(r->colours[i], r->colours[3]);
        const float peak = IrradianceMax4(s);
        // A black light has no brightness to scale up: it is left alone.
        if (!(peak > 0.0f))
            continue;
        // Below the dark threshold the colour is pulled towards a grey of the same peak, so
        // scaling up does not exaggerate the tint of a nearly black colour. At half the threshold
        // t is 0.75; at the threshold it reaches 1 and the colour is used as it is.
        const float t = kIrradianceBlend * (peak / kIrradianceDark) + kIrradianceBlend;
        const QoVec4 l = t < 1.0f ? IrradianceAddAll(IrradianceScale(s, t), (1.0f - t) * peak) : s;
        // The peak of light plus ambient is brought up to the target: with peak 0.25 and target
        // 0.5, k is 1 and the sum doubles. Only the light is raised, and one already above its
        // target is never dimmed.
        const float k = std::max(target[i] / peak - 1.0f, 0.0f);
        if (k > 0.0f)
            r->colours[i] = IrradianceAdd(r->colours[i], IrradianceScale(l, k));
    }
}

// The lights folded into a flat ambient colour of the wanted brightness.
void IrradianceFlatAmbient(const QoIrradianceModifier* m, QoLightingRecord* r) {
    // The sum has to be taken before the lights are cleared, as it reads their colours.
    const QoVec4 x = QoIrradianceWeightedSum(r);
    for (int i = 0; i < 3; ++i)
        r->colours[i] = {};
    QoVec4 y = IrradianceAdd(IrradianceMul(IrradianceMul(x, m->scale), m->term1), m->term2);
    const float p = IrradianceMax4(y);
    // Lifts a dark colour by the same amount in all lanes. At half the threshold half the peak is
    // added; at or above the threshold, nothing.
    y = IrradianceAddAll(y, std::max(1.0f - p / kIrradianceDark, 0.0f) * p);
    const float p2 = IrradianceMax4(y);
    // The mean of the three light targets plus lane 3: targets 0.3, 0.6 and 0.9 with 0.1 give 0.7.
    // If the peak is then 0.35, the factor is 2. The factor is at least 1, so the colour is not
    // dimmed, and a zero peak skips the division.
    const float wanted = (m->term0.x + m->term0.y + m->term0.z) * kIrradianceThird + m->term0.w;
    const float f = std::max(p2 != 0.0f ? wanted / p2 : 0.0f, 1.0f);
    r->colours[3] = IrradianceScale(y, f);
}

}  // namespace

// With the directions of a volume set, three lights of 1 over an ambient of 0.1 give about 1.83.
QoVec4 QoIrradianceWeightedSum(const QoLightingRecord* r) {
    QoVec4 x = r->colours[3];
    for (int i = 0; i < 3; ++i)
        x = IrradianceAdd(x, IrradianceScale(r->colours[i], std::max(r->directions[i].y, 0.0f)));
    return x;
}

int32_t QoIrradianceSample(QoIrradianceSampler* sampler, const QoVec4* point, QoLightingRecord* r,
                           int32_t mode, int32_t skipModifier) {
    // Reset first, so the modifier gets a defined record even when sampling is off or no volume
    // holds the point.
    QoLightingRecordInit(r);
    QoIrradianceModifier* m = sampler->modifier ? sampler->modifier : &sampler->embedded;
    if (sampler->enabled && !sampler->disabled) {
        for (int32_t i = 0; i <= g_irradianceHighest; ++i) {
            const IrradianceVolumeEntry& e = g_irradianceVolumes[i];
            if (!e.enabled || !e.set)
                continue;
            if (QoIrradianceSetSample(e.set, point, &r->colours[0], &r->colours[1], &r->colours[2],
                                      &r->colours[3], &r->directions[0], &r->directions[1],
                                      &r->directions[2])) {
                r->found = 1;
                break;
            }
        }
        if (!r->found)
            QoLightingRecordInit(r);  // the sets wrote their directions
        if (r->found) {
            // Either the modifier or the caller can ask for flat ambient lighting; neither can
            // veto the other.
            if (m->mode == 1 || mode == 1)
                IrradianceFlatAmbient(m, r);
            else
                IrradianceBoost(m, r);
        }
    }
    // Runs whether or not a volume was found. The found flag is read afterwards, so a modifier can
    // change the result.
    if (!skipModifier)
        m->Modify(point, r);
    return r->found;
}

// ---------------------------------------------------------------------------
// The current lighting

constinit float QoLightRecordAmbient[3] = {};

int32_t QoIrradianceGetAmbient(QoIrradianceSampler* sampler, const QoVec4* point, float* colour) {
    QoLightingRecord r;
    const int32_t found = QoIrradianceSample(sampler, point, &r, 1, 0);
    // The colour is optional, for callers that only need the flag. The renderer's lighting is not
    // touched.
    if (colour) {
        colour[0] = r.colours[3].x;
        colour[1] = r.colours[3].y;
        colour[2] = r.colours[3].z;
    }
    return found;
}

int32_t QoIrradianceApplyModifier(QoIrradianceSampler* sampler, const QoVec4* point,
                                  QoLightingRecord* record) {
    QoIrradianceModifier* m = sampler->modifier ? sampler->modifier : &sampler->embedded;
    // A record sampled without skipModifier has already been through Modify and would be modified
    // a second time here. The lighting is set even when the record's found flag is 0.
    m->Modify(point, record);
    QoLightSetFromRecord(record);
    return record->found;
}

int32_t QoLightSetFromRecord(const QoLightingRecord* r) {
    // Only x, y and z go to the renderer; the fourth lanes are dropped.
    float d[3][3], c[3][3];
    for (int i = 0; i < 3; ++i) {
        d[i][0] = r->directions[i].x;
        d[i][1] = r->directions[i].y;
        d[i][2] = r->directions[i].z;
        c[i][0] = r->colours[i].x;
        c[i][1] = r->colours[i].y;
        c[i][2] = r->colours[i].z;
    }
    QoRndrSetDirectionalLights(d[0], c[0], d[1], c[1], d[2], c[2]);
    const float ambient[3] = {r->colours[3].x, r->colours[3].y, r->colours[3].z};
    QoLightSetAmbient(ambient);
    std::memcpy(QoLightRecordAmbient, ambient, sizeof ambient);
    return 1;
}

bool QoIrradianceApplyAt(QoIrradianceSampler* sampler, const QoVec4* point) {
    QoLightingRecord r;
    // When nothing is found the renderer keeps its previous lighting.
    if (!QoIrradianceSample(sampler, point, &r, 0, 0))
        return false;
    QoLightSetFromRecord(&r);
    return true;
}

// ---------------------------------------------------------------------------
// Point lighting

uint32_t QoParticleLightColour(const float* lightPoint, const float* corner,
                               const float* lightScale, const float* colour) {
    // Lights come from the current render state, so the wanted lighting must be set before corners
    // are coloured.
    const QoRndrStateRecord& state = QoRndrStateRec;
    float n[3];
    for (int i = 0; i < 3; ++i)
        n[i] = (corner[i] - lightPoint[i]) * lightScale[i];
    float light[3] = {};
    for (int k = 0; k < 3; ++k) {
        const float* d = state.lightDirections[k];
        // The offset is not normalised, so a corner further from the light point, or a larger
        // scale, is lit more strongly. Corners facing away from a light get nothing from it.
        const float w = std::max(0.0f, d[0] * n[0] + d[1] * n[1] + d[2] * n[2]);
        for (int i = 0; i < 3; ++i)
            light[i] += w * state.lightColours[k][i];
    }
    // Ambient fills only what the lights leave: light 0.6 with ambient 0.5 gives 0.8, and at light
    // 1 ambient adds nothing. Alpha is passed through unlit.
    float lit[3];
    for (int i = 0; i < 3; ++i)
        lit[i] = light[i] + (1.0f - light[i]) * state.ambient[i];
    VuVec c;
    c.Set(lit[0] * colour[0], lit[1] * colour[1], lit[2] * colour[2], colour[3]);
    uint32_t packed = 0;
    QoColourPack(c, &packed);
    return packed;
}

// The default modifier's terms and the renderer's own lights are left as they are.
void QoIrradianceResetForTests() {
    QoIrradianceVolumesClear();
    QoIrradianceGlobalModifier = nullptr;
    std::memset(QoLightRecordAmbient, 0, sizeof QoLightRecordAmbient);
}
