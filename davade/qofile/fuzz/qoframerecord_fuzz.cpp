// libFuzzer target for frame-time recordings: the bytes (after a flag byte)
// as a recording file replayed through the frame-time recorder, every
// replayed frame time checked to be a time a frame can take, then fed to the
// controller's ramp; and, by the flag byte, a recording of the replayed
// times started over it (each start gives back the buffer before it).
// Built by tools/fuzz.sh with clang; not part of the normal build.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <stdlib.h>

#include "davade/pc/qoframetime.h"
#include "davade/pc/qoreport.h"
#include "davade/qocore/qoutil.h"
#include "davade/qofile/qofile.h"
#include "davade/qofile/qofiledevice.h"
#include "davade/qofile/qotimer.h"

namespace {

std::string g_frameRecordRoot;

void FrameRecordSetUp() {
    QoSetWarningsOff(1);
    QoFileResetForTests();
    char folder[] = "/tmp/qoframerecordXXXXXX";
    if (!mkdtemp(folder))
        std::abort();
    g_frameRecordRoot = std::string(folder) + "/";
    QoFileInitEx(nullptr, nullptr, 0, 0, 0);
    std::snprintf(g_qoHostDevice.root, sizeof g_qoHostDevice.root, "%s", g_frameRecordRoot.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool started = [] {
        FrameRecordSetUp();
        return true;
    }();
    (void)started;
    if (size == 0 || size > (1u << 16))
        return 0;
    const uint8_t flags = data[0];
    if (FILE* f = std::fopen((g_frameRecordRoot + "frames.rec").c_str(), "wb")) {
        std::fwrite(data + 1, 1, size - 1, f);
        std::fclose(f);
    }
    QoFrameRecordStart(kQoFrameRecordReplay, "frames.rec", 0, 0, 0);
    if (flags & 1)
        QoFrameRecordStart(kQoFrameRecordRecord, "again.rec", 0, 0, 6400 + 4 * int32_t(flags >> 1));
    for (size_t frame = 0; frame < size / 4 + 2 && g_qoTimeRecorder.mode != kQoTimeRecordIdle;
         ++frame) {
        QoFrameTime = 1.0f / 30.0f;
        QoTimeRecordStep();
        if (!(QoFrameTime >= 0.0f && QoFrameTime <= 1.0f))
            std::abort();
    }
    QoFrameRecordStop();
    return 0;
}
