/*
 * Runs one preview as a chain of callbacks: start() asks for the language file, its callback goes
 * on to the atlas, and the atlas callback goes on to the layout document. A step with an empty
 * setting calls the next one directly. The built_ and layoutRequested_ flags carry the outcome to
 * finished(), which the caller polls while it runs the event loop.
 */
#include "PreviewSession.h"

#include <set>

#include "LayoutHost.h"
#include "platform/core/Log.h"
#include "platform/io/XmlElement.h"
#include "toolkit/analyzer/LanguageAnalyzer.h"
#include "toolkit/bitmapui/HxComponent.h"
#include "toolkit/bitmapui/HxStyle.h"
#include "toolkit/bitmapui/LayoutReader.h"
#include "toolkit/manager/LanguageManager.h"
#include "toolkit/net/StepLoader.h"
#include "toolkit/net/XmlResult.h"

namespace hx_layout {

using platform::Value;

PreviewSession::PreviewSession(Settings settings, std::shared_ptr<LayoutHost> host)
    : settings_(std::move(settings)), host_(std::move(host)) {}

PreviewSession::~PreviewSession() { *alive_ = false; }

void PreviewSession::start() { loadLanguage(); }

bool PreviewSession::finished() const {
    // An idle reader counts as the end only after the layout was requested; while the language
    // file or atlas is still loading the reader is idle too.
    return built_ || (layoutRequested_ && !halvern::bitmapui::LayoutReader::busy());
}

void PreviewSession::loadLanguage() {
    if (settings_.language.empty()) return loadAtlas();
    // The callback holds a weak pointer, which expires with the session, so a late answer returns
    // before it touches a member.
    std::weak_ptr<bool> alive = alive_;
    halvern::net::StepLoader::me().addLoad(
        settings_.language, Value([this, alive](const platform::ValueList& args) {
            if (alive.expired()) return;
            if (args.empty() || args[0].isNull()) {
                platform::trace("[hx-layout] language file " + settings_.language + " not loaded");
            } else {
                language_ = std::make_unique<halvern::analyzer::LanguageAnalyzer>();
                language_->analyze(args[0]);
                halvern::manager::LanguageManager::setup(*language_);
            }
            loadAtlas();
        }),
        false, halvern::net::StepLoader::TYPE_STRING);
}

void PreviewSession::loadAtlas() {
    if (settings_.atlas.empty()) return buildLayout();
    std::weak_ptr<bool> alive = alive_;
    // Both the success and the failure callback end here; atlasDone_ lets only the first of them
    // go on, so the layout is not built twice.
    const auto next = [this, alive] {
        if (alive.expired() || atlasDone_) return;
        atlasDone_ = true;
        buildLayout();
    };
    halvern::bitmapui::HxStyle::initUI(
        settings_.atlas, Value([next](const platform::ValueList&) { next(); }), nullptr, [this, next] {
            platform::trace("[hx-layout] atlas " + settings_.atlas + " not loaded");
            next();
        });
}

// The document is fetched and parsed once, into the loader's pool: the check for elements
// without a class reads it there, and the reader, asked for the pooled copy, builds from it.
void PreviewSession::buildLayout() {
    std::weak_ptr<bool> alive = alive_;
    halvern::net::StepLoader::me().addLoad(
        settings_.layout, Value([this, alive](const platform::ValueList& args) {
            if (alive.expired()) return;
            if (const auto xml = args.empty() ? nullptr : args[0].as<halvern::net::XmlResult>())
                reportUnbuiltElements(xml->root());
            // Set just before the request: set earlier, finished() could report true while the
            // document is still on its way.
            layoutRequested_ = true;
            halvern::bitmapui::HxComponent::getComponentByURL(
                settings_.layout, host_, [this, alive] {
                    if (!alive.expired()) built_ = true;
                },
                true);
        }),
        true, halvern::net::StepLoader::TYPE_XML);
}

// Elements whose component class is not in the toolkit yet build nothing; say which.
void PreviewSession::reportUnbuiltElements(const platform::XmlElement& root) {
    // Taken from the pooled document, so the namespace stays empty when the document did not load
    // as XML.
    documentNamespace_ = root.attribute("nameString");
    std::set<std::string> reported;
    // A stack instead of recursion; it starts with the root's children, so the root itself is not
    // checked.
    std::vector<platform::XmlElement> pending = root.children();
    while (!pending.empty()) {
        const platform::XmlElement element = pending.back();
        pending.pop_back();
        const std::string name = element.name();
        // Children are pushed before the name is tested, so those inside a skipped or unknown
        // element are still checked.
        for (const auto& child : element.children()) pending.push_back(child);
        if (name == "HxInclude" || name == "HxLib" || name == "TR") continue;
        // The set keeps it to one line per name: five elements of one unknown class log once.
        if (!halvern::bitmapui::LayoutReader::elementSchema(name) && reported.insert(name).second)
            platform::trace("[hx-layout] " + name + ": no component class for this element yet; skipped");
    }
}

}  // namespace hx_layout
