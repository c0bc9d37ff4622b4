/*
 * Packs one blob behind an eight-byte header of session and sequence, and takes such a message
 * apart again.
 */
#include "apps/classroom/BlobMessage.h"

#include "apps/classroom/WireNumbers.h"
#include "platform/core/Error.h"

namespace classroom {

platform::Bytes BlobMessage::encode() const {
    platform::Bytes out;
    out.reserve(8 + blob.size());
    appendUint32(out, session);
    appendUint32(out, sequence);
    out.insert(out.end(), blob.begin(), blob.end());
    return out;
}

std::optional<BlobMessage> BlobMessage::decode(const platform::Bytes& message) {
    try {
        std::size_t position = 0;
        BlobMessage decoded;
        decoded.session = readUint32(message, position);
        decoded.sequence = readUint32(message, position);
        // Whatever follows the header is the blob, so a message of exactly eight bytes decodes to
        // an empty blob.
        decoded.blob.assign(message.begin() + static_cast<std::ptrdiff_t>(position), message.end());
        return decoded;
    } catch (const platform::Error&) {
        return std::nullopt;
    }
}

}  // namespace classroom
