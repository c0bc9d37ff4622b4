#pragma once

#include <cstdint>
#include <memory>

typedef struct _PangoContext PangoContext;

namespace platform {

// How glyphs are rasterised: Device takes the system's font settings; Normal hints
// glyphs to the pixel grid (crisp at small sizes); Advanced draws them unhinted at
// fractional positions (smooth, faithful shapes).
enum class TextRendering { Device, Normal, Advanced };

// The process's pango font map and one pango context per rendering, set up for the
// system's texts: language zh-cn, and the Chinese font names the texts use aliased to
// the installed CJK font. Internal to text fields; event thread only.
class TextFontMap {
public:
    static TextFontMap& get();

    TextFontMap(const TextFontMap&) = delete;
    TextFontMap& operator=(const TextFontMap&) = delete;

    // Owned by the font map; valid until reload().
    PangoContext* context(TextRendering rendering);

    // Fonts were added: starts a new font map (pango caches what the old one found).
    void reload();
    // Changes with every reload(); layouts made under an older generation are stale.
    std::uint64_t generation() const { return generation_; }

private:
    TextFontMap();
    ~TextFontMap();
    void create();
    void destroy();

    struct Pango;
    std::unique_ptr<Pango> pango_;
    std::uint64_t generation_ = 1;
};

}  // namespace platform
