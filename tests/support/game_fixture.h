// The game fixture: a runtime on a temporary store with a fixed frame time, driven by hand.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/collider.h"
#include "engine/log.h"
#include "engine/prefs_store.h"
#include "engine/runtime.h"
#include "engine/widgets.h"

namespace th::test {

// A fresh folder under the system temp dir, removed with the object.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

class GameFixture {
public:
    // install registers scenes and types on each new runtime (first start and every restart).
    using Installer = std::function<void(Runtime&)>;

    explicit GameFixture(Installer install = {}, bool fileStore = true);
    ~GameFixture();

    Runtime& rt() { return *runtime_; }
    PrefsStore& prefs() { return runtime_->prefs(); }
    const std::string& storePath() const { return storePath_; }

    // Loads a scene by name or index and completes the load at once (as at the end of a frame).
    void loadNow(const std::string& scene);
    void loadNow(int buildIndex);
    void frames(int count) { runtime_->runFrames(count); }
    void seconds(double s) { runtime_->runSeconds(s); }

    SceneObject* find(const std::string& path) { return runtime_->findPath(path); }
    SceneObject& get(const std::string& path);
    // Presses the button at path; fails the test when it is missing or cannot be pressed.
    void press(const std::string& path);
    std::string text(const std::string& path);
    bool active(const std::string& path);
    // Both sides get one trigger-enter call, as when the physics pass finds a new overlap.
    void enterTrigger(SceneObject& mover, SceneObject& trigger);
    void setAxis(const std::string& name, float value) { runtime_->input().setAxis(name, value); }

    // A new process on the same store: quit (store committed), statics reset, new runtime,
    // build index 0 loaded when the build list has one.
    void restart(bool loadFirstScene = true);

    // Log lines containing text since the fixture started.
    std::size_t logCount(const std::string& text) const { return Log::capture().count(text); }

private:
    void start(bool loadFirstScene);

    Installer install_;
    TempDir dir_;
    bool fileStore_;
    std::string storePath_;
    std::unique_ptr<Runtime> runtime_;
};

}  // namespace th::test
