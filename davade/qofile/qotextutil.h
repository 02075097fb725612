// Small text and number helpers: case-folded copies of byte strings,
// hexadecimal numbers for the data readers, printf into 16-bit text, a
// select-by-name over (name, value) pairs, interpolation, the 640 x 480
// screen to -1..1 mapping, a lower clamp, and the names of the animatable
// properties that GUI and editor timelines address by index.
//
// Case folding is the engine's Latin-1 block fold (QoToUpper / QoToLower):
// 'a'..'z' and 224..255 upper-case by losing 32, 'A'..'Z' and 192..223
// lower-case by gaining 32.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

struct QoVec;

// Copy source and its terminator into dest, every character folded. dest
// must hold the source's length plus one; it may be source itself. A null
// source writes ""; a null dest does nothing.
void QoStrUpperCopy(char* dest, const char* source);
void QoStrLowerCopy(char* dest, const char* source);
// Lower-cases the string in place ('A'..'Z' and 192..223 change, nothing
// else). Null does nothing.
void QoStrLowerInPlace(char* text);

// Reads hexadecimal digits ('0'..'9', 'A'..'F' in either case), most
// significant first, wrapping at 32 bits. An empty or null string, or any
// other character anywhere in it, gives 0 for the whole string.
int32_t QoHexToInt(const char* text);

// Units of the QoWSPrintf destination, terminator included.
constexpr int32_t kQoWSPrintfUnits = 256;

// printf into 16-bit text: the format is narrowed (units above 0xFF become
// '?') to at most 255 characters, formatted into at most 255 characters, and
// the result widened into dest, which must hold kQoWSPrintfUnits units.
// Returns the characters written, the terminator not counted. The values
// follow the narrowed format, so "%s" takes an 8-bit string. A null format
// writes "" (a null dest: nothing) and gives 0; a format cut at 255
// characters loses a '%' left hanging at its end.
int QoWSPrintf(char16_t* dest, const char16_t* format, ...);

// ---- Select by name -------------------------------------------------------

namespace QoSelectByNameDetail {

// Whether Args is (name, value)... then nullptr and the default, every value
// of type T (after decay) and every name a C string.
template <class T, class... Args>
struct Shape : std::false_type {};
template <class T, class N, class D>
struct Shape<T, N, D> : std::bool_constant<std::is_same_v<std::decay_t<N>, std::nullptr_t> &&
                                           std::is_same_v<std::decay_t<const D>, T>> {};
template <class T, class N, class V, class A, class B, class... R>
struct Shape<T, N, V, A, B, R...>
    : std::bool_constant<!std::is_same_v<std::decay_t<N>, std::nullptr_t> &&
                         std::is_convertible_v<const N&, const char*> &&
                         std::is_same_v<std::decay_t<const V>, T> && Shape<T, A, B, R...>::value> {};

template <class... Args>
struct Last;
template <class A>
struct Last<A> {
    using type = std::decay_t<const A>;  // "x" gives const char*
};
template <class A, class... R>
struct Last<A, R...> : Last<R...> {};

// True when the key equals the name without regard to case (a null key
// equals nothing).
bool Matches(const char* key, const char* name);

template <class T, class D>
T Pick(const char*, std::nullptr_t, const D& fallback) {
    return fallback;
}
template <class T, class N, class V, class... R>
T Pick(const char* key, const N& name, const V& value, const R&... rest) {
    const char* text = name;
    // A name that is null when the program runs ends the list like the
    // written null: its value is the default.
    if (!text || Matches(key, text))
        return value;
    return Pick<T>(key, rest...);
}

}  // namespace QoSelectByNameDetail

// QoSelectByName(key, "a", 1, "b", 2, nullptr, 0): the value paired with the
// first name equal to the key without regard to case, else the default after
// the null name. The list's shape is checked when it compiles: names are C
// strings, every value has the default's type, and the list ends in nullptr
// and the default; nothing is read past the null name.
template <class... Args>
requires QoSelectByNameDetail::Shape<typename QoSelectByNameDetail::Last<Args...>::type,
                                     Args...>::value
    typename QoSelectByNameDetail::Last<Args...>::type
    QoSelectByName(const char* key, const Args&... args) {
    using T = typename QoSelectByNameDetail::Last<Args...>::type;
    return QoSelectByNameDetail::Pick<T>(key, args...);
}

// ---- Numbers and coordinates ----------------------------------------------

// a + (b - a) t, truncated toward zero (saturating at the 32-bit range; NaN
// gives 0).
int32_t QoLerpInt(int32_t a, int32_t b, float t);
// a + (b - a) t.
float QoLerpFloat(float a, float b, float t);
// Each component a + (b - a) t: t = 0 gives a (QoVecLerp runs the other way).
// out may be a or b.
void QoLerpVec(QoVec* out, const QoVec* a, const QoVec* b, float t);
// A point of the 640 x 480 screen layout to -1..1 with y up, in place:
// x = (x - 320) / 320, y = -(y - 240) / 240; z is left alone.
void QoScreenToUnit(QoVec* point);
// The value, raised to 0.0001 when it is below that or not a number.
float QoClampMinFloat(float value);

// ---- Animatable properties ------------------------------------------------

constexpr int32_t kQoAnimPropertyCount = 43;
// "Position X" .. "Frame": the float channels of animated GUI objects by
// index.
extern const char* const QoAnimPropertyNames[kQoAnimPropertyCount];
// The name of an index, null outside 0 to 42.
const char* QoAnimPropertyName(int32_t index);
