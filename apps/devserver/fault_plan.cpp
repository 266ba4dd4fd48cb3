// Reading fault plans and query-parameter faults.
#include "devserver/fault_plan.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace th::devserver {

namespace {

bool truthy(const std::string& v) { return v == "1" || v == "true" || v == "yes"; }

}  // namespace

std::string FaultPlan::load(const std::string& path) {
    std::ifstream in(path);
    if (!in) return "cannot read " + path;
    std::stringstream text;
    text << in.rdbuf();
    // Parsing without exceptions yields a discarded value for bad JSON, which the next line
    // reports along with a root that is not an object.
    const auto root = nlohmann::json::parse(text.str(), nullptr, false);
    if (root.is_discarded() || !root.is_object()) return path + ": expected a JSON object of paths";
    // A value of the wrong type, such as a text for status, throws in get or value and comes back
    // as a message. Entries read before the bad one stay in byPath_, so a caller should not go on
    // with the plan after an error.
    try {
        for (const auto& [p, fault] : root.items()) {
            Fault f;
            if (!fault.is_object()) return path + ": " + p + ": expected an object";
            f.delaySeconds = fault.value("delay", 0.0);
            // Set only when the key is present: an unset status leaves the real answer's status
            // alone.
            if (fault.contains("status")) f.status = fault["status"].get<int>();
            if (fault.contains("body")) f.body = fault["body"].get<std::string>();
            f.nonJson = fault.value("nonJson", false);
            if (fault.contains("truncate")) f.truncate = fault["truncate"].get<std::size_t>();
            f.closeMidAnswer = fault.value("close", false);
            f.stall = fault.value("stall", false);
            if (fault.contains("location")) f.location = fault["location"].get<std::string>();
            byPath_[p] = f;
        }
    } catch (const nlohmann::json::exception& e) {
        return path + ": " + e.what();
    }
    return {};
}

Fault FaultPlan::forRequest(const std::string& path, const std::multimap<std::string, std::string>& query) const {
    Fault f;
    if (auto it = byPath_.find(path); it != byPath_.end()) f = it->second;
    // The query changes the copy field by field: a plan with delay 2 and a request with
    // ?status=500 give both faults, and ?stall=0 turns off a planned stall.
    for (const auto& [k, v] : query) {
        try {
            // A failed conversion throws before the assignment, so the planned value stays.
            if (k == "delay") f.delaySeconds = std::stod(v);
            else if (k == "status") f.status = std::stoi(v);
            else if (k == "body") f.body = v;
            else if (k == "nonJson") f.nonJson = truthy(v);
            else if (k == "truncate") f.truncate = std::stoul(v);
            else if (k == "close") f.closeMidAnswer = truthy(v);
            else if (k == "stall") f.stall = truthy(v);
            else if (k == "location") f.location = v;
        } catch (const std::exception&) {
            // A malformed number is ignored: the dev server answers normally.
        }
    }
    return f;
}

}  // namespace th::devserver
