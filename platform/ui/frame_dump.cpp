// Frames of the frame slot written as PNG files for a developer watching
// what the game draws, whichever backend shows them.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "platform/gfx/image_codec.h"
#include "platform/ui.h"
#include "platform/ui/window_backend.h"

namespace plat::ui::detail {
namespace {

constexpr uint64_t kFrameDumpMaxEvery = 1000000;

// The settings are read from the environment at the first frame and then hold until
// frameDumpResetForTests clears them. The lock also covers encoding and writing, so frames go to
// disk one at a time.
struct FrameDumpState {
    std::mutex lock;
    bool configured = false;
    std::string folder;  // empty: no dumping
    uint64_t every = 1;
    bool stopped = false;
};

FrameDumpState& frameDumpState() {
    static FrameDumpState s;
    return s;
}

// "<folder>[:<every n>]": a last part of digits after a colon is the step.
void frameDumpConfigure(FrameDumpState& s) {
    s.configured = true;
    const char* value = std::getenv("QO_DUMP_FRAMES");
    if (!value || !*value)
        return;
    std::string text = value;
    size_t colon = text.rfind(':');
    if (colon != std::string::npos && colon + 1 < text.size() &&
        text.find_first_not_of("0123456789", colon + 1) == std::string::npos) {
        // Seven digits cannot overflow strtoull. A longer run takes the cap instead of its parsed
        // value: "out:12345678" gives 1000000. "out:0" is raised to 1, since dumpFrame divides by
        // the step.
        std::string digits = text.substr(colon + 1, 7);  // the cap has seven digits
        uint64_t every = std::strtoull(digits.c_str(), nullptr, 10);
        if (text.size() - colon - 1 > 7)
            every = kFrameDumpMaxEvery;
        s.every = std::min(std::max<uint64_t>(every, 1), kFrameDumpMaxEvery);
        text.resize(colon);
    }
    s.folder = text;
}

bool frameDumpWrite(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    // Buffered data may reach the disk only in fclose, so its result counts too. The file is
    // closed even after a short write.
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && ok;
}

}  // namespace

void dumpFrame(const void* bgra, int width, int height, int pitch, uint64_t number) {
    FrameDumpState& s = frameDumpState();
    std::lock_guard<std::mutex> guard(s.lock);
    if (!s.configured)
        frameDumpConfigure(s);
    // Frame numbers start at 1, so a step of 10 writes frames 1, 11 and 21.
    if (s.folder.empty() || s.stopped || (number - 1) % s.every != 0)
        return;
    // Room for the largest number: 7 characters, 20 digits, 4 characters and the terminating zero
    // make 32.
    char name[32];
    std::snprintf(name, sizeof(name), "/frame_%06llu.png", static_cast<unsigned long long>(number));
    std::string path = s.folder + name;
    std::vector<uint8_t> png;
    // mkdir creates only the last folder of the path, so a missing parent counts as a failure.
    bool made = (::mkdir(s.folder.c_str(), 0777) == 0 || errno == EEXIST);
    if (made &&
        gfx::encodePng(static_cast<const uint8_t*>(bgra), uint32_t(width), uint32_t(height),
                       size_t(pitch), false, true, &png) &&
        frameDumpWrite(path, png))
        return;
    // One failure ends the dumps until a reset, so the message appears once and not for every
    // frame.
    s.stopped = true;
    std::string text = "Frame dumps stop: " + path + " cannot be written.\n";
    debugOutput(text.c_str());
}

void frameDumpResetForTests() {
    FrameDumpState& s = frameDumpState();
    std::lock_guard<std::mutex> guard(s.lock);
    s.configured = false;
    s.folder.clear();
    s.every = 1;
    s.stopped = false;
}

}  // namespace plat::ui::detail
