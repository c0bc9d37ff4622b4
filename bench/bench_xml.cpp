// Reading XML through XmlDocument against pugixml alone (the peer: the same parse without
// the well-formedness checks the runtime adds). Two shapes: a layout-like document of many
// small elements, and one element with 20,000 attributes, where the repeated-name check
// must not grow with the square of the count. Prints the ratios after the runs.
#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <string>

#include "platform/io/XmlDocument.h"

#include "RatioReporter.h"

namespace {

std::string manyAttributes() {
    std::string text = "<e";
    for (int i = 0; i < 20'000; ++i) text += " a" + std::to_string(i) + "='" + std::to_string(i) + "'";
    return text + "/>";
}

std::string layoutLike() {
    std::string text = "<HxWindow nameString='bench' width='1280' height='800'>";
    for (int i = 0; i < 2'000; ++i)
        text += "<HxButton name='b" + std::to_string(i) + "' x='" + std::to_string(i) +
                "' y='10' width='120' height='40' skin='button_normal' label='确定' sound='click'/>";
    return text + "</HxWindow>";
}

const std::string& documentText(int shape) {
    static const std::string attributes = manyAttributes();
    static const std::string layout = layoutLike();
    return shape == 0 ? attributes : layout;
}

void xmlDocumentParse(benchmark::State& state) {
    const std::string& text = documentText(int(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(platform::XmlDocument::parse(text));
}
BENCHMARK(xmlDocumentParse)->ArgName("layout")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void pugixmlParse(benchmark::State& state) {
    const std::string& text = documentText(int(state.range(0)));
    for (auto _ : state) {
        pugi::xml_document document;
        benchmark::DoNotOptimize(document.load_buffer(text.data(), text.size()));
    }
}
BENCHMARK(pugixmlParse)->ArgName("layout")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    RatioReporter reporter;
    if (!runBenchmarks(argc, argv, reporter)) return 1;
    reporter.printRatio("20,000 attributes: XmlDocument/pugixml", "xmlDocumentParse/layout:0", "pugixmlParse/layout:0");
    reporter.printRatio("layout of 2,000 elements: XmlDocument/pugixml", "xmlDocumentParse/layout:1", "pugixmlParse/layout:1");
    return 0;
}
