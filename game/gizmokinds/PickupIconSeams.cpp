/*
 * Stores the latest icon call's arguments in one global record, overwriting the ones before, while
 * the count grows until the reset; the colour bytes are kept as red, green, blue, alpha.
 */
#include "game/gizmokinds/PickupIconSeams.h"

#include "davade/qocore/qoseams.h"

constinit PickupIconRecord Pickups_IconRecord = {};

void Pickups_DrawIcon(float x, float y, float scale, int32_t spin, uint8_t red, uint8_t green,
                      uint8_t blue, uint8_t alpha) {
    QoSeamCall("Pickups_DrawIcon");
    PickupIconRecord& r = Pickups_IconRecord;
    ++r.calls;
    r.x = x;
    r.y = y;
    r.scale = scale;
    r.spin = spin;
    r.colour[0] = red;
    r.colour[1] = green;
    r.colour[2] = blue;
    r.colour[3] = alpha;
}

void PickupIconSeamsResetForTests() { Pickups_IconRecord = PickupIconRecord{}; }
