/*
 * Adds three verbs to the common input script and connects them to the host's view. load() reads a
 * script against the verb table, and bind() gives the player a handler for each of those verbs,
 * with results written as lines to a stream. A verb needs both its entry in the table and its
 * handler in bind(), under the same name.
 */
#include "HostScript.h"

#include "HexText.h"
#include "HostView.h"
#include "platform/core/Error.h"
#include "platform/host/ScriptPlayer.h"

namespace plugin_host {

using platform::InputScript;
using Arguments = InputScript::VerbForm::Arguments;

const InputScript::Verbs& HostScript::verbs() {
    static const InputScript::Verbs table = {
        {"getdata", {Arguments::None, "getdata", {}}},
        {"update", {Arguments::OptionalWord, "update HEX",
                    [](const InputScript::Command& c) {
                        // An odd number of digits, such as "abc", throws here; empty text passes
                        // as zero bytes. The update handler in bind() does not report bad digits
                        // itself and would deliver an empty blob for them.
                        if (!fromHex(c.text)) throw platform::Error("'" + c.text + "' is not hexadecimal bytes");
                    }}},
        {"setsize", {Arguments::TwoNumbers, "setsize W H", {}}},
    };
    return table;
}

platform::InputScript HostScript::load(const std::string& path) { return InputScript::load(path, verbs()); }

// The handlers keep references to view and out, so both must outlive the player's use of them.
void HostScript::bind(platform::ScriptPlayer& player, HostView& view, std::ostream& out) {
    player.setScreenshotWriter([&view](const std::string& path) { view.writeScreenshot(path); });
    player.setDumpWriter([&view](const std::string& path) { view.writeDump(path); });
    player.on("getdata", [&view, &out](const InputScript::Command&) {
        const auto blob = view.collect();
        // A missing blob prints as "null", which differs from a blob of zero bytes, printed as
        // nothing after the space. endl flushes, so a reader sees the line at once.
        out << "getdata " << (blob ? toHex(*blob) : "null") << std::endl;
    });
    player.on("update", [&view, &out](const InputScript::Command& c) {
        // A platform::Error from the delivery becomes an output line and the handler returns
        // normally; other exceptions pass through to the player.
        try {
            view.deliver(fromHex(c.text).value_or(platform::Bytes{}));
        } catch (const platform::Error& e) {
            out << "update-failed " << e.what() << std::endl;
        }
    });
    player.on("setsize", [&view](const InputScript::Command& c) { view.setSize(c.x, c.y); });
}

}  // namespace plugin_host
