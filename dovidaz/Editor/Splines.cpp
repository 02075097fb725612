// Splines: point blocks, the shape built from knots, queries along the
// points, and the spline helper's scene splines and lookups.
#include "davade/pc/qoreport.h"
#include "davade/qo3d/qoscene.h"
#include "davade/qocore/qostr.h"
#include "dovidaz/Editor/EditorHelpers.h"
#include "dovidaz/Editor/LevelEditor.h"
#include "dovidaz/Editor/Placeable.h"
#include "dovidaz/Framework/ObjectEvents.h"
#include "dovidaz/Maths/vuspline.h"
#include "dovidaz/Serialise/EdClassRegistry.h"

namespace {

QoVec Splines_vec(const float v[4]) { return QoVec{v[0], v[1], v[2]}; }

// The baked table when its count fits its points, else null (reported).
const QoSceneSpline* Splines_baked(const QoSceneSpline* table) {
    // A spline without a table is an ordinary case and is not reported.
    if (!table)
        return nullptr;
    // The whole table is refused, not cut to its capacity: GetPoint checks an index against
    // pointCount only and would otherwise read past the array.
    if (!table->points || table->pointCount > table->pointCapacity) {
        QO_WARNING("splines: the baked spline \"%s\" claims %d points but holds %d",
                   table->name ? table->name : "", int(table->pointCount),
                   int(table->pointCapacity));
        return nullptr;
    }
    return table;
}

float Splines_distSq(const QoVec& a, const QoVec& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

// The squared distance from the point to the segment a-b.
float Splines_segmentDistSq(const QoVec& p, const QoVec& a, const QoVec& b) {
    const QoVec ab{b.x - a.x, b.y - a.y, b.z - a.z};
    const float len = ab.x * ab.x + ab.y * ab.y + ab.z * ab.z;
    // A segment of zero length gives t = 0, so the distance is that to a.
    float t =
        len > 0.0f ? ((p.x - a.x) * ab.x + (p.y - a.y) * ab.y + (p.z - a.z) * ab.z) / len : 0.0f;
    // Clamping keeps the nearest spot on the segment. For a = (0,0,0), b = (10,0,0) and p =
    // (12,0,5), t is 1.2, becomes 1, and the result is 4 + 25 = 29.
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    return Splines_distSq(p, QoVec{a.x + ab.x * t, a.y + ab.y * t, a.z + ab.z * t});
}

}  // namespace

// ---------------------------------------------------------------------------
// SplinePointBlock

SplinePointBlock::SplinePointBlock(int32_t pointCapacity) {
    // When there is no pool, no positive capacity or no memory, neither member is assigned. The
    // constructor cannot report that, so AddPoint tests points afterwards.
    MemoryManager* pool = g_frameworkPool;
    const int32_t bytes = pointCapacity * int32_t(sizeof(VuVec));
    void* block = pool && pointCapacity > 0 ? pool->AllocMem(bytes < 8 ? 8 : bytes, 16) : nullptr;
    if (block) {
        points = static_cast<VuVec*>(block);
        capacity = pointCapacity;
    }
}

SplinePointBlock::~SplinePointBlock() {
    if (points && g_frameworkPool) {
        // The size must be worked out just as in the constructor, with the same minimum of 8,
        // since the pool is told how many bytes it gets back.
        const int32_t bytes = capacity * int32_t(sizeof(VuVec));
        g_frameworkPool->FreeMem(points, bytes < 8 ? 8 : bytes, false);
    }
}

// ---------------------------------------------------------------------------
// SplineObject

SplineObject::~SplineObject() {
    // Blocks and knots belong to the spline and are unlinked before they are deleted. The baked
    // table is not freed here: it belongs to the scene.
    while (SplinePointBlock* block = blocks.Head()) {
        blocks.Remove(block);
        delete block;
    }
    while (SplineKnot* knot = knots.Head()) {
        knots.Remove(knot);
        delete knot;
    }
}

void SplineObject::GetPosition(VuVec* out) {
    out->Set(matrix.m[3][0], matrix.m[3][1], matrix.m[3][2], 1.0f);
}

void SplineObject::SetPosition(float x, float y, float z) {
    matrix.m[3][0] = x;
    matrix.m[3][1] = y;
    matrix.m[3][2] = z;
    matrix.m[3][3] = 1.0f;
}

// A baked table takes the place of the blocks altogether. If the table is refused the count is 0,
// even when blocks hold points.
int32_t SplineObject::GetPointCount() const {
    if (baked)
        return Splines_baked(baked) ? baked->pointCount : 0;
    int32_t n = 0;
    for (const SplinePointBlock* b = blocks.Head(); b; b = b->Next())
        n += b->count;
    return n;
}

bool SplineObject::GetPoint(int32_t i, VuVec* out) const {
    if (i < 0)
        return false;
    if (baked) {
        const QoSceneSpline* table = Splines_baked(baked);
        if (!table || i >= table->pointCount)
            return false;
        // Baked points are packed triples: point 2 starts at float 6.
        const float* p = table->points + 3 * i;
        out->Set(p[0], p[1], p[2], 1.0f);
        return true;
    }
    for (const SplinePointBlock* b = blocks.Head(); b; b = b->Next()) {
        if (i < b->count) {
            *out = b->points[i];
            return true;
        }
        // The index becomes relative to the next block. With blocks of 3 and 5 points, index 4
        // ends as entry 1 of the second.
        i -= b->count;
    }
    return false;
}

// Adds up straight distances between neighbouring points, so fewer than two points give 0. No edge
// from the last point back to the first is added, not even when closed is set.
float SplineObject::Length() const {
    const int32_t n = GetPointCount();
    float total = 0.0f;
    VuVec a, b;
    for (int32_t i = 0; i + 1 < n && GetPoint(i, &a) && GetPoint(i + 1, &b); ++i)
        total += VuVecDistance(a, b);
    return total;
}

// Writes the matrix moved to the given fraction of the length into follow. For points at x 0, 10
// and 20 and fraction 0.75, 15 units are wanted: the first segment uses up 10, and t = 5 / 10 in
// the second gives x 15. Without points, follow is just the matrix.
void SplineObject::PlaceAlong(float fraction) {
    const int32_t n = GetPointCount();
    follow = matrix;
    VuVec a, b;
    if (n <= 0 || !GetPoint(0, &a))
        return;
    const float wanted = fraction * Length();
    float run = 0.0f;
    QoVec at{a.x, a.y, a.z};
    for (int32_t i = 0; i + 1 < n && GetPoint(i, &a) && GetPoint(i + 1, &b); ++i) {
        const float segment = VuVecDistance(a, b);
        // Presetting the segment's end makes a fraction above 1 stop at the last point. A negative
        // fraction is not clamped and runs back beyond the first.
        at = QoVec{b.x, b.y, b.z};
        if (run + segment >= wanted) {
            // Dividing by at least 1 keeps two equal points from causing a division by zero.
            const float t = (wanted - run) / (segment < 1.0f ? 1.0f : segment);
            at = QoVec{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
            break;
        }
        run += segment;
    }
    // The point is added to the matrix's own translation and does not replace it.
    follow.m[3][0] += at.x;
    follow.m[3][1] += at.y;
    follow.m[3][2] += at.z;
}

bool SplineObject::GetKnotPos(int32_t i, VuVec* out) const {
    const SplineKnot* k = knots.Head();
    for (; k && i > 0; --i)
        k = k->Next();
    // A negative index skips the loop with k still at the head, so it has to be refused here.
    if (!k || i < 0)
        return false;
    out->Set(k->pos[0], k->pos[1], k->pos[2], k->pos[3]);
    return true;
}

// Even-odd test in the XZ plane, ignoring height: each edge that passes the point's x at the same
// or a greater z flips the answer.
bool SplineObject::ContainsXZ(const QoVec& point) const {
    const int32_t n = GetPointCount();
    // A closed spline is taken to repeat its first point at the end, so 5 points make 4 edges. An
    // open one gets an extra edge from its last point back to point 0.
    const int32_t segments = closed ? n - 1 : n;
    bool inside = false;
    VuVec a, b;
    for (int32_t i = 0; i < segments; ++i) {
        if (!GetPoint(i, &a) || !GetPoint(i + 1 < n ? i + 1 : 0, &b))
            break;
        // One end of the range is left out, so a corner shared by two edges is not counted twice.
        // An edge with equal x at both ends never spans, which also keeps the division below from
        // being by zero.
        const bool spans = (a.x <= point.x && point.x < b.x) || (b.x <= point.x && point.x < a.x);
        if (!spans)
            continue;
        const float zAt = a.z + (b.z - a.z) * (point.x - a.x) / (b.x - a.x);
        if (point.z <= zAt)
            inside = !inside;
    }
    return inside;
}

// Blocks of the ordinary capacity are deleted; blocks of another size are only emptied, and
// AddPoint fills them again. A baked table is not affected.
void SplineObject::ResetPoints() {
    SplinePointBlock* b = blocks.Head();
    while (b) {
        // Read before the block may be deleted.
        SplinePointBlock* next = b->Next();
        if (b->capacity == SplinePointBlock::kOrdinaryCapacity) {
            blocks.Remove(b);
            delete b;
        } else {
            b->count = 0;
        }
        b = next;
    }
}

bool SplineObject::AddPoint(float x, float y, float z) {
    SplinePointBlock* b = blocks.Head();
    // Filling the first block with room, and adding new ones at the end, keeps points in the order
    // GetPoint counts them.
    while (b && b->count >= b->capacity)
        b = b->Next();
    if (!b) {
        b = new SplinePointBlock(SplinePointBlock::kOrdinaryCapacity);
        if (!b)
            return false;
        if (!b->points) {
            delete b;
            return false;
        }
        blocks.InsertAfter(b, nullptr);
    }
    b->points[b->count++].Set(x, y, z, 1.0f);
    return true;
}

// Sets both handles of each knot from its neighbours: a tenth of the way from the previous to the
// next knot, ahead for out and behind for in. With neighbours at x 0 and 20 and the knot at 10,
// out is 12 and in is 8. A missing neighbour is replaced by the knot itself, so a lone knot gets
// no tangent.
void SplineObject::AutoTangents() {
    for (SplineKnot* k = knots.Head(); k; k = k->Next()) {
        const SplineKnot* prev = k->Prev();
        const SplineKnot* next = k->Next();
        const float* from = prev ? prev->pos : k->pos;
        const float* to = next ? next->pos : k->pos;
        float t[3] = {};
        if (prev || next)
            for (int c = 0; c < 3; ++c)
                t[c] = 0.1f * (to[c] - from[c]);
        for (int c = 0; c < 3; ++c) {
            // Handles are absolute positions, not offsets from the knot. Rebuild passes them on as
            // such.
            k->out[c] = k->pos[c] + t[c];
            k->in[c] = k->pos[c] - t[c];
        }
        if (drop) {
            k->out[1] -= kDrop;
            k->in[1] -= kDrop;
        }
    }
}

// Every point Rebuild makes goes through here, so height and drop apply to the points alone and
// the knots keep their positions.
void SplineObject::AddKnotPoint(const float pos[4]) {
    AddPoint(pos[0], pos[1] - (drop ? kDrop : 0.0f) + height, pos[2]);
}

void SplineObject::Rebuild() {
    // With this attribute the existing points are kept and only the centre is worked out again.
    if (!(attributes & kPlaceableAttrSceneShape)) {
        ResetPoints();
        // A step this small uses the knots themselves as points. It also protects the loop below,
        // which would not end with a step of zero or less.
        if (step < kMinStep) {
            for (const SplineKnot* k = knots.Head(); k; k = k->Next())
                AddKnotPoint(k->pos);
            if (closed && knots.Head())
                AddKnotPoint(knots.Head()->pos);
        } else {
            // Distance left over at a knot is carried into the next segment, so spacing stays even
            // across knots. With step 3 and a first segment of length 10, points fall at 0, 3, 6
            // and 9, d ends at 12, and the next segment starts at 2.
            float carry = 0.0f;
            auto segment = [&](const SplineKnot* a, const SplineKnot* b) {
                const QoVec p0 = Splines_vec(a->pos), c0 = Splines_vec(a->out);
                const QoVec c1 = Splines_vec(b->in), p1 = Splines_vec(b->pos);
                // Note the argument order: each end point comes before its own handle.
                const float length = Spline_SegmentLength(&p0, &c0, &p1, &c1);
                float d = carry;
                for (; d < length; d += step) {
                    VuVec at;
                    Spline_PointAtDistance(&at, &p0, &c0, &p1, &c1, d);
                    const float point[4] = {at.x, at.y, at.z, 1.0f};
                    AddKnotPoint(point);
                }
                carry = d - length;
            };
            for (const SplineKnot* k = knots.Head(); k && k->Next(); k = k->Next())
                segment(k, k->Next());
            // The closing segment needs two different knots; a single one would be joined to
            // itself.
            if (closed && knots.GetCount() > 1)
                segment(knots.Tail(), knots.Head());
        }
    }
    const int32_t n = GetPointCount();
    if (n <= 0)
        return;
    // Summed in double so that many large coordinates do not lose precision before the division.
    double sum[3] = {};
    VuVec p;
    for (int32_t i = 0; i < n && GetPoint(i, &p); ++i) {
        sum[0] += p.x;
        sum[1] += p.y;
        sum[2] += p.z;
    }
    // The spline's position becomes the mean of its points. With no points it stays where it was.
    SetPosition(float(sum[0] / n), float(sum[1] / n), float(sum[2] / n));
}

// Copies knots and settings and builds the points anew; blocks and a baked table are not copied.
// The attribute word is ignored, and null args keep the scene of the source.
SplineObject* SplineObject::Duplicate(ObjectCreateArgs* args, uint32_t) {
    auto* copy = new SplineObject();
    if (!copy)
        return nullptr;
    copy->classNumber = classNumber;
    copy->SetSceneIndex(args ? args->sceneSlot : GetSceneIndex());
    // The no-name marker is turned back into null so that it is not stored as a real name.
    copy->SetName(GetName() == kPlaceableNoName ? nullptr : GetName());
    for (const SplineKnot* k = knots.Head(); k; k = k->Next()) {
        auto* knot = new SplineKnot();
        if (!knot)
            break;
        for (int c = 0; c < 4; ++c) {
            knot->pos[c] = k->pos[c];
            knot->in[c] = k->in[c];
            knot->out[c] = k->out[c];
        }
        knot->spline = copy;
        copy->knots.InsertAfter(knot, nullptr);
    }
    // These must be set before Rebuild, which reads all four.
    copy->step = step;
    copy->height = height;
    copy->drop = drop;
    copy->closed = closed;
    copy->Rebuild();
    return copy;
}

// Puts the knot where it bends the path least: into the nearest segment, or at an end. A knot
// already in this spline is unlinked first and so not measured against itself; one held by another
// spline must be unlinked by the caller.
void SplineObject::InsertKnotNearest(SplineKnot* knot) {
    if (!knot)
        return;
    if (knots.Contains(knot))
        knots.Remove(knot);
    knot->spline = this;
    const QoVec at = Splines_vec(knot->pos);
    SplineKnot* nearest = nullptr;
    float best = 0.0f;
    for (SplineKnot* k = knots.Head(); k && k->Next(); k = k->Next()) {
        const float d = Splines_segmentDistSq(at, Splines_vec(k->pos), Splines_vec(k->Next()->pos));
        if (!nearest || d < best) {
            nearest = k;
            best = d;
        }
    }
    // Fewer than two knots leave no segment, so the knot goes last. Otherwise an end is chosen
    // when no segment comes nearer than that end knot. With knots at x 0 and 10, a new one at 14
    // has best 16, equal to its distance to the tail, and is appended; one at 4 has best 0 and
    // goes between.
    if (!nearest) {
        knots.InsertAfter(knot, nullptr);
    } else if (Splines_distSq(at, Splines_vec(knots.Tail()->pos)) <= best) {
        knots.InsertAfter(knot, nullptr);
    } else if (Splines_distSq(at, Splines_vec(knots.Head()->pos)) <= best) {
        knots.InsertBefore(knot, nullptr);
    } else {
        knots.InsertAfter(knot, nearest);
    }
    int32_t place = 0;
    for (SplineKnot* k = knots.Head(); k; k = k->Next())
        k->place = place++;
}

// Unlinks every knot and links it again in the same order. Only the list links are renewed; place
// is left alone.
void SplineObject::RelinkKnots() {
    CSListHeader<SplineKnot> kept;
    while (SplineKnot* k = knots.Head()) {
        knots.Remove(k);
        kept.InsertAfter(k, nullptr);
    }
    while (SplineKnot* k = kept.Head()) {
        kept.Remove(k);
        knots.InsertAfter(k, nullptr);
    }
}

// Brings knots of equal place together, then numbers them from 0. Groups follow the order in which
// they first appear, not their numeric value: places 2, 0, 2, 1 become the order 2, 2, 0, 1,
// numbered 0 to 3.
void SplineObject::RenumberKnots() {
    CSListHeader<SplineKnot> sorted;
    while (SplineKnot* first = knots.Head()) {
        const int32_t place = first->place;
        SplineKnot* k = first;
        while (k) {
            // Taken before the knot moves to the other list, where its link would lead elsewhere.
            SplineKnot* next = k->Next();
            if (k->place == place) {
                knots.Remove(k);
                sorted.InsertAfter(k, nullptr);
            }
            k = next;
        }
    }
    int32_t place = 0;
    while (SplineKnot* k = sorted.Head()) {
        sorted.Remove(k);
        k->place = place++;
        knots.InsertAfter(k, nullptr);
    }
}

// ---------------------------------------------------------------------------
// SplineHelper

void SplineHelper::OnSceneAdded(int32_t slot) {
    QoScene* scene = g_levelEditor.GetSceneRecord(slot);
    // Nothing is made while building is set or when the slot has no scene.
    if (building || !scene)
        return;
    for (int32_t k = 0; k < scene->splineCount && scene->splines; ++k) {
        const QoSceneSpline* table = Splines_baked(&scene->splines[k]);
        if (!table)
            continue;
        ObjectCreateArgs args{1, slot, nullptr};
        auto* spline = static_cast<SplineObject*>(static_cast<PlaceableBase*>(
            g_edClassRegistry.CreateObject(this, nullptr, 0, 0, 6, nullptr, &args)));
        if (!spline)
            continue;
        spline->SetSceneIndex(slot);
        spline->SetName(table->name);
        spline->attributes = kPlaceableAttrSceneMade;
        // Only the pointer is kept, so the spline must be gone before the scene's tables are.
        spline->baked = table;
        const int32_t n = table->pointCount;
        if (n > 0) {
            const float* first = table->points;
            const float* last = table->points + 3 * (n - 1);
            // Both sides are squared distances. A table with one point compares that point with
            // itself.
            if (Splines_distSq(QoVec{first[0], first[1], first[2]},
                               QoVec{last[0], last[1], last[2]}) < SplineObject::kClosedEnds)
                spline->closed = 1;
        }
        // Sent last, so that listeners see the name, table and closed flag already set.
        FrameworkSendObjectCreated(static_cast<PlaceableBase*>(spline), classInfo, nullptr, nullptr,
                                   0, 0, 4, &args);
    }
}

void SplineHelper::OnSceneRemoved(int32_t slot) {
    // Splines outside any scene may carry index -1 and would all match.
    if (slot == -1)
        return;
    SplineObject* s = splines.Head();
    while (s) {
        // Read first, because s may be deleted in this pass.
        SplineObject* next = s->Next();
        if (s->GetSceneIndex() == slot) {
            ObjectCreateArgs args{1, slot, nullptr};
            if (s->knots.GetCount() > 0) {
                // The last knot's deletion takes the spline with it.
                while (SplineKnot* knot = s->knots.Head()) {
                    // Must be found out before the deletion: once the last knot is gone, s can no
                    // longer be asked for its knots, hence the break.
                    const bool last = s->knots.GetCount() == 1;
                    FrameworkSendObjectDeleted(static_cast<PlaceableBase*>(knot),
                                               g_knotHelper.classInfo,
                                               static_cast<PlaceableBase*>(s), 0, 0, &args);
                    g_knotHelper.DeleteObject(static_cast<PlaceableBase*>(knot), 0, nullptr, &args);
                    if (last)
                        break;
                }
            } else {
                FrameworkSendObjectDeleted(static_cast<PlaceableBase*>(s), classInfo, nullptr, 0, 0,
                                           &args);
                DeleteObject(static_cast<PlaceableBase*>(s), 0, nullptr, &args);
            }
        }
        s = next;
    }
}

// Compares without regard to case. Among splines of the same name the first in the list is
// returned.
SplineObject* SplineHelper::FindSpline(const char* splineName) {
    if (!splineName)
        return nullptr;
    for (SplineObject* s = splines.Head(); s; s = s->Next()) {
        const char* text = s->GetName();
        if (text && QoStrICmp(text, splineName) == 0)
            return s;
    }
    return nullptr;
}

// Collects splines whose name contains the text, in list order, and stops at max. Entries of out
// beyond the returned count are not written.
int32_t SplineHelper::FindSplines(const char* text, SplineObject** out, int32_t max) {
    if (!text || !out)
        return 0;
    int32_t n = 0;
    for (SplineObject* s = splines.Head(); s && n < max; s = s->Next()) {
        const char* name = s->GetName();
        if (name && QoStrIStr(name, text))
            out[n++] = s;
    }
    return n;
}
