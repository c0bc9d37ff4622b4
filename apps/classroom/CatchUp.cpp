/*
 * Packs a catch-up into one run of bytes and unpacks it again. add() appends each blob to one
 * shared buffer and notes where it ends; encodeInto() turns these ends into lengths, and
 * decodeFrom() adds the lengths up into ends again. The two must read and write the same fields in
 * the same order.
 */
#include "apps/classroom/CatchUp.h"

#include "apps/classroom/WireNumbers.h"
#include "platform/core/Error.h"

namespace classroom {

platform::Bytes CatchUp::blob(std::size_t index) const {
    // A blob starts where the one before it ends: after blobs of 3 and 5 bytes ends_ is {3, 8}, so
    // blob(1) is bytes 3 to 7. The index must be below blobCount().
    const std::uint32_t begin = index == 0 ? 0 : ends_[index - 1];
    return {data_.begin() + begin, data_.begin() + ends_[index]};
}

void CatchUp::add(const platform::Bytes& blob) {
    data_.insert(data_.end(), blob.begin(), blob.end());
    ends_.push_back(static_cast<std::uint32_t>(data_.size()));
}

// session, base, snapshot length and bytes, blob count, then each blob's length and bytes:
// unsigned 32-bit big-endian numbers.
void CatchUp::encodeInto(platform::Bytes& out) const {
    appendUint32(out, session);
    appendUint32(out, base);
    appendUint32(out, static_cast<std::uint32_t>(snapshot.size()));
    out.insert(out.end(), snapshot.begin(), snapshot.end());
    appendUint32(out, static_cast<std::uint32_t>(ends_.size()));
    for (std::size_t i = 0; i < ends_.size(); ++i) {
        const std::uint32_t begin = i == 0 ? 0 : ends_[i - 1];
        appendUint32(out, ends_[i] - begin);
        out.insert(out.end(), data_.begin() + begin, data_.begin() + ends_[i]);
    }
}

// On failure position stays where reading stopped, so a caller must not read on from it.
std::optional<CatchUp> CatchUp::decodeFrom(const platform::Bytes& in, std::size_t& position, std::size_t maxBlobs) {
    try {
        CatchUp decoded;
        decoded.session = readUint32(in, position);
        decoded.base = readUint32(in, position);
        const auto snapshotSize = readUint32(in, position);
        // Compared with what is left rather than by adding to position, since a huge length could
        // wrap the sum.
        if (snapshotSize > in.size() - position) return std::nullopt;
        decoded.snapshot.assign(in.begin() + std::ptrdiff_t(position), in.begin() + std::ptrdiff_t(position + snapshotSize));
        position += snapshotSize;
        const auto count = readUint32(in, position);
        // Each blob takes at least its length: a count beyond that is a lie, not a reservation.
        if (count > maxBlobs || count > (in.size() - position) / 4) return std::nullopt;
        decoded.ends_.reserve(count);
        for (std::uint32_t i = 0; i < count; ++i) {
            const auto size = readUint32(in, position);
            if (size > in.size() - position) return std::nullopt;
            decoded.data_.insert(decoded.data_.end(), in.begin() + std::ptrdiff_t(position),
                                 in.begin() + std::ptrdiff_t(position + size));
            decoded.ends_.push_back(static_cast<std::uint32_t>(decoded.data_.size()));
            position += size;
        }
        return decoded;
    } catch (const platform::Error&) {
        return std::nullopt;
    }
}

}  // namespace classroom
