// The island solver: the workspace into which joints and entity pairs write
// the scalar constraint rows of one island, and the projected Gauss-Seidel
// iterations over them.
//
// A row constrains J v between body A and body B, where J is the row's four
// Jacobians (A linear, A angular, B linear, B angular) and v the bodies'
// velocities; sign convention: for an axis n between a point of A (lever
// arm rA) and a point of B (rB), A linear = n, A angular = rA x n, B linear
// = -n, B angular = n x rB, and the error (pB - pA) . n times the joint's
// factor. The iterations work on accelerations: the solver's velocity
// changes of a body are the force and torque accumulators of its dynamics
// record, and EndStep adds dt times them to its velocities. A row's target
// asks for inv_dt x error as its velocity after the step; its impulse is
// accumulated over the iterations within [lower, upper] (friction rows:
// within the partner row's impulse times the coefficient) and kept by the
// joint for the next step's warm start.
//
// Rows are filled in place in one array, so an iteration is dot products
// and multiply-adds with no allocation.
#pragma once

#include "physics/collision/pholmmaths.h"

#include <cstddef>
#include <cstdint>

class Cloth;
class Entity;
struct PholmDynamics;
struct PholmClothAttachment;

// One scalar constraint; 40 words of floats and pointers.
struct alignas(16) PholmSolverRow {
    float aLinear[3];
    float lower;
    float aAngular[3];
    float upper;
    float bLinear[3];
    float inverseEffectiveMass;  // 1 / (K + softness), or 1 when that is 0
    float bAngular[3];
    float frictionCoefficient;  // times the partner's impulse bounds this row
    float aLinearResponse[4];   // A's inverse mass x A linear
    float aAngularResponse[4];  // A angular x A's world inverse inertia
    float bLinearResponse[4];
    float bAngularResponse[4];
    float target;          // inv_dt x (inv_dt x error - Jv)
    float error;           // the position error the row removes
    float impulse;         // accumulated; its initial value warm-starts the row
    float velocityTerm;    // Jv x dt
    PholmDynamics* bodyA;  // null: a body that does not move
    PholmDynamics* bodyB;
    PholmSolverRow* partner;  // for a friction row, the row that bounds it
    float softness;           // added to K; 0 for a rigid constraint

    // Dynamics records and the initial impulse; no partner, coefficient 0,
    // softness 0.
    void SetBodies(PholmDynamics* a, PholmDynamics* b, float initialImpulse);
    void SetLimits(float lowerBound, float upperBound, float positionError);
    void SetFriction(float coefficient, PholmSolverRow* partnerRow);
    // The linear constraint along axis n (its w goes to the lower bound;
    // callers set the bounds afterwards) with lever arms rA and rB.
    void SetLinear(const PholmVec& n, const PholmVec& rA, const PholmVec& rB);
    void SetLinearX(const PholmVec& rA, const PholmVec& rB);
    void SetLinearY(const PholmVec& rA, const PholmVec& rB);
    void SetLinearZ(const PholmVec& rA, const PholmVec& rB);
    // Angular constraint: A angular = -a, B angular = b (its w included),
    // linear parts 0.
    void SetAngular(const PholmVec& a, const PholmVec& b);
    void SetAngularX();
    void SetAngularY();
    void SetAngularZ();
    void SetBAngular(const PholmVec& v);
};

// The size of a row as the row store counts it: 40 words of 32 bits.
constexpr uint32_t kPholmSolverRowStoreBytes = 160;
// The byte size the world gives its workspace (1638 rows).
constexpr uint32_t kPholmSolverStoreBytes = 0x40000;
// Cloth entities one island solve can take part with.
constexpr int kPholmSolverClothCapacity = 128;

