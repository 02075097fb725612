// Byte-string routines of the engine: copying, joining, searching, comparing,
// number parsing, formatting and path splitting over zero-terminated strings.
//
// They differ from the C library's routines in their null rules and results,
// and callers rely on both: a null source copies as an empty string, the copy
// routines return counts, the joiners return positions. None of them allocates.
//
// Characters compare as signed 8-bit values, so bytes 0x80..0xFF rank below the
// ASCII range. Case folding is the Latin-1 block fold: 'a'..'z' and 0xE0..0xFF
// fold to upper case by losing 32 ('A'..'Z' and 0xC0..0xDF gain 32 the other
// way); the blocks include 0xF7/0xD7, and 0xFF folds to 0xDF.
//
// Bounded forms. QoStrCpy, QoStrCat, QoStrReplaceStar, QoStrReplace and
// QoSPrintf do not know the size of the destination; they are kept for callers
// that size it themselves. New code uses the bounded forms, which take the
// destination's capacity in bytes (terminator included), never write past it,
// and always terminate when the capacity is not 0:
//   QoStrCpy          -> QoStrNCpy (n is the capacity)
//   QoStrCat          -> QoStrCatCap
//   QoStrReplaceStar  -> QoStrReplaceStarCap
//   QoStrReplace      -> QoStrReplaceCap
//   QoSPrintf         -> QoSNPrintf, QoVSPrintf -> QoVSNPrintf
// A bounded form whose result fits gives exactly what the unbounded one gives.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

// ---------------------------------------------------------------------------
// Characters

// Folds one character. c is a byte value (0..255), a 16-bit character, or a
// plain char holding a byte of 0x80..0xFF as a negative value; the result keeps
// the caller's representation.
inline int QoToUpper(int c) {
    if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFF) || (c >= -32 && c <= -1)) {
        return c - 32;
    }
    return c;
}
inline int QoToLower(int c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDF) || (c >= -64 && c <= -33)) {
        return c + 32;
    }
    return c;
}

// 1 for '0'..'9', 'A'..'Z', 'a'..'z' and '_'; else 0.
int QoIsIdentChar(int c);
// 1 for 'A'..'Z', 'a'..'z' and '_'; else 0.
int QoIsIdentStart(int c);

// ---------------------------------------------------------------------------
// Copying and joining

// Bytes before the terminator. text must not be null.
int QoStrLen(const char* text);

// Copies source and its terminator; a null source writes "". Returns the
// number of characters copied, terminator not counted.
int QoStrCpy(char* dest, const char* source);

// Copies at most n-1 characters and terminates: the bounded QoStrCpy, with n
// the capacity of dest. n == 1 writes only the terminator; n <= 0 writes
// nothing. A null source writes "" (capacity allowing). Returns the number of
// characters copied.
int QoStrNCpy(char* dest, const char* source, int n);

// Appends source and its terminator to dest's text and returns a pointer just
// past the new terminator. A null source appends nothing and returns a pointer
// to dest's terminator.
char* QoStrCat(char* dest, const char* source);

// QoStrCat into a buffer of `capacity` bytes: appends what fits and always
// terminates. If dest holds no terminator within the capacity, its last byte
// becomes one first. Returns the same pointers as QoStrCat; with capacity 0
// it writes nothing and returns dest.
char* QoStrCatCap(char* dest, size_t capacity, const char* source);

// Appends at most n bytes of source after dest's text, stopping after the
// source's terminator. Returns the bytes appended, the terminator counted when
// it was copied. When source has n or more characters, n characters go in and
// no terminator is written: callers pass the room left after dest's text and
// keep a byte beyond it for the terminator. A null source (or n <= 0) appends
// nothing: 0. QoStrCatCap is the form that always terminates.
int QoStrNCat(char* dest, const char* source, int n);

// Copies pattern with insert (null: nothing) in place of every '*'. Returns
// the bytes written, terminator counted; a null pattern writes "" and gives 0.
int QoStrReplaceStar(char* dest, const char* pattern, const char* insert);
// The same into `capacity` bytes; the result is cut to capacity-1 characters.
// Capacity 0 writes nothing and gives 0.
int QoStrReplaceStarCap(char* dest, size_t capacity, const char* pattern, const char* insert);

// Copies source into dest with every occurrence of `from` (leftmost first, not
// overlapping) replaced by `to` (null: empty). dest may be source itself. A null
// source writes ""; a null or empty `from` copies unchanged. Returns the length
// of the result.
int QoStrReplace(char* dest, const char* source, const char* from, const char* to);
// The same into `capacity` bytes; the result is cut to capacity-1 characters.
int QoStrReplaceCap(char* dest, size_t capacity, const char* source, const char* from,
                    const char* to);

// ---------------------------------------------------------------------------
// Searching and comparing

