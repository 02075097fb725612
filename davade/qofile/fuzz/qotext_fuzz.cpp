// libFuzzer target: any bytes as a localised text file, loaded as a column
// table, as a list and as an id text file into a region that is large or just
// about too small (guard bytes around it must stay untouched), then looked up
// and enumerated; the same bytes as a text with button tokens.
// Flags (the first byte): 1 wide storage, 2 a tight region, 4 the platform
// filter "PC", 8 the type filter "menu".
// Built by tools/fuzz.sh with clang; not part of the normal build.
#include <stdlib.h>
#include <strings.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "davade/pc/qoreport.h"
#include "davade/qocore/qotexttable.h"
#include "davade/qofile/qofile.h"
#include "davade/qofile/qogametext.h"
#include "davade/qofile/qolangtext.h"
#include "davade/qofile/qotextload.h"

namespace {

constexpr size_t kGuard = 64;
constexpr uint8_t kGuardByte = 0xA5;

std::string g_root;

// The button tokens the game would give: "[JUMP]" (any case) is a glyph of
// three bytes, "[WIDE]" one that fills the text buffer.
bool TextFuzzToken(const char* token, char* dest, int32_t capacity) {
    const bool jump = strcasecmp(token, "[JUMP]") == 0;
    if (!jump && strcasecmp(token, "[WIDE]") != 0)
        return false;
    const std::string glyph = jump ? std::string("\xEE\x80\x80") : std::string(90, 'w');
    if (int32_t(glyph.size()) >= capacity)
        return false;
    std::memcpy(dest, glyph.c_str(), glyph.size() + 1);
    return true;
}

void WriteFile(const std::string& bytes) {
    FILE* f = std::fopen((g_root + "t.csv").c_str(), "wb");
    if (!f)
        std::abort();
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    std::remove((g_root + "t.txt").c_str());
    if (link((g_root + "t.csv").c_str(), (g_root + "t.txt").c_str()) != 0)
        std::abort();
}

// A region of size bytes inside a buffer kept across runs, with guard bytes
// on both sides.
struct FuzzRegion {
    uint8_t* base;
    size_t size;
    uintptr_t bump;
    uintptr_t end;
    FuzzRegion(std::vector<uint8_t>& buffer, size_t want) {
        size = want + 2 * kGuard > buffer.size() ? buffer.size() - 2 * kGuard : want;
        base = buffer.data();
        std::memset(base, kGuardByte, kGuard);
        std::memset(base + kGuard + size, kGuardByte, kGuard);
        bump = uintptr_t(base) + kGuard;
        end = bump + size;
    }
    void CheckGuards() const {
        for (size_t i = 0; i < kGuard; ++i) {
            if (base[i] != kGuardByte || base[kGuard + size + i] != kGuardByte)
                std::abort();
        }
    }
};

// Reads every chosen text to its terminator.
size_t Touch(const void* text) {
    if (!text)
        return 0;
    if (QoTextGetWide() == 1)
        return std::char_traits<char16_t>::length(static_cast<const char16_t*>(text));
    return std::strlen(static_cast<const char*>(text));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool started = [] {
        QoSetWarningsOff(1);
        char tmpl[] = "/tmp/qotextfuzzXXXXXX";
        if (!mkdtemp(tmpl))
            std::abort();
        g_root = std::string(tmpl) + "/";
        std::atexit([] {
            std::remove((g_root + "t.csv").c_str());
            std::remove((g_root + "t.txt").c_str());
            rmdir(g_root.c_str());
        });
        QoFileInitEx(nullptr, nullptr, 0, 0, 0);
        std::strcpy(g_qoHostDevice.root, g_root.c_str());
        return true;
    }();
    (void)started;
    if (size == 0 || size > (1u << 16))
        return 0;
    const uint8_t flags = data[0];
    const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    WriteFile(bytes);

    QoTextResetForTests();
    QoTextSetWide(flags & 1);
    QoTextSetPlatform(flags & 4 ? "PC" : nullptr);
    QoTextSetGroup(flags & 8 ? "menu" : nullptr);
    // Tight: room for the work area and the file, and a few records.
    static std::vector<uint8_t> tableBuffer((1u << 20) + 2 * kGuard);
    FuzzRegion region(tableBuffer,
                      flags & 2 ? kQoTextLoadWorkBytes + bytes.size() + 200 : 1u << 20);

    QoTextSelectTable(0);
    QoTextTableLoadCsv("t.csv", &region.bump, region.end, "LABEL", "ENGLISH");
    QoTextSelectTable(1);
    QoTextTableLoadList("t.txt", &region.bump, region.end);
    region.CheckGuards();

    size_t sum = 0;
    const QoTextTable* t0 = QoTextGetTable(0);
    for (int32_t i = 0; i < t0->count && i < 64; ++i) {
        const QoTextEntry& e = t0->entries[i];
        sum += Touch(QoTextTableFind(e.label));
        sum += uint32_t(QoTextTableFindIndex(e.label));
    }
    for (int32_t n = 0; n < 64; ++n) {
        const char* label = nullptr;
        const void* text = QoTextTableEnum(n, &label);
        if (!text)
            break;
        sum += Touch(text) + std::strlen(label);
    }
    for (uint32_t id : {0u, 1u, 0x01000000u, 0x01000001u})
        sum += Touch(QoTextGetById(id));

    static std::vector<uint8_t> textBuffer((1u << 18) + 2 * kGuard);
    FuzzRegion texts(textBuffer, flags & 2 ? 256 : 1u << 18);
    const char* ids[32] = {};
    const uintptr_t after = QoIdTextLoadFile("t.txt", texts.bump, texts.end, ids, 32);
    if (after < texts.bump || after > texts.end)
        std::abort();
    texts.CheckGuards();
    for (const char* text : ids)
        sum += text ? std::strlen(text) : 0;

    char expanded[96];
    QoTextSetButtonTokenHook(TextFuzzToken);
    QoTextExpandButtons(bytes.c_str(), expanded, sizeof expanded);
    QoTextSetButtonTokenHook(nullptr);
    sum += std::strlen(expanded);

    QoTextResetForTests();
    return sum == SIZE_MAX;
}
