// A virtual game controller and injected touch fingers for scripts.
#include "desktop/virtual_devices.h"

#include <cstdlib>
#include <sstream>

#include "desktop/canvas_mapping.h"

namespace th::desktop {
namespace {

// A touch device id of our own: SDL only passes it through.
constexpr SDL_TouchID kScriptTouch = 0x7468;

// Accepts text only if all of it is a decimal number within lo..hi, so "12x" fails, and out is
// written only on success. The empty check is needed because strtol stops at once on "", where
// *end is already the terminator.
bool number(const std::string& text, long lo, long hi, long& out) {
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || !end || *end || v < lo || v > hi) return false;
    out = v;
    return true;
}

}  // namespace

// The handle is closed before its device is detached. The two are checked apart because the attach
// can succeed where the open fails.
VirtualDevices::~VirtualDevices() {
    if (joystick_) SDL_JoystickClose(joystick_);
    if (index_ >= 0) SDL_JoystickDetachVirtual(index_);
}

bool VirtualDevices::handles(const std::string& line) const {
    std::istringstream in(line);
    std::string word;
    in >> word;
    return word == "pad" || word == "finger";
}

std::string VirtualDevices::execute(const std::string& line, int windowWidth, int windowHeight) {
    std::istringstream in(line);
    std::string device, verb, a, b, c, extra;
    in >> device >> verb >> a >> b >> c >> extra;
    // Words missing from the line leave their strings empty, which the checks below turn into
    // usage errors; extra catches a sixth word.
    if (!extra.empty()) return "error: too many words";
    if (device == "pad") return c.empty() ? pad(verb, a, b) : "error: too many words";
    long id = 0;
    char* end = nullptr;
    const float x = std::strtof(b.c_str(), &end);
    const bool xOk = !b.empty() && end && !*end;
    const float y = std::strtof(c.c_str(), &end);
    const bool yOk = !c.empty() && end && !*end;
    if (!number(a, 0, 1000, id) || !xOk || !yOk) return "error: usage: finger down|move|up ID(0..1000) X Y";
    return finger(verb, id, x, y, windowWidth, windowHeight);
}

std::string VirtualDevices::pad(const std::string& verb, const std::string& name, const std::string& value) {
    if (verb == "plug") {
        if (index_ >= 0) return "error: a pad is plugged in";
        // The full SDL axis and button counts let pad() use SDL's controller enum values directly
        // as indices on the virtual joystick.
        index_ = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0);
        if (index_ < 0) return std::string("error: ") + SDL_GetError();
        joystick_ = SDL_JoystickOpen(index_);
        // A virtual controller's triggers span the whole axis: at rest they are released.
        if (joystick_) {
            SDL_JoystickSetVirtualAxis(joystick_, SDL_CONTROLLER_AXIS_TRIGGERLEFT, -32768);
            SDL_JoystickSetVirtualAxis(joystick_, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768);
        }
        return "ok";
    }
    if (!joystick_) return "error: no pad plugged in (pad plug)";
    // Both members are reset, so a later "pad plug" passes the index_ check and starts afresh.
    if (verb == "unplug") {
        SDL_JoystickClose(joystick_);
        joystick_ = nullptr;
        SDL_JoystickDetachVirtual(index_);
        index_ = -1;
        return "ok";
    }
    long v = 0;
    if (verb == "axis") {
        const SDL_GameControllerAxis axis = SDL_GameControllerGetAxisFromString(name.c_str());
        // The accepted range is that of Sint16, so the cast below loses nothing. SDL shows the new
        // value to readers at its next joystick update.
        if (axis == SDL_CONTROLLER_AXIS_INVALID || !number(value, -32768, 32767, v)) return "error: usage: pad axis NAME -32768..32767";
        SDL_JoystickSetVirtualAxis(joystick_, axis, Sint16(v));
        return "ok";
    }
    if (verb == "button") {
        const SDL_GameControllerButton button = SDL_GameControllerGetButtonFromString(name.c_str());
        if (button == SDL_CONTROLLER_BUTTON_INVALID || !number(value, 0, 1, v)) return "error: usage: pad button NAME 0|1";
        SDL_JoystickSetVirtualButton(joystick_, button, Uint8(v));
        return "ok";
    }
    return "error: usage: pad plug|unplug|axis NAME VALUE|button NAME 0|1";
}

std::string VirtualDevices::finger(const std::string& verb, long id, float x, float y, int windowWidth, int windowHeight) {
    Uint32 type = 0;
    if (verb == "down") type = SDL_FINGERDOWN;
    else if (verb == "move") type = SDL_FINGERMOTION;
    else if (verb == "up") type = SDL_FINGERUP;
    else return "error: usage: finger down|move|up ID X Y";
    // The script gives canvas coordinates, while SDL's finger events carry fractions of the
    // window. A point that maps to pixel 640 of a 1280 pixel wide window is sent as 0.5. A window
    // without size gives 0 instead of a division by zero.
    const CanvasMapping m = CanvasMapping::fit(windowWidth, windowHeight);
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = kScriptTouch;
    e.tfinger.fingerId = SDL_FingerID(id);
    e.tfinger.x = windowWidth > 0 ? m.toWindowX(x) / float(windowWidth) : 0;
    e.tfinger.y = windowHeight > 0 ? m.toWindowY(y) / float(windowHeight) : 0;
    e.tfinger.pressure = type == SDL_FINGERUP ? 0.0f : 1.0f;
    // SDL copies the event into its queue, so the local may go out of scope. Only a negative
    // result is an error: 0 means an event filter dropped the event, and the script still gets
    // "ok".
    if (SDL_PushEvent(&e) < 0) return std::string("error: ") + SDL_GetError();
    return "ok";
}

}  // namespace th::desktop
