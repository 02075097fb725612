/*
 * Solves constraint rows between pairs of bodies by projected Gauss-Seidel sweeps. Rows are taken
 * from a fixed pool block and filled by the setters; Prepare then derives each row's responses,
 * effective mass and target, and Solve sweeps over them. The rows meet only in the force and
 * torque of their bodies, which serve as running sums of impulse times response, so the order of
 * updates that share a body decides the result. Solve first tries a reordered schedule that keeps
 * this order and otherwise runs plain sweeps, with the cloth parts after the rows in each.
 */
#include "physics/dynamics/pholmsolver.h"

#include "physics/dynamics/rigidbody.h"
#include "physics/pholmpool.h"

#include <xmmintrin.h>

#include <cmath>

// The aligned loads and stores need each row of the array on a 16-byte boundary, which a size that
// is no multiple of 16 would break from the second row on.
static_assert(sizeof(PholmSolverRow) % 16 == 0);
static_assert(offsetof(PholmSolverRow, aLinearResponse) == 64);
static_assert(offsetof(PholmSolverRow, target) == 128);

namespace {

inline uint32_t pholmsolverRowsClass(int32_t capacity) {
    return PholmPoolClassOf(size_t(capacity) * sizeof(PholmSolverRow));
}

inline void pholmsolverStore3(float* out, float x, float y, float z) {
    out[0] = x;
    out[1] = y;
    out[2] = z;
}

// The x + y + z of a sum of products (lane 3 ignored).
inline float pholmsolverSum3(__m128 p) {
    const __m128 y = _mm_shuffle_ps(p, p, _MM_SHUFFLE(1, 1, 1, 1));
    const __m128 z = _mm_shuffle_ps(p, p, _MM_SHUFFLE(2, 2, 2, 2));
    return _mm_cvtss_f32(_mm_add_ss(_mm_add_ss(p, y), z));
}

// The first three lanes of a row field (the fourth holds another field).
inline __m128 pholmsolverLoad3(const float* f) {
    // Without the mask the bits of the neighbouring field would be multiplied into the responses,
    // which are stored with all four lanes and later added to the bodies.
    return _mm_and_ps(_mm_load_ps(f), QoSimdVec::MaskXYZ.v);
}

// A row vector of three lanes times a 3x3 matrix of rows.
inline __m128 pholmsolverMulRow(__m128 v, const PholmMatrix33& w) {
    const __m128 x = _mm_shuffle_ps(v, v, _MM_SHUFFLE(0, 0, 0, 0));
    const __m128 y = _mm_shuffle_ps(v, v, _MM_SHUFFLE(1, 1, 1, 1));
    const __m128 z = _mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 2, 2, 2));
    const __m128 r0 = _mm_and_ps(_mm_load_ps(&w.row[0].x), QoSimdVec::MaskXYZ.v);
    const __m128 r1 = _mm_and_ps(_mm_load_ps(&w.row[1].x), QoSimdVec::MaskXYZ.v);
    const __m128 r2 = _mm_and_ps(_mm_load_ps(&w.row[2].x), QoSimdVec::MaskXYZ.v);
    return _mm_add_ps(_mm_add_ps(_mm_mul_ps(x, r0), _mm_mul_ps(y, r1)), _mm_mul_ps(z, r2));
}

// One body's side of a row at preparation: its responses, its part of K
// and the warm start. False when the body has no world inverse inertia
// (it is not being solved and so does not move).
inline bool pholmsolverPrepareSide(PholmDynamics* d, const float* linear, const float* angular,
                                   float* linearResponse, float* angularResponse, float impulse,
                                   float* k) {
    // The responses stay unwritten in this case, so the caller has to drop the body from the row
    // before any sweep reads them.
    if (!d->worldInverseInertia)
        return false;
    const __m128 lin = pholmsolverLoad3(linear);
    const __m128 ang = pholmsolverLoad3(angular);
    // A response is the change of the body's sums per unit of impulse, and K adds up J times
    // response. A unit direction with no lever arm and inverse mass 0.5 adds 0.5, so two such
    // bodies give K = 1.
    const __m128 linResp = _mm_mul_ps(lin, _mm_set1_ps(d->inverseMass));
    const __m128 angResp = pholmsolverMulRow(ang, *d->worldInverseInertia);
    _mm_store_ps(linearResponse, linResp);
    _mm_store_ps(angularResponse, angResp);
    *k += pholmsolverSum3(_mm_add_ps(_mm_mul_ps(lin, linResp), _mm_mul_ps(ang, angResp)));
    // The warm start puts the row's starting impulse into the sums. Later updates add only
    // differences, so without this step the sums would not match the impulses.
    const __m128 j = _mm_set1_ps(impulse);
    _mm_store_ps(&d->force.x, _mm_add_ps(_mm_load_ps(&d->force.x), _mm_mul_ps(j, linResp)));
    _mm_store_ps(&d->torque.x, _mm_add_ps(_mm_load_ps(&d->torque.x), _mm_mul_ps(j, angResp)));
    return true;
}

