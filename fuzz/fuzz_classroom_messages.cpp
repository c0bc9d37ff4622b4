// The classroom's message readers on any bytes, as a student (and, for requests, the
// teacher) takes them: each reads the message or refuses it, and what it reads writes back
// to a message that reads the same. A catch-up keeps no more than the message's own bytes.
#include <cstddef>
#include <cstdint>

#include "apps/classroom/BlobMessage.h"
#include "apps/classroom/CatchUp.h"
#include "apps/classroom/ControlMessage.h"
#include "apps/classroom/NoticeMessage.h"
#include "apps/classroom/PresenceMessage.h"
#include "apps/classroom/SyncAnswer.h"
#include "apps/classroom/SyncRequest.h"
#include "fuzz/FuzzSupport.h"

using namespace classroom;

namespace {

// Stands in for whole-message equality in the round trips of both functions below. A field added
// to ControlMessage must be added here too, or its loss in encode() would go unnoticed.
bool same(const ControlMessage& a, const ControlMessage& b) {
    return a.open == b.open && a.plugin == b.plugin && a.session == b.session && a.sequence == b.sequence &&
           a.teacher == b.teacher && a.upMs == b.upMs;
}

// The four readers are tried independently, not as alternatives, so bytes that several of them
// accept are checked for each. A refusal just skips its block. Decoded values are compared rather
// than bytes, so a message may be written back in another spelling.
void textMessages(const platform::Bytes& message) {
    if (const auto control = ControlMessage::decode(message)) {
        const auto again = ControlMessage::decode(control->encode());
        // Testing again first makes a refused second reading fail the check instead of being
        // dereferenced.
        fuzzing::require(again && same(*control, *again), "a control message reads back the same");
    }
    if (const auto presence = PresenceMessage::decode(message)) {
        const auto again = PresenceMessage::decode(presence->encode());
        fuzzing::require(again && again->present == presence->present && again->teacher == presence->teacher,
                         "a presence message reads back the same");
    }
    if (const auto notice = NoticeMessage::decode(message)) {
        const auto again = NoticeMessage::decode(notice->encode());
        fuzzing::require(again && again->text == notice->text, "a notice reads back the same");
    }
    if (const auto request = SyncRequest::decode(message)) {
        const auto again = SyncRequest::decode(request->encode());
        fuzzing::require(again && again->nonce == request->nonce && again->applied == request->applied,
                         "a request reads back the same");
    }
}

void binaryMessages(const platform::Bytes& message) {
    if (const auto blob = BlobMessage::decode(message)) {
        // Stricter than the text messages: the bytes themselves must match, so an accepted blob
        // message has exactly one written form.
        fuzzing::require(blob->encode() == message, "a blob message writes back the same");
    }
    const StudentLimits limits;
    if (const auto answer = SyncAnswer::decode(message, limits)) {
        fuzzing::require(answer->catchUp.blobCount() <= limits.catchUpBlobs, "an answer's blobs are bounded");
        fuzzing::require(answer->catchUp.blobBytes() <= message.size(), "a catch-up keeps no more than its bytes");
        const auto again = SyncAnswer::decode(answer->encode(), limits);
        // Blobs are compared by count only, while the snapshot is compared in full; a blob whose
        // content changed would pass here.
        fuzzing::require(again && again->nonce == answer->nonce && same(again->control, answer->control) &&
                             again->catchUp.blobCount() == answer->catchUp.blobCount() &&
                             again->catchUp.snapshot == answer->catchUp.snapshot,
                         "an answer reads back the same");
    }
    // The catch-up is also read on its own from offset 0, so its reader meets inputs that
    // SyncAnswer refuses.
    std::size_t position = 0;
    if (const auto catchUp = CatchUp::decodeFrom(message, position, limits.catchUpBlobs)) {
        // Stopping short of the end is accepted, since bytes may follow a catch-up.
        fuzzing::require(position <= message.size(), "a catch-up is read within its message");
        // Blobs and snapshot share one budget: with a 40-byte message and 30 bytes of blobs, the
        // snapshot may hold at most 10.
        fuzzing::require(catchUp->blobBytes() + catchUp->snapshot.size() <= message.size(),
                         "a catch-up keeps no more than its bytes");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::setUpProcess();
    const platform::Bytes message = fuzzing::bytesOf(data, size);
    textMessages(message);
    binaryMessages(message);
    // libFuzzer expects 0 for refused inputs too; -1 would keep the input out of the corpus.
    return 0;
}
