#include "davade/qofile/qofileload.h"

#include "davade/qofile/qofile.h"

int32_t QoFileLoad(const char* name, void* destination, int32_t capacity) {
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
    QoFileClose(handle);
    return total;
}
