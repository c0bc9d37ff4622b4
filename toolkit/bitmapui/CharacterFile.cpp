/*
 * Reads and writes character files held in memory. read narrows the kind step by step: module
 * signature, optional inflation, magic, descriptor length, then the XML itself; the descriptor and
 * image are both filled only when the kind ends as Character. write lays out the same parts in the
 * same order and can compress the result as a whole.
 */
#include "toolkit/bitmapui/CharacterFile.h"

#include <cstring>

#include "platform/core/Error.h"
#include "platform/io/XmlDocument.h"
#include "platform/io/Zlib.h"

namespace halvern::bitmapui {

namespace {

// A character file is a sheet and a few kilobytes of XML: far below this once inflated.
constexpr std::size_t kMaxInflated = std::size_t{64} << 20;
// The magic and two 4-byte lengths: 16 + 8 = 24 bytes.
constexpr std::size_t kHeadSize = CharacterFile::BIN_HEAD.size() + 8;

std::uint32_t bigEndian32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

void putBigEndian32(platform::Bytes& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

}  // namespace

// Modules are ELF shared objects; their signature starts 0x7F 'E'.
bool CharacterFile::isModule(const platform::Bytes& bytes) {
    return bytes.size() >= 2 && bytes[0] == 0x7F && bytes[1] == 'E';
}

CharacterFile CharacterFile::read(const platform::Bytes& bytes) {
    CharacterFile file;
    if (isModule(bytes)) {
        file.kind = Kind::Module;
        return file;
    }
    platform::Bytes inflated;
    // Points at the caller's bytes or at inflated, which is declared out here so that it outlives
    // the block that fills it.
    const platform::Bytes* data = &bytes;
    // These two bytes open a zlib stream written at the highest level, as write does with level 9.
    if (bytes.size() >= 2 && bytes[0] == 0x78 && bytes[1] == 0xDA) {
        try {
            inflated = platform::Zlib::inflate(bytes, kMaxInflated);
        } catch (const platform::Error&) {
            return file;  // Foreign
        }
        data = &inflated;
    }
    if (data->size() < BIN_HEAD.size() || std::memcmp(data->data(), BIN_HEAD.data(), BIN_HEAD.size()) != 0)
        return file;
    // The magic matched, so an early return from here on reports Damaged, not Foreign.
    file.kind = Kind::Damaged;
    if (data->size() < kHeadSize) return file;
    const std::uint32_t descriptorLength = bigEndian32(data->data() + BIN_HEAD.size());
    // The size is known to be at least kHeadSize, so this subtraction cannot wrap, whereas adding
    // a huge length to the head size could.
    if (descriptorLength > data->size() - kHeadSize) return file;
    const auto* text = reinterpret_cast<const char*>(data->data() + kHeadSize);
    try {
        file.descriptor = platform::XmlDocument::parse({text, descriptorLength}).root();
    } catch (const platform::Error&) {
        return file;
    }
    if (file.descriptor.isNull()) return file;
    // With a 100-byte descriptor the image starts at byte 124 and runs to the end of the data.
    file.image.assign(data->begin() + static_cast<std::ptrdiff_t>(kHeadSize + descriptorLength), data->end());
    file.kind = Kind::Character;
    return file;
}

platform::Bytes CharacterFile::write(std::string_view descriptorXml, const platform::Bytes& image, bool compressed) {
    platform::Bytes out(BIN_HEAD.begin(), BIN_HEAD.end());
    putBigEndian32(out, static_cast<std::uint32_t>(descriptorXml.size()));
    putBigEndian32(out, static_cast<std::uint32_t>(image.size()));
    out.insert(out.end(), descriptorXml.begin(), descriptorXml.end());
    out.insert(out.end(), image.begin(), image.end());
    // The magic is compressed along with the rest, which is why read inflates before looking for
    // it.
    return compressed ? platform::Zlib::deflate(out, 9) : out;
}

}  // namespace halvern::bitmapui
