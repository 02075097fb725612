// Small helpers of the platform layer: the open-file dialog, the probe of the
// NVIDIA control-panel library, frame-rate independent smoothing, helpers on
// the per-player pad records, and the hooks that do nothing on the PC. (The
// key-event queue that the window feeds is in qokeyevent.h.)
#pragma once

#include "platform/os_system.h"

#include <cstdint>

struct QoPad;

// ---------------------------------------------------------------------------
// Open-file dialog

constexpr int32_t kQoChooseFileMax = 260;        // result buffer, terminator included
constexpr uint32_t kQoChooseFileFlags = 0x1800;  // path and file must exist

// The dialog request: owned by the game window, filter index 1, the result
// buffer, the initial folder and the flags.
struct QoChooseFileRequest {
    void* owner;
    const char* filter;
    int32_t filterIndex;
    char* file;
    int32_t fileMax;
    const char* initialFolder;
    uint32_t flags;
};
extern QoChooseFileRequest QoChooseFileDialog;

// Shows the open-file dialog and returns the chosen file, or null when the
// user cancels. This platform has no file dialog: the request is made, the
// buffer cleared, and the answer is always the cancelled one.
const char* QoChooseFile(const char* initialFolder, const char* filter);

// ---------------------------------------------------------------------------
// NVIDIA control-panel library ("NVCPL.dll")

constexpr int32_t kQoNvCplInfoSize = 2316;  // the display information record
constexpr int32_t kQoNvCplIds = 9;

// The values read, in the order of the data ids 1, 3, 5, 2, 4, 6, 7, 8, 9.
struct QoNvCplRecord {
    int32_t values[kQoNvCplIds];
};
extern const int32_t kQoNvCplDataIds[kQoNvCplIds];

// "NvGetDisplayInfo": display name and the information record; "NvCplGetDataInt":
// data id and where to put the value, non-zero on success.
using QoNvGetDisplayInfoFn = int32_t (*)(const char* display, void* info);
using QoNvCplGetDataIntFn = int32_t (*)(uint32_t id, int32_t* value);

// The library from the probe until QoNvCplFree; null when none.
extern plat::os::Library QoNvCplLibrary;

// Loads "NVCPL.dll" (false when it is not there); when it exports
// "NvGetDisplayInfo", asks it about display "0" (the answer is not used).
bool QoNvCplProbe();
// When the library exports "NvCplGetDataInt", fills the record from the data
// ids in order (a failed query leaves -1 for ids 1, 3, 5, 2 and 6, 0 for the
// others) and returns true; false when the export is missing.
bool QoNvCplQuery(plat::os::Library library, QoNvCplRecord* record);
// Frees the library of the probe.
void QoNvCplFree();

// ---------------------------------------------------------------------------
// Smoothing

// The factor that closes half the distance in `halfLife` seconds, for a step
// of `time` seconds: 1 - 1 / 2^(time / halfLife).
float QoSmoothFactor(float halfLife, float time);
// value += (target - value) * factor, truncated (held to the int range).
void QoSmoothInt(int32_t* value, int32_t target, float factor);
void QoSmoothFloat(float* value, float target, float factor);
// The engine's per-frame smoothing factor, 1 - 1 / 2^(4 * frame time), set by
// QoSmoothUpdateFrameFactor from QoFrameTime.
extern float QoSmoothFrameFactor;
void QoSmoothUpdateFrameFactor();

// ---------------------------------------------------------------------------
// Pad records

// QoPadRead.
int QoPadReadRecord(QoPad* pad);
// Sets or clears the record's connected flag (kQoPadPresent).
void QoPadSetConnected(QoPad* pad);
void QoPadClearConnected(QoPad* pad);

// ---------------------------------------------------------------------------
// Strings and hooks

// Copies the source string into the destination, which must hold it.
void QoStringCopyCaret(const char* source, char* destination);

// The menu layer tells the platform of page pushes, pops and resets; nothing
// happens on the PC.
enum : int32_t { kQoMenuPagePush = 0, kQoMenuPagePop = 1, kQoMenuPageReset = 2 };
void QoMenuPageHook(int32_t event, int32_t page);

// The dialog request, the control-panel library and the frame factor back to
// their start.
void QoPlatHelpersResetForTests();
