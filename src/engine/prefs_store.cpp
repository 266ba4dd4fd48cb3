// The preferences store: typed reads and writes on the in-memory map, frame hand-over, JSON dump.
#include "engine/prefs_store.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "engine/log.h"
#include "engine/prefs_db.h"
#include "engine/prefs_writer.h"

namespace th {

namespace {

// Keeps typed preferences in a hash map and passes the changed ones to a writer thread at frame
// ends. A setter locates or creates the key's slot, and a real change flags it dirty and lists it
// in dirty_; handOver then copies the listed slots into one batch, clears the flags and submits
// it. endFrame, commitNow, beginQuit and quit go through handOver; quit then drops the writer, and
// later changes stay in memory. Getters share find, which treats a type mismatch like an absent
// key. The map, dirty list and counters have no lock, so calls belong on one thread.
bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void appendJsonString(std::string& out, std::string_view text) {
    out += '"';
    for (const char c : text) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    static constexpr char kHex[] = "0123456789abcdef";
                    out += "\\u00";
                    out += kHex[(c >> 4) & 0xf];
                    out += kHex[c & 0xf];
                } else {
                    out += c;
                }
        }
    }
    out += '"';
}

const char* kindName(PrefsKind kind) {
    switch (kind) {
        case PrefsKind::Int: return "an int";
        case PrefsKind::Float: return "a float";
        case PrefsKind::String: return "a string";
    }
    return "a value";
}

template <typename T>
void appendNumber(std::string& out, T value) {
    char text[32];
    // to_chars ignores the locale and gives the shortest text that reads back as the same value:
    // 0.1f gives 0.1 and 1.0f gives 1. The 32 bytes hold the longest int or float in that form.
    const auto result = std::to_chars(text, text + sizeof text, value);
    out.append(text, result.ptr);
}

}  // namespace

PrefsStore::PrefsStore(std::string path, std::unique_ptr<PrefsWriter> writer, bool fileWanted)
    : path_(std::move(path)), writer_(std::move(writer)), fileWanted_(fileWanted) {}

std::unique_ptr<PrefsStore> PrefsStore::open(const std::string& path) {
    std::vector<Entry> loaded;
    std::unique_ptr<PrefsDb> db = PrefsDb::open(path, loaded);
    // A null db leaves the store without a writer; the true passed as fileWanted below makes
    // handOver count its changes as lost.
    std::unique_ptr<PrefsWriter> writer = db ? std::make_unique<PrefsWriter>(std::move(db)) : nullptr;
    std::unique_ptr<PrefsStore> store(new PrefsStore(path, std::move(writer), true));
    store->map_.reserve(loaded.size());
    // Loaded slots start with dirty false, so opening a store does not queue its own contents for
    // writing.
    for (Entry& e : loaded)
        store->map_.emplace(std::move(e.key), Slot{e.kind, e.i, e.f, std::move(e.s), false});
    return store;
}

std::unique_ptr<PrefsStore> PrefsStore::inMemory() {
    return std::unique_ptr<PrefsStore>(new PrefsStore({}, nullptr, false));
}

PrefsStore::~PrefsStore() { quit(); }

const PrefsStore::Slot* PrefsStore::find(std::string_view key, Kind kind) const {
    const auto it = map_.find(key);
    if (it == map_.end()) return nullptr;
    const Slot& slot = it->second;
    if (slot.kind == kind) return &slot;
    // One bit per asked type: Float gives 1 << 1 = 2, String 1 << 2 = 4. The mask is mutable so
    // that this const read can record the warning.
    const std::uint8_t bit = std::uint8_t(1u << int(kind));
    if (!(slot.warnedKinds & bit)) {
        slot.warnedKinds |= bit;
        Log::warning("prefs store: key " + it->first + " holds " + kindName(slot.kind) + ", not " +
                     kindName(kind) + "; the read gives the default");
    }
    return nullptr;
}

bool PrefsStore::has(std::string_view key) const { return map_.find(key) != map_.end(); }

int PrefsStore::getInt(std::string_view key, int fallback) const {
    const Slot* slot = find(key, Kind::Int);
    return slot ? slot->i : fallback;
}

float PrefsStore::getFloat(std::string_view key, float fallback) const {
    const Slot* slot = find(key, Kind::Float);
    return slot ? slot->f : fallback;
}

std::string PrefsStore::getString(std::string_view key, std::string_view fallback) const {
    const Slot* slot = find(key, Kind::String);
    return slot ? slot->s : std::string(fallback);
}

std::optional<std::string> PrefsStore::findString(std::string_view key) const {
    const Slot* slot = find(key, Kind::String);
    if (!slot) return std::nullopt;
    return slot->s;
}

PrefsStore::Map::value_type& PrefsStore::locate(std::string_view key, bool& isNew) {
    auto it = map_.find(key);
    isNew = it == map_.end();
    if (isNew) it = map_.emplace(std::string(key), Slot{}).first;
    return *it;
}

