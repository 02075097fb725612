// The light's shadow fields, the split set-ups, the dynamic-light pool with
// its per-view light masks, the per-view cascade tables of a dynamic light,
// and the shadow view's set-up, emptiness test and caster replay.
#include "davade/pc/qoframetime.h"
#include "davade/qo3d/qocamera.h"
#include "davade/qo3d/qod3dapi.h"
#include "davade/qo3d/qodevicelayer.h"
#include "davade/qo3d/qodrawlist.h"
#include "davade/qo3d/qolight.h"
#include "davade/qo3d/qolightint.h"
#include "davade/qo3d/qomtl.h"
#include "davade/qo3d/qoview.h"
#include "davade/qocore/qomem.h"
#include "davade/qomath/qomtx.h"
#include "platform/gfx/types.h"

#include <cfloat>
#include <cstring>

// Lower limit for the first split in SetShadowSplits; SetShadowCascades does not apply it.
constinit float QoShadowSplitMinimum = 0.1f;
constinit float QoRndrDefaultTint[4] = {1.0f, 1.0f, 1.0f, 1.0f};
QoDynamicLight QoDynamicLightPool[kQoDynamicLightSlots];
constinit uint8_t QoDynamicLightInUse[kQoDynamicLightSlots] = {};

namespace {

constexpr int32_t kShadowViewConstTint = 57;
constexpr int32_t kShadowViewConstDepth = 69;
constexpr int32_t kShadowViewCameraDepthKind = 4;

// The words of a view count as computed only while its set flag is 1. QoShadowAddCasterBox fills
// them by position in the view's light list, not by pool index.
struct ShadowViewMasks {
    uint32_t words[kQoViews][kQoDynamicLightSlots];
    uint8_t set[kQoViews];
};
constinit ShadowViewMasks g_shadowViewMasks = {};

int32_t ShadowViewIndex(int32_t view) { return view == -1 ? QoViewCurrentIndex : view; }

bool ShadowViewValid(int32_t view) { return view >= 0 && view < kQoViews; }

// The split table's first range-count entries into "Shadow Range 0" on.
void ShadowViewMirrorRanges(QoDynamicLight* light) {
    // The count comes from the global light settings, not from the number of splits just given, so
    // entries beyond the new splits copy whatever the split table already held.
    const int32_t n = light->GetShadowRangeCount();
    for (int32_t i = 0; i < n; ++i)
        light->shadowRanges[i] = light->cascadeSplits[i];
}

int32_t ShadowViewClampCount(int32_t n) {
    return n < 0 ? 0 : n > kQoLightMaxCascades ? kQoLightMaxCascades : n;
}

// Replays a caster list ended by an end command, then empties it.
void ShadowViewReplay(QoDrawList* list) {
    if (!list)
        return;
    // The run needs the end command as its terminator, so the list is not run when that push
    // fails. It is emptied either way, so its casters do not carry over to a later replay.
    if (list->first && QoDrawListPush(list, 0, kQoCmdKindEnd, nullptr))
        QoDrawListRun(list->first, QoDrawListCurrentTable, 4);
    QoDrawListClear(list);
}

}  // namespace

// ---------------------------------------------------------------------------
// QoLight

int32_t QoLight::GetShadowRangeCount() const {
    // The settings are read on each call, so an index that was in range stops being so once the
    // cascade count is lowered: reads then give 0 and writes are ignored.
    return ShadowViewClampCount(QoLightSettings.cascadeCount);
}

float QoLight::GetShadowRange(int32_t index) const {
    return index >= 0 && index < GetShadowRangeCount() ? shadowRanges[index] : 0.0f;
}

void QoLight::SetShadowRange(int32_t index, float value) {
    if (index >= 0 && index < GetShadowRangeCount())
        shadowRanges[index] = value;
}

void QoLight::SetDynamicCascades(uint8_t on, float a, float b, float c) {
    dynamicCascades = on;
    cascadeValues[0] = a;
    cascadeValues[1] = b;
    cascadeValues[2] = c;
}

// ---------------------------------------------------------------------------
// Split set-ups

