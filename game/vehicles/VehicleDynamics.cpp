// A poVehicle's frame: input shaping, steering, throttle, parking, the
// differential, air righting, towing, drag and downforce, and the
// auto-drive of AI-driven vehicles.
#include "game/vehicles/VehicleController.h"

#include "davade/qomath/qomtx.h"
#include "physics/collision/geomlist.h"
#include "physics/dynamics/pholmworld.h"
#include "physics/dynamics/rigidbody.h"

#include <cmath>
#include <initializer_list>

namespace {

constexpr float kDynamicsSpeedFactorScale = 0.019976916f;
constexpr float kDynamicsAutoTopSpeed = 67.04166f;
constexpr float kDynamicsAutoReverseSpeed = -4.4694443f;
constexpr float kDynamicsObstacle = 0.15f;
constexpr float kDynamicsArrival = 2.5f;
constexpr float kDynamicsRadToDeg = 57.29578f;
constexpr float kDynamicsRadToAngle = 10430.378f;

// A NaN comes out as hi, since fmin and fmax return their other operand.
float DynamicsClampf(float x, float lo, float hi) { return std::fmax(lo, std::fmin(x, hi)); }
// With the factor clamped, a long frame lands on the target and cannot overshoot it. The smoothing
// steps below rely on this when they pass dt times a rate.
float DynamicsLerpf(float a, float b, float t) {
    return a + (b - a) * DynamicsClampf(t, 0.0f, 1.0f);
}
// Rescales what lies beyond the dead zone so that the output starts from zero without a jump: with
// d at 0.1, an input of 0.1 gives 0, 0.55 gives 0.5 and 1 gives 1.
float DynamicsDeadZone(float v, float d) {
    const float s = v < 0.0f ? -1.0f : (v > 0.0f ? 1.0f : 0.0f);
    return s * DynamicsClampf((std::fabs(v) - d) / (1.0f - d), 0.0f, 1.0f);
}
// Rows 0, 1 and 2 of a vehicle matrix are its right, up and forward axes.
PholmVec DynamicsRow(const QoMtx& m, int r) { return PholmPoint(m.m[r][0], m.m[r][1], m.m[r][2]); }
// Zero counts as positive here, unlike in DynamicsDeadZone.
float DynamicsSign(float x) { return x < 0.0f ? -1.0f : 1.0f; }

}  // namespace

