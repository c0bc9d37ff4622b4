#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "platform/testing/ChildProcess.h"
#include "platform/testing/TempDir.h"

namespace e2e {

// hx-layout run as a program on a root folder holding the example atlas and the test's own
// layouts and scripts.
class LayoutProgram : public ::testing::Test {
protected:
    void SetUp() override;

    // A file under the root.
    void write(const std::string& relative, const std::string& text) const;
    std::string file(const std::string& relative) const { return root_.file(relative).string(); }
    // hx-layout on the layout (a path under the root) with the atlas "ui/uiresource", its
    // log going to run.log.
    platform::testing::ChildProcess::Result run(const std::string& layout, std::vector<std::string> extra) const;
    // The same for a layout of these elements in the atlas's name space (written as
    // layouts/test.xml).
    platform::testing::ChildProcess::Result runElements(const std::string& elements,
                                                        std::vector<std::string> extra) const;
    std::string log() const;
    // A tree dump written under the root.
    nlohmann::json tree(const std::string& relative) const;
    // The first display object of that name in a tree dump, in child order; null when none.
    static nlohmann::json named(const nlohmann::json& node, const std::string& name);

    platform::testing::TempDir root_;
};

}  // namespace e2e
