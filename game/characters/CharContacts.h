// Contacts between the characters of a level. Characters do not collide
// with each other through the physics world: the per-frame character update
// finds the touching pairs here and answers each with a bump that exchanges
// their horizontal velocities, and keeps, per pair, which characters are
// aware of (can reach and see) which. Main thread only.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct GameObject;

// GameObject::contactFlags bits.
enum : uint32_t {
    kCharContactAnchored = 0x01,       // never pushed
    kCharContactSoftPush = 0x02,       // bumps ease both apart instead of exchanging
    kCharContactBumpImmune = 0x04,     // a soft push leaves it alone
    kCharContactAlwaysAware = 0x08,    // everyone in the awareness lists perceives it
    kCharContactSightShared = 0x10,    // keeps what it perceives without a clear line
    kCharContactNoSightNeeded = 0x20,  // awareness needs no line of sight
    kCharContactGhost = 0x40,          // a continuing contact leaves it alone
    kCharContactListener = 0x80,       // its awareness changes go to the listener
    kCharContactAttached = 0x4000000,  // held by a special-attach record (attachIndex not 0)
};

// The character's purchase state (0 to 4) in three bits of
// GameObject::contactFlags.
constexpr uint32_t kCharContactPurchaseShift = 27;
constexpr uint32_t kCharContactPurchaseMask = 0x7u << kCharContactPurchaseShift;
// Writes the 3-bit purchase state (only its low three bits are kept).
void Char_SetPurchaseState(GameObject* character, int32_t state);
int32_t Char_GetPurchaseState(const GameObject* character);
// Writes the special-attach index (the record's number + 1, 0 none) and
// sets the attached bit while it is not 0; nothing for a null character.
void Char_SetAttachIndex(GameObject* character, int32_t index);

// Bump results.
constexpr int32_t kCharBumpContinuing = 1;
constexpr int32_t kCharBumpNew = 2;

// Push speeds of a continuing contact (before the factor), the factor, the
// soft push's speed and easing rate, and the speeds of a separation at rest.
constexpr float kCharPushSpeedMin = 0.333f;
constexpr float kCharPushSpeedMax = 0.666f;
constexpr float kCharPushFactor = 1.4285715f;
constexpr float kCharSoftPushSpeed = 1.5f;
constexpr float kCharSoftPushRate = 10.0f;
constexpr float kCharRestSeparateSpeed = 2.0f;
constexpr float kCharRestSeparateAnchoredSpeed = 4.0f;
// Positions and velocities closer than this count as the same or at rest.
constexpr float kCharRestEpsilon = 0.0001f;

// Called for every touching pair.
using CharContactCallback = void (*)(GameObject* a, GameObject* b);

// For every pair (j below i) of the count characters (null entries are
// skipped), apart from a pair where one is linked to the other (it rides or
// carries it): a pair that neither character's exclusion mask excludes and
// whose boxes (minima[i], maxima[i]) overlap on all three axes touches when
// dx² + dy'² + dz² < (ra + rb)², dy' being the vertical distance scaled by
// (ra + rb) / (ha + hb) when either's half height differs from its radius.
// A touching pair goes to the callback (a = characters[i], b =
// characters[j]); any other pair has both contact masks cleared of the
// other's bit.
void Chars_FindContacts(int32_t count, GameObject* const* characters, const QoVec* minima,
                        const QoVec* maxima, CharContactCallback callback);

// The velocity response of a touching pair: marks the contact on both and
// returns kCharBumpNew for a new contact, kCharBumpContinuing for one that
// was already there (see the .cpp for the rules).
int32_t Chars_BumpResponse(GameObject* a, GameObject* b);

// Pushes two resting characters apart in a random direction: b at 2 and a
// at 2 the opposite way, or the free one alone at 4 when the other is
// anchored (two anchored characters stay).
void Chars_SeparateAtRest(GameObject* a, GameObject* b);

// Horizontal speed = |(vx, vz)|; total speed = |(vx, vy, vz)|, or |vy| when
// the horizontal velocity is zero.
void Char_UpdateSpeeds(GameObject* character);

// Told of awareness work: the update of a target begins, a character with
// kCharContactListener starts (1) or stops (0) perceiving another, the
// update of the target ended. Null members are not called.
struct CharAwarenessListener {
    void (*begin)(void* user, GameObject* target);
    void (*changed)(void* user, GameObject* character, int32_t on);
    void (*end)(void* user, GameObject* target);
    void* user;
};

constexpr int32_t kCharAwarenessSlots = 64;
// The longest line of sight an awareness test casts.
constexpr float kCharAwarenessRayLength = 100.0f;
// The collision groups the line of sight is cast against.
constexpr uint16_t kCharAwarenessRayMask = 0xFFFF;

// Which characters perceive which: masks[i] bit j is set while the
// character of index i perceives the one of index j.
struct CharAwarenessTable {
    int32_t seeker;  // the cursor into the seeker list
    int32_t target;  // and into the target list
    uint64_t masks[kCharAwarenessSlots];
    uint8_t noSight;                        // no line-of-sight tests
    const CharAwarenessListener* listener;  // null: none
};

// Advances the awareness masks by at most budget pair tests, resuming at
// the table's cursor (a target past the end moves to the next seeker, a
// seeker past the end wraps to 0), skipping empty entries, a character
// paired with itself and characters whose index is outside 0 to 63, and
// stopping early when the cursor comes back to the pair it started from.
// The target cursor advances after each pair. step: the line of sight's
// piece length (Chars_SweepRay).
void Chars_UpdateAwareness(CharAwarenessTable* table, int32_t budget, int32_t seekerCount,
                           GameObject* const* seekers, int32_t targetCount,
                           GameObject* const* targets, float step);

// Casts *vector from start (radius 0, against the collision groups of mask)
// and returns the world ray cast's result. With a positive step: a vector
// longer than maxLength finds nothing (no cast), one shorter than the step
// is cast as one ray, any other is cut into pieces of the step (the last
// shorter), each cast from the end of the previous, stopping at the first
// hit. With no step the vector is cast as one ray. On a hit *vector becomes
// the way from start to the hit.
uint32_t Chars_SweepRay(const QoVec* start, uint16_t mask, QoVec* vector, float maxLength,
                        float step);
