// A scratch folder that becomes the host device's root, with a small tree of
// mixed-case names, for the file layer tests.
#pragma once

#include "davade/qofile/qofile.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

struct FileLayerTest : ::testing::Test {
    std::string root;  // ends with '/'

    void SetUp() override {
        QoFileResetForTests();
        removeRoot();  // a test that sets up again per case
        char tmpl[] = "/tmp/qofileXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root = std::string(tmpl) + "/";
        QoFileInitEx(nullptr, nullptr, 0, 0, 0);
        ASSERT_LT(root.size(), sizeof g_qoHostDevice.root);
        std::strcpy(g_qoHostDevice.root, root.c_str());
    }

    void TearDown() override {
        QoFileResetForTests();
        removeRoot();
    }
    void removeRoot() {
        if (!root.empty())
            std::system(("rm -rf '" + root + "'").c_str());
        root.clear();
    }

    void mk(const std::string& rel) { ASSERT_EQ(mkdir((root + rel).c_str(), 0755), 0); }
    void put(const std::string& rel, const std::string& text) {
        std::ofstream(root + rel, std::ios::binary) << text;
    }
    std::string disk(const std::string& rel) {
        std::ifstream in(root + rel, std::ios::binary);
        if (!in)
            return "<missing>";
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    bool onDisk(const std::string& rel) {
        struct stat st;
        return stat((root + rel).c_str(), &st) == 0;
    }
    // The whole file through the file layer, or "<missing>".
    std::string slurp(const char* name) {
        int32_t h = QoFileOpen(name, kQoFileModeRead);
        if (!h)
            return "<missing>";
        std::string out;
        char buf[7];  // small on purpose: several reads per file
        for (int32_t n; (n = QoFileRead(h, buf, sizeof buf)) > 0;)
            out.append(buf, size_t(n));
        QoFileClose(h);
        return out;
    }
};
