// The preferences store: a typed key-value map in memory, saved to SQLite by a writer thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/prefs_entry.h"
#include "engine/prefs_key_hash.h"
#include "engine/store_path.h"

namespace th {

class PrefsWriter;

// The map is the truth for every read and write and belongs to the main thread. endFrame
// hands the keys changed since the last endFrame (copied) to the writer, which commits each
// hand-over in one transaction, so a crash leaves on disk the state of some whole frame.
class PrefsStore {
public:
    using Kind = PrefsKind;
    using Entry = PrefsEntry;

    // Opens or creates the store at path (parent folders created) and loads all of it. A file
    // that cannot be opened or fails its integrity check is moved aside (timestamp suffix, with
    // its -wal/-shm files) with one error line, and the store starts empty on a fresh file.
    // When no file can be used at all the store runs from memory, with an error line.
    static std::unique_ptr<PrefsStore> open(const std::string& path);
    // No file and no writer thread.
    static std::unique_ptr<PrefsStore> inMemory();
    ~PrefsStore();
    PrefsStore(const PrefsStore&) = delete;
    PrefsStore& operator=(const PrefsStore&) = delete;

    bool has(std::string_view key) const;
    // An absent key, or one holding another type, reads as the fallback. A key holding another
    // type also logs one warning (per key and asked type, until the key is written again).
    int getInt(std::string_view key, int fallback = 0) const;
    float getFloat(std::string_view key, float fallback = 0.f) const;
    std::string getString(std::string_view key, std::string_view fallback = {}) const;
    std::optional<std::string> findString(std::string_view key) const;
    // A key written with another type takes the new type.
    void setInt(std::string_view key, int value);
    void setFloat(std::string_view key, float value);
    void setString(std::string_view key, std::string_view value);

    // Hands this frame's changed keys to the writer; never touches the disk.
    void endFrame();
    // Application pause: hands over and asks the writer to commit and sync at once; does not wait.
    void commitNow();
    // The first step of a quit: hands over and has the writer commit and checkpoint at once, as
    // the quit will, without waiting; changes after it are still saved by quit().
    void beginQuit();
    // Hands over, waits until everything handed over is committed, stops the writer. Later
    // changes stay in memory only.
    void quit();
    // After quit: how many changed keys never reached the file (a commit that kept failing, or a
    // file that could not be used at all). Always 0 for a store made by inMemory().
    std::size_t unsavedKeys() const { return unsaved_ + lost_; }
    // Waits until every batch handed over so far has been committed.
    void waitIdle();
    // Transactions that reached the file so far, this run (a first start makes one).
    std::uint64_t commits() const;

    // The whole store as one JSON object on one line, keys sorted. Non-finite floats print null.
    std::string dumpJson() const;
    std::size_t size() const { return map_.size(); }
    const std::string& path() const { return path_; }
    std::vector<Entry> entries() const;  // sorted by key

private:
    struct Slot {
        Kind kind = Kind::Int;
        int i = 0;
        float f = 0.f;
        std::string s;
        bool dirty = false;  // already listed in dirty_ for this frame
        bool lost = false;   // counted in lost_: changed while no file could be used
        // Asked types (bit per kind) already warned about, so a read each frame logs once.
        mutable std::uint8_t warnedKinds = 0;
    };
    using Map = std::unordered_map<std::string, Slot, PrefsKeyHash, std::equal_to<>>;

    PrefsStore(std::string path, std::unique_ptr<PrefsWriter> writer, bool fileWanted);
    // The item for key, created when absent; isNew tells whether it was.
    Map::value_type& locate(std::string_view key, bool& isNew);
    void markDirty(Map::value_type& item);
    void handOver(bool durable);
    const Slot* find(std::string_view key, Kind kind) const;
    void clearWarnings(Slot& slot) { slot.warnedKinds = 0; }

    Map map_;
    // Map nodes never move or go away (keys are never deleted), so pointers to them stay valid.
    std::vector<Map::value_type*> dirty_;
    std::string path_;
    std::unique_ptr<PrefsWriter> writer_;
    bool fileWanted_ = false;  // opened on a path: changes without a writer are lost, not intended
    std::size_t unsaved_ = 0;  // reported by the writer when it stopped
    std::uint64_t commits_ = 0;  // reported by the writer when it stopped
    std::size_t lost_ = 0;     // keys changed while there was no writer although a file was wanted
    bool lostReported_ = false;
};

}  // namespace th
