#pragma once

#include <memory>
#include <optional>
#include <string>

namespace halvern::analyzer {
class LanguageAnalyzer;
}

namespace platform {
class XmlElement;
}

namespace hx_layout {

class LayoutHost;

// One preview: the language file, then the atlas, then the layout document built into the
// host, one after another on the event loop. Each step that fails is logged and the next
// one still runs, so a designer sees as much of the screen as can be built.
class PreviewSession {
public:
    struct Settings {
        std::string atlas;     // atlas source without extension; "" for none
        std::string language;  // language file; "" for none
        std::string layout;    // layout document
    };

    PreviewSession(Settings settings, std::shared_ptr<LayoutHost> host);
    ~PreviewSession();

    void start();
    // The layout was built (its completion callback ran), or the reader gave up on it.
    bool finished() const;
    bool built() const { return built_; }
    // The namespace the document's root names, for the export.
    const std::string& documentNamespace() const { return documentNamespace_; }

private:
    void loadLanguage();
    void loadAtlas();
    void buildLayout();
    void reportUnbuiltElements(const platform::XmlElement& root);

    Settings settings_;
    std::shared_ptr<LayoutHost> host_;
    std::unique_ptr<halvern::analyzer::LanguageAnalyzer> language_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);  // callbacks check it
    bool atlasDone_ = false;
    bool layoutRequested_ = false;
    bool built_ = false;
    std::string documentNamespace_;
};

}  // namespace hx_layout