// The wave scratch: the row updates of this many sweeps over a full row
// store (the waves and the row indices fit in 16 bits).
constexpr int32_t kPholmsolverWaveSweeps = 8;
constexpr int32_t kPholmsolverMostWaveUpdates = 65535;

template <class T>
T* pholmsolverScratch(int32_t n) {
    return static_cast<T*>(PholmPool_Alloc(PholmPoolClassOf(size_t(n) * sizeof(T))));
}

template <class T>
void pholmsolverFreeScratch(T* items, int32_t n) {
    if (items)
        PholmPool_Free(items, PholmPoolClassOf(size_t(n) * sizeof(T)));
}

// One projected Gauss-Seidel update of a row.
inline void pholmsolverIterate(PholmSolverRow& r) {
    PholmDynamics* a = r.bodyA;
    PholmDynamics* b = r.bodyB;
    __m128 sum = _mm_setzero_ps();
    if (a) {
        sum = _mm_add_ps(_mm_mul_ps(_mm_load_ps(r.aLinear), _mm_load_ps(&a->force.x)),
                         _mm_mul_ps(_mm_load_ps(r.aAngular), _mm_load_ps(&a->torque.x)));
    }
    if (b) {
        sum = _mm_add_ps(sum, _mm_mul_ps(_mm_load_ps(r.bLinear), _mm_load_ps(&b->force.x)));
        sum = _mm_add_ps(sum, _mm_mul_ps(_mm_load_ps(r.bAngular), _mm_load_ps(&b->torque.x)));
    }
    const float jd = pholmsolverSum3(sum);
    const float delta = (r.target - jd) * r.inverseEffectiveMass;
    if (r.partner) {
        // The friction bounds follow the partner's impulse of this moment, replacing any set by
        // SetLimits: an impulse of 20 with coefficient 0.5 gives -10 to 10.
        r.upper = std::fabs(r.partner->impulse * r.frictionCoefficient);
        r.lower = -r.upper;
    }
    const float old = r.impulse;
    float next = old + delta;
    // The total impulse is clamped, not the change, so a later sweep can take back what an earlier
    // one gave. With old 3, delta -5 and lower 0, next is 0 and the bodies receive -3. The lower
    // bound is tested last and wins if the two cross.
    if (next > r.upper)
        next = r.upper;
    if (next < r.lower)
        next = r.lower;
    const __m128 d = _mm_set1_ps(next - old);
    if (a) {
        _mm_store_ps(&a->force.x, _mm_add_ps(_mm_load_ps(&a->force.x),
                                             _mm_mul_ps(d, _mm_load_ps(r.aLinearResponse))));
        _mm_store_ps(&a->torque.x, _mm_add_ps(_mm_load_ps(&a->torque.x),
                                              _mm_mul_ps(d, _mm_load_ps(r.aAngularResponse))));
    }
    if (b) {
        _mm_store_ps(&b->force.x, _mm_add_ps(_mm_load_ps(&b->force.x),
                                             _mm_mul_ps(d, _mm_load_ps(r.bLinearResponse))));
        _mm_store_ps(&b->torque.x, _mm_add_ps(_mm_load_ps(&b->torque.x),
                                              _mm_mul_ps(d, _mm_load_ps(r.bAngularResponse))));
    }
    r.impulse = next;
}

