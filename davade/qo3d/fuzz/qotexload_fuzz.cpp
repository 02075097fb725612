// libFuzzer target: the texture and image loaders over any bytes. The first
// byte picks the loader: 0 a DDS file from memory, 1 a DDS file from a
// memory file, 2 a texture set from a memory file (one to four entries
// described by the next bytes), 3 a BMP file. Every texture made is
// released again; nothing may be read or written outside the input.
// Built by tools/fuzz.sh with clang; not part of the normal build.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "davade/pc/qoreport.h"
#include "davade/qo3d/fuzz/fuzz_device.h"
#include "davade/qo3d/qotex.h"
#include "davade/qo3d/qotexload.h"
#include "davade/qo3d/qotextable.h"
#include "davade/qofile/qofile.h"
#include "davade/qofile/qofiledevice.h"
#include "davade/qofile/qomemfile.h"

#include <unistd.h>

namespace {

void TexLoadFuzzCheck(bool condition) {
    if (!condition)
        std::abort();
}

// Reads four bytes, low byte first, and moves p past them. At the end of the input the missing
// bytes count as zero, so with only 34 12 (hex) left it gives 0x1234 and leaves p at end.
uint32_t TexLoadFuzzWord(const uint8_t*& p, const uint8_t* end) {
    uint32_t v = 0;
    for (int i = 0; i < 4 && p < end; ++i)
        v |= uint32_t(*p++) << (8 * i);
    return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1u << 20))
        return 0;
    QoSetWarningsOff(1);
    qo3d_fuzz::InstallDevice();
    // The copy leaves out the selector byte and is a heap block of exactly the input's size, so a
    // memory checker can see a read past its end.
    std::vector<uint8_t> copy(data + 1, data + size);
    const uint8_t* begin = copy.data();
    const uint8_t* end = begin + copy.size();
    // The two low bits pick the loader; the set loader also takes options from the bits above. A
    // first byte of 0x8E picks case 2, passes 3 to QoTexLoadSet (bits 2 and 3) and turns the
    // placeholder mode on (bit 7).
    switch (data[0] % 4) {
        case 0: {
            const uint8_t* cursor = begin;
            const int32_t h = QoTexLoadDDS(nullptr, &cursor, end);
            TexLoadFuzzCheck(cursor >= begin && cursor <= end);
            QoTexReleaseDDS(h);
            break;
        }
        case 1: {
            const int32_t file = QoMemFileOpen(copy.data(), int32_t(copy.size()), 0);
            QoTexReleaseDDS(QoTexLoadDDS(nullptr, nullptr, nullptr, file));
            QoFileClose(file);
            break;
        }
        case 2: {
            const uint8_t* p = begin;
            // With no bytes left there is still one entry, and its fields all read as zero.
            const int32_t count = p < end ? 1 + (*p++ % 4) : 1;
            std::vector<QoTexSetEntry> entries(static_cast<size_t>(count));
            std::vector<uint8_t> present(static_cast<size_t>(count));
            std::vector<int32_t> ids(static_cast<size_t>(count));
            for (int32_t i = 0; i < count; ++i) {
                QoTexSetEntry& e = entries[size_t(i)];
                // The masks keep sizes to 0..8191, format to 0..127 and levels to 0..31, while
                // flags and dataSize stay raw, so dataSize may claim more bytes than the file
                // holds.
                e.width = int32_t(TexLoadFuzzWord(p, end) & 0x1FFF);
                e.height = int32_t(TexLoadFuzzWord(p, end) & 0x1FFF);
                e.format = int32_t(TexLoadFuzzWord(p, end) & 0x7F);
                e.levels = int32_t(TexLoadFuzzWord(p, end) & 0x1F);
                e.flags = TexLoadFuzzWord(p, end);
                e.dataSize = TexLoadFuzzWord(p, end);
                present[size_t(i)] = p < end ? *p++ & 1 : 0;
            }
            QoTexSet set{};
            set.version = 7;
            set.count = count;
            set.entries = entries.data();
            set.present = present.data();
            set.ids = ids.data();
            // The texture data is what follows the entry descriptions, which may be nothing at
            // all.
            const int32_t file = QoMemFileOpen(const_cast<uint8_t*>(p), int32_t(end - p), 0);
            QoTexPlaceholderMode = (data[0] & 0x80) != 0;
            QoTexLoadSet(file, &set, (data[0] >> 2) & 3);
            // The mode is a global that outlives this call, so it goes back to 0 before the next
            // input.
            QoTexPlaceholderMode = 0;
            QoFileClose(file);
            // The ids start as zeros, so an entry that the loader leaves alone passes 0 here.
            for (int32_t id : ids)
                QoTexReleaseDDS(id);
            // Empties the queue, which would otherwise carry textures of this input over to the
            // next one in the same process.
            while (QoTexQueueTake()) {
            }
            break;
        }
        default: {
            // The folder is made once per process. Each later input overwrites the same f.bmp,
            // since "wb" cuts the file to nothing first.
            static std::string folder;
            if (folder.empty()) {
                char tmpl[] = "/tmp/qotexloadfuzzXXXXXX";
                TexLoadFuzzCheck(mkdtemp(tmpl) != nullptr);
                folder = std::string(tmpl) + "/";
                QoFileInitEx(nullptr, nullptr, 0, 0, 0);
                // The trailing slash added above lets the relative name f.bmp below resolve to the
                // file that fopen writes.
                std::strcpy(g_qoHostDevice.root, folder.c_str());
            }
            FILE* f = std::fopen((folder + "f.bmp").c_str(), "wb");
            TexLoadFuzzCheck(f != nullptr);
            std::fwrite(copy.data(), 1, copy.size(), f);
            std::fclose(f);
            if (QoImage* image = QoImageCreateBMP("f.bmp"))
                QoImageFree(image);
            break;
        }
    }
    // An input makes at most four textures, so one that was not released should still show among
    // the first eight handles.
    for (int32_t h = 1; h <= 8; ++h)
        TexLoadFuzzCheck(QoTexTableEntryOf(h) == nullptr);
    return 0;
}
