/*
 * Finds touching characters, changes their horizontal velocities in answer, and keeps the masks of
 * who perceives whom. Chars_FindContacts clears the contact bits of tested pairs that do not touch
 * and hands the touching ones to a callback. Chars_BumpResponse sets those bits, and what it finds
 * there beforehand tells a lasting contact from a new one. Awareness is separate:
 * Chars_UpdateAwareness walks seeker and target lists from a cursor stored in the table, and
 * Chars_SweepRay supplies its line of sight. The small setters at the end pack character state
 * into the same contactFlags word that the contact and awareness rules read.
 */
#include "game/characters/CharContacts.h"

#include "davade/qomath/qoangle.h"
#include "dovidaz/Framework/WorldQuery.h"
#include "game/characters/gameobject.h"
#include "game/flow/GameHooks.h"
#include "game/maths/gamemaths.h"

#include <algorithm>
#include <cmath>

namespace {

// The bit of a character index; 0 outside 0 to 63.
uint64_t CharContact_bit(int32_t index) {
    // The range test comes first because shifting by a negative count or by 64 and more is
    // undefined. A result of 0 makes mask tests fail and sets or clears do nothing, so a character
    // without a valid index is never excluded or remembered by the others.
    return index >= 0 && index < kCharAwarenessSlots ? uint64_t(1) << index : 0;
}

// With several bits in flag, one of them being set is enough.
bool CharContact_has(const GameObject* c, uint32_t flag) { return (c->contactFlags & flag) != 0; }

// A horizontal direction (x, z) from a random 16-bit angle.
void CharContact_randomDirection(float* x, float* z) {
    const float angle = float(Rand16() & 0xFFFF) * kQoAngToRad;
    *x = std::sin(angle);
    *z = std::cos(angle);
}

// The horizontal unit vector from `from` to `to`; a random one when they
// coincide.
void CharContact_direction(const QoVec& from, const QoVec& to, float* x, float* z) {
    const float dx = to.x - from.x;
    const float dz = to.z - from.z;
    const float length = std::sqrt(dx * dx + dz * dz);
    // Written as a negated comparison so that a NaN length also takes the random direction; an
    // infinite one would otherwise divide down to zero or NaN.
    if (!(length > 0.0f) || !std::isfinite(length)) {
        CharContact_randomDirection(x, z);
        return;
    }
    *x = dx / length;
    *z = dz / length;
}

// moveVelocity has two elements, and its second is z, not y.
void CharContact_refreshMove(GameObject* c) {
    c->moveVelocity[0] = c->vel.x;
    c->moveVelocity[1] = c->vel.z;
}

// Compares the previous positions, not the current ones, and ignores height: two characters
// standing exactly above one another without horizontal speed count as at rest. Such a pair has no
// usable line to be pushed along, hence the random separation.
bool CharContact_atRest(const GameObject* a, const GameObject* b) {
    return std::fabs(a->prevPos.x - b->prevPos.x) < kCharRestEpsilon &&
           std::fabs(a->prevPos.z - b->prevPos.z) < kCharRestEpsilon &&
           std::fabs(a->vel.x) < kCharRestEpsilon && std::fabs(a->vel.z) < kCharRestEpsilon &&
           std::fabs(b->vel.x) < kCharRestEpsilon && std::fabs(b->vel.z) < kCharRestEpsilon;
}

// The comparisons are inclusive, so boxes that merely share a face still go on to the finer test.
bool CharContact_boxesOverlap(const QoVec& minA, const QoVec& maxA, const QoVec& minB,
                              const QoVec& maxB) {
    return minA.x <= maxB.x && minB.x <= maxA.x && minA.y <= maxB.y && minB.y <= maxA.y &&
           minA.z <= maxB.z && minB.z <= maxA.z;
}

// Treats the pair as spheres, with the height squashed when a character is taller or flatter than
// its radius. With radii summing to 1 and half heights to 2, a height difference of 1.2 becomes
// 0.6; at a horizontal distance of 0.7 the sum is 0.49 + 0.36 = 0.85, below 1, so they touch.
bool CharContact_touch(const GameObject* a, const GameObject* b) {
    const float dx = a->pos.x - b->pos.x;
    const float dz = a->pos.z - b->pos.z;
    float dy = a->pos.y - b->pos.y;
    const float radii = a->radius + b->radius;
    const float heights = a->halfHeight + b->halfHeight;
    if ((a->halfHeight != a->radius || b->halfHeight != b->radius) && heights > 0.0f)
        dy *= radii / heights;
    // Strictly less, so two characters with zero radii never touch.
    return dx * dx + dy * dy + dz * dz < radii * radii;
}

// Soft push: b eases towards +push and a towards -push, each unless
// anchored or bump-immune.
void CharContact_softPush(GameObject* a, GameObject* b) {
    float nx, nz;
    CharContact_direction(a->pos, b->pos, &nx, &nz);
    const float px = nx * kCharSoftPushSpeed;
    const float pz = nz * kCharSoftPushSpeed;
    // Calls through the AnimHook_Lerp pointer unchecked; Chars_BumpResponse tests it before
    // starting a soft push.
    auto ease = [](GameObject* c, float x, float z) {
        if (CharContact_has(c, kCharContactAnchored | kCharContactBumpImmune))
            return;
        c->vel.x = AnimHook_Lerp(c->vel.x, x, kCharSoftPushRate);
        c->vel.z = AnimHook_Lerp(c->vel.z, z, kCharSoftPushRate);
    };
    // The direction runs from a to b, so the positive push carries b away and the negative one
    // carries a away.
    ease(b, px, pz);
    ease(a, -px, -pz);
}

// A continuing contact: both leave the mean velocity, pushed apart along
// the line between their previous positions at a clamped speed.
void CharContact_pushApart(GameObject* a, GameObject* b) {
    float nx, nz;
    CharContact_direction(a->prevPos, b->prevPos, &nx, &nz);
    // The mean counts both velocities even when one character is anchored, so an anchored
    // character's own velocity still affects the free one.
    const float vx = (a->vel.x + b->vel.x) * 0.5f;
    const float vz = (a->vel.z + b->vel.z) * 0.5f;
    // Clamped before the factor, so the push lies between about 0.476 and 0.951 however slow or
    // fast the pair moves. With a at 1 towards a resting b, the mean is 0.5 and the push about
    // 0.714: a leaves at -0.214 and b at 1.214.
    const float length =
        std::clamp(std::sqrt(vx * vx + vz * vz), kCharPushSpeedMin, kCharPushSpeedMax) *
        kCharPushFactor;
    const float px = nx * length;
    const float pz = nz * length;
    const bool anchoredA = CharContact_has(a, kCharContactAnchored);
    const bool anchoredB = CharContact_has(b, kCharContactAnchored);
    if (anchoredA && anchoredB)
        return;
    // The free character takes the whole push, doubled, because the anchored one's velocity is not
    // written.
    if (anchoredB) {
        a->vel.x = vx - 2.0f * px;
        a->vel.z = vz - 2.0f * pz;
    } else if (anchoredA) {
        b->vel.x = vx + 2.0f * px;
        b->vel.z = vz + 2.0f * pz;
    } else {
        a->vel.x = vx - px;
        a->vel.z = vz - pz;
        b->vel.x = vx + px;
        b->vel.z = vz + pz;
    }
}

// A new contact: the velocities' components along the line between the
// previous positions are exchanged by the mass shares.
void CharContact_exchange(GameObject* a, GameObject* b, float shareA, float shareB) {
    float nx, nz;
    CharContact_direction(a->prevPos, b->prevPos, &nx, &nz);
    // Only the components along the contact line are exchanged; sideways motion passes through
    // unchanged.
    const float ca = a->vel.x * nx + a->vel.z * nz;
    const float cb = b->vel.x * nx + b->vel.z * nz;
    // Both changes are worked out before either velocity is written. With masses 3 and 1 the
    // shares are 1.5 and 0.5; a at 2 hitting a resting b gives changes of -1 and +3, so a keeps 1,
    // b gets 3 and the momentum stays 6.
    float changeA = shareB * (cb - ca);
    float changeB = shareA * (ca - cb);
    const bool anchoredA = CharContact_has(a, kCharContactAnchored);
    const bool anchoredB = CharContact_has(b, kCharContactAnchored);
    if (anchoredA && anchoredB)
        return;
    // The free character's change is doubled to make up for the anchored one. With equal masses,
    // one arriving at speed 2 against a resting anchored character gets a change of 4 and leaves
    // at 2 the other way.
    if (anchoredA) {
        changeA = 0.0f;
        changeB *= 2.0f;
    } else if (anchoredB) {
        changeB = 0.0f;
        changeA *= 2.0f;
    }
    a->vel.x += changeA * nx;
    a->vel.z += changeA * nz;
    b->vel.x += changeB * nx;
    b->vel.z += changeB * nz;
}

}  // namespace