// The update of pholmsolverIterate without branches: a missing body reads
// as the zero record and takes its (zero) changes in the sink, which nothing
// reads, so that rows against fixed bodies do not wait on one another; a row
// without a partner keeps its own bounds. The sums and products are those of
// pholmsolverIterate, so the impulses come out bit for bit the same.
inline void pholmsolverIterateWave(PholmSolverRow& r, const PholmDynamics* zero,
                                   PholmDynamics* sink) {
    const PholmDynamics* a = r.bodyA ? r.bodyA : zero;
    const PholmDynamics* b = r.bodyB ? r.bodyB : zero;
    PholmDynamics* aOut = r.bodyA ? r.bodyA : sink;
    PholmDynamics* bOut = r.bodyB ? r.bodyB : sink;
    // Both bodies are read before either is written, so the two must differ, or the second store
    // would wipe out the first. SolveInWaves turns away rows with equal bodies.
    const __m128 aForce = _mm_load_ps(&a->force.x);
    const __m128 aTorque = _mm_load_ps(&a->torque.x);
    const __m128 bForce = _mm_load_ps(&b->force.x);
    const __m128 bTorque = _mm_load_ps(&b->torque.x);
    __m128 sum = _mm_add_ps(_mm_mul_ps(_mm_load_ps(r.aLinear), aForce),
                            _mm_mul_ps(_mm_load_ps(r.aAngular), aTorque));
    sum = _mm_add_ps(sum, _mm_mul_ps(_mm_load_ps(r.bLinear), bForce));
    sum = _mm_add_ps(sum, _mm_mul_ps(_mm_load_ps(r.bAngular), bTorque));
    const float jd = pholmsolverSum3(sum);
    const float delta = (r.target - jd) * r.inverseEffectiveMass;
    const PholmSolverRow* p = r.partner ? r.partner : &r;
    const float bound = std::fabs(p->impulse * r.frictionCoefficient);
    const float upper = r.partner ? bound : r.upper;
    const float lower = r.partner ? -bound : r.lower;
    r.upper = upper;
    r.lower = lower;
    const float old = r.impulse;
    float next = old + delta;
    next = next > upper ? upper : next;
    next = next < lower ? lower : next;
    const __m128 d = _mm_set1_ps(next - old);
    _mm_store_ps(&aOut->force.x, _mm_add_ps(aForce, _mm_mul_ps(d, _mm_load_ps(r.aLinearResponse))));
    _mm_store_ps(&aOut->torque.x,
                 _mm_add_ps(aTorque, _mm_mul_ps(d, _mm_load_ps(r.aAngularResponse))));
    _mm_store_ps(&bOut->force.x, _mm_add_ps(bForce, _mm_mul_ps(d, _mm_load_ps(r.bLinearResponse))));
    _mm_store_ps(&bOut->torque.x,
                 _mm_add_ps(bTorque, _mm_mul_ps(d, _mm_load_ps(r.bAngularResponse))));
    r.impulse = next;
}

// Preparation writes no responses for a missing body, and the branch-free update multiplies by
// them all the same. Leftover values there would reach the sink and could cost its zero.
inline void pholmsolverZeroResponses(float* linear, float* angular) {
    _mm_store_ps(linear, _mm_setzero_ps());
    _mm_store_ps(angular, _mm_setzero_ps());
}

inline float pholmsolverVelocity(const PholmDynamics* d, const float* linear,
                                 const float* angular) {
    const __m128 p =
        _mm_add_ps(_mm_mul_ps(pholmsolverLoad3(linear), _mm_load_ps(&d->linearVelocity.x)),
                   _mm_mul_ps(pholmsolverLoad3(angular), _mm_load_ps(&d->angularVelocity.x)));
    return pholmsolverSum3(p);
}

}  // namespace

// ---- Rows ----------------------------------------------------------------------

void PholmSolverRow::SetBodies(PholmDynamics* a, PholmDynamics* b, float initialImpulse) {
    // TakeRows hands out rows uncleared, so the friction link and softness of an earlier use are
    // reset here. Call this before SetFriction, which it would undo.
    bodyA = a;
    bodyB = b;
    impulse = initialImpulse;
    partner = nullptr;
    frictionCoefficient = 0.0f;
    softness = 0.0f;
}

void PholmSolverRow::SetLimits(float lowerBound, float upperBound, float positionError) {
    lower = lowerBound;
    upper = upperBound;
    error = positionError;
}

void PholmSolverRow::SetFriction(float coefficient, PholmSolverRow* partnerRow) {
    frictionCoefficient = coefficient;
    partner = partnerRow;
}

// Jv becomes the speed of A's anchor relative to B's along n: the angular parts are rA x n for A
// and n x rB for B. With n = (0, 1, 0) and rA = (2, 0, 0), aAngular is (0, 0, 2). The w of n lands
// in the lower bound, so SetLimits has to come afterwards.
void PholmSolverRow::SetLinear(const PholmVec& n, const PholmVec& rA, const PholmVec& rB) {
    pholmsolverStore3(aLinear, n.x, n.y, n.z);
    lower = n.w;
    pholmsolverStore3(aAngular, rA.y * n.z - rA.z * n.y, rA.z * n.x - rA.x * n.z,
                      rA.x * n.y - rA.y * n.x);
    pholmsolverStore3(bLinear, -n.x, -n.y, -n.z);
    inverseEffectiveMass = 1.0f;
    pholmsolverStore3(bAngular, n.y * rB.z - n.z * rB.y, n.z * rB.x - n.x * rB.z,
                      n.x * rB.y - n.y * rB.x);
}

