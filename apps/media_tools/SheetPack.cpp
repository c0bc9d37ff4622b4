/*
 * Turns an XML description into movie, character and picture files under an output folder.
 * SheetPack::write walks the root's children in order and hands each to the writer for its element
 * name. Movies and characters get their pixels from sheetFor, which decodes a named file or paints
 * an example; pictures are painted directly. The writers get their target from outputPath, which
 * also creates the folders. No state is kept between entries, and failures travel as exceptions up
 * to write, which adds the entry's name.
 */
#include "SheetPack.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "SheetPainter.h"
#include "platform/core/Value.h"
#include "platform/gfx/ImageCodec.h"
#include "platform/gfx/PixelBuffer.h"
#include "platform/io/AtomicFile.h"
#include "platform/io/Json.h"
#include "platform/io/XmlDocument.h"
#include "toolkit/bitmapui/CharacterFile.h"

namespace media_tools {

namespace {

namespace fs = std::filesystem;

// Attributes of the description that are the tool's, not the descriptor's.
bool toolAttribute(const std::string& name) {
    // writeCharacter copies the attributes not listed here into the descriptor, so a new attribute
    // meant only for this tool has to be added or it ends up in the character file.
    return name == "name" || name == "sheet" || name == "paint" || name == "compress";
}

// A sheet file wins over paint, and its size is not compared with the frame attributes here.
// Callers dereference the result at once, so an undecodable sheet throws instead of returning
// null.
std::shared_ptr<platform::PixelBuffer> sheetFor(const platform::XmlElement& entry, const fs::path& base) {
    const std::string file = entry.attribute("sheet");
    if (!file.empty()) {
        std::ifstream in(base / file, std::ios::binary);
        // The extra parentheses around the first iterator keep this from being parsed as a
        // function declaration.
        const platform::Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (auto image = platform::ImageCodec::decode(bytes, (base / file).string())) return image;
        throw std::runtime_error("cannot read the sheet " + (base / file).string());
    }
    // Only painted sheets reach these checks. Frame must be positive even for digits, which is
    // painted from the cell size alone.
    const int frames = static_cast<int>(entry.uint32Attribute("Frame"));
    const int w = static_cast<int>(entry.uint32Attribute("FrameWidth"));
    const int h = static_cast<int>(entry.uint32Attribute("FrameHeight"));
    // A Direction of 0 still paints one row.
    const int rows = std::max<int>(1, static_cast<int>(entry.uint32Attribute("Direction")));
    if (frames < 1 || w < 1 || h < 1) throw std::runtime_error("Frame, FrameWidth and FrameHeight must be positive");
    const std::string paint = entry.attribute("paint");
    if (paint == "coin") return SheetPainter::coin(frames, w, h);
    if (paint == "walker") return SheetPainter::walker(rows, frames, w, h);
    if (paint == "digits") return SheetPainter::digits(w, h);
    throw std::runtime_error("give a sheet file or paint='coin' or paint='walker'");
}

fs::path outputPath(const fs::path& outDir, const std::string& name) {
    const fs::path relative(name);
    // Two dots in a row are refused wherever they stand, so "a..b" fails just as "../a" does.
    if (name.empty() || relative.is_absolute() || name.find("..") != std::string::npos)
        throw std::runtime_error("the name must be a path inside the output folder: '" + name + "'");
    const fs::path path = outDir / relative;
    // For "media/coin" this creates the media folder, and the returned path has no extension until
    // writeMovie appends .json and .png.
    fs::create_directories(path.parent_path());
    return path;
}

void writeMovie(const platform::XmlElement& entry, const fs::path& base, const fs::path& outDir) {
    platform::ValueMap descriptor;
    for (const char* key : {"FrameWidth", "FrameHeight", "Frame", "Time"}) descriptor[key] = entry.numberAttribute(key);
    descriptor["Direction"] = 1;
    // The uv key is left out altogether when the entry has no uv children.
    if (const auto uvs = entry.children("uv"); !uvs.empty()) {
        platform::ValueList list;
        for (const auto& uv : uvs) {
            platform::ValueMap record;
            record["width"] = uv.numberAttribute("width");
            record["height"] = uv.numberAttribute("height");
            list.emplace_back(std::move(record));
        }
        descriptor["uv"] = platform::Value(std::move(list));
    }
    const fs::path path = outputPath(outDir, entry.attribute("name"));
    platform::AtomicFile::write(path.string() + ".json", platform::Json::write(platform::Value(std::move(descriptor)), 2));
    platform::AtomicFile::write(path.string() + ".png", platform::ImageCodec::encodePng(*sheetFor(entry, base)));
}

void writeCharacter(const platform::XmlElement& entry, const fs::path& base, const fs::path& outDir) {
    auto document = platform::XmlDocument::withRoot("character");
    const platform::XmlElement descriptor = document.root();
    for (const auto& [name, value] : entry.attributes())
        if (!toolAttribute(name)) descriptor.setAttribute(name, value);
    for (const auto& uv : entry.children("uv")) descriptor.appendCopy(uv);
    // Encoding comes before outputPath, so a sheet that fails leaves neither a new folder nor a
    // character file.
    const auto png = platform::ImageCodec::encodePng(*sheetFor(entry, base));
    const bool compress = entry.attribute("compress") == "1";
    platform::AtomicFile::write(outputPath(outDir, entry.attribute("name")),
                                halvern::bitmapui::CharacterFile::write(descriptor.toXml(false), png, compress));
}

void writePicture(const platform::XmlElement& entry, const fs::path& outDir) {
    const int w = static_cast<int>(entry.uint32Attribute("width")), h = static_cast<int>(entry.uint32Attribute("height"));
    if (w < 1 || h < 1 || w > 4096 || h > 4096) throw std::runtime_error("width and height must be 1 to 4096");
    const auto image = SheetPainter::picture(w, h, entry.int32Attribute("variant"));
    platform::AtomicFile::write(outputPath(outDir, entry.attribute("name")), platform::ImageCodec::encodePng(*image));
}

}  // namespace

int SheetPack::write(const platform::XmlElement& description, const fs::path& base, const fs::path& outDir) {
    int written = 0;
    for (const auto& entry : description.children()) {
        try {
            if (entry.name() == "movie")
                writeMovie(entry, base, outDir);
            else if (entry.name() == "picture")
                writePicture(entry, outDir);
            else if (entry.name() == "character")
                writeCharacter(entry, base, outDir);
            else
                throw std::runtime_error("unknown entry");
        } catch (const std::exception& e) {
            // The first failing entry ends the run: files of earlier entries stay on disk and the
            // caller gets no count.
            throw std::runtime_error("<" + entry.name() + " name='" + entry.attribute("name") + "'>: " + e.what());
        }
        ++written;
    }
    return written;
}

}  // namespace media_tools
