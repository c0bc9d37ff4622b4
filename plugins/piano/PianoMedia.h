#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace platform {
class PixelBuffer;
}

namespace plugins::piano {

// The piano's media: the folder "Piano" beside the module file, holding the pictures
// (<name>.png) and the sounds ("music/<key number>.MP3"). Pictures are decoded once and
// shared.
class PianoMedia {
public:
    // The folder beside the module the piano's code was loaded from, unless setFolder
    // chose another (tests, hosts that keep media elsewhere).
    static std::filesystem::path folder();
    static void setFolder(std::filesystem::path folder);
    // Whether the folder is there: a module loaded from memory has none beside it until
    // its host names one.
    static bool available();

    // Null when the picture is missing or does not decode, with a log line when its
    // folder is there (a missing folder is the host's to report, once).
    static std::shared_ptr<platform::PixelBuffer> picture(const std::string& name);
    // "music/<n>.MP3" resolved against the media folder.
    static std::string musicAddress(int keyNumber);
};

}  // namespace plugins::piano
