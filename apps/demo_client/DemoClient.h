#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/display/Sprite.h"

namespace platform {
class TextField;
}

namespace demo_client {

// An example main client module: a screen that shows what the launcher's bridge object
// holds and the native results forwarded to it, with a button that shows a toast through
// the bridge and a button that announces "exit" on the stage.
class DemoClient : public platform::Sprite {
public:
    DemoClient();
    ~DemoClient() override;

    // Called once by the launcher, before the module is shown.
    void MainInfo(const platform::Value& bridge);
    // A forwarded native result.
    void receiveResult(const std::string& code, const std::string& payload);

    const std::vector<std::string>& received() const { return received_; }

    static const platform::MemberTable& classMembers();

protected:
    const platform::MemberTable& members() const override { return classMembers(); }

private:
    void buildScreen();
    static std::string describe(const platform::Value& value);
    void showBridge();
    void showReceived();
    void announceExit();

    platform::Value bridge_;
    std::shared_ptr<platform::TextField> bridgeText_;
    std::shared_ptr<platform::TextField> receivedText_;
    std::vector<std::string> received_;
};

}  // namespace demo_client
