/*
 * Prepares a temporary root folder, runs hx-layout on it as a separate process and reads back what
 * the program wrote. A test first puts its files under the root, then starts the program, which
 * has ended when run() returns, and only then asks for the log or a tree dump.
 */
#include "LayoutProgram.h"

#include <filesystem>
#include <fstream>

#include "platform/testing/FileContent.h"

namespace e2e {

void LayoutProgram::SetUp() {
    std::filesystem::copy(std::filesystem::path(TOOLKIT_ASSETS) / "ui", root_.file("ui"),
                          std::filesystem::copy_options::recursive);
    std::filesystem::create_directories(root_.file("layouts"));
}

void LayoutProgram::write(const std::string& relative, const std::string& text) const {
    // The stream is a temporary, closed at the end of the statement, so the text is on file before
    // the program starts. The parent folder must exist.
    std::ofstream(root_.file(relative), std::ios::binary) << text;
}

platform::testing::ChildProcess::Result LayoutProgram::run(const std::string& layout,
                                                           std::vector<std::string> extra) const {
    std::vector<std::string> argv = {HX_LAYOUT_PATH, "--root", root_.path().string(), "--atlas", "ui/uiresource",
                                     "--layout", layout, "--log", root_.file("run.log").string()};
    argv.insert(argv.end(), extra.begin(), extra.end());
    return platform::testing::ChildProcess::run(argv, {.withoutDisplay = true});
}

platform::testing::ChildProcess::Result LayoutProgram::runElements(const std::string& elements,
                                                                   std::vector<std::string> extra) const {
    write("layouts/test.xml", "<root nameString='demo'>" + elements + "</root>");
    return run("layouts/test.xml", std::move(extra));
}

std::string LayoutProgram::log() const { return platform::testing::readFile(root_.file("run.log")); }

nlohmann::json LayoutProgram::tree(const std::string& relative) const {
    return nlohmann::json::parse(platform::testing::readFile(root_.file(relative)));
}

nlohmann::json LayoutProgram::named(const nlohmann::json& node, const std::string& name) {
    // Throws when the node is not an object, so a null result must not be searched further.
    if (node.value("name", "") == name) return node;
    for (const auto& child : node.value("children", nlohmann::json::array()))
        if (auto found = named(child, name); !found.is_null()) return found;
    return nullptr;
}

}  // namespace e2e
