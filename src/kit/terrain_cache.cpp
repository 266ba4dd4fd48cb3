// The terrain's cache file: its bytes, its checks, and the load that falls back to generating.
#include "kit/terrain_cache.h"

#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "engine/log.h"
#include "engine/user_folders.h"
#include "kit/json_fields.h"

namespace th {
namespace {

// File: magic, format, key, payload size, payload checksum, then Terrain::encode()'s bytes.
constexpr char kMagic[8] = {'T', 'H', 'T', 'E', 'R', 'R', 'N', '\0'};
// A format mismatch makes readCacheFile refuse the file. The number is not part of the cache key,
// so a file of another format has the same name and is simply overwritten after generating. Raise
// it whenever the header or the layout written by encode() changes.
constexpr std::uint32_t kFormat = 1;
// 40 bytes: magic 8, format 4, a zero word 4, then key, payload size and checksum at 8 each. It
// must match what writeCacheFile puts, because the payload is taken from this offset.
constexpr std::size_t kHeaderSize = sizeof kMagic + 4 + 4 + 8 + 8 + 8;
// The largest terrain a terrain file may ask for (2049 samples a side) with its roads fits
// well within this; a bigger file is not ours.
constexpr std::uintmax_t kMaxCacheFileBytes = 64u << 20;
constexpr std::uint32_t kMaxRoadNameBytes = 1024;
constexpr std::uint32_t kMaxCentreLinePoints = 1u << 20;

// Appends values as their raw in-memory bytes, in the machine's own byte order, so T must be
// trivially copyable and the type passed to put() decides how many bytes the file gets. That is
// why callers cast sizes to a fixed width first.
class ByteWriter {
public:
    template <typename T>
    void put(T value) {
        char raw[sizeof(T)];
        std::memcpy(raw, &value, sizeof(T));
        bytes_.append(raw, sizeof(T));
    }
    void putBytes(std::string_view bytes) { bytes_.append(bytes); }
    std::string take() { return std::move(bytes_); }

private:
    std::string bytes_;
};

// Reads fixed-size values; once a read runs past the end every later read fails too.
class ByteReader {
public:
    explicit ByteReader(std::string_view bytes) : bytes_(bytes) {}
    template <typename T>
    bool get(T& value) {
        // at_ never passes the end, so the unsigned subtraction cannot wrap. On failure the value
        // keeps what it held, which lets callers do several reads and ask ok() once.
        if (!ok_ || bytes_.size() - at_ < sizeof(T)) return ok_ = false;
        std::memcpy(&value, bytes_.data() + at_, sizeof(T));
        at_ += sizeof(T);
        return true;
    }
    bool getBytes(std::size_t count, std::string& out) {
        // The count is compared with the bytes left before anything is copied, so a damaged length
        // cannot cause a large allocation.
        if (!ok_ || bytes_.size() - at_ < count) return ok_ = false;
        out.assign(bytes_.data() + at_, count);
        at_ += count;
        return true;
    }
    bool ok() const { return ok_; }
    bool atEnd() const { return at_ == bytes_.size(); }

private:
    std::string_view bytes_;
    std::size_t at_ = 0;
    bool ok_ = true;
};

bool finite(float v) { return std::isfinite(v); }

std::uint64_t cacheKey(std::string_view terrainFileBytes) {
    // The version is hashed along with the file's text, so changing either one leads to another
    // file name. The raw bytes count, not their meaning: an edit to whitespace also causes a fresh
    // generation.
    return terrainChecksum(std::string(terrainFileBytes) + "\ngenerator " + std::to_string(kTerrainGeneratorVersion));
}

std::string hex(std::uint64_t value) {
    // Sixteen digits and the terminating zero. Padding keeps every name the same length: 255
    // becomes 00000000000000ff.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

// The terrain in a cache file, or nullopt with the reason (empty when there is no file yet).
std::optional<Terrain> readCacheFile(const std::string& path, std::uint64_t key, std::string& why) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    // The error_code overload does not throw. why stays empty here, which loadTerrainCached takes
    // as an ordinary first run and does not log.
    if (ec) return std::nullopt;
    // Checked before reading, so an oversized file is never pulled into memory. The lower bound
    // also guarantees that a whole header is there.
    if (size < kHeaderSize || size > kMaxCacheFileBytes) {
        why = "wrong size (" + std::to_string(size) + " bytes)";
        return std::nullopt;
    }
    std::string bytes;
    if (auto text = kit::readTextFile(path, &why)) bytes = std::move(*text);
    else return std::nullopt;
    ByteReader header(std::string_view(bytes).substr(0, kHeaderSize));
    char magic[sizeof kMagic];
    std::uint32_t format = 0, reserved = 0;
    std::uint64_t storedKey = 0, payloadSize = 0, payloadChecksum = 0;
    // The reads follow the order of writeCacheFile, and their results can be ignored because a
    // failure sticks until header.ok() is asked below.
    for (char& c : magic) header.get(c);
    header.get(format);
    // Read only to step over the four bytes; the value is not checked.
    header.get(reserved);
    header.get(storedKey);
    header.get(payloadSize);
    header.get(payloadChecksum);
    if (!header.ok() || std::memcmp(magic, kMagic, sizeof kMagic) != 0 || format != kFormat) {
        why = "not a terrain cache of this format";
        return std::nullopt;
    }
    // The key is already in the file name, but the copy in the header also catches a file that was
    // renamed or copied to this name.
    if (storedKey != key) {
        why = "made from another terrain file or generator";
        return std::nullopt;
    }
    // A view into bytes, not a copy, so bytes must stay alive and unchanged until decode has
    // finished.
    const std::string_view payload = std::string_view(bytes).substr(kHeaderSize);
    if (payload.size() != payloadSize) {
        why = "wrong size (" + std::to_string(size) + " bytes)";
        return std::nullopt;
    }
    if (terrainChecksum(payload) != payloadChecksum) {
        why = "checksum mismatch";
        return std::nullopt;
    }
    // A matching checksum only says the payload is what was written; decode still checks that it
    // describes a terrain.
    auto terrain = Terrain::decode(payload);
    if (!terrain) why = "contents out of bounds";
    return terrain;
}

// Written beside its final name and renamed over it, so a reader sees the old file or the whole
// new one. Not synced: a file torn by a crash fails its checks and is made again.
bool writeCacheFile(const std::string& path, std::uint64_t key, const Terrain& terrain, std::string& why) {
    // Encoded first because the header in front of it carries its size and checksum.
    const std::string payload = terrain.encode();
    ByteWriter header;
    header.putBytes(std::string_view(kMagic, sizeof kMagic));
    header.put(kFormat);
    header.put(std::uint32_t{0});
    header.put(key);
    header.put(std::uint64_t(payload.size()));
    header.put(terrainChecksum(payload));
    std::error_code ec;
    // A failure here is not reported by itself: the stream below then cannot open its file, and
    // that is the error returned.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    // The process id keeps two games starting together from writing into one temporary file. It
    // lies in the same folder as the final file, so the rename stays within one file system.
    const std::string temporary = path + ".tmp-" + std::to_string(::getpid());
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << header.take() << payload;
        // Closed before the test, because buffered bytes may only fail to reach the disk at this
        // point, for instance when it is full.
        out.close();
        if (!out) {
            why = "cannot write " + temporary;
            std::filesystem::remove(temporary, ec);
            return false;
        }
    }
    std::filesystem::rename(temporary, path, ec);
    if (ec) {
        // The message is built before the cleanup, since remove() overwrites ec.
        why = "cannot rename " + temporary + ": " + ec.message();
        std::filesystem::remove(temporary, ec);
        return false;
    }
    return true;
}

}  // namespace

