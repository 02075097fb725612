#include "game/framework/ZuboMain.h"

#include "davade/pc/qoentry.h"
#include "game/flow/gameflow.h"
#include "game/framework/ZuboStaticInit.h"
#include "platform/ui.h"

int ZuboMain(int argc, char** argv) {
    plat::ui::postCloseRequestOnSignals();
    ZuboStaticInit_Run();
    GameInstallHooks();
    const int result = QoEntryMain(argc, argv);
    ZuboStaticInit_Exit();
    return result;
}
