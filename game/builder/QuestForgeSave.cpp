#include "game/builder/QuestForgeSeams.h"

int32_t QuestForgeRecord::Serialise(EdStream*) { return 0; }
