/*
 * Edits length-prefixed text in place, inside storage the caller supplied. The constructors call
 * Bind before Set, so later methods can take a null buffer as the sign that there is nothing to
 * write to. The path methods find a cut position and pass it to SubString, which slides the kept
 * characters to the front. Because SubString ignores a count of 0, StripFileName, StripPath and
 * MakeRelative call Set with an empty text when nothing is to remain.
 */
#include "dovidaz/Support/Misc/FixedString.h"

#include "davade/qocore/qostr.h"
#include "davade/qofile/qofilefolder.h"

#include <cstdarg>

namespace {

// True when p points into [begin, begin + size).
inline bool Inside(const char* p, const char* begin, int size) {
    // Integers keep the comparison defined for pointers into unrelated blocks, and testing a >= b
    // first stops the subtraction from wrapping.
    const uintptr_t a = reinterpret_cast<uintptr_t>(p);
    const uintptr_t b = reinterpret_cast<uintptr_t>(begin);
    return a >= b && a - b < uintptr_t(size);
}

}  // namespace

FixedString::FixedString(int capacity, void* buffer) {
    Bind(capacity, buffer);
    Set(nullptr);
}

FixedString::FixedString(int capacity, void* buffer, const char* text) {
    Bind(capacity, buffer);
    Set(text);
}

FixedString::FixedString(int capacity, void* buffer, const StringBase& other) {
    Bind(capacity, buffer);
    Set(other.CStr());
}

void FixedString::Bind(int capacity, void* buffer) {
    if (!buffer || capacity < 1) {
        m_buffer = nullptr;
        m_capacity = 0;
        return;
    }
    m_buffer = static_cast<char*>(buffer);
    // The cap keeps the longest text at kMaxLength, the highest length the header can count.
    m_capacity = capacity > kMaxCapacity ? kMaxCapacity : capacity;
}

int FixedString::Set(const char* text) {
    if (!m_buffer)
        return 0;
    int n = CLength(text);
    if (n > m_capacity - 1)
        n = m_capacity - 1;
    if (text && n > 0)
        std::memmove(Chars(), text, size_t(n));  // text may lie in this string
    Terminate(n);
    return n;
}

void FixedString::Format(const char* format, ...) {
    if (!m_buffer)
        return;
    char* chars = Chars();
    std::memset(chars, 0, size_t(m_capacity));
    va_list args;
    va_start(args, format);
    QoVSNPrintf(chars, size_t(m_capacity), format, args);
    va_end(args);
    // Ensures that QoStrLen stops inside the storage; the length is measured from the text, not
    // taken from the formatter's result.
    chars[m_capacity - 1] = '\0';
    WriteHeader(m_buffer, QoStrLen(chars));
}

// Callers have already checked m_buffer. With capacity 8, length 5 and n 4 the room is 2, so two
// characters go in and the length becomes 7.
void FixedString::AppendBytes(const char* text, int n) {
    const int length = GetLength();
    int room = m_capacity - 1 - length;
    if (room < 0)
        room = 0;
    const int take = n < room ? n : room;
    if (take > 0)
        std::memmove(Chars() + length, text, size_t(take));
    Terminate(length + take);
}

FixedString* FixedString::Append(const char* text) {
    if (!text)
        return nullptr;
    if (m_buffer)
        AppendBytes(text, QoStrLen(text));
    return this;
}

int FixedString::AppendChar(char c) {
    if (!m_buffer)
        return 0;
    const int length = GetLength();
    if (length + 1 < m_capacity) {
        Chars()[length] = c;
        Terminate(length + 1);
    }
    return GetLength();
}

void FixedString::AppendString(const StringBase& other) {
    const char* text = other.CStr();
    if (!m_buffer || !text)
        return;
    // The length is taken before anything is written, so a string appended
    // to itself goes in once.
    AppendBytes(text, QoStrLen(text));
}

void FixedString::Prepend(const char* text) {
    if (!m_buffer || !text)
        return;
    const int k = QoStrLen(text);
    const int length = GetLength();
    if (length + k >= m_capacity)
        return;
    char* chars = Chars();
    const bool own = Inside(text, chars, length + 1);
    const ptrdiff_t offset = text - chars;
    // The extra byte carries the terminator along, so only the header is left to write. For "abc"
    // with text pointing at its "bc", k is 2 and the source is then chars + 3, giving "bcabc".
    std::memmove(chars + k, chars, size_t(length) + 1);
    // A text taken from this string has moved along with it.
    std::memmove(chars, own ? chars + offset + k : text, size_t(k));
    WriteHeader(m_buffer, length + k);
}

void FixedString::SubString(int index, int count) {
    // The sum is taken in 64 bits so that a large index plus count cannot overflow.
    if (!m_buffer || count < 1 || index < 0 || int64_t(index) + count >= m_capacity)
        return;
    const int length = GetLength();
    // An index at or past the end makes the count zero or negative, which the next test turns
    // away.
    if (count > length - index)
        count = length - index;
    if (count < 1)
        return;
    std::memmove(Chars(), Chars() + index, size_t(count));
    Terminate(count);
}

bool FixedString::Remove(const char* text) {
    const int at = IndexOf(text);
    if (at < 0)
        return false;
    // Measured before the move, since text may point into this string.
    const int k = QoStrLen(text);
    const int length = GetLength();
    char* chars = Chars();
    // Taking "--" out of "a--b" moves 2 bytes, the "b" and the terminator.
    std::memmove(chars + at, chars + at + k, size_t(length - at - k) + 1);
    WriteHeader(m_buffer, length - k);
    return true;
}

void FixedString::MakeRelative(const char* base) {
    if (!m_buffer)
        return;
    const int common = CommonPrefix(base);
    const int length = GetLength();
    if (common == length)
        Set("");  // the whole text lies in base
    else
        SubString(common, length - common);
    for (int n = SeparatorsFrom(base, common); n > 0; --n)
        Prepend("..\\");
}

void FixedString::StripExtension() {
    const int dot = ExtensionDot();
    if (dot >= 0)
        SubString(0, dot);  // a leading '.' keeps the text: a count of 0 does nothing
}

void FixedString::GetExtension() {
    const int start = ExtensionStart();
    if (start >= 0)
        SubString(start, GetLength() - start);
}

void FixedString::StripFileName() {
    const int slash = LastOf('\\');
    if (slash < 0)
        return;
    if (slash == 0)
        Set("");
    else
        SubString(0, slash);
}

void FixedString::StripPath() {
    const int slash = LastOf('\\');
    const int length = GetLength();
    if (slash < 0)
        return;
    // For "a\b\" the slash is at 3 and the length is 4, so SubString would get a count of 0 and
    // keep the old text.
    if (slash == length - 1)
        Set("");
    else
        SubString(slash + 1, length - slash - 1);
}

void FixedString::GetFileFolder() {
    char folder[kQoFileFolderMax];
    QoFileGetFolder(folder);
    Set(folder);
}

bool FixedString::RemoveBaseFolder() {
    char folder[kQoFileFolderMax];
    QoFileGetFolder(folder);
    return folder[0] != '\0' && Remove(folder);
}
