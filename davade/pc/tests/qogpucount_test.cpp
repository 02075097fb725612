/*
 * Checks how the number of GPUs is found, using fake user32.dll and gdi32.dll libraries registered
 * with the platform layer. The fakes share one record, g_gpuFake: a test puts the wanted answers
 * in it, registers a chosen set of symbols, runs the query and reads back what the fakes were
 * asked. The record and the libraries are reset before registering, so no answer leaks from one
 * case to the next. The cases cover a silent default of 1, the exact bytes of the escape request,
 * and the message printed for each failing step.
 */
#include "davade/pc/qogpucount.h"

#include "platform/os_system.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

namespace os = plat::os;

// What the fake display libraries answer, and what they were asked.
struct GpuFakeDriver {
    // Indices 0 to deviceCount - 1 exist; with 0 the first enumeration call already fails.
    int32_t deviceCount = 3;
    int32_t primaryIndex = 1;  // -1: no primary device
    bool noDc = false;
    int32_t openStatus = 0;
    int32_t escapeStatus = 0;
    // The count the driver reports, written into the escape record at byte 220.
    uint32_t reply = 2;
    // Seen.
    std::vector<uint32_t> enumSizes;
    std::string dcName;
    void* openedDc = nullptr;
    void* deletedDc = nullptr;
    QoGpuEscapeCall call{};
    std::vector<uint8_t> record;
};
// Global because the fakes are called through plain function pointers and can carry no state of
// their own.
GpuFakeDriver g_gpuFake;
char g_gpuFakeDc;  // its address is the device context

// Answers like the system call: 0 ends the enumeration. The size is logged before anything is
// filled in, so the test sees what the caller had set.
int32_t GpuFakeEnum(const char* device, uint32_t index, QoDisplayDevice* record, uint32_t flags) {
    if (device || flags || int32_t(index) >= g_gpuFake.deviceCount)
        return 0;
    g_gpuFake.enumSizes.push_back(record->size);
    std::snprintf(record->name, sizeof record->name, "\\\\.\\DISPLAY%u", index + 1);
    // 5 is 4 + 1, the primary-device bit beside the attached bit; other devices get 1 only. A
    // primaryIndex of -1 matches no index, so no device carries the 4.
    record->stateFlags = int32_t(index) == g_gpuFake.primaryIndex ? 5u : 1u;
    return 1;
}
// Only the device name may be given; a driver or output argument makes the call fail, and the
// query with it.
void* GpuFakeCreateDc(const char* driver, const char* device, const char* output, const void*) {
    if (driver || output)
        return nullptr;
    g_gpuFake.dcName = device;
    return g_gpuFake.noDc ? nullptr : &g_gpuFakeDc;
}
int32_t GpuFakeDeleteDc(void* dc) {
    g_gpuFake.deletedDc = dc;
    return 1;
}
// The handle is filled in even when openStatus reports a failure, so the caller has to go by the
// status. 0x1234 must turn up again in the escape call.
int32_t GpuFakeOpen(QoGpuAdapterFromDc* record) {
    g_gpuFake.openedDc = record->dc;
    record->adapter = 0x1234;
    record->sourceId = 7;
    return g_gpuFake.openStatus;
}
int32_t GpuFakeEscape(const QoGpuEscapeCall* call) {
    g_gpuFake.call = *call;
    const auto* data = static_cast<uint8_t*>(call->data);
    // Copied before the reply is written, so the comparison sees the request exactly as sent.
    g_gpuFake.record.assign(data, data + call->dataSize);
    if (g_gpuFake.escapeStatus == 0) {
        const uint32_t r = g_gpuFake.reply;
        // Split by shifts so that the reply is little-endian whatever the host's byte order.
        uint8_t bytes[4] = {uint8_t(r), uint8_t(r >> 8), uint8_t(r >> 16), uint8_t(r >> 24)};
        std::memcpy(static_cast<uint8_t*>(call->data) + 220, bytes, 4);
    }
    return g_gpuFake.escapeStatus;
}

// Bits for GpuRegister. The enumerator bit counts only together with user32, the escape and opener
// bits only together with gdi32.
enum : unsigned {
    kGpuHasUser32 = 1,
    kGpuHasEnum = 2,
    kGpuHasGdi32 = 4,
    kGpuHasEscape = 8,
    kGpuHasOpen = 16,
    kGpuAll = 31,
};

