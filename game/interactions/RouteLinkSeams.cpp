/*
 * Fixed answers that read none of their arguments: each function reports its own name through
 * QoSeamCall first, then the four take and enter tests allow the link, the condition test yields 0
 * and the level start does nothing more.
 */
#include "game/interactions/RouteLinkSeams.h"

#include "davade/qocore/qoseams.h"

bool RouteLink_PlainTake(AISys*, AICreature*, const void*) {
    QoSeamCall("RouteLink_PlainTake");
    return true;
}
bool RouteLink_PlainEnter(AISys*, AICreature*, const void*) {
    QoSeamCall("RouteLink_PlainEnter");
    return true;
}
bool RouteLink_AltTake(AISys*, AICreature*, const void*) {
    QoSeamCall("RouteLink_AltTake");
    return true;
}
bool RouteLink_AltEnter(AISys*, AICreature*, const void*) {
    QoSeamCall("RouteLink_AltEnter");
    return true;
}
int32_t RouteLink_Condition(AISys*, AICreature*, const void*) {
    QoSeamCall("RouteLink_Condition");
    return 0;
}
void RouteLink_LevelStart(AISys*) { QoSeamCall("RouteLink_LevelStart"); }
