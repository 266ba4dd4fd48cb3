// Walking and mapping a remote document on the web worker.
#include "remote/document_request.h"

#include "engine/log.h"
#include "engine/outside_input.h"

namespace th::remote {

namespace {

// Later writes of a field replace earlier ones where they stand: applying the short list gives
// the fields the same values as applying every write in document order.
void keepLast(std::vector<FieldWrite>& kept, const FieldWrite& w) {
    for (FieldWrite& k : kept)
        if (k.field == w.field && k.instance == w.instance) {
            k = w;
            return;
        }
    kept.push_back(w);
}

}  // namespace

DocumentRequest::Result DocumentRequest::walk(const std::string& body, Table table) {
    Result out;
    if (table == Table::ParseOnly) {
        if (!isJson(body)) out.stop = DocumentStop{std::nullopt, "the body is not JSON"};
        return out;
    }
    out.stop = walkDocument(body, [&](const DocumentEntry& e) -> std::optional<std::string> {
        Log::info("Data: " + outside::escapeForLog(e.key) + " = " +
                  (e.valueIsNull ? std::string("null") : outside::escapeForLog(e.value)));
        const Verdict v = table == Table::Game ? mapGameEntry(e) : mapCommonEntry(e);
        if (v.outcome == Outcome::Stop) return v.reason;
        for (const FieldWrite& w : v.writes) keepLast(out.writes, w);
        return std::nullopt;
    });
    return out;
}

void DocumentRequest::onBodyArrived(std::string& body) {
    result_ = walk(body, table_);
    body.clear();  // nobody reads it: the result is what the main thread needs
    body.shrink_to_fit();
}

}  // namespace th::remote
