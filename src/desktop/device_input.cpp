// Keyboard keys and game controllers into the engine's axes, keys and acceleration.
#include "desktop/device_input.h"

#include <algorithm>
#include <cmath>

#include "engine/input.h"
#include "engine/log.h"

namespace th::desktop {
namespace {

// Turns SDL events into named key presses and an acceleration as they arrive, and into two axes
// once per frame. Keyboard keys and controller buttons share one count per key name, so the engine
// sees a single press and a single release however many sources hold it. Direction keys also set
// flags, which updateAxes combines with the sticks and triggers it polls from the open
// controllers. Events therefore have to be handled before updateAxes for a frame to see them.
constexpr float kDeadZone = 0.15f;
constexpr float kGravity = 9.80665f;

// The clamp matters at the negative end, where -32768 / 32767 falls just below -1. Values past the
// dead zone are not rescaled: raw 4915 gives 0, while 4916 gives about 0.15.
float stick(Sint16 raw) {
    const float v = std::clamp(float(raw) / 32767.0f, -1.0f, 1.0f);
    return std::fabs(v) < kDeadZone ? 0.0f : v;
}

// Controller buttons as the keys a keyboard player uses for the same thing.
const char* buttonKey(Uint8 button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A: return "Space";      // brake
        case SDL_CONTROLLER_BUTTON_B: return "R";          // reverse gear on or off
        case SDL_CONTROLLER_BUTTON_X: return "H";          // horn
        case SDL_CONTROLLER_BUTTON_Y: return "C";          // next camera
        case SDL_CONTROLLER_BUTTON_START: return "Escape";  // pause
        case SDL_CONTROLLER_BUTTON_BACK: return "Escape";
        default: return nullptr;
    }
}

}  // namespace

// SDL handles are owned here, which is why the class cannot be copied.
DeviceInput::~DeviceInput() {
    for (auto& [id, controller] : controllers_) SDL_GameControllerClose(controller);
}

std::string DeviceInput::keyName(SDL_Keycode key) {
    // SDL's letter keycodes are consecutive lowercase ASCII, so the offset from SDLK_a picks the
    // capital: SDLK_e is 4 on, giving "E".
    if (key >= SDLK_a && key <= SDLK_z) return std::string(1, char('A' + (key - SDLK_a)));
    if (key >= SDLK_0 && key <= SDLK_9) return std::string(1, char('0' + (key - SDLK_0)));
    switch (key) {
        case SDLK_ESCAPE: return "Escape";
        case SDLK_SPACE: return "Space";
        case SDLK_RETURN: return "Return";
        case SDLK_UP: return "Up";
        case SDLK_DOWN: return "Down";
        case SDLK_LEFT: return "Left";
        case SDLK_RIGHT: return "Right";
        case SDLK_LSHIFT: return "LeftShift";
        case SDLK_RSHIFT: return "RightShift";
        case SDLK_TAB: return "Tab";
        default: return {};
    }
}

void DeviceInput::press(Input& input, const std::string& name) {
    // A new name starts at count 0, so only its first holder presses the key. With Space and
    // controller button A both down the count is 2, and the key stays pressed until both are up.
    if (held_[name]++ == 0) input.pressKey(name);
}

void DeviceInput::release(Input& input, const std::string& name) {
    auto it = held_.find(name);
    // An up event can arrive after releaseAll has cleared the counts; ignoring it keeps the count
    // from going negative, which would swallow the next press.
    if (it == held_.end() || it->second == 0) return;
    if (--it->second == 0) input.releaseKey(name);
}

void DeviceInput::releaseAll(Input& input) {
    for (auto& [name, count] : held_)
        if (count > 0) input.releaseKey(name);
    held_.clear();
    // axesActive_ keeps its value, so the next updateAxes still writes the zero that ends a push.
    left_ = right_ = forward_ = back_ = false;
}

