/*
 * Puts one plug-in copy on a stage of its own and passes data and size calls straight to it.
 */
#include "SingleView.h"

#include "platform/display/Stage.h"
#include "platform/display/TreeDump.h"

namespace plugin_host {

SingleView::SingleView(const std::string& moduleFile, Role role, double width, double height)
    : stage_(std::make_shared<platform::Stage>()), copy_(moduleFile, "") {
    // Done in the constructor because the host measures this stage for its window right after
    // making the view.
    copy_.showOn(*stage_, width, height, role);
}

SingleView::~SingleView() = default;

std::optional<platform::Bytes> SingleView::collect() { return copy_.getData(); }

void SingleView::deliver(const platform::Bytes& blob) { copy_.update(blob); }

void SingleView::setSize(double width, double height) { copy_.setSize(width, height); }

std::string SingleView::dump() { return platform::dumpTree(*stage_); }

}  // namespace plugin_host
