// A character file (any bytes, plain or zlib-compressed) read, its sheet decoded and cut
// by its descriptor, and the character turned through every direction: refused files are
// only refused, and no size in the descriptor breaks the cutting.
#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzSupport.h"
#include "platform/gfx/ImageCodec.h"
#include "platform/gfx/PixelBuffer.h"
#include "toolkit/bitmapui/CharacterFile.h"
#include "toolkit/bitmapui/HxCharacter.h"

using halvern::bitmapui::CharacterFile;
using halvern::bitmapui::HxCharacter;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::setUpProcess();
    const CharacterFile file = CharacterFile::read(fuzzing::bytesOf(data, size));
    if (file.kind != CharacterFile::Kind::Character) return 0;
    fuzzing::require(!file.descriptor.isNull(), "a character file has a descriptor");
    const auto sheet = platform::ImageCodec::decode(file.image);
    if (!sheet) return 0;
    const HxCharacter::Source source{file.descriptor, HxCharacter::cutFrames(file.descriptor, *sheet)};
    auto character = std::make_shared<HxCharacter>();
    character->setSource(&source);
    for (std::int32_t direction = -3; direction <= 4; ++direction) {
        character->setDefaultDir(direction);
        character->setStaticFrame(direction + 3);
        fuzzing::require(character->totalFrame() >= -1, "the last index is a frame or none");
    }
    return 0;
}
