// The SDL input backend: joysticks that SDL knows as game controllers are the
// pads of the first free users, the others are enumerated game controllers.
// SDL is called on the main thread only.
#include "platform/input/input_internal.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace plat::input {
namespace {

using detail::Controller;
using detail::InputModule;

// SDL's rumble stops by itself after the time given; a running motor is
// given this much again whenever it is set or its pad is read.
constexpr uint32_t kInputSdlRumbleMs = 1000;

// Turns SDL's direction bits into hundredths of a degree, clockwise from up: right is 9000, and
// right with down is 13500. The centred position, and any combination that is not one of the eight
// directions, gives kHatCentred.
int32_t inputSdlHat(Uint8 hat) {
    switch (hat) {
        case SDL_HAT_UP:
            return 0;
        case SDL_HAT_RIGHTUP:
            return 4500;
        case SDL_HAT_RIGHT:
            return 9000;
        case SDL_HAT_RIGHTDOWN:
            return 13500;
        case SDL_HAT_DOWN:
            return 18000;
        case SDL_HAT_LEFTDOWN:
            return 22500;
        case SDL_HAT_LEFT:
            return 27000;
        case SDL_HAT_LEFTUP:
            return 31500;
        default:
            return kHatCentred;
    }
}

// SDL's y axes grow downwards, the pad's upwards.
int16_t inputSdlNegated(Sint16 v) { return int16_t(std::min(-int32_t(v), 32767)); }

// Scales 0 to 32767 down to 0 to 255, rounding down: 16384 gives 127, 128 still gives 0, and only
// 32767 gives 255. Negative values count as released. The product is at most 8355585, so it fits
// in 32 bits.
uint8_t inputSdlTrigger(Sint16 v) {
    return uint8_t(std::clamp(int32_t(v), 0, 32767) * 255 / 32767);
}

// Each record's native handle is an SDL_GameController when padUser is 0 or more, and an
// SDL_Joystick otherwise. Every cast here relies on that, so padUser must not change while a
// handle is open.
class SdlInputBackend final : public detail::InputBackend {
public:
    // Quits only what start() brought up. SDL as a whole is shut down only when SDL_WasInit(0)
    // reports no subsystem left, so that video or another part still in use elsewhere keeps
    // running.
    ~SdlInputBackend() override {
        if (!up_)
            return;
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        if (SDL_WasInit(0) == 0)
            SDL_Quit();
    }

    bool start() {
        // Hints are set before the subsystem starts, because SDL looks at them while starting.
        // This one keeps SDL from taking over the interrupt and terminate signals.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        // Pads and game controllers read while the window is in the
        // background too; the program decides what to do with that input.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        // Starting the game controller subsystem starts the joystick one too, which the plain
        // joystick calls below need.
        up_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
        return up_;
    }

    const char* name() const override { return "sdl"; }

    void refresh(InputModule& m) override {
        for (const auto& c : m.controllers) {
            // A record without a handle gives a null joystick, which SDL reports as not attached,
            // so it is dropped as well. The handle is closed here because devices may keep the
            // record itself alive after it leaves the list.
            if (!SDL_JoystickGetAttached(joystickOf(*c))) {
                release(*c);
                c->attached = false;
            }
        }
        // Gone controllers leave the list before new ones are opened, so their users are free
        // again: if user 0's pad is swapped for another between two refreshes, the new pad becomes
        // user 0's.
        std::erase_if(m.controllers, [](const auto& c) { return !c->attached; });
        int count = SDL_NumJoysticks();
        bool opened = false;
        for (int index = 0; index < count; ++index) {
            // Indexes shift as devices come and go, so a device is recognised by its instance id.
            // A negative id means that SDL has no device at this index any more.
            SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(index);
            if (id < 0 || known(m, id))
                continue;
            if (open(m, index, id))
                opened = true;
            else
                failed_.push_back(id);
        }
        // A game controller reads its present state only after an update.
        if (opened)
            SDL_GameControllerUpdate();
    }

    void poll() override { SDL_JoystickUpdate(); }