void Chars_FindContacts(int32_t count, GameObject* const* characters, const QoVec* minima,
                        const QoVec* maxima, CharContactCallback callback) {
    if (count <= 0 || !characters || !minima || !maxima)
        return;
    // The inner index stays below the outer, so a pair comes up once and never as a character with
    // itself. Three characters give (1,0), (2,0) and (2,1).
    for (int32_t i = 1; i < count; ++i) {
        GameObject* a = characters[i];
        if (!a)
            continue;
        for (int32_t j = 0; j < i; ++j) {
            GameObject* b = characters[j];
            // A linked pair is left before the clearing below, so its contact bits stay as they
            // were.
            if (!b || a->linked == b || b->linked == a)
                continue;
            const bool excluded = (a->exclusionMask & CharContact_bit(b->index)) ||
                                  (b->exclusionMask & CharContact_bit(a->index));
            // The cheap box test comes first; the arrays of boxes must be parallel to characters.
            if (!excluded && CharContact_boxesOverlap(minima[i], maxima[i], minima[j], maxima[j]) &&
                CharContact_touch(a, b)) {
                // Touching pairs are not marked here. The callback has to do that, as
                // Chars_BumpResponse does, or the contact will look new again next time.
                if (callback)
                    callback(a, b);
                continue;
            }
            // Forgetting the contact here is what lets the next touch count as new. Excluded pairs
            // are cleared too, even while they overlap.
            a->contactMask &= ~CharContact_bit(b->index);
            b->contactMask &= ~CharContact_bit(a->index);
        }
    }
}