// First occurrence of c, or null. Searching for 0 gives null.
const char* QoStrChr(const char* text, int c);
inline char* QoStrChr(char* text, int c) {
    return const_cast<char*>(QoStrChr(static_cast<const char*>(text), c));
}
// Last occurrence of c, or null. Searching for 0 gives the terminator.
const char* QoStrRChr(const char* text, int c);
inline char* QoStrRChr(char* text, int c) {
    return const_cast<char*>(QoStrRChr(static_cast<const char*>(text), c));
}
// First occurrence of part in text, or null. An empty text gives null; an
// empty part matches at the start of a non-empty text. Null text or part: null.
const char* QoStrStr(const char* text, const char* part);
inline char* QoStrStr(char* text, const char* part) {
    return const_cast<char*>(QoStrStr(static_cast<const char*>(text), part));
}

// -1, 0 or 1 comparing signed characters. A null a gives -1 (also when both
// are null); a null b gives 1.
int QoStrCmp(const char* a, const char* b);

// QoStrCmp on folded characters: both sides fold to upper case, then compare
// as signed 8-bit values. Same null rules.
int QoStrICmp(const char* a, const char* b);
// QoStrICmp over at most n characters (0 for n of 0 or less, both names
// non-null); same null rules.
int QoStrNICmp(const char* a, const char* b, int n);
// QoStrNICmp of key and word over n characters, over the whole key for n
// below 0: 0 when the word begins with the key (any case). Same null rules.
int QoStrPrefixCmp(const char* key, const char* word, int n);

// QoStrStr on folded characters.
const char* QoStrIStr(const char* text, const char* part);
inline char* QoStrIStr(char* text, const char* part) {
    return const_cast<char*>(QoStrIStr(static_cast<const char*>(text), part));
}

// The index of the first of count names that equals name under QoStrICmp;
// -1 when none does, or for a null list or name. Null names in the list are
// passed over.
int32_t QoStrFindInList(const char* const* names, int32_t count, const char* name);

// QoStrCmp that also counts, process-wide, every comparison that found the two
// equal. The count is read with QoStrEqualCount and cleared with
// QoStrResetEqualCount.
int QoStrCmpCounted(const char* a, const char* b);
uint32_t QoStrEqualCount();
void QoStrResetEqualCount();

// ---------------------------------------------------------------------------
// Numbers and formatting

// An optional '-' then decimal digits up to the first other character; no
// blanks skipped, no '+'. Wraps in 32 bits; no digits gives 0.
int QoAToI(const char* text);

// An optional '-', decimal digits and an optional '.' with more digits, in
// single precision: each digit makes sum = sum * 10 + digit, the divisor
// (1, or -1 after '-') gains a factor 10 per fraction digit, and the result
// is sum / divisor. No exponent, no blanks.
float QoAToF(const char* text);

// Writes into out (cap bytes, at least 64) a text of QoAToF's form that
// QoAToF reads back as exactly `value`: "%f"'s six decimals when they do
// (no decimals from 2^24 on), else the digits found for it. Single-precision
// sums cannot reach every float; for one they cannot, the text written for
// the value its "%f" text reads as (within half a millionth of it below
// 2^24), so that writing what was read gives the same text again. An infinity is written as
// digits that overflow to it; a NaN, which no text gives back, as 0.
// Answers the text's length.
int QoFToAExact(float value, char* out, int cap);

// Skips spaces and tabs, takes one '-' or '+', then with radix 0 a "0x"/"0X"
// prefix selects 16 (else 10). Digits are '0'..'9', then 'A'..'Z' / 'a'..'z'
// as 10..35, up to the first whose value is not below the radix; the value
// wraps in 32 bits and is negated after '-'. *end (when end is not null)
// receives the first character not used.
int QoStrToL(const char* text, const char** end, int radix);

// Writes value in the radix (2..36; anything else means 10, letters for digits
// above 9, '-' before a negative value) and returns buffer, which must hold 34
// bytes for radix 2.
char* QoIToA(int value, char* buffer, int radix);

// printf into dest, which the caller sizes; returns the length of the result.
int QoSPrintf(char* dest, const char* format, ...) __attribute__((format(printf, 2, 3)));
// The same from a list; returns what vsprintf returns.
int QoVSPrintf(char* dest, const char* format, va_list args);

// printf into `capacity` bytes: the text is cut to capacity-1 characters and
// always terminated (capacity 0 writes nothing). Returns the length of the text
// now in dest, so that a cursor advanced by it stays inside the buffer; a
// format the C library rejects leaves "" and gives 0.
int QoSNPrintf(char* dest, size_t capacity, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
int QoVSNPrintf(char* dest, size_t capacity, const char* format, va_list args);

// ---------------------------------------------------------------------------
// Paths ('/' and '\' both separate folders)

// The file name without folder and extension: the text after the last
// separator that comes before the path's last '.', up to that '.' (a '.' in a
// folder name counts too: "a.b\c" gives "a"). Copied into dest only when it is
// shorter than capacity; otherwise dest is left alone. path is not modified.
void QoPathGetName(char* dest, const char* path, int capacity);

// Copies the path up to and including its last separator ("" without one).
// dest must hold as many bytes as path.
void QoPathGetDir(char* dest, const char* path);