// Runs in a fixed order: shape the input, measure the motion, set steering and throttle, correct
// the attitude in the air, then step the forces and wheels. The control structure is changed along
// the way, so the caller must supply fresh input for the next frame.
void poVehicle::UpdateFrame(float t, VehicleControl* control) {
    // 1-3.
    if (!(flags & kVehicleBuilt))
        return;
    driveLossTime = std::fmax(driveLossTime - t, 0.0f);
    flags2 = uint8_t(flags2 & ~kVehicleWheelsUpdated);
    // Cleared ahead of the world test, so the draw refills its wheel poses for a vehicle outside
    // the world as well.
    wheelPosesReady = 0;
    if (!InWorld()) {
        // Outside the world the wheels are relaxed and the rest is skipped: input, speeds and
        // bodyMatrix keep their last values.
        for (int32_t i = 0; i < wheelCount; ++i)
            wheels[i]->Relax();
        return;
    }
    // 4-6.
    dt = t;
    input = control;
    if (control && (control->flags & kVehicleControlValid)) {
        flags |= kVehicleHasInput;
        float s = control->steering;
        // Cubing softens small movements while keeping the sign: 0.5 becomes 0.125, then 0.131
        // after the factor below. That factor lets the stick reach full lock slightly before its
        // end stop. The result is written back, so steering that is not refilled would be shaped a
        // second time.
        s = DynamicsSign(s) * std::fabs(s * s * s);
        control->steering = DynamicsClampf(s * 1.05f, -1.0f, 1.0f);
    } else {
        flags = uint8_t(flags & ~kVehicleHasInput);
    }
    const bool hasInput = (flags & kVehicleHasInput) != 0;
    if (!hasInput) {
        throttle = 0.0f;
        // Without input the wheel returns by a fifth per call, whatever the frame length.
        steer *= 0.8f;
        steerAngle *= 0.8f;
    }
    // 7.
    if (!body)
        return;
    entity->Wake();
    const QoMtx& m = entity->GetMatrix();
    velocity = body->linearVelocity;
    velocity.w = 1.0f;
    // Signed, so it is negative when rolling backwards; absForwardSpeed keeps the size alone.
    forwardSpeed = PholmVecDot3(velocity, DynamicsRow(m, 2));
    absForwardSpeed = std::fabs(forwardSpeed);
    speed = std::sqrt(PholmVecDot3(velocity, velocity));
    // Reaches 1 at a speed of about 50; a speed of 25 gives about 0.5.
    speedFactor = DynamicsClampf(speed * kDynamicsSpeedFactorScale, 0.0f, 1.0f);

    // 8.
    if (wheelCount > 0) {
        flags2 |= kVehicleWheelsUpdated;
        const bool autoDrive =
            hasInput && control && (control->flags & kVehicleControlAutoDrive) != 0;

        // Airborne measure.
        int32_t grounded = 0;
        for (int32_t i = 0; i < wheelCount; ++i)
            grounded += wheels[i]->load > 0.01f ? 1 : 0;
        // The share of wheels without load: one of four in the air gives 0.25. The test for
        // wheelCount above also keeps this division from meeting zero.
        airborne = 1.0f - float(grounded) / float(wheelCount);
        smoothAirborne = DynamicsLerpf(smoothAirborne, airborne, dt * 6.0f);
        // Refreshed while no wheel carries load, so the countdown at the top of the frame starts
        // from the last such frame.
        if (grounded == 0)
            driveLossTime = 1.0f;

        // Land timer.
        flags2 = uint8_t((flags2 & ~kVehicleWasLight) |
                         ((flags2 & kVehicleAllLight) ? kVehicleWasLight : 0));
        // A stricter test than the airborne measure: loads up to 1 still count as light here,
        // while anything above 0.01 counts as grounded there.
        bool allLight = true;
        for (int32_t i = 0; i < wheelCount; ++i)
            allLight = allLight && wheels[i]->load <= 1.0f;
        if (allLight) {
            landTimer = 0.05f;
            flags2 |= kVehicleAllLight;
        } else if (landTimer > 0.0f) {
            // The light state is held for a moment after a wheel takes load, so a brief touch does
            // not end the flight. With dt at 0.02 the timer goes 0.03, 0.01, -0.01 and the bit
            // clears on the third loaded frame.
            landTimer -= dt;
            if (landTimer < 0.0f)
                flags2 = uint8_t(flags2 & ~kVehicleAllLight);
        }
        if (flags2 & kVehicleAllLight) {
            // The time restarts on the first light frame and is not reset on landing, so the
            // landing effect can still read how long the flight was.
            if (!(flags2 & kVehicleWasLight))
                airTime = 0.0f;
            airTime = std::fmin(airTime + dt, 5.0f);
        }

        UpdateSlip();

        // Skid.
        float s = 0.0f;
        for (int32_t i = 0; i < wheelCount; ++i)
            s += PholmVecDot3(wheels[i]->frictionImpulse, wheels[i]->frictionImpulse);
        // Root of the summed squares over the wheel count: four wheels at 15 each give 30 / 4 =
        // 7.5, so a skid of 0.5.
        skid = s < 0.01f
                   ? 0.0f
                   : DynamicsClampf(std::sqrt(s) / float(wheelCount) * 0.0666667f, 0.0f, 1.0f);

        // Comes before manual steering and throttle, which are both skipped when it is on. It also
        // rewrites the control bits that the parking test reads.
        if (autoDrive)
            AutoDrive();

        // Steering.
        if (hasInput && !autoDrive) {
            if (steerOverride == 0.0f) {
                // Runs before steerAngle is recomputed, so the lag follows the angle of the
                // previous frame.
                steerLag = DynamicsLerpf(steerLag, steerAngle, dt * 15.0f);
                const float limit =
                    DynamicsLerpf(maxSteerAngle * steerScaleSlow, steerAngleFast * 6.0f,
                                  std::fmax(speedFactor, 0.05f));
                // The dead zone works on the cubed value, so a raw 0.4, shaped to 0.067, gives no
                // steering at all.
                control->steering = DynamicsDeadZone(control->steering, 0.1f);
                steer = DynamicsClampf(
                    DynamicsLerpf(steer, control->steering, steerSpeed * 10.0f * dt), -1.0f, 1.0f);
                steerAngle = steer * limit;
            } else {
                steerAngle = DynamicsClampf(steerOverride, -60.0f, 60.0f);
                // An override lasts one frame and has to be set again to hold. Zero means that
                // there is none.
                steerOverride = 0.0f;
            }
            for (int32_t i = 0; i < wheelCount; ++i)
                wheels[i]->steerAngle = steerAngle * wheels[i]->steerFactor;
        }

        // Throttle.
        if (!hasInput) {
            throttle *= 1.0f - dt * 1.2f;
        } else if (!autoDrive) {
            // Off the ground with some throttle on, the accelerate bit is dropped so the throttle
            // dies away below. Reverse is still obeyed.
            if (smoothAirborne > 0.5f && throttle > 0.2f)
                control->flags = uint8_t(control->flags & ~kVehicleControlAccelerate);
            // Reverse wins when both bits are set. The clamp ends at zero, so a throttle of 0.8
            // drops to 0 at once and builds backwards from there; accelerating out of reverse does
            // the same.
            if (control->flags & kVehicleControlReverse)
                throttle = DynamicsClampf(throttle - dt, -1.0f, 0.0f);
            else if (control->flags & kVehicleControlAccelerate)
                throttle = DynamicsClampf(throttle + dt, 0.0f, 1.0f);
            else
                throttle *= 1.0f - dt * 15.0f;
        }

        // Parking test.
        const float v2 = PholmVecDot3(body->linearVelocity, body->linearVelocity);
        // The speed limit is squared: 0.0025 stands for 0.05. Without a control structure the
        // vehicle does not count as parked.
        if (control && !(control->flags & (kVehicleControlAccelerate | kVehicleControlReverse)) &&
            control->steering < 0.01f && v2 < 0.0025f)
            flags2 |= kVehicleParked;
        else
            flags2 = uint8_t(flags2 & ~kVehicleParked);

        // Differential.
        if (kind == 0 && wheelCount > 1) {
            for (int32_t a = 0; a + 1 < wheelCount; a += 2) {
                // Works on neighbouring pairs in the wheel array and moves the same amount from
                // one to the other, so their sum is kept. With dt at 0.02, speeds of 10 and 6
                // become 9.52 and 6.48. An odd last wheel is left alone.
                const float x = (wheels[a]->spinSpeed - wheels[a + 1]->spinSpeed) * dt * 6.0f;
                wheels[a]->spinSpeed -= x;
                wheels[a + 1]->spinSpeed += x;
            }
        }

        // Scrub.
        if (smoothAirborne >= 0.01f) {
            // Dropped at once when wheels leave the ground, but built up gradually below.
            // AutoDrive has already run, so it sees the value of the frame before.
            scrub = 0.0f;
        } else {
            float largest = 0.0f;
            for (int32_t i = 0; i < wheelCount; ++i) {
                const PholmVec& f = wheels[i]->frictionImpulse;
                largest = std::fmax(largest, std::sqrt(PholmVecDot3(f, f)));
            }
            scrub = DynamicsLerpf(scrub, std::fmin(largest, 5.0f), dt * 30.0f);
        }

        // Air righting.
        if (!(flags & kVehicleNoAirRighting) && smoothAirborne > 0.5f && absForwardSpeed >= 1.0f) {
            PholmVec d = velocity;
            // Limits how steep the target direction can be, so in a long fall the nose is not
            // turned straight down.
            d.y = DynamicsClampf(d.y, -0.25f, 0.25f);
            d = PholmVecUnit3(d);
            // Zero when moving backwards and full from a forward speed of 5, so righting fades in
            // with speed.
            const float e = DynamicsClampf(forwardSpeed / 5.0f, 0.0f, 1.0f);
            const float pitch = dt * 3.0f * e * (m.m[2][1] - d.y);
            const float roll = dt * 3.0f * e * (-m.m[0][1]);
            if (std::fabs(pitch) >= 0.001f || std::fabs(roll) >= 0.001f) {
                QoMtx rx, rz, r, out;
                QoMtxSetIdentity(&rx);
                QoMtxSetIdentity(&rz);
                QoMtxSetRotX(&rx, int(pitch * kDynamicsRadToAngle));
                QoMtxSetRotZ(&rz, int(roll * kDynamicsRadToAngle));
                QoMtxMul3x3(&r, &rx, &rz);
                out = m;
                // The correction is the left operand and so turns the vehicle about its own axes.
                // The translation row is then copied back so that its position does not move.
                QoMtxMul3x3(&out, &r, &m);
                for (int k = 0; k < 4; ++k)
                    out.m[3][k] = m.m[3][k];
                entity->SetMatrix(out);
                // The matrix was set directly, so a rigid body must bring its dynamic state into
                // line with it. The kind test makes the cast valid.
                if (entity->kind == kPholmEntityRigidBody)
                    static_cast<RigidBody*>(entity)->SyncDynamics();
                // Takes off a tenth of the spin on each corrected frame, so that the old rotation
                // does not undo the correction.
                body->angularVelocity = PholmVecScale3(body->angularVelocity, 0.9f);
            }
        }

        // Tow steering.
        if (towTarget && towTarget->entity) {
            const QoMtx& tm = towTarget->entity->GetMatrix();
            const PholmVec d = PholmVecUnit3(PholmVecSub3(PholmMtxOrigin(m), PholmMtxOrigin(tm)));
            // The sideways part of the direction from the tow target to this vehicle gives the
            // angle: 0.5 is 30 degrees.
            const float a =
                std::asin(DynamicsClampf(PholmVecDot3(DynamicsRow(tm, 0), d), -1.0f, 1.0f)) *
                kDynamicsRadToDeg;
            // Overrides the angles set earlier in the frame. Wheels behind the origin are held
            // straight.
            for (int32_t i = 0; i < wheelCount; ++i)
                wheels[i]->steerAngle =
                    wheels[i]->position.z >= 0.0f ? a * wheels[i]->steerFactor : 0.0f;
        }

        // Needs the final steering angles and spin speeds, hence its place at the end. The body
        // matrix is stored after it, so the draw and the next frame see the pose as it stands
        // here.
        StepBody();
    }
    // 9.
    bodyMatrix = entity->GetMatrix();
}

