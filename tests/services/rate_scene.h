// A small scene for the rating prompt and the mail handler, with the services they reach: a
// recording link opener and the real SMTP sender aimed at a test peer.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "content/engagement/rate_prompt.h"
#include "engine/describe.h"
#include "platform/operator_settings.h"
#include "platform/link_opener.h"
#include "platform/smtp_mail_sender.h"
#include "services/mail_handler.h"
#include "services/rate_manager.h"
#include "support/game_fixture.h"

namespace th::test {

inline SmtpSettings smtpSettingsFor(int port, const std::string& caFile, int timeoutSeconds = 10) {
    SmtpSettings s;
    s.host = "localhost";
    s.port = port;
    s.mailbox = "feedback@example.test";
    s.password = "wheelspin";
    s.caFile = caFile;
    s.timeoutSeconds = timeoutSeconds;
    return s;
}

// Runs frames (with short real sleeps, so background work can finish) until done() or timeout.
inline bool pumpUntil(GameFixture& game, const std::function<bool()>& done, int timeoutMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end) return false;
        game.frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

struct RateScene {
    std::shared_ptr<RecordingLinkOpener> links = std::make_shared<RecordingLinkOpener>();
    SmtpSettings smtp;
    std::string productName = "Trailhaul";

    GameFixture::Installer installer() {
        return [this](Runtime& rt) {
            registerTypes<RateManager, MailHandler>();
            rt.services().provide<LinkOpener>(links);
            auto settings = std::make_shared<OperatorSettings>();
            settings->productName = productName;
            settings->packageId = "com.trailhaul.offroad";
            rt.services().provide(settings);
            rt.services().provide<MailSender>(std::make_shared<SmtpMailSender>(smtp, rt.mainThread()));
            rt.addScene("RateTest", 0, [](Runtime& r) {
                SceneObject& persistent = r.createObject("Persistent");
                persistent.add<MailHandler>();
                content::buildRatePrompt(r.createObject("Canvas"));
            });
        };
    }
};

}  // namespace th::test
