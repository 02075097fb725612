/*
 * Copies the state of a level object (enabled, visible, body, alpha and, where the record has
 * them, animation and matrix) into a small record, streams that record and puts it back on the
 * object. The four record types share one set of helpers: each passes pointers to the fields it
 * has, and a null pointer switches that part off. Capture or CaptureStart fills the record,
 * Serialise writes or reads it, and Restore applies what it then holds. The low eight flag bits
 * carry the on/off states; higher bits are left as they were.
 */
#include "game/gizmos/PropMemo.h"

#include "davade/qo3d/qoscene.h"
#include "davade/qomath/qomtx.h"
#include "dovidaz/Serialise/EdStream.h"
#include "game/gizmos/LevelProp.h"

#include <cmath>

namespace {

// The fields a record has beyond its flags; null for those it lacks.
struct PropMemoFields {
    // Capturing and restoring test time alone before they use speed, so the two must be set or
    // null together. alpha is used without a test and must never be null.
    float* time;
    float* speed;
    float* alpha;
    QoMtx* matrix;
};

// The flag bits that are streamed: the low four for a record without animation fields, the low
// eight for one with them.
constexpr uint16_t kPropMemoBaseBits = 0x0F;
constexpr uint16_t kPropMemoAnimBits = 0xFF;
constexpr uint16_t kPropMemoTrackBits =
    kZuboProgressPlaying | kZuboProgressPreRoll | kZuboProgressLoop | kZuboProgressHold;

// Mirrors the low `bits` bits and drops the rest: binary 0001 becomes 1000 with 4 bits, 10000000
// with 8. Mirroring twice at the same width gives the low bits back, so writing and reading can
// share it.
uint8_t PropMemo_reverse(uint8_t v, int32_t bits) {
    uint8_t out = 0;
    for (int32_t i = 0; i < bits; ++i)
        if (v & (1u << i))
            out = uint8_t(out | (1u << (bits - 1 - i)));
    return out;
}

// A float read from a saved game: non-finite values give way to `fallback`,
// the rest are kept within [lo, hi].
float PropMemo_bounded(float v, float fallback, float lo, float hi) {
    // NaN fails both comparisons below and would pass through unchanged, so it has to be caught
    // first.
    if (!std::isfinite(v))
        return fallback;
    return v < lo ? lo : v > hi ? hi : v;
}

// The order of the transfers is the saved layout: flags, time, speed, alpha, matrix, with absent
// fields taking no room. Changing the order or a width makes existing saves read wrongly.
void PropMemo_serialise(EdStream* stream, uint16_t* flags, const PropMemoFields& f) {
    if (!stream)
        return;
    const bool anim = f.time != nullptr;
    const int32_t bits = anim ? 8 : 4;
    const uint16_t mask = anim ? kPropMemoAnimBits : kPropMemoBaseBits;
    uint8_t value = 0;
    if (stream->IsWriting())
        value = PropMemo_reverse(uint8_t(*flags & mask), bits);
    if (anim) {
        stream->Transfer(&value, 1, 1);
    } else {
        // The width of 4 holds for the flags alone; it goes back to 0 before the floats are
        // transferred.
        stream->bitWidth = 4;
        stream->Transfer(&value, 1, 1);
        stream->bitWidth = 0;
    }
    // Bits outside the mask keep their value: without animation, flags 0x0130 and a streamed
    // binary 1000 give 0x0130 | 0x0001 = 0x0131.
    if (!stream->IsWriting())
        *flags = uint16_t((*flags & ~mask) | (PropMemo_reverse(value, bits) & mask));
    if (f.time)
        stream->Transfer(f.time, 4, 1);
    if (f.speed)
        stream->Transfer(f.speed, 4, 1);
    stream->Transfer(f.alpha, 4, 1);
    if (f.matrix)
        stream->Transfer(f.matrix, 4, 16);
    if (stream->IsWriting())
        return;
    // Saved games are outside input: keep what is read usable.
    constexpr float kBig = 1.0e6f;
    if (f.time)
        *f.time = PropMemo_bounded(*f.time, 1.0f, -kBig, kBig);
    if (f.speed)
        *f.speed = PropMemo_bounded(*f.speed, 0.0f, -kBig, kBig);
    *f.alpha = PropMemo_bounded(*f.alpha, 1.0f, 0.0f, 1.0f);
    if (f.matrix)
        for (int32_t r = 0; r < 4; ++r)
            for (int32_t c = 0; c < 4; ++c)
                if (!std::isfinite(f.matrix->m[r][c]) || std::fabs(f.matrix->m[r][c]) > kBig) {
                    // One bad element replaces the whole matrix, so no mix of read and repaired
                    // values is left.
                    QoMtxSetIdentity(f.matrix);
                    return;
                }
}

// Without an animation instance, time and speed keep their earlier values and the track bits end
// up clear.
void PropMemo_capture(ZuboSpecial* s, uint16_t* flags, const PropMemoFields& f) {
    if (!s)
        return;
    // Built up from 0 and put in place of all low eight bits at the end, so no state bit of an
    // earlier capture survives.
    uint16_t out = 0;
    if (s->IsEnabled())
        out |= kZuboProgressEnabled;
    // A special with no scene object counts as visible. One without physics gets the BodyQuery bit
    // but not BodyAwake.
    if (!s->sceneObject || s->sceneObject->IsVisible())
        out |= kZuboProgressVisible;
    const bool physics = (s->GetFlags() & kZuboSpecialPhysics) != 0;
    if (physics && s->IsBodyAwake())
        out |= kZuboProgressBodyAwake;
    if (!physics || s->BodyQuery())
        out |= kZuboProgressBodyQuery;
    *f.alpha = s->GetAlpha();
    if (f.time) {
        if (const QoSceneTrack* a = s->GetAnimInstance()) {
            out |= ZuboProgress_FromTrack(a->flags);
            *f.time = a->time;
            *f.speed = a->rate;
        }
    }
    if (f.matrix)
        *f.matrix = *s->GetWorldMatrix();
    *flags = uint16_t((*flags & ~kPropMemoAnimBits) | out);
}

void PropMemo_captureStart(ZuboSpecial* s, uint16_t* flags, const PropMemoFields& f) {
    if (!s)
        return;
    // These two are set whatever the special's present state; the other bits come from its start
    // values.
    uint16_t out = kZuboProgressEnabled | kZuboProgressBodyQuery;
    if (s->StartVisible())
        out |= kZuboProgressVisible;
    if (s->StartBodyAwake())
        out |= kZuboProgressBodyAwake;
    *f.alpha = s->GetStartAlpha();
    if (f.time && s->GetAnimInstance()) {
        out |= s->StartAnimProgress();
        *f.time = s->GetStartTime();
        *f.speed = s->GetStartSpeed();
    }
    if (f.matrix)
        *f.matrix = s->startMatrix;
    *flags = uint16_t((*flags & ~kPropMemoAnimBits) | out);
}

// The caller makes sure that s and f.time are not null.
void PropMemo_restoreAnim(ZuboSpecial* s, uint16_t flags, const PropMemoFields& f) {
    QoSceneTrack* a = s->GetAnimInstance();
    if (!a)
        return;
    // Just the four mapped track flags are replaced and the track's others stay.
    // ZuboProgress_ToTrack ignores the enabled, visible and body bits, so the flags can be passed
    // whole.
    a->flags = (a->flags & ~ZuboProgress_ToTrack(kPropMemoTrackBits)) | ZuboProgress_ToTrack(flags);
    s->SetAnimTime(*f.time);
    a->rate = *f.speed;
}

// `placeAt`: the matrix the record puts the special at (null: it stays).
void PropMemo_restore(ZuboSpecial* s, uint16_t flags, const PropMemoFields& f, const QoMtx* placeAt,
                      bool animFirst) {
    if (!s)
        return;
    // With animFirst the time is set before SetWorldMatrix runs, otherwise after it.
    if (f.time && animFirst)
        PropMemo_restoreAnim(s, flags, f);
    s->flags = uint16_t((flags & kZuboProgressEnabled) ? (s->flags | kZuboSpecialEnabled)
                                                       : (s->flags & ~kZuboSpecialEnabled));
    if (s->sceneObject) {
        s->sceneObject->SetVisible((flags & kZuboProgressVisible) ? 1 : 0);
        s->SetAlpha(*f.alpha);
    }
    // The placement comes from placeAt alone; f.matrix is not read here.
    if (placeAt)
        s->SetWorldMatrix(placeAt);
    s->SetBodyEnabled((flags & kZuboProgressBodyAwake) ? 1 : 0);
    if (f.time && !animFirst)
        PropMemo_restoreAnim(s, flags, f);
}

}  // namespace