    void readJoystick(Controller& c, JoystickState* out) override {
        SDL_Joystick* j = joystickOf(c);
        auto* bytes = reinterpret_cast<unsigned char*>(out);
        // Axes are separate fields of the state, so each is written at the byte offset that
        // joystickAxisOffset() gives. SDL's 16-bit value is widened to int32_t first because four
        // bytes are copied. Only the controller's own axes, buttons and hats are written, and
        // newController() has held those counts to what the record allows.
        for (int axis = 0; axis < c.axes; ++axis) {
            int32_t v = SDL_JoystickGetAxis(j, axis);
            std::memcpy(bytes + joystickAxisOffset(axis), &v, sizeof(v));
        }
        for (int b = 0; b < c.buttons; ++b)
            out->buttons[b] = SDL_JoystickGetButton(j, b) ? kKeyDown : 0;
        for (int h = 0; h < c.hats; ++h)
            out->hats[h] = inputSdlHat(SDL_JoystickGetHat(j, h));
    }

    void readPad(Controller& c, PadState* out) override {
        auto* g = static_cast<SDL_GameController*>(c.native);
        static const struct {
            SDL_GameControllerButton button;
            uint16_t bit;
        } kMap[] = {
            {SDL_CONTROLLER_BUTTON_A, kPadA},
            {SDL_CONTROLLER_BUTTON_B, kPadB},
            {SDL_CONTROLLER_BUTTON_X, kPadX},
            {SDL_CONTROLLER_BUTTON_Y, kPadY},
            {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, kPadLeftShoulder},
            {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, kPadRightShoulder},
            {SDL_CONTROLLER_BUTTON_BACK, kPadBack},
            {SDL_CONTROLLER_BUTTON_START, kPadStart},
            {SDL_CONTROLLER_BUTTON_LEFTSTICK, kPadLeftThumb},
            {SDL_CONTROLLER_BUTTON_RIGHTSTICK, kPadRightThumb},
            {SDL_CONTROLLER_BUTTON_DPAD_UP, kPadDpadUp},
            {SDL_CONTROLLER_BUTTON_DPAD_DOWN, kPadDpadDown},
            {SDL_CONTROLLER_BUTTON_DPAD_LEFT, kPadDpadLeft},
            {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, kPadDpadRight},
        };
        // The loop only adds bits, so the word has to start empty. A and D-pad left held together
        // give kPadA | kPadDpadLeft.
        out->buttons = 0;
        for (const auto& e : kMap) {
            if (SDL_GameControllerGetButton(g, e.button))
                out->buttons |= e.bit;
        }
        out->leftTrigger =
            inputSdlTrigger(SDL_GameControllerGetAxis(g, SDL_CONTROLLER_AXIS_TRIGGERLEFT));
        out->rightTrigger =
            inputSdlTrigger(SDL_GameControllerGetAxis(g, SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
        out->thumbLX = SDL_GameControllerGetAxis(g, SDL_CONTROLLER_AXIS_LEFTX);
        // Only the y axes are turned round. A stick pushed fully up reads -32768 in SDL, and its
        // negation 32768 is held to 32767 to fit in 16 bits.
        out->thumbLY = inputSdlNegated(SDL_GameControllerGetAxis(g, SDL_CONTROLLER_AXIS_LEFTY));
        out->thumbRX = SDL_GameControllerGetAxis(g, SDL_CONTROLLER_AXIS_RIGHTX);
        out->thumbRY = inputSdlNegated(SDL_GameControllerGetAxis(g, SDL_CONTROLLER_AXIS_RIGHTY));
        // A running motor keeps running.
        if (c.motorLow || c.motorHigh)
            setMotors(c);
    }

    // With both motors at 0 the call stops the rumble at once. Otherwise it runs for
    // kInputSdlRumbleMs, and readPad() calls this again to extend it, so the motors fall silent if
    // the pad is no longer read.
    void setMotors(Controller& c) override {
        bool on = c.motorLow || c.motorHigh;
        SDL_GameControllerRumble(static_cast<SDL_GameController*>(c.native), Uint16(c.motorLow),
                                 Uint16(c.motorHigh), on ? kInputSdlRumbleMs : 0);
    }

    // Closes the handle with the call that matches how open() got it. Clearing native makes a
    // second release do nothing.
    void release(Controller& c) override {
        if (!c.native)
            return;
        if (c.padUser >= 0) {
            auto* g = static_cast<SDL_GameController*>(c.native);
            if (c.motorLow || c.motorHigh)
                SDL_GameControllerRumble(g, 0, 0, 0);
            SDL_GameControllerClose(g);
        } else {
            SDL_JoystickClose(static_cast<SDL_Joystick*>(c.native));
        }
        c.native = nullptr;
    }

    // The layout from where two letters lie, else from the locale.
    uint32_t keyboardLayoutId(const InputModule&) override {
        // Asks which letter the key at the US Q position types: an A there means an AZERTY layout.
        // The next test does the same with the Y position, where a Z means QWERTZ.
        if (SDL_GetKeyFromScancode(SDL_SCANCODE_Q) == SDLK_a)
            return 0x040C040C;
        if (SDL_GetKeyFromScancode(SDL_SCANCODE_Y) == SDLK_z)
            return 0x04070407;
        // Reached only when neither letter has moved. Five characters are compared, so en_GB.UTF-8
        // matches too; an unset LANG falls through to the default.
        const char* lang = std::getenv("LANG");
        if (lang && std::strncmp(lang, "en_GB", 5) == 0)
            return 0x08090809;
        return 0x04090409;
    }

    void setRelativeMouse(bool on) override { SDL_SetRelativeMouseMode(on ? SDL_TRUE : SDL_FALSE); }

private:
    // A pad's joystick belongs to its game controller and must not be closed by itself. Null
    // stands for a record that was released.
    static SDL_Joystick* joystickOf(Controller& c) {
        if (!c.native)
            return nullptr;
        if (c.padUser >= 0)
            return SDL_GameControllerGetJoystick(static_cast<SDL_GameController*>(c.native));
        return static_cast<SDL_Joystick*>(c.native);
    }

    // Ids that failed to open count as known, so refresh() does not try them each time. A device
    // plugged in again gets a new id from SDL and so another try.
    bool known(const InputModule& m, SDL_JoystickID id) const {
        for (const auto& c : m.controllers) {
            if (c->nativeId == id)
                return true;
        }
        return std::find(failed_.begin(), failed_.end(), id) != failed_.end();
    }

    // Gives the lowest user without an attached pad, or -1 when all have one.
    static int firstFreeUser(InputModule& m) {
        for (uint32_t user = 0; user < kPadUsers; ++user) {
            if (!detail::padOfUser(m, user))
                return int(user);
        }
        return -1;
    }

    // A game controller becomes the pad of the first free user; any other
    // joystick, or a game controller when all four users have pads, is an
    // enumerated game controller.
    bool open(InputModule& m, int index, SDL_JoystickID id) {
        int user = firstFreeUser(m);
        if (user >= 0 && SDL_IsGameController(index)) {
            SDL_GameController* g = SDL_GameControllerOpen(index);
            if (!g)
                return false;
            auto c =
                detail::newController(m, SDL_GameControllerName(g), SDL_GameControllerGetVendor(g),
                                      SDL_GameControllerGetProduct(g), 0, 0, 0);
            // The record is already in m.controllers, so handle, id and user are filled in before
            // refresh() goes on: known() and firstFreeUser() read them for the next device.
            c->native = g;
            c->nativeId = id;
            c->padUser = user;
            // A pad without rumble reports 0 as the most either motor can do; one with rumble
            // reports the full 16-bit range for both.
            bool rumble = SDL_GameControllerHasRumble(g);
            c->caps.lowMotorMax = rumble ? 65535 : 0;
            c->caps.highMotorMax = rumble ? 65535 : 0;
            return true;
        }
        SDL_Joystick* j = SDL_JoystickOpen(index);
        if (!j)
            return false;
        auto c = detail::newController(m, SDL_JoystickName(j), SDL_JoystickGetVendor(j),
                                       SDL_JoystickGetProduct(j), SDL_JoystickNumAxes(j),
                                       SDL_JoystickNumButtons(j), SDL_JoystickNumHats(j));
        // padUser keeps its default of -1, which tells joystickOf() and release() that this handle
        // is a plain joystick, even when the device is a game controller that found no free user.
        c->native = j;
        c->nativeId = id;
        return true;
    }

    bool up_ = false;
    std::vector<SDL_JoystickID> failed_;
};

}  // namespace

namespace detail {
std::unique_ptr<InputBackend> makeSdlInputBackend() {
    auto b = std::make_unique<SdlInputBackend>();
    // When the start fails, up_ is false and the destructor leaves SDL as it is.
    if (!b->start())
        return nullptr;
    return b;
}
}  // namespace detail

}  // namespace plat::input
