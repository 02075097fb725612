#include "game/framework/ZuboMain.h"

#include "davade/pc/qoentry.h"
#include "game/framework/ZuboGameFramework.h"
#include "platform/ui.h"

int ZuboMain(int argc, char** argv) {
    plat::ui::postCloseRequestOnSignals();
    ZuboGameFramework framework;
    return QoEntryMain(argc, argv);
}