void GpuRegister(unsigned what) {
    if (what & kGpuHasUser32) {
        const os::LibrarySymbol user[] = {
            {"EnumDisplayDevicesA", reinterpret_cast<void*>(&GpuFakeEnum)}};
        // A count of 0 registers a library that loads but has no symbols, which is a different
        // failure from a missing library.
        os::registerLibrary("user32.dll", user, (what & kGpuHasEnum) ? 1 : 0);
    }
    if (what & kGpuHasGdi32) {
        // The two device context calls are there whenever gdi32.dll is; only the D3DKMT entries
        // can be left out.
        std::vector<os::LibrarySymbol> gdi = {
            {"CreateDCA", reinterpret_cast<void*>(&GpuFakeCreateDc)},
            {"DeleteDC", reinterpret_cast<void*>(&GpuFakeDeleteDc)}};
        if (what & kGpuHasEscape)
            gdi.push_back({"D3DKMTEscape", reinterpret_cast<void*>(&GpuFakeEscape)});
        if (what & kGpuHasOpen)
            gdi.push_back({"D3DKMTOpenAdapterFromHdc", reinterpret_cast<void*>(&GpuFakeOpen)});
        os::registerLibrary("gdi32.dll", gdi.data(), gdi.size());
    }
}

struct GpuCountTest : ::testing::Test {
    void SetUp() override {
        os::resetLibrariesForTests();
        g_gpuFake = GpuFakeDriver{};
    }
    void TearDown() override { os::resetLibrariesForTests(); }

    // Runs the escape query with its standard output captured.
    static std::string Query(int32_t* ok, int32_t* count) {
        ::testing::internal::CaptureStdout();
        *ok = QoGpuCountByEscape(count);
        return ::testing::internal::GetCapturedStdout();
    }
};

