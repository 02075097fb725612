#include "davade/qofile/qotextutil.h"

int32_t QoHexToInt(const char* text) {
    if (!text)
        return 0;
    uint32_t value = 0;
    for (; *text; ++text) {
        const char c = *text;
        uint32_t d;
        if (c >= '0' && c <= '9')
            d = uint32_t(c - '0');
        else if (c >= 'A' && c <= 'F')
            d = uint32_t(c - 'A' + 10);
        else if (c >= 'a' && c <= 'f')
            d = uint32_t(c - 'a' + 10);
        else
            return 0;
        value = value * 16u + d;
    }
    return int32_t(value);
}
