// Devices a script can plug into the window game where the machine has none: SDL's virtual game
// controller (its sticks, triggers and buttons set by hand) and touch fingers put into SDL's event
// queue. Both reach the game through the same events as real devices, so a QA script or a window
// test drives the game as a controller or a touch screen would. The X server has neither.
#pragma once

#include <SDL.h>

#include <string>

namespace th::desktop {

class VirtualDevices {
public:
    VirtualDevices() = default;
    ~VirtualDevices();
    VirtualDevices(const VirtualDevices&) = delete;
    VirtualDevices& operator=(const VirtualDevices&) = delete;

    // One script line: "pad plug|unplug", "pad axis NAME VALUE" (NAME as SDL names controller axes:
    // leftx, lefty, rightx, righty, lefttrigger, righttrigger; VALUE -32768..32767),
    // "pad button NAME 0|1" (a, b, x, y, back, start, dpup, dpdown, dpleft, dpright, ...),
    // "finger down|move|up ID X Y" (X and Y on the 1920x1080 canvas of a window that shows it whole).
    // Returns "ok" or "error: ..."; nothing when the line is not a device line.
    bool handles(const std::string& line) const;
    std::string execute(const std::string& line, int windowWidth, int windowHeight);

private:
    std::string pad(const std::string& verb, const std::string& name, const std::string& value);
    std::string finger(const std::string& verb, long id, float x, float y, int windowWidth, int windowHeight);

    int index_ = -1;
    SDL_Joystick* joystick_ = nullptr;
};

}  // namespace th::desktop
