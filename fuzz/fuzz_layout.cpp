// The layout reader on any document text: first element by element (getCompoentByXML,
// for a host container and for the editor), then as a whole document fetched by the step
// loader from a file (root attributes, includes, and a child element that builds nothing
// failing the whole document). Shared reader and loader state is reset after each input.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "fuzz/FuzzSupport.h"
#include "platform/core/Error.h"
#include "platform/core/EventLoop.h"
#include "platform/display/DrawingContainer.h"
#include "platform/io/AtomicFile.h"
#include "platform/io/FileUrl.h"
#include "platform/io/XmlDocument.h"
#include "platform/testing/TempDir.h"
#include "toolkit/bitmapui/HxComponent.h"
#include "toolkit/bitmapui/LayoutReader.h"
#include "toolkit/net/StepLoader.h"

using halvern::bitmapui::LayoutReader;

namespace {

const platform::testing::TempDir& folder() {
    static const platform::testing::TempDir dir;
    return dir;
}

// False when the text is not an XML document at all.
bool buildElements(std::string_view text) {
    platform::XmlDocument document;
    try {
        document = platform::XmlDocument::parse(text);
    } catch (const platform::Error&) {
        return false;
    }
    if (document.root().isNull()) return false;
    auto host = std::make_shared<platform::DrawingContainer>();
    for (const platform::XmlElement& element : document.root().children()) {
        try {
            if (auto built = LayoutReader::getCompoentByXML(element, host, "", "fuzz")) {
                host->addChild(built);
                (void)built->parseToXML();
            }
            (void)LayoutReader::getCompoentByXML(element, nullptr, "", "fuzz");
        } catch (const std::exception&) {
            // A refused element is the reader's documented answer (a child that builds nothing).
        }
    }
    return true;
}

void buildDocument(std::string_view text) {
    const auto path = folder().file("layout.xml");
    platform::AtomicFile::write(path, text);
    auto host = std::make_shared<platform::DrawingContainer>();
    LayoutReader::getComponentByURL(platform::FileUrl::fromPath(path), host, [] {});
    platform::EventLoop::get().runUntil([] { return !LayoutReader::busy(); }, 5000);
    fuzzing::require(!LayoutReader::busy(), "a document from a local file is done within 5 s");
}

void resetShared() {
    LayoutReader::reset();
    halvern::net::StepLoader::resetShared();
    platform::EventLoop::get().useManualClock();  // drops every late delivery
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::warmUpText();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::setUpProcess();
    resetShared();
    const std::string_view text = fuzzing::textOf(data, size);
    const bool isXml = buildElements(text);
    resetShared();
    // The whole-document road costs a file and a loader thread; text that is no XML at all
    // only meets the reader's parse failure there, so it is spared that cost.
    if (isXml) {
        buildDocument(text);
        resetShared();
    }
    return 0;
}
