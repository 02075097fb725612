// Shared by the save tests: a scratch per-user folder, its "SavedGames"
// folder's files, a 64-byte save buffer, the test clock on, and the save
// service and storage reset around each test.
#pragma once

#include "davade/pc/pcsettings.h"
#include "davade/pc/qoappnames.h"
#include "davade/qofile/qosavegame.h"
#include "dovidaz/GUI/SaveService.h"
#include "platform/os.h"
#include "platform/tests/scoped_env.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// SetUp and TearDown both go through the virtual ResetAll, so a derived fixture that overrides it
// should call this version too, or the storage registered by one test stays for the next.
struct SaveFolderTest : ::testing::Test {
    using Bytes = std::vector<uint8_t>;

    ScratchFolder scratch;
    ScopedEnv env;
    std::string saves;
    Bytes buffer = Bytes(64);

    void SetUp() override {
        plat::os::setTestClock(true, 1);
        env.set("QO_USER_ROOT", scratch.path().c_str());
        ResetAll();
        saves = scratch / "Documents/Orbisk/GameTitle/SavedGames/";
        // The pattern wraps at 256: byte 0 is 5, byte 1 is 18 and byte 20 is 265 - 256 = 9. As 13
        // is odd, the 64 bytes all differ.
        for (size_t i = 0; i < buffer.size(); ++i)
            buffer[i] = uint8_t(i * 13 + 5);
    }
    void TearDown() override {
        ResetAll();
        plat::os::setTestClock(false);
    }
    virtual void ResetAll() {
        SaveServiceResetForTests();
        QoSaveResetForTests();
        QoAppNamesResetForTests();
        PCSettingsResetForTests();
    }
    // Passes the address of the buffer's bytes, so a test must not resize the buffer afterwards.
    void Register(int32_t autosave = 1) {
        ASSERT_EQ(SaveGame_RegisterStorage(6, nullptr, buffer.data(), uint32_t(buffer.size()),
                                           autosave, nullptr),
                  1);
    }
    // A missing file gives an empty vector, the same as an empty file.
    Bytes Read(const std::string& name) const {
        std::ifstream in(saves + name, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    // Replaces the whole file. The stream creates no folders, so the save folder must exist
    // already.
    void Put(const std::string& name, const Bytes& bytes) const {
        std::ofstream(saves + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
};
