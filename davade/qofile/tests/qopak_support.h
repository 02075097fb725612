// Writers of .pak archives for tests: streamed archives in the plain and the
// hashed directory forms, with plain and compressed members, and the images
// of loaded archives. The engine itself only reads archives.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pak_support {

using Bytes = std::vector<uint8_t>;

struct Member {
    Member(std::string memberName, Bytes bytes, bool pack = false,
           std::optional<uint32_t> storedHash = {}, bool inFallback = false)
        : name(std::move(memberName)),
          data(std::move(bytes)),
          compressed(pack),
          hash(storedHash),
          fallback(inFallback) {}

    std::string name;
    Bytes data;
    bool compressed = false;
    // Hashed forms: the hash stored for the member (default: its name's).
    std::optional<uint32_t> hash;
    // Hashed forms: also list the name in the fallback block.
    bool fallback = false;
};

struct Archive {
    int32_t version = 0;  // >= -1 plain form, -2 hashed unsorted, <= -3 hashed sorted
    std::vector<Member> members;
    // Where the directory goes: 0 right after the data; otherwise this byte
    // offset (a multiple of 256 for the negative form).
    int64_t directoryAt = 0;
    // Store the directory position negated in units of 256 bytes.
    bool negativePosition = false;
    // Unpacked bytes per block of compressed members.
    int32_t blockSize = 65536;
    // Bytes put in front of the archive (the base offset).
    int32_t prefix = 0;
};

// The archive file. In a -3 archive the members are stored in hash order; in
// a -2 archive in the given order (the reader sorts them), with fallback
// indices naming the members' places after that sort.
Bytes WriteArchive(const Archive& archive);

// The order a reader gives the hashes of a -2 directory: for each place after
// the sort, the stored position that ends there. Worked out by the plain
// selection (each place swapped with the smallest hash after it not above its
// own, the last of equal ones), in n^2 steps.
std::vector<size_t> SelectionOrder(std::vector<uint32_t> hashes);

// The stored bytes of a compressed member: blocks of {packed size, unpacked
// size, bytes}, each block LZ2K-coded when that makes it smaller.
Bytes PackMember(const Bytes& data, int32_t blockSize);

// Byte offsets of the parts of an archive written by WriteArchive, for tests
// that damage them.
struct Layout {
    int64_t directory;  // the directory image
    int64_t entries;    // member entries
    int64_t pairs;      // name pairs (after their count word)
    int64_t names;      // name block
    int64_t hashes;     // hashed forms
    int64_t fallback;   // hashed forms: the fallback block
};
Layout Locate(const Bytes& file, int32_t prefix = 0);

// The image of a loaded archive: the header for the magic word, the entries,
// the names and then the data (each member on 16 bytes, gap bytes after each).
struct LoadedEntry {
    std::string name;
    Bytes data;
    uint32_t flags = 0;
};
Bytes WriteLoaded(uint32_t magic, const std::vector<LoadedEntry>& entries, int32_t gap = 0);

void PutLE32(Bytes& out, size_t at, uint32_t value);
uint32_t GetLE32(const Bytes& in, size_t at);

}  // namespace pak_support
