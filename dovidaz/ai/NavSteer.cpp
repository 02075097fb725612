#include "dovidaz/ai/NavSteer.h"

AIBehaviour* AIBehaviour::Create(AIManager* manager, int32_t kind, void* character) {
    switch (kind) {
        case 2:
            return new PathToTarget(manager, character);
        case 3:
            return new DirectToTarget(manager, character);
        case 4:
            return new Wander(manager, character);
        case 5:
            return new CircleTarget(manager, character);
        case 6:
            return new Retreat(manager, character);
        default:
            return nullptr;
    }
}
