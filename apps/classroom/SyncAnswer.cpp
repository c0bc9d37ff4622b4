/*
 * Packs a control state and its catch-up into one binary message and unpacks it again. decode
 * reads the parts in the order encode writes them, moving one position through the message, and
 * gives nothing unless all of them fit together.
 */
#include "apps/classroom/SyncAnswer.h"

#include "apps/classroom/WireNumbers.h"
#include "platform/core/Error.h"

namespace classroom {

platform::Bytes SyncAnswer::encode() const {
    const platform::Bytes controlBytes = control.encode();
    platform::Bytes out{version};
    appendUint32(out, nonce);
    // The length tells decode where the JSON ends and the catch-up begins.
    appendUint32(out, static_cast<std::uint32_t>(controlBytes.size()));
    out.insert(out.end(), controlBytes.begin(), controlBytes.end());
    catchUp.encodeInto(out);
    return out;
}

std::optional<SyncAnswer> SyncAnswer::decode(const platform::Bytes& message, const StudentLimits& limits) {
    if (message.size() > limits.answerBytes || message.empty() || message[0] != version) return std::nullopt;
    try {
        std::size_t position = 1;
        SyncAnswer decoded;
        decoded.nonce = readUint32(message, position);
        const auto controlSize = readUint32(message, position);
        // Checked before the copy below, against the bytes left, so no sum can overflow. In a
        // message of 20 bytes the position is now 9, so a size of 12 is refused.
        if (controlSize > limits.textBytes || controlSize > message.size() - position) return std::nullopt;
        const platform::Bytes controlBytes(message.begin() + std::ptrdiff_t(position),
                                           message.begin() + std::ptrdiff_t(position + controlSize));
        position += controlSize;
        auto control = ControlMessage::decode(controlBytes, limits);
        auto catchUp = CatchUp::decodeFrom(message, position, limits.catchUpBlobs);
        // Bytes left over after the catch-up also make the message unusable.
        if (!control || !catchUp || position != message.size()) return std::nullopt;
        const bool sameLesson = control->open ? catchUp->session == control->session
                                              : catchUp->session == 0 && catchUp->blobCount() == 0 && catchUp->snapshot.empty();
        if (!sameLesson) return std::nullopt;
        decoded.control = std::move(*control);
        decoded.catchUp = std::move(*catchUp);
        return decoded;
    } catch (const platform::Error&) {
        return std::nullopt;
    }
}

}  // namespace classroom