bool DeviceInput::handle(const SDL_Event& event, Input& input) {
    switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // Auto-repeat sends more downs but only one up, so counting them would leave the key
            // held.
            if (event.key.repeat) return true;
            const bool down = event.type == SDL_KEYDOWN;
            const SDL_Keycode key = event.key.keysym.sym;
            if (key == SDLK_LEFT || key == SDLK_a) left_ = down;
            if (key == SDLK_RIGHT || key == SDLK_d) right_ = down;
            if (key == SDLK_UP || key == SDLK_w) forward_ = down;
            if (key == SDLK_DOWN || key == SDLK_s) back_ = down;
            const std::string name = keyName(key);
            if (!name.empty()) down ? press(input, name) : release(input, name);
            return true;
        }
        case SDL_CONTROLLERDEVICEADDED: {
            // For an added device, which is a device index; the removal event carries the instance
            // id instead, so the map is keyed by that id.
            SDL_GameController* controller = SDL_GameControllerOpen(event.cdevice.which);
            if (!controller) return true;
            const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
            if (controllers_.count(id)) {
                // SDL counts opens of the same device, so this close only undoes the extra open
                // and the stored handle stays valid.
                SDL_GameControllerClose(controller);
                return true;
            }
            controllers_[id] = controller;
            if (SDL_GameControllerHasSensor(controller, SDL_SENSOR_ACCEL))
                SDL_GameControllerSetSensorEnabled(controller, SDL_SENSOR_ACCEL, SDL_TRUE);
            // The name may be null, which must not reach the string concatenation.
            Log::info(std::string("controller connected: ") + (SDL_GameControllerName(controller) ? SDL_GameControllerName(controller) : "?"));
            return true;
        }
        case SDL_CONTROLLERDEVICEREMOVED: {
            auto it = controllers_.find(event.cdevice.which);
            if (it != controllers_.end()) {
                SDL_GameControllerClose(it->second);
                controllers_.erase(it);
                Log::info("controller disconnected");
            }
            return true;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            if (const char* key = buttonKey(event.cbutton.button))
                event.type == SDL_CONTROLLERBUTTONDOWN ? press(input, key) : release(input, key);
            return true;
        case SDL_CONTROLLERSENSORUPDATE:
            // SDL reports acceleration in m/s², so dividing by standard gravity gives g.
            if (event.csensor.sensor == SDL_SENSOR_ACCEL)
                input.setAcceleration({event.csensor.data[0] / kGravity, event.csensor.data[1] / kGravity,
                                       event.csensor.data[2] / kGravity});
            return true;
        default:
            return false;
    }
}

void DeviceInput::updateAxes(Input& input) {
    // Opposite directions held together cancel to 0.
    float horizontal = float(right_) - float(left_);
    float vertical = float(forward_) - float(back_);
    for (auto& [id, controller] : controllers_) {
        const float x = stick(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTX));
        const float throttle = std::max(0.0f, float(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_TRIGGERRIGHT)) / 32767.0f);
        const float brake = std::max(0.0f, float(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_TRIGGERLEFT)) / 32767.0f);
        // SDL's stick Y grows downwards, so it is negated to make pushing up positive.
        const float y = -stick(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTY));
        if (std::fabs(x) > std::fabs(horizontal)) horizontal = x;
        // The stronger of triggers and stick wins, without adding them: throttle 1 and brake 0.25
        // give 0.75, which beats a stick at 0.5. The result then competes with the keyboard and
        // other controllers the same way, and a tie keeps the earlier value.
        const float pad = std::fabs(throttle - brake) > std::fabs(y) ? throttle - brake : y;
        if (std::fabs(pad) > std::fabs(vertical)) vertical = pad;
    }
    // Axes at rest are left alone, so an autopilot or a console script can drive them; the
    // first frame at rest after a push writes the zero.
    const bool active = horizontal != 0 || vertical != 0;
    if (!active && !axesActive_) return;
    axesActive_ = active;
    input.setAxis("Horizontal", std::clamp(horizontal, -1.0f, 1.0f));
    input.setAxis("Vertical", std::clamp(vertical, -1.0f, 1.0f));
}

}  // namespace th::desktop
