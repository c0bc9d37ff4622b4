#include "launcher/ArchiveUnpacker.h"

#include "platform/core/Error.h"
#include "platform/io/Directory.h"
#include "platform/io/ZipEntryName.h"
#include "platform/io/ZipReader.h"

namespace launcher {
namespace {

bool isFileEntry(const platform::ZipReader& archive, std::size_t index, const std::string& name) {
    return name.find('.') != std::string::npos && !archive.isDirectory(index) &&
           !platform::ZipEntryName::isFolder(name);
}

}  // namespace

ArchiveUnpacker::Result ArchiveUnpacker::unpack(const platform::ZipReader& archive,
                                                const platform::Directory& documents) {
    Result result;
    // Every name is checked before anything is written, folders' names included.
    for (std::size_t i = 0; i < archive.entryCount(); ++i) {
        const std::string name = archive.name(i);
        if (!platform::ZipEntryName::resolve(documents.path(), name)) {
            result.refused = true;
            result.reason = "unsafe entry name \"" + name + "\"";
            return result;
        }
    }
    try {
        for (std::size_t i = 0; i < archive.entryCount(); ++i) {
            const std::string name = archive.name(i);
            if (!isFileEntry(archive, i, name)) continue;
            documents.writeFile(name, archive.content(i));
            ++result.written;
        }
    } catch (const platform::Error& e) {
        result.reason = e.what();
    }
    return result;
}

ArchiveUnpacker::Result ArchiveUnpacker::unpackFile(const std::filesystem::path& archive,
                                                    const platform::Directory& documents) {
    try {
        return unpack(platform::ZipReader::openFile(archive), documents);
    } catch (const platform::Error& e) {
        Result result;
        result.reason = e.what();
        return result;
    }
}

}  // namespace launcher
