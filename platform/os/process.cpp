/*
 * Finds the running executable's path and ends the process after running registered flush hooks in
 * slot order.
 */
#include "platform/os.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <iostream>

namespace plat::os {
namespace {
constexpr int kMaxFlushHooks = 16;
std::atomic<void (*)()> g_flushHooks[kMaxFlushHooks];
std::atomic<int> g_flushHookCount{0};
}  // namespace

std::string modulePath() {
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return std::string();
    // readlink writes no terminator, so the length must come from n.
    return std::string(buf, size_t(n));
}

bool addExitFlushHook(void (*hook)()) {
    if (!hook)
        return false;
    // fetch_add gives concurrent callers different slots.
    int slot = g_flushHookCount.fetch_add(1);
    if (slot >= kMaxFlushHooks) {
        g_flushHookCount.fetch_sub(1);
        return false;
    }
    g_flushHooks[slot].store(hook);
    return true;
}

void exitProcess(int code) {
    int n = g_flushHookCount.load();
    if (n > kMaxFlushHooks)
        n = kMaxFlushHooks;
    for (int i = 0; i < n; ++i) {
        // A slot may be counted before its hook is stored.
        if (auto hook = g_flushHooks[i].load())
            hook();
    }
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    // _exit skips atexit handlers and static destructors, hence the flushes above.
    _exit(code);
}

}  // namespace plat::os
