// A string that owns a block of the string memory manager (StringMemory.h).
//
// A text of n characters lives in a block of (n + 18) & ~15 bytes: header,
// characters and terminator rounded up to 16, so 0..13 characters take 16
// bytes, 14..29 take 32. Set reuses the block while the size class stays the
// same and otherwise frees it with its exact size and takes a new one. The
// operations that join texts (SetConcat and its forms, +=,
// Prepend, SubString, Remove) build the new block before freeing the old, so
// their operands may be this string's own text; Set and Format copy a source
// that lies in the string's own block before the block can go.
//
// Without a string memory manager, or when it has no room, a string is empty
// (null block): nothing is written and nothing crashes.
#pragma once

#include "dovidaz/Support/Misc/StringBase.h"

#include <cstdint>

template <class T>
class QoArray;

class DynamicString : public StringBase {
public:
    static constexpr int kFormatScratch = 256;  // Format's buffer, terminator included

    // Block size for a text of n characters.
    static constexpr int32_t BlockSize(int n) {
        const int32_t size = (int32_t(n) + 18) & ~15;
        return size < 8 ? 8 : size;
    }

    DynamicString() = default;
    // Set with the C-string length; null gives the empty string.
    explicit DynamicString(const char* text);
    DynamicString(const char* chars, int length);
    // The other string's characters up to their C-string length.
    explicit DynamicString(const StringBase& other);
    DynamicString(const DynamicString& other);
    DynamicString(DynamicString&& other) noexcept : StringBase(other.m_buffer) {
        other.m_buffer = nullptr;
    }
    DynamicString& operator=(const DynamicString& other) { return Assign(other); }
    DynamicString& operator=(DynamicString&& other) noexcept;
    ~DynamicString() { Destroy(); }

    // The null block (the empty string), without freeing anything.
    void InitEmpty() { m_buffer = nullptr; }
    // Free the block, if any, with its size; the string is then empty.
    void Destroy() { Clear(); }
    void Clear();

    // Exactly length bytes (zero bytes included), then a terminator and the
    // header. Null chars frees the block and leaves the string null. A
    // negative length counts as 0 and one above 32767 is cut to it.
    void Set(const char* chars, int length);
    // Set with the C-string length (0 for null).
    DynamicString& SetCStr(const char* text);
    // Set with the other string's characters and length.
    DynamicString& Assign(const StringBase& other);

    // Text = a followed by b; null counts as empty.
    void SetConcat(const char* a, const char* b);
    void SetConcatChar(const char* a, char c);
    // a followed by the float as "%f".
    void SetConcatFloat(const char* a, float f);
    // a followed by the integer in decimal.
    void SetConcatInt(const char* a, int i);

    DynamicString& operator+=(const char* text);
    DynamicString& operator+=(const StringBase& other);
    DynamicString& operator+=(char c);
    DynamicString& operator+=(float f);
    DynamicString& operator+=(int i);
    DynamicString operator+(const char* text) const;
    DynamicString operator+(const StringBase& other) const;
    DynamicString operator+(char c) const;
    DynamicString operator+(float f) const;
    DynamicString operator+(int i) const;

    // Text = text followed by the current text.
    void Prepend(const char* text);
    // Formats into a 256-byte scratch buffer (at most 255 characters), then
    // Sets the result.
    void Format(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // Text = the count characters from index on, in a new block. The index is
    // held to 0..length and the count to what the text holds from there.
    void SubString(int index, int count);
    // Fills result with the characters start..end-1 (end cut to the length,
    // start held to 0..end) and returns it. This string is unchanged.
    DynamicString& SubStr(DynamicString& result, int start, int end) const;
    // Removes the first occurrence of text into a new block; false, changing
    // nothing, when it does not occur.
    bool Remove(const char* text);
    // Appends to list, as new strings, the pieces between the separators:
    // the first from 0, each later one from just after a separator, the last
    // up to the end (so n separators give n + 1 pieces). A null string
    // appends nothing. Returns the length; *lastCut (when given) gets the
    // position where the last piece starts. Stops early when the list
    // cannot grow.
    int Split(char separator, QoArray<DynamicString>& list, int* lastCut = nullptr) const;

    // As the FixedString forms, through SubString and Set.
    void MakeRelative(const char* base);
    // A leading '.' (".hidden") leaves the empty string.
    void StripExtension();
    // StripExtension, except that a leading '.' changes nothing.
    void RemoveExtension();
    void GetExtension();
    void StripFileName();
    void StripPath();
    void StripFolder() { StripPath(); }
    // Set from the file layer's current folder.
    void GetFileFolder();
    bool RemoveBaseFolder();

private:
    // A block holding n characters with its header and terminator written and
    // the characters left to the caller; null when none can be had.
    static char* NewBlock(int n);
    static void FreeBlock(char* buffer);
    // Makes buffer the string's block, freeing the old one.
    void Replace(char* buffer);
    // Text = the n1 bytes at a followed by the n2 bytes at b, in a new block.
    void Concat(const char* a, int n1, const char* b, int n2);
};
