/*
 * Gives a string its own heap block and the operations that change it. A block holds a header with
 * the length, the characters and a terminator, and comes from the global string memory manager.
 * New text goes through Set, which reuses the block when the size allows, or Concat, which fills a
 * new block before Replace frees the old one. This lets their sources point into the string's own
 * text. If no block can be had, the string ends up empty.
 */
#include "dovidaz/Support/Misc/DynamicString.h"

#include "davade/qocore/qoarray.h"
#include "davade/qocore/qostr.h"
#include "davade/qofile/qofilefolder.h"
#include "dovidaz/Memory/MemoryManager.h"
#include "dovidaz/Support/Misc/StringMemory.h"

#include <cstdarg>

namespace {

constexpr int32_t kBlockAlignment = 4;

inline int ClampLength(int n) {
    return n < 0 ? 0 : n > StringBase::kMaxLength ? StringBase::kMaxLength : n;
}

}  // namespace

// ---------------------------------------------------------------------------
// Blocks

char* DynamicString::NewBlock(int n) {
    MemoryManager* manager = g_stringMemoryManager;
    if (!manager)
        return nullptr;
    char* block = static_cast<char*>(manager->AllocMem(BlockSize(n), kBlockAlignment, nullptr));
    // n is a length already clamped by the caller. The characters are left unset: for n = 3 only
    // the header and the terminator behind the third character are written.
    if (block) {
        WriteHeader(block, n);
        block[kHeaderSize + n] = '\0';
    }
    return block;
}

// The block's size is worked out again from the length in its header, so a stored length must
// always give the same BlockSize as at allocation.
void DynamicString::FreeBlock(char* buffer) {
    MemoryManager* manager = g_stringMemoryManager;
    if (buffer && manager)
        manager->FreeMem(buffer, BlockSize(ReadHeader(buffer) & kLengthMask), false);
}

// Takes over the new block. It must be filled already, since its source may be the old block freed
// here.
void DynamicString::Replace(char* buffer) {
    char* old = m_buffer;
    m_buffer = buffer;
    FreeBlock(old);
}

void DynamicString::Clear() { Replace(nullptr); }

DynamicString& DynamicString::operator=(DynamicString&& other) noexcept {
    // Without this check a self-move would free the block and leave the string empty.
    if (this != &other) {
        Clear();
        m_buffer = other.m_buffer;
        other.m_buffer = nullptr;
    }
    return *this;
}

// ---------------------------------------------------------------------------
// Setting

DynamicString::DynamicString(const char* text) { Set(text, CLength(text)); }

DynamicString::DynamicString(const char* chars, int length) { Set(chars, length); }

DynamicString::DynamicString(const StringBase& other) { Set(other.CStr(), CLength(other.CStr())); }

DynamicString::DynamicString(const DynamicString& other) : StringBase() {
    Set(other.CStr(), CLength(other.CStr()));
}

// A null source leaves no block at all, while an empty text still gets one of length 0.
void DynamicString::Set(const char* chars, int length) {
    if (!chars) {
        Clear();
        return;
    }
    length = ClampLength(length);
    const int32_t oldSize = m_buffer ? BlockSize(GetLength()) : 0;
    // Reuse needs an equal block size, not just enough room, because FreeBlock derives the size
    // from the new length. The copy is a memmove, since chars may point into this block.
    if (m_buffer && oldSize == BlockSize(length)) {
        std::memmove(Chars(), chars, size_t(length));
        Terminate(length);
        return;
    }
    // Compared as integers, because the order of pointers to unrelated objects is unspecified.
    // With a 16-byte block at 1000, address 1015 lies inside and 1016 does not.
    const uintptr_t from = reinterpret_cast<uintptr_t>(chars);
    const uintptr_t block = reinterpret_cast<uintptr_t>(m_buffer);
    if (m_buffer && from >= block && from - block < uintptr_t(oldSize)) {
        // The source lies in the block about to go: copy it out first.
        Concat(chars, length, nullptr, 0);
        return;
    }
    Clear();
    m_buffer = NewBlock(length);
    if (m_buffer && length > 0)
        std::memcpy(Chars(), chars, size_t(length));
}

DynamicString& DynamicString::SetCStr(const char* text) {
    Set(text, CLength(text));
    return *this;
}

DynamicString& DynamicString::Assign(const StringBase& other) {
    Set(other.CStr(), other.GetLength());
    return *this;
}

// Joins n1 characters of a and n2 of b. When the sum is too long, a is kept and b is cut.
void DynamicString::Concat(const char* a, int n1, const char* b, int n2) {
    n1 = ClampLength(n1);
    n2 = ClampLength(n2);
    if (n1 + n2 > kMaxLength)
        n2 = kMaxLength - n1;
    char* block = NewBlock(n1 + n2);
    if (block) {
        if (n1 > 0)
            std::memcpy(block + kHeaderSize, a, size_t(n1));
        if (n2 > 0)
            std::memcpy(block + kHeaderSize + n1, b, size_t(n2));
    }
    Replace(block);
}

void DynamicString::SetConcat(const char* a, const char* b) {
    Concat(a, CLength(a), b, CLength(b));
}

void DynamicString::SetConcatChar(const char* a, char c) { Concat(a, CLength(a), &c, 1); }

void DynamicString::SetConcatFloat(const char* a, float f) {
    char digits[64];  // "%f" of the largest float takes 46 characters
    const int n = QoSNPrintf(digits, sizeof digits, "%f", double(f));
    Concat(a, CLength(a), digits, n);
}

void DynamicString::SetConcatInt(const char* a, int i) {
    char digits[16];
    QoIToA(i, digits, 10);
    Concat(a, CLength(a), digits, QoStrLen(digits));
}

