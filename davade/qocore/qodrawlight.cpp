/*
 * Holds the single draw light shared by the program; each set overwrites every value and bumps a
 * counter, even when nothing changed.
 */
#include "davade/qocore/qodrawlight.h"

constinit QoDrawLightValues QoDrawLight = {};

void QoSetDrawLight(float x, float y, float z, uint32_t colour, float range0, float range1) {
    QoDrawLight.point[0] = x;
    QoDrawLight.point[1] = y;
    QoDrawLight.point[2] = z;
    QoDrawLight.colour = colour;
    QoDrawLight.ranges[0] = range0;
    QoDrawLight.ranges[1] = range1;
    ++QoDrawLight.sets;
}

void QoDrawLightResetForTests() { QoDrawLight = {}; }