std::uint64_t terrainChecksum(std::string_view bytes) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (const char c : bytes) {
        // Without the cast, a byte of 0x80 or more would be sign-extended where char is signed and
        // flip the upper bits too, giving different checksums on different platforms.
        h ^= static_cast<unsigned char>(c);
        h *= 0x100000001b3ull;
    }
    return h;
}

std::string terrainCacheFolder() { return userCacheFolder() + "/trailhaul"; }

std::string terrainCacheFile(const std::string& cacheFolder, std::string_view terrainFileBytes) {
    return cacheFolder + "/terrain-" + hex(cacheKey(terrainFileBytes)) + ".bin";
}

// Field order and widths must match decode exactly, as nothing in the bytes labels them. The
// number of heights is not stored: decode takes it as samples squared. A 2 x 2 terrain without
// roads takes 20 bytes of fixed fields, 16 of heights and 4 for the road count, 40 in all.
std::string Terrain::encode() const {
    ByteWriter w;
    w.put(std::int32_t(samples_));
    w.put(spacing_);
    w.put(waterLevel_);
    w.put(minHeight_);
    w.put(maxHeight_);
    w.putBytes(std::string_view(reinterpret_cast<const char*>(heights_.data()), heights_.size() * sizeof(float)));
    w.put(std::uint32_t(roads_.size()));
    for (const auto& road : roads_) {
        w.put(std::uint32_t(road.name.size()));
        w.putBytes(road.name);
        w.put(std::uint8_t(road.closed ? 1 : 0));
        w.put(road.halfWidth);
        w.put(std::uint32_t(road.centreLine.size()));
        for (const Vec3& p : road.centreLine) {
            // Written one component at a time, so the bytes do not depend on how Vec3 is laid out.
            w.put(p.x);
            w.put(p.y);
            w.put(p.z);
        }
    }
    return w.take();
}

