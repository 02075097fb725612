// Creatures on the level's routes: finding and testing the link a creature
// stands on, the formation slot as a movement goal, and the move-away
// steering of route mode.
#pragma once

#include "dovidaz/ai/AIPaths.h"

#include <cstdint>

struct AIBody;
struct AICreature;
struct AISys;

// The direction argument of AICreature_TestRouteLink when none is given:
// the link's two flag words count together.
constexpr int32_t kAIRouteNoDirection = -1;
// Stopping bits of a link flag word: a direction carrying one is not used.
constexpr uint32_t kAIRouteLinkStop = kAIConnBlocked | kAIConnEndBlocked | kAIConnTooLong;

// The flag word for travel in the direction (0 from the start node towards
// the end node, 1 back; kAIRouteNoDirection: both words joined).
uint32_t AIRouteLink_Word(const AIPathConnection* link, int32_t direction);
// True when a creature with the link permission mask may use a direction
// with this flag word: no stopping bit, and the word 0 or sharing a bit
// with the mask.
bool AIRouteLink_Usable(uint32_t word, uint32_t permission);

// Tests one link of the creature's route for its body (character): 1 when
// the body stands in the link's area and height band (the creature then
// enters the link, its progress, sideways offset, route point and current
// node are stored and the node is marked occupied). Otherwise 0; when the
// area is nearer than *bestDistance (given), the distance, progress, offset
// and route point (the nearest point of the area) are stored and the
// current node becomes none. A link already tested in the route's pass, or
// refused by its flag word, gives 0 at once.
int32_t AICreature_TestRouteLink(AICreature* creature, AISys* sys, AIBody* character,
                                 AIPathConnection* link, int32_t direction, float* bestDistance);

// Finds the link the creature stands on (see the steps in RouteMove.cpp);
// nonzero when one was found. `steps` bounds the nodes searched when the
// creature has lost its link; `force` searches on past a current link that
// no longer holds the creature (for a creature not under player control).
int32_t AICreature_FollowRoute(AISys* sys, AIBody* character, AICreature* creature, int32_t steps,
                               bool force);

// The creature's slot in its formation as its movement goal (nothing for a
// slot beyond the formation's rows).
void AICreature_FormationTarget(AICreature* creature);

// Move-away steering (goal mode 2) in route mode.
void AICreature_SteerAway(AISys* sys, AICreature* creature, AIBody* character);

// Movement flag bit: the creature's link changed in this step (the bit the
// movement dispatch clears first, kAIMoveTakeOver).
constexpr uint32_t kAIMoveLinkChanged = 0x20000000u;
// Stopping bits of a direction for the planner: the link's end is a stop.
constexpr uint32_t kAIRoutePlanStop =
    kAIConnBlocked | kAIConnOneWay | kAIConnEndBlocked | kAIConnTooLong;

// Chooses the direction on the creature's link towards its goal on the
// route network and the steering point (planning mode 1); in planning mode
// 2 the plan made on the AI thread is followed (AICreature_PlanStepThreaded).
void AICreature_PlanStep(AISys* sys, AICreature* creature, AIBody* character, int32_t steps);
// AICreature_PlanStep keeping the goal position as it was (goal mode 6).
void AICreature_PlanStepKeepGoal(AISys* sys, AICreature* creature, AIBody* character,
                                 int32_t steps);
// Follows the creature's plan, first taking what the AI thread found for it
// (AIThread_TakeResult): when it has reached the first planned node
// the plan moves on by one; an empty plan, or one made for another goal
// link, is asked for again (AIThread_Request).
void AICreature_PlanStepThreaded(AISys* sys, AICreature* creature, AIBody* character);
