#include "davade/qofile/qotextutil.h"

#include "davade/qocore/qoutil.h"

int32_t QoHexToInt(const char* text) {
    if (!text)
        return 0;
    uint32_t value = 0;
    for (; *text; ++text) {
        if (!QoIsHexDigit(*text))
            return 0;
        value = value * 16u + uint32_t(QoHexDigitValue(*text));
    }
    return int32_t(value);
}
