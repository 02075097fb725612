#include "dovidaz/ai/NavSteer.h"

AIBehaviour* AIBehaviour::Create(AIManager*, int32_t, void*) { return nullptr; }
