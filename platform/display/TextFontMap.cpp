#include "platform/display/TextFontMap.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>

#include <array>
#include <string>

#include "platform/core/Log.h"

namespace platform {
namespace {

// The installed CJK font, and the names the system's texts and layouts give their fonts.
constexpr const char* kCjkFamily = "WenQuanYi Zen Hei";
constexpr std::array kChineseFontNames = {"微软雅黑", "Microsoft YaHei", "宋体",   "SimSun", "新宋体", "NSimSun",
                                          "黑体",     "SimHei",          "楷体",   "KaiTi",  "仿宋",   "FangSong"};

// fontconfig has no alias for these names; without one "微软雅黑" matches DejaVu Sans,
// which has no Chinese glyphs. The rules must be in place before pango's font map is
// made: it caches the font sets it resolves.
void installChineseAliases() {
    std::string xml =
        "<?xml version='1.0'?><!DOCTYPE fontconfig SYSTEM 'fonts.dtd'><fontconfig>";
    for (const char* name : kChineseFontNames) {
        xml += "<alias binding='same'><family>";
        xml += name;
        xml += "</family><prefer><family>";
        xml += kCjkFamily;
        xml += "</family></prefer></alias>";
    }
    xml += "</fontconfig>";
    FcConfig* config = FcConfigGetCurrent();
    if (!config || !FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(xml.c_str()), FcTrue))
        trace("[TextFontMap] the Chinese font aliases could not be installed");
}

void setRendering(PangoContext* context, TextRendering rendering) {
    cairo_font_options_t* options = cairo_font_options_create();
    switch (rendering) {
        case TextRendering::Device: break;
        case TextRendering::Normal:
            cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
            cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_FULL);
            cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
            break;
        case TextRendering::Advanced:
            cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
            cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
            cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
            pango_context_set_round_glyph_positions(context, FALSE);
            break;
    }
    pango_cairo_context_set_font_options(context, options);
    cairo_font_options_destroy(options);
}

}  // namespace

struct TextFontMap::Pango {
    PangoFontMap* fontMap = nullptr;
    std::array<PangoContext*, 3> contexts{};
};

TextFontMap& TextFontMap::get() {
    static TextFontMap map;
    return map;
}

TextFontMap::TextFontMap() {
    installChineseAliases();
    create();
}

TextFontMap::~TextFontMap() { destroy(); }

void TextFontMap::create() {
    pango_ = std::make_unique<Pango>();
    pango_->fontMap = pango_cairo_font_map_new();
    PangoLanguage* chinese = pango_language_from_string("zh-cn");
    for (std::size_t i = 0; i < pango_->contexts.size(); ++i) {
        PangoContext* context = pango_font_map_create_context(pango_->fontMap);
        pango_context_set_language(context, chinese);
        setRendering(context, static_cast<TextRendering>(i));
        pango_->contexts[i] = context;
    }
}

void TextFontMap::destroy() {
    if (!pango_) return;
    for (PangoContext* context : pango_->contexts) {
        if (context) g_object_unref(context);
    }
    if (pango_->fontMap) g_object_unref(pango_->fontMap);
    pango_.reset();
}

PangoContext* TextFontMap::context(TextRendering rendering) {
    return pango_->contexts[static_cast<std::size_t>(rendering)];
}

void TextFontMap::reload() {
    destroy();
    create();
    ++generation_;
}

}  // namespace platform

#if defined(__SANITIZE_ADDRESS__)
// fontconfig leaks a little while parsing the system's configuration, and keeps the fonts
// added at run time behind encoded offsets that LeakSanitizer cannot follow; neither is
// ours to fix. The stacks LeakSanitizer records stop inside fontconfig (it is built
// without frame pointers), so only the library's name matches them. Defined here, every
// program that lays out text under the sanitizers has it.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif
