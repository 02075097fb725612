// libFuzzer target for pak archives: the bytes as a streamed archive file
// (opened, every member found by name and read whole, compressed ones too),
// as a valid archive built from the bytes and then damaged where they say,
// and as a loaded-archive image (checked, searched, marked and compacted).
// Built by tools/fuzz.sh with clang, with the tests' pak writer; not part of
// the normal build.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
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

// Reads every member of the archive whose names are known.
void ReadMembers(QoPak* pak, const std::vector<std::string>& names) {
    QoPak* slots[1] = {pak};
    QoPakList list{1, slots};
    std::vector<uint8_t> buffer(70000);
    for (const std::string& name : names) {
        const int32_t h = QoPakMemberOpen(&list, name.c_str(), 0);
        if (!h)
            continue;
        int32_t total = 0;
        for (int32_t got; (got = QoPakMemberRead(h, buffer.data(), 65536)) > 0;)
            total += got;
        QoPakMemberSeek(h, total / 2, 0);
        QoPakMemberRead(h, buffer.data(), 100);
        QoPakMemberClose(h);
    }
}

void TryArchive(const Bytes& file, const std::vector<std::string>& names) {
    FILE* f = std::fopen((g_root + "FUZZ.PAK").c_str(), "wb");
    if (!f)
        std::abort();
    std::fwrite(file.data(), 1, file.size(), f);
    std::fclose(f);
    static std::vector<uint8_t> arena(1 << 20);
    uintptr_t cursor = uintptr_t(arena.data());
    QoPak* pak = QoPakOpen("FUZZ.PAK", &cursor, cursor + arena.size(), nullptr, 0);
    if (!pak)
        return;
    std::vector<std::string> all = names;
    for (int32_t k = 1; k < pak->pairCount; ++k)
        all.push_back(pak->names + pak->pairs[k].nameOffset);
    ReadMembers(pak, all);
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
        TryArchive(Bytes(data, data + size), {"A", "B\\C"});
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
        a.blockSize = 4096;
        a.members = members;
        Bytes file = pak_support::WriteArchive(a);
        Damage(file, data + split, size - split);
        TryArchive(file, names);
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
