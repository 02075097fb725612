#include "game/flow/GameRender.h"

#include "davade/qocore/qoseams.h"

constinit GameVariantOverlay* Game_VariantOverlay = nullptr;

void GameVariantOverlay_Update(GameVariantOverlay*, float, WorldInfo*) {
    QoSeamCall("GameVariantOverlay_Update");
}

void GameRenderResetForTests() { Game_VariantOverlay = nullptr; }
