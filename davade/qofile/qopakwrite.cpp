/*
 * Builds the image in one growing vector: header and zeroed entry rows, then names, then data,
 * with each row patched once the offset it needs is known.
 */
#include "davade/qofile/qopakwrite.h"

#include "davade/qofile/qopakdir.h"

void QoPakWriteLE32(std::vector<uint8_t>& out, size_t at, uint32_t value) {
    if (out.size() < at + 4)
        out.resize(at + 4, 0);
    for (int i = 0; i < 4; ++i)
        out[at + size_t(i)] = uint8_t(value >> (8 * i));
}

std::vector<uint8_t> QoPakWriteLoaded(uint32_t magic, const std::vector<QoPakWriteEntry>& entries,
                                      int32_t gap) {
    const size_t header = size_t(QoPakDirEntriesAt(magic));
    std::vector<uint8_t> out(header, 0);
    QoPakWriteLE32(out, 0, magic);
    QoPakWriteLE32(out, 4, uint32_t(entries.size()));
    const size_t table = out.size();
    // Reserving every row first fixes where names begin: two entries at byte 12 put the first name
    // at 68. Words not written later stay zero.
    out.resize(table + entries.size() * kQoPakDirEntrySize, 0);
    for (size_t i = 0; i < entries.size(); ++i) {
        QoPakWriteLE32(out, table + i * kQoPakDirEntrySize, uint32_t(out.size()));
        out.insert(out.end(), entries[i].name.begin(), entries[i].name.end());
        out.push_back(0);
    }
    for (size_t i = 0; i < entries.size(); ++i) {
        // Rounds the end up to 16, so 100 becomes 112 and 112 stays.
        out.resize((out.size() + 15) & ~size_t(15), 0);
        const size_t row = table + i * kQoPakDirEntrySize;
        QoPakWriteLE32(out, row + 4, uint32_t(out.size()));
        QoPakWriteLE32(out, row + 8, uint32_t(entries[i].data.size()));
        QoPakWriteLE32(out, row + 16, entries[i].flags);
        out.insert(out.end(), entries[i].data.begin(), entries[i].data.end());
        out.resize(out.size() + size_t(gap), 0xEE);
    }
    // Written last because the total includes the final member's gap.
    QoPakWriteLE32(out, 8, uint32_t(out.size()));
    return out;
}
