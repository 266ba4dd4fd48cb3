// Fuzz target for the remote data: the document walk with both key tables, and the title-data
// answer with its mapping, on arbitrary bytes. The first byte picks which; the rest is the body.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/game_backend.h"
#include "remote/config_mapping.h"
#include "remote/remote_document.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string body(reinterpret_cast<const char*>(data) + 1, size - 1);
    using namespace th::remote;
    if (data[0] % 2 == 0) {
        // Both tables over the same walk, as the game and the linter read a document.
        std::size_t entries = 0;
        walkDocument(body, [&](const DocumentEntry& e) -> std::optional<std::string> {
            ++entries;
            const Verdict game = mapGameEntry(e);
            const Verdict common = mapCommonEntry(e);
            for (const FieldWrite& w : game.writes) (void)w.shown();
            (void)nearestKey(e.key, gameDocumentKeys());
            if (game.outcome == Outcome::Stop) return game.reason;
            if (common.outcome == Outcome::Stop) return common.reason;
            return std::nullopt;
        });
        (void)parseInteger(body);
        (void)parseDecimal(body);
    } else {
        std::optional<th::TitleData> map;
        std::string error;
        if (th::parseTitleDataAnswer(body, map, &error) && map) {
            const TitleMapping m = mapTitleData(*map);
            for (const TitleStep& step : m.steps)
                for (const FieldWrite& w : step.verdict.writes) (void)w.shown();
        }
    }
    return 0;
}
