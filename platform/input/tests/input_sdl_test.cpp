// The input layer over SDL without a display: SDL's virtual joysticks stand
// for the controllers, and events pushed into SDL's queue for the keyboard
// and the mouse.
#include "platform/backend/sdl/sdl_window.h"
#include "platform/input.h"
#include "platform/input/tests/input_test_support.h"
#include "platform/input_headless.h"
#include "platform/tests/scoped_env.h"
#include "platform/ui_window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace in = plat::input;
namespace ui = plat::ui;

namespace {

// Runs the input layer on top of a real SDL backend and checks what its pads, devices and layout
// call report. The fixture finds an SDL video driver that starts, resets windowing before input,
// and opens a shown window that the keyboard and mouse tests use for focus. Tests change virtual
// joysticks or queue SDL events, let pump() or a device's poll() carry the change across, then
// read the result through plat::input. Teardown runs the other way: input objects, joysticks, the
// input module, then windowing.
intptr_t inputSdlTestProc(ui::Window*, uint32_t, uintptr_t, intptr_t) { return 0; }

// The speeds start at -1, which a Uint16 cannot hold, so a callback that did not run cannot be
// mistaken for a stop with speeds 0 and 0.
struct RumbleSeen {
    int calls = 0;
    int low = -1;
    int high = -1;
};

// SDL hands back the descriptor's userdata here; returning 0 tells SDL that the rumble succeeded.
int SDLCALL inputSdlTestRumble(void* userdata, Uint16 low, Uint16 high) {
    auto* seen = static_cast<RumbleSeen*>(userdata);
    ++seen->calls;
    seen->low = low;
    seen->high = high;
    return 0;
}

class InputSdl : public InputFixtureBase {
protected:
    void SetUp() override {
        // SDL reads SDL_VIDEODRIVER when its video starts, so the variable is set before windowing
        // is reset. The loop ends at the first driver under which the layer reports "sdl".
        for (const char* driver : {"dummy", "offscreen"}) {
            env_.set("SDL_VIDEODRIVER", driver);
            ui::resetWindowingForTests("sdl");
            ui::desktopMode();
            if (std::string(ui::backendName()) == "sdl")
                break;
        }
        // A skip in SetUp still runs TearDown, which copes here because input is null and both
        // lists are empty.
        if (std::string(ui::backendName()) != "sdl")
            GTEST_SKIP() << "no SDL video driver runs without a display here";
        in::resetInputForTests("sdl");
        ASSERT_EQ(in::createInput(&input), in::kOk);
        // The input layer can report another backend than the one asked for, so the name is
        // checked after createInput().
        if (std::string(in::inputBackendName()) != "sdl")
            GTEST_SKIP() << "SDL's game controllers do not start here";
        ASSERT_TRUE(ui::registerClass("OrbiskWindow", inputSdlTestProc, 0));
        window = ui::createWindow("OrbiskWindow", "test", ui::kWsOverlappedWindow, 0, 0, 64, 48);
        ASSERT_NE(window, nullptr);
        ui::showWindow(window, ui::kSwShowNormal);
        // Works off whatever creating and showing the window queued, so that a test starts with
        // empty queues.
        pump();
    }
    void TearDown() override {
        InputFixtureBase::TearDown();
        for (SDL_Joystick* j : opened_) {
            // The instance id has to be read before the close, after which the joystick pointer is
            // no longer valid.
            SDL_JoystickID id = SDL_JoystickInstanceID(j);
            SDL_JoystickClose(j);
            detach(id);
        }
        in::resetInputForTests(nullptr);
        ui::resetWindowingForTests();
    }

    // One frame's pump: SDL's events become messages and input state.
    void pump() {
        ui::pumpBackend();
        ui::Message m;
        // The body is empty because the messages are removed without being dispatched; the tests
        // look at input state, not at window messages.
        while (ui::peekMessage(&m, true)) {
        }
    }

    // Attaches a virtual joystick and opens it to drive its values.
    SDL_Joystick* attach(const SDL_VirtualJoystickDesc& desc) {
        // Answers a device index, or a negative number on failure. The index can shift when
        // devices come or go, so it serves just to open the joystick.
        int index = SDL_JoystickAttachVirtualEx(&desc);
        if (index < 0)
            return nullptr;
        SDL_Joystick* j = SDL_JoystickOpen(index);
        if (j)
            opened_.push_back(j);
        return j;
    }

    // SDL detaches by device index, while the instance id is what stays fixed, so the current
    // index is looked up first. An id that is already gone is ignored.
    static void detach(SDL_JoystickID id) {
        for (int i = 0; i < SDL_NumJoysticks(); ++i) {
            if (SDL_JoystickGetDeviceInstanceID(i) == id) {
                SDL_JoystickDetachVirtual(i);
                return;
            }
        }
    }

    // Does not pump, so the checks after it show that the input calls notice the removal by
    // themselves.
    void unplug(SDL_Joystick* j) {
        SDL_JoystickID id = SDL_JoystickInstanceID(j);
        SDL_JoystickClose(j);
        // Without this, TearDown would close the same joystick a second time.
        std::erase(opened_, j);
        detach(id);
    }

