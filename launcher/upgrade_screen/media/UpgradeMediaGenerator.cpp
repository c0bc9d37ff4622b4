// Makes the loading screen's media as a C++ source: the layout document, and the progress
// bar's pictures 1 to 100 (picture n draws the bar at n percent) as PNG files.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "platform/gfx/ImageCodec.h"
#include "platform/gfx/PixelBuffer.h"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 24;
constexpr int kPictures = 100;

std::uint32_t blend(std::uint32_t from, std::uint32_t to, double t) {
    auto channel = [&](int shift) {
        const double a = (from >> shift) & 0xFF, b = (to >> shift) & 0xFF;
        return static_cast<std::uint32_t>(a + (b - a) * t) << shift;
    };
    return 0xFF000000u | channel(16) | channel(8) | channel(0);
}

platform::Bytes picture(int percent) {
    platform::PixelBuffer bar(kWidth, kHeight, true, 0);
    bar.fillRect({0, 0, kWidth, kHeight}, 0xFF0B1D30);
    bar.fillRect({1, 1, kWidth - 2, kHeight - 2}, 0xFF24486C);
    const int filled = (kWidth - 4) * percent / kPictures;
    for (int x = 0; x < filled; ++x) {
        const std::uint32_t colour = blend(0x2FB4F0, 0x6CF0A8, double(x) / (kWidth - 4));
        bar.fillRect({double(2 + x), 2, 1, kHeight - 4}, colour);
        bar.fillRect({double(2 + x), 2, 1, 4}, blend(colour, 0xFFFFFF, 0.35));  // a highlight on top
    }
    return platform::ImageCodec::encodePng(bar);
}

void writeArray(std::ostream& out, const std::string& name, const platform::Bytes& bytes) {
    out << "const unsigned char " << name << "[] = {";
    for (std::size_t i = 0; i < bytes.size(); ++i) out << (i % 24 == 0 ? "\n" : "") << int(bytes[i]) << ",";
    out << "};\n";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: upgrade_media_gen LAYOUT.xml OUTPUT.cpp\n";
        return 2;
    }
    std::ifstream layoutFile(argv[1], std::ios::binary);
    std::stringstream layout;
    layout << layoutFile.rdbuf();
    if (!layoutFile) {
        std::cerr << "upgrade_media_gen: cannot read " << argv[1] << "\n";
        return 1;
    }
    std::ostringstream out;
    out << "// Made by upgrade_media_gen from " << argv[1] << "; do not edit.\n"
        << "#include \"launcher/upgrade_screen/UpgradeMedia.h\"\n\nnamespace upgrade_screen {\nnamespace {\n";
    const std::string text = layout.str();
    writeArray(out, "kLayout", platform::Bytes(text.begin(), text.end()));
    for (int n = 1; n <= kPictures; ++n) writeArray(out, "kPicture" + std::to_string(n), picture(n));
    out << "struct Blob { const unsigned char* data; std::size_t size; };\nconst Blob kPictures[] = {\n";
    for (int n = 1; n <= kPictures; ++n) out << "{kPicture" << n << ", sizeof(kPicture" << n << ")},\n";
    out << "};\n}  // namespace\n\n"
        << "std::string UpgradeMedia::layout() { return {reinterpret_cast<const char*>(kLayout), sizeof(kLayout)}; }\n"
        << "int UpgradeMedia::pictureCount() { return " << kPictures << "; }\n"
        << "platform::Bytes UpgradeMedia::picture(int n) {\n"
        << "    if (n < 1 || n > pictureCount()) return {};\n"
        << "    const Blob& b = kPictures[n - 1];\n    return platform::Bytes(b.data, b.data + b.size);\n}\n"
        << "}  // namespace upgrade_screen\n";
    std::ofstream file(argv[2], std::ios::binary);
    file << out.str();
    return file ? 0 : 1;
}