void PholmSolverRow::SetLinearX(const PholmVec& rA, const PholmVec& rB) {
    pholmsolverStore3(aLinear, 1.0f, 0.0f, 0.0f);
    pholmsolverStore3(aAngular, 0.0f, rA.z, -rA.y);
    pholmsolverStore3(bLinear, -1.0f, 0.0f, 0.0f);
    inverseEffectiveMass = 1.0f;
    pholmsolverStore3(bAngular, 0.0f, -rB.z, rB.y);
}

void PholmSolverRow::SetLinearY(const PholmVec& rA, const PholmVec& rB) {
    pholmsolverStore3(aLinear, 0.0f, 1.0f, 0.0f);
    pholmsolverStore3(aAngular, -rA.z, 0.0f, rA.x);
    pholmsolverStore3(bLinear, 0.0f, -1.0f, 0.0f);
    inverseEffectiveMass = 1.0f;
    pholmsolverStore3(bAngular, rB.z, 0.0f, -rB.x);
}

void PholmSolverRow::SetLinearZ(const PholmVec& rA, const PholmVec& rB) {
    pholmsolverStore3(aLinear, 0.0f, 0.0f, 1.0f);
    pholmsolverStore3(aAngular, rA.y, -rA.x, 0.0f);
    pholmsolverStore3(bLinear, 0.0f, 0.0f, -1.0f);
    inverseEffectiveMass = 1.0f;
    pholmsolverStore3(bAngular, -rB.y, rB.x, 0.0f);
}

// The sign is opposite to the linear rows: Jv is b times B's spin minus a times A's. About one
// shared axis, A at 1 and B at 3 give 2. The w of b overwrites the friction coefficient, so
// SetFriction comes later.
void PholmSolverRow::SetAngular(const PholmVec& a, const PholmVec& b) {
    pholmsolverStore3(aLinear, 0.0f, 0.0f, 0.0f);
    pholmsolverStore3(aAngular, -a.x, -a.y, -a.z);
    pholmsolverStore3(bLinear, 0.0f, 0.0f, 0.0f);
    inverseEffectiveMass = 1.0f;
    pholmsolverStore3(bAngular, b.x, b.y, b.z);
    frictionCoefficient = b.w;
}

void PholmSolverRow::SetAngularX() {
    SetAngular({1.0f, 0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f, 0.0f});
}
void PholmSolverRow::SetAngularY() {
    SetAngular({0.0f, 1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f});
}
void PholmSolverRow::SetAngularZ() {
    SetAngular({0.0f, 0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 0.0f});
}

void PholmSolverRow::SetBAngular(const PholmVec& v) { pholmsolverStore3(bAngular, v.x, v.y, v.z); }

// ---- Workspace -------------------------------------------------------------------

void* PholmSolver::operator new(size_t size) noexcept {
    return PholmPool_Alloc(PholmPoolClassOf(size));
}

void PholmSolver::operator delete(void* block, size_t size) {
    PholmPool_Free(block, PholmPoolClassOf(size));
}

PholmSolver::PholmSolver(uint32_t storeBytes) {
    const int32_t capacity = int32_t(storeBytes / kPholmSolverRowStoreBytes);
    if (capacity > 0)
        rows = static_cast<PholmSolverRow*>(PholmPool_Alloc(pholmsolverRowsClass(capacity)));
    // Without a block the capacity is 0, and TakeRows refuses every request for one or more rows.
    rowCapacity = rows ? capacity : 0;
    int32_t updates = rowCapacity * kPholmsolverWaveSweeps;
    if (updates > kPholmsolverMostWaveUpdates)
        updates = kPholmsolverMostWaveUpdates;
    if (updates > 0) {
        waveOf = pholmsolverScratch<uint16_t>(updates);
        waveOrder = pholmsolverScratch<uint16_t>(updates);
        waveStarts = pholmsolverScratch<int32_t>(updates + 2);
    }
    // The three arrays are useful only together; if one is missing, capacity 0 sends Solve to the
    // plain sweeps.
    waveCapacity = waveOf && waveOrder && waveStarts ? updates : 0;
}

