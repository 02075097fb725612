// Where test and benchmark programs find the source tree at run time.
//
// No absolute path is compiled into a program, so that one compiler cache
// serves every checkout of the same commit. The source root is taken from
// $QO_SOURCE_ROOT (CTest sets it), else from the file "qo_source_root.txt"
// that the build writes beside the programs. Test programs are compiled with
// QO_TEST_FIXTURES_DIR, their fixture folder relative to the root, and get
// QO_TEST_FIXTURES as its absolute path; a missing folder fails the test that
// asks for it, naming the folder.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>

namespace qo_test {

// The folder of the running program, with a trailing slash; empty when unknown.
inline const std::string& ProgramDir() {
    static const std::string dir = [] {
        char exe[4096];
        const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
        if (n <= 0) {
            return std::string();
        }
        std::string path(exe, static_cast<size_t>(n));
        path.resize(path.rfind('/') + 1);
        return path;
    }();
    return dir;
}

inline std::string ReadSourceRoot() {
    if (const char* env = std::getenv("QO_SOURCE_ROOT"); env != nullptr && env[0] != '\0') {
        return env;
    }
    std::string root;
    if (FILE* f = std::fopen((ProgramDir() + "qo_source_root.txt").c_str(), "rb")) {
        char line[4096];
        if (std::fgets(line, sizeof line, f) != nullptr) {
            root = line;
            while (!root.empty() && (root.back() == '\n' || root.back() == '\r')) {
                root.pop_back();
            }
        }
        std::fclose(f);
    }
    return root;
}

// The source root, without a trailing slash; empty when it cannot be found.
inline const char* SourceRoot() {
    static const std::string root = ReadSourceRoot();
    return root.c_str();
}

inline bool IsFolder(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace qo_test

#define QO_SOURCE_ROOT (::qo_test::SourceRoot())

#ifdef QO_TEST_FIXTURES_DIR
#include <gtest/gtest.h>

namespace qo_test {

// The test program's fixture folder. A missing folder is a failure of the
// calling test (the path is still returned, so the test's own reads fail too).
inline const char* FixturesDir() {
    static const std::string dir = std::string(SourceRoot()) + "/" + QO_TEST_FIXTURES_DIR;
    if (!IsFolder(dir)) {
        ADD_FAILURE() << "test fixture folder missing: \"" << dir
                      << "\" (set QO_SOURCE_ROOT to the source tree)";
    }
    return dir.c_str();
}

}  // namespace qo_test

#define QO_TEST_FIXTURES (::qo_test::FixturesDir())
#endif
