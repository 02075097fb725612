#include "dovidaz/ai/AICritter.h"
#include "dovidaz/ai/NavRoutes.h"

void AIBlob::Retarget(const VuVec&, const VuVec&, const float*) {}
ConvexNode* AIRoute::EndArea() const { return nullptr; }
bool AIRoute::EndPoint(VuVec*) const { return false; }
bool AIRoute::CurrentDestTarget(VuVec*) const { return false; }
void AIRoute::BuildWanderPath(const VuVec&, const VuVec&, const float*, float, uint32_t,
                              ConvexNode*, uint8_t, uint32_t) {}
void AIRoute::FollowGoal(AICreature*, AIBody*, AISys*) {}
