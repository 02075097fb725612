// Wide strings: zero-terminated strings of 16-bit characters (UCS-2, one unit
// per character, no surrogate pairs), for on-screen text and the word filter,
// and the UTF-8 decoding that makes them.
//
// Wide comparisons are by unsigned character value. Case folding is the same
// Latin-1 block fold as the byte routines (qostr.h): 'a'..'z' and 0xE0..0xFF
// are upper-cased by losing 32; no character above 0xFF changes.
#pragma once

#include <cstddef>
#include <cstdint>

// Characters before the terminator.
int QoWStrLen(const char16_t* text);

// First occurrence of part in text, or null. An empty text gives null; an
// empty part matches at the first character of a non-empty text.
const char16_t* QoWStrStr(const char16_t* text, const char16_t* part);
inline char16_t* QoWStrStr(char16_t* text, const char16_t* part) {
    return const_cast<char16_t*>(QoWStrStr(static_cast<const char16_t*>(text), part));
}
// The same with both sides folded to upper case.
const char16_t* QoWStrIStr(const char16_t* text, const char16_t* part);
inline char16_t* QoWStrIStr(char16_t* text, const char16_t* part) {
    return const_cast<char16_t*>(QoWStrIStr(static_cast<const char16_t*>(text), part));
}

// -1, 0 or 1 by unsigned value. Null a gives -1 (also when both are null),
// null b gives 1.
int QoWStrCmp(const char16_t* a, const char16_t* b);
// As QoWStrCmp over at most n characters, stopping at the first terminator on
// either side. n = -1 stands for the length of a, n = -2 for the length of b;
// n = 0 (and any other n below 0) compares nothing and gives 0.
int QoWStrNCmp(const char16_t* a, const char16_t* b, int n);
// QoWStrNCmp with both sides folded to upper case.
int QoWStrNICmp(const char16_t* a, const char16_t* b, int n);

// Copy source, terminator included, folding every character. A null source
// writes an empty string.
void QoWStrToUpper(char16_t* dest, const char16_t* source);
void QoWStrToLower(char16_t* dest, const char16_t* source);

// 1 for 'A'..'Z', 'a'..'z' and '_'; else 0.
int QoWIsIdentStart(int c);

// The byte routines' number rules (QoAToI, QoAToF, QoStrToL) on wide text.
int QoWAToI(const char16_t* text);
float QoWAToF(const char16_t* text);
int QoWStrToL(const char16_t* text, const char16_t** end, int radix);

// Writes '-' for a negative value, then each digit d of the magnitude as the
// character '0' + d (no letters: digits above 9 come out as ':' onwards), then
// a terminator; returns dest, which must hold 34 characters for radix 2. A
// radix below 2 means 10.
char16_t* QoWIToA(int value, char16_t* dest, int radix);

// Each byte of source, zero-extended, as one character, then a terminator.
// Returns the number of characters; a null source writes "" and gives 0.
int QoStrToWide(char16_t* dest, const char* source);

// Decodes UTF-8 into a wide string and terminates it:
//   below 0x80           the byte itself;
//   0x80..0xDF           ((b & 0x1F) << 6) | (next & 0x3F), two bytes (a stray
//                        continuation byte decodes as if it were a lead byte);
//   0xE0..0xEF           the three-byte form;
//   0xF0 and above       '?', one byte, so the rest of a four-byte sequence
//                        decodes by the two-byte rule.
// A sequence cut short by the terminator ends the text without a character.
// Does nothing when either pointer is null. dest must hold one character per
// byte of source plus the terminator.
void QoUtf8Decode(char16_t* dest, const char* source);
// The same into `capacity` characters (terminator included): decoding stops
// when only the terminator still fits. Returns the characters written, the
// terminator not counted; 0 for null pointers or capacity 0 (nothing written).
int QoUtf8DecodeCap(char16_t* dest, size_t capacity, const char* source);

// Decodes one sequence into *dest and returns a pointer just past it: a byte
// below 0x80 gives itself (1 byte), 110xxxxx starts the two-byte form and
// 1110xxxx the three-byte form. Any other byte (a stray continuation byte, a
// lead of 0xF0 or more) gives '?' and 1 byte. A sequence cut short by the
// terminator gives '?' and returns the terminator's position.
const char* QoUtf8DecodeChar(char16_t* dest, const char* source);

// Encodes one character as the 1 to 3 bytes that QoUtf8DecodeChar reads back
// (below 0x80 one byte, below 0x800 two, else three; a surrogate is encoded
// on its own like any other unit) and returns a pointer just past them.
// Writes no terminator.
char* QoUtf8EncodeChar(char* dest, char16_t c);
// The bytes QoUtf8EncodeChar writes for c.
inline int QoUtf8EncodedLength(char16_t c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : 3; }

// Characters of a UTF-8 text, stepping as QoUtf8DecodeChar does. Null: 0.
int QoUtf8CharCount(const char* text);
// Position of the character with that index (stepping as QoUtf8DecodeChar);
// the terminator's position when the text is shorter; text itself for an
// index of 0 or less.
const char* QoUtf8CharPtr(const char* text, int index);
