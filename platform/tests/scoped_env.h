// Test helpers: environment variables set for one test and put back after it,
// and a scratch folder removed after it.
#pragma once

#include <stdlib.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Each set() first notes the variable's earlier value, and the destructor writes the notes back.
class ScopedEnv {
public:
    ScopedEnv() = default;
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;
    ~ScopedEnv() {
        // Undone newest first, so a variable set twice ends as it began: with A=1 set to 2 and
        // then 3, the list holds 1, 2, and the undo writes 2, then 1.
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second)
                setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                unsetenv(it->first.c_str());
        }
    }

    // Null value: unset.
    void set(const char* name, const char* value) {
        const char* old = std::getenv(name);
        // Copied before setenv, which may invalidate the pointer from getenv. nullopt marks a
        // variable that was unset, as distinct from empty.
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

class ScratchFolder {
public:
    ScratchFolder() {
        // A writable array, because mkdtemp fills in the X's in place. On failure path_ stays
        // empty and the destructor removes nothing.
        char tmpl[] = "/tmp/qoplatXXXXXX";
        if (mkdtemp(tmpl))
            path_ = tmpl;
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    ~ScratchFolder() {
        if (!path_.empty())
            std::system(("chmod -R u+rwx '" + path_ + "' && rm -rf '" + path_ + "'").c_str());
    }
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& rel) const { return path_ + "/" + rel; }

private:
    std::string path_;
};
