/*
 * Turns a command argument into a published name and a source path, tells modules by their suffix,
 * and loads the content. parse() judges the text alone and does not look at the disk, so a missing
 * source shows only when read() is called.
 */
#include "PackedFile.h"

#include <fstream>
#include <iterator>
#include <system_error>

#include "platform/core/Error.h"
#include "platform/io/ZipEntryName.h"

namespace update_server {

PackedFile PackedFile::parse(std::string_view argument) {
    // The first "=" divides: "a=b=c" is the name "a" read from "b=c". Without one, substr() up to
    // npos takes the whole argument as the name.
    const auto equals = argument.find('=');
    const std::string_view name = argument.substr(0, equals);
    const std::string_view source = equals == std::string_view::npos ? argument : argument.substr(equals + 1);
    if (source.empty()) throw platform::Error("\"" + std::string(argument) + "\" names no file to read");
    if (!platform::ZipEntryName::safe(name) || platform::ZipEntryName::isFolder(name))
        throw platform::Error("\"" + std::string(name) + "\" cannot be a name inside the documents directory (use NAME=PATH)");
    return {std::filesystem::path(name).lexically_normal().generic_string(), std::filesystem::path(source)};
}

// Compares the end of the name and its case exactly, so "lib.so.1" and "LIB.SO" are not modules.
bool PackedFile::isModule() const { return name.ends_with(".so") || name.ends_with(".wexa"); }

std::string PackedFile::baseName() const { return std::filesystem::path(name).filename().string(); }

}  // namespace update_server

namespace update_server {

platform::Bytes PackedFile::read() const {
    std::error_code error;
    std::ifstream in(source, std::ios::binary);
    // The type is checked as well as the stream, because opening a directory for reading can
    // succeed.
    if (!std::filesystem::is_regular_file(source, error) || !in)
        throw platform::Error("cannot read " + source.string() + " (for " + name + ")");
    platform::Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throw platform::Error("cannot read " + source.string() + " (for " + name + ")");
    return bytes;
}

}  // namespace update_server
