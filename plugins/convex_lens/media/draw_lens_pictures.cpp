// lens-pictures FILE.cpp: draws the convex-lens bench's pictures (the candle with its
// flame, the rail, the lens, the candle's image) and writes them as PNG bytes into a C++
// source, so that they are embedded in the module.
#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Painter = std::function<void(cairo_t*)>;

// Cairo hands over the PNG in pieces, so each call adds its piece at the end. The closure must be
// the vector that png passes in; returning success tells cairo to carry on.
cairo_status_t append(void* closure, const unsigned char* data, unsigned int length) {
    auto* bytes = static_cast<std::vector<unsigned char>*>(closure);
    bytes->insert(bytes->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

// A new ARGB32 surface starts fully transparent, so whatever the painter leaves untouched stays
// see-through in the PNG. The painter must draw for the width and height given here, since nothing
// scales its coordinates.
std::vector<unsigned char> png(int width, int height, const Painter& paint) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    paint(cr);
    cairo_destroy(cr);
    std::vector<unsigned char> bytes;
    cairo_surface_write_to_png_stream(surface, append, &bytes);
    cairo_surface_destroy(surface);
    return bytes;
}

// The candle, 27 wide and 41 high: a flame over a wick over a wax body. `faded` draws the
// paler picture of its image.
Painter candle(bool faded) {
    // The painter runs after candle() has returned, so it keeps its own copy of `faded`.
    return [=](cairo_t* cr) {
        // Every colour below uses this one alpha, so the whole picture pales evenly.
        const double a = faded ? 0.75 : 1;
        // flame
        cairo_move_to(cr, 13.5, 0.5);
        // The first curve runs down the right side from the tip to the base at 13.5, and the
        // second returns up the left side to the tip, which closes the shape.
        cairo_curve_to(cr, 20, 6, 19, 12, 13.5, 13.5);
        cairo_curve_to(cr, 8, 12, 7, 6, 13.5, 0.5);
        // The pale centre sits low in the flame, at y 10, and the colour deepens to red towards a
        // circle of radius 8 around y 8.
        cairo_pattern_t* fire = cairo_pattern_create_radial(13.5, 10, 1, 13.5, 8, 8);
        cairo_pattern_add_color_stop_rgba(fire, 0, 1, 1, 0.75, a);
        cairo_pattern_add_color_stop_rgba(fire, 0.5, 1, 0.75, 0.1, a);
        cairo_pattern_add_color_stop_rgba(fire, 1, 0.9, 0.3, 0.05, a);
        cairo_set_source(cr, fire);
        cairo_fill(cr);
        // The context holds its own reference to the pattern, so this gives up only the one taken
        // at creation.
        cairo_pattern_destroy(fire);
        // wick
        cairo_rectangle(cr, 13, 12.5, 1.2, 3);
        cairo_set_source_rgba(cr, 0.15, 0.1, 0.05, a);
        cairo_fill(cr);
        // wax
        cairo_rectangle(cr, 5, 15.5, 17, 25.5);
        // The gradient spans the body from x 5 to 22. Its lightest stop, at 0.4, falls at 5 + 0.4
        // * 17 = 11.8, left of the middle, which makes the flat rectangle look round.
        cairo_pattern_t* wax = cairo_pattern_create_linear(5, 0, 22, 0);
        cairo_pattern_add_color_stop_rgba(wax, 0, 0.78, 0.12, 0.12, a);
        cairo_pattern_add_color_stop_rgba(wax, 0.4, 0.95, 0.35, 0.3, a);
        cairo_pattern_add_color_stop_rgba(wax, 1, 0.6, 0.08, 0.08, a);
        cairo_set_source(cr, wax);
        cairo_fill(cr);
        cairo_pattern_destroy(wax);
    };
}

// The optical bench's rail, 800 long, with a mark every 50 pixels.
void rail(cairo_t* cr) {
    cairo_rectangle(cr, 0, 0, 800, 14);
    cairo_pattern_t* metal = cairo_pattern_create_linear(0, 0, 0, 14);
    cairo_pattern_add_color_stop_rgb(metal, 0, 0.82, 0.84, 0.86);
    cairo_pattern_add_color_stop_rgb(metal, 0.5, 0.6, 0.62, 0.65);
    cairo_pattern_add_color_stop_rgb(metal, 1, 0.4, 0.42, 0.45);
    cairo_set_source(cr, metal);
    cairo_fill(cr);
    cairo_pattern_destroy(metal);
    cairo_set_source_rgb(cr, 0.2, 0.2, 0.22);
    cairo_set_line_width(cr, 1);
    // Hundreds get marks 8 long and the fifties between them marks 5 long. The extra 0.5 centres
    // each line of width 1 on a pixel column; on a whole number it would blur over two. The marks
    // gather in one path that a single stroke draws.
    for (int x = 0; x <= 800; x += 50) {
        cairo_move_to(cr, x + 0.5, 0);
        cairo_line_to(cr, x + 0.5, x % 100 == 0 ? 8 : 5);
    }
    cairo_stroke(cr);
}

// The lens, 19 wide and 100 high: a glass ellipse with its rim.
void lens(cairo_t* cr) {
    // The scaling turns a unit circle into an ellipse with radii 9 and 49.5. It is undone before
    // the stroke, or the rim would be stretched with it; the path survives the restore. The
    // ellipse spans 0.5 to 18.5 and 0.5 to 99.5, leaving half a pixel on each side for the rim.
    cairo_save(cr);
    cairo_translate(cr, 9.5, 50);
    cairo_scale(cr, 9, 49.5);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
    cairo_pattern_t* glass = cairo_pattern_create_linear(0, 0, 19, 0);
    cairo_pattern_add_color_stop_rgba(glass, 0, 0.55, 0.75, 0.95, 0.55);
    cairo_pattern_add_color_stop_rgba(glass, 0.45, 0.85, 0.95, 1, 0.45);
    cairo_pattern_add_color_stop_rgba(glass, 1, 0.5, 0.7, 0.9, 0.6);
    cairo_set_source(cr, glass);
    // Preserving the path lets the stroke below draw the rim along the same ellipse.
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(glass);
    cairo_set_source_rgb(cr, 0.25, 0.4, 0.6);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

// The cast to int writes each byte as a decimal number; without it the stream would write raw
// characters. A line breaks before bytes 0, 24, 48 and so on. The explicit extern is needed
// because a const at namespace scope is otherwise local to its source file in C++.
void writeArray(std::ofstream& out, const std::string& name, const std::vector<unsigned char>& bytes) {
    out << "extern const unsigned char " << name << "[] = {";
    for (std::size_t i = 0; i < bytes.size(); ++i) out << (i % 24 ? "" : "\n    ") << int(bytes[i]) << ",";
    out << "\n};\nextern const unsigned long " << name << "Size = sizeof(" << name << ");\n";
}

}  // namespace

// Exits with 0 on success or after --help, 1 when the file cannot be written and 2 for wrong
// arguments.
int main(int argc, char** argv) {
    constexpr const char* usage =
        "usage: lens-pictures FILE.cpp\n  writes the bench's pictures as PNG bytes in C++ source to FILE.cpp\n";
    if (argc == 2 && std::string_view(argv[1]) == "--help") {
        std::fputs(usage, stdout);
        return 0;
    }
    // An argument that starts with a dash is taken for an unknown option, so a mistyped one does
    // not become a file name.
    if (argc != 2 || argv[1][0] == '-') {
        std::fputs(usage, stderr);
        return 2;
    }
    std::ofstream out(argv[1]);
    if (!out) {
        std::fprintf(stderr, "lens-pictures: cannot write %s\n", argv[1]);
        return 1;
    }
    out << "// Made by lens-pictures at build time: the bench's pictures as PNG bytes.\n";
    out << "namespace plugins::convex_lens::lens_pictures {\n";
    writeArray(out, "kCandle", png(27, 41, candle(false)));
    writeArray(out, "kRail", png(800, 14, rail));
    writeArray(out, "kLens", png(19, 100, lens));
    writeArray(out, "kCandleImage", png(27, 41, candle(true)));
    out << "}  // namespace plugins::convex_lens::lens_pictures\n";
    // Stream errors stick until cleared, so an error noticed in any earlier write still shows
    // here.
    return out ? 0 : 1;
}
