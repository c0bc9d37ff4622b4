#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Fonts added while the program runs (the fonts of a font-library module): their files
// are registered with fontconfig, and text laid out afterwards can use their families.
// ready() turns true when the first registration has finished, which is how the toolkit
// knows that embedded-font settings may be used. Event thread only.
class FontRegistry {
public:
    static FontRegistry& get();

    FontRegistry(const FontRegistry&) = delete;
    FontRegistry& operator=(const FontRegistry&) = delete;

    // Registers the fonts of a file (TrueType, OpenType, collections) and returns the
    // families found in it; empty, with a log line, when the file holds no font.
    std::vector<std::string> registerFile(const std::string& path);
    // The same for font bytes (kept in a private temporary file while the program runs).
    std::vector<std::string> registerData(const std::vector<std::uint8_t>& bytes);

    // A registration has succeeded.
    bool ready() const { return ready_; }
    // Every family registered so far, in order of registration.
    const std::vector<std::string>& families() const { return families_; }
    bool hasFamily(std::string_view family) const;

private:
    FontRegistry() = default;
    ~FontRegistry();

    std::vector<std::string> families_;
    std::string dataFolder_;  // files written by registerData, removed at exit
    int dataFiles_ = 0;
    bool ready_ = false;
};

}  // namespace platform
