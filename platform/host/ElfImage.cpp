/*
 * Checks from the bytes alone that an image is a shared object for this machine and that its
 * tables and loadable segments lie inside it. defect() tests size and magic number, then the
 * header through headerDefect(), then the program headers. The order matters: a step reads only
 * bytes that the steps before it have shown to be there.
 */
#include "platform/host/ElfImage.h"

#include <elf.h>

#include <cstring>

namespace platform {
namespace {

#if defined(__x86_64__)
constexpr std::uint16_t kHostMachine = EM_X86_64;
#elif defined(__aarch64__)
constexpr std::uint16_t kHostMachine = EM_AARCH64;
#elif defined(__riscv)
constexpr std::uint16_t kHostMachine = EM_RISCV;
#else
#error "unsupported machine: add its ELF machine number"
#endif

constexpr unsigned char kHostClass = sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32;
constexpr unsigned char kHostData =
    __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? ELFDATA2LSB : ELFDATA2MSB;

using Header = std::conditional_t<sizeof(void*) == 8, Elf64_Ehdr, Elf32_Ehdr>;
using ProgramHeader = std::conditional_t<sizeof(void*) == 8, Elf64_Phdr, Elf32_Phdr>;

// A table of count entries of entrySize bytes at offset lies inside the image.
bool fits(std::uint64_t offset, std::uint64_t count, std::uint64_t entrySize, std::uint64_t size) {
    // Tested first so that size - offset below cannot wrap around.
    if (offset > size) return false;
    // Dividing avoids the overflow that count * entrySize could cause. With size 1000, offset 900
    // and entries of 56 bytes, 100 / 56 leaves room for one, so a count of 2 fails.
    if (entrySize != 0 && count > (size - offset) / entrySize) return false;
    return true;
}

std::optional<std::string> headerDefect(const Header& header, std::size_t size) {
    if (header.e_ident[EI_CLASS] != kHostClass || header.e_ident[EI_DATA] != kHostData ||
        header.e_machine != kHostMachine)
        return "built for another machine";
    if (header.e_type != ET_DYN) return "not a shared object";
    // The entry size must match exactly, because defect() steps through the table by
    // sizeof(ProgramHeader).
    if (header.e_phentsize != sizeof(ProgramHeader) || header.e_phnum == 0 ||
        !fits(header.e_phoff, header.e_phnum, sizeof(ProgramHeader), size))
        return "truncated or damaged (program headers)";
    // The section table sits at the end of the file: a cut-off copy loses it first.
    if (header.e_shnum != 0 && !fits(header.e_shoff, header.e_shnum, header.e_shentsize, size))
        return "truncated (section headers past the end of the file)";
    return std::nullopt;
}

}  // namespace

std::optional<std::string> ElfImage::defect(std::span<const std::uint8_t> image) {
    if (image.size() < sizeof(Header) || std::memcmp(image.data(), ELFMAG, SELFMAG) != 0)
        return "not an ELF shared object";
    Header header;
    // Copied out because the bytes may not be aligned for a Header; the program headers are copied
    // for the same reason.
    std::memcpy(&header, image.data(), sizeof header);
    if (auto problem = headerDefect(header, image.size())) return problem;

    for (std::size_t i = 0; i < header.e_phnum; ++i) {
        ProgramHeader segment;
        std::memcpy(&segment, image.data() + header.e_phoff + i * sizeof segment, sizeof segment);
        if (segment.p_type != PT_LOAD && segment.p_type != PT_DYNAMIC) continue;
        // The segment counts as one entry of p_filesz bytes. Its size in memory may be larger and
        // is not compared, since the excess is zero-filled rather than read from the file.
        if (!fits(segment.p_offset, 1, segment.p_filesz, image.size()))
            return "truncated (a segment runs past the end of the file)";
    }
    return std::nullopt;
}

}  // namespace platform
