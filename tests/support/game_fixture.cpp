/*
 * Drives a Runtime by hand for tests and gives each fixture its own temporary folder for the
 * store. Construction and restart both go through start, which opens the store, builds the
 * runtime, runs the installer and may load scene 0. Type statics outlive a runtime, so they are
 * reset between runtimes, after the old one is destroyed. Lookups by path throw or fail the test
 * when the object is missing.
 */
#include "support/game_fixture.h"

#include <atomic>
#include <random>
#include <unistd.h>

#include "engine/reflection.h"

namespace th::test {

// The counter separates folders within one process, the process id separates running processes,
// and the random part helps against leftovers under a reused id.
TempDir::TempDir() {
    static std::atomic<int> counter{0};
    std::random_device seed;
    path_ = std::filesystem::temp_directory_path() /
            ("trailhaul-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" +
             std::to_string(seed() % 100000));
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
    // The error_code overload reports failure without throwing, which a destructor must not do.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

// storePath_ is built from dir_, so dir_ must stay declared before it.
GameFixture::GameFixture(Installer install, bool fileStore)
    : install_(std::move(install)), fileStore_(fileStore), storePath_(dir_.file("prefs.sqlite")) {
    Log::capture().clear();
    TypeRegistry::global().resetAllStatics();
    start(true);
}

GameFixture::~GameFixture() {
    runtime_.reset();
    TypeRegistry::global().resetAllStatics();
}

void GameFixture::start(bool loadFirstScene) {
    auto store = fileStore_ ? PrefsStore::open(storePath_) : PrefsStore::inMemory();
    runtime_ = std::make_unique<Runtime>(std::move(store));
    if (install_) install_(*runtime_);
    if (loadFirstScene && runtime_->sceneCount() > 0 && runtime_->loadScene(0)) runtime_->finishFrameNow();
}

// The old runtime goes first, so its store is released before start opens the same path again.
void GameFixture::restart(bool loadFirstScene) {
    runtime_.reset();
    TypeRegistry::global().resetAllStatics();
    start(loadFirstScene);
}

// ASSERT_TRUE returns from this function only; the calling test continues after a failed load.
void GameFixture::loadNow(const std::string& scene) {
    ASSERT_TRUE(runtime_->loadScene(scene)) << scene;
    runtime_->finishFrameNow();
}

void GameFixture::loadNow(int buildIndex) {
    ASSERT_TRUE(runtime_->loadScene(buildIndex)) << buildIndex;
    runtime_->finishFrameNow();
}

SceneObject& GameFixture::get(const std::string& path) {
    SceneObject* object = runtime_->findPath(path);
    if (!object) throw std::runtime_error("no object at " + path);
    return *object;
}

void GameFixture::press(const std::string& path) {
    SceneObject* object = runtime_->findPath(path);
    ASSERT_NE(object, nullptr) << "no object at " << path;
    Button* button = object->get<Button>();
    ASSERT_NE(button, nullptr) << "no button at " << path;
    ASSERT_TRUE(button->press()) << "button not pressable: " << path;
}

// The marker text makes a comparison fail with the path in its message.
std::string GameFixture::text(const std::string& path) {
    Text* t = get(path).get<Text>();
    return t ? t->text : std::string("<no text at ") + path + ">";
}

bool GameFixture::active(const std::string& path) { return get(path).activeInHierarchy(); }

// The mover's collider may sit on a child, but the trigger's must be on the object itself.
void GameFixture::enterTrigger(SceneObject& mover, SceneObject& trigger) {
    Collider* a = mover.get<Collider>();
    if (!a) a = mover.getInChildren<Collider>(true);
    Collider* b = trigger.get<Collider>();
    if (!a || !b) throw std::runtime_error("enterTrigger needs colliders on both objects");
    TriggerPass::deliverEnter(*a, *b);
}

}  // namespace th::test
