// Keyboard and game controllers writing the engine's input: arrows and WASD (and the left stick
// and the triggers) as the axes "Horizontal" and "Vertical", keys by name ("E", "Escape",
// "Space", "Up"), controller buttons as the keys they stand for, and a controller's
// accelerometer as the device acceleration (in g). Controllers may come and go at any time.
#pragma once

#include <SDL.h>

#include <map>
#include <string>

namespace th {
class Input;
}

namespace th::desktop {

class DeviceInput {
public:
    DeviceInput() = default;
    ~DeviceInput();
    DeviceInput(const DeviceInput&) = delete;
    DeviceInput& operator=(const DeviceInput&) = delete;

    // Returns true when the event was a keyboard or controller event.
    bool handle(const SDL_Event& event, Input& input);
    // Writes the axes from what is held now; call once before each frame.
    void updateAxes(Input& input);
    // Releases every held key (focus lost: the keys' up events go to another window).
    void releaseAll(Input& input);

    // The engine's name for an SDL key, or empty when the game has no use for it.
    static std::string keyName(SDL_Keycode key);

private:
    void press(Input& input, const std::string& name);
    void release(Input& input, const std::string& name);

    std::map<SDL_JoystickID, SDL_GameController*> controllers_;
    std::map<std::string, int> held_;  // key name -> sources holding it (keyboard, buttons)
    bool left_ = false, right_ = false, forward_ = false, back_ = false;
    bool axesActive_ = false;  // the last written axes were not at rest
};

}  // namespace th::desktop
