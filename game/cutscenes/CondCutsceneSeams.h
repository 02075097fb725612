// The cutscene lookups the AI script conditions make: the instance of a
// named cutscene of a level's CutsceneList, and the cutscene playing now
// with those waiting in the queue (nothing plays or waits until the
// playback exists). Tests may install entries (searched instead of the
// list) and a queue.
#pragma once

#include <cstdint>

struct CutsceneInst;

// The entry of that name (ignoring case) in the level's cutscene list; null
// for none, a null name or a null list.
CutsceneInst* Cutscene_FindInstance(void* list, const char* name);
// The cutscene playing now, null none.
const CutsceneInst* CutsceneQueue_Playing();
int32_t CutsceneQueue_Count();
// Null outside 0 to count - 1.
const CutsceneInst* CutsceneQueue_At(int32_t index);

// Tests: the entries every list answers with, the playing cutscene and the
// queue (the arrays are kept, not copied).
void CondCutsceneSetForTests(CutsceneInst* const* entries, int32_t entryCount,
                             const CutsceneInst* playing, const CutsceneInst* const* queued,
                             int32_t queuedCount);
void CondCutsceneSeamsResetForTests();
