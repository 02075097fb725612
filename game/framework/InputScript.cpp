/*
 * Turns the text of an input script into a list of events and plays them into the headless input
 * backend. Parsing checks every word and range first, so playback can use an event's fields as
 * indices without checking again. Playback keeps a cursor into the list and a frame clock; the
 * boot frames and the game frames both go through InputScript_play, which applies the events that
 * are due and then moves the clock on by one. All state is in the file's own variables, without
 * locks, so loading comes before the first frame and the calls are not to overlap.
 */
#include "game/framework/InputScript.h"

#include "davade/pc/qoframe.h"
#include "davade/pc/qoreport.h"
#include "game/flow/LoadPerm.h"
#include "platform/input_headless.h"
#include "platform/os_file.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A script longer than this is refused (it is outside input).
constexpr int64_t kInputScriptMaxBytes = 16 * 1024 * 1024;
// Sizes the pad arrays below; the parser refuses a user outside 0 to 3, which is what keeps their
// indexing in range.
constexpr int32_t kInputScriptUsers = 4;
// An until line's value is at most this far from 0 (metres).
constexpr double kInputScriptFarthest = 1.0e6;
// The longest fixed frame time (the measured one is capped there too).
constexpr double kFrameTimeLongest = 0.1;

// Both bounds are inclusive.
struct InputScriptField {
    const char* name;
    int32_t low, high;
};
// The order must match the pad field enum in the header, because a row's position is stored as the
// event's field: thumbLX is row 3 and kInputScriptThumbLX is 3.
constexpr InputScriptField kInputScriptFields[] = {
    {"buttons", 0, 65535},      {"leftTrigger", 0, 255},    {"rightTrigger", 0, 255},
    {"thumbLX", -32768, 32767}, {"thumbLY", -32768, 32767}, {"thumbRX", -32768, 32767},
    {"thumbRY", -32768, 32767}, {"connected", 0, 1},
};

// Frames never decrease along the list; the parser refuses a line that goes back, and playback
// relies on it by looking at the next event only.
constinit std::vector<InputScriptEvent> InputScript_events;
// Playback: the next event, the frame clock (-1 until it starts) and
// whether the script plays at all (-1 not decided yet).
constinit size_t InputScript_next = 0;
constinit int32_t InputScript_clock = -1;
constinit int32_t InputScript_playing = -1;
// Set by the game thing's first frame: the boot frames stop playing then.
constinit bool InputScript_gameFrames = false;
// The state last built for each user. A pad line changes one field and the whole state is sent
// again, so a held trigger stays held while a later line moves a stick.
constinit plat::input::PadState InputScript_pads[kInputScriptUsers] = {};
constinit bool InputScript_attached[kInputScriptUsers] = {};

// A whole decimal word (with a sign), or with hex the 0x form too.
bool InputScript_number(const std::string& word, bool hex, int64_t* out) {
    // Twenty characters are enough for a sign and the 19 digits of the largest 64-bit value.
    if (word.empty() || word.size() > 20)
        return false;
    // A bare "0x" or a signed "-0x10" is read as decimal, stops at the x and is refused below.
    const bool isHex =
        hex && word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X');
    // strtoll reports a value out of range through errno and does not clear it on success, so an
    // old error has to go first.
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(word.c_str(), &end, isHex ? 16 : 10);
    // The end test refuses trailing characters such as "12a". The first-character test is there
    // because strtoll skips leading white space, and a word can still begin with a form feed,
    // which the line splitter does not treat as a separator.
    if (errno != 0 || !end || *end != '\0' ||
        (!isHex && !(word[0] == '-' || word[0] == '+' || (word[0] >= '0' && word[0] <= '9'))))
        return false;
    *out = v;
    return true;
}

