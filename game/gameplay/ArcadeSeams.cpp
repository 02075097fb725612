#include "game/gameplay/ArcadeSeams.h"

#include "davade/qocore/qoseams.h"

bool Arcade_RefusesNewCharacter() {
    QoSeamCall("Arcade_RefusesNewCharacter");
    return false;
}
