#include "game/hud/FootprintSeams.h"

#include "davade/qocore/qoseams.h"

constinit GameObject* Footprints_LastCharacter = nullptr;
constinit float Footprints_LastSize = 0.0f;

void Footprints_Leave(GameObject* character, float size) {
    QoSeamCall("Footprints_Leave");
    Footprints_LastCharacter = character;
    Footprints_LastSize = size;
}

void FootprintSeamsResetForTests() {
    Footprints_LastCharacter = nullptr;
    Footprints_LastSize = 0.0f;
}
