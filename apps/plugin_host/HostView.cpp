/*
 * Turns a view into files: the screenshot is taken from the stage after a refresh and stored as
 * PNG, while the dump is written just as dump() returns it.
 */
#include "HostView.h"

#include "platform/display/Renderer.h"
#include "platform/display/Stage.h"
#include "platform/gfx/ImageCodec.h"
#include "platform/gfx/PixelBuffer.h"
#include "platform/io/AtomicFile.h"

namespace plugin_host {

void HostView::writeScreenshot(const std::filesystem::path& path) {
    refresh();
    const auto image = platform::Renderer().renderStage(stage());
    platform::AtomicFile::write(path, platform::ImageCodec::encodePng(*image));
}

void HostView::writeDump(const std::filesystem::path& path) { platform::AtomicFile::write(path, dump()); }

}  // namespace plugin_host
