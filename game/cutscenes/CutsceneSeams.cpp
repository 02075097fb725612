#include "game/cutscenes/CutsceneSeams.h"

#include "davade/qocore/qoseams.h"

constinit BookEndManager* Game_BookEndManager = nullptr;
constinit int32_t Cutscene_Running = 0;

void BookEndManager::StartIntro() { QoSeamCall("BookEndManager::StartIntro"); }

void BookEndManager::StartOutro() { QoSeamCall("BookEndManager::StartOutro"); }

void BookEndManager::Reset() {
    QoSeamCall("BookEndManager::Reset");
    playing = 0;
}

bool Cutscene_IsPlaying(intptr_t) { return Cutscene_Running != 0; }

void Cutscenes_Update(int32_t) { QoSeamCall("Cutscenes_Update"); }

void CritterPit_Step(WorldInfo*) { QoSeamCall("CritterPit_Step"); }

void CutsceneSeamsResetForTests() {
    Game_BookEndManager = nullptr;
    Cutscene_Running = 0;
}
