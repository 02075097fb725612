#include "dovidaz/ai/NavSteer.h"

AIBehaviour* AIBehaviour::Create(AIManager* manager, int32_t kind, void* character) {
    switch (kind) {
        case kAIBehaviourPathToTarget:
            return new PathToTarget(manager, character);
        case kAIBehaviourDirectToTarget:
            return new DirectToTarget(manager, character);
        case kAIBehaviourWander:
            return new Wander(manager, character);
        case kAIBehaviourCircleTarget:
            return new CircleTarget(manager, character);
        case kAIBehaviourRetreat:
            return new Retreat(manager, character);
        default:
            return nullptr;
    }
}