// 1. Already in contact when either mask holds the other's bit; both get it.
// 2. Mass shares sa = 2 ma / (ma + mb), sb = 2 - sa (both 1 without mass).
// 3. A soft-push pair eases apart through AnimHook_Lerp (nothing without it).
// 4. A continuing contact of non-ghosts: separated at rest, or pushed apart.
// 5. A new contact: separated at rest, or its velocities exchanged.
// 6. The movement copies of both horizontal velocities are refreshed.
int32_t Chars_BumpResponse(GameObject* a, GameObject* b) {
    if (!a || !b || a == b)
        return kCharBumpContinuing;
    const uint64_t bitA = CharContact_bit(a->index);
    const uint64_t bitB = CharContact_bit(b->index);
    // Must be read before the two lines below set the bits, or every contact with a valid index
    // would look continuing.
    const bool continuing = (a->contactMask & bitB) || (b->contactMask & bitA);
    a->contactMask |= bitB;
    b->contactMask |= bitA;
    const int32_t result = continuing ? kCharBumpContinuing : kCharBumpNew;

    // The shares always add up to 2. A zero, negative or non-finite total keeps both at 1, which
    // acts like equal masses.
    const float total = a->mass + b->mass;
    float shareA = 1.0f;
    float shareB = 1.0f;
    if (total > 0.0f && std::isfinite(total)) {
        shareA = 2.0f * a->mass / total;
        shareB = 2.0f - shareA;
    }

    // Soft push is tested first, so it applies to new and continuing contacts alike and takes
    // precedence over the ghost flag.
    if (CharContact_has(a, kCharContactSoftPush) || CharContact_has(b, kCharContactSoftPush)) {
        if (AnimHook_Lerp)
            CharContact_softPush(a, b);
    } else if (continuing) {
        // Returns before the refresh, so neither velocity nor movement copy changes. Only lasting
        // contacts are spared: a new contact with a ghost still reaches the branches below.
        if (CharContact_has(a, kCharContactGhost) || CharContact_has(b, kCharContactGhost))
            return result;
        if (CharContact_atRest(a, b))
            Chars_SeparateAtRest(a, b);
        else
            CharContact_pushApart(a, b);
    } else if (CharContact_atRest(a, b)) {
        Chars_SeparateAtRest(a, b);
    } else {
        CharContact_exchange(a, b, shareA, shareB);
    }
    // Has to follow the response, since the copies would otherwise hold the velocities from before
    // the bump.
    CharContact_refreshMove(a);
    CharContact_refreshMove(b);
    return result;
}

