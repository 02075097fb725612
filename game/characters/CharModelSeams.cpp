#include "game/characters/CharModelSeams.h"

#include "davade/qocore/qoseams.h"

void CharModels_RegisterLoaded(CharModelTable*, int32_t, void*, void*) {
    QoSeamCall("CharModels_RegisterLoaded");
}

const void* CharModels_SceneFor(int32_t) { return nullptr; }
