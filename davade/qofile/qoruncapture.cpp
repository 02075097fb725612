/*
 * Runs a command through plat::os::runProcess, capturing each output stream only when the caller
 * gives it a buffer with room.
 */
#include "davade/qofile/qoruncapture.h"

#include "platform/os_system.h"

#include <cstring>
#include <vector>

int32_t QoRunCapture(const char* command, const char* const* arguments, char* output,
                     int32_t outputSize, char* error, int32_t errorSize) {
    plat::os::ChildOutput out;
    plat::os::ChildOutput err;
    const bool captureOut = output && outputSize > 0;
    const bool captureErr = error && errorSize > 0;
    // Clearing comes before the command check, so a -1 for an empty command still leaves zeroed
    // buffers.
    if (captureOut) {
        std::memset(output, 0, size_t(outputSize));
        out.buffer = output;
        out.size = size_t(outputSize);
    }
    if (captureErr) {
        std::memset(error, 0, size_t(errorSize));
        err.buffer = error;
        err.size = size_t(errorSize);
    }
    if (!command || !*command)
        return -1;
    std::vector<const char*> argv;
    argv.push_back(command);
    for (const char* const* a = arguments; a && *a; ++a)
        argv.push_back(*a);
    // The call passes no count, so this null marks the list's end; null arguments leave just the
    // command before it.
    argv.push_back(nullptr);
    return plat::os::runProcess(argv.data(), nullptr, captureOut ? &out : nullptr,
                                captureErr ? &err : nullptr);
}