// Parses one line's words into an event; the reason on failure.
bool InputScript_line(const std::vector<std::string>& w, int32_t previousFrame, InputScriptEvent* e,
                      std::string* reason) {
    int64_t frame = 0;
    if (!InputScript_number(w[0], false, &frame) || frame < 0 || frame > INT32_MAX) {
        *reason = "the frame '" + w[0] + "' is not a number from 0";
        return false;
    }
    // An equal frame is accepted, so several lines can share one frame: 10 after 10 passes, 9
    // after 10 does not.
    if (frame < previousFrame) {
        *reason = "frame " + w[0] + " comes after frame " + std::to_string(previousFrame);
        return false;
    }
    *e = InputScriptEvent{int32_t(frame), 0, 0, 0, 0};
    if (w.size() < 2) {
        *reason = "nothing after the frame";
        return false;
    }
    const std::string& what = w[1];
    // The number of words the whole line must have, the frame included; anything beyond it is
    // refused at the end.
    size_t wanted = 0;
    if (what == "key" || what == "mouse") {
        e->kind = what == "key" ? kInputScriptKey : kInputScriptMouse;
        wanted = 4;
        if (w.size() < wanted) {
            *reason = what + " needs a " + (what == "key" ? "code" : "button") + " and down or up";
            return false;
        }
        int64_t index = 0;
        const int64_t low = e->kind == kInputScriptKey ? 1 : 0;
        const int64_t high = e->kind == kInputScriptKey ? 255 : 7;
        if (!InputScript_number(w[2], false, &index) || index < low || index > high) {
            *reason = (e->kind == kInputScriptKey ? "key code '" : "mouse button '") + w[2] +
                      "' is not " + std::to_string(low) + " to " + std::to_string(high);
            return false;
        }
        e->index = int32_t(index);
        if (w[3] != "down" && w[3] != "up") {
            *reason = "unknown word '" + w[3] + "' (down or up)";
            return false;
        }
        e->value = w[3] == "down" ? 1 : 0;
    } else if (what == "pad") {
        e->kind = kInputScriptPad;
        wanted = 5;
        if (w.size() < wanted) {
            *reason = "pad needs a user, a field and a value";
            return false;
        }
        int64_t user = 0;
        if (!InputScript_number(w[2], false, &user) || user < 0 || user >= kInputScriptUsers) {
            *reason = "pad user '" + w[2] + "' is not 0 to 3";
            return false;
        }
        e->index = int32_t(user);
        const InputScriptField* field = nullptr;
        for (const InputScriptField& f : kInputScriptFields)
            if (w[3] == f.name)
                field = &f;
        if (!field) {
            *reason = "unknown pad field '" + w[3] + "'";
            return false;
        }
        // The row's position in the table is the enum value.
        e->field = uint8_t(field - kInputScriptFields);
        int64_t value = 0;
        // Pad values are the one place where hex is taken, which suits button masks: 0x1000 gives
        // 4096. The range test comes before the value is narrowed.
        if (!InputScript_number(w[4], true, &value) || value < field->low || value > field->high) {
            *reason = "pad " + w[3] + " value '" + w[4] + "' is not " + std::to_string(field->low) +
                      " to " + std::to_string(field->high);
            return false;
        }
        e->value = int32_t(value);
    } else if (what == "until") {
        e->kind = kInputScriptUntil;
        wanted = 5;
        if (w.size() < wanted) {
            *reason = "until needs an axis, < or > and a value";
            return false;
        }
        if (w[2] != "x" && w[2] != "y" && w[2] != "z") {
            *reason = "unknown axis '" + w[2] + "' (x, y or z)";
            return false;
        }
        // x, y and z become 0, 1 and 2, the index into the player's position.
        e->field = uint8_t(w[2][0] - 'x');
        if (w[3] != "<" && w[3] != ">") {
            *reason = "unknown test '" + w[3] + "' (< or >)";
            return false;
        }
        e->index = w[3] == ">" ? 1 : 0;
        errno = 0;
        char* end = nullptr;
        const double metres = std::strtod(w[4].c_str(), &end);
        // Written as a negated comparison so that "nan", which strtod accepts, is refused too:
        // every ordered comparison with it is false.
        if (errno != 0 || !end || *end != '\0' || !(std::fabs(metres) <= kInputScriptFarthest)) {
            *reason = "until value '" + w[4] + "' is not a number of metres";
            return false;
        }
        // Rounded to the nearest millimetre: 12.3456 becomes 12346. The limit of 1.0e6 metres
        // gives 1.0e9, which fits 32 bits.
        e->value = int32_t(std::lround(metres * 1000.0));
    } else {
        *reason = "unknown word '" + what + "' (key, mouse, pad or until)";
        return false;
    }
    if (w.size() > wanted) {
        *reason = "unexpected '" + w[wanted] + "' at the end";
        return false;
    }
    return true;
}

