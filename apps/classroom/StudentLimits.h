#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace classroom {

// What a student takes from its classroom's topics. Everything there is outside input: an
// account that may publish under the classroom can send anything, so each message is
// bounded before it costs memory or time, and what is dropped is logged.
struct StudentLimits {
    std::size_t textBytes = 2048;           // presence, control, notices: small JSON
    int jsonDepth = 4;                      // our JSON is flat
    std::size_t noticeCharacters = 200;
    std::size_t blobBytes = 64 * 1024;      // one live blob (the teacher collects ten a second)
    std::size_t recordsPerBlob = 2000;
    std::size_t answerBytes = 512 * 1024;   // a catch-up: the teacher keeps it far below this
    std::size_t catchUpBlobs = 4096;
    std::size_t recordsPerCatchUp = 20000;
    std::uint32_t sequenceJump = 1000;      // how far ahead of the last blob applied one may be
    std::size_t waitingBlobs = 200;         // early blobs kept while a missing one is asked for
    int opensPerMinute = 20;                // plug-ins opened at the teacher's word
    int noticesPerMinute = 12;

    // Nothing larger is even taken off the connection.
    std::size_t largestMessage() const { return std::max({textBytes, blobBytes + 8, answerBytes}); }
};

}  // namespace classroom