// The fallback to 1 prints nothing here, although the escape query called directly reports that
// user32.dll could not be loaded.
TEST_F(GpuCountTest, NoDisplayLibrariesGiveOneSilently) {
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(QoGpuHasDriverModel(), 0);
    EXPECT_EQ(QoGetGpuCount(), 1);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

TEST_F(GpuCountTest, EscapeRecordCallAndCountReadBack) {
    GpuRegister(kGpuAll);
    int32_t ok = 0, count = 0;
    EXPECT_EQ(Query(&ok, &count), "");
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(count, 2);

    // The primary device (index 1) is the one opened; enumeration stopped there.
    EXPECT_EQ(g_gpuFake.enumSizes, (std::vector<uint32_t>{424, 424}));
    EXPECT_EQ(g_gpuFake.dcName, "\\\\.\\DISPLAY2");
    EXPECT_EQ(g_gpuFake.openedDc, &g_gpuFakeDc);
    EXPECT_EQ(g_gpuFake.deletedDc, &g_gpuFakeDc);

    const QoGpuEscapeCall& c = g_gpuFake.call;
    EXPECT_EQ(c.adapter, 0x1234u);
    EXPECT_EQ(c.device, 0u);
    EXPECT_EQ(c.type, 0u);
    EXPECT_EQ(c.flags, 0u);
    // 536 is the size of the whole record, the same length as the expected bytes below.
    EXPECT_EQ(c.dataSize, 536u);
    EXPECT_EQ(c.context, 0u);

    // The record byte for byte: all zero but these little-endian words.
    std::vector<uint8_t> want(536, 0);
    // Pairs of byte offset and value. Offset 220, where the reply goes, is not listed because the
    // record was copied before the reply.
    const std::pair<int, uint32_t> words[] = {
        {0, 128},          {4, 0x00010000}, {8, 0x03000003}, {128, 80},  {132, 16},
        {136, 0x00400134}, {148, 64},       {152, 1},        {212, 320}, {216, 320}};
    // Lays each word out low byte first: {4, 0x00010000} sets only byte 6, to 1.
    for (auto [at, v] : words)
        for (int i = 0; i < 4; ++i)
            want[size_t(at + i)] = uint8_t(v >> (8 * i));
    EXPECT_EQ(g_gpuFake.record, want);

    // Both libraries are given back.
    EXPECT_EQ(os::libraryLoadCount("user32.dll"), 0);
    EXPECT_EQ(os::libraryLoadCount("gdi32.dll"), 0);

    EXPECT_EQ(QoGpuHasDriverModel(), 1);
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(QoGetGpuCount(), 2);
    // An answer that is no usable count falls back to 1: 0 is too small, and 0xFFFFFFFF is -1 when
    // read as a signed number.
    g_gpuFake.reply = 0;  // a driver answering 0
    EXPECT_EQ(QoGetGpuCount(), 1);
    g_gpuFake.reply = 0xFFFFFFFF;  // or nonsense
    EXPECT_EQ(QoGetGpuCount(), 1);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

// The steps fail one at a time. Both missing gdi32.dll symbols are reported under a single ERROR
// heading, and a refused escape fails without a message.
TEST_F(GpuCountTest, EachFailurePrintsItsMessageAndGivesOne) {
    const std::string noAdapter = "ERROR: Could Not Get Primary Adapter Handle\n";
    struct Case {
        const char* what;
        unsigned libraries;
        // Changes g_gpuFake after it has been reset; null where the missing symbols alone cause
        // the failure.
        void (*setUp)();
        std::string out;
    } cases[] = {
        {"no user32", 0, nullptr, "ERROR: Could Not Load user32.dll\n"},
        {"no enumerator", kGpuAll & ~kGpuHasEnum, nullptr,
         "ERROR: Could Not Find Required procs in user32.dll\n"},
        {"no gdi32", kGpuHasUser32 | kGpuHasEnum, nullptr, "ERROR: Could Not Load gdi32.dll\n"},
        {"no escape", kGpuAll & ~kGpuHasEscape, nullptr,
         "ERROR: \n\tCould Not Find D3DKMTEscape in gdi32.dll\n"},
        {"no opener", kGpuAll & ~kGpuHasOpen, nullptr,
         "ERROR: \n\tCould Not Find D3DKMTOpenAdapterFromHdc in gdi32.dll\n"},
        {"neither", kGpuAll & ~(kGpuHasEscape | kGpuHasOpen), nullptr,
         "ERROR: \n\tCould Not Find D3DKMTEscape in gdi32.dll\n"
         "\tCould Not Find D3DKMTOpenAdapterFromHdc in gdi32.dll\n"},
        {"no primary device", kGpuAll, [] { g_gpuFake.primaryIndex = -1; }, noAdapter},
        {"no display device", kGpuAll, [] { g_gpuFake.deviceCount = 0; }, noAdapter},
        {"no device context", kGpuAll, [] { g_gpuFake.noDc = true; }, noAdapter},
        {"adapter not opened", kGpuAll, [] { g_gpuFake.openStatus = -1; }, noAdapter},
        {"escape refused", kGpuAll, [] { g_gpuFake.escapeStatus = -1; }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        os::resetLibrariesForTests();
        g_gpuFake = GpuFakeDriver{};
        GpuRegister(c.libraries);
        if (c.setUp)
            c.setUp();
        // Start values the query should not produce: ok has to be cleared, while count has to stay
        // 99 because a failed query leaves it alone.
        int32_t ok = 1, count = 99;
        EXPECT_EQ(Query(&ok, &count), c.out);
        EXPECT_EQ(ok, 0);
        EXPECT_EQ(count, 99);
        // A load count of 0 shows that the early exits give the libraries back as well.
        EXPECT_EQ(os::libraryLoadCount("user32.dll"), 0);
        EXPECT_EQ(os::libraryLoadCount("gdi32.dll"), 0);
        // QoGetGpuCount is held to the same message only where gdi32.dll is registered; with no
        // library at all it is silent, as the first test shows.
        if (c.libraries & kGpuHasGdi32) {
            ::testing::internal::CaptureStdout();
            EXPECT_EQ(QoGetGpuCount(), 1);
            EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.out);
        }
        if (g_gpuFake.openedDc) {  // a context made is always deleted
            EXPECT_EQ(g_gpuFake.deletedDc, g_gpuFake.openedDc);
        }
    }
}

}  // namespace
