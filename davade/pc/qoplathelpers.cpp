/*
 * Gathers independent platform helpers: a file request that is filled in but never shown, the
 * NVCPL.dll probe and queries, smoothing, and small wrappers for pads and strings. The probe keeps
 * its library handle in QoNvCplLibrary until QoNvCplFree, while the query works on whichever
 * handle it is given. QoSmoothFrameFactor holds its last value until QoSmoothUpdateFrameFactor
 * runs again.
 */
#include "davade/pc/qoplathelpers.h"

#include "davade/pc/qoframetime.h"
#include "davade/pc/qopad.h"
#include "davade/pc/qowindow.h"
#include "davade/qocore/qostr.h"
#include "davade/qomath/qovec.h"

#include <cmath>
#include <cstdint>
#include <cstring>

constinit QoChooseFileRequest QoChooseFileDialog = {};
constinit plat::os::Library QoNvCplLibrary = nullptr;
constinit float QoSmoothFrameFactor = 0.0f;

const int32_t kQoNvCplDataIds[kQoNvCplIds] = {1, 3, 5, 2, 4, 6, 7, 8, 9};

namespace {

constinit char g_platHelpersChosenFile[kQoChooseFileMax] = {};

// What a failed query leaves, by position in kQoNvCplDataIds.
constexpr int32_t kPlatHelpersNvCplFallback[kQoNvCplIds] = {-1, -1, -1, -1, 0, -1, 0, 0, 0};

}  // namespace

const char* QoChooseFile(const char* initialFolder, const char* filter) {
    std::memset(g_platHelpersChosenFile, 0, sizeof g_platHelpersChosenFile);
    QoChooseFileRequest& r = QoChooseFileDialog;
    r.owner = QoAppWindow;
    // The request keeps the caller's filter and folder pointers, not copies, so they must outlive
    // any later read of it.
    r.filter = filter;
    r.filterIndex = 1;
    r.file = g_platHelpersChosenFile;
    r.fileMax = kQoChooseFileMax;
    r.initialFolder = initialFolder;
    r.flags = kQoChooseFileFlags;
    // No dialog can be shown here: the user never chooses a file.
    return nullptr;
}

bool QoNvCplProbe() {
    if (QoNvCplLibrary)  // an earlier probe not freed: its reference goes back first
        QoNvCplFree();
    QoNvCplLibrary = plat::os::loadLibrary("NVCPL.dll");
    if (!QoNvCplLibrary)
        return false;
    auto info = reinterpret_cast<QoNvGetDisplayInfoFn>(
        plat::os::findSymbol(QoNvCplLibrary, "NvGetDisplayInfo"));
    if (info) {
        alignas(4) uint8_t record[kQoNvCplInfoSize] = {};
        const int32_t words[3] = {kQoNvCplInfoSize, -1, -1};
        // The record starts with its own size and two -1 words; the rest stays zero.
        std::memcpy(record, words, sizeof words);
        info("0", record);
    }
    return true;
}

bool QoNvCplQuery(plat::os::Library library, QoNvCplRecord* record) {
    auto get =
        reinterpret_cast<QoNvCplGetDataIntFn>(plat::os::findSymbol(library, "NvCplGetDataInt"));
    if (!get || !record)
        return false;
    for (int i = 0; i < kQoNvCplIds; ++i) {
        int32_t value = kPlatHelpersNvCplFallback[i];
        // A failed call may already have written to value, so the fallback is put back; id 4, at
        // position 4, gets 0.
        if (!get(uint32_t(kQoNvCplDataIds[i]), &value))
            value = kPlatHelpersNvCplFallback[i];
        record->values[i] = value;
    }
    return true;
}

void QoNvCplFree() {
    plat::os::freeLibrary(QoNvCplLibrary);
    // A null handle keeps the next probe or reset from freeing the library twice.
    QoNvCplLibrary = nullptr;
}

float QoSmoothFactor(float halfLife, float time) {
    // With a half-life of 0.5, a step of 0.5 gives 0.5 and a step of 1.0 gives 0.75.
    return 1.0f - 1.0f / QoPowCached(2.0f, time / halfLife);
}

// Truncation drops the fraction: from 10 towards 13 at factor 0.5 the value goes to 11, then 12,
// and stays there since 12.5 becomes 12.
void QoSmoothInt(int32_t* value, int32_t target, float factor) {
    // In double: the difference of two ints does not overflow there.
    const double v = double(*value) + double(int64_t(target) - *value) * double(factor);
    // NaN fails both range comparisons below and would reach the int conversion, which is
    // undefined for it.
    if (std::isnan(v))
        return;
    *value = v <= -2147483648.0 ? INT32_MIN : v >= 2147483647.0 ? INT32_MAX : int32_t(v);
}

void QoSmoothFloat(float* value, float target, float factor) {
    *value += (target - *value) * factor;
}

void QoSmoothUpdateFrameFactor() {
    // This equals QoSmoothFactor with a half-life of 0.25, without the division.
    QoSmoothFrameFactor = 1.0f - 1.0f / QoPowCached(2.0f, 4.0f * QoFrameTime);
}

int QoPadReadRecord(QoPad* pad) { return QoPadRead(pad); }

void QoPadSetConnected(QoPad* pad) {
    if (pad)
        pad->flags |= kQoPadPresent;
}

void QoPadClearConnected(QoPad* pad) {
    if (pad)
        pad->flags &= ~kQoPadPresent;
}

void QoStringCopyCaret(const char* source, char* destination) {
    // The source comes first here but second in QoStrCpy; if either is null, the destination is
    // left untouched.
    if (source && destination)
        QoStrCpy(destination, source);
}

void QoMenuPageHook(int32_t, int32_t) {}

void QoPlatHelpersResetForTests() {
    QoChooseFileDialog = QoChooseFileRequest{};
    std::memset(g_platHelpersChosenFile, 0, sizeof g_platHelpersChosenFile);
    if (QoNvCplLibrary)
        QoNvCplFree();
    QoSmoothFrameFactor = 0.0f;
}
