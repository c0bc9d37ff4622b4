/*
 * Builds fragments of program text for one component, as a map of strings the layout editor can
 * put together. packageCode and namespaceCode apply the same tests, first whether the name or
 * handler is wanted at all and then whether it is an identifier in the target language. A piece
 * that fails its test is an empty string under its usual key, so the set of keys does not depend
 * on the input. Only namespaceCode goes on to checkcode, for which defaultSettings supplies the
 * class's part.
 */
#include "toolkit/bitmapui/CodeExport.h"

#include <cctype>

namespace halvern::bitmapui {

namespace {

// The standard dispose handler needs no stub.
constexpr const char* kDisposeHandler = "dispose";

bool needsStub(const std::string& handler) { return !handler.empty() && handler != kDisposeHandler; }

}  // namespace

// rfind with position 0 can match only at the start, so this is a prefix test: "instance12" and
// "instances" are refused, "myinstance" is accepted.
bool CodeExport::isNamed(const std::string& name) { return !name.empty() && name.rfind("instance", 0) != 0; }

bool CodeExport::isIdentifier(std::string_view text, bool dollarAllowed) {
    // The cast matters: a negative char, such as a byte of UTF-8 text, would be undefined
    // behaviour in isdigit and isalnum.
    if (text.empty() || std::isdigit(static_cast<unsigned char>(text[0]))) return false;
    for (const char c : text)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || (dollarAllowed && c == '$'))) return false;
    return true;
}

platform::ValueMap CodeExport::packageCode(const std::string& className, const std::string& name,
                                           const std::string& handler) {
    platform::ValueMap record;
    record["importcode"] = "\t#include \"toolkit/bitmapui/" + className + ".h\"\n";
    // "$" is refused here but accepted in namespaceCode, so "$ok" declares a member in TypeScript
    // only.
    record["name"] = isNamed(name) && isIdentifier(name, false)
                         ? "\t\tstd::shared_ptr<halvern::bitmapui::" + className + "> " + name + ";\n"
                         : std::string();
    record["listener"] = needsStub(handler) && isIdentifier(handler, false)
                             ? "\t\tvoid " + handler + "(const platform::PointerEvent&) {\n\t\t}\n"
                             : std::string();
    return record;
}

platform::ValueMap CodeExport::namespaceCode(const std::string& className, const std::string& name,
                                             const std::string& handler) {
    platform::ValueMap record;
    record["importcode"] = "";
    const bool named = isNamed(name) && isIdentifier(name, true);
    record["name"] = named ? "\t\tpublic " + name + "?: halvern." + className + ";\n" : "";
    record["listener"] = needsStub(handler) && isIdentifier(handler, true)
                             ? "\t\tpublic " + handler + "(e: PointerEvent): void {\n\t\t}\n"
                             : "";
    std::string check;
    // HxText gets its declaration above but no creation code. The generated block runs only when
    // the member is missing; it creates the object, applies the defaults, appends a note to $tip
    // and then adds the child.
    if (named && className != "HxText") {
        const std::string member = "this." + name;
        check = "\t\t\tif (!" + member + ") {\n" +
                "\t\t\t\t" + member + " = new halvern." + className + "();\n" +
                defaultSettings(className, member) +
                "\t\t\t\tthis.$tip += \"缺失 " + className + " " + name + "\";\n" +
                "\t\t\t\tthis.addChild(" + member + ");\n" +
                "\t\t\t}\n";
    }
    record["checkcode"] = check;
    return record;
}

// member is the full expression, such as "this.ok", and each line is indented to sit inside the if
// block of checkcode. Where a class has cut values they are written first, then the size, then the
// skin.
std::string CodeExport::defaultSettings(const std::string& className, const std::string& member) {
    const std::string indent = "\t\t\t\t";
    const std::string skin = indent + member + ".setup(this.getResource(\"defaultUI\"));\n";
    const std::string size = indent + member + ".setSize(100, 100);\n";
    const auto set = [&](const std::string& field, int value) {
        return indent + member + "." + field + " = " + std::to_string(value) + ";\n";
    };
    if (className == "HxWindow") return set("x1", 3) + set("y1", 3) + set("x2", 10) + set("y2", 10) + size + skin;
    if (className == "HxMirrorBox") return set("cutX", 3) + set("cutY", 3) + size + skin;
    if (className == "HxMirrorLoop") return set("_cutSize", 3) + set("_mode", 0) + size + skin;
    if (className == "HxLoop") return set("_cutSize1", 3) + set("_cutSize2", 3) + set("_mode", 0) + size + skin;
    if (className == "HxButton" || className == "HxBitmap") return skin;
    // Other classes get no settings, so checkcode goes straight from creation to the note.
    return {};
}

}  // namespace halvern::bitmapui