PholmSolver::~PholmSolver() {
    FreeClothRecords();
    if (rows)
        PholmPool_Free(rows, pholmsolverRowsClass(rowCapacity));
    // The count is worked out again from rowCapacity because waveCapacity is 0 when only some of
    // the arrays were obtained, and those must still go back under the size class they came from.
    const int32_t updates = rowCapacity * kPholmsolverWaveSweeps < kPholmsolverMostWaveUpdates
                                ? rowCapacity * kPholmsolverWaveSweeps
                                : kPholmsolverMostWaveUpdates;
    pholmsolverFreeScratch(waveOf, updates);
    pholmsolverFreeScratch(waveOrder, updates);
    pholmsolverFreeScratch(waveStarts, updates + 2);
}

PholmSolverRow* PholmSolver::TakeRows(int n) {
    // All or nothing: with 100 rows and 98 taken, a request for 3 is refused and leaves the count
    // at 98, so a request for 2 still succeeds. Subtracting on the right avoids an overflow of
    // rowCount + n.
    if (n < 0 || n > rowCapacity - rowCount) {
        ++rowsRefused;
        return nullptr;
    }
    PholmSolverRow* taken = rows + rowCount;
    rowCount += n;
    return taken;
}

void PholmSolver::Prepare(float invDt) {
    Reset(1);
    SetUpClothAttachments();
    PrepareRows(invDt);
    PrepareClothAttachments(invDt);
    PrepareClothSprings(invDt);
}

void PholmSolver::Solve(int iterations) {
    // A refusal comes before any impulse or body sum has changed, so the plain sweeps start from
    // the prepared state.
    if (!SolveInWaves(iterations)) {
        for (int i = 0; i < iterations; ++i) {
            IterateRows();
            IterateClothAttachments();
            IterateClothSprings();
        }
    }
    UnlinkAttachments();
    ++clothSolve;
}

// Lays out the row updates of all sweeps in waves. An update goes into the first wave after all
// earlier updates of its two bodies, so updates in one wave share no body, while each body still
// sees its updates in the order of the plain sweeps. Rows must be prepared first, since that is
// what turns unsolved bodies into null ones. False means nothing was solved.
bool PholmSolver::SolveInWaves(int iterations) {
    // With one sweep there is nothing to overlap; the cloth parts run
    // between the sweeps and are left in order.
    if (iterations < 2 || clothCount != 0 || attachments || rowCount <= 0)
        return false;
    const int32_t n = rowCount;
    if (int64_t(n) * iterations > waveCapacity)
        return false;
    // Runs: rows in a row with the same two bodies (a contact's rows, a
    // pair's contacts), whose updates follow one another in any schedule.
    uint16_t* runFirst = waveOf;
    // Bodies (A,B), (A,B), (A,C) make two runs, with first rows 0 and 2. Grouping them needs one
    // stored wave per run and sweep instead of one per row.
    int32_t runs = 0;
    for (int32_t i = 0; i < n; ++i) {
        PholmSolverRow& r = rows[i];
        if (r.bodyA == r.bodyB)
            return false;  // a row of no body is ordered only by itself
        if (r.partner && (r.partner->bodyA != r.bodyA || r.partner->bodyB != r.bodyB))
            return false;
        if (r.bodyA)
            r.bodyA->solverWave = 0;
        else
            pholmsolverZeroResponses(r.aLinearResponse, r.aAngularResponse);
        if (r.bodyB)
            r.bodyB->solverWave = 0;
        else
            pholmsolverZeroResponses(r.bLinearResponse, r.bAngularResponse);
        if (i == 0 || r.bodyA != rows[i - 1].bodyA || r.bodyB != rows[i - 1].bodyB)
            runFirst[runs++] = uint16_t(i);
    }
    // The run starts with their end mark and the first waves share the waveOf block: 40 runs over
    // 10 sweeps need 40 x 11 + 1 = 441 places.
    if (int64_t(runs) * (iterations + 1) + 1 > waveCapacity)
        return false;
    runFirst[runs] = uint16_t(n);
    // The first wave of every run in every sweep: the run's rows take the
    // waves from there on, after the waves of the bodies' earlier updates.
    uint16_t* const runWave = runFirst + runs + 1;
    uint16_t* wave = runWave;
    int32_t waves = 0;
    for (int i = 0; i < iterations; ++i) {
        for (int32_t run = 0; run < runs; ++run) {
            const PholmSolverRow& r = rows[runFirst[run]];
            PholmDynamics* a = r.bodyA;
            PholmDynamics* b = r.bodyB;
            const int32_t wa = a ? a->solverWave : 0;
            const int32_t wb = b ? b->solverWave : 0;
            // solverWave is the first wave still free for a body. For a run of two rows with A at
            // 3 and B at 1, first is 3 and end is 5: the rows take waves 3 and 4, and both bodies
            // move on to 5.
            const int32_t first = wa > wb ? wa : wb;
            const int32_t end = first + runFirst[run + 1] - runFirst[run];
            if (a)
                a->solverWave = end;
            if (b)
                b->solverWave = end;
            *wave++ = uint16_t(first);
            if (end > waves)
                waves = end;
        }
    }
    // The number of updates of each wave (the runs open across it), turned
    // into each wave's first place in the order.
    for (int32_t w = 0; w <= waves; ++w)
        waveStarts[w] = 0;
    wave = runWave;
    for (int i = 0; i < iterations; ++i) {
        for (int32_t run = 0; run < runs; ++run) {
            const int32_t first = *wave++;
            ++waveStarts[first];
            // Only the edges of a run are marked: +1 at its first wave and -1 just past its last.
            // The running sum below then counts the runs open in each wave, one update apiece.
            --waveStarts[first + runFirst[run + 1] - runFirst[run]];
        }
    }
    int32_t open = 0, place = 0;
    for (int32_t w = 0; w < waves; ++w) {
        open += waveStarts[w];
        // The mark has already been added to open, so its slot can take the start. Waves of 2, 3
        // and 1 updates start at 0, 2 and 5.
        waveStarts[w] = place;
        place += open;
    }
    wave = runWave;
    for (int i = 0; i < iterations; ++i) {
        for (int32_t run = 0; run < runs; ++run) {
            const int32_t first = *wave++;
            // Each start serves as a write cursor and ends up at the start of the next wave.
            // Successive rows of a run go to successive waves, which keeps their order.
            for (int32_t row = runFirst[run], w = first; row < runFirst[run + 1]; ++row, ++w)
                waveOrder[waveStarts[w]++] = uint16_t(row);
        }
    }
    const int32_t updates = n * iterations;
    const PholmDynamics zero;
    PholmDynamics sink;
    for (int32_t k = 0; k < updates; ++k)
        pholmsolverIterateWave(rows[waveOrder[k]], &zero, &sink);
    return true;
}

