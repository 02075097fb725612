#include "game/cutscenes/CutsceneSeams.h"

constinit BookEndManager* Game_BookEndManager = nullptr;
constinit int32_t Cutscene_Running = 0;

void CutsceneSeamsResetForTests() {
    Game_BookEndManager = nullptr;
    Cutscene_Running = 0;
}
