// A download of a remote data document that is walked and mapped on the web worker, so the main
// thread gets only the field writes and the stop (a few dozen values), never the parse of a body
// of up to a megabyte.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/web_request.h"
#include "remote/config_mapping.h"
#include "remote/remote_document.h"

namespace th::remote {

class DocumentRequest : public WebRequest {
public:
    enum class Table {
        Game,       // the game data document's keys
        Common,     // the common document's keys
        ParseOnly,  // only whether the body is JSON
    };
    explicit DocumentRequest(Table table) : table_(table) {}

    // Set on the worker before completion; read on the main thread once isDone().
    struct Result {
        std::vector<FieldWrite> writes;     // the last write of each field, in first-write order
        std::optional<DocumentStop> stop;   // where the walk stopped (ParseOnly: the body is not JSON)
    };
    const Result& result() const { return result_; }

    // The walk the worker runs, for a body already at hand (tests, benchmarks). Logs one "Data:"
    // line per entry, as the game does.
    static Result walk(const std::string& body, Table table);

protected:
    void onBodyArrived(std::string& body) override;

private:
    Table table_;
    Result result_;
};

}  // namespace th::remote