void Chars_SeparateAtRest(GameObject* a, GameObject* b) {
    if (!a || !b)
        return;
    const bool anchoredA = CharContact_has(a, kCharContactAnchored);
    const bool anchoredB = CharContact_has(b, kCharContactAnchored);
    if (anchoredA && anchoredB)
        return;
    float x, z;
    CharContact_randomDirection(&x, &z);
    // The free one alone moves at 4, the same parting speed as two moving at 2 in opposite
    // directions. The velocities are replaced, not added to.
    if (anchoredB) {
        a->vel.x = x * kCharRestSeparateAnchoredSpeed;
        a->vel.z = z * kCharRestSeparateAnchoredSpeed;
    } else if (anchoredA) {
        b->vel.x = x * kCharRestSeparateAnchoredSpeed;
        b->vel.z = z * kCharRestSeparateAnchoredSpeed;
    } else {
        b->vel.x = x * kCharRestSeparateSpeed;
        b->vel.z = z * kCharRestSeparateSpeed;
        a->vel.x = -x * kCharRestSeparateSpeed;
        a->vel.z = -z * kCharRestSeparateSpeed;
    }
    CharContact_refreshMove(a);
    CharContact_refreshMove(b);
}

// Derives both speeds from vel, so it has to run again after a bump changes the velocity. A
// velocity of (3, 12, 4) gives 5 horizontally and 13 in total.
void Char_UpdateSpeeds(GameObject* c) {
    if (!c)
        return;
    const QoVec& v = c->vel;
    const float horizontal = v.x * v.x + v.z * v.z;
    c->speedXZ = std::sqrt(horizontal);
    c->speed = horizontal == 0.0f ? std::fabs(v.y) : std::sqrt(horizontal + v.y * v.y);
}

// ---------------------------------------------------------------------------
// Awareness

