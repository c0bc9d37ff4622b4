// hx-media: the media screen (layouts/media.xml) with pictures served over HTTP from a
// local server, a score counting up and a character turning through the eight directions.
#include "DemoProgram.h"
#include "MediaDemo.h"

int main(int argc, char** argv) {
    media_tools::DemoProgram program;
    program.name = "hx-media";
    program.layout = "layouts/media.xml";
    program.fields = media_tools::MediaDemo::fields();
    program.makeDemo = [](const hx_layout::LayoutHost& host, const media_tools::PictureServer& server) {
        return std::make_unique<media_tools::MediaDemo>(host, server);
    };
    return media_tools::runDemoProgram(program, argc, argv);
}
