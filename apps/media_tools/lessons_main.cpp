// hx-lessons: the lesson browser (layouts/lessons.xml) filled as a client fills it, with the
// lesson pictures served over HTTP from a local server.
#include "DemoProgram.h"
#include "LessonBrowser.h"

int main(int argc, char** argv) {
    media_tools::DemoProgram program;
    program.name = "hx-lessons";
    program.layout = "layouts/lessons.xml";
    program.language = "lang/zh_CN.txt";
    program.width = 1024;
    program.height = 600;
    program.fields = media_tools::LessonBrowser::fields();
    program.makeDemo = [](const hx_layout::LayoutHost& host, const media_tools::PictureServer& server) {
        return std::make_unique<media_tools::LessonBrowser>(host, server);
    };
    return media_tools::runDemoProgram(program, argc, argv);
}
