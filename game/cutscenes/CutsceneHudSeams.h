// What the HUD and the front end ask of the cutscene layer beyond the
// playing test (CutsceneList.h): the hint block, the list of playing GUI
// cutscenes, the overlay draw of the current cutscene and the look-up of a
// special by name in the level's special set (the box and lid animations).
#pragma once

#include <cstdint>

struct QoHSpecial;

// Set by the cutscene layer while it runs; no new hint starts while it is
// set. Nothing sets it yet (0).
extern int32_t Cutscene_HintBlock;

// The playing GUI cutscenes; Cutscene_ClearPlaying empties the list (its
// count to 0). Nothing adds to it yet.
extern int32_t Cutscene_GuiPlayingCount;
void Cutscene_ClearPlaying();

// The current cutscene's overlay, drawn by the HUD while it plays. Nothing
// to draw yet.
void Cutscene_DrawOverlay();

// A level's special set as the look-up reads it: names and their specials.
struct CutsceneSpecialSet {
    const char* const* names;
    const QoHSpecial* specials;
    int32_t count;
};
// The first special whose name matches (without regard to case); null for
// a null set or name, a negative count or no match.
const QoHSpecial* SpecialSet_FindByName(const CutsceneSpecialSet* set, const char* name);

void CutsceneHudSeamsResetForTests();
