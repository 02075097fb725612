// Test helpers for the settings, the registry and the locale: a scratch folder
// removed after the test, environment variables put back after it, and the
// registry store kept in the scratch folder.
#pragma once

#include "platform/reg.h"
#include "platform/tests/scoped_env.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

class PcScratch {
public:
    PcScratch() : path_(folder_.path().empty() ? std::string() : folder_.path() + "/") {
        env_.set("QO_REGISTRY_FILE", (path_ + "registry.ini").c_str());
        plat::reg::resetForTests();
    }
    PcScratch(const PcScratch&) = delete;
    PcScratch& operator=(const PcScratch&) = delete;
    ~PcScratch() { plat::reg::resetForTests(); }

    // The folder, ending with '/'.
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + name; }

    // The user's language and nation, as the locale gives them.
    void Locale(const char* locale) {
        env_.set("LC_ALL", locale);
        env_.set("LC_MESSAGES", nullptr);
        env_.set("LANG", nullptr);
    }

    void Put(const std::string& name, const std::string& text) const {
        std::ofstream(path_ + name, std::ios::binary) << text;
    }
    // The file's bytes, or "<missing>".
    std::string Read(const std::string& name) const {
        std::ifstream in(path_ + name, std::ios::binary);
        if (!in)
            return "<missing>";
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // The registry store emptied.
    void ClearRegistry() const {
        std::remove((path_ + "registry.ini").c_str());
        plat::reg::resetForTests();
    }

    // A 4-byte registry value under SOFTWARE\<key>, the key made first.
    static void PutValue(plat::reg::Root root, const char* key, const char* name,
                         uint32_t value) {
        const std::string path = std::string("SOFTWARE\\") + key;
        if (root == plat::reg::Root::LocalMachine) {
            WriteMachineValue(path, name, value);
        } else {
            plat::reg::createKey(root, path.c_str());
            WriteUserValue(path, name, value);
        }
    }
    // The value, or -1 when it cannot be read.
    static int64_t GetValue(plat::reg::Root root, const char* key, const char* name) {
        const std::string path = std::string("SOFTWARE\\") + key;
        plat::reg::Key k = nullptr;
        if (!plat::reg::open(root, path.c_str(), plat::reg::kAccessQuery, &k))
            return -1;
        uint32_t v = 0;
        const bool ok = plat::reg::query(k, name, &v);
        plat::reg::close(k);
        return ok ? int64_t(v) : -1;
    }

private:
    static void WriteUserValue(const std::string& path, const char* name, uint32_t value) {
        plat::reg::Key k = nullptr;
        if (plat::reg::open(plat::reg::Root::CurrentUser, path.c_str(), plat::reg::kAccessSet, &k)) {
            plat::reg::set(k, name, value);
            plat::reg::close(k);
        }
    }
    // The machine's keys refuse writes: the value goes straight into the store
    // file, one section per call.
    static void WriteMachineValue(const std::string& path, const char* name, uint32_t value) {
        const std::string file = std::getenv("QO_REGISTRY_FILE");
        char line[64];
        std::snprintf(line, sizeof line, "%s=dword:%08x\n", name, value);
        std::ofstream(file, std::ios::app) << "[HKLM\\" << path << "]\n" << line;
        plat::reg::resetForTests();
    }

    ScratchFolder folder_;
    ScopedEnv env_;  // put back before the folder goes
    std::string path_;
};
