// What a player hears in level 1, captured through OpenAL Soft's wave writer while the game runs
// in its window on the real clock: the level's sound has no beat or ping that repeats within
// 2 s, and taking a coin sounds the pick-up's bell. The script comes line by line through a
// pipe, so the test waits in real time between its steps.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "desktop/audio_player.h"
#include "desktop/scripted_game.h"
#include "desktop/x_server.h"
#include "engine/log.h"
#include "engine/media.h"
#include "engine/runtime.h"
#include "support/game_fixture.h"

namespace th::test {
namespace {

using Clock = std::chrono::steady_clock;

// The wave writer's output: 32-bit float (or 16-bit) frames, mixed down to one channel.
struct Sound {
    int rate = 0;
    std::vector<float> samples;
    double seconds() const { return rate ? double(samples.size()) / rate : 0; }
};

Sound readWav(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    Sound sound;
    auto u16 = [&](std::size_t at) { std::uint16_t v; std::memcpy(&v, &bytes[at], 2); return v; };
    auto u32 = [&](std::size_t at) { std::uint32_t v; std::memcpy(&v, &bytes[at], 4); return v; };
    int channels = 0, bits = 0;
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        const std::string id(&bytes[at], 4);
        const std::size_t size = u32(at + 4), body = at + 8;
        if (id == "fmt " && body + 16 <= bytes.size()) {
            channels = u16(body + 2);
            sound.rate = int(u32(body + 4));
            bits = u16(body + 14);
        } else if (id == "data" && channels > 0 && (bits == 32 || bits == 16)) {
            // A writer cut short leaves the size unwritten: take what is there.
            const std::size_t frameBytes = std::size_t(channels) * std::size_t(bits / 8);
            const std::size_t end = std::min(bytes.size(), size ? body + size : bytes.size());
            for (std::size_t f = body; f + frameBytes <= end; f += frameBytes) {
                float mixed = 0;
                for (int c = 0; c < channels; ++c) {
                    if (bits == 32) {
                        float v;
                        std::memcpy(&v, &bytes[f + std::size_t(c) * 4], 4);
                        mixed += v;
                    } else {
                        std::int16_t v;
                        std::memcpy(&v, &bytes[f + std::size_t(c) * 2], 2);
                        mixed += float(v) / 32768.0f;
                    }
                }
                sound.samples.push_back(mixed / float(channels));
            }
            break;
        }
        at = body + size + (size & 1);
    }
    return sound;
}

// Loudness in 10 ms steps over [from, to) seconds.
std::vector<double> envelope(const Sound& s, double from, double to) {
    const std::size_t step = std::size_t(s.rate / 100);
    std::vector<double> out;
    for (std::size_t i = std::size_t(std::max(0.0, from) * s.rate); i + step <= std::size_t(to * s.rate) && i + step <= s.samples.size();
         i += step) {
        double sum = 0;
        for (std::size_t k = i; k < i + step; ++k) sum += double(s.samples[k]) * s.samples[k];
        out.push_back(std::sqrt(sum / double(step)));
    }
    return out;
}

// The strongest repetition of the envelope with a period from 0.05 s to 2 s: a local maximum of
// its autocorrelation, how far it rises above the lowest correlation at shorter lags
// (prominence), and the share of the level that repeats (depth: autocovariance over the mean
// level squared). A ping every 0.3 s over wind gives a prominence above 1 and a depth near 0.2;
// a natural bed of wind, birds and an idling engine stays far below both.
struct Repetition {
    double period = 0, prominence = 0, depth = 0;
};
Repetition strongestRepetition(const std::vector<double>& e) {
    double mean = 0;
    for (double v : e) mean += v;
    mean /= double(e.size());
    double variance = 0;
    for (double v : e) variance += (v - mean) * (v - mean);
    variance /= double(e.size());
    const std::size_t maxLag = std::min<std::size_t>(201, e.size() / 2);
    std::vector<double> r(maxLag + 1, 0);
    for (std::size_t k = 1; k <= maxLag; ++k) {
        double c = 0;
        for (std::size_t i = 0; i + k < e.size(); ++i) c += (e[i] - mean) * (e[i + k] - mean);
        r[k] = c / double(e.size() - k) / variance;
    }
    Repetition best;
    double lowest = 1;
    for (std::size_t k = 1; k < maxLag; ++k) {
        lowest = std::min(lowest, r[k]);
        if (k >= 5 && r[k] > r[k - 1] && r[k] >= r[k + 1] && r[k] - lowest > best.prominence)
            best = {double(k) / 100, r[k] - lowest, r[k] * variance / (mean * mean)};
    }
    return best;
}

// Power at one frequency in 20 ms blocks over [from, to) seconds (Goertzel); the largest block.
double loudestTone(const Sound& s, double frequency, double from, double to) {
    const std::size_t block = std::size_t(s.rate / 50);
    const double w = 2 * std::cos(2 * M_PI * frequency / s.rate);
    double loudest = 0;
    for (std::size_t i = std::size_t(std::max(0.0, from) * s.rate); i + block <= std::size_t(to * s.rate) && i + block <= s.samples.size();
         i += block) {
        double a = 0, b = 0;
        for (std::size_t k = i; k < i + block; ++k) {
            const double c = s.samples[k] + w * a - b;
            b = a;
            a = c;
        }
        loudest = std::max(loudest, a * a + b * b - w * a * b);
    }
    return loudest;
}

double since(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

TEST(WindowListening, LevelSoundHasNoShortRepeatAndACoinRingsItsBell) {
    ASSERT_TRUE(testDisplay().ready()) << testDisplay().error();
    TempDir dir;
    // Its sound goes to a WAV file through OpenAL Soft's wave writer.
    const std::string wav = dir.file("heard.wav"), conf = dir.file("alsoft.conf");
    std::ofstream(conf) << "[general]\ndrivers=wave\n[wave]\nfile=" << wav << "\n";
    ScriptedGame game(dir, "1280x720", {{"ALSOFT_DRIVERS", "wave"}, {"ALSOFT_CONF", conf}});
    ASSERT_EQ(game.command("advance 0.5"), "ok");  // the menu's first run: ambient sound on
    game.command("dialog no");                     // its gift offer, if any
    ASSERT_EQ(game.command("prefs set-int LevelID 1"), "ok");
    ASSERT_EQ(game.command("scene load MainLevel"), "ok");
    ASSERT_EQ(game.command("advance 0.5"), "ok");
    const Clock::time_point levelHeard = Clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(4500));  // the level as it sounds, the truck idling

    const std::string before = game.command("get ItemManager TotalScore");
    const Clock::time_point taken = Clock::now();
    ASSERT_EQ(game.command("teleport Truck0 to Level/Level1/Coins/Coin1"), "ok");
    ASSERT_EQ(game.command("frames 3"), "ok");
    EXPECT_NE(game.command("get ItemManager TotalScore"), before) << "the coin was taken";
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    const Clock::time_point quit = Clock::now();
    game.quit();

    const Sound heard = readWav(wav);
    ASSERT_GT(heard.rate, 0) << "no capture at " << wav;
    ASSERT_GT(heard.seconds(), 6.0);
    // The capture ends when the game quits: count back from there.
    const double end = heard.seconds();
    const double levelFrom = end - since(levelHeard, quit) + 0.3, coinAt = end - since(taken, quit);

    const std::vector<double> level = envelope(heard, levelFrom, coinAt - 0.1);
    ASSERT_GT(level.size(), 350u);
    double mean = 0;
    for (double v : level) mean += v / double(level.size());
    EXPECT_GT(mean, 0.003) << "the level is not silent";
    const Repetition repeat = strongestRepetition(level);
    EXPECT_FALSE(repeat.prominence > 0.4 && repeat.depth > 0.08)
        << "a sound repeats every " << repeat.period << " s (prominence " << repeat.prominence << ", depth " << repeat.depth
        << ")";

    // The pick-up's bell (E6 then A6) rings out over the level's own sound.
    const double bell = loudestTone(heard, 1760.0, coinAt - 0.2, coinAt + 0.9);
    const double bed = loudestTone(heard, 1760.0, levelFrom, coinAt - 0.3);
    EXPECT_GT(bell, bed * 10) << "bell " << bell << " over the level's " << bed;
}

// A clip the game has no sound for is silence and one warning, never a stand-in sound.
TEST(WindowListening, AClipWithoutSoundIsSilentWithOneWarning) {
    testDisplay();  // the silent device
    desktop::AudioPlayer audio;
    ASSERT_TRUE(audio.available());
    Runtime rt{nullptr};
    rt.createObject("Camera").add<Camera>();
    AudioSource& loop = rt.createObject("Loop").add<AudioSource>();
    loop.clip = "no_such_sound";
    loop.loop = true;
    AudioSource& once = rt.createObject("Once").add<AudioSource>();
    once.clip = "no_such_sound";
    const std::size_t warnings = Log::capture().count("no sound for the clip no_such_sound");
    loop.play();
    once.play();
    for (int i = 0; i < 3; ++i) audio.update(rt);
    EXPECT_EQ(audio.playingCount(), 0);
    EXPECT_TRUE(loop.isPlaying()) << "the loop plays on, silent";
    EXPECT_FALSE(once.isPlaying()) << "a one-shot with nothing to hear is over at once";
    EXPECT_EQ(Log::capture().count("no sound for the clip no_such_sound"), warnings + 1);
}

}  // namespace
}  // namespace th::test