// Takes key, mouse and pad events; until lines are dealt with in InputScript_play and must not be
// passed here, since their index and field mean something else.
void InputScript_apply(const InputScriptEvent& e) {
    namespace hl = plat::input::headless;
    if (e.kind == kInputScriptKey) {
        e.value ? hl::keyDown(e.index) : hl::keyUp(e.index);
        return;
    }
    if (e.kind == kInputScriptMouse) {
        hl::mouseButton(e.index, e.value != 0);
        return;
    }
    plat::input::PadState& s = InputScript_pads[e.index];
    bool& attached = InputScript_attached[e.index];
    switch (e.field) {
        case kInputScriptButtons:
            s.buttons = uint16_t(e.value);
            break;
        case kInputScriptLeftTrigger:
            s.leftTrigger = uint8_t(e.value);
            break;
        case kInputScriptRightTrigger:
            s.rightTrigger = uint8_t(e.value);
            break;
        case kInputScriptThumbLX:
            s.thumbLX = int16_t(e.value);
            break;
        case kInputScriptThumbLY:
            s.thumbLY = int16_t(e.value);
            break;
        case kInputScriptThumbRX:
            s.thumbRX = int16_t(e.value);
            break;
        case kInputScriptThumbRY:
            s.thumbRY = int16_t(e.value);
            break;
        default:
            break;
    }
    // Unplugging keeps the stored state, so the next pad line for this user plugs the pad in again
    // with the fields it had before.
    if (e.field == kInputScriptConnected && e.value == 0) {
        if (attached)
            hl::detachPad(uint32_t(e.index));
        attached = false;
        return;
    }
    // When attaching fails the flag stays false, and the user's next pad line tries again.
    if (!attached)
        attached = hl::attachPad(uint32_t(e.index));
    hl::setPadState(uint32_t(e.index), s);
}

}  // namespace

// The old script is dropped before anything is read and the new list is moved in only after the
// last line passed, so a failure leaves no events at all. The cursor goes back to the start, but
// the clock is left as it is.
int32_t InputScript_Parse(const char* name, const char* text, char* error, int32_t capacity) {
    InputScript_events.clear();
    InputScript_next = 0;
    std::vector<InputScriptEvent> events;
    int32_t lineNumber = 0;
    int32_t previousFrame = 0;
    const char* at = text ? text : "";
    while (*at) {
        // Blank and comment lines count too, so that the number in a message is the line's place
        // in the text.
        ++lineNumber;
        const char* end = std::strchr(at, '\n');
        std::string line(at, end ? size_t(end - at) : std::strlen(at));
        at = end ? end + 1 : at + line.size();
        // The cut is made wherever the sign stands, even inside a word: "down#jump" leaves "down".
        if (const size_t hash = line.find('#'); hash != std::string::npos)
            line.resize(hash);
        std::vector<std::string> words;
        size_t i = 0;
        while (i < line.size()) {
            // The carriage return counts as a separator, so files with Windows line ends read the
            // same.
            while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r'))
                ++i;
            const size_t start = i;
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
                ++i;
            if (i > start)
                words.emplace_back(line, start, i - start);
        }
        if (words.empty())
            continue;
        InputScriptEvent e{};
        std::string reason;
        if (!InputScript_line(words, previousFrame, &e, &reason)) {
            if (error && capacity > 0)
                std::snprintf(error, size_t(capacity), "%s:%d: %s", name ? name : "", lineNumber,
                              reason.c_str());
            return -1;
        }
        previousFrame = e.frame;
        events.push_back(e);
    }
    InputScript_events = std::move(events);
    return int32_t(InputScript_events.size());
}

// The pointer is into the list and holds only until the next parse or reset.
const InputScriptEvent* InputScript_Event(int32_t index) {
    return index >= 0 && size_t(index) < InputScript_events.size() ? &InputScript_events[index]
                                                                   : nullptr;
}

int32_t InputScript_LoadFromEnvironment() {
    const char* path = std::getenv("QO_INPUT_SCRIPT");
    if (!path || !*path)
        return 1;
    // An empty buffer means no failure so far; each later step runs only while it is still empty.
    char error[512] = {};
    const int fd = plat::os::fileOpen(path, plat::os::kFileRead);
    const int64_t length = fd >= 0 ? plat::os::fileLength(fd) : -1;
    std::string text;
    if (length >= 0 && length <= kInputScriptMaxBytes) {
        text.resize(size_t(length));
        if (plat::os::fileRead(fd, text.data(), text.size()) != length)
            std::snprintf(error, sizeof error, "%s: cannot be read", path);
    } else {
        std::snprintf(error, sizeof error, "%s: %s", path,
                      fd < 0 ? "cannot be opened" : "cannot be read (too long?)");
    }
    if (fd >= 0)
        plat::os::fileClose(fd);
    // The parser takes a zero-terminated string and would stop at such a byte, dropping the rest
    // of the script without a word.
    if (!error[0] && text.find('\0') != std::string::npos)
        std::snprintf(error, sizeof error, "%s: holds a zero byte", path);
    // A script without events gives 0, which counts as success.
    if (!error[0] && InputScript_Parse(path, text.c_str(), error, sizeof error) >= 0)
        return 1;
    std::fprintf(stderr, "%s\n", error);
    return 0;
}

