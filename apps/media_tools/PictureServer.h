#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace media_tools {

// Serves the files of one folder over HTTP on 127.0.0.1, on a port the system picks,
// from a thread of its own until destroyed; what a picture server does for the demo.
class PictureServer {
public:
    explicit PictureServer(const std::filesystem::path& folder);
    ~PictureServer();
    PictureServer(const PictureServer&) = delete;
    PictureServer& operator=(const PictureServer&) = delete;
    // "http://127.0.0.1:<port>/" followed by the relative path.
    std::string url(const std::string& relative) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace media_tools