class PholmSolver {
public:
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* block, size_t size);

    // A row store of storeBytes / 160 rows; the row array comes from the
    // physics pool (no rows when it has no block).
    explicit PholmSolver(uint32_t storeBytes);
    ~PholmSolver();
    PholmSolver(const PholmSolver&) = delete;
    PholmSolver& operator=(const PholmSolver&) = delete;

    // n consecutive rows at the row count, which grows by n; null (and the
    // count unchanged) when they do not fit.
    PholmSolverRow* TakeRows(int n);
    // Once per island solve after every row is added: the per-solve reset,
    // the cloth attachments, the rows, then the attachments' and springs'
    // preparation.
    void Prepare(float invDt);
    // `iterations` sweeps: the rows, then the cloth attachments, then the
    // cloth springs.
    void Solve(int iterations);
    // Responses, effective masses, targets and the warm start of every row.
    void PrepareRows(float invDt);
    // One Gauss-Seidel sweep over the rows in order.
    void IterateRows();

    // ---- Cloth records ---------------------------------------------------
    // The list of cloth records: the contact records of the cloth pairs,
    // owned by the solver and kept from solve to solve (so that a contact
    // that persists keeps its impulse), and, during a solve, the attachments
    // of the solved cloths pushed at its head. A contact record takes part
    // in a solve when its cloth is on the cloth list and a pair filled it in
    // that solve; one of a listed cloth that was not filled is freed at the
    // solve's preparation.

    // Walks the list from its tail: the first record of the cloth with
    // particles A and B of the first two ids, particle C of the third (no C
    // for -1), and that body and kind; null when none.
    PholmClothAttachment* FindClothRecord(const int32_t ids[3], const Entity* body,
                                          const Cloth* cloth, int32_t kind) const;
    // Appends a record at the tail; it counts as filled in this solve.
    void AppendClothRecord(PholmClothAttachment* record);
    // Marks a found record as filled in this solve.
    void TouchClothRecord(PholmClothAttachment* record) const;
    // Frees the cloth's contact records and unlinks its attachment (the
    // cloth leaves its world or is destroyed).
    void ForgetCloth(const Entity* cloth);
    // Frees every contact record and unlinks the attachments.
    void FreeClothRecords();

    int clothCount = 0;
    int clothCapacity = kPholmSolverClothCapacity;
    Entity* cloths[kPholmSolverClothCapacity] = {};
    PholmClothAttachment* attachments = nullptr;  // head of the cloth records
    PholmClothAttachment* attachmentTail = nullptr;
    uint32_t clothSolve = 1;  // counts island solves, for the records' tags
    int32_t rowCount = 0;
    int32_t rowCapacity = 0;
    // Rows TakeRows could not give, counted since the workspace was made.
    uint32_t rowsRefused = 0;
    PholmSolverRow* rows = nullptr;
    // The wave schedule's scratch (see SolveInWaves): room for this many
    // row updates, their waves, the updates ordered by wave and the waves'
    // starts.
    int32_t waveCapacity = 0;
    uint16_t* waveOf = nullptr;
    uint16_t* waveOrder = nullptr;
    int32_t* waveStarts = nullptr;

private:
    // The sweeps of a solve with no cloth part, as the same row updates
    // ordered by waves: an update's wave is one more than the latest wave
    // of the earlier updates (in sweep and row order) that share a body
    // with it, so that the updates of one wave touch no body in common and
    // every body sees its updates in their sweep order. The results are
    // bit for bit those of the sweeps in order, while the updates of a wave
    // have no dependence on one another. The waves are found per run of
    // rows with the same bodies. False, and nothing done, when a row has no
    // body or the same body on both sides, a friction row's partner has
    // other bodies, or the scratch is too small.
    bool SolveInWaves(int iterations);
    // The per-solve state; given 1 by Prepare: the attachments of the last
    // solve leave the record list, the stale contact records of the listed
    // cloths are freed and the others marked as taking part or not.
    void Reset(int full);
    // The attachments leave the record list again.
    void UnlinkAttachments();
    bool ListsCloth(const Entity* cloth) const;
    // The cloth parts of a solve (the cloth's own code fills them).
    void SetUpClothAttachments();
    void PrepareClothAttachments(float invDt);
    void PrepareClothSprings(float invDt);
    void IterateClothAttachments();
    void IterateClothSprings();
};
