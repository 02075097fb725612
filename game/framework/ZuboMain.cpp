#include "game/framework/ZuboMain.h"

#include "davade/pc/qoentry.h"
#include "game/flow/gameflow.h"
#include "game/framework/InputScript.h"
#include "game/framework/ZuboStaticInit.h"
#include "platform/ui.h"

int ZuboMain(int argc, char** argv) {
    plat::ui::postCloseRequestOnSignals();
    // The engine's debug output (warnings such as a missing data file) goes
    // to the standard error stream: there is no debugger window here.
    plat::ui::setDebugOutputToStderr(true);
    // A bad input script or frame time stops the game before it starts.
    if (!InputScript_LoadFromEnvironment() || !InputScript_FrameTimeFromEnvironment())
        return 2;
    ZuboStaticInit_Run();
    GameInstallHooks();
    const int result = QoEntryMain(argc, argv);
    ZuboStaticInit_Exit();
    return result;
}
