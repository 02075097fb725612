#include "dovidaz/ai/NavSteer.h"

#include "dovidaz/ai/AICritter.h"
#include "dovidaz/ai/NavKeeper.h"

AIBehaviour* AIBehaviour::Create(AIManager* manager, int32_t kind) {
    switch (kind) {
        case kAIBehaviourPathToTarget:
            return new PathToTarget(manager);
        case kAIBehaviourDirectToTarget:
            return new DirectToTarget(manager);
        case kAIBehaviourWander:
            return new Wander(manager);
        case kAIBehaviourCircleTarget:
            return new CircleTarget(manager);
        case kAIBehaviourRetreat:
            return new Retreat(manager);
        default:
            return nullptr;
    }
}

AIBehaviour* AIManager::ReplaceBehaviour(AIBehaviour* behaviour, int32_t kind) {
    if (behaviour && behaviour->kind == kind)
        return behaviour;
    if (behaviour) {
        for (AIBehaviour* b = behaviours.Head(); b; b = b->Next())
            if (b == behaviour) {
                behaviours.Remove(behaviour);
                break;
            }
        delete behaviour;
    }
    AIBehaviour* made = AIBehaviour::Create(this, kind);
    if (made)
        behaviours.InsertAfter(made, nullptr);
    return made;
}

AIBehaviour* AIManager::SetBehaviour(AICreature* creature, int32_t kind) {
    if (!creature)
        return nullptr;
    creature->behaviour = ReplaceBehaviour(creature->behaviour, kind);
    return creature->behaviour;
}

void AIManager::SetWanderParameters(AICreature*, float, float, float, float, float) {}
void AIManager::SetWanderAvoidance(AICreature*, float, int32_t) {}
void AIManager::SteerCreature(AICreature*, AIBody*) {}

bool DirectToTarget::Steer(AICreature*, AISys*) { return true; }
bool PathToTarget::Steer(AICreature*, AISys*) { return true; }
void PathToTarget::Tick(const float*) {}
void PathToTarget::CheckStuck(AICreature*, AISys*, const VuVec*) {}
Wander::Wander(AIManager* m) : AIBehaviour(m, kAIBehaviourWander) {}
bool Wander::Steer(AICreature*, AISys*) { return true; }
void Wander::LeaveZone(AICreature*, AISys*) {}
bool CircleTarget::Steer(AICreature*, AISys*) { return true; }
bool Retreat::Steer(AICreature*, AISys*) { return true; }
void AIMover::Init(void*, AIBody*) {}
void AIMover::Update(AICreature*, AIBody*, AISys*) {}