    std::vector<in::DeviceInstance> controllers() {
        return enumerate(in::DeviceClass::GameController);
    }

    ScopedEnv env_;
    std::vector<SDL_Joystick*> opened_;
};

TEST_F(InputSdl, GamepadTypedJoystickIsAPadWithRumble) {
    RumbleSeen seen;
    SDL_VirtualJoystickDesc desc;
    // Clears the callbacks this test does not supply, so SDL sees them as null.
    SDL_zero(desc);
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    // With the full controller counts, the SDL_CONTROLLER_ constants below can serve directly as
    // joystick axis and button numbers.
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "Virtual Pad";
    desc.userdata = &seen;
    desc.Rumble = inputSdlTestRumble;
    SDL_Joystick* j = attach(desc);
    ASSERT_NE(j, nullptr);

    SDL_JoystickSetVirtualButton(j, SDL_CONTROLLER_BUTTON_A, 1);
    SDL_JoystickSetVirtualButton(j, SDL_CONTROLLER_BUTTON_BACK, 1);
    SDL_JoystickSetVirtualButton(j, SDL_CONTROLLER_BUTTON_DPAD_LEFT, 1);
    SDL_JoystickSetVirtualAxis(j, SDL_CONTROLLER_AXIS_LEFTY, 10000);
    SDL_JoystickSetVirtualAxis(j, SDL_CONTROLLER_AXIS_RIGHTY, -32768);
    SDL_JoystickSetVirtualAxis(j, SDL_CONTROLLER_AXIS_RIGHTX, -1234);
    SDL_JoystickSetVirtualAxis(j, SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767);
    pump();

    in::PadState s;
    ASSERT_EQ(in::padGetState(0, &s), in::kPadSuccess);
    EXPECT_EQ(s.buttons, in::kPadA | in::kPadBack | in::kPadDpadLeft);
    // SDL's stick Y grows downwards and the pad's grows upwards, so 10000 becomes -10000. Negating
    // -32768 would give 32768, too large for 16 bits, so the right stick stops at 32767. X keeps
    // its sign.
    EXPECT_EQ(s.thumbLY, -10000);
    EXPECT_EQ(s.thumbRY, 32767);
    EXPECT_EQ(s.thumbRX, -1234);
    // The trigger's full 32767 is scaled down to a range that ends at 255.
    EXPECT_EQ(s.leftTrigger, 255);
    EXPECT_EQ(s.rightTrigger, 0);
    EXPECT_EQ(in::padGetState(1, &s), in::kPadNotConnected);
    in::PadCaps caps;
    ASSERT_EQ(in::padGetCaps(0, in::kPadFlagGamepad, &caps), in::kPadSuccess);
    EXPECT_EQ(caps.lowMotorMax, 65535);
    EXPECT_TRUE(controllers().empty());  // a pad is not a game controller too

    ASSERT_EQ(in::padSetMotors(0, 1000, 2000), in::kPadSuccess);
    // The speeds reach SDL unscaled and in the same order, low motor first.
    EXPECT_EQ(seen.low, 1000);
    EXPECT_EQ(seen.high, 2000);
    ASSERT_EQ(in::padSetMotors(0, 0, 0), in::kPadSuccess);
    EXPECT_EQ(seen.low, 0);
    EXPECT_EQ(seen.high, 0);

    unplug(j);
    EXPECT_EQ(in::padGetState(0, &s), in::kPadNotConnected);
}

TEST_F(InputSdl, PlainJoystickIsAnEnumeratedControllerUntilItGoes) {
    SDL_VirtualJoystickDesc desc;
    SDL_zero(desc);
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_FLIGHT_STICK;
    desc.naxes = 3;
    desc.nbuttons = 4;
    desc.nhats = 1;
    desc.vendor_id = 0x1234;
    desc.product_id = 0x5678;
    desc.name = "Virtual Stick";
    SDL_Joystick* j = attach(desc);
    ASSERT_NE(j, nullptr);

    auto found = controllers();
    ASSERT_EQ(found.size(), 1u);
    // The product id sits in the upper 16 bits and the vendor id in the lower: 0x5678 and 0x1234
    // give 0x56781234.
    EXPECT_EQ(found[0].product.data1, 0x56781234u);
    EXPECT_STREQ(found[0].productName, "Virtual Stick");
    in::PadState pad;
    EXPECT_EQ(in::padGetState(0, &pad), in::kPadNotConnected);

    in::Device* d =
        make(found[0].instance, in::DataFormat::Joystick, in::kCoopExclusive | in::kCoopBackground);
    ASSERT_NE(d, nullptr);
    in::DeviceCaps caps;
    ASSERT_EQ(d->getCaps(&caps), in::kOk);
    EXPECT_EQ(caps.axes, 3u);
    EXPECT_EQ(caps.buttons, 4u);
    EXPECT_EQ(caps.hats, 1u);
    ASSERT_EQ(d->acquire(), in::kOk);

    SDL_JoystickSetVirtualAxis(j, 1, -20000);
    SDL_JoystickSetVirtualButton(j, 2, 1);
    SDL_JoystickSetVirtualHat(j, 0, SDL_HAT_RIGHTUP);
    // No pump() comes between setting the values and this call, so poll() itself has to fetch
    // them.
    ASSERT_EQ(d->poll(), in::kOk);
    in::JoystickState s{};
    ASSERT_EQ(d->getState(sizeof(s), &s), in::kOk);
    EXPECT_EQ(s.y, -20000);
    EXPECT_EQ(s.rx, 0);
    EXPECT_EQ(s.buttons[2], in::kKeyDown);
    EXPECT_EQ(s.buttons[0], 0);
    // Hats read in hundredths of a degree clockwise from up, so right-up is 45 degrees, or 4500.
    // The second hat lies beyond the stick's single one and reads centred.
    EXPECT_EQ(s.hats[0], 4500);
    EXPECT_EQ(s.hats[1], in::kHatCentred);

    unplug(j);
    // The device object outlives its controller and reports the loss; TearDown still releases it.
    EXPECT_EQ(d->poll(), in::kUnplugged);
    EXPECT_TRUE(controllers().empty());
}

TEST_F(InputSdl, KeyboardAndMouseFollowTheWindowsEvents) {
    in::Device* kb = make(in::kSystemKeyboard, in::DataFormat::Keyboard,
                          in::kCoopNonExclusive | in::kCoopForeground | in::kCoopNoWindowsKey);
    in::Device* mouse =
        make(in::kSystemMouse, in::DataFormat::Mouse, in::kCoopNonExclusive | in::kCoopForeground);
    ASSERT_TRUE(kb && mouse);
    // Has to come before acquire(), since an acquired device refuses a change of settings.
    ASSERT_EQ(mouse->setAxisMode(in::AxisMode::Absolute), in::kOk);
    ASSERT_EQ(kb->acquire(), in::kOk);
    ASSERT_EQ(mouse->acquire(), in::kOk);

    auto push = [](SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1); };
    for (SDL_Scancode sc : {SDL_SCANCODE_ESCAPE, SDL_SCANCODE_BACKSPACE, SDL_SCANCODE_PAUSE}) {
        SDL_Event e = {};
        e.type = SDL_KEYDOWN;
        e.key.state = SDL_PRESSED;
        // The key symbol stays zero, so the key codes checked below must come from the scancode.
        e.key.keysym.scancode = sc;
        push(e);
    }
    SDL_Event e = {};
    e.type = SDL_MOUSEMOTION;
    e.motion.xrel = 7;
    e.motion.yrel = -3;
    push(e);
    e = {};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = 1;
    push(e);
    e = {};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_RIGHT;
    e.button.state = SDL_PRESSED;
    push(e);
    pump();

