#include "davade/pc/qoshutdown.h"

#include "davade/pc/pcsettings.h"
#include "davade/pc/qoentry.h"
#include "davade/pc/qoinput.h"
#include "davade/pc/qorenderthread.h"
#include "davade/pc/qoreport.h"
#include "davade/pc/qowindow.h"
#include "davade/qo3d/qodevice.h"
#include "davade/qo3d/qomtl.h"
#include "davade/qo3d/qopostchain.h"
#include "davade/qo3d/qopostdraw.h"
#include "davade/qo3d/qoshadermgr.h"
#include "davade/qo3d/qoshaderpair.h"
#include "davade/qo3d/qotex.h"
#include "davade/qo3d/qotexdecode.h"
#include "davade/qocore/qobgproc.h"
#include "davade/qocore/qoutil.h"
#include "davade/qofile/qofile.h"
#include "davade/qofile/qoheap.h"
#include "davade/qovideo/qoplaymovie.h"
#include "platform/com.h"
#include "platform/ui.h"

constinit std::atomic<int32_t> g_qoQuitting{0};
constinit void* QoSaveThumbnail = nullptr;
constinit uint32_t QoSaveThumbnailSize = 0;

namespace {

constexpr uint32_t kShutdownThreadWaitMs = 2000;

void ShutdownSaveSettings() { g_pcSettings.Save(); }

constexpr QoShutdownSteps kShutdownDefaultSteps = {ShutdownSaveSettings, QoDestroyAppWindow,
                                                   QoInputRelease, nullptr};

constinit QoShutdownSteps g_shutdownSteps = kShutdownDefaultSteps;

}  // namespace

void QoSetShutdownSteps(const QoShutdownSteps* steps) {
    g_shutdownSteps = steps ? *steps : kShutdownDefaultSteps;
}

void QoShutdown() {
    // The render thread draws through the device and presents to the window:
    // it ends before either goes.
    QoRenderThreadStop();
    // So does the texture decoding, which makes device textures, and the
    // background runner, whose job (a level or scene load) takes texture
    // records from the pool released below.
    QoTexDecodeStop(kShutdownThreadWaitMs);
    if (!bgProcStop(kShutdownThreadWaitMs))
        QO_WARNING("QoShutdown: the background job did not end in %u ms",
                   unsigned(kShutdownThreadWaitMs));
    if (g_shutdownSteps.settingsSave)
        g_shutdownSteps.settingsSave();

    QoFmvCloseAll();

    if (g_shutdownSteps.destroyWindow)
        g_shutdownSteps.destroyWindow();

    // QoMemFree gives the block to the engine heap when there is one, else
    // to the C heap.
    if (QoSaveThumbnail)
        QoMemFree(QoSaveThumbnail);
    QoSaveThumbnail = nullptr;
    QoSaveThumbnailSize = 0;

    if (QoDebugLog.open) {
        QoDebugLog.open = 0;
        if (QoDebugLog.fileOpen) {
            QoFileClose(QoDebugLog.fileHandle);
            QoDebugLog.fileOpen = 0;
        }
    }

    if (g_shutdownSteps.inputRelease)
        g_shutdownSteps.inputRelease();
    // What holds the device goes before it: the post filters' device objects
    // (the main filter's queries and targets), the textures the loaders made,
    // the default texture and what else the texture table lists (detached
    // loads, image-file fonts, render textures), the shader objects' device
    // shaders and the shader pairs made from code, then the post-processing
    // meshes, their buffers and declaration, the working targets and the
    // shared device object. The render targets of the target pool go with
    // the device's default pool (QoDeviceRelease).
    QoPostFilterReleaseAll();
    QoTexReleaseAllDDS();
    QoMtlReleaseDefaultTexture();
    QoTexReleaseTableTextures();
    QoShaderManagerShutdown();
    QoShaderPairsRelease();
    QoRndrPostDeviceObjectsRelease();
    QoDeviceRelease();
    plat::com::uninitialize();
    plat::ui::setScreenSaverActive(QoSavedDesktop.screenSaverActive);
    QoAllowAccessibilityShortcuts(true);
    if (g_shutdownSteps.lastCleanUp)
        g_shutdownSteps.lastCleanUp();
    plat::ui::setExecutionState(plat::ui::kEsContinuous);
}

namespace {

constinit QoExitHook g_qoShutdownExitHook = nullptr;

}  // namespace

void QoExit() {
    if (g_qoShutdownExitHook) {
        g_qoShutdownExitHook();
        return;
    }
    QoQuit();
}

void QoExitSetHookForTests(QoExitHook hook) { g_qoShutdownExitHook = hook; }

void QoShutdownResetForTests() {
    g_qoQuitting = 0;
    g_qoShutdownExitHook = nullptr;
}
