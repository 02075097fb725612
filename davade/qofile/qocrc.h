// CRC-32 of the reflected polynomial 0xEDB88320 (start 0xFFFFFFFF, result
// inverted), driven by a 256-entry table that is built once.
#pragma once

#include <cstdint>

// Fills the table and sets its built flag; does nothing while the flag is set.
void QoCrc32BuildTable();
// Clears the built flag (the next build fills the table again).
void QoCrc32ResetTable();
// The CRC-32 of length bytes; 0 for a length of 0 or less, a null buffer, or
// while the table is not built.
uint32_t QoCrc32(const void* buffer, int32_t length);