void poVehicle::StepBody() {
    if (!entity || !body || !world)
        return;
    const QoMtx& m = entity->GetMatrix();
    const PholmVec right = DynamicsRow(m, 0), up = DynamicsRow(m, 1), forward = DynamicsRow(m, 2);
    const PholmVec pos = PholmMtxOrigin(m);
    const bool hasInput = (flags & kVehicleHasInput) != 0;
    const float steering = input ? input->steering : 0.0f;

    // Air steering.
    if (hasInput && input && smoothAirborne >= 0.5f && std::fabs(steering) >= 0.1f && up.y >= 0.3f)
        body->AddForceAtPoint(PholmVecScale3(right, -300.0f * steering * flightControl),
                              PholmVecAdd3(pos, PholmVecScale3(forward, -2.0f)));
    // Drag and downforce.
    if (kind != 2) {
        // Capped only from above; a negative speed passes through and is handled by the sign
        // change below.
        const float v = std::fmin(forwardSpeed, 100.0f);
        float f = -aeroDrag * aeroArea * v * v;
        // Squaring loses the direction, so the force is flipped when rolling backwards and drag
        // still opposes the motion.
        if (v < 0.0f)
            f = -f;
        body->AddForceAtPoint(PholmVecScale3(forward, f), body->position);
        // Downforce needs most wheels on the ground and a tilt of no more than about 45 degrees,
        // as it pushes along the vehicle's own up axis.
        if (hasInput && smoothAirborne <= 0.4f && up.y >= 0.707f) {
            const float s = std::fmin(speed, 100.0f);
            body->AddForceAtPoint(PholmVecScale3(up, -s * s * downforce), pos);
        }
    }
    // The shapes the wheels may meet: the body's box swept down its travel.
    PholmGeomList list;
    list.Init();
    PholmVec lo, hi;
    entity->GetBounds(&lo, &hi);
    float reach = 0.0f;
    for (int32_t i = 0; i < wheelCount; ++i)
        reach = std::fmax(reach, wheels[i]->shockTravel + 2.0f * wheels[i]->radius);
    // Stretches the box one way only, against the up axis. With up at (0, 1, 0) and a reach of
    // 0.8, lo.y drops by 0.8 and hi stays; on a tilted vehicle x and z grow as well. The index k
    // relies on x, y and z lying next to each other.
    for (const float* c : {&up.x, &up.y, &up.z}) {
        const int k = int(c - &up.x);
        const float d = -(*c) * reach;
        (&lo.x)[k] += std::fmin(d, 0.0f);
        (&hi.x)[k] += std::fmax(d, 0.0f);
    }
    world->GatherGeomsInBox(lo, hi, &list, 0, 3);
    // Points at a local list, so it holds only for the wheel steps and the shape update. It must
    // be null again before the list is freed.
    shapeList = &list;
    for (int32_t i = 0; i < wheelCount; ++i)
        wheels[i]->Step(&list);
    UpdateWheelShapes();
    shapeList = nullptr;
    list.Free();
}

