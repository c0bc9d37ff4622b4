// hx-sheet-pack DESCRIPTION.xml OUTDIR: writes the movies (descriptor and sheet) and the
// character files a description lists (see SheetPack.h).
#include <iostream>

#include "SheetPack.h"
#include "platform/io/XmlDocument.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: hx-sheet-pack DESCRIPTION.xml OUTDIR\n";
        return 2;
    }
    try {
        const auto description = platform::XmlDocument::load(argv[1]);
        const std::filesystem::path base = std::filesystem::path(argv[1]).parent_path();
        const int written = media_tools::SheetPack::write(description.root(), base, argv[2]);
        std::cout << "hx-sheet-pack: wrote " << written << " entries into " << argv[2] << "\n";
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "hx-sheet-pack: " << e.what() << "\n";
        return 1;
    }
}
