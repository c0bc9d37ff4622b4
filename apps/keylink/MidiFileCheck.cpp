/*
 * Checks the bytes in one forward pass: the header's fixed fields first, then chunk by chunk, with
 * a TrackWalk for each MTrk chunk while chunks of other names are stepped over. A chunk's or
 * event's stated length is compared with the bytes left before the position moves by it. The first
 * fault found ends the check and is returned as text, so the track counts are compared only once
 * every chunk has passed.
 */
#include "MidiFileCheck.h"

#include <cstddef>
#include <string_view>

namespace keylink {
namespace {

constexpr std::size_t kChunkHeader = 8;
constexpr std::size_t kHeaderLength = 6;

// The first byte is the most significant: 01 E0 gives 1 * 256 + 224 = 480. The caller makes sure
// that many bytes are there, and more than four would push the first ones out of the result.
std::uint32_t bigEndian(const std::uint8_t* at, int bytes) {
    std::uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) value = (value << 8) | at[i];
    return value;
}

// The view points into the vector and copies nothing; four bytes must remain at this position,
// which both callers check first.
std::string_view chunkName(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return {reinterpret_cast<const char*>(&bytes[at]), 4};
}

// Data bytes after a channel message's status: one for program and channel pressure.
int dataBytes(std::uint8_t status) {
    // The low four bits are the channel and do not change the length: 0xC5 becomes 0xC0 and takes
    // one byte, 0x93 becomes 0x90 and takes two.
    const int kind = status & 0xF0;
    return kind == 0xC0 || kind == 0xD0 ? 1 : 2;
}

// Reads the events of one track's data; the fault, or nothing.
class TrackWalk {
public:
    // The data is borrowed, so it must outlive the walk; the track's name is used only in the
    // fault texts.
    TrackWalk(const std::uint8_t* data, std::size_t size, std::string track)
        : data_(data), size_(size), track_(std::move(track)) {}

    std::optional<std::string> fault() {
        // Zero stands for no running status, which no real status can equal since those have their
        // top bit set.
        std::uint8_t running = 0;
        while (at_ < size_) {
            // Tested before each event, so even one byte left after the end event is a fault.
            if (ended_) return "has bytes after the end of " + track_;
            // Each event opens with its delta time; only where it stops matters here, so the value
            // is not kept.
            if (!quantity()) return "ends inside an event of " + track_;
            if (at_ >= size_) return "ends inside an event of " + track_;
            const std::uint8_t first = data_[at_];
            // The MIDI library stops the program on an escaped message (0xF7).
            if (first == 0xF7) return "has an escaped message, which keylink does not read, in " + track_;
            if (first == 0xFF || first == 0xF0) {
                running = 0;  // meta events and system exclusive messages end a running status
                if (const auto bad = metaOrSystemExclusive(first)) return bad;
                continue;
            }
            if (first >= 0xF0) return "has a system message a MIDI file cannot hold in " + track_;
            // A byte without the top bit is not consumed here: it is the first data byte of an
            // event that reuses the last status. After 00 90 3C 64, the bytes 00 3E 64 are another
            // 0x90 event.
            if (first & 0x80) {
                running = first;
                ++at_;
            } else if (!running) {
                return "has an event without a status in " + track_;
            }
            for (int i = 0; i < dataBytes(running); ++i, ++at_) {
                if (at_ >= size_) return "ends inside an event of " + track_;
                if (data_[at_] & 0x80) return "has a status byte inside an event of " + track_;
            }
        }
        if (!ended_) return "has no end in " + track_;
        return std::nullopt;
    }

private:
    // A variable-length quantity (at most four bytes); false when it does not end in time.
    bool quantity(std::uint32_t* value = nullptr) {
        // Each byte adds seven bits, and a clear top bit marks the last one: 81 48 gives 1 * 128 +
        // 72 = 200.
        std::uint32_t result = 0;
        for (int i = 0; i < 4; ++i) {
            if (at_ >= size_) return false;
            const std::uint8_t byte = data_[at_++];
            result = (result << 7) | (byte & 0x7F);
            if (!(byte & 0x80)) {
                if (value) *value = result;
                return true;
            }
        }
        // A fourth byte that still asks for another is refused, which also keeps the result within
        // 28 bits.
        return false;
    }

    std::optional<std::string> metaOrSystemExclusive(std::uint8_t first) {
        ++at_;
        std::uint8_t type = 0;
        if (first == 0xFF) {
            if (at_ >= size_) return "ends inside an event of " + track_;
            type = data_[at_++];
            if (type & 0x80) return "has a meta event of no type in " + track_;
        }
        std::uint32_t length = 0;
        // The quantity must be read first, since it moves at_ to the content whose length is being
        // checked. at_ never exceeds size_, so the subtraction cannot wrap.
        if (!quantity(&length) || length > size_ - at_) return "ends inside an event of " + track_;
        if (first == 0xFF && type == 0x2F) {
            if (length != 0) return "has a damaged end in " + track_;
            // Only noted here; fault() decides whether anything follows and whether the end was
            // ever reached.
            ended_ = true;
        }
        at_ += length;
        return std::nullopt;
    }

    const std::uint8_t* data_;
    std::size_t size_;
    std::string track_;
    std::size_t at_ = 0;
    bool ended_ = false;
};

}  // namespace

std::optional<std::string> midiFileFault(const std::vector<std::uint8_t>& bytes) {
    if (bytes.empty()) return "is empty";
    // These 14 bytes cover every fixed header field read below, the last being the division at
    // bytes 12 and 13.
    if (bytes.size() < kChunkHeader + kHeaderLength || chunkName(bytes, 0) != "MThd") return "has no MIDI header";
    const std::uint32_t headerLength = bigEndian(&bytes[4], 4);
    if (headerLength != kHeaderLength) return "has a damaged header";
    const std::uint32_t format = bigEndian(&bytes[8], 2);
    const std::uint32_t declared = bigEndian(&bytes[10], 2);
    if (format > 2) return "has an unknown format " + std::to_string(format);
    if (format == 2) return "holds tracks of their own (format 2), which keylink does not play";
    const std::uint32_t division = bigEndian(&bytes[12], 2);
    if (division == 0) return "has no time division";
    if (division & 0x8000) return "counts its time in frames a second, which keylink does not play";
    std::size_t at = kChunkHeader + headerLength;
    std::uint32_t tracks = 0;
    while (at < bytes.size()) {
        if (bytes.size() - at < kChunkHeader) return "ends inside a chunk header";
        const std::uint32_t length = bigEndian(&bytes[at + 4], 4);
        // The test above leaves at least eight bytes, so this cannot wrap, and passing it keeps
        // the next position within the file.
        if (length > bytes.size() - at - kChunkHeader) return "ends inside a chunk";
        if (chunkName(bytes, at) == "MTrk") {
            // Only MTrk chunks count, so fault texts number tracks from 1 whatever other chunks
            // lie between.
            ++tracks;
            TrackWalk walk(&bytes[at + kChunkHeader], length, "track " + std::to_string(tracks));
            if (const auto fault = walk.fault()) return fault;
        }
        at += kChunkHeader + length;
    }
    if (tracks == 0) return "has no track";
    if (tracks != declared)
        return "has " + std::to_string(tracks) + " tracks where its header says " + std::to_string(declared);
    // Reached when the header agrees with the count, as when format 0 declares two tracks and
    // holds two.
    if (format == 0 && tracks != 1) return "has " + std::to_string(tracks) + " tracks in a file of one (format 0)";
    return std::nullopt;
}

}  // namespace keylink
