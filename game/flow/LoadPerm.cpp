#include "game/flow/LoadPerm.h"

#include "davade/qocore/qoseams.h"

constinit PermRegion Game_PermRegion = {};
constinit uint8_t Boot_JoinedPlayer = 0;

void LoadPerm_Run() { QoSeamCall("LoadPerm_Run"); }

void LoadPermResetForTests() {
    Game_PermRegion = PermRegion{};
    Boot_JoinedPlayer = 0;
}
