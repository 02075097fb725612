// Name keys: the 32-bit hash by which resources, type names, scene nodes and
// bones are looked up, and an FNV-1a hash of a text.
#pragma once

#include <cstdint>

// Key of a name, 0 for null. Over the first 128 bytes (signed 8-bit, 'a'..'z'
// upper-cased), h = h * 79 + c from 5381, then padded with spaces up to the
// size class of the length: 4, 8, 12, 16, then steps of 8 up to 128. So case
// does not count for 'a'..'z', and trailing spaces within the same size class
// do not change the key. The arithmetic wraps in 32 bits; the key is signed.
int32_t QoStrHash(const char* text);

// FNV-1a over the bytes of a text (not null), each byte sign-extended before
// the XOR: h = (h ^ c) * 16777619 from 2166136261. Case counts; no length limit.
uint32_t QoStrHashFnv(const char* text);
