// Inside the input module: the module's state, the record of an attached game
// controller and what a backend provides. Only platform/input/ includes this.
#pragma once

#include "platform/input.h"
#include "platform/input_headless.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace plat::input::detail {

// One attached game controller: a pad (padUser 0 to 3) or a controller that
// is enumerated (padUser -1), never both. Devices made on it share it, so
// they see it go.
struct Controller {
    com::Guid instance{};
    com::Guid product{};
    std::string name;  // at most 63 bytes
    int axes = 0;      // 0 to 32
    int buttons = 0;   // 0 to 128
    int hats = 0;      // 0 to 4
    int padUser = -1;
    PadCaps caps;
    bool attached = true;
    int motorLow = 0;
    int motorHigh = 0;
    // Headless: the number attachJoystick answered and what it reports.
    int number = 0;
    JoystickState joystick{};
    PadState pad{};
    // SDL: the joystick or game controller and its instance id.
    void* native = nullptr;
    int32_t nativeId = -1;
};

struct InputModule;

class InputBackend {
public:
    virtual ~InputBackend() = default;
    virtual const char* name() const = 0;
    // Brings m.controllers up to date: controllers that went are released,
    // marked detached and dropped; new ones are added with newController().
    virtual void refresh(InputModule& m) = 0;
    // Fetches the newest state of every controller.
    virtual void poll() = 0;
    // The controller's state in its own range; the caller clamps and clears.
    virtual void readJoystick(Controller& c, JoystickState* out) = 0;
    virtual void readPad(Controller& c, PadState* out) = 0;
    // Applies c.motorLow and c.motorHigh.
    virtual void setMotors(Controller& c) = 0;
    virtual void release(Controller& c) = 0;
    virtual uint32_t keyboardLayoutId(const InputModule& m) = 0;
    virtual void setRelativeMouse(bool on) = 0;
};

std::unique_ptr<InputBackend> makeHeadlessInputBackend();
// Null when SDL's game controllers cannot start.
std::unique_ptr<InputBackend> makeSdlInputBackend();

struct InputModule {
    std::mutex lock;
    // Fed by the window's events and the headless injection.
    uint8_t keys[256] = {};
    uint32_t mouseX = 0;
    uint32_t mouseY = 0;
    uint32_t mouseWheel = 0;
    uint8_t mouseButtons[8] = {};
    bool keyboardAttached = true;
    bool mouseAttached = true;

    std::unique_ptr<InputBackend> backend;
    std::string forcedBackend;
    // Devices made before the last reset read as removed.
    uint32_t generation = 1;
    std::vector<std::shared_ptr<Controller>> controllers;
    uint32_t nextInstance = 1;
    int nextJoystickNumber = 1;
    uint32_t headlessLayout = 0x04090409;
    std::vector<headless::MotorCall> motorCalls;
    // Mouse devices that want relative mode, and the mode applied.
    int relativeWanted = 0;
    bool relativeApplied = false;
};

InputModule& inputModule();

// Starts the backend when none runs; call without the module's lock.
void startInput();

// A new attached controller with the next instance, added to m.controllers.
// The name is cut to 63 bytes at a character boundary and the counts are
// held to the record's.
std::shared_ptr<Controller> newController(InputModule& m, const char* name, uint16_t vendor,
                                          uint16_t product, int axes, int buttons, int hats);

// The attached pad of a user, or null.
Controller* padOfUser(InputModule& m, uint32_t user);

}  // namespace plat::input::detail
