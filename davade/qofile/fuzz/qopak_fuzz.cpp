// libFuzzer target for pak archives: the bytes as a streamed archive file
// (opened, every member found by name and read whole, compressed ones too;
// then up to nine members open at once, more than the archive's eight read
// slots, read in turns with steps the bytes choose and moved back and forth),
// as a valid archive built from the bytes and then damaged where they say
// (read back unchanged when the bytes leave it whole), and as a
// loaded-archive image (checked, searched, marked and compacted).
// Built by tools/fuzz.sh with clang, with the tests' pak writer; not part of
// the normal build.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "davade/pc/qoreport.h"
#include "davade/qofile/qofile.h"
#include "davade/qofile/qopak.h"
#include "davade/qofile/qopakdir.h"
#include "davade/qofile/tests/qopak_support.h"

namespace {

using pak_support::Bytes;

void Quiet(const char*) {}

std::string g_root;

void Setup() {
    QoSetWarningHook(Quiet);
    char tmpl[] = "/tmp/qopakfuzzXXXXXX";
    if (!mkdtemp(tmpl))
        std::abort();
    g_root = std::string(tmpl) + "/";
    QoFileInitEx(nullptr, nullptr, 0, 0, 0);
    std::strcpy(g_qoHostDevice.root, g_root.c_str());
}

using Expected = std::map<std::string, Bytes>;

// Reads every member of the archive whose names are known, one at a time and
// then several at once. Members listed in expected must read back as given.
void ReadMembers(QoPak* pak, const std::vector<std::string>& names, const Expected& expected,
                 uint32_t steps) {
    QoPak* slots[1] = {pak};
    QoPakList list{1, slots};
    auto check = [&](const std::string& name, int64_t at, const uint8_t* bytes, int32_t n) {
        const auto it = expected.find(name);
        if (it == expected.end() || n <= 0)
            return;
        if (at + n > int64_t(it->second.size()) ||
            std::memcmp(it->second.data() + at, bytes, size_t(n)) != 0)
            std::abort();
    };
    std::vector<uint8_t> buffer(70000);
    for (const std::string& name : names) {
        const int32_t h = QoPakMemberOpen(&list, name.c_str(), 0);
        if (!h)
            continue;
        int32_t total = 0;
        for (int32_t got; (got = QoPakMemberRead(h, buffer.data(), 65536)) > 0; total += got)
            check(name, total, buffer.data(), got);
        const auto it = expected.find(name);
        if (it != expected.end() && total != int32_t(it->second.size()))
            std::abort();
        QoPakMemberSeek(h, total / 2, 0);
        QoPakMemberRead(h, buffer.data(), 100);
        QoPakMemberClose(h);
    }
    if (names.empty())
        return;

    // Nine opens of the names in turn: the ninth finds no read slot free.
    struct Open {
        const std::string* name;
        int32_t handle;
        int64_t at;
    };
    std::vector<Open> open;
    for (size_t i = 0; i < 9; ++i) {
        const std::string& name = names[i % names.size()];
        if (const int32_t h = QoPakMemberOpen(&list, name.c_str(), 0))
            open.push_back({&name, h, 0});
    }
    for (int round = 0; round < 24; ++round) {
        for (Open& o : open) {
            steps = steps * 1103515245u + 12345u;
            const int32_t step = int32_t(1 + (steps >> 8) % 9000);
            if ((steps >> 28) == 0) {  // now and then a move back
                const int64_t to = QoPakMemberSeek(o.handle, -step / 3, 1);
                if (to >= 0)
                    o.at = to;
                continue;
            }
            const int32_t got = QoPakMemberRead(o.handle, buffer.data(), step);
            check(*o.name, o.at, buffer.data(), got);
            if (got > 0)
                o.at += got;
        }
    }
    for (const Open& o : open)
        QoPakMemberClose(o.handle);
    if (QoPakOpenMemberCount() != 0)
        std::abort();
}

void TryArchive(const Bytes& file, const std::vector<std::string>& names, const Expected& expected,
                uint32_t steps) {
    FILE* f = std::fopen((g_root + "FUZZ.PAK").c_str(), "wb");
    if (!f)
        std::abort();
    std::fwrite(file.data(), 1, file.size(), f);
    std::fclose(f);
    static std::vector<uint8_t> arena(1 << 20);
    uintptr_t cursor = uintptr_t(arena.data());
    QoPak* pak = QoPakOpen("FUZZ.PAK", &cursor, cursor + arena.size(), nullptr, 0);
    if (!pak) {
        if (!expected.empty())
            std::abort();  // a whole archive opens
        return;
    }
    std::vector<std::string> all = names;
    for (int32_t k = 1; k < pak->pairCount; ++k)
        all.push_back(pak->names + pak->pairs[k].nameOffset);
    ReadMembers(pak, all, expected, steps);
    QoPakClose(pak);
}

void TryImage(Bytes image) {
    if (!QoPakDirValidate(image.data(), int64_t(image.size()))) {
        // Without the checks a directory is trusted up to its size word only.
        if (image.size() >= 12 && pak_support::GetLE32(image, 8) <= image.size())
            QoPakDirFind(image.data(), "a");
        return;
    }
    QoPakDirFind(image.data(), "b/c");
    QoPakDirSetMark(image.data(), 1, 1);
    int32_t size = 0;
    QoPakDirGetMember(image.data(), 1, &size);
    QoPakDirCompact(image.data());
    if (!QoPakDirValidate(image.data(), QoPakDirGetSize(image.data())))
        std::abort();
}

// Applies (position, value) pairs from the bytes to a file.
void Damage(Bytes& file, const uint8_t* data, size_t size) {
    for (size_t i = 0; i + 2 < size && !file.empty(); i += 3)
        file[(size_t(data[i]) << 8 | data[i + 1]) % file.size()] ^= data[i + 2];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = (Setup(), true);
    (void)ready;
    if (size < 2)
        return 0;
    const uint8_t mode = data[0] % 4;
    ++data;
    --size;
    if (mode == 0) {
        TryArchive(Bytes(data, data + size), {"A", "B\\C"}, {}, uint32_t(size));
        return 0;
    }
    if (mode == 3) {
        Bytes image(data, data + size);
        if (image.size() >= 12)
            pak_support::PutLE32(image, 8, uint32_t(image.size()));
        TryImage(image);
        return 0;
    }
    // A valid archive (mode 1) or image (mode 2) from the first bytes, then
    // damaged by the rest.
    const size_t split = size < 24 ? size : 24;
    std::vector<std::string> names;
    std::vector<pak_support::Member> members;
    for (size_t i = 0; i < split; i += 4) {
        const std::string name = "M" + std::to_string(i) + (data[i] & 1 ? "\\X" : "");
        Bytes bytes(size_t(data[i]) * 13 + (i + 1 < split ? data[i + 1] : 0), uint8_t(i));
        for (size_t k = 0; k < bytes.size(); k += 7)
            bytes[k] = uint8_t(k * 31 + i);
        members.emplace_back(name, bytes, (data[i] & 2) != 0, std::nullopt, (data[i] & 4) != 0);
        names.push_back(name);
    }
    if (mode == 1) {
        pak_support::Archive a;
        a.version = data[0] & 8 ? -3 : data[0] & 16 ? -2 : 0;
        a.negativePosition = a.version <= -2;
        a.blockSize = 1000;  // members of several blocks
        a.members = members;
        Bytes file = pak_support::WriteArchive(a);
        Expected expected;
        if (size - split < 3) {  // nothing damaged
            for (const auto& m : members)
                expected[m.name] = m.data;
        }
        Damage(file, data + split, size - split);
        TryArchive(file, names, expected, uint32_t(data[0]) << 8 | uint32_t(size));
    } else {
        std::vector<pak_support::LoadedEntry> entries;
        for (const auto& m : members)
            entries.push_back({m.name, m.data, m.fallback ? kQoPakDirExcluded : 0u});
        Bytes image = pak_support::WriteLoaded(data[0] & 1 ? kQoPakDirMagic : 0, entries,
                                               (split > 1 ? data[1] : 0) & 31);
        Damage(image, data + split, size - split);
        TryImage(image);
    }
    return 0;
}
