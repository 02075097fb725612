#include "game/flow/GameRender.h"

constinit GameVariantOverlay* Game_VariantOverlay = nullptr;

void GameRenderResetForTests() { Game_VariantOverlay = nullptr; }
