#pragma once

#include <string>

namespace platform {

class DisplayObject;

// The tree under root as JSON: for each object its class, name, x, y, scaleX, scaleY,
// alpha, visible, width, height, text (when it shows one) and, for containers, children in
// child order.
std::string dumpTree(const DisplayObject& root, int indent = 2);
// Writes dumpTree(root) to the file; throws Error when it cannot be written.
void writeTreeDump(const DisplayObject& root, const std::string& path);

}  // namespace platform
