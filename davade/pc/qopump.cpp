#include "davade/pc/qopump.h"
#include "davade/pc/qoshutdown.h"

#include "davade/pc/qoentry.h"
#include "davade/pc/qoframe.h"
#include "davade/pc/qowindow.h"
#include "platform/os.h"
#include "platform/ui.h"

int QoPumpMessages() {
    namespace ui = plat::ui;
    if (!QoAppWindow && ui::takeCloseRequest())
        QoWindowClose();
    ui::pumpBackend();
    ui::Message& message = QoPumpMessage;
    while (ui::peekMessage(&message, true)) {
        ui::translateMessage(message);
        ui::dispatchMessage(message);
        if (message.id == ui::kMsgQuit)
            return 0;
    }
    return 1;
}

void QoWindowClose() {
    g_qoQuitting = 1;
    // Closed from the tick's pump: the tick would release its locks after
    // the pump, but the process ends here, and the render thread may be
    // waiting for the device lock before it can see the stop.
    QoSystemTickReleaseLocks();
    QoShutdown();
    plat::os::exitProcess(0);
}
