// A whole file loaded high in a region: the highest aligned address that
// leaves room for the rounded size and one more step below the end, the
// region's own bounds never crossed.
#include "davade/pc/qoreport.h"
#include "davade/qofile/qofileload.h"
#include "davade/qofile/tests/qofile_fixture.h"

#include <vector>

TEST_F(FileLayerTest, LoadHighPlacesTheImageBelowTheEnd) {
    put("ten.bin", "0123456789");
    put("empty.bin", "");
    std::vector<uint8_t> block(256, 0xEE);
    const uintptr_t base = (reinterpret_cast<uintptr_t>(block.data()) + 15) & ~uintptr_t(15);
    // 10 bytes: rounded to 16 plus 16 below the end; end base + 100 gives
    // (base + 68) & ~15 = base + 64.
    int64_t size = -1;
    void* image = QoFileLoadHigh("ten.bin", base, base + 100, 16, &size);
    ASSERT_EQ(image, reinterpret_cast<void*>(base + 64));
    EXPECT_EQ(size, 10);
    EXPECT_EQ(std::memcmp(image, "0123456789", 10), 0);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(image)[10], 0xEE);
    // Exactly room: the image at the low bound.
    EXPECT_EQ(QoFileLoadHigh("ten.bin", base, base + 32, 16, nullptr),
              reinterpret_cast<void*>(base));

    QoSetWarningHook([](const char*) {});
    const struct {
        const char* name;
        uintptr_t low, end;
        int32_t alignment;
    } refused[] = {
        {"ten.bin", base + 1, base + 32, 16},  // would start below the low bound
        {"ten.bin", base, base + 8, 16},       // smaller than the file
        {"ten.bin", base + 32, base, 16},      // end below low
        {"empty.bin", base, base + 64, 16},    // nothing to load
        {"missing.bin", base, base + 64, 16}, {"ten.bin", base, base + 64, 3},
        {"ten.bin", base, base + 64, 0},      {nullptr, base, base + 64, 16},
    };
    for (const auto& r : refused) {
        size = -1;
        EXPECT_EQ(QoFileLoadHigh(r.name, r.low, r.end, r.alignment, &size), nullptr)
            << (r.name ? r.name : "(null)") << " " << r.end - base;
        EXPECT_EQ(size, 0);
    }
    QoSetWarningHook(nullptr);
}
