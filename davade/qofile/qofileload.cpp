#include "davade/qofile/qofileload.h"

#include "davade/qofile/qofile.h"

namespace {
int32_t g_qoFileLoadStatus = 0;
}  // namespace

int32_t QoFileGetLastLoadStatus() { return g_qoFileLoadStatus; }

void QoFileLoadResetForTests() { g_qoFileLoadStatus = 0; }

int32_t QoFileLoad(const char* name, void* destination, int32_t capacity) {
    g_qoFileLoadStatus = 0;
    if (!destination || capacity <= 0)
        return 0;
    const int32_t handle = QoFileOpen(name, kQoFileModeRead);
    if (!handle)
        return 0;
    uint8_t* out = static_cast<uint8_t*>(destination);
    int32_t total = 0;
    while (total < capacity) {
        const int32_t n = QoFileRead(handle, out + total, capacity - total);
        if (n < 0) {
            total = 0;  // damaged: the file cannot be read
            break;
        }
        if (n == 0)
            break;
        total += n;
    }
    if (total == capacity) {
        // A full buffer: one more byte tells whether the file had more.
        uint8_t more;
        if (QoFileRead(handle, &more, 1) > 0)
            g_qoFileLoadStatus = -1;
    }
    QoFileClose(handle);
    return total;
}