void poVehicle::AutoDrive() {
    VehicleControl* c = input;
    if (!c || !entity)
        return;
    const QoMtx& m = entity->GetMatrix();
    const PholmVec right = DynamicsRow(m, 0), forward = DynamicsRow(m, 2);
    const PholmVec pos = PholmMtxOrigin(m);
    // Clears the reversing state and restarts its wait of 5 seconds. The stuck values are left for
    // the caller to deal with.
    const auto cancelReversing = [this] {
        reverseTimer = 5.0f;
        flags = uint8_t(flags & ~kVehicleReversing);
        reverseState = 0;
        reverseProgress = 0.0f;
    };
    // 1.
    if (c->flags2 & kVehicleAutoStop) {
        cancelReversing();
        stuckAmount = stuckSide = 0.0f;
    }
    // 2. Steering towards the target.
    const float lateral = PholmVecDot3(velocity, right);
    const PholmVec to = PholmVecSub3(c->target, pos);
    const float toLength = std::sqrt(PholmVecDot3(to, to));
    const PholmVec d = PholmVecUnit3(to);
    float angle =
        std::asin(DynamicsClampf(PholmVecDot3(right, d), -1.0f, 1.0f)) * kDynamicsRadToDeg;
    // The arcsine cannot tell 30 degrees from 150, so a target behind is recognised by the forward
    // axis and answered with the full 60 degrees to its side.
    const bool behind = PholmVecDot3(forward, to) < 0.0f;
    if (behind)
        angle = DynamicsSign(angle) * 60.0f;
    angle = DynamicsClampf(angle, -60.0f, 60.0f);
    // Sideways speed is added as if in degrees, which steers into a slide.
    float s = DynamicsClampf(lateral, -60.0f, 60.0f) + angle;
    // Backing up swaps the effect of steering, so the sign is turned. The target speed tested here
    // is still that of the last frame.
    if ((flags & kVehicleReversing) || autoTargetSpeed < 0.0f)
        s = -s;
    steer = steerAngle = s;

    // 3. Target speed, slowed for the corner at the target.
    float v = kDynamicsAutoTopSpeed;
    const PholmVec leg = PholmVecSub3(c->nextPoint, c->target);
    // When the two points are less than 0.1 apart there is no corner to slow for.
    if (PholmVecDot3(leg, leg) >= 0.01f) {
        const float cosine = DynamicsClampf(PholmVecDot3(d, PholmVecUnit3(leg)), -1.0f, 1.0f);
        float corner = std::acos(cosine) * kDynamicsRadToDeg / 90.0f;
        if (behind)
            corner = DynamicsSign(corner);
        // The corner counts in right angles and is squared. A bend of 45 degrees at low speed
        // takes off 0.25 * 25 = 6.25, a right angle at full speed factor takes off 50, and the
        // floor of 5 keeps the vehicle moving through sharper ones.
        v -= corner * corner * DynamicsLerpf(25.0f, 50.0f, speedFactor);
        v = std::fmax(v, 5.0f);
    }
    // 4. Approach distance.
    float approach = DynamicsLerpf(25.0f, 50.0f, DynamicsClampf(speed * 0.04474829f, 0.0f, 1.0f));
    if (c->flags2 & kVehicleAutoSlowApproach)
        approach = 25.0f;
    // Tested last, so it overrides the slow approach distance when both bits are set.
    if ((c->flags2 & kVehicleAutoSlowClose) && forwardSpeed <= v)
        approach = 10.0f;
    // 5. Arrival.
    if (c->flags2 & kVehicleAutoArrive) {
        float h = PholmVecDot3(to, forward);
        const float cosOff = toLength > 0.0f ? PholmVecDot3(forward, to) / toLength : 1.0f;
        if (cosOff < 0.70710677f && toLength < h && PholmVecDot3(leg, leg) >= 0.01f)
            h = toLength;
        const float diff = h - c->arrivalDistance;
        if (std::fabs(diff) < kDynamicsArrival) {
            reverseTimer = 5.0f;
            reverseState = 0;
            reverseProgress = 0.0f;
            flags = uint8_t(flags & ~kVehicleReversing);
            // The stop bit stays in the control flags, so later frames begin by cancelling any
            // reversing.
            c->flags2 |= kVehicleAutoStop;
            v = 0.0f;
        } else {
            // Past the stopping point the difference is negative, and so is the speed, which backs
            // the vehicle up. Short of it, 15 to go with an arrival distance of 5 and an approach
            // of 25 gives half speed.
            v *= DynamicsClampf(diff / (c->arrivalDistance + approach), -1.0f, 1.0f);
        }
    } else {
        v *= DynamicsClampf((toLength - kDynamicsArrival) / approach, -1.0f, 1.0f);
    }
    // 6.
    if (c->flags2 & kVehicleAutoStop)
        v = std::fmax(v, 0.0f);
    const float offAxis = toLength > 0.0f ? PholmVecDot3(forward, to) / toLength : 1.0f;
    // A requested turn holds 45 degrees of lock while the target is more than 45 degrees off the
    // nose. It is forgotten once the target is nearer to straight ahead or the vehicle reverses.
    if (turnRequest != 0 && offAxis < 0.70710677f && !(flags & kVehicleReversing))
        steer = steerAngle = float(turnRequest) * 45.0f;
    else
        turnRequest = 0;
    // 7.
    v = DynamicsClampf(v, kDynamicsAutoReverseSpeed, kDynamicsAutoTopSpeed);
    autoTargetSpeed = DynamicsLerpf(autoTargetSpeed, v, dt * 10.0f);
    // 8. Obstacles.
    if (stuckAmount > kDynamicsObstacle) {
        // The side decides the response: zero or positive prepares for reversing, negative stops
        // the vehicle for good by latching the stop bit.
        reverseState = int16_t(stuckSide < 0.0f ? -1 : 1);
        autoTargetSpeed = 0.0f;
        throttle = 0.0f;
        if (reverseState == -1) {
            cancelReversing();
            // Set again because cancelReversing has just zeroed it.
            reverseState = -1;
            c->flags2 |= kVehicleAutoStop;
        }
    }
    // 9.
    c->flags = uint8_t(c->flags & ~(kVehicleControlAccelerate | kVehicleControlReverse |
                                    kVehicleControlHandbrake));
    // 10. Reversing out of trouble.
    if (flags & kVehicleReversing) {
        const PholmVec moved = PholmVecSub3(pos, stuckPosition);
        // Reversing ends after 10 units of travel, compared as a square, or on meeting another
        // obstacle. The hold then brings the throttle back gradually.
        if (PholmVecDot3(moved, moved) > 100.0f || stuckAmount > kDynamicsObstacle) {
            reverseTimer = 5.0f;
            reverseProgress = 0.0f;
            throttleHold = 5.0f;
            flags = uint8_t(flags & ~kVehicleReversing);
        } else {
            autoTargetSpeed = kDynamicsAutoReverseSpeed;
        }
    } else if (!(c->flags2 & kVehicleAutoStop)) {
        // Two waits in a row: the timer must run out, then a further second must pass in the
        // blocked state before reversing starts.
        reverseTimer = std::fmax(reverseTimer - dt, 0.0f);
        if (reverseTimer <= 0.0f && reverseState == 1) {
            reverseProgress += dt;
            if (reverseProgress > 1.0f) {
                flags |= kVehicleReversing;
                stuckPosition = pos;
                reverseTimer = 5.0f;
                reverseProgress = stuckAmount = stuckSide = 0.0f;
            }
        }
    }
    // 11. Throttle from the speed error.
    const float target = std::fmin(autoTargetSpeed, c->speedRequest * c->speedScale);
    // The limited value is stored, so next frame's smoothing starts from it and not from a speed
    // that was not allowed.
    autoTargetSpeed = target;
    const float e = target - forwardSpeed;
    // Near rest and near the target speed, the handbrake holds the vehicle instead of small
    // throttle corrections.
    if (std::fabs(e) < 1.0f && target < 1.0f) {
        c->flags |= kVehicleControlHandbrake;
    } else {
        float gain =
            (c->flags2 & kVehicleAutoFullGain) ? 1.0f : DynamicsLerpf(0.05f, 0.2f, c->throttleGain);
        if (throttleHold > 0.0f) {
            throttleHold = std::fmax(throttleHold - dt, 0.0f);
            // Fades the gain in over the hold: with 4 seconds left it is a fifth of normal, and at
            // zero it is whole.
            gain *= 1.0f - throttleHold / 5.0f;
        }
        // Strong wheel friction cuts the throttle: a scrub of 0.25 halves it and 0.5 or more
        // removes it.
        throttle = DynamicsClampf(e * gain, -1.0f, 1.0f) *
                   (1.0f - DynamicsClampf(scrub * 2.0f, 0.0f, 1.0f));
        c->flags |= target > forwardSpeed ? kVehicleControlAccelerate : kVehicleControlReverse;
    }
    // 12.
    if (airborne > 0.25f) {
        // In the air the target follows the real speed, so on landing the smoothing resumes from
        // there and does not chase an old value.
        autoTargetSpeed = forwardSpeed;
        throttle = 0.0f;
        c->flags = uint8_t(c->flags & ~(kVehicleControlAccelerate | kVehicleControlReverse));
    }
    // 13. Wheel steering.
    for (int32_t i = 0; i < wheelCount; ++i) {
        WheelDesc* w = wheels[i];
        float k = 1.0f;
        // Wheels with almost no steering share turn up to a fifth of the angle at low speed, the
        // rear ones the opposite way, fading out by a speed of 10. At speed 5 with 45 degrees of
        // steering a rear wheel gets -4.5.
        if (w->steerFactor < 0.01f)
            k = (w->position.z < 0.0f ? -0.2f : 0.2f) * (1.0f - std::fmin(speed / 10.0f, 1.0f));
        w->steerAngle = DynamicsClampf(k * steerAngle, -90.0f, 90.0f);
    }
}
