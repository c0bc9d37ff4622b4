// hx-atlas-painter DESCRIPTION OUTPUT: paints the picture of an example atlas.
#include <iostream>

#include "AtlasPainter.h"
#include "platform/gfx/ImageCodec.h"
#include "platform/gfx/PixelBuffer.h"
#include "platform/io/AtomicFile.h"
#include "platform/io/XmlDocument.h"

// Exits with 2 for a wrong argument count, 1 for an exception and 0 once the picture is written.
// Painting and encoding finish before the write starts, so a bad description leaves an existing
// output as it was.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: hx-atlas-painter DESCRIPTION.xml OUTPUT.png\n";
        return 2;
    }
    try {
        const auto description = platform::XmlDocument::load(argv[1]);
        const auto atlas = hx_layout::AtlasPainter::paint(description.root());
        platform::AtomicFile::write(argv[2], platform::ImageCodec::encodePng(*atlas));
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "hx-atlas-painter: " << e.what() << "\n";
        return 1;
    }
}
