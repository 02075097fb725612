// Processor affinity in logical masks: bit i is the i-th processor of the set
// the process was allowed when it first asked, so "processor 0" is always a
// processor the process may use, whatever the machine's numbering.
#include "platform/os.h"

#include <dirent.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <vector>

namespace plat::os {
namespace {

struct AllowedSet {
    std::vector<int> cpus;  // machine numbers, ascending, at most 64
    AllowedSet() {
        cpu_set_t set;
        CPU_ZERO(&set);
        if (sched_getaffinity(0, sizeof set, &set) == 0) {
            for (int c = 0; c < CPU_SETSIZE && cpus.size() < 64; ++c)
                if (CPU_ISSET(c, &set))
                    cpus.push_back(c);
        }
        if (cpus.empty())
            cpus.push_back(0);
    }
};

const AllowedSet& allowed() {
    static const AllowedSet s;
    return s;
}

uint64_t fullMask() {
    size_t n = allowed().cpus.size();
    return n >= 64 ? ~0ull : ((1ull << n) - 1);
}

// Read the allowed set when the program loads, before anything narrows it.
const bool g_allowedRead = (allowed(), true);

std::atomic<uint64_t> g_processMask{0};  // 0: not set yet, meaning all allowed

bool toCpuSet(uint64_t mask, cpu_set_t* set) {
    CPU_ZERO(set);
    const auto& cpus = allowed().cpus;
    bool any = false;
    for (size_t i = 0; i < cpus.size(); ++i) {
        if (mask & (1ull << i)) {
            CPU_SET(cpus[i], set);
            any = true;
        }
    }
    return any;
}

uint64_t fromCpuSet(const cpu_set_t& set) {
    const auto& cpus = allowed().cpus;
    uint64_t mask = 0;
    for (size_t i = 0; i < cpus.size(); ++i)
        if (CPU_ISSET(cpus[i], &set))
            mask |= 1ull << i;
    return mask;
}

}  // namespace

uint64_t allowedProcessorsMask() { return fullMask(); }

uint64_t getProcessAffinity() {
    uint64_t m = g_processMask.load();
    return m ? m : fullMask();
}

bool setProcessAffinity(uint64_t mask) {
    cpu_set_t set;
    if (!toCpuSet(mask & fullMask(), &set))
        return false;
    // The calling thread first: its result decides success.
    if (sched_setaffinity(0, sizeof set, &set) != 0)
        return false;
    pid_t self = pid_t(syscall(SYS_gettid));
    if (DIR* d = opendir("/proc/self/task")) {
        while (dirent* e = readdir(d)) {
            pid_t tid = pid_t(std::atoi(e->d_name));
            if (tid > 0 && tid != self)
                sched_setaffinity(tid, sizeof set, &set);  // a thread may just have ended
        }
        closedir(d);
    }
    g_processMask.store(mask & fullMask());
    return true;
}

uint64_t getThreadAffinity() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0)
        return 0;
    return fromCpuSet(set);
}

uint64_t setThreadAffinity(uint64_t mask) {
    uint64_t previous = getThreadAffinity();
    cpu_set_t set;
    if (!toCpuSet(mask & fullMask(), &set))
        return 0;
    if (sched_setaffinity(0, sizeof set, &set) != 0)
        return 0;
    return previous;
}

}  // namespace plat::os