namespace {

// Indexes masks directly, so the viewer must have passed CharAware_usable. The relation is
// one-way: the reverse lives in the other's own mask.
bool CharAware_knows(const CharAwarenessTable* t, const GameObject* viewer,
                     const GameObject* other) {
    return (t->masks[viewer->index] & CharContact_bit(other->index)) != 0;
}

// Sets or clears viewer's bit of other; a change of a listening viewer goes
// to the listener.
void CharAware_set(CharAwarenessTable* t, GameObject* viewer, const GameObject* other, bool on) {
    const uint64_t bit = CharContact_bit(other->index);
    uint64_t& mask = t->masks[viewer->index];
    // Kept from before the write so that the listener hears only real changes, not repeated
    // results.
    const bool was = (mask & bit) != 0;
    mask = on ? mask | bit : mask & ~bit;
    const CharAwarenessListener* l = t->listener;
    if (was != on && CharContact_has(viewer, kCharContactListener) && l && l->changed)
        l->changed(l->user, viewer, on ? 1 : 0);
}

// Whether viewer perceives other; d = viewer position - other position.
bool CharAware_perceives(const CharAwarenessTable* t, const GameObject* viewer,
                         const GameObject* other, const QoVec& d, float distanceSq) {
    // Skips distance and height only; the line of sight in CharAware_testPair still applies.
    if (CharContact_has(other, kCharContactAlwaysAware))
        return true;
    const float reach = viewer->reachRadius + other->radius;
    if (!(distanceSq < reach * reach))
        return false;
    // With the flag on either side, a perception already held lasts while in reach, even after
    // leaving the height band.
    const bool shared = CharContact_has(viewer, kCharContactSightShared) ||
                        CharContact_has(other, kCharContactSightShared);
    if (shared && CharAware_knows(t, viewer, other))
        return true;
    // The other's height band, widened by the viewer's half height.
    return d.y >= -viewer->halfHeight && d.y <= other->collisionHeight + viewer->halfHeight;
}

bool CharAware_usable(const GameObject* c) {
    return c && c->index >= 0 && c->index < kCharAwarenessSlots;
}

void CharAware_testPair(CharAwarenessTable* t, GameObject* seeker, GameObject* target, float step) {
    // Not const because Chars_SweepRay shortens it on a hit; both perception tests below therefore
    // run first. It points from target to seeker, matching the ray's start at the target.
    QoVec d = {seeker->pos.x - target->pos.x, seeker->pos.y - target->pos.y,
               seeker->pos.z - target->pos.z};
    const float distanceSq = d.x * d.x + d.y * d.y + d.z * d.z;
    const QoVec back = {-d.x, -d.y, -d.z};
    const bool seekerSees = CharAware_perceives(t, seeker, target, d, distanceSq);
    const bool targetSees = CharAware_perceives(t, target, seeker, back, distanceSq);
    // Out of mutual perception no ray is spent. This path leaves before begin, so a change it
    // reports arrives without the begin and end calls around it.
    if (!seekerSees && !targetSees) {
        CharAware_set(t, seeker, target, false);
        CharAware_set(t, target, seeker, false);
        return;
    }
    const CharAwarenessListener* l = t->listener;
    if (l && l->begin)
        l->begin(l->user, target);
    bool clear = true;
    // One flagged character is enough to waive the ray for both directions. With a positive step,
    // a separation above kCharAwarenessRayLength comes back as a miss without a cast and counts as
    // clear.
    if (!t->noSight && !CharContact_has(seeker, kCharContactNoSightNeeded) &&
        !CharContact_has(target, kCharContactNoSightNeeded))
        clear = Chars_SweepRay(&target->pos, kCharAwarenessRayMask, &d, kCharAwarenessRayLength,
                               step) == kWorldRayMiss;
    if (clear) {
        CharAware_set(t, seeker, target, seekerSees);
        CharAware_set(t, target, seeker, targetSees);
    } else {
        // A blocked line keeps what a sight-shared character perceived.
        const bool keepSeeker = CharContact_has(seeker, kCharContactSightShared);
        const bool keepTarget = CharContact_has(target, kCharContactSightShared);
        // A blocked line can only keep a bit that is already set, never gain a new one.
        CharAware_set(t, seeker, target, keepSeeker && CharAware_knows(t, seeker, target));
        CharAware_set(t, target, seeker, keepTarget && CharAware_knows(t, target, seeker));
    }
    if (l && l->end)
        l->end(l->user, target);
}

}  // namespace

void Chars_UpdateAwareness(CharAwarenessTable* table, int32_t budget, int32_t seekerCount,
                           GameObject* const* seekers, int32_t targetCount,
                           GameObject* const* targets, float step) {
    if (!table || budget <= 0 || seekerCount <= 0 || targetCount <= 0 || !seekers || !targets)
        return;
    // References into the table, so the position reached survives to the next call.
    int32_t& s = table->seeker;
    int32_t& t = table->target;
    auto normalise = [&] {
        if (t < 0 || t >= targetCount) {
            t = 0;
            ++s;
        }
        if (s < 0 || s >= seekerCount)
            s = 0;
    };
    if (s < 0)
        s = 0;
    normalise();
    // Taken after normalising, because the lists may have shrunk since the last call and a start
    // outside them would never be met again.
    const int32_t startSeeker = s;
    const int32_t startTarget = t;
    int32_t tests = 0;
    while (tests < budget) {
        GameObject* seeker = seekers[s];
        GameObject* target = targets[t];
        // Skipped pairs cost no budget. With 2 seekers, 3 targets, a budget of 4 and a start at
        // (0,0), usable distinct pairs are tested up to (1,0), and the next call resumes at (1,1).
        if (CharAware_usable(seeker) && CharAware_usable(target) && seeker != target) {
            CharAware_testPair(table, seeker, target, step);
            ++tests;
        }
        ++t;
        normalise();
        // Ends the loop after one full round even when no pair was usable.
        if (s == startSeeker && t == startTarget)
            break;
    }
}