void PholmSolver::PrepareRows(float invDt) {
    PholmSolverRow* const end = rows + rowCount;
    for (PholmSolverRow* row = rows; row != end; ++row) {
        PholmSolverRow& r = *row;
        // The velocities are summed before bodies without a world inverse inertia are dropped
        // below, so a moving body that is not being solved still counts in the row's target.
        float jv = 0.0f;
        if (r.bodyA)
            jv += pholmsolverVelocity(r.bodyA, r.aLinear, r.aAngular);
        if (r.bodyB)
            jv += pholmsolverVelocity(r.bodyB, r.bLinear, r.bAngular);
        float k = 0.0f;
        if (r.bodyA && !pholmsolverPrepareSide(r.bodyA, r.aLinear, r.aAngular, r.aLinearResponse,
                                               r.aAngularResponse, r.impulse, &k))
            r.bodyA = nullptr;
        if (r.bodyB && !pholmsolverPrepareSide(r.bodyB, r.bLinear, r.bAngular, r.bLinearResponse,
                                               r.bAngularResponse, r.impulse, &k))
            r.bodyB = nullptr;
        // Jv x dt; a solve of no time has no velocity term.
        r.velocityTerm = invDt != 0.0f ? jv / invDt : 0.0f;
        const float denominator = k + r.softness;
        // K is 0 when neither body can move; without softness the factor 1 then avoids a division
        // by zero.
        r.inverseEffectiveMass = denominator != 0.0f ? 1.0f / denominator : 1.0f;
        // The target is the rate of change that brings Jv to error / dt within the step. With
        // invDt 50, error 0.01 and Jv 0.2 it is 50 x (0.5 - 0.2) = 15.
        r.target = invDt * (invDt * r.error - jv);
    }
}

// Rows go in store order, so a friction row placed after its partner is bounded by the partner's
// impulse of the same sweep, and one placed before it by that of the previous sweep.
void PholmSolver::IterateRows() {
    PholmSolverRow* const end = rows + rowCount;  // the rows' stores cannot change these
    for (PholmSolverRow* row = rows; row != end; ++row)
        pholmsolverIterate(*row);
}
