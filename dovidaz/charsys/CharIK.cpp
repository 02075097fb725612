/*
 * Bends finished pose matrices so that feet follow the ground and a hand reaches a surface. Rows 0
 * to 2 of a matrix hold its axes and row 3 its position; poses are in model space, while casts and
 * reach targets are in world space. A leg needs FindJoints, then Measure for bone lengths and axis
 * roles, before Solve can place its knee. Foot placement turns ground hits into shifts of the
 * ankle and the joints below it, which leave hip and knee for Solve. The reach chain fades in by a
 * weight, places wrist and hand first, then solves the elbow.
 */
#include "dovidaz/charsys/CharIK.h"

#include "davade/anim/qoskeleton.h"
#include "davade/qo3d/qocharmodel.h"
#include "davade/qomath/qomtx.h"
#include "davade/qomath/qoproj.h"
#include "davade/qomath/qoxform.h"
#include "dovidaz/charsys/CharAnimSet.h"
#include "dovidaz/charsys/CharInst.h"
#include "physics/collision/geom.h"
#include "physics/dynamics/entity.h"
#include "physics/dynamics/pholmworld.h"

#include <algorithm>
#include <cmath>

// Shared by all characters: ProbeGround clears bit 0x8000 here before it hands the mask to its
// query, and the bit stays cleared afterwards.
uint32_t g_charFootProbeMask = 0xFFFFu;