// The names do not pair up by sound: PreRoll stands for the Held track flag, and Hold for
// UseInstanceMtx.
uint16_t ZuboProgress_FromTrack(uint32_t trackFlags) {
    uint16_t out = 0;
    if (trackFlags & kQoTrackPlaying)
        out |= kZuboProgressPlaying;
    if (trackFlags & kQoTrackHeld)
        out |= kZuboProgressPreRoll;
    if (trackFlags & kQoTrackLoop)
        out |= kZuboProgressLoop;
    if (trackFlags & kQoTrackUseInstanceMtx)
        out |= kZuboProgressHold;
    return out;
}

// The exact inverse for these four pairs; a pair changed in one function must change in the other,
// or a capture and restore would alter the track.
uint32_t ZuboProgress_ToTrack(uint16_t progressFlags) {
    uint32_t out = 0;
    if (progressFlags & kZuboProgressPlaying)
        out |= kQoTrackPlaying;
    if (progressFlags & kZuboProgressPreRoll)
        out |= kQoTrackHeld;
    if (progressFlags & kZuboProgressLoop)
        out |= kQoTrackLoop;
    if (progressFlags & kZuboProgressHold)
        out |= kQoTrackUseInstanceMtx;
    return out;
}

void ZuboSpecialProgress_NoAnim_NoMatrix::Serialise(EdStream* stream) {
    PropMemo_serialise(stream, &progressFlags, {nullptr, nullptr, &alpha, nullptr});
}
void ZuboSpecialProgress_NoAnim_NoMatrix::Capture(ZuboSpecial* special) {
    PropMemo_capture(special, &progressFlags, {nullptr, nullptr, &alpha, nullptr});
}
void ZuboSpecialProgress_NoAnim_NoMatrix::CaptureStart(ZuboSpecial* special) {
    PropMemo_captureStart(special, &progressFlags, {nullptr, nullptr, &alpha, nullptr});
}
void ZuboSpecialProgress_NoAnim_NoMatrix::Restore(ZuboSpecial* special) {
    PropMemo_restore(special, progressFlags, {nullptr, nullptr, &alpha, nullptr}, nullptr, false);
}

