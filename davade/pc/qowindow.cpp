/*
 * Creates the game window and turns its messages into globals for focus, place, client size, mouse
 * and keys. QoCreateAppWindow registers the class with QoWndProc, creates the window, adopts it
 * and shows it. Each message then passes the hooks in order, and reaches the switch only if none
 * of them handles it. Mouse positions are divided by the client size last received, so a size
 * message has to come before they mean anything.
 */
#include "davade/pc/qowindow.h"

#include "davade/pc/pcsettings.h"
#include "davade/pc/qoappnames.h"
#include "davade/pc/qoinputrescan.h"
#include "davade/pc/qokeyevent.h"
#include "davade/pc/qopump.h"
#include "davade/pc/qoshutdown.h"
#include "davade/qo3d/qodevice.h"
#include "davade/qocore/qomsghook.h"
#include "platform/ui.h"

constinit plat::ui::Window* QoAppWindow = nullptr;
constinit void* QoAppInstance = nullptr;
constinit int32_t QoWindowActive = 0;
constinit int32_t QoWindowX = 0;
constinit int32_t QoWindowY = 0;
constinit int32_t QoClientWidth = 0;
constinit int32_t QoClientHeight = 0;
constinit float QoMouseX = 0.0f;
constinit float QoMouseY = 0.0f;
constinit plat::ui::Message QoPumpMessage = {};

namespace {

constexpr char kWindowClassName[] = "OrbiskWindow";
constexpr float kWindowRescanDelay = 2.0f;

// Kept for the whole program, so the pointer from QoGetWindowClass stays valid; each window
// creation refills it.
constinit QoWindowClassRecord g_windowClass = {};

// The device is windowed once it exists and was made for a window.
bool WindowDeviceWindowed() { return QoDevice && QoDevice->presentation.windowed; }

// A new client size: the window's aspect follows it while the device is
// windowed.
void WindowSized(int32_t width, int32_t height) {
    // Stored before the device is looked at, so the size is tracked even while there is no device.
    // The copy in g_pcSettings is what a later save of the settings writes.
    QoClientWidth = width;
    QoClientHeight = height;
    g_pcSettings.WindowWidth = width;
    g_pcSettings.WindowHeight = height;
    if (!WindowDeviceWindowed())
        return;
    QoRenderDevice& d = QoDeviceRecord;
    d.windowAspectClass = QoAspectClass(uint32_t(width), uint32_t(height));
    // A height of 0 keeps the last ratio instead of dividing by zero. A client area of 1280 x 720
    // gives about 1.78.
    if (height > 0)
        d.windowAspectRatio = float(width) / float(height);
    // A setting of 3 follows the window's own class; another value is used as the class itself.
    QoAspectClassEffective =
        g_pcSettings.AspectRatio == 3 ? d.windowAspectClass : g_pcSettings.AspectRatio;
}

// One coordinate of the mouse over a client extent; an empty extent leaves it.
void WindowMouseAxis(float* axis, uint32_t position, int32_t extent) {
    // Position 320 in an extent of 1280 gives 0.25.
    if (extent > 0)
        *axis = float(position) / float(extent);
}

}  // namespace

int32_t QoKeyCodeOfLParam(intptr_t lparam) {
    const uint32_t l = uint32_t(lparam);
    // The shift by one moves bit 24 onto bit 23, the top bit of the scan code. Scan code 0x1D with
    // the extended bit, 0x011D0000, becomes 0x019D0000 and yields 0x9D. The mask keeps the result
    // within 0 to 255.
    return int32_t(((l | ((l >> 1) & 0x00800000u)) >> 16) & 0xFFu);
}

intptr_t QoWndProc(plat::ui::Window* window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
    namespace ui = plat::ui;
    // The first hook that sets `handled` ends the search: its result is returned and none of the
    // values below are updated.
    for (int32_t i = 0; i < QoMessageHookCount; ++i) {
        int32_t handled = 0;
        const intptr_t result = QoMessageHooks[i](window, message, wparam, lparam, &handled);
        if (handled)
            return result;
    }
    switch (message) {
        case ui::kMsgDestroy:
            // Set before the quit message is posted, so whoever receives that message finds the
            // flag already set.
            g_qoQuitting = 1;
            ui::postQuitMessage(0);
            return 0;
        case ui::kMsgMove:
            QoWindowX = int32_t(ui::loWord(lparam));
            QoWindowY = int32_t(ui::hiWord(lparam));
            return 0;
        case ui::kMsgSize:
            WindowSized(int32_t(ui::loWord(lparam)), int32_t(ui::hiWord(lparam)));
            return 0;
        case ui::kMsgActivate:
            // The low word is the activation state and the high word tells whether the window is
            // minimised. Without the mask, a minimised window losing focus (0x00010000) would
            // count as active.
            QoWindowActive = (wparam & 0xFFFF) != 0 ? 1 : 0;
            return 0;
        case ui::kMsgKillFocus:
            QoWindowActive = 0;
            return 0;
        case ui::kMsgClose:
            QoWindowClose();
        case ui::kMsgActivateApp:
            QoWindowActive = wparam != 0 ? 1 : 0;
            return 0;
        case ui::kMsgSetCursor:
            // No device counts as not windowed, so the cursor is hidden then too.
            if (!WindowDeviceWindowed())
                ui::setCursorVisible(false);
            // A nonzero result tells the system that the cursor is dealt with, so it does not set
            // one itself.
            return 1;
        case ui::kMsgKeyDown:
            QoKeyEventFromWindow(QoKeyCodeOfLParam(lparam));
            return 0;
        case ui::kMsgKeyUp:
            // The code is used as an index without a check, so QoKeyDown needs an entry for each
            // value from 0 to 255.
            QoKeyDown[QoKeyCodeOfLParam(lparam)] = 0;
            return 0;
        case ui::kMsgSysKeyDown:
            return 1;
        case ui::kMsgMouseMove:
            WindowMouseAxis(&QoMouseX, ui::loWord(lparam), QoClientWidth);
            WindowMouseAxis(&QoMouseY, ui::hiWord(lparam), QoClientHeight);
            return 0;
        case ui::kMsgDeviceChange:
            if (wparam == ui::kDeviceNodesChanged || wparam == ui::kDeviceArrival)
                QoInputArmRescan(kWindowRescanDelay);
            return 1;
        case ui::kMsgImeSetContext:
            // The lparam holds the flags for the input method's own windows; passing 0 asks the
            // default procedure to show none of them.
            return ui::defWindowProc(window, message, wparam, 0);
        default:
            return ui::defWindowProc(window, message, wparam, lparam);
    }
}