void QoDynamicLight::SetShadowCascades(const float* values, int32_t n) {
    shadowMethod = 1;
    stamp = QoFrameCount;
    n = ShadowViewClampCount(n);
    for (int32_t v = 0; v < kQoViews; ++v)
        passCount[v] = n;
    // A null table writes zeros, which the walk below turns into a count of 1 for any n above 0.
    for (int32_t i = 0; i < n; ++i)
        cascadeSplits[i] = values ? values[i] : 0.0f;
    for (int32_t v = 0; v < kQoViews; ++v) {
        int32_t j = 0;
        // Keeps only the leading run of rising, positive splits, counting the first one. For 10,
        // 20, 15, 40 the walk stops at 15 and leaves a count of 2.
        while (j < passCount[v] - 1 && cascadeSplits[j + 1] > 0.0f &&
               cascadeSplits[j] < cascadeSplits[j + 1])
            ++j;
        passCount[v] = passCount[v] > 0 ? j + 1 : 0;
    }
    ShadowViewMirrorRanges(this);
}

void QoDynamicLight::SetShadowSplits(const float* values, int32_t n) {
    shadowMethod = 0;
    stamp = QoFrameCount;
    n = ShadowViewClampCount(n);
    for (int32_t i = 0; i < n; ++i)
        cascadeSplits[i] = values ? values[i] : 0.0f;
    // Raised before the walk so that the second split is compared with the value really stored.
    // For 0, 8, 30 the first becomes 0.1 and the walk counts two steps.
    if (cascadeSplits[0] < QoShadowSplitMinimum)
        cascadeSplits[0] = QoShadowSplitMinimum;
    // Every view starts from the same count, so one walk of the table
    // serves them all (widening an empty set must not lengthen the next
    // view's walk).
    const int32_t c = n > 0 ? n - 1 : 0;
    int32_t j = 0;
    // j + 1 stays inside the table: c is at most four here.
    while (j < c && cascadeSplits[j + 1] > 0.0f && cascadeSplits[j] < cascadeSplits[j + 1])
        ++j;
    // Here the count is the number of rising steps between splits, one less than SetShadowCascades
    // gives for the same rising table: 10, 20, 40 gives 2 here and 3 there.
    for (int32_t v = 0; v < kQoViews; ++v)
        passCount[v] = j;
    // With no rising step the second split is placed 20 past the first, so a lone split of 5 is
    // followed by 25. The pass counts are already stored and stay 0.
    if (j == 0)
        cascadeSplits[1] = cascadeSplits[0] + 20.0f;
    ShadowViewMirrorRanges(this);
}

// ---------------------------------------------------------------------------
// Per-view cascade tables

int32_t QoDynamicLight::GetCascadeCount(int32_t view) const {
    view = ShadowViewIndex(view);
    if (!ShadowViewValid(view))
        return 0;
    // The stored count is clamped to the number of pass entries GetCascade accepts, so a loop up
    // to this result keeps its index in range.
    const int32_t n = passCount[view];
    return n < 0 ? 0 : n > kQoLightMaxPasses ? kQoLightMaxPasses : n;
}

// A view of -1 means the current one. The result can also be null for a valid index when no shadow
// view is stored there, so callers must test it.
QoShadowView* QoDynamicLight::GetCascade(int32_t k, int32_t view) const {
    view = ShadowViewIndex(view);
    if (!ShadowViewValid(view) || k < 0 || k >= kQoLightMaxPasses)
        return nullptr;
    return passes[view][k];
}

QoShadowCasterPass* QoDynamicLight::GetCasterPass(int32_t k, const QoMaterial* material) const {
    QoShadowView* view = GetCascade(k);
    if (!view)
        return nullptr;
    // Slot 1 serves textured materials and slot 0 the rest, including a null material. The slot
    // itself is null when AllocPasses ran out of room.
    return view->passSlots[material && material->inputs.textured ? 1 : 0];
}

QoVec* QoDynamicLight::GetViewRecord(int32_t view) {
    view = ShadowViewIndex(view);
    return ShadowViewValid(view) ? &focus[view] : nullptr;
}

void QoDynamicLight::SetViewWord(int32_t value, int32_t view) {
    view = ShadowViewIndex(view);
    if (ShadowViewValid(view))
        activeInView[view] = value;
}

int32_t QoDynamicLight::GetViewWord(int32_t view) const {
    view = ShadowViewIndex(view);
    return ShadowViewValid(view) ? activeInView[view] : 0;
}

