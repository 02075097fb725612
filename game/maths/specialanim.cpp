/*
 * Reads a special's animation progress, answering 0 for a null handle.
 */
#include "game/maths/specialanim.h"

#include "game/maths/gamedraw.h"

float QoSpecialGetAnimProgress(const QoHSpecial* special) {
    return special ? SpecialGetAnimProgress(special) : 0.0f;
}