// ---------------------------------------------------------------------------
// Line of sight

uint32_t Chars_SweepRay(const QoVec* start, uint16_t mask, QoVec* vector, float maxLength,
                        float step) {
    if (!start || !vector)
        return kWorldRayMiss;
    if (!(step > 0.0f))
        return WorldRayCast(start, vector, 0.0f, nullptr, 0, mask);
    const float length =
        std::sqrt(vector->x * vector->x + vector->y * vector->y + vector->z * vector->z);
    if (!std::isfinite(length) || length > maxLength)
        return kWorldRayMiss;
    // Also takes a zero vector, so the division by length below never sees 0.
    if (length < step)
        return WorldRayCast(start, vector, 0.0f, nullptr, 0, mask);
    // Pieces counted whole, so that a step far below the length still ends;
    // a step that would take more than kPieceLimit pieces is widened.
    constexpr int32_t kPieceLimit = 1 << 16;
    // Kept as a float until it is compared with the limit, since converting a value too large for
    // int32_t is undefined. A length of 2.5 with step 1 gives 3 pieces of 1, 1 and 0.5; a length
    // of 100 with step 0.001 would need 100000, so 65536 pieces of about 0.0015 are cast.
    const float pieces = std::ceil(length / step);
    const int32_t count = pieces > float(kPieceLimit) ? kPieceLimit : std::max(int32_t(pieces), 1);
    const float stride = pieces > float(kPieceLimit) ? length / float(kPieceLimit) : step;
    const QoVec unit = {vector->x / length, vector->y / length, vector->z / length};
    for (int32_t k = 0; k < count; ++k) {
        // Multiplied afresh for each piece so that rounding errors do not add up along the ray.
        const float travelled = stride * float(k);
        const float piece = k + 1 == count ? length - travelled : stride;
        const QoVec from = {start->x + unit.x * travelled, start->y + unit.y * travelled,
                            start->z + unit.z * travelled};
        QoVec disp = {unit.x * piece, unit.y * piece, unit.z * piece};
        const uint32_t hit = WorldRayCast(&from, &disp, 0.0f, nullptr, 0, mask);
        // The way to the hit is measured from start, not from this piece, and relies on the cast
        // having cut disp back to the hit.
        if (hit != kWorldRayMiss) {
            *vector = {from.x + disp.x - start->x, from.y + disp.y - start->y,
                       from.z + disp.z - start->z};
            return hit;
        }
    }
    return kWorldRayMiss;
}

// The old bits are cleared first so that the states do not mix, and the neighbouring flags
// survive. State 3 is stored as 0x18000000, while 9 would be kept as 1. The character must not be
// null.
void Char_SetPurchaseState(GameObject* c, int32_t state) {
    c->contactFlags = (c->contactFlags & ~kCharContactPurchaseMask) |
                      ((uint32_t(state) << kCharContactPurchaseShift) & kCharContactPurchaseMask);
}

int32_t Char_GetPurchaseState(const GameObject* c) {
    return int32_t((c->contactFlags & kCharContactPurchaseMask) >> kCharContactPurchaseShift);
}

void Char_SetAttachIndex(GameObject* character, int32_t index) {
    if (!character)
        return;
    // Narrowed before the test below, so the flag follows the stored byte: an index of 256 is
    // stored as 0 and clears the flag.
    character->attachIndex = uint8_t(index);
    if (character->attachIndex)
        character->contactFlags |= kCharContactAttached;
    else
        character->contactFlags &= ~kCharContactAttached;
}
