/*
 * Turns the blobs of a lesson into one message and back. The layout is session, blob count, then
 * each blob behind its own length. Decoding checks the count and each length against the bytes
 * left before it copies, and accepts a message only when it is used up exactly.
 */
#include "apps/classroom/CatchUp.h"

#include "apps/classroom/WireNumbers.h"
#include "platform/core/Error.h"

namespace classroom {

platform::Bytes CatchUp::encode() const {
    platform::Bytes out;
    appendUint32(out, session);
    appendUint32(out, static_cast<std::uint32_t>(blobs.size()));
    for (const auto& blob : blobs) {
        appendUint32(out, static_cast<std::uint32_t>(blob.size()));
        out.insert(out.end(), blob.begin(), blob.end());
    }
    return out;
}

std::optional<CatchUp> CatchUp::decode(const platform::Bytes& message) {
    try {
        std::size_t position = 0;
        CatchUp decoded;
        decoded.session = readUint32(message, position);
        const auto count = readUint32(message, position);
        // Each blob takes at least its length: a count beyond that is a lie, not a reservation.
        if (count > (message.size() - position) / 4) return std::nullopt;
        decoded.blobs.reserve(count);
        for (std::uint32_t i = 0; i < count; ++i) {
            const auto size = readUint32(message, position);
            // Comparing with the bytes left avoids the sum position + size, which could wrap where
            // size_t has 32 bits.
            if (size > message.size() - position) return std::nullopt;
            const auto begin = message.begin() + static_cast<std::ptrdiff_t>(position);
            decoded.blobs.emplace_back(begin, begin + size);
            position += size;
        }
        if (position != message.size()) return std::nullopt;
        return decoded;
    } catch (const platform::Error&) {
        return std::nullopt;
    }
}

}  // namespace classroom
