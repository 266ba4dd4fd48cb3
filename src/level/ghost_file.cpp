// Encoding, checking and decoding of ghost files (see ghost_file.h).
#include "level/ghost_file.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>

namespace th {
namespace {

// Turns a GhostRun into one flat byte string and back, and samples a run at a given time. The
// layout is a fixed header, equally sized frames and a trailing CRC-32 of everything before it, so
// encodeGhost and readGhostBytes must keep the same field order. decodeGhost and checkGhost share
// that one reader and differ only in whether the frames are kept. poseAt works on the decoded
// frames and blends the two nearest to the requested time.
constexpr char kMagic[8] = {'T', 'H', 'G', 'H', 'O', 'S', 'T', '\0'};
// The magic's 8 bytes, then seven 4-byte fields from version to frame count: 36 bytes.
constexpr std::size_t kHeaderBytes = sizeof kMagic + 7 * 4;

// Values are copied to and from the file as they lie in memory, and crc32 also relies on this byte
// order when it loads words.
static_assert(std::endian::native == std::endian::little, "ghost files are written little-endian");

void putU32(std::string& out, std::uint32_t value) { out.append(reinterpret_cast<const char*>(&value), 4); }
void putF32(std::string& out, float value) { out.append(reinterpret_cast<const char*>(&value), 4); }

// Reads fixed-size values from the front of a byte range the caller has sized.
struct Reader {
    std::string_view bytes;
    std::size_t at = 0;
    // Copied with memcpy because the position need not be aligned. Nothing here checks the range,
    // so the length must be known to suffice before the call.
    std::uint32_t u32() {
        std::uint32_t value;
        std::memcpy(&value, bytes.data() + at, 4);
        at += 4;
        return value;
    }
    float f32() {
        float value;
        std::memcpy(&value, bytes.data() + at, 4);
        at += 4;
        return value;
    }
};

// Seven floats of position and rotation, then three per wheel: four wheels give 28 + 48 = 76
// bytes.
std::size_t frameBytes(int wheelCount) { return 7 * 4 + std::size_t(wheelCount) * 3 * 4; }

bool refuse(std::string* why, const std::string& reason) {
    if (why) *why = reason;
    return false;
}

}  // namespace

// Eight bytes a step (slicing by 8): a ghost file of a few minutes' run is a few hundred
// kilobytes, read at every level start and again when a run may replace it.
std::uint32_t crc32(std::string_view bytes) {
    using Tables = std::array<std::array<std::uint32_t, 256>, 8>;
    // Built once, at the first call. Table 0 steps the CRC over a single byte; table k gives the
    // effect of a byte that is followed by k zero bytes.
    static const Tables tables = [] {
        Tables t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[0][i] = c;
        }
        for (std::size_t slice = 1; slice < t.size(); ++slice)
            for (std::uint32_t i = 0; i < 256; ++i)
                t[slice][i] = (t[slice - 1][i] >> 8) ^ t[0][t[slice - 1][i] & 0xFF];
        return t;
    }();
    // Starting from all ones makes leading zero bytes count. Empty input skips both loops and
    // returns 0.
    std::uint32_t c = 0xFFFFFFFFu;
    const char* at = bytes.data();
    std::size_t left = bytes.size();
    for (; left >= 8; at += 8, left -= 8) {
        std::uint32_t low, high;
        std::memcpy(&low, at, 4);
        std::memcpy(&high, at + 4, 4);
        // The CRC so far is folded into the first four bytes only. The first byte has seven more
        // after it in the block, hence table 7, and the last has none, hence table 0.
        low ^= c;
        c = tables[7][low & 0xFF] ^ tables[6][(low >> 8) & 0xFF] ^ tables[5][(low >> 16) & 0xFF] ^
            tables[4][low >> 24] ^ tables[3][high & 0xFF] ^ tables[2][(high >> 8) & 0xFF] ^
            tables[1][(high >> 16) & 0xFF] ^ tables[0][high >> 24];
    }
    // The last 0 to 7 bytes go one at a time: 20 bytes take two steps of eight and four of these.
    for (; left > 0; ++at, --left) c = tables[0][(c ^ static_cast<unsigned char>(*at)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

std::string encodeGhost(const GhostRun& run) {
    std::string out;
    // The exact final size, so the string need not grow while it is filled.
    out.reserve(kHeaderBytes + run.frames.size() * frameBytes(run.wheelCount) + 4);
    out.append(kMagic, sizeof kMagic);
    putU32(out, kGhostVersion);
    putU32(out, std::uint32_t(run.level));
    putU32(out, std::uint32_t(run.truck));
    putU32(out, std::uint32_t(run.wheelCount));
    putU32(out, run.stepMicros);
    putU32(out, run.runMillis);
    putU32(out, std::uint32_t(run.frames.size()));
    for (const GhostFrame& frame : run.frames) {
        for (float v : {frame.position.x, frame.position.y, frame.position.z}) putF32(out, v);
        for (float v : {frame.rotation.x, frame.rotation.y, frame.rotation.z, frame.rotation.w}) putF32(out, v);
        for (int w = 0; w < run.wheelCount; ++w) {
            // Each frame must take the same number of bytes, so missing wheels are written as
            // default ones and wheels beyond wheelCount are dropped.
            const GhostWheel wheel = std::size_t(w) < frame.wheels.size() ? frame.wheels[std::size_t(w)] : GhostWheel{};
            putF32(out, wheel.spin);
            putF32(out, wheel.steer);
            putF32(out, wheel.suspension);
        }
    }
    // The checksum is worked out before its own four bytes are appended, so it covers the header
    // and the frames but not itself.
    putU32(out, crc32(out));
    return out;
}

namespace {

// Every check of a ghost file; the frames are kept only when `keepFrames` is set.
std::optional<GhostRun> readGhostBytes(std::string_view bytes, std::string* why, bool keepFrames) {
    // The size is tested first: it keeps the magic comparison, the header reads and the checksum
    // read within the bytes.
    if (bytes.size() < kHeaderBytes + 4 || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) {
        refuse(why, "not a ghost file");
        return std::nullopt;
    }
    // Checked before the version, so a damaged file is reported as damaged and not as some odd
    // version.
    Reader tail{bytes, bytes.size() - 4};
    if (tail.u32() != crc32(bytes.substr(0, bytes.size() - 4))) {
        refuse(why, "damaged (checksum mismatch)");
        return std::nullopt;
    }
    Reader in{bytes, sizeof kMagic};
    const std::uint32_t version = in.u32();
    if (version != kGhostVersion) {
        refuse(why, "version " + std::to_string(version) + " (this game reads version " + std::to_string(kGhostVersion) + ")");
        return std::nullopt;
    }
    GhostRun run;
    run.level = int(in.u32());
    run.truck = int(in.u32());
    const std::uint32_t wheels = in.u32();
    run.stepMicros = in.u32();
    run.runMillis = in.u32();
    const std::uint32_t frames = in.u32();
    // Wheels are compared while still unsigned, so a huge count cannot turn negative and slip
    // through. A zero step is refused because poseAt divides by it.
    if (wheels > std::uint32_t(kGhostMaxWheels) || frames == 0 || frames > kGhostMaxFrames || run.stepMicros == 0 ||
        run.stepMicros > 1'000'000 || run.level < 0 || run.truck < 0) {
        refuse(why, "out of bounds (wheels " + std::to_string(wheels) + ", frames " + std::to_string(frames) + ")");
        return std::nullopt;
    }
    run.wheelCount = int(wheels);
    // An exact match is what lets the loop below read without range checks. Two frames of four
    // wheels need 36 + 152 + 4 = 192 bytes.
    if (bytes.size() != kHeaderBytes + frames * frameBytes(run.wheelCount) + 4) {
        refuse(why, "its length does not match its frame count");
        return std::nullopt;
    }
    // Allocated only now, when the frame count is known to be backed by real bytes.
    if (keepFrames) run.frames.resize(frames);
    GhostFrame checked;  // where each frame is read when it is not kept
    for (std::uint32_t f = 0; f < frames; ++f) {
        GhostFrame& frame = keepFrames ? run.frames[f] : checked;
        // Braces evaluate their values from left to right, which keeps the reads in file order;
        // plain function arguments would not promise that.
        frame.position = {in.f32(), in.f32(), in.f32()};
        frame.rotation = {in.f32(), in.f32(), in.f32(), in.f32()};
        frame.wheels.resize(std::size_t(run.wheelCount));
        for (GhostWheel& wheel : frame.wheels) wheel = {in.f32(), in.f32(), in.f32()};
        const float values[] = {frame.position.x, frame.position.y, frame.position.z, frame.rotation.w};
        if (!std::all_of(std::begin(values), std::end(values), [](float v) { return std::isfinite(v); })) {
            refuse(why, "a frame holds a value that is not a number");
            return std::nullopt;
        }
    }
    return run;
}

}  // namespace

std::optional<GhostRun> decodeGhost(std::string_view bytes, std::string* why) { return readGhostBytes(bytes, why, true); }

// The run that comes back has its header fields but no frames, so poseAt on it gives a default
// pose.
std::optional<GhostRun> checkGhost(std::string_view bytes, std::string* why) { return readGhostBytes(bytes, why, false); }

GhostFrame GhostRun::poseAt(double seconds) const {
    GhostFrame pose;
    poseAt(seconds, pose);
    return pose;
}

void GhostRun::poseAt(double seconds, GhostFrame& pose) const {
    if (frames.empty()) {
        pose = {};
        return;
    }
    const double step = stepMicros / 1e6;
    // Times before the start give the first frame and times after the end give the last. With a 20
    // ms step, 0.05 s becomes 2.5: frame 2, blended halfway to frame 3.
    const double at = std::clamp(seconds / step, 0.0, double(frames.size() - 1));
    const std::size_t i = std::size_t(at);
    // The last frame has no successor to blend with; a run of one frame always ends here.
    if (i + 1 >= frames.size()) {
        pose = frames.back();
        return;
    }
    const float t = float(at - double(i));
    const GhostFrame& a = frames[i];
    const GhostFrame& b = frames[i + 1];
    pose = a;
    pose.position = a.position + (b.position - a.position) * t;
    // Normalised linear blend, along the shorter way round: steps are 20 ms apart.
    const float sign = (a.rotation.x * b.rotation.x + a.rotation.y * b.rotation.y + a.rotation.z * b.rotation.z +
                        a.rotation.w * b.rotation.w) < 0 ? -1.0f : 1.0f;
    // A quaternion and its negative are the same rotation. Halfway between w = 1 and w = -1 a
    // plain blend would cancel to 0, while the flipped sign keeps it at 1.
    Quat q{a.rotation.x + (sign * b.rotation.x - a.rotation.x) * t, a.rotation.y + (sign * b.rotation.y - a.rotation.y) * t,
           a.rotation.z + (sign * b.rotation.z - a.rotation.z) * t, a.rotation.w + (sign * b.rotation.w - a.rotation.w) * t};
    const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    // A zero quaternion stays as it is, since dividing by its length would give NaN.
    if (length > 0) q = {q.x / length, q.y / length, q.z / length, q.w / length};
    pose.rotation = q;
    // Wheels that b lacks keep the values copied from a. Spin is blended as a plain number with no
    // wrap at a full turn: halfway from 6.2 to 6.4 is 6.3.
    for (std::size_t w = 0; w < pose.wheels.size() && w < b.wheels.size(); ++w) {
        pose.wheels[w].steer = a.wheels[w].steer + (b.wheels[w].steer - a.wheels[w].steer) * t;
        pose.wheels[w].suspension = a.wheels[w].suspension + (b.wheels[w].suspension - a.wheels[w].suspension) * t;
        pose.wheels[w].spin = a.wheels[w].spin + (b.wheels[w].spin - a.wheels[w].spin) * t;
    }
}

}  // namespace th
