// The game's screen transitions by kind, filled by Fade_Register.
#pragma once

#include "game/hud/FadeBase.h"

struct FadeTable {
    FadeBase* fades[kFadeKinds];
};
extern FadeTable Fade_Table;
