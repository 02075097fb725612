#include "dovidaz/ai/NavMover.h"

AI_AABB::AI_AABB() : AI_GenericShape(kAIShapeBox), centre(VuVecMake(0, 0, 0, 1)), halfExtents(VuVecMake(0.5f, 0.5f, 0.5f, 1.0f)) {}
AI_AABB::~AI_AABB() = default;
AI_Cylinder::AI_Cylinder()
    : AI_GenericShape(kAIShapeCylinder), centre(VuVecMake(0, 0, 0, 1)), axis(VuVecMake(0, 1, 0, 1)), radius(0.5f) {}
AI_Cylinder::~AI_Cylinder() = default;

AIMover::AIMover(AIManager* owningManager) : manager(owningManager) {}
AIMover::~AIMover() { ClearObstacles(); }

void AIMover::Init(void*, AIBody*) {}
void AIMover::Update(AICreature*, AIBody*, AISys*) {}
void AIMover::Resolve(AICreature*, VuVec*, int32_t) {}
void AIMover::Slide(const VuVec&, AICreature*) {}
void AIMover::ClearObstacles() { obstacleCount = 0; }
void AIMover::RemoveObstacle(int32_t) {}
