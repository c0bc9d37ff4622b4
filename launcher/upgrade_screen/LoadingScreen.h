#pragma once

#include <memory>
#include <string>

#include "platform/display/DrawingContainer.h"

namespace platform {
class TextField;
class XmlElement;
}  // namespace platform

namespace upgrade_screen {

class LoadBar;

// The root of the loading-screen module: the status line `TipsInfo`, the percentage text
// `jinduTF` and the bar `proBar`, placed by the module's layout for a 1280 × 800 stage.
// It has one frame and does nothing on its own; the launcher drives it through UpdatePro,
// ChangInfo and ChangJinDu.
class LoadingScreen : public platform::DrawingContainer {
public:
    LoadingScreen();
    ~LoadingScreen() override;

    // Shows that picture of the bar and stays on it; withPercent also writes "<picture>%".
    void showProgress(int picture = 7, bool withPercent = true);
    void changeInfo(const std::string& text);
    void changePercentText(const std::string& text);

    platform::TextField& tipsInfo() const { return *tipsInfo_; }
    platform::TextField& jinduTF() const { return *jinduTF_; }
    LoadBar& proBar() const { return *proBar_; }

    static const platform::MemberTable& classMembers();

protected:
    const platform::MemberTable& members() const override { return classMembers(); }

private:
    void build(const platform::XmlElement& root);
    std::shared_ptr<platform::TextField> makeText(const platform::XmlElement& element);
    std::shared_ptr<LoadBar> makeBar(const platform::XmlElement& element);

    std::shared_ptr<platform::TextField> tipsInfo_;
    std::shared_ptr<platform::TextField> jinduTF_;
    std::shared_ptr<LoadBar> proBar_;
};

}  // namespace upgrade_screen