    in::KeyboardState keys{};
    ASSERT_EQ(kb->getState(sizeof(keys), &keys), in::kOk);
    for (int code : {0x01, 0x0E, 0xC5})
        EXPECT_EQ(keys.keys[code], in::kKeyDown) << code;
    in::MouseState ms{};
    ASSERT_EQ(mouse->getState(sizeof(ms), &ms), in::kOk);
    EXPECT_EQ(ms.x, 7);
    EXPECT_EQ(ms.y, -3);
    EXPECT_EQ(ms.wheel, in::kWheelNotch);
    // SDL numbers the right button 3, while the record's order is left, right, middle, which puts
    // it at index 1.
    EXPECT_EQ(ms.buttons[1], in::kKeyDown);

    // The focus goes: every key is released.
    e = {};
    e.type = SDL_WINDOWEVENT;
    // The event names the native window, so that the focus change can be matched to the test's
    // window.
    e.window.windowID = SDL_GetWindowID(plat::sdl::nativeWindow(window));
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    push(e);
    pump();
    EXPECT_EQ(kb->poll(), in::kInputLost);
    // The type and window id are still those of the focus loss; just the event code changes.
    e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    push(e);
    pump();
    ASSERT_EQ(kb->acquire(), in::kOk);
    ASSERT_EQ(kb->getState(sizeof(keys), &keys), in::kOk);
    // No key-up was pushed for Escape, so a 0 here shows that the focus loss released it.
    EXPECT_EQ(keys.keys[0x01], 0);
}

TEST_F(InputSdl, LayoutFromTheLettersElseTheLocale) {
    // The display-less drivers keep SDL's United States key map.
    ASSERT_NE(SDL_GetKeyFromScancode(SDL_SCANCODE_Q), SDLK_a);
    const struct {
        const char* lang;
        uint32_t layout;
    } cases[] = {{"en_GB.UTF-8", 0x08090809}, {"fr_FR.UTF-8", 0x04090409}, {nullptr, 0x04090409}};
    for (const auto& c : cases) {
        // The British locale gives its own id, while the French one gets the same 0x04090409 as no
        // locale at all.
        env_.set("LANG", c.lang);
        EXPECT_EQ(in::keyboardLayoutId(), c.layout) << (c.lang ? c.lang : "unset");
    }
}

}  // namespace
