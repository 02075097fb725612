// A string in storage its owner supplies, of fixed capacity. It never
// allocates: operations that would overflow the capacity truncate (Set,
// Append, AppendString, Format) or change nothing (Prepend, AppendChar,
// SubString).
//
// The storage holds capacity + 2 bytes: the header, then `capacity` bytes for
// the characters and the terminator, so the longest text is capacity - 1
// characters. InlineFixedString<N> carries its own storage. A null buffer or a
// capacity below 1 gives a string that stays empty and ignores every change.
#pragma once

#include "dovidaz/Support/Misc/StringBase.h"

#include <cstdint>

class FixedString : public StringBase {
public:
    // Capacities are held to 1..kMaxCapacity (the header counts to 32767).
    static constexpr int kMaxCapacity = kMaxLength + 1;

    // Binds the storage (capacity + 2 bytes) and sets the text empty.
    FixedString(int capacity, void* buffer);
    // Binds the storage and sets the text.
    FixedString(int capacity, void* buffer, const char* text);
    FixedString(int capacity, void* buffer, const StringBase& other);
    FixedString(const FixedString&) = delete;
    FixedString& operator=(const FixedString&) = delete;

    int GetSize() const { return m_capacity; }

    // Copies min(strlen, capacity - 1) characters and a terminator and
    // returns the new length. A null text gives the empty string (header
    // 0x8000, terminator first) and 0.
    int Set(const char* text);
    // Set from the other string's characters (empty for a null buffer).
    void Assign(const StringBase& other) { Set(other.CStr()); }
    // Set, returning the string.
    FixedString& SetCString(const char* text) {
        Set(text);
        return *this;
    }
    // Zeroes the storage, formats at most capacity - 1 characters and sets
    // the length from the result. The arguments must not point into this
    // string's own storage.
    void Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Appends what fits (characters while length + 1 < capacity), then
    // terminates. Returns this string; null (nothing changed) for a null text.
    FixedString* Append(const char* text);
    // Appends c when length + 1 < capacity. Returns the new length.
    int AppendChar(char c);
    // Append of the other string's characters; the other string may be this
    // one, whose text is then appended once, as far as the capacity allows.
    void AppendString(const StringBase& other);
    // When length + strlen(text) < capacity, puts text in front; otherwise
    // changes nothing.
    void Prepend(const char* text);
    // Keeps the count characters from index on. Nothing changes unless
    // count >= 1, index >= 0 and index + count < capacity; a range running
    // past the text is cut at its end (and nothing changes when that leaves
    // no character).
    void SubString(int index, int count);
    // Removes the first occurrence of text; false when there is none.
    bool Remove(const char* text);
    // Drops the prefix shared with base and puts "..\" in front once per '\'
    // or '/' left in base: "data\levels\hub.txt" against "data\gui\" gives
    // "..\levels\hub.txt". A "..\" that no longer fits is not added.
    void MakeRelative(const char* base);
    // Keeps what precedes the last '.', unless there is none, it comes first,
    // or the character before it is also '.'.
    void StripExtension();
    void RemoveExtension() { StripExtension(); }
    // Keeps what follows the last '.'; nothing changes without one or when
    // nothing follows it.
    void GetExtension();
    // Keeps what precedes the last '\' ("" when it comes first).
    void StripFileName();
    // Keeps what follows the last '\' ("" when it comes last).
    void StripPath();
    void StripFolder() { StripPath(); }
    // The file layer's current folder (the base folder of relative names),
    // cut to the capacity.
    void GetFileFolder();
    void SetToBaseFolder() { GetFileFolder(); }
    // Removes the first occurrence of the current folder; false, changing
    // nothing, when there is no current folder or the text does not hold it.
    bool RemoveBaseFolder();

private:
    void Bind(int capacity, void* buffer);
    // Puts n bytes of text at the end, as far as the capacity allows.
    void AppendBytes(const char* text, int n);

    int32_t m_capacity = 0;
};

// Capacity minus length: the room left, the terminator's byte included (0 for
// a string without storage).
inline int FixedStringFreeRoom(const FixedString& s) { return s.GetSize() - s.GetLength(); }

// A FixedString with its own storage of N + 2 bytes right behind it. Copying
// one sets the text and then copies every storage byte.
template <int N>
class InlineFixedString : public FixedString {
    static_assert(N >= 1 && N <= kMaxCapacity);

public:
    InlineFixedString() : FixedString(N, m_storage) {}
    explicit InlineFixedString(const char* text) : FixedString(N, m_storage, text) {}
    explicit InlineFixedString(const StringBase& other) : FixedString(N, m_storage, other) {}
    InlineFixedString(const InlineFixedString& other) : FixedString(N, m_storage) {
        CopyFrom(other);
    }
    InlineFixedString& operator=(const InlineFixedString& other) {
        if (this != &other)
            CopyFrom(other);
        return *this;
    }

    void CopyFrom(const InlineFixedString& other) {
        Set(other.CStr());
        std::memcpy(m_storage, other.m_storage, sizeof m_storage);
    }
    void CopyFrom64(const InlineFixedString& other) requires(N == 64) { CopyFrom(other); }

private:
    char m_storage[N + kHeaderSize];
};