namespace {

constexpr float kIkEpsilon = 1.1920929e-7f;
// Doubles as the "no result" mark: ProbeGround returns its negative when there is no usable
// ground, and FindTarget starts its search for the nearest surface from it.
constexpr float kIkFloatMax = 3.4028235e38f;

QoVec IkAdd(const QoVec& a, const QoVec& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
QoVec IkSub(const QoVec& a, const QoVec& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
QoVec IkScale(const QoVec& v, float s) { return {v.x * s, v.y * s, v.z * s}; }
float IkDot(const QoVec& a, const QoVec& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
QoVec IkCross(const QoVec& a, const QoVec& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float IkLength(const QoVec& v) {
    const float sq = IkDot(v, v);
    return sq > 0.0f ? std::sqrt(sq) : 0.0f;
}
// Zero stays zero.
QoVec IkUnit(const QoVec& v) {
    const float len = IkLength(v);
    return len > 0.0f ? IkScale(v, 1.0f / len) : QoVec{0.0f, 0.0f, 0.0f};
}
float IkHorizontalDistance(const QoVec& a, const QoVec& b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    const float sq = dx * dx + dz * dz;
    return sq > 0.0f ? std::sqrt(sq) : 0.0f;
}

QoVec IkRow(const QoMtx& m, int r) { return {m.m[r][0], m.m[r][1], m.m[r][2]}; }
void IkSetRow(QoMtx* m, int r, const QoVec& v) {
    m->m[r][0] = v.x;
    m->m[r][1] = v.y;
    m->m[r][2] = v.z;
}
// Code that rewrites rows ends with this, so that the matrix stays affine: axes carry 0 and the
// position carries 1 in the fourth column.
void IkSetAffineColumn(QoMtx* m) {
    m->m[0][3] = 0.0f;
    m->m[1][3] = 0.0f;
    m->m[2][3] = 0.0f;
    m->m[3][3] = 1.0f;
}
QoVec IkRotate(const QoVec& v, const QoMtx& m) {
    QoVec out;
    QoVecMtxRotate(&out, &v, &m);
    return out;
}
// Takes a world direction into the space of m; used for normals, which must not pick up m's
// translation.
QoVec IkRotateInv(const QoVec& v, const QoMtx& m) {
    QoVec out;
    QoVecMtxRotateInv(&out, &v, &m);
    return out;
}
QoVec IkInvTransform(const QoVec& p, const QoMtx& m) {
    QoVec out;
    QoVecInvMtxTransform(&out, &p, &m);
    return out;
}

// Gives null unless the model has joints, so callers need just one check before they index the
// skeleton.
const QoSkeleton* IkSkeleton(const QoScene* scene) {
    const QoCharModel* model = QoSceneCharModel(scene);
    return model && model->skeleton.joints && model->skeleton.jointCount > 0 ? &model->skeleton
                                                                             : nullptr;
}

// The joint after `start` that ends its descendants: the first whose parent
// comes before start, or that is a root.
int32_t IkTreeEnd(const QoSkeleton* s, int32_t start) {
    int32_t j = start + 1;
    // Relies on joints being stored depth first, a parent before its children and each subtree in
    // one block. With parents root, 0, 1, 0 and start 1, joint 2 belongs to the subtree and joint
    // 3 (parent 0) ends it, so the result is 3.
    while (j < s->jointCount) {
        const int32_t p = QoSkelParent(s, j);
        if (p == kQoSkelRoot || p < start)
            break;
        ++j;
    }
    return j;
}

// Axis rows (bone, side, bend) in cyclic order form a right-handed frame
// from the cross products below; the other orders need the opposite sign to
// keep the matrix a rotation.
float IkHandedness(int bone, int side) { return side == (bone + 1) % 3 ? 1.0f : -1.0f; }

// The three roles must be a permutation of 0, 1 and 2. A repeated role would make the frame code
// overwrite a row it still needs, and any other value would index outside the axis rows.
bool IkAxesValid(int8_t bone, int8_t side, int8_t bend) {
    return bone >= 0 && bone < 3 && side >= 0 && side < 3 && bend >= 0 && bend < 3 &&
           bone != side && bone != bend && side != bend;
}

// Turns a joint and its descendants, up to and including last, about the joint's own position. The
// axes are rotated in place and each position swings round the centre, so distances within the
// block are kept.
void IkRotateRange(const QoScene* scene, int32_t joint, int32_t last, const QoMtx& rotation,
                   QoMtx* joints) {
    const QoSkeleton* s = IkSkeleton(scene);
    if (!s || !joints || joint < 0 || joint >= s->jointCount)
        return;
    const int32_t end = std::min(IkTreeEnd(s, joint), last + 1);
    // Copied before the loop, because the first pass already rewrites this joint's matrix.
    const QoVec centre = IkRow(joints[joint], 3);
    for (int32_t j = joint; j < end; ++j) {
        QoMtx& m = joints[j];
        for (int r = 0; r < 3; ++r)
            IkSetRow(&m, r, IkRotate(IkRow(m, r), rotation));
        IkSetRow(&m, 3, IkAdd(centre, IkRotate(IkSub(IkRow(m, 3), centre), rotation)));
        IkSetAffineColumn(&m);
    }
}

// Joints first to last, clipped to the skeleton.
template <class Fn>
void IkForRange(const QoScene* scene, int32_t first, int32_t last, Fn fn) {
    // Here last is inclusive and the hierarchy plays no part: joints are taken purely by index,
    // unlike IkForTree, which follows parentage and leaves out its end index.
    const QoSkeleton* s = IkSkeleton(scene);
    if (!s)
        return;
    first = std::max(first, 0);
    last = std::min(last, s->jointCount - 1);
    for (int32_t j = first; j <= last; ++j)
        fn(j);
}

// The start joint and its descendants.
template <class Fn>
void IkForTree(const QoScene* scene, int32_t start, Fn fn) {
    const QoSkeleton* s = IkSkeleton(scene);
    if (!s || start < 0 || start >= s->jointCount)
        return;
    const int32_t end = IkTreeEnd(s, start);
    for (int32_t j = start; j < end; ++j)
        fn(j);
}

// The lift grows with horizontal distance from the centre, and a joint straight above or below it
// stays put. A slope of 0.1 raises a joint 2 units away by 0.2; a negative slope lowers it.
void IkRaiseBySlope(QoMtx* m, float slope, const QoVec& centre) {
    m->m[3][1] += slope * IkHorizontalDistance(IkRow(*m, 3), centre);
    IkSetAffineColumn(m);
}

}  // namespace

// ---- Joint blocks ----------------------------------------------------------

void CharPose_ShiftJoints(const QoScene* scene, int32_t start, const QoVec& offset, QoMtx* joints) {
    if (!joints)
        return;
    // The block moves as one rigid piece, as the same offset is added to each position and the
    // axes are left alone. Joints above start do not follow, so a chain that crosses start has to
    // be solved again.
    IkForTree(scene, start, [&](int32_t j) {
        IkSetRow(&joints[j], 3, IkAdd(IkRow(joints[j], 3), offset));
        IkSetAffineColumn(&joints[j]);
    });
}

void CharPose_RotateJoints(const QoScene* scene, int32_t joint, const QoMtx& rotation,
                           QoMtx* joints) {
    // This value stands for "no upper limit". It is one below the largest int32_t because
    // IkRotateRange adds 1 to it, which would overflow from the maximum itself.
    IkRotateRange(scene, joint, 0x7FFFFFFE, rotation, joints);
}

void CharPose_RotateJointsUpTo(const QoScene* scene, int32_t joint, int32_t last,
                               const QoMtx& rotation, QoMtx* joints) {
    IkRotateRange(scene, joint, last, rotation, joints);
}

void CharPose_RaiseJointsBySlope(const QoScene* scene, int32_t first, int32_t last, float slope,
                                 const QoVec& centre, QoMtx* joints) {
    if (joints)
        IkForRange(scene, first, last,
                   [&](int32_t j) { IkRaiseBySlope(&joints[j], slope, centre); });
}

void CharPose_RaiseJoints(const QoScene* scene, int32_t first, int32_t last, float height,
                          QoMtx* joints) {
    if (joints)
        IkForRange(scene, first, last, [&](int32_t j) {
            joints[j].m[3][1] += height;
            IkSetAffineColumn(&joints[j]);
        });
}

void CharPose_RaiseJointTreeBySlope(const QoScene* scene, int32_t start, float slope,
                                    const QoVec& centre, QoMtx* joints) {
    if (joints)
        IkForTree(scene, start, [&](int32_t j) { IkRaiseBySlope(&joints[j], slope, centre); });
}

void CharPose_RaiseJointTree(const QoScene* scene, int32_t start, float height, QoMtx* joints) {
    CharPose_ShiftJoints(scene, start, {0.0f, height, 0.0f}, joints);
}

// ---- Leg chain -------------------------------------------------------------

void CharLegIK::Reset() {
    // After this the leg has no joints and no lengths. The axis roles and signs are usable
    // defaults, but Measure replaces them with values taken from a pose.
    shinLength = 0.0f;
    thighLength = 0.0f;
    boneAxis = 0;
    sideAxis = 1;
    bendAxis = 2;
    startLocator = -1;
    jointOffset = 0;
    hip = knee = ankle = toe = contactJoint = kCharIKNoJoint;
    contactHeight = 0.0f;
    ownerWord = 0;
    boneSign = 1.0f;
    bendSign = 1.0f;
    groundBlendRange = 1.0f;
    ankleRestHeight = 0.0f;
    toeRestHeight = kCharIKNoHeight;
}

// Neither this nor FindJoints changes jointOffset, whereas Reset sets it to 0, so a non-zero
// offset has to be set after Reset and before this call. On failure nothing is measured and
// earlier lengths remain.
bool CharLegIK::Init(int32_t locator, const QoScene* scene, const QoMtx* joints) {
    ownerWord = 0;
    startLocator = int8_t(locator);
    if (!FindJoints(scene))
        return false;
    Measure(joints);
    return true;
}

bool CharLegIK::FindJoints(const QoScene* scene) {
    // Cleared first, so that a failed lookup leaves no joints from an earlier scene behind. It
    // also puts contactJoint back to the ankle on success; the choice of the toe is made in
    // Measure.
    hip = knee = ankle = toe = contactJoint = kCharIKNoJoint;
    const QoSkeleton* s = IkSkeleton(scene);
    const QoCharLocatorJoint* entry = QoSceneLocatorJoint(scene, startLocator);
    if (!s || !entry)
        return false;
    const int32_t mapped = QoSceneJointMatrixIndex(scene, entry->joint);
    if (mapped == kCharIKNoJoint)
        return false;
    const int32_t h = mapped + jointOffset;
    const int32_t n = s->jointCount;
    // The leg must be three consecutive joints, each the parent of the next. Solve and ShiftFoot
    // depend on that chain, so any other layout is refused.
    if (h < 0 || h + 2 >= n || QoSkelParent(s, h + 1) != h || QoSkelParent(s, h + 2) != h + 1)
        return false;
    hip = uint8_t(h);
    knee = uint8_t(h + 1);
    ankle = uint8_t(h + 2);
    // The toe is optional: it counts only if the joint after the ankle exists and is the ankle's
    // child.
    toe = h + 3 < n && QoSkelParent(s, h + 3) == h + 2 ? uint8_t(h + 3) : kCharIKNoJoint;
    contactJoint = ankle;
    return true;
}

// The pose passed in becomes the reference: its bone lengths are what Solve preserves, and its
// ankle height is what AlignFootToGround measures lift from. It should therefore be a standing
// pose with the feet at ground level.
void CharLegIK::Measure(const QoMtx* joints) {
    if (!joints || !Found())
        return;
    const QoMtx& hm = joints[hip];
    const QoVec h = IkRow(hm, 3), k = IkRow(joints[knee], 3), a = IkRow(joints[ankle], 3);
    thighLength = IkLength(IkSub(k, h));
    shinLength = IkLength(IkSub(a, k));

    ankleRestHeight = a.y;
    contactJoint = ankle;
    contactHeight = a.y;
    if (toe == kCharIKNoJoint) {
        toeRestHeight = kCharIKNoHeight;
    } else {
        const float ty = joints[toe].m[3][1];
        toeRestHeight = ty;
        // The toe becomes the contact point only if it lies more than 0.05 above the model's zero
        // height in this pose; a lower toe leaves the contact on the ankle.
        if (ty > 0.05f) {
            contactJoint = toe;
            contactHeight = ty;
        }
    }

    const QoVec u = IkUnit(IkSub(k, h)), w = IkUnit(IkSub(k, a));
    // Roles for a straight leg, where thigh and shin span no plane and the cross product below has
    // no usable direction. The product's length is the sine of the angle between the bones, so
    // these stay in force when the knee is bent by less than about 0.02 degrees.
    boneAxis = 1;
    sideAxis = 2;
    bendAxis = 0;
    const QoVec uw = IkCross(u, w);
    if (IkDot(uw, uw) > kIkEpsilon) {
        const QoVec c = IkUnit(uw);
        // The bone axis is the hip row most nearly parallel to the thigh, in either direction; the
        // bend axis is whichever remaining row lies closest to the normal of the leg's plane.
        int bone = 0;
        for (int r = 1; r < 3; ++r)
            if (std::fabs(IkDot(IkRow(hm, r), u)) > std::fabs(IkDot(IkRow(hm, bone), u)))
                bone = r;
        // The bend row is never the bone row (a third row must remain).
        int bend = -1;
        for (int r = 0; r < 3; ++r)
            if (r != bone && (bend < 0 || std::fabs(IkDot(IkRow(hm, r), c)) >
                                              std::fabs(IkDot(IkRow(hm, bend), c))))
                bend = r;
        boneAxis = int8_t(bone);
        bendAxis = int8_t(bend);
        // The three indices add up to 3, so the side axis is what is left over: bone 1 and bend 0
        // give side 2.
        sideAxis = int8_t(3 - bone - bend);
    }
    // The rows may point against the bone or the bend normal. The signs record this, so that Solve
    // can write rows back with the rig's own orientation and bend the knee to the same side as in
    // this pose.
    boneSign = IkDot(IkRow(hm, boneAxis), u) > 0.0f ? 1.0f : -1.0f;
    bendSign = IkDot(IkRow(hm, bendAxis), IkCross(w, u)) > 0.0f ? 1.0f : -1.0f;
}

// Places the knee from the current hip and ankle, neither of which moves, and re-aims the hip and
// knee axes. The ankle's matrix is untouched, so the foot keeps its orientation. Measure must have
// set both bone lengths beforehand.
void CharLegIK::Solve(QoMtx* joints) const {
    if (!joints || !Found() || !IkAxesValid(boneAxis, sideAxis, bendAxis))
        return;
    QoMtx& hm = joints[hip];
    QoMtx& km = joints[knee];
    const QoVec h = IkRow(hm, 3), a = IkRow(joints[ankle], 3);
    QoVec dir = IkSub(h, a);
    float d = IkLength(dir);
    if (d <= 0.0f)
        return;  // hip on the ankle: no direction to bend in
    dir = IkScale(dir, 1.0f / d);
    // An ankle beyond full stretch is treated as being at full stretch: the knee then lies on the
    // straight line, one shin length from the ankle.
    d = std::min(d, thighLength + shinLength);
    // Two bones of different length cannot bring their ends closer than the difference. With thigh
    // 5 and shin 3, a distance of 1 becomes just over 2; x is then about -3, which folds the shin
    // back past the ankle, away from the hip.
    const float fold = std::fabs(shinLength - thighLength);
    if (d < fold)
        d = fold + kIkEpsilon;

    // x is the distance from the ankle, toward the hip, to the point beside the knee, and k is how
    // far the knee stands off that line. Shin 3, thigh 4 and distance 5 give x = (9 - 16 + 25) /
    // 10 = 1.8 and k = sqrt(9 - 3.24) = 2.4. Rounding can push kk slightly below zero, hence the
    // test before the root.
    const float x = (shinLength * shinLength - thighLength * thighLength + d * d) / (2.0f * d);
    const float kk = shinLength * shinLength - x * x;
    const float k = kk > 0.0f ? std::sqrt(kk) : 0.0f;
    // The bend direction square to the chain, at unit length so that the
    // knee keeps both bone lengths.
    const QoVec n = IkUnit(IkCross(dir, IkRow(hm, bendAxis)));
    const QoVec kneePos = IkSub(IkAdd(a, IkScale(dir, x)), IkScale(n, k * bendSign));

    const float hand = IkHandedness(boneAxis, sideAxis);
    // Rebuilds three perpendicular unit axes with the bone axis exact. The old bend row serves as
    // the reference for the side axis and must be read before the last step replaces it; this is
    // what stops the joint from twisting around the bone.
    auto frame = [&](QoMtx* m, const QoVec& along) {
        IkSetRow(m, boneAxis, IkScale(IkUnit(along), boneSign));
        IkSetRow(m, sideAxis,
                 IkScale(IkUnit(IkCross(IkRow(*m, bendAxis), IkRow(*m, boneAxis))), hand));
        IkSetRow(m, bendAxis, IkScale(IkCross(IkRow(*m, boneAxis), IkRow(*m, sideAxis)), hand));
        IkSetAffineColumn(m);
    };
    frame(&hm, IkSub(kneePos, h));
    IkSetRow(&km, 3, kneePos);
    frame(&km, IkSub(a, kneePos));
}

void CharLegIK::AlignFootToGround(const QoVec& groundNormal, const QoMtx& world,
                                  QoMtx* joints) const {
    if (!joints || !Found() || !IkAxesValid(boneAxis, sideAxis, bendAxis))
        return;
    QoMtx& am = joints[ankle];
    // The turn fades out as the foot lifts. With a rest height of 0.1, a blend range of 1 and the
    // ankle at 0.35, f is 0.75. A range of zero or less makes it a switch: full turn at or below
    // rest height, none above.
    const float above = am.m[3][1] - ankleRestHeight;
    float f;
    if (groundBlendRange > 0.0f)
        f = std::clamp(1.0f - above / groundBlendRange, 0.0f, 1.0f);
    else
        f = above <= 0.0f ? 1.0f : 0.0f;
    // The normal arrives in world space, but the ankle's rows are in model space.
    const QoVec m = IkUnit(IkRotateInv(groundNormal, world));
    if (IkDot(m, m) == 0.0f)
        return;  // no normal to turn toward
    // It is always row 1 that leans toward the normal, whatever role that row has in the leg.
    IkSetRow(&am, 1, IkAdd(IkScale(IkRow(am, 1), 1.0f - f), IkScale(m, f)));

    // The blend leaves the rows neither unit length nor square. The side row keeps its direction,
    // the bend row is rebuilt from bone and side, and the bone row last from the two that are then
    // square, so this order matters.
    const float hand = IkHandedness(boneAxis, sideAxis);
    IkSetRow(&am, boneAxis, IkUnit(IkRow(am, boneAxis)));
    IkSetRow(&am, sideAxis, IkUnit(IkRow(am, sideAxis)));
    IkSetRow(&am, bendAxis,
             IkScale(IkUnit(IkCross(IkRow(am, boneAxis), IkRow(am, sideAxis))), hand));
    IkSetRow(&am, boneAxis, IkScale(IkCross(IkRow(am, sideAxis), IkRow(am, bendAxis)), hand));
    IkSetAffineColumn(&am);
}

void CharLegIK::ShiftFoot(const QoScene* scene, const QoVec& offset, QoMtx* joints) const {
    // Hip and knee stay where they are, so the shin no longer meets the foot until Solve runs on
    // the same matrices.
    if (Found())
        CharPose_ShiftJoints(scene, ankle, offset, joints);
}

void CharLegIK::RaiseFoot(const QoScene* scene, float height, QoMtx* joints) const {
    ShiftFoot(scene, {0.0f, height, 0.0f}, joints);
}

// ---- Foot placement ----------------------------------------------------------

namespace {

// The entry of the instance's base state, or null.
const CharAnimEntry* FootPlacement_BaseEntry(const CharInst* instance) {
    if (!instance)
        return nullptr;
    const CharAnimState* state = instance->GetBaseAnimState();
    return state ? state->entry : nullptr;
}

// dir carries the length of the cast as well as its direction, and hit distances are fractions of
// it. The preset of 1 therefore means "full length, nothing met". The radius counts only for a
// sweep.
bool FootPlacement_Cast(PholmWorld* world, const QoVec& start, const QoVec& dir, float radius,
                        bool sweep, PholmRayHit* hit) {
    *hit = {};
    hit->distance = 1.0f;
    if (!world)
        return false;
    PholmRayQuery q;
    q.Init({start.x, start.y, start.z, 1.0f}, {dir.x, dir.y, dir.z, 0.0f});
    if (!sweep)
        return world->RayCast(q, hit);
    q.radius = radius;
    return world->SweepCast(q, hit);
}

const QoScene* FootPlacement_Scene(const CharFootPlacement& fp) {
    // A scene set explicitly takes precedence over the instance's own model.
    return fp.scene ? fp.scene : fp.instance ? fp.instance->GetModel() : nullptr;
}

QoVec IkHitPoint(const PholmRayHit& hit) { return {hit.point.x, hit.point.y, hit.point.z}; }

}  // namespace

void CharFootPlacement::Reset() {
    ownerValue = 0.0f;
    legs[0].Reset();
    legs[1].Reset();
    smoothedSlope = 0.0f;
    instance = nullptr;
    scene = nullptr;
    // No leg is 0 or 1 less than this, so the next UpdateStride sees a change of stance and
    // samples the ground afresh. A w of 0 in stanceGround marks it as holding no point.
    stanceLeg = -1;
    stanceGround = {0.0f, 0.0f, 0.0f, 0.0f};
}

bool CharFootPlacement::FindLegs() {
    if (!instance)
        return false;
    const QoScene* legScene = FootPlacement_Scene(*this);
    // Both lookups run before the results are combined, so the second leg is resolved even if the
    // first one fails.
    const bool first = legs[0].FindJoints(legScene);
    const bool second = legs[1].FindJoints(legScene);
    return first && second;
}

void CharFootPlacement::AdaptToSlope(QoMtx* joints, PholmWorld* world, PholmRayHit* hit0,
                                     PholmRayHit* hit1) {
    const CharAnimEntry* entry = FootPlacement_BaseEntry(instance);
    // Written as a negated comparison so that a NaN rate is turned away too, together with entries
    // that hardly move.
    if (!entry || !(entry->speedFrameRate >= 0.01f) || !joints || !hit0 || !hit1 ||
        !legs[0].Found() || !legs[1].Found())
        return;
    PholmRayHit* hits[2] = {hit0, hit1};
    bool grounded = true;
    for (int i = 0; i < 2; ++i) {
        const QoVec foot =
            QoVecMtxTransform(IkRow(joints[legs[i].contactJoint], 3), instance->world);
        // The non-short-circuit &= makes both casts run, so both caller results are filled in even
        // if the first foot finds no ground.
        grounded &= FootPlacement_Cast(world, foot, {0.0f, -4.0f, 0.0f}, 0.0f, false, hits[i]);
    }
    if (!grounded)
        return;  // no ground under a foot: the pose stays as it is
    const QoVec d = IkSub(IkHitPoint(*hit1), IkHitPoint(*hit0));
    const float s = IkHorizontalDistance(d, {0.0f, 0.0f, 0.0f});
    // Height difference over horizontal distance between the two hits, limited to 0.8 either way.
    // Hits directly above one another give no slope, which also avoids the division by zero.
    const float slope = s > kIkEpsilon ? std::clamp(d.y / s, -0.8f, 0.8f) : 0.0f;
    const QoScene* legScene = FootPlacement_Scene(*this);
    for (const CharLegIK& leg : legs) {
        const float r =
            IkHorizontalDistance(IkRow(joints[leg.contactJoint], 3), {0.0f, 0.0f, 0.0f});
        // Each foot moves in proportion to its horizontal distance from the model origin: a slope
        // of 0.5 lowers a foot 0.2 away by 0.1.
        leg.ShiftFoot(legScene, {0.0f, -slope * r, 0.0f}, joints);
    }
}

void CharFootPlacement::UpdateStride(const QoMtx& world, QoMtx* joints, PholmWorld* physics) {
    const CharAnimEntry* entry = FootPlacement_BaseEntry(instance);
    // Forgetting the stance leg here makes the next moving animation take a new ground point
    // instead of one left over from before the stop. The zero test also protects the divisions by
    // cycles below.
    if (!entry || !(entry->speedFrameRate >= 0.01f) || entry->cycleCount == 0) {
        stanceLeg = -1;
        return;
    }
    if (!joints || !legs[0].Found() || !legs[1].Found())
        return;
    const float cycles = float(entry->cycleCount);
    const float stride = entry->speedFrameRate / cycles;
    const float h = 1.0f / (2.0f * cycles);
    // h is the share of progress taken by one half cycle, and t counts half cycles, shifted by
    // half of one. With 2 cycles h is 0.25, so progress 0.3 gives t = 1.7: leg 1, with frac 0.7 of
    // its stance done. From progress 1 back to 0, t drops by an even number, so the leg does not
    // change at the loop.
    const float t = (h * 0.5f + instance->GetBaseAnimState()->progress) / h;
    const int32_t n = int32_t(t);
    const float frac = t - float(n);
    const int32_t leg = n & 1;

    PholmRayHit hit;
    if (leg != stanceLeg) {
        // The ground point is sampled once per stance and kept in world space, so the slope is
        // measured from a fixed spot while the body travels. The cast covers one unit above and
        // below the foot.
        stanceLeg = leg;
        const QoVec foot = QoVecMtxTransform(IkRow(joints[legs[leg].contactJoint], 3), world);
        if (FootPlacement_Cast(physics, IkAdd(foot, {0.0f, 1.0f, 0.0f}), {0.0f, -2.0f, 0.0f}, 0.0f,
                               false, &hit))
            stanceGround = {hit.point.x, hit.point.y, hit.point.z, 1.0f};
        else
            stanceGround = {0.0f, 0.0f, 0.0f, 0.0f};
    }

    const CharLegIK& stance = legs[stanceLeg];
    QoVec landing = IkRow(joints[stance.contactJoint], 3);
    // Moves the contact point along the model's negative z by the part of the stride still to
    // come: at frac 0.7 that is 0.3 of a stride. This must happen before the transform to world
    // space.
    landing.z -= (1.0f - frac) * stride;
    landing = QoVecMtxTransform(landing, world);
    float slope = 0.0f;
    if (stanceGround.w != 0.0f &&
        FootPlacement_Cast(physics, IkAdd(landing, {0.0f, 1.0f, 0.0f}), {0.0f, -2.0f, 0.0f},
                           stance.contactHeight * 0.5f, true, &hit)) {
        const QoVec ground = {stanceGround.x, stanceGround.y, stanceGround.z};
        const float dy = hit.point.y - ground.y;
        const float s = IkHorizontalDistance(IkHitPoint(hit), ground);
        if (s > kIkEpsilon)
            slope = dy / s;
        // Tiny runs or rises count as level ground, as their ratio would be mostly noise.
        if (std::fabs(s) < 0.01f || std::fabs(dy) < 0.01f)
            slope = 0.0f;
        slope = std::clamp(slope, -0.4f, 0.4f);
    }
    // Covers 70 percent of the remaining gap on each call: from 0 toward 0.4 it goes 0.28, then
    // 0.364. If no ground is found, slope is 0 and the correction fades out the same way instead
    // of snapping off.
    smoothedSlope += (slope - smoothedSlope) * 0.7f;

    const QoScene* legScene = FootPlacement_Scene(*this);
    for (const CharLegIK& l : legs) {
        const float z = joints[l.contactJoint].m[3][2];
        // z keeps its sign, so feet on opposite sides of the origin move in opposite directions:
        // with a slope of 0.2, z = -0.5 raises the foot by 0.1 and z = 0.5 lowers it by 0.1.
        l.ShiftFoot(legScene, {0.0f, -smoothedSlope * z, 0.0f}, joints);
    }
}

// Returns how far the ground lies below foot, negative if above, or the negative float maximum if
// there is none. The same value replaces the cast fraction in result->distance, so callers must
// not read that as a fraction.
float CharFootPlacement::ProbeGround(const QoVec& foot, float radius, PholmRayHit* result,
                                     PholmWorld* world) {
    g_charFootProbeMask &= ~0x8000u;
    const float legLength = legs[0].thighLength + legs[0].shinLength;
    PholmRayHit local;
    PholmRayHit* hit = result ? result : &local;
    *hit = {};
    hit->distance = 1.0f;
    float depth = -kIkFloatMax;
    if (world) {
        PholmRayQuery q;
        // Starts one leg length above the foot, so that ground higher than the foot is met as
        // well. The length comes from leg 0, which must have been measured.
        q.Init({foot.x, foot.y + legLength, foot.z, 1.0f}, {0.0f, -5.0f, 0.0f, 0.0f});
        q.SetId(g_charFootProbeMask);
        q.radius = radius;
        // Characters, dynamic bodies and near-vertical faces do not count as ground. Just one
        // sweep is made, so when its hit is refused, nothing behind it is tried.
        if (world->SweepCast(q, hit) && hit->body &&
            !(hit->body->GetKind() & kPholmEntityCharacter) &&
            (hit->body->GetLayer() & kPholmLayerMotionMask) != kPholmLayerDynamic &&
            hit->normal.y >= 0.1f)
            depth = hit->distance * 5.0f - legLength;
    }
    hit->distance = depth;
    return depth;
}

void CharFootPlacement::TiltBody(QoMtx* joints, float slope) {
    if (!instance || !joints || !legs[0].Found() || !legs[1].Found())
        return;
    const QoScene* legScene = FootPlacement_Scene(*this);
    const QoSkeleton* s = IkSkeleton(legScene);
    // Joint 6 is read directly as the centre of the tilt, so the skeleton must have at least seven
    // joints.
    if (!s || s->jointCount <= 6)
        return;
    const QoVec centre = IkRow(joints[6], 3);
    const QoVec c0 = IkRow(joints[legs[0].contactJoint], 3);
    const QoVec c1 = IkRow(joints[legs[1].contactJoint], 3);
    const QoVec mid = {(c0.x + c1.x) * 0.5f, 0.0f, (c0.z + c1.z) * 0.5f};
    const float span = IkHorizontalDistance(mid, centre);
    // slope is used as a height: it is the lift at the midpoint between the contact joints, shared
    // out over the distance from joint 6. With slope 0.1 and span 0.5, a joint 0.25 away rises by
    // 0.05.
    const float perUnit = span > kIkEpsilon ? slope / span : 0.0f;
    CharPose_RaiseJointsBySlope(legScene, 1, 6, perUnit, centre, joints);
    // These offsets assume a fixed joint layout below the contact joints. The lifts add up, so a
    // joint covered by several of these calls is raised by each; a start index below zero raises
    // nothing.
    CharPose_RaiseJointTree(legScene, legs[1].contactJoint - 6, slope, joints);
    CharPose_RaiseJointTree(legScene, legs[0].contactJoint - 2, slope, joints);
    CharPose_RaiseJointTree(legScene, legs[1].contactJoint - 2, slope, joints);
}

// ---- Reach chain -------------------------------------------------------------

void CharReachIK::Reset() {
    bendSign = 1.0f;
    weight = 0.0f;
    // At this rate the weight climbs from 0 to 1 in about 20 updates.
    rate = 0.05f;
    valid = 0;
    upperLengthSq = lowerLengthSq = reach = 0.0f;
    shoulder = elbow = wrist = hand = kCharIKNoJoint;
    shoulderIdx = elbowIdx = wristIdx = handIdx = kCharIKNoJoint;
    defaultFlag = 1;
    // With a stored target wanted but none present, Update moves nothing until StoreTarget
    // supplies one or ClearTarget switches it to searching.
    useStoredTarget = 1;
    targetStored = 0;
    storedPosition = storedNormal = {0.0f, 0.0f, 0.0f};
}

void CharReachIK::Start(float newRate) {
    // Restarts the fade-in only; a stored target and the joint setup stay as they are.
    rate = newRate;
    weight = 0.0f;
}

// Keeps two sets of indices: the joints as numbered in the skeleton, for parents and bind
// matrices, and their matrix indices, for the pose array. The two must not be mixed.
bool CharReachIK::Init(const QoScene* scene, int32_t shoulderJoint, int32_t elbowJoint,
                       int32_t wristJoint, int32_t handJoint) {
    const QoSkeleton* s = IkSkeleton(scene);
    const int32_t given[4] = {shoulderJoint, elbowJoint, wristJoint, handJoint};
    uint8_t stored[4];
    valid = 1;
    for (int i = 0; i < 4; ++i) {
        const bool inside = given[i] >= 0 && given[i] < kCharIKNoJoint;
        stored[i] = inside ? uint8_t(given[i]) : kCharIKNoJoint;
        if (!inside || !s || given[i] >= s->jointCount)
            valid = 0;
    }
    shoulder = stored[0];
    elbow = stored[1];
    wrist = stored[2];
    hand = stored[3];
    shoulderIdx = elbowIdx = wristIdx = handIdx = kCharIKNoJoint;
    if (!valid)
        return false;

    shoulderIdx = uint8_t(QoSceneJointMatrixIndex(scene, shoulder));
    elbowIdx = uint8_t(QoSceneJointMatrixIndex(scene, elbow));
    wristIdx = uint8_t(QoSceneJointMatrixIndex(scene, wrist));
    handIdx = uint8_t(QoSceneJointMatrixIndex(scene, hand));
    // Without a matrix of its own the hand falls back to the wrist, which is then what MoveHand
    // brings to the target. The other three joints are required.
    if (handIdx == kCharIKNoJoint)
        handIdx = wristIdx;
    if (shoulderIdx == kCharIKNoJoint || elbowIdx == kCharIKNoJoint || wristIdx == kCharIKNoJoint) {
        valid = 0;
        return false;
    }

    // The bind pose of the skeleton, each joint's local matrix on its
    // parent's.
    QoMtx bind[256];
    // Parents must precede their children, as bind[p] has to be complete before it is used.
    for (int32_t j = 0; j < s->jointCount; ++j) {
        const int32_t p = QoSkelParent(s, j);
        if (p == kQoSkelRoot)
            bind[j] = s->joints[j].bind;
        else
            QoMtxMul(&bind[j], &s->joints[j].bind, &bind[p]);
    }
    const QoVec sp = IkRow(bind[shoulder], 3), ep = IkRow(bind[elbow], 3),
                wp = IkRow(bind[wrist], 3);
    const float upper = IkLength(IkSub(ep, sp)), lower = IkLength(IkSub(wp, ep));
    upperLengthSq = upper * upper;
    lowerLengthSq = lower * lower;
    reach = upper + lower;
    // Records whether the elbow's bind x row runs with the lower arm or against it; MoveHand
    // writes the arm's x axes with this sign.
    bendSign = IkDot(IkRow(s->joints[elbow].bind, 0), IkSub(wp, ep)) > 0.0f ? 1.0f : -1.0f;
    return true;
}

void CharReachIK::Update(Entity* target, const QoScene* scene, const QoMtx& world, QoMtx* joints) {
    if (!valid || !joints)
        return;
    // The weight rises before the target is looked up, so the fade-in advances even on calls that
    // find none.
    weight = std::min(1.0f, weight + rate);
    QoVec position, normal;
    bool found;
    if (useStoredTarget) {
        found = GetTarget(target, &position, &normal) != 0;
    } else {
        found = FindTarget(target, world, joints, &position, &normal);
        // Storing each search result lets a later read through GetTarget follow the object as it
        // moves.
        if (found)
            StoreTarget(target, position, normal);
    }
    if (found)
        MoveHand(scene, world, position, normal, joints);
}

void CharReachIK::UpdateTo(const QoMtx& target, const QoScene* scene, const QoMtx& world,
                           QoMtx* joints) {
    if (!valid || !joints)
        return;
    weight = std::min(1.0f, weight + rate);
    // Row 3 of the target matrix is the point to reach and row 0 the surface normal, both in world
    // space.
    MoveHand(scene, world, IkRow(target, 3), IkRow(target, 0), joints);
}

// Tries a fan of points around the shoulder and picks the nearest surface point of the target's
// shape. The outputs are written only on success, and either may be null.
bool CharReachIK::FindTarget(Entity* target, const QoMtx& world, const QoMtx* joints,
                             QoVec* position, QoVec* normal) const {
    if (!valid || !joints || !target || !target->GetGeom())
        return false;
    const Geom* geom = target->GetGeom();
    const QoVec s = IkRow(joints[shoulderIdx], 3);
    const QoVec w = IkRow(joints[wristIdx], 3);
    const QoVec h = IkRow(joints[handIdx], 3);
    const QoVec axis = IkUnit(
        IkScale(IkRotate(IkCross(IkSub(w, s), IkRow(joints[wristIdx], 1)), world), bendSign));
    if (IkDot(axis, axis) == 0.0f)
        return false;
    // The first direction is square to the line from shoulder to hand; each pass turns it one step
    // about the axis before testing, so this direction itself is not tried.
    QoVec probe = IkCross(axis, IkScale(IkRotate(IkSub(h, s), world), 0.8f));
    // Compared with a squared distance, so the real limit is about 0.89 of the reach: a reach of
    // 0.6 gives 0.288, or roughly 0.54 units between probe and surface.
    const float limit = reach * reach * 0.8f;
    const QoVec origin = QoVecMtxTransform(s, world);
    QoMtx turn;
    QoMtxSetRotAxis(&turn, -970, &axis);

    float best = kIkFloatMax;
    QoVec bestPoint = {}, bestNormal = {};
    for (int i = 0; i < 15; ++i) {
        probe = IkRotate(probe, turn);
        const QoVec point = IkAdd(origin, probe);
        PholmVec surface = {};
        // kIkFloatMax: the shape gives no answer, so the object is no target.
        const float dist =
            geom->ClosestPoint({point.x, point.y, point.z, 1.0f}, &surface, kIkFloatMax);
        // Points touching or almost touching the surface are passed over, as they give no
        // dependable direction for the normal. Being written as a negation, the test rejects a NaN
        // distance as well.
        if (!(dist > 0.005f && dist < kIkFloatMax && dist < best))
            continue;
        const QoVec sp = {surface.x, surface.y, surface.z};
        const QoVec away = IkSub(point, sp);
        if (IkDot(away, away) < limit) {
            best = dist;
            bestPoint = sp;
            bestNormal = away;
        }
    }
    if (best == kIkFloatMax)
        return false;
    if (position)
        *position = bestPoint;
    if (normal)
        *normal = IkUnit(bestNormal);
    return true;
}

void CharReachIK::StoreTarget(Entity* target, const QoVec& position, const QoVec& normal) {
    if (!target)
        return;
    // Kept in the target's own space; GetTarget applies the target's matrix at the time of
    // reading, so the point stays fixed to a moving object.
    storedPosition = IkInvTransform(position, target->GetMatrix());
    storedNormal = IkRotateInv(normal, target->GetMatrix());
    targetStored = 1;
}

uint8_t CharReachIK::GetTarget(Entity* target, QoVec* position, QoVec* normal) const {
    if (!target || !targetStored)
        return 0;
    if (position)
        *position = QoVecMtxTransform(storedPosition, target->GetMatrix());
    if (normal)
        *normal = IkRotate(storedNormal, target->GetMatrix());
    return targetStored;
}

bool CharReachIK::ClearTarget() {
    // Besides dropping the target this makes Update search on each call from now on; Reset turns
    // stored mode back on.
    useStoredTarget = 0;
    targetStored = 0;
    return false;
}

void CharReachIK::MoveHand(const QoScene* scene, const QoMtx& world, const QoVec& position,
                           const QoVec& normal, QoMtx* joints) const {
    const QoSkeleton* s = IkSkeleton(scene);
    if (!s)
        return;
    // Hand alignment: the wrist's y axis turns toward the surface normal by
    // the weight; the wrist and everything below it turn with it and move
    // the hand that part of the way onto the target.
    QoMtx& wm = joints[wristIdx];
    const QoVec m = IkScale(IkRotateInv(normal, world), bendSign);
    const QoVec r1 = IkUnit(IkRow(wm, 1));
    // At weight 0 the axis stays as it is and at 1 it meets the normal; in between, the straight
    // blend is brought back to unit length so that it can define a rotation.
    const QoVec p = IkUnit(IkAdd(r1, IkScale(IkSub(m, r1), weight)));
    QoMtx turn;
    QoMtxSetRotBetween(&turn, &r1, &p);
    const QoVec oldWrist = IkRow(wm, 3);
    const QoVec targetModel = IkInvTransform(position, world);
    // Where the hand would be after the turn alone. The shift is measured from there, so at weight
    // 1 the hand lands exactly on the target; at 0.25, a gap of 0.4 is closed by 0.1.
    const QoVec newHand =
        IkAdd(oldWrist, IkRotate(IkSub(IkRow(joints[handIdx], 3), oldWrist), turn));
    const QoVec shift = IkScale(IkSub(targetModel, newHand), weight);
    for (int r = 0; r < 3; ++r)
        IkSetRow(&wm, r, IkRotate(IkRow(wm, r), turn));
    IkSetRow(&wm, 3, IkAdd(oldWrist, shift));
    IkSetAffineColumn(&wm);
    const int32_t end = IkTreeEnd(s, wrist);
    for (int32_t j = wrist + 1; j < end; ++j) {
        const int32_t idx = QoSceneJointMatrixIndex(scene, j);
        // A joint that shares the wrist's matrix has already been moved above and must not be
        // turned twice.
        if (idx == kCharIKNoJoint || idx == wristIdx)
            continue;
        QoMtx& d = joints[idx];
        for (int r = 0; r < 3; ++r)
            IkSetRow(&d, r, IkRotate(IkRow(d, r), turn));
        IkSetRow(&d, 3,
                 IkAdd(IkAdd(oldWrist, IkRotate(IkSub(IkRow(d, 3), oldWrist), turn)), shift));
        IkSetAffineColumn(&d);
    }

    // The arm: the elbow where both bones reach the wrist, bent toward the
    // elbow's y axis.
    QoMtx& sm = joints[shoulderIdx];
    QoMtx& em = joints[elbowIdx];
    const QoVec sp = IkRow(sm, 3), wp = IkRow(wm, 3);
    const QoVec d = IkSub(wp, sp);
    // Past full reach the wrist still stays where it was put. The elbow then divides the line in
    // the ratio of the bones: upper 0.6, lower 0.4 and a wrist 1.2 away put it at 0.72, as d
    // itself is not shortened.
    const float dd = std::min(IkDot(d, d), reach * reach);
    if (!(dd > kIkEpsilon))
        return;  // the wrist on the shoulder: no direction to solve along
    const float dl = std::sqrt(dd);
    const float x = (upperLengthSq - lowerLengthSq + dd) / (2.0f * dl);
    const float kk = upperLengthSq - x * x;
    const float k = kk > 0.0f ? std::sqrt(kk) : 0.0f;
    const QoVec n = IkUnit(IkCross(IkRow(em, 1), d));
    const QoVec ep = IkSub(IkAdd(sp, IkScale(d, x / dl)), IkScale(n, k));
    // Row 0 follows the bone exactly, while the old row 1 only fixes the roll about it, so it has
    // to be read before the last step rewrites it.
    auto frame = [&](QoMtx* mtx, const QoVec& along) {
        IkSetRow(mtx, 0, IkScale(IkUnit(along), bendSign));
        IkSetRow(mtx, 2, IkUnit(IkCross(IkRow(*mtx, 0), IkRow(*mtx, 1))));
        IkSetRow(mtx, 1, IkCross(IkRow(*mtx, 2), IkRow(*mtx, 0)));
        IkSetAffineColumn(mtx);
    };
    frame(&sm, IkSub(ep, sp));
    IkSetRow(&em, 3, ep);
    frame(&em, IkSub(wp, ep));

    // The joints between shoulder and elbow and between elbow and wrist
    // follow their parents.
    auto rebuild = [&](int32_t from, int32_t to) {
        for (int32_t j = from + 1; j < to; ++j) {
            const int32_t idx = QoSceneJointMatrixIndex(scene, j);
            const int32_t parent = QoSkelParent(s, j);
            const int32_t pidx =
                parent == kQoSkelRoot ? kCharIKNoJoint : QoSceneJointMatrixIndex(scene, parent);
            if (idx == kCharIKNoJoint || pidx == kCharIKNoJoint)
                continue;
            // Bind matrix times the parent's new matrix, so this has to follow both frame calls,
            // and parents must come before children. Shoulder, elbow and wrist lie outside the
            // loops and keep their solved matrices.
            QoMtxMul(&joints[idx], &s->joints[j].bind, &joints[pidx]);
        }
    };
    rebuild(shoulder, elbow);
    rebuild(elbow, wrist);
}