std::optional<Terrain> Terrain::decode(std::string_view bytes) {
    ByteReader r(bytes);
    Terrain t;
    std::int32_t samples = 0;
    // At least one cell, and no more samples than parseParams accepts. The upper limit also bounds
    // the heights allocated below to about 16.8 MB.
    if (!r.get(samples) || samples < 2 || samples > 2049) return std::nullopt;
    t.samples_ = samples;
    r.get(t.spacing_);
    r.get(t.waterLevel_);
    r.get(t.minHeight_);
    r.get(t.maxHeight_);
    // Written as !(spacing > 0) so that NaN is refused along with zero and negatives. The stored
    // range needs no test here, as it is compared with the heights later.
    if (!r.ok() || !(t.spacing_ > 0) || !finite(t.spacing_) || !finite(t.waterLevel_)) return std::nullopt;
    t.heights_.resize(std::size_t(samples) * std::size_t(samples));
    std::string raw;
    if (!r.getBytes(t.heights_.size() * sizeof(float), raw)) return std::nullopt;
    std::memcpy(t.heights_.data(), raw.data(), raw.size());
    for (const float h : t.heights_)
        if (!finite(h)) return std::nullopt;
    // The range places the physics heightfield: it must be the heights' own.
    const float storedMin = t.minHeight_, storedMax = t.maxHeight_;
    t.computeRange();
    if (t.minHeight_ != storedMin || t.maxHeight_ != storedMax) return std::nullopt;
    t.minHeight_ = storedMin;  // the stored bits (-0 and +0 compare equal)
    t.maxHeight_ = storedMax;
    std::uint32_t roads = 0;
    if (!r.get(roads) || roads > TerrainParams::kMaxRoads) return std::nullopt;
    for (std::uint32_t k = 0; k < roads; ++k) {
        TerrainRoad road;
        std::uint32_t nameBytes = 0, points = 0;
        std::uint8_t closed = 0;
        if (!r.get(nameBytes) || nameBytes > kMaxRoadNameBytes || !r.getBytes(nameBytes, road.name)) return std::nullopt;
        r.get(closed);
        r.get(road.halfWidth);
        // Checked before the resize below, so a bad count cannot demand more than 1048576 points.
        // A closed flag other than 0 or 1 is something encode never writes.
        if (!r.get(points) || points > kMaxCentreLinePoints || closed > 1) return std::nullopt;
        road.closed = closed == 1;
        road.centreLine.resize(points);
        for (Vec3& p : road.centreLine) {
            r.get(p.x);
            r.get(p.y);
            r.get(p.z);
        }
        if (!r.ok()) return std::nullopt;
        t.roads_.push_back(std::move(road));
    }
    // Leftover bytes mean the layout was misread, even if each field looked plausible.
    if (!r.atEnd()) return std::nullopt;
    return t;
}

TerrainLoad loadTerrainCached(const std::string& terrainFile, const std::string& cacheFolder) {
    TerrainLoad load;
    // The file is read once, and the same text gives the key and the parameters, so an edit made
    // meanwhile cannot store a terrain under the wrong key.
    const auto text = kit::readTextFile(terrainFile, &load.error);
    if (!text) return load;
    const std::string cachePath = terrainCacheFile(cacheFolder, *text);
    const std::uint64_t key = cacheKey(*text);
    std::string why;
    // A hit returns before the JSON is parsed at all; the parameters are needed only to generate.
    if (auto cached = readCacheFile(cachePath, key, why)) {
        load.terrain = std::move(cached);
        load.fromCache = true;
        return load;
    }
    if (!why.empty()) Log::warning("terrain: cache " + cachePath + " " + why + "; generating it again");
    std::string reason;
    auto params = Terrain::parseParams(*text, &reason);
    if (!params) {
        load.error = terrainFile + ": " + reason;
        return load;
    }
    load.terrain = Terrain::generate(*params);
    // why may still hold the reason the old cache was refused, but each failing path of
    // writeCacheFile assigns it anew before the warning uses it.
    if (!writeCacheFile(cachePath, key, *load.terrain, why))
        Log::warning("terrain: cannot keep the generated terrain in " + cacheFolder + " (" + why + ")");
    return load;
}

}  // namespace th
