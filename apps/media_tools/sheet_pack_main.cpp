// hx-sheet-pack DESCRIPTION.xml OUTDIR: writes the movies (descriptor and sheet) and the
// character files a description lists (see SheetPack.h).
#include <fstream>
#include <iostream>
#include <sstream>

#include "SheetPack.h"
#include "platform/io/XmlDocument.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: hx-sheet-pack DESCRIPTION.xml OUTDIR\n";
        return 2;
    }
    try {
        std::ifstream in(argv[1], std::ios::binary);
        if (!in) throw std::runtime_error(std::string("cannot read ") + argv[1]);
        std::stringstream text;
        text << in.rdbuf();
        const auto description = platform::XmlDocument::parse(text.str());
        const std::filesystem::path base = std::filesystem::path(argv[1]).parent_path();
        const int written = media_tools::SheetPack::write(description.root(), base, argv[2]);
        std::cout << "hx-sheet-pack: wrote " << written << " entries into " << argv[2] << "\n";
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "hx-sheet-pack: " << e.what() << "\n";
        return 1;
    }
}