void PrefsStore::markDirty(Map::value_type& item) {
    // A key set five times in one frame is listed once, and the batch carries its last value.
    if (item.second.dirty) return;
    item.second.dirty = true;
    dirty_.push_back(&item);
}

void PrefsStore::setInt(std::string_view key, int value) {
    bool isNew;
    auto& item = locate(key, isNew);
    Slot& slot = item.second;
    // A new slot already reads as Int 0, so without isNew a first setInt(key, 0) would look
    // unchanged and never be saved.
    if (!isNew && slot.kind == Kind::Int && slot.i == value) return;
    // The swap releases the text's storage, which clear() would keep for a slot that now holds a
    // number.
    if (slot.kind == Kind::String) std::string().swap(slot.s);
    if (slot.kind != Kind::Int) clearWarnings(slot);
    slot.kind = Kind::Int;
    slot.i = value;
    markDirty(item);
}

void PrefsStore::setFloat(std::string_view key, float value) {
    bool isNew;
    auto& item = locate(key, isNew);
    Slot& slot = item.second;
    // Comparing bits makes a repeated identical NaN count as unchanged, although NaN != NaN, so it
    // is not saved again each frame. Going from 0 to -0 does count as a change.
    if (!isNew && slot.kind == Kind::Float && sameBits(slot.f, value)) return;
    if (slot.kind == Kind::String) std::string().swap(slot.s);
    if (slot.kind != Kind::Float) clearWarnings(slot);
    slot.kind = Kind::Float;
    slot.f = value;
    markDirty(item);
}

void PrefsStore::setString(std::string_view key, std::string_view value) {
    bool isNew;
    auto& item = locate(key, isNew);
    Slot& slot = item.second;
    if (!isNew && slot.kind == Kind::String && slot.s == value) return;
    if (slot.kind != Kind::String) clearWarnings(slot);
    slot.kind = Kind::String;
    slot.s.assign(value);
    markDirty(item);
}

void PrefsStore::handOver(bool durable) {
    if (!writer_) {
        for (Map::value_type* item : dirty_) {
            item->second.dirty = false;
            // The lost flag is never cleared, so a key changed in three frames adds one to lost_.
            // A store made by inMemory() counts nothing.
            if (fileWanted_ && !item->second.lost) {
                item->second.lost = true;
                ++lost_;
            }
        }
        dirty_.clear();
        return;
    }
    // A durable request goes through even without changes, because earlier frames may be committed
    // but not yet checkpointed.
    if (dirty_.empty() && !durable) return;
    PrefsWriter::Batch batch = writer_->takeSpare();
    batch.reserve(dirty_.size());
    for (Map::value_type* item : dirty_) {
        Slot& slot = item->second;
        slot.dirty = false;
        batch.push_back(Entry{item->first, slot.kind, slot.i, slot.f,
                              slot.kind == Kind::String ? slot.s : std::string()});
    }
    dirty_.clear();
    writer_->submit(std::move(batch), durable);
}

void PrefsStore::endFrame() { handOver(false); }

void PrefsStore::commitNow() { handOver(true); }

void PrefsStore::beginQuit() {
    handOver(false);
    if (writer_) writer_->beginFinishing();
}

void PrefsStore::quit() {
    if (!writer_) {
        // The destructor also lands here after an explicit quit(): the writer is gone by then, and
        // keys changed since are counted as lost.
        handOver(false);
        if (lost_ > 0 && !lostReported_) {
            lostReported_ = true;
            Log::error("prefs store: " + std::to_string(lost_) + " changed keys could not be saved to " + path_ +
                       " (the file could not be used this run)");
        }
        return;
    }
    handOver(false);
    // stop() joins the thread, so both counters are final when read. They must be copied before
    // reset() destroys the writer, since unsavedKeys() and commits() answer from the copies
    // afterwards.
    writer_->stop();
    unsaved_ = writer_->unsavedKeys();
    commits_ = writer_->commits();
    writer_.reset();
}

void PrefsStore::waitIdle() {
    if (writer_) writer_->waitIdle();
}

std::uint64_t PrefsStore::commits() const { return writer_ ? writer_->commits() : commits_; }

std::vector<PrefsStore::Entry> PrefsStore::entries() const {
    std::vector<Entry> out;
    out.reserve(map_.size());
    for (const auto& [key, slot] : map_) out.push_back(Entry{key, slot.kind, slot.i, slot.f, slot.s});
    // The hash map's order is unspecified; sorting gives stores with equal contents the same dump.
    std::sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
    return out;
}

std::string PrefsStore::dumpJson() const {
    std::string out = "{";
    bool first = true;
    for (const Entry& e : entries()) {
        if (!first) out += ',';
        first = false;
        appendJsonString(out, e.key);
        out += ':';
        switch (e.kind) {
            case Kind::Int:
                appendNumber(out, e.i);
                break;
            case Kind::Float:
                // JSON has no NaN or infinity.
                if (std::isfinite(e.f))
                    appendNumber(out, e.f);
                else
                    out += "null";
                break;
            case Kind::String:
                appendJsonString(out, e.s);
                break;
        }
    }
    out += '}';
    return out;
}

}  // namespace th
