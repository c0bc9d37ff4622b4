#include "plugins/piano/KeyLayout.h"

namespace plugins::piano {
namespace {

using enum KeyPicture;

// One octave from C.
constexpr KeyPicture kOctave[12] = {w1, b, w2, b, w3, w1, b, w2, b, w2, b, w3};
constexpr std::uint32_t kKeyCount = 88;
constexpr double kWhiteStep = 63;
constexpr double kBlackStep = 63 * 0.63;

KeyPicture pictureOf(std::uint32_t code, int patternIndex) {
    if (code == 0) return w1;
    if (code == kKeyCount - 1) return w0;
    return kOctave[patternIndex];
}

}  // namespace

const char* pictureName(KeyPicture picture) {
    static const char* const names[] = {"w0", "w1", "w2", "w3", "b"};
    return names[int(picture)];
}

bool isWhite(KeyPicture picture) { return picture != b; }

std::vector<KeyPlacement> layOutKeys(std::uint32_t length, std::uint32_t keycode) {
    std::vector<KeyPlacement> keys;
    // A start past the first octave's C runs no key in the first pass and starts the next
    // at the pattern's beginning.
    int i = int(keycode) - 3;
    if (i < 0) i += 12;
    std::uint32_t code = keycode;
    std::uint32_t count = 0;
    double referenceX = 0;
    while (count < length && code < kKeyCount) {
        for (; i <= 11 && code < kKeyCount; ++i) {
            const KeyPicture picture = pictureOf(code, i);
            double x = 0;
            if (!keys.empty()) x = referenceX + (isWhite(picture) ? kWhiteStep : kBlackStep);
            if (isWhite(picture)) referenceX = x;
            keys.push_back({code, picture, x});
            ++code;
            ++count;
        }
        i = 0;
    }
    return keys;
}

}  // namespace plugins::piano
