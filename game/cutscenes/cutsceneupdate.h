// The per-frame step of a cutscene instance drawn by a level-editor slot.
#pragma once

// Advances and draws the instance. Until cutscenes play, it does nothing.
void CutsceneUpdateAndDraw(void* cutscene);