DynamicString& DynamicString::operator+=(const char* text) {
    SetConcat(CStr(), text);
    return *this;
}
DynamicString& DynamicString::operator+=(const StringBase& other) {
    SetConcat(CStr(), other.CStr());
    return *this;
}
// The overload decides the text: 'A' appends the letter, while 65 appends its two digits.
DynamicString& DynamicString::operator+=(char c) {
    SetConcatChar(CStr(), c);
    return *this;
}
DynamicString& DynamicString::operator+=(float f) {
    SetConcatFloat(CStr(), f);
    return *this;
}
DynamicString& DynamicString::operator+=(int i) {
    SetConcatInt(CStr(), i);
    return *this;
}

DynamicString DynamicString::operator+(const char* text) const {
    DynamicString result;
    result.SetConcat(CStr(), text);
    return result;
}
DynamicString DynamicString::operator+(const StringBase& other) const {
    DynamicString result;
    result.SetConcat(CStr(), other.CStr());
    return result;
}
DynamicString DynamicString::operator+(char c) const {
    DynamicString result;
    result.SetConcatChar(CStr(), c);
    return result;
}
DynamicString DynamicString::operator+(float f) const {
    DynamicString result;
    result.SetConcatFloat(CStr(), f);
    return result;
}
DynamicString DynamicString::operator+(int i) const {
    DynamicString result;
    result.SetConcatInt(CStr(), i);
    return result;
}

// This string's text is the second part, so its end is what gets cut if the result is too long.
void DynamicString::Prepend(const char* text) { SetConcat(text, CStr()); }

void DynamicString::Format(const char* format, ...) {
    // Formatting comes first, so arguments taken from this string's own
    // block are read before the block goes.
    char scratch[kFormatScratch];
    va_list args;
    va_start(args, format);
    const int n = QoVSNPrintf(scratch, sizeof scratch, format, args);
    va_end(args);
    Clear();
    Set(scratch, n);
}

// ---------------------------------------------------------------------------
// Editing

void DynamicString::SubString(int index, int count) {
    // Both values are clamped into the text: for "abcdef", index 4 and count 10 give "ef".
    // Comparing count with length - index avoids a sum that could overflow.
    const int length = GetLength();
    index = index < 0 ? 0 : index > length ? length : index;
    count = count < 0 ? 0 : count > length - index ? length - index : count;
    const char* text = CStr();
    Concat(text ? text + index : nullptr, count, nullptr, 0);
}

// end is exclusive and clamped first, because start is limited by it: on "abcdef", 2 and 4 give
// "cd", while 5 and 3 give an empty text.
DynamicString& DynamicString::SubStr(DynamicString& result, int start, int end) const {
    const int length = GetLength();
    end = end < 0 ? 0 : end > length ? length : end;
    start = start < 0 ? 0 : start > end ? end : start;
    const char* text = CStr();
    result.Set(text ? text + start : nullptr, end - start);
    return result;
}

bool DynamicString::Remove(const char* text) {
    const int at = IndexOf(text);
    if (at < 0)
        return false;
    const int k = QoStrLen(text);
    const char* chars = CStr();
    Concat(chars, at, chars + at + k, GetLength() - at - k);
    return true;
}

// base is read again after SubString has replaced the block, so it must not point into this
// string's own text.
void DynamicString::MakeRelative(const char* base) {
    const int common = CommonPrefix(base);
    SubString(common, GetLength() - common);
    for (int n = SeparatorsFrom(base, common); n > 0; --n)
        Prepend("..\\");
}

void DynamicString::StripExtension() {
    const int dot = ExtensionDot();
    if (dot >= 0)
        SubString(0, dot);
}

void DynamicString::RemoveExtension() {
    const int dot = ExtensionDot();
    // Unlike in StripExtension, a dot at index 0 does not count, so such a name stays whole
    // instead of becoming empty.
    if (dot > 0)
        SubString(0, dot);
}

void DynamicString::GetExtension() {
    const int start = ExtensionStart();
    if (start >= 0)
        SubString(start, GetLength() - start);
}

void DynamicString::StripFileName() {
    const int slash = LastOf('\\');
    if (slash >= 0)
        SubString(0, slash);
}

// Only a backslash counts as a separator: in "a\b.txt", slash = 1 keeps 7 - 1 - 1 = 5 characters,
// "b.txt".
void DynamicString::StripPath() {
    const int slash = LastOf('\\');
    if (slash >= 0)
        SubString(slash + 1, GetLength() - slash - 1);
}

void DynamicString::GetFileFolder() {
    char folder[kQoFileFolderMax];
    QoFileGetFolder(folder);
    SetCStr(folder);
}

bool DynamicString::RemoveBaseFolder() {
    char folder[kQoFileFolderMax];
    QoFileGetFolder(folder);
    return folder[0] != '\0' && Remove(folder);
}

// Appends to what list already holds and returns the text's length, not the number of pieces. For
// "a,,b" split at commas the pieces are "a", "" and "b", the result is 4 and lastCut is 3, where
// the last piece starts.
int DynamicString::Split(char separator, QoArray<DynamicString>& list, int* lastCut) const {
    const int length = GetLength();
    int cut = 0;
    if (m_buffer) {
        const char* text = CStr();
        // i runs up to length itself, so the end of the text closes the last piece as a separator
        // would.
        for (int i = 0; i <= length; ++i) {
            if (i < length && text[i] != separator)
                continue;
            const uint32_t at = list.count;
            if (!list.Grow(at))
                break;
            list.GetAt(at)->Set(text + cut, i - cut);
            if (i < length)
                cut = i + 1;
        }
    }
    if (lastCut)
        *lastCut = cut;
    return length;
}
