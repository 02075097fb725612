// The game's screen transitions by kind, filled by Fade_Register.
#pragma once

#include "dovidaz/Framework/FadeBase.h"

extern FadeTable Fade_Table;
