#pragma once

#include <cstdint>
#include <vector>

namespace plugins::piano {

// The pictures of the keys: white keys by where their black neighbours are (w0 none, w1 on
// the right, w2 on both sides, w3 on the left) and the black key.
enum class KeyPicture { w0, w1, w2, w3, b };

const char* pictureName(KeyPicture picture);
bool isWhite(KeyPicture picture);

// One key of a strip: its code (0 to 87; the key number is code + 1), picture and x.
struct KeyPlacement {
    std::uint32_t code;
    KeyPicture picture;
    double x;
};

// The keys a strip of `length` keys from `keycode` shows, in build order. Whole octaves
// are built (the length is checked only at the end of one), up to code 87. Each key is
// placed after the last white key before it: 63 pixels on for a white key, 39.69 for a
// black one.
std::vector<KeyPlacement> layOutKeys(std::uint32_t length, std::uint32_t keycode);

}  // namespace plugins::piano
