/*
 * Logs and counts each effect request and copies it over the previous one, so the record holds the
 * latest.
 */
#include "dovidaz/Effects/DeathEffectSeams.h"

#include "davade/qocore/qoseams.h"

#include <cstdio>

DeathEffectSeamsRecord DeathEffectSeams_Record;

void* Effects_FireNamed(const char* name, const QoVec* at, const QoVec* velocity) {
    QoSeamCall("Effects_FireNamed");
    DeathEffectSeamsRecord& r = DeathEffectSeams_Record;
    ++r.fired;
    // Null becomes an empty name; beyond 23 characters the name is cut.
    std::snprintf(r.lastName, sizeof r.lastName, "%s", name ? name : "");
    r.lastAt = at ? *at : QoVec{};
    r.lastVelocity = velocity ? *velocity : QoVec{};
    return nullptr;
}

void DeathEffectSeamsResetForTests() { DeathEffectSeams_Record = DeathEffectSeamsRecord{}; }
