#include "davade/pc/qopump.h"
#include "davade/pc/qoshutdown.h"

#include "davade/pc/qoentry.h"
#include "davade/pc/qoframe.h"
#include "platform/os.h"
#include "platform/ui.h"

int QoPumpMessages() {
    if (plat::ui::takeCloseRequest())
        QoWindowClose();
    return 0;
}

void QoWindowClose() {
    g_qoQuitting = 1;
    QoShutdown();
    plat::os::exitProcess(0);
}
