/*
 * Writes a new place into a flying part's matrix, previous matrix and start point, and clears its
 * contact state.
 */
#include "game/levels/PartSeat.h"

#include "dovidaz/Effects/FlyingParts.h"

#include <cmath>

bool Part_SeatOnSource(FlyingPart* part, const QoMtx* source, const QoVec* position) {
    if (!part || (!source && !position))
        return false;
    const QoVec at = source ? QoVec{source->m[3][0], source->m[3][1], source->m[3][2]} : *position;
    // Only the translation is tested; the source's axes are taken as they are.
    if (!std::isfinite(at.x) || !std::isfinite(at.y) || !std::isfinite(at.z))
        return false;
    if (source)
        part->matrix = *source;
    part->matrix.m[3][0] = at.x;
    part->matrix.m[3][1] = at.y;
    part->matrix.m[3][2] = at.z;
    part->previous = part->matrix;
    part->start = at;
    part->timeToContact = 0.0f;
    part->state &= ~kFlyingPartContact;
    return true;
}
