// piano-pictures FOLDER: draws the piano's pictures as PNG files into FOLDER at build
// time: the keys (w0 to w3, b), the panel's buttons, the close button and the two
// background pictures.
#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace {

constexpr double kWhiteWidth = 63, kWhiteHeight = 335;
constexpr double kBlackWidth = 47, kBlackHeight = 205;
// Where a black key covers its white neighbours: it starts 39.69 after the white key on
// its left and ends 86.69 after it, so it takes 24 from the right of that key and 24
// from the left of the next.
constexpr double kNotchRight = 39, kNotchLeft = 24;

using Painter = std::function<void(cairo_t*)>;

bool write(const std::filesystem::path& folder, const std::string& name, int width, int height, const Painter& paint) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    paint(cr);
    cairo_destroy(cr);
    const auto path = folder / (name + ".png");
    const bool ok = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    if (!ok) std::fprintf(stderr, "piano-pictures: cannot write %s\n", path.c_str());
    return ok;
}

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

// A white key, cut away at the top where black keys lie over it.
Painter whiteKey(bool blackOnLeft, bool blackOnRight) {
    return [=](cairo_t* cr) {
        const double left = blackOnLeft ? kNotchLeft : 0;
        const double right = blackOnRight ? kNotchRight : kWhiteWidth;
        const double in = 0.5, r = 5;
        cairo_move_to(cr, left + in, in);
        cairo_line_to(cr, right - in, in);
        cairo_line_to(cr, right - in, kBlackHeight + 2);
        cairo_line_to(cr, kWhiteWidth - in, kBlackHeight + 2);
        cairo_arc(cr, kWhiteWidth - in - r, kWhiteHeight - in - r, r, 0, M_PI / 2);
        cairo_arc(cr, in + r, kWhiteHeight - in - r, r, M_PI / 2, M_PI);
        cairo_line_to(cr, in, kBlackHeight + 2);
        cairo_line_to(cr, left + in, kBlackHeight + 2);
        cairo_close_path(cr);
        cairo_pattern_t* ivory = cairo_pattern_create_linear(0, 0, 0, kWhiteHeight);
        cairo_pattern_add_color_stop_rgb(ivory, 0, 0.93, 0.93, 0.91);
        cairo_pattern_add_color_stop_rgb(ivory, 0.85, 1, 1, 0.99);
        cairo_pattern_add_color_stop_rgb(ivory, 1, 0.86, 0.86, 0.84);
        cairo_set_source(cr, ivory);
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(ivory);
        cairo_set_source_rgb(cr, 0.45, 0.45, 0.45);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
    };
}

void blackKey(cairo_t* cr) {
    roundedRect(cr, 0.5, -4, kBlackWidth - 1, kBlackHeight + 3.5, 4);
    cairo_pattern_t* ebony = cairo_pattern_create_linear(0, 0, kBlackWidth, 0);
    cairo_pattern_add_color_stop_rgb(ebony, 0, 0.05, 0.05, 0.06);
    cairo_pattern_add_color_stop_rgb(ebony, 0.5, 0.22, 0.22, 0.24);
    cairo_pattern_add_color_stop_rgb(ebony, 1, 0.04, 0.04, 0.05);
    cairo_set_source(cr, ebony);
    cairo_fill(cr);
    cairo_pattern_destroy(ebony);
    // the key's lighter front edge
    roundedRect(cr, 5, kBlackHeight - 22, kBlackWidth - 10, 16, 3);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.18);
    cairo_fill(cr);
}

// A small panel button in the piano's brown with a white symbol.
Painter panelButton(double width, double height, const std::function<void(cairo_t*)>& symbol) {
    return [=](cairo_t* cr) {
        roundedRect(cr, 0.5, 0.5, width - 1, height - 1, 6);
        cairo_pattern_t* wood = cairo_pattern_create_linear(0, 0, 0, height);
        cairo_pattern_add_color_stop_rgb(wood, 0, 0.72, 0.55, 0.36);
        cairo_pattern_add_color_stop_rgb(wood, 1, 0.45, 0.30, 0.17);
        cairo_set_source(cr, wood);
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(wood);
        cairo_set_source_rgb(cr, 0.30, 0.19, 0.10);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        cairo_set_source_rgb(cr, 1, 0.97, 0.9);
        symbol(cr);
    };
}

void plus(cairo_t* cr, double cx, double cy) {
    cairo_rectangle(cr, cx - 8, cy - 2, 16, 4);
    cairo_rectangle(cr, cx - 2, cy - 8, 4, 16);
    cairo_fill(cr);
}

