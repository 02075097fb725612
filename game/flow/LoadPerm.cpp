#include "game/flow/LoadPerm.h"

#include "davade/qocore/qoseams.h"
#include "game/maths/gamemarkers.h"

constinit PermRegion Game_PermRegion = {};
constinit uint8_t Boot_JoinedPlayer = 0;

// The load itself is not built yet; of what it sets, the target markers take
// their models from the things scene (none yet: the markers stay empty).
void LoadPerm_Run() {
    QoSeamCall("LoadPerm_Run");
    SetMarkerModelsFromPermData();
}

void LoadPermResetForTests() {
    Game_PermRegion = PermRegion{};
    Boot_JoinedPlayer = 0;
}
