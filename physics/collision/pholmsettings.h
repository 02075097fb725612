// Library-wide values of the physics library, in one record.
//
// The physics runs on one thread (the one that steps the world and runs the
// queries); nothing here locks.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

class PholmCallBacks;

struct PholmSettings {
    // Margin of every convex shape that does not define its own (metres).
    float defaultMargin;
    // Margin of triangles; a start-up setting, 0 until set.
    float triangleMargin;
    // Shapes whose category is 0 or shares a bit with it are drawn by the
    // debug drawing.
    uint16_t debugMask;
    // Set while the cloth pair collects contacts: capsules (and triangles)
    // then describe their feature by the record's reference point alone.
    uint8_t clothSinglePoint;
    // Contact generation: the extra distance of its proximity test, and the
    // depth below which clipped points are dropped. Rigid bodies grow their
    // bounds by half of it on every side, so that two boxes meet as soon as
    // the proximity test can see their shapes.
    float contactTolerance;
    // When feature clipping yields no point, one contact at the closest
    // points instead.
    uint8_t clipFallback;
    // Added to the second shape's margin for the penetration query of
    // overlapping cores.
    float skinRadius;
    // The matrix a shape follows until it is given one.
    alignas(16) QoMtx identity;
    // Contact joints: a contact bounces only when its bodies approached by
    // more than this distance in a step (metres); friction directions from
    // body A's axes instead of from the normal alone.
    float bounceThreshold;
    uint8_t contactAxesFromBody;
    // A terrain moved kinematically takes the scale of its target matrix.
    uint8_t terrainScaleFollow;
    // The world step: its time is multiplied by the time scale; with the
    // fixed-step switch every step takes 1/30 s; with the pause switch a
    // step does nothing; with the freeze switch the islands are still
    // solved but no entity's step hooks run (nothing moves).
    float timeScale;
    uint8_t fixedStep;
    uint8_t pause;
    uint8_t freeze;
    // The one callback object every world notifies, or null.
    PholmCallBacks* callBacks;
    // The complex agents gather the parts of a terrain in the other shape's
    // box grown by this on every side, and keep them (for a still terrain)
    // while that box stays inside.
    float complexBoxGrowth;
    // Characters: while the ride switch is on, a character riding a moving
    // body is put at its carried standing point at once instead of sliding
    // there. The body-relative velocity clip pushes a character off a
    // surface that moves into it by 1 + the steep factor (a surface whose
    // normal y is below the steep limit) or 1 + 0.001; the ground slide keeps
    // the ground bias along the slope's normal.
    uint8_t characterRideSnap;
    float characterSteepLimit;
    float characterSteepFactor;
    float characterGroundBias;
    // Glue joints: the fractions of the position and orientation errors
    // corrected per solve.
    float glueLinearGain;
    float glueAngularGain;
    // Limited hinges: the angle range they are made with (radians).
    float hingeDefaultLimit;
    // Cloth: the debug switch (each cloth prints its debug text when its
    // step begins); the damping that replaces every cloth's own while not
    // negative; the gravity that replaces it while 0 or less; the velocity
    // coupling along stretch springs; the freeze switch (no cloth moves);
    // the margin of the particle box of a cloth without a shape.
    uint8_t clothDebug;
    float clothDampingOverride;
    float clothGravityOverride;
    float clothCoupling;
    uint8_t clothFreeze;
    float clothBoundsMargin;
    // Cloth contacts: switched off altogether; allowed against bodies
    // without a dynamics record.
    uint8_t clothContactsOff;
    uint8_t clothStaticContacts;
};

extern constinit PholmSettings g_pholmSettings;

// Puts every value back to its start-up state.
void PholmSettings_ResetForTests();