// Takes the matrices of the current camera for the current view, so both must already be selected
// when this is called.
void QoDynamicLight::CaptureViewMatrices() {
    const int32_t v = QoViewCurrentIndex;
    if (!ShadowViewValid(v))
        return;
    viewMtxCopy[v] = QoCameraCurrent->view;
    projMtxCopy[v] = QoCameraCurrent->projScreen;
}

void QoDynamicLight::BeginView() {
    CaptureViewMatrices();
    // Leaves the view without cascades until a split set-up or other code stores a new count; the
    // other views keep theirs.
    if (ShadowViewValid(QoViewCurrentIndex))
        passCount[QoViewCurrentIndex] = 0;
}

int32_t QoDynamicLight::CascadeTouchesSphere(const QoVec* centre, float radius, int32_t k) const {
    const QoShadowView* view = GetCascade(k);
    if (!view || !centre)
        return 0;
    // Folds the two kinds of overlap, results 1 and 2, into a plain 1.
    return QoCapsuleSphereTest(centre, &view->capsuleA, &view->capsuleB, view->capsuleRadius,
                               radius) != 0;
}

// ---------------------------------------------------------------------------
// Maths

QoVec4* QoVec4Min(const QoVec4* u, const QoVec4* v, QoVec4* out) {
    *out = {u->x < v->x ? u->x : v->x, u->y < v->y ? u->y : v->y, u->z < v->z ? u->z : v->z,
            u->w < v->w ? u->w : v->w};
    return out;
}

// All four results are worked out before out is written, so out may be one of the inputs. The same
// holds for QoVec4Min.
QoVec4* QoVec4Max(const QoVec4* u, const QoVec4* v, QoVec4* out) {
    *out = {u->x > v->x ? u->x : v->x, u->y > v->y ? u->y : v->y, u->z > v->z ? u->z : v->z,
            u->w > v->w ? u->w : v->w};
    return out;
}

// Tests a sphere at p with radius r2 against the capsule from a to b with radius r1. Returns 0
// when they are apart, 1 when the distance to the axis is less than the difference of the radii,
// and 2 for other contact. Touching exactly counts as contact.
int32_t QoCapsuleSphereTest(const QoVec* p, const QoVec* a, const QoVec* b, float r1, float r2) {
    using qo_light::Dot;
    using qo_light::Sub;
    const QoVec pb = Sub(*p, *b);
    const QoVec ab = Sub(*a, *b);
    const float ab2 = Dot(ab, ab);
    const float pab = Dot(pb, ab);
    // t is the place of the nearest axis point, 0 at b and 1 at a. When both ends coincide it
    // stays 0, which avoids a division by zero and leaves a sphere against sphere test.
    float t = ab2 > 0.0f ? pab / ab2 : 0.0f;
    t = t < 0.0f ? 0.0f : t > 1.0f ? 1.0f : t;
    // The squared distance to that point, expanded. For a = (10,0,0), b at the origin and p =
    // (4,3,0), t is 0.4 and the sum is 25 + 16 - 32 = 9. Radii 2 and 1.5 then give 2, radii 5 and
    // 1 give 1.
    const float d2 = Dot(pb, pb) + t * t * ab2 - 2.0f * t * pab;
    const float outer = r1 + r2;
    if (d2 > outer * outer)
        return 0;
    const float inner = r1 - r2;
    return inner * inner > d2 ? 1 : 2;
}

// ---------------------------------------------------------------------------
// The pool

QoDynamicLight* FreeDynamicLightRecord() {
    // The lowest free slot is taken, so a slot just released may be handed out again at once. Null
    // means that every slot is in use.
    for (int32_t i = 0; i < kQoDynamicLightSlots; ++i) {
        if (QoDynamicLightInUse[i])
            continue;
        QoDynamicLight* light = &QoDynamicLightPool[i];
        QoLightSetDefaults(light);
        QoDynamicLightReset(light);
        // These values must follow the two resets, which could otherwise overwrite them.
        light->shadowIntensity = 1.0f;
        light->createdFromGScene = 0;
        light->boundsValid = 0;
        QoDynamicLightInUse[i] = 1;
        return light;
    }
    return nullptr;
}

// Compares addresses only and never reads through the pointer, so null or a light outside the pool
// gives -1.
int32_t QoDynamicLightIndex(const QoDynamicLight* light) {
    for (int32_t i = 0; i < kQoDynamicLightSlots; ++i)
        if (light == &QoDynamicLightPool[i])
            return i;
    return -1;
}

