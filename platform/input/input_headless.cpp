// The headless input backend: controllers exist only as records that tests
// attach, fill and remove; the layout is a settable value.
#include "platform/input/input_events.h"
#include "platform/input/input_internal.h"

#include <cstring>

namespace plat::input {
namespace {

using detail::Controller;
using detail::InputModule;

// The injection functions below write straight into the Controller records, so this backend has
// nothing to find or fetch: refresh() and poll() are empty, and the reads copy what the record
// holds. The copies are not held to any range here; that is left to the caller.
class HeadlessInputBackend final : public detail::InputBackend {
public:
    const char* name() const override { return "headless"; }
    void refresh(InputModule&) override {}
    void poll() override {}
    void readJoystick(Controller& c, JoystickState* out) override { *out = c.joystick; }
    void readPad(Controller& c, PadState* out) override { *out = c.pad; }
    void setMotors(Controller&) override {}
    void release(Controller&) override {}
    uint32_t keyboardLayoutId(const InputModule& m) override { return m.headlessLayout; }
    void setRelativeMouse(bool) override {}
};

// Runs `op` under the module's lock when the backend is headless; else false.
template <typename Op>
bool inputHeadlessDo(Op op) {
    // startInput() must run before the guard is taken, since it is to be called without the
    // module's lock. It also comes first because the name() call below needs a backend.
    detail::startInput();
    InputModule& m = detail::inputModule();
    std::lock_guard<std::mutex> guard(m.lock);
    if (std::strcmp(m.backend->name(), "headless") != 0)
        return false;
    return op(m);
}

// Pads are skipped through padUser, because their number stays 0. Given numbers start at 1, so 0
// finds nothing. The pointer is owned by m.controllers and is to be used only while the lock is
// held.
Controller* inputHeadlessJoystick(InputModule& m, int number) {
    for (const auto& c : m.controllers) {
        if (c->attached && c->padUser < 0 && c->number == number)
            return c.get();
    }
    return nullptr;
}

// Removes a controller: devices made on it see it go.
bool inputHeadlessRemove(InputModule& m, Controller* c) {
    if (!c)
        return false;
    // The flag is set before the erase because dropping the list's reference may destroy the
    // record. Devices that share it keep it alive and read attached as false.
    c->attached = false;
    std::erase_if(m.controllers, [c](const auto& p) { return p.get() == c; });
    return true;
}

}  // namespace

namespace detail {
std::unique_ptr<InputBackend> makeHeadlessInputBackend() {
    return std::make_unique<HeadlessInputBackend>();
}
}  // namespace detail

namespace headless {

bool setKeyboardAttached(bool attached) {
    return inputHeadlessDo([attached](InputModule& m) {
        m.keyboardAttached = attached;
        return true;
    });
}

bool setMouseAttached(bool attached) {
    return inputHeadlessDo([attached](InputModule& m) {
        m.mouseAttached = attached;
        return true;
    });
}

bool attachPad(uint32_t user, const PadCaps& caps) {
    return inputHeadlessDo([&](InputModule& m) {
        // The range is tested first, so padOfUser() sees only valid users. A user who already has
        // a pad is refused, not given a second one.
        if (user >= kPadUsers || detail::padOfUser(m, user))
            return false;
        // newController() has already put the record in m.controllers with padUser -1, which marks
        // an enumerated controller. The lock held by inputHeadlessDo() keeps other threads from
        // seeing it before padUser is set.
        auto c = detail::newController(m, "", 0, 0, 0, 0, 0);
        c->padUser = int(user);
        c->caps = caps;
        return true;
    });
}

bool setPadState(uint32_t user, const PadState& state) {
    return inputHeadlessDo([&](InputModule& m) {
        Controller* c = user < kPadUsers ? detail::padOfUser(m, user) : nullptr;
        if (!c)
            return false;
        c->pad = state;
        return true;
    });
}

bool detachPad(uint32_t user) {
    return inputHeadlessDo([user](InputModule& m) {
        return inputHeadlessRemove(m, user < kPadUsers ? detail::padOfUser(m, user) : nullptr);
    });
}

int attachJoystick(const char* name, uint16_t vendor, uint16_t product, int axes, int buttons,
                   int hats) {
    // Stays 0 when the backend is not headless, as the lambda then never runs. Numbers are not
    // reused: after joystick 1 is detached, the next one attached is 2.
    int number = 0;
    inputHeadlessDo([&](InputModule& m) {
        auto c = detail::newController(m, name, vendor, product, axes, buttons, hats);
        c->number = number = m.nextJoystickNumber++;
        // A zeroed hat would read as pointing up, since directions count from 0 at the top, so a
        // new joystick's hats are centred.
        for (int32_t& h : c->joystick.hats)
            h = kHatCentred;
        return true;
    });
    return number;
}

bool setJoystickState(int joystick, const JoystickState& state) {
    return inputHeadlessDo([&](InputModule& m) {
        Controller* c = inputHeadlessJoystick(m, joystick);
        if (!c)
            return false;
        // Replaces the whole state, hats included: a caller that leaves a hat at 0 reports it as
        // pushed up, not centred.
        c->joystick = state;
        return true;
    });
}

bool detachJoystick(int joystick) {
    return inputHeadlessDo([joystick](InputModule& m) {
        return inputHeadlessRemove(m, inputHeadlessJoystick(m, joystick));
    });
}

bool keyDown(int keyCode) {
    if (keyCode < 1 || keyCode > 255)
        return false;
    // Keys and mouse input bypass inputHeadlessDo(), so they are injected whichever backend runs.
    // True says only that the code was in range.
    detail::noteKey(keyCode, true);
    return true;
}

bool keyUp(int keyCode) {
    if (keyCode < 1 || keyCode > 255)
        return false;
    detail::noteKey(keyCode, false);
    return true;
}

void mouseMove(int dx, int dy) { detail::noteMouseMotion(dx, dy); }

void mouseWheel(int notches) { detail::noteMouseWheel(notches); }

bool mouseButton(int button, bool down) {
    if (button < 0 || button > 7)
        return false;
    detail::noteMouseButton(button, down);
    return true;
}

bool setKeyboardLayout(uint32_t layoutId) {
    return inputHeadlessDo([layoutId](InputModule& m) {
        m.headlessLayout = layoutId;
        return true;
    });
}

// Returns a copy made under the lock, so the caller can walk it while input goes on. It neither
// starts the module nor checks which backend runs.
std::vector<MotorCall> motorCalls() {
    InputModule& m = detail::inputModule();
    std::lock_guard<std::mutex> guard(m.lock);
    return m.motorCalls;
}

// Reads the mode noted in the module, since this backend's setRelativeMouse() does nothing that
// could be asked.
bool relativeMouse() {
    InputModule& m = detail::inputModule();
    std::lock_guard<std::mutex> guard(m.lock);
    return m.relativeApplied;
}

}  // namespace headless
}  // namespace plat::input