int QoAdoptWindow(plat::ui::Window* window, int32_t) {
    // The query serves only as a test of the window. No size is taken from it, so QoClientWidth
    // and QoClientHeight wait for a size message.
    if (!window || !plat::ui::clientSize(window, nullptr, nullptr))
        return 0;
    QoAppWindow = window;
    return 1;
}

int QoCreateAppWindow(void* instance, int32_t showCommand, int32_t iconId) {
    namespace ui = plat::ui;
    // Only the low 16 bits of the id are kept.
    const ui::Icon icon = ui::Icon(uint16_t(iconId));
    QoAppInstance = instance;
    QoPumpMessage = ui::Message{};

    QoWindowClassRecord& c = g_windowClass;
    c = QoWindowClassRecord{};
    c.size = 48;
    c.style = 3;
    c.procedure = QoWndProc;
    c.instance = instance;
    c.icon = icon;
    c.cursor = kQoArrowCursor;
    c.background = 6;
    c.className = kWindowClassName;
    c.smallIcon = icon;
    // Registration takes just the name, procedure and icon; the other fields serve readers of the
    // record.
    if (!ui::registerClass(c.className, c.procedure, c.icon)) {
        ui::messageBox(nullptr, "Window Registration Failed!", "Error!", ui::kMbIconWarning);
        return 0;
    }

    // A negative place centres the window; the halving is of the unsigned
    // difference, so a window wider than the display lands far to the right.
    const PCSettings& s = g_pcSettings;
    const QoRenderDevice& d = QoDeviceRecord;
    ui::Rect r;
    // On a display 1920 wide, a window of 1024 gets (1920 - 1024) / 2 = 448. The display size must
    // already be in QoDeviceRecord.
    r.left =
        s.WindowLeft >= 0 ? s.WindowLeft : int32_t((d.displayWidth - uint32_t(s.WindowWidth)) >> 1);
    r.top =
        s.WindowTop >= 0 ? s.WindowTop : int32_t((d.displayHeight - uint32_t(s.WindowHeight)) >> 1);
    // Added as unsigned, because extreme settings would overflow a signed sum, which is undefined.
    r.right = int32_t(uint32_t(r.left) + uint32_t(s.WindowWidth));
    r.bottom = int32_t(uint32_t(r.top) + uint32_t(s.WindowHeight));
    // The settings give the client area; the rectangle grows by the frame and title bar so that
    // the client area keeps that size.
    ui::adjustWindowRect(&r, ui::kWsOverlappedWindow, false);

    ui::Window* window =
        ui::createWindow(c.className, QoWindowTitle, ui::kWsOverlappedWindow, r.left, r.top,
                         int32_t(uint32_t(r.right) - uint32_t(r.left)),
                         int32_t(uint32_t(r.bottom) - uint32_t(r.top)));
    if (!window) {
        ui::messageBox(nullptr, "Window Creation Failed!", "Error!", ui::kMbIconWarning);
        return 0;
    }

    // Adopted before it is shown, so messages caused by showing find QoAppWindow set.
    const int adopted = QoAdoptWindow(window, showCommand);
    if (adopted == 1) {
        ui::showWindow(window, showCommand);
        ui::updateWindow(window);
    }
    ui::setWindowIcon(window, icon);
    return adopted;
}

void QoDestroyAppWindow() {
    if (!QoAppWindow)
        return;
    plat::ui::destroyWindow(QoAppWindow);
    // Cleared so that a second call does nothing.
    QoAppWindow = nullptr;
}

QoWindowClassRecord* QoGetWindowClass() { return &g_windowClass; }

// The window is forgotten, not destroyed. The quitting flag, the keys and the hooks are not
// touched.
void QoWindowResetForTests() {
    QoAppWindow = nullptr;
    QoAppInstance = nullptr;
    QoWindowActive = 0;
    QoWindowX = QoWindowY = 0;
    QoClientWidth = QoClientHeight = 0;
    QoMouseX = QoMouseY = 0.0f;
    QoPumpMessage = plat::ui::Message{};
    g_windowClass = QoWindowClassRecord{};
}