int32_t QoDynamicLightSlotCount() { return kQoDynamicLightSlots; }

void QoDynamicLightRelease(QoDynamicLight* light) {
    const int32_t i = QoDynamicLightIndex(light);
    if (i < 0)
        return;
    // The record stays in static storage, so an old pointer remains readable and finds a disabled
    // light with zero intensities, until the slot is taken again.
    QoDynamicLightInUse[i] = 0;
    light->enabled = 0;
    light->shadowKind = 0;
    light->intensity = 0.0f;
    light->ambientIntensity = 0.0f;
    light->specularIntensity = 0.0f;
    light->shadowIntensity = 0.0f;
}

void QoLightMasksSetAll(int32_t on) {
    const int32_t v = QoViewCurrentIndex;
    if (!ShadowViewValid(v))
        return;
    // Marking the view as set makes later QoShadowAddCasterBox calls without a reset answer from
    // these words instead of testing their box.
    g_shadowViewMasks.set[v] = 1;
    for (uint32_t& w : g_shadowViewMasks.words[v])
        w = on ? 0xFFFFFFFFu : 0u;
}

uint8_t QoLightMasksAreSet() {
    const int32_t v = QoViewCurrentIndex;
    return ShadowViewValid(v) ? g_shadowViewMasks.set[v] : 0;
}

uint32_t QoLightMaskWord(int32_t slot) {
    const int32_t v = QoViewCurrentIndex;
    if (!ShadowViewValid(v) || slot < 0 || slot >= kQoDynamicLightSlots)
        return 0;
    return g_shadowViewMasks.words[v][slot];
}

// Points at the live words of the current view, one for each pool slot; later caster calls for
// that view change them in place.
const uint32_t* QoLightMaskWords() {
    const int32_t v = QoViewCurrentIndex;
    return ShadowViewValid(v) ? g_shadowViewMasks.words[v] : nullptr;
}

uint8_t QoShadowAddCasterBox(const QoVec* boxMin, const QoVec* boxMax, int32_t reset) {
    const int32_t v = QoViewCurrentIndex;
    if (!ShadowViewValid(v))
        return 0;
    ShadowViewMasks& m = g_shadowViewMasks;
    if (reset)
        m.set[v] = 0;
    uint8_t result = 0;
    // Once a view is set, the box is ignored and the answer is whether any stored word is
    // non-zero. A caller with a new box must therefore pass reset.
    if (m.set[v]) {
        for (uint32_t w : m.words[v])
            result |= w != 0 ? 1 : 0;
        return result;
    }
    const QoView& view = QoViews[v];
    const int32_t count = QoViewLightCount(&view);
    for (int32_t i = 0; i < kQoDynamicLightSlots; ++i) {
        m.words[v][i] = 0;
        // The word is cleared before this test, so positions past the end of the light list hold 0
        // and not a mask from an earlier box.
        if (i >= count || i >= kQoViewListMax)
            continue;
        // The cast gives null for an entry that is not a dynamic light, and its word stays 0.
        auto* light = dynamic_cast<QoDynamicLight*>(static_cast<QoLight*>(view.lists[0][i]));
        if (!light || !QoLightSettings.shadowsEnabled || QoLightSettings.shadowMethod != 2 ||
            light->shadowKind == 0 || light->shadowKind == 3)
            continue;
        m.words[v][i] = QoShadowLightAddCaster(light, boxMin, boxMax);
        result |= m.words[v][i] != 0 ? 1 : 0;
    }
    m.set[v] = 1;
    return result;
}

void QoDynamicLightPoolResetForTests() {
    for (int32_t i = 0; i < kQoDynamicLightSlots; ++i) {
        QoDynamicLightInUse[i] = 0;
        QoLightSetDefaults(&QoDynamicLightPool[i]);
        QoDynamicLightReset(&QoDynamicLightPool[i]);
    }
    g_shadowViewMasks = {};
    QoShadowSplitMinimum = 0.1f;
    for (float& f : QoRndrDefaultTint)
        f = 1.0f;
}

// ---------------------------------------------------------------------------
// Shadow views

