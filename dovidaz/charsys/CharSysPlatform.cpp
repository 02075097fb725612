/*
 * Maps a platform number to its table entry, checking the range after -1 has become the running
 * platform.
 */
#include "dovidaz/charsys/CharSysPlatform.h"

#include "davade/qocore/qoutil.h"

constinit const int32_t CharSysPlatformTable[kCharSysPlatformCount] = {0, 1, 2, 3, 4, 5};

int32_t CharSysPlatformEntry(int32_t platform) {
    if (platform == -1)
        platform = QoGetPlatformIndex();
    return platform >= 0 && platform < kCharSysPlatformCount ? CharSysPlatformTable[platform] : -1;
}