void ZuboSpecialProgress_NoAnim_Matrix::Serialise(EdStream* stream) {
    PropMemo_serialise(stream, &progressFlags, {nullptr, nullptr, &alpha, &matrix});
}
void ZuboSpecialProgress_NoAnim_Matrix::Capture(ZuboSpecial* special) {
    PropMemo_capture(special, &progressFlags, {nullptr, nullptr, &alpha, &matrix});
}
void ZuboSpecialProgress_NoAnim_Matrix::CaptureStart(ZuboSpecial* special) {
    PropMemo_captureStart(special, &progressFlags, {nullptr, nullptr, &alpha, &matrix});
}
// animFirst makes no difference here, as the record has no time.
void ZuboSpecialProgress_NoAnim_Matrix::Restore(ZuboSpecial* special) {
    PropMemo_restore(special, progressFlags, {nullptr, nullptr, &alpha, &matrix}, &matrix, false);
}

void ZuboSpecialProgress_Anim_NoMatrix::Serialise(EdStream* stream) {
    PropMemo_serialise(stream, &progressFlags, {&time, &speed, &alpha, nullptr});
}
void ZuboSpecialProgress_Anim_NoMatrix::Capture(ZuboSpecial* special) {
    PropMemo_capture(special, &progressFlags, {&time, &speed, &alpha, nullptr});
}
void ZuboSpecialProgress_Anim_NoMatrix::CaptureStart(ZuboSpecial* special) {
    PropMemo_captureStart(special, &progressFlags, {&time, &speed, &alpha, nullptr});
}
// The null test sits in the argument because startMatrix would be reached before PropMemo_restore
// can turn a null special away.
void ZuboSpecialProgress_Anim_NoMatrix::Restore(ZuboSpecial* special) {
    // The animation first, then the start matrix: the special stands at its
    // start place showing the stored frame.
    PropMemo_restore(special, progressFlags, {&time, &speed, &alpha, nullptr},
                     special ? &special->startMatrix : nullptr, true);
}

void ZuboSpecialProgress_Anim_Matrix::Serialise(EdStream* stream) {
    PropMemo_serialise(stream, &progressFlags, {&time, &speed, &alpha, &matrix});
}
void ZuboSpecialProgress_Anim_Matrix::Capture(ZuboSpecial* special) {
    PropMemo_capture(special, &progressFlags, {&time, &speed, &alpha, &matrix});
}
void ZuboSpecialProgress_Anim_Matrix::CaptureStart(ZuboSpecial* special) {
    PropMemo_captureStart(special, &progressFlags, {&time, &speed, &alpha, &matrix});
}
// Here the stored matrix is set first and the animation after it, the reverse of
// ZuboSpecialProgress_Anim_NoMatrix.
void ZuboSpecialProgress_Anim_Matrix::Restore(ZuboSpecial* special) {
    PropMemo_restore(special, progressFlags, {&time, &speed, &alpha, &matrix}, &matrix, false);
}
