// The keyword table of a cutscene's text file (CutsceneFile_Parse, in
// CutsceneList.h) and the cutscene system's subtitle defaults.
#pragma once

#include "davade/qofile/qofpar.h"
#include "game/cutscenes/CutsceneList.h"

#include <cstdint>

constexpr int32_t kCutsceneFileKeywords = 71;
// The table in its order, ended by a null keyword.
extern const QoFParCommandArg CutsceneFile_Keywords[kCutsceneFileKeywords + 1];

// A new subtitle's alignment and x position (0 unless set).
extern uint8_t CutsceneFile_DefaultAlign;
extern float CutsceneFile_DefaultX;