void QoShadowView::Init(int32_t a, int32_t b) {
    words[0] = a;
    words[1] = b;
    further[0] = further[1] = 0;
    camera = nullptr;
    for (int32_t i = 0; i < 2; ++i) {
        // The pointers are dropped without freeing anything, so this must run before AllocPasses,
        // not after it.
        passSlots[i] = nullptr;
        passAux[i] = nullptr;
    }
}

void QoShadowView::AllocPasses(const QoAllocator* allocator) {
    for (int32_t i = 0; i < 2; ++i) {
        // Each allocation is tried only if the one before it succeeded, so a non-null list1 proves
        // that all four blocks exist and a pass is never stored half built.
        void* aux = QoMemArenaAlloc(allocator, 16, 16);
        auto* pass = static_cast<QoShadowCasterPass*>(
            aux ? QoMemArenaAlloc(allocator, sizeof(QoShadowCasterPass), 16) : nullptr);
        auto* list0 = static_cast<QoDrawList*>(
            pass ? QoMemArenaAlloc(allocator, sizeof(QoDrawList), 4) : nullptr);
        auto* list1 = static_cast<QoDrawList*>(
            list0 ? QoMemArenaAlloc(allocator, sizeof(QoDrawList), 4) : nullptr);
        if (!list1)
            break;  // no room: this slot and the ones after it stay empty
        std::memset(aux, 0, 16);
        *list0 = QoDrawList{};
        *list1 = QoDrawList{};
        *pass = QoShadowCasterPass{aux, {list0, list1}};
        passSlots[i] = pass;
        passAux[i] = aux;
    }
    // The bounds start inside out, so the first point merged by minimum and maximum replaces them:
    // the smaller of FLT_MAX and 5 is 5. This happens even when the allocations ran short.
    boundsMin = QoVec4{FLT_MAX, FLT_MAX, FLT_MAX, FLT_MAX};
    boundsMax = QoVec4{-FLT_MAX, -FLT_MAX, -FLT_MAX, -FLT_MAX};
}

bool QoShadowView::IsEmpty() const {
    if (camera) {
        // The rectangle holds the low x and y, then the high x and y. It counts as empty when it
        // lies wholly outside the -1 to 1 square or has no area, as with low and high x both 0.2,
        // even if casters are queued.
        const float* r = casterRect;
        if (r[0] > 1.0f || r[1] > 1.0f || r[2] < -1.0f || r[3] < -1.0f || r[2] <= r[0] ||
            r[3] <= r[1])
            return true;
    }
    for (const QoShadowCasterPass* pass : passSlots)
        if (pass && ((pass->lists[0] && pass->lists[0]->count) ||
                     (pass->lists[1] && pass->lists[1]->count)))
            return false;
    return true;
}

bool QoShadowView::DrawCasters() {
    // Returns before any device state changes. Lists skipped because of the rectangle are not
    // emptied here.
    if (IsEmpty())
        return false;
    QoMtx identity;
    QoMtxSetIdentity(&identity);
    QoRndrSetViewProj(&viewProj, &identity);
    if (camera && camera->kind == kShadowViewCameraDepthKind) {
        const float depth[4] = {camera->depthScale, 1.0f, 1.0f, camera->depthOffset};
        QoShaderSetConstant(kShadowViewConstDepth, depth);
    }
    QoRndrStateCacheReset();
    for (int32_t i = 0; i < 16; ++i)
        QoRndrSamplerDescs[i] = QoSamplerDesc{0xFFFFFFFFu, 0xFFFFFFFFu};
    // ShadowViewReplay runs its lists with the current table, so both replays must sit between
    // this call and the one that selects table 0 again.
    QoDrawListSelectTable(1);
    namespace gfx = plat::gfx;
    for (QoShadowCasterPass* pass : passSlots) {
        if (!pass)
            continue;
        // Depth states and tint are set again for each pass, so the second does not depend on what
        // the first one's commands left behind.
        QoD3DSetRenderState(gfx::rs::kZEnable, 1);
        QoD3DSetRenderState(gfx::rs::kZWriteEnable, 1);
        QoD3DSetRenderState(gfx::rs::kZFunc, gfx::kCmpLessEqual);
        QoShaderSetConstant(kShadowViewConstTint, QoRndrDefaultTint);
        ShadowViewReplay(pass->lists[0]);
        ShadowViewReplay(pass->lists[1]);
    }
    QoDrawListSelectTable(0);
    return true;
}