void minus(cairo_t* cr, double cx, double cy) {
    cairo_rectangle(cr, cx - 8, cy - 2, 16, 4);
    cairo_fill(cr);
}

// The sustain switch: off (knob left, dark) or on (knob right, lit).
Painter sustainSwitch(bool on) {
    return [=](cairo_t* cr) {
        roundedRect(cr, 0.5, 0.5, 51, 25, 12.5);
        if (on) cairo_set_source_rgb(cr, 0.85, 0.62, 0.30);
        else cairo_set_source_rgb(cr, 0.35, 0.27, 0.20);
        cairo_fill_preserve(cr);
        cairo_set_source_rgb(cr, 0.25, 0.16, 0.09);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        cairo_arc(cr, on ? 39 : 13, 13, 10, 0, 2 * M_PI);
        cairo_set_source_rgb(cr, 0.98, 0.95, 0.88);
        cairo_fill(cr);
    };
}

void closeButton(cairo_t* cr) {
    cairo_arc(cr, 15, 15, 14, 0, 2 * M_PI);
    cairo_set_source_rgb(cr, 0.62, 0.18, 0.12);
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 0.35, 0.08, 0.05);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_set_line_width(cr, 3);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cr, 10, 10);
    cairo_line_to(cr, 20, 20);
    cairo_move_to(cr, 20, 10);
    cairo_line_to(cr, 10, 20);
    cairo_stroke(cr);
}

// The top band's left end and middle (cut at 35): a dark wooden lid, its left corners
// rounded; the loop mirrors the end to the right and tiles the middle between.
void bandPicture(cairo_t* cr) {
    cairo_pattern_t* lid = cairo_pattern_create_linear(0, 0, 0, 115);
    cairo_pattern_add_color_stop_rgb(lid, 0, 0.36, 0.22, 0.12);
    cairo_pattern_add_color_stop_rgb(lid, 0.7, 0.25, 0.14, 0.07);
    cairo_pattern_add_color_stop_rgb(lid, 1, 0.15, 0.08, 0.04);
    roundedRect(cr, 0, 0, 90, 115, 12);  // past the right side: only the left corners show
    cairo_set_source(cr, lid);
    cairo_fill(cr);
    cairo_pattern_destroy(lid);
    cairo_rectangle(cr, 6, 6, 64, 2);
    cairo_set_source_rgba(cr, 1, 0.85, 0.6, 0.25);
    cairo_fill(cr);
}

// The top-left quarter of the body beneath the keys (corner cuts 7): a rounded corner,
// the rim along the top and the left, and the panel's warm wood.
void bodyPicture(cairo_t* cr) {
    roundedRect(cr, 0, 0, 60, 60, 7);
    cairo_set_source_rgb(cr, 0.20, 0.12, 0.06);
    cairo_fill(cr);
    roundedRect(cr, 3, 3, 60, 60, 5);
    cairo_set_source_rgb(cr, 0.32, 0.19, 0.10);
    cairo_fill(cr);
}

}  // namespace

int main(int argc, char** argv) {
    constexpr const char* usage = "usage: piano-pictures FOLDER\n  draws the piano's pictures as PNG files into FOLDER\n";
    if (argc == 2 && std::string_view(argv[1]) == "--help") {
        std::fputs(usage, stdout);
        return 0;
    }
    if (argc != 2 || argv[1][0] == '-') {
        std::fputs(usage, stderr);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        std::fprintf(stderr, "piano-pictures: cannot make %s: %s\n", folder.c_str(), error.message().c_str());
        return 1;
    }
    const int w = int(kWhiteWidth), h = int(kWhiteHeight);
    bool ok = write(folder, "w0", w, h, whiteKey(false, false)) && write(folder, "w1", w, h, whiteKey(false, true)) &&
              write(folder, "w2", w, h, whiteKey(true, true)) && write(folder, "w3", w, h, whiteKey(true, false)) &&
              write(folder, "b", int(kBlackWidth), int(kBlackHeight), blackKey) &&
              write(folder, "YinyuAdd", 60, 26, panelButton(60, 26, [](cairo_t* cr) { plus(cr, 30, 13); })) &&
              write(folder, "YinyuSub", 60, 26, panelButton(60, 26, [](cairo_t* cr) { minus(cr, 30, 13); })) &&
              write(folder, "Yanyin", 52, 26, sustainSwitch(false)) &&
              write(folder, "Yanyin2", 52, 26, sustainSwitch(true)) && write(folder, "BtnClose", 30, 30, closeButton) &&
              write(folder, "BitmapBg", 70, 115, bandPicture) && write(folder, "BitmapBg2", 40, 40, bodyPicture);
    return ok ? 0 : 1;
}
