// The remote data document format: a JSON root whose first element is a list of entries
// {"mkey": key, "mvalues": value}, walked in document order. Shared by the game, the operator
// linter and the fuzz target, so all three read a document the same way.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace th::remote {

// One entry as the walk hands it over: the key's text and the value's text form.
struct DocumentEntry {
    std::size_t index = 0;  // 0-based position in the entry list
    std::string key;
    std::string value;              // a string unchanged, a number as its decimal text, true/false
    bool valueIsNull = false;       // the value is JSON null (it has no text form)
    bool valueIsContainer = false;  // an object or array (its text is its JSON, or [...] / {...}
                                    // when nested too deep to show)
};

// Where and why processing of a document stopped.
struct DocumentStop {
    std::optional<std::size_t> entry;  // the entry at which it stopped; none: before the list
    std::string reason;
};

// What the visitor says about an entry: nothing to go on, or the reason to stop the document.
using EntryVisitor = std::function<std::optional<std::string>(const DocumentEntry&)>;

// Parses body and hands each entry to visit, in document order. Returns the stop, or nothing
// when every entry was visited. A body nested deeper than outside::kMaxJsonDepth stops at the
// root unparsed. Up to tens of milliseconds for a 1 MiB body: the game runs it off the main thread.
std::optional<DocumentStop> walkDocument(const std::string& body, const EntryVisitor& visit);

// Whether body parses as JSON at all (and nests no deeper than outside::kMaxJsonDepth).
bool isJson(const std::string& body);
// The stop reason of a body nested too deep.
std::string tooDeepReason();

// The conversions of the key tables, independent of the locale. Integers: a signed 32-bit
// decimal, blanks around and a leading sign allowed, no fraction. Decimals: a finite 32-bit
// floating-point decimal such as 30, 2.5 or -1e3 with a full stop as separator.
std::optional<int> parseInteger(const std::string& text);
std::optional<float> parseDecimal(const std::string& text);

}  // namespace th::remote
