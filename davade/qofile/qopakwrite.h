// The writer of loaded-archive images (qopakdir.h): the header for the
// magic word, one directory entry per member, the names, then each member's
// data on a 16-byte boundary. Used by the content tool and by the tests, so
// that both write the same bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct QoPakWriteEntry {
    std::string name;
    std::vector<uint8_t> data;
    uint32_t flags = 0;
};

// The image; `gap` bytes of 0xEE follow each member's data.
std::vector<uint8_t> QoPakWriteLoaded(uint32_t magic, const std::vector<QoPakWriteEntry>& entries,
                                      int32_t gap = 0);

// A little-endian word at `at` (the bytes grow to hold it).
void QoPakWriteLE32(std::vector<uint8_t>& out, size_t at, uint32_t value);
