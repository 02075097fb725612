#include "game/levels/LevelStreaming.h"

#include "davade/qocore/qoseams.h"
#include "game/flow/gameflow.h"
#include "game/levels/LevelChange.h"

constinit int32_t Levels_StreamingEnabled = 1;
constinit int32_t Levels_StreamingDebugOff = 0;
constinit int32_t Levels_StreamingDebugText = 0;
constinit int32_t Levels_Predicted = -1;
constinit int32_t Levels_ForcedNext = -1;
constinit int32_t Levels_HubStreamBlock = 0;
constinit std::atomic<float> Levels_LoadProgress{0.0f};
constinit int32_t Levels_StreamingSplitKind = -1;
constinit StreamingSplitFinder Levels_StreamingSplitFind = nullptr;

void Levels_UpdateStreaming(WorldInfo*) { QoSeamCall("Levels_UpdateStreaming"); }

int32_t Levels_PredictNext(WorldInfo*) { return -1; }

int32_t Levels_StreamingSide(const QoVec*, WorldInfo*, int32_t*, int32_t, int32_t) { return 0; }

int32_t Levels_LoadNextJob() { return 0; }

void Levels_LoadNextJobEntry(void*, uintptr_t, uintptr_t) { Levels_LoadNextJob(); }

bool Levels_IsLoadAborted() { return WorldInfo_IsLoadAborted(); }

void WorldInfo_ClearLoaded(WorldInfo* world) { WorldInfo_Reset(world); }

void Levels_DrawLoadingText(int32_t, float) {}

void Levels_DrawPredictedLevel(WorldInfo*) {}

void LevelStreamingResetForTests() {}
