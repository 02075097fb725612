/*
 * Builds archive images in memory: WriteArchive lays down an 8-byte header, the member data and
 * then a directory whose shape depends on the version, and fills the header in last, once the
 * directory's place is known. PackMember makes the stored form of compressed members, and
 * SelectionOrder tells where the members of a -2 archive end up, so that fallback indices can
 * refer to those places. Locate walks a finished image by the same layout, so a change to the
 * directory in WriteArchive has to be matched there.
 */
#include "qopak_support.h"

#include "davade/qofile/qolz2k.h"
#include "davade/qofile/qopak.h"
#include "davade/qofile/qopakdir.h"
#include "davade/qofile/qopakwrite.h"

#include <algorithm>
#include <cstdlib>
#include <numeric>

namespace pak_support {

void PutLE32(Bytes& out, size_t at, uint32_t value) { QoPakWriteLE32(out, at, value); }

uint32_t GetLE32(const Bytes& in, size_t at) {
    return uint32_t(in[at]) | uint32_t(in[at + 1]) << 8 | uint32_t(in[at + 2]) << 16 |
           uint32_t(in[at + 3]) << 24;
}

namespace {

void Append32(Bytes& out, uint32_t value) { PutLE32(out, out.size(), value); }

void PadTo(Bytes& out, size_t size) {
    if (out.size() < size)
        out.resize(size, 0);
}

// A given hash counts even when it is 0, since the test is whether the optional holds a value.
uint32_t HashOf(const Member& m) { return m.hash ? *m.hash : QoPakHashName(m.name.c_str()); }

}  // namespace

// Returns stored positions, not hashes: {30, 10, 20} gives {1, 2, 0}. Equal hashes need not keep
// their order, as {5, 5} gives {1, 0}. An empty list skips the loop because j + 1 < n is false for
// n = 0, where n - 1 would wrap round.
std::vector<size_t> SelectionOrder(std::vector<uint32_t> h) {
    const size_t n = h.size();
    std::vector<size_t> at(n);
    std::iota(at.begin(), at.end(), 0);
    for (size_t j = 0; j + 1 < n; ++j) {
        size_t best = n;
        for (size_t k = j + 1; k < n; ++k)
            if (h[k] <= h[j] && (best == n || h[k] <= h[best]))
                best = k;
        if (best != n) {
            std::swap(h[j], h[best]);
            std::swap(at[j], at[best]);
        }
    }
    return at;
}

Bytes PackMember(const Bytes& data, int32_t blockSize) {
    QoLz2kStart();
    Bytes out;
    Bytes packed(static_cast<size_t>(blockSize));
    // blockSize has to be above 0 for this loop to advance; empty data gives no blocks at all.
    for (size_t at = 0; at < data.size(); at += size_t(blockSize)) {
        const int32_t n = int32_t(std::min(data.size() - at, size_t(blockSize)));
        const int32_t p = QoLz2kCompress(packed.data(), data.data() + at, n);
        // Two equal sizes mark a block stored as it stands, so a packed result that is not shorter
        // than n is dropped.
        Append32(out, uint32_t(p > 0 && p < n ? p : n));
        Append32(out, uint32_t(n));
        if (p > 0 && p < n)
            out.insert(out.end(), packed.begin(), packed.begin() + p);
        else
            out.insert(out.end(), data.begin() + long(at), data.begin() + long(at) + n);
    }
    return out;
}

Bytes WriteArchive(const Archive& a) {
    const bool hashed = a.version <= -2;
    const size_t n = a.members.size();
    std::vector<size_t> order(n);
    std::iota(order.begin(), order.end(), 0);
    if (a.version <= -3)
        std::stable_sort(order.begin(), order.end(), [&](size_t x, size_t y) {
            return HashOf(a.members[x]) < HashOf(a.members[y]);
        });

    Bytes out(size_t(a.prefix), 0xCD);
    const size_t base = out.size();
    PadTo(out, base + 8);
    Bytes entries;
    for (size_t k = 0; k < n; ++k) {
        const Member& m = a.members[order[k]];
        if (hashed)
            PadTo(out, base + ((out.size() - base + 255) & ~size_t(255)));
        // Offsets count from the base, not from the start of the file. The hashed forms store them
        // in units of 256, hence the padding above: the first member moves from byte 8 to byte 256
        // and is stored as 1.
        const size_t offset = out.size() - base;
        const Bytes stored = m.compressed ? PackMember(m.data, a.blockSize) : m.data;
        out.insert(out.end(), stored.begin(), stored.end());
        Append32(entries, uint32_t(hashed ? offset / 256 : offset));
        Append32(entries, uint32_t(stored.size()));
        Append32(entries, uint32_t(m.data.size()));
        Append32(entries, m.compressed ? uint32_t(kQoPakModeCompressed) : 0);
    }

    // Where each stored member sits once the reader has sorted a -2 directory.
    std::vector<size_t> place(n);
    std::iota(place.begin(), place.end(), 0);
    if (a.version == -2) {
        std::vector<uint32_t> h(n);
        for (size_t k = 0; k < n; ++k)
            h[k] = HashOf(a.members[order[k]]);
        // The result maps a place to a stored position, and the fallback block needs the reverse,
        // so it is inverted: {1, 2, 0} becomes {2, 0, 1}.
        const std::vector<size_t> at = SelectionOrder(h);
        for (size_t j = 0; j < n; ++j)
            place[at[j]] = j;
    }

    Bytes dir;
    Append32(dir, uint32_t(a.version));
    Append32(dir, uint32_t(n));
    dir.insert(dir.end(), entries.begin(), entries.end());
    if (!hashed) {
        Bytes names(1, 0);  // pair 0 names nothing
        Append32(dir, uint32_t(n + 1));
        Append32(dir, 0);
        Append32(dir, 0);
        for (size_t k = 0; k < n; ++k) {
            Append32(dir, uint32_t(k));
            Append32(dir, uint32_t(names.size()));
            const std::string& name = a.members[order[k]].name;
            names.insert(names.end(), name.begin(), name.end());
            names.push_back(0);
        }
        Append32(dir, uint32_t(names.size()));
        dir.insert(dir.end(), names.begin(), names.end());
    } else {
        Append32(dir, 0);  // no name pairs
        Append32(dir, 0);  // no name block
        for (size_t k = 0; k < n; ++k)
            Append32(dir, HashOf(a.members[order[k]]));
        Bytes fallback;
        uint32_t count = 0;
        for (size_t k = 0; k < n; ++k) {
            const Member& m = a.members[order[k]];
            if (!m.fallback)
                continue;
            ++count;
            fallback.insert(fallback.end(), m.name.begin(), m.name.end());
            fallback.push_back(0);
            if (fallback.size() & 1)
                fallback.push_back(0);
            // The filler byte above keeps this index on an even offset in the block: AB and its
            // zero make 3 bytes, so one more is added. Two bytes hold places up to 65535.
            const uint16_t index = uint16_t(place[k]);
            fallback.push_back(uint8_t(index));
            fallback.push_back(uint8_t(index >> 8));
        }
        Append32(dir, count);
        Append32(dir, uint32_t(fallback.size()));
        dir.insert(dir.end(), fallback.begin(), fallback.end());
    }

    size_t position = out.size() - base;
    if (a.directoryAt)
        position = size_t(a.directoryAt);
    else if (a.negativePosition)
        position = (position + 255) & ~size_t(255);
    if (position < out.size() - base)
        std::abort();  // the directory would overlap the data
    PadTo(out, base + position);
    out.insert(out.end(), dir.begin(), dir.end());
    // These two words overwrite the 8 bytes reserved at the start. In the negative form the
    // position is a multiple of 256, so 768 is stored as -3.
    PutLE32(out, base,
            a.negativePosition ? uint32_t(-int32_t(position / 256)) : uint32_t(position));
    PutLE32(out, base + 4, uint32_t(dir.size()));
    return out;
}

Layout Locate(const Bytes& file, int32_t prefix) {
    const size_t base = size_t(prefix);
    const int32_t word = int32_t(GetLE32(file, base));
    Layout l{};
    l.directory = int64_t(base) + (word >= 0 ? word : -int64_t(word) * 256);
    const int32_t version = int32_t(GetLE32(file, size_t(l.directory)));
    const uint32_t n = GetLE32(file, size_t(l.directory) + 4);
    l.entries = l.directory + 8;
    const int64_t pairCount = l.entries + 16 * int64_t(n);
    l.pairs = pairCount + 4;
    const int64_t nameSize = l.pairs + 8 * int64_t(GetLE32(file, size_t(pairCount)));
    l.names = nameSize + 4;
    l.hashes = l.names + GetLE32(file, size_t(nameSize));
    // The 8 bytes skipped are the fallback count and the size of the block, so the count is found
    // at fallback - 8.
    l.fallback = version <= -2 ? l.hashes + 4 * int64_t(n) + 8 : 0;
    return l;
}

Bytes WriteLoaded(uint32_t magic, const std::vector<LoadedEntry>& entries, int32_t gap) {
    std::vector<QoPakWriteEntry> written;
    for (const LoadedEntry& e : entries)
        written.push_back({e.name, e.data, e.flags});
    return QoPakWriteLoaded(magic, written, gap);
}

}  // namespace pak_support
