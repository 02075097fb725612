// The level's AI system record, in the least form the AI manager needs
// until the level's AI data load exists: the manager and scene it joins and
// the read flag it takes from the manager.
#pragma once

#include <cstdint>

class AIManager;
class ThingManager;
struct AIBody;

struct AISys {
    ThingManager* thingManager = nullptr;
    AIManager* manager = nullptr;
    int32_t sceneIndex = -1;
    uint8_t readFlag = 0;           // the manager's game data flag, 1 without one
    uint8_t levelFlag = 0;          // free-moving creatures may leave the graph
    AIBody* firstPlayer = nullptr;  // the players' bodies, null when absent
    AIBody* secondPlayer = nullptr;
};

// The manager takes the record and the scene index; the record takes the
// manager and its game data flag. Null manager: the read flag is 1.
void AISys_Attach(AISys* sys, AIManager* manager, int32_t sceneIndex);
