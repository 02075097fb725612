/*
 * Answers every seat display look-up with null and logs the other calls; both updates share one
 * log name.
 */
#include "game/vehicles/VehicleHudSeams.h"

#include "davade/qocore/qoseams.h"

SeatDisplay* SeatDisplay_For(const GameObject*) { return nullptr; }

void SeatDisplay_Update(SeatDisplay* display, int32_t) {
    if (display)
        QoSeamCall("SeatDisplay_Update");
}

void SeatDisplay_Update(SeatDisplay* display, float) {
    if (display)
        QoSeamCall("SeatDisplay_Update");
}

void VehicleOverlayModel_Draw() { QoSeamCall("VehicleOverlayModel_Draw"); }
