#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace hx_layout {
class LayoutHost;
}

namespace media_tools {

class PictureServer;
class ScreenDemo;

// One demo program: a layout of the example assets, shown with pictures from a local
// HTTP server over the "media" folder and driven by its ScreenDemo.
struct DemoProgram {
    std::string name;      // the program's name, also the prefix of its log lines
    std::string layout;    // the layout document, relative to --root
    std::string language;  // language file, "" for none
    int width = 1280;
    int height = 800;
    std::vector<std::string> fields;
    std::function<std::unique_ptr<ScreenDemo>(const hx_layout::LayoutHost&, const PictureServer&)> makeDemo;
};

// Parses the common options plus --root, --frames and --script and runs the program: in a
// window until closed (or --run-for); headless on the manual clock for --frames ticks (or
// the --script) once the demo is ready, then writes the screenshot and the tree dump.
int runDemoProgram(const DemoProgram& program, int argc, char** argv);

}  // namespace media_tools