int32_t InputScript_FrameTimeFromEnvironment() {
    const char* value = std::getenv("QO_FRAME_TIME");
    if (!value || !*value)
        return 1;
    errno = 0;
    char* end = nullptr;
    const double seconds = std::strtod(value, &end);
    // The negated range refuses "nan" as well as 0 and anything above the longest time.
    if (errno != 0 || !end || *end != '\0' || !(seconds > 0.0 && seconds <= kFrameTimeLongest)) {
        std::fprintf(stderr, "QO_FRAME_TIME: '%s' is not a number of seconds above 0, at most %g\n",
                     value, kFrameTimeLongest);
        return 0;
    }
    QoFixedFrameTime = float(seconds);
    return 1;
}

// Whether the until line holds for the player's position (null: never).
bool InputScript_reached(const InputScriptEvent& e, const float* player) {
    if (!player)
        return false;
    // The position is not rounded and the test is strict: with "> 12.5" the value is 12500, so
    // standing at exactly 12.5 does not pass, while 12.6 does.
    const double at = double(player[e.field]) * 1000.0;
    return e.index ? at > double(e.value) : at < double(e.value);
}

namespace {
void InputScript_play(bool levelPlays, const float* player);
}  // namespace

void InputScript_BootFrame(bool pageWaits) {
    if (InputScript_gameFrames)
        return;
    // With no events the clock is left unstarted.
    if (pageWaits && InputScript_clock < 0 && !InputScript_events.empty())
        InputScript_clock = 0;
    // No position is passed during the boot, so an until line that comes due here holds the script
    // until a game frame brings one.
    if (InputScript_clock >= 0)
        InputScript_play(false, nullptr);
}

void InputScript_Frame(bool levelPlays, const float* player) {
    InputScript_gameFrames = true;
    InputScript_play(levelPlays, player);
}

namespace {
void InputScript_play(bool levelPlays, const float* player) {
    if (InputScript_events.empty() || InputScript_next >= InputScript_events.size())
        return;
    // Decided once, at the first call with events left to play, so the warning comes at most once.
    if (InputScript_playing < 0) {
        InputScript_playing = std::strcmp(plat::input::inputBackendName(), "headless") == 0;
        if (!InputScript_playing)
            QO_WARNING("QO_INPUT_SCRIPT plays with the headless input backend only");
    }
    if (!InputScript_playing)
        return;
    // Reached with a clock the boot frames did not start. When the game boots with a joined
    // player, frame 0 waits for the level to play; otherwise it is this frame.
    if (InputScript_clock < 0) {
        if (Boot_JoinedPlayer && !levelPlays)
            return;
        InputScript_clock = 0;
    }
    // Plays all that is due in one call: with lines at frames 0, 0 and 5 the first call plays two,
    // and the third line plays on the sixth call.
    while (InputScript_next < InputScript_events.size() &&
           InputScript_events[InputScript_next].frame <= InputScript_clock) {
        const InputScriptEvent& e = InputScript_events[InputScript_next];
        if (e.kind == kInputScriptUntil) {
            // Returning before the clock moves on holds back the later lines as well. If an until
            // at frame 100 is met 40 calls late, a line at frame 130 still plays 30 calls after
            // that.
            if (!InputScript_reached(e, player))
                return;  // the clock stands
            ++InputScript_next;
            continue;
        }
        InputScript_apply(e);
        ++InputScript_next;
    }
    // Stopping at the largest value avoids signed overflow, and a line at that frame can still
    // come due.
    if (InputScript_clock < INT32_MAX)
        ++InputScript_clock;
}
}  // namespace

// Clears this module's own record only: no call goes to the input backend, and QoFixedFrameTime
// keeps its value.
void InputScriptResetForTests() {
    InputScript_events.clear();
    InputScript_next = 0;
    InputScript_clock = -1;
    InputScript_playing = -1;
    InputScript_gameFrames = false;
    for (int32_t i = 0; i < kInputScriptUsers; ++i) {
        InputScript_pads[i] = plat::input::PadState{};
        InputScript_attached[i] = false;
    }
}
