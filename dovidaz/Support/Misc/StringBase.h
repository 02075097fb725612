// The text layout shared by FixedString and DynamicString, and the read-only
// operations that serve both.
//
// A string points at a text buffer:
//   header       16 bits: the length in bytes in bits 0..14; bit 15 (0x8000)
//                is set in every header the string types write
//   characters   `length` bytes
//   terminator   one zero byte, so the characters are always a C string
// A null buffer is a valid empty string: its length reads as 0 and its
// characters as a null C string.
//
// Equality folds case (QoStrICmp) unless SetCaseSensitive(true) is in force,
// then it compares exactly (QoStrCmp). Searching (IndexOf, RIndexOf, Contains,
// Count, StartsWith, EndsWith) always compares exactly.
#pragma once

#include <cstdint>
#include <cstring>

class StringBase {
public:
    static constexpr uint16_t kHeaderFlag = 0x8000;
    static constexpr uint16_t kLengthMask = 0x7FFF;
    static constexpr int kMaxLength = kLengthMask;
    static constexpr int kHeaderSize = 2;

    // The characters (just past the header), or null for a null buffer.
    const char* CStr() const { return m_buffer ? m_buffer + kHeaderSize : nullptr; }
    // Header & 0x7FFF, or 0 for a null buffer.
    int GetLength() const { return m_buffer ? ReadHeader(m_buffer) & kLengthMask : 0; }
    // Writes n | 0x8000 into the header (n is cut to 15 bits); the terminator
    // stays where it is. Nothing happens for a null buffer.
    void SetLength(int n) {
        if (m_buffer)
            WriteHeader(m_buffer, n);
    }
    bool IsEmpty() const { return GetLength() == 0; }
    // The character at index; 0 for an index outside the text.
    char CharAt(int index) const {
        return index >= 0 && index < GetLength() ? m_buffer[kHeaderSize + index] : '\0';
    }

    // Position of the first occurrence of s, or -1. An empty s gives 0 for a
    // non-empty string and -1 for an empty one; a null s gives -1.
    int IndexOf(const char* s) const;
    // Position of the LAST character of the last occurrence of s, or -1:
    // "24 chars" in "Test string 1 (24 chars)" gives 22 (IndexOf gives 15).
    int RIndexOf(const char* s) const;
    bool Contains(const char* s) const { return IndexOf(s) >= 0; }
    // Occurrences of s, overlapping ones included ("aa" twice in "aaa"); an
    // empty s counts once per character.
    int Count(const char* s) const;
    // IndexOf(s) == 0.
    bool StartsWith(const char* s) const;
    // s is not empty and the last strlen(s) characters equal it.
    bool EndsWith(const char* s) const;

    // Fold every character in place (QoToUpper / QoToLower).
    void ToUpper();
    void ToLower();

    // Equality under the case rule. A null buffer compares as a null C string
    // and so equals nothing.
    bool EqualsCStr(const char* text) const;
    bool NotEqualsCStr(const char* text) const { return !EqualsCStr(text); }
    // False when the lengths differ; otherwise the characters compare under
    // the case rule. Two null buffers are not equal.
    bool Equals(const StringBase& other) const;
    bool NotEquals(const StringBase& other) const { return !Equals(other); }

    // The text becomes the file layer's current folder.
    void SetFileFolder() const;
    // True when the file layer finds a file of this name.
    bool FileExists() const;

    // The case rule of the equality operations, process-wide; off (folding)
    // until turned on.
    static void SetCaseSensitive(bool on);
    static bool GetCaseSensitive();

    // The raw buffer (header first), or null.
    const char* GetBuffer() const { return m_buffer; }

protected:
    constexpr StringBase() = default;
    explicit constexpr StringBase(char* buffer) : m_buffer(buffer) {}
    ~StringBase() = default;

    char* Chars() { return m_buffer + kHeaderSize; }
    // Header and terminator for a text of n characters already in place.
    void Terminate(int n) {
        WriteHeader(m_buffer, n);
        m_buffer[kHeaderSize + n] = '\0';
    }

    static uint16_t ReadHeader(const char* buffer) {
        uint16_t h;
        std::memcpy(&h, buffer, sizeof h);
        return h;
    }
    static void WriteHeader(char* buffer, int n) {
        const uint16_t h = uint16_t((unsigned(n) & kLengthMask) | kHeaderFlag);
        std::memcpy(buffer, &h, sizeof h);
    }

    // Bytes of s before its terminator, 0 for null.
    static int CLength(const char* s) { return s ? int(std::strlen(s)) : 0; }
    // Length of the common prefix of the text and base (exact bytes).
    int CommonPrefix(const char* base) const;
    // Separators ('\' and '/') in base from position `from` on.
    static int SeparatorsFrom(const char* base, int from);
    // Position of the last occurrence of c, or -1.
    int LastOf(char c) const;
    // Where the extension's '.' stands, or -1 when stripping the extension
    // changes nothing: no '.', or one right after another '.' ("..\x",
    // "name..").
    int ExtensionDot() const;
    // Where the extension's characters start (just past the last '.'), or -1
    // when there is no '.' or nothing follows it.
    int ExtensionStart() const;

    char* m_buffer = nullptr;
};
