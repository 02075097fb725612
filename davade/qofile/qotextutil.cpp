/*
 * Implements the out-of-line text, number and property-name helpers as stateless functions whose
 * results depend on their arguments. The copying helpers share one folding loop, while the 16-bit
 * printf goes through two stack buffers, narrowing the format, formatting in 8 bits and widening
 * the result. Callers supply all output storage, and nothing is allocated.
 */
#include "davade/qofile/qotextutil.h"

#include "davade/qocore/qostr.h"
#include "davade/qocore/qoutil.h"
#include "davade/qocore/qowstr.h"
#include "davade/qomath/qoangle.h"
#include "davade/qomath/qotypes.h"

#include <cstdarg>

namespace {

void TextUtilFoldCopy(char* dest, const char* source, int (*fold)(int)) {
    if (!dest)
        return;
    if (!source)
        source = "";
    // The terminator is copied before the test. In place, the test sees the folded character,
    // which works because folding turns no other character into 0.
    for (;; ++dest, ++source) {
        *dest = char(fold(*source));
        if (!*source)
            break;
    }
}

}  // namespace

void QoStrUpperCopy(char* dest, const char* source) { TextUtilFoldCopy(dest, source, QoToUpper); }

void QoStrLowerCopy(char* dest, const char* source) { TextUtilFoldCopy(dest, source, QoToLower); }

void QoStrLowerInPlace(char* text) { QoStrLowerCopy(text, text); }

int32_t QoHexToInt(const char* text) {
    if (!text)
        return 0;
    uint32_t value = 0;
    for (; *text; ++text) {
        if (!QoIsHexDigit(*text))
            return 0;
        // Unsigned arithmetic makes overflow wrap, dropping the oldest digits: "1F" gives 1 * 16 +
        // 15 = 31, and "123456789" gives 0x23456789.
        value = value * 16u + uint32_t(QoHexDigitValue(*text));
    }
    return int32_t(value);
}

int QoWSPrintf(char16_t* dest, const char16_t* format, ...) {
    if (!dest)
        return 0;
    // Set before the format is checked, so a null format still leaves an empty string.
    dest[0] = 0;
    if (!format)
        return 0;
    char narrow[kQoWSPrintfUnits];
    int n = 0;
    for (; n < kQoWSPrintfUnits - 1 && format[n]; ++n)
        narrow[n] = format[n] > 0xFF ? '?' : char(format[n]);
    // A conversion left open at the end (a format cut at 255 characters)
    // would have the C library read past what the format says: it is dropped.
    for (int i = 0; i < n; ++i) {
        if (narrow[i] != '%')
            continue;
        int j = i + 1;
        while (j < n && QoStrChr("-+ #0123456789.*'hlLqjzt", narrow[j]))
            ++j;
        // Only flags, digits or length letters followed the '%', so the text ends before it:
        // "ab%-5" becomes "ab".
        if (j >= n) {
            n = i;
            break;
        }
        i = j;  // past the conversion character ('%' of "%%" included)
    }
    narrow[n] = '\0';
    // Bounds the formatted text to 255 characters, so the widened copy fits the destination the
    // caller must provide.
    char text[kQoWSPrintfUnits];
    va_list args;
    va_start(args, format);
    QoVSNPrintf(text, sizeof text, narrow, args);
    va_end(args);
    return QoStrToWide(dest, text);
}

bool QoSelectByNameDetail::Matches(const char* key, const char* name) {
    return key && QoStrICmp(key, name) == 0;
}

int32_t QoLerpInt(int32_t a, int32_t b, float t) {
    // The difference in 64 bits: b - a may not fit 32.
    const float span = float(int64_t(b) - int64_t(a));
    // t is not clamped: 0 to 10 at 1.5 gives 15, and 0 to -5 at 0.5 gives -2.
    return QoFtoI(float(a) + span * t);
}

float QoLerpFloat(float a, float b, float t) { return a + (b - a) * t; }

void QoLerpVec(QoVec* out, const QoVec* a, const QoVec* b, float t) {
    // Built completely before the store, because out may be one of the inputs.
    const QoVec r = {QoLerpFloat(a->x, b->x, t), QoLerpFloat(a->y, b->y, t),
                     QoLerpFloat(a->z, b->z, t)};
    *out = r;
}

void QoScreenToUnit(QoVec* point) {
    point->x = (point->x - 320.0f) / 320.0f;
    // The sign flips y: the point (0, 0) becomes (-1, 1), and (640, 480) becomes (1, -1).
    point->y = -(point->y - 240.0f) / 240.0f;
}

float QoClampMinFloat(float value) {
    constexpr float kQoTextUtilMinFloat = 0.0001f;
    // NaN fails this comparison and so takes the minimum; testing for "below" instead would let it
    // through.
    return value >= kQoTextUtilMinFloat ? value : kQoTextUtilMinFloat;
}

// Position is the index, so inserting or reordering names would shift what stored indices mean.
constinit const char* const QoAnimPropertyNames[kQoAnimPropertyCount] = {
    "Position X",
    "Position Y",
    "Position Z",
    "Scale X",
    "Scale Y",
    "Scale Z",
    "Rotation X",
    "Rotation Y",
    "Rotation Z",
    "TopLeft U",
    "TopLeft V",
    "BottomRight U",
    "BottomRight V",
    "Colour R",
    "Colour G",
    "Colour B",
    "Colour A",
    "Ambient Light R",
    "Ambient Light G",
    "Ambient Light B",
    "Directional Light 1 R",
    "Directional Light 1 G",
    "Directional Light 1 B",
    "Directional Light 1 X",
    "Directional Light 1 Y",
    "Directional Light 1 Z",
    "Directional Light 2 R",
    "Directional Light 2 G",
    "Directional Light 2 B",
    "Directional Light 2 X",
    "Directional Light 2 Y",
    "Directional Light 2 Z",
    "Directional Light 3 R",
    "Directional Light 3 G",
    "Directional Light 3 B",
    "Directional Light 3 X",
    "Directional Light 3 Y",
    "Directional Light 3 Z",
    "Visible",
    "Volume",
    "FMVScaleX",
    "FMVScaleY",
    "Frame",
};

const char* QoAnimPropertyName(int32_t index) {
    if (index < 0 || index >= kQoAnimPropertyCount)
        return nullptr;
    return QoAnimPropertyNames[index];
}
