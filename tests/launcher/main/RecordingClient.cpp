// A main client module for the launcher's tests: keeps the bridge it is given and every
// forwarded result, and can announce "exit" on the stage.
#include "platform/core/MemberTable.h"
#include "platform/display/DrawingContainer.h"
#include "platform/display/Stage.h"
#include "platform/host/ModuleExport.h"

namespace {

// The class sits in an unnamed namespace and leaves the module as a plain platform::Object, so its
// state is read by name through the member table.
class RecordingClient : public platform::DrawingContainer {
public:
    static const platform::MemberTable& classMembers() {
        using Args = platform::ValueList;
        // Built on the first call and shared by later ones. It is chained to the DrawingContainer
        // table, which keeps the inherited names reachable.
        static const auto table =
            platform::MemberTableOf<RecordingClient>("RecordingClient", &DrawingContainer::classMembers())
                .getter("bridge", [](const RecordingClient& c) { return c.bridge_; })
                .getter("calls", [](const RecordingClient& c) { return c.calls_; })
                .getter("mainInfoOnStage", [](const RecordingClient& c) { return c.mainInfoOnStage_; })
                .getter("fatherChildrenAtMainInfo", [](const RecordingClient& c) { return c.fatherChildren_; })
                .method("MainInfo", [](RecordingClient& c, const Args& a) {
                    // A call without arguments stores a default Value instead of reading a missing
                    // element.
                    c.bridge_ = a.empty() ? platform::Value() : a[0];
                    c.mainInfoOnStage_ = c.stage() != nullptr;
                    // The count is a snapshot taken during this call. If "father" is not a
                    // container, the previous count stays.
                    if (auto father = c.bridge_.get("father").as<platform::DisplayContainer>())
                        c.fatherChildren_ = father->numChildren();
                })
                .method("call", [](RecordingClient& c, const Args& a) {
                    // The first two arguments are joined with a bar: "open" and "shop" are kept as
                    // "open|shop".
                    c.calls_.asList().push_back(a.at(0).toString() + "|" + a.at(1).toString());
                })
                .method("announceExit", [](RecordingClient& c, const Args&) {
                    if (c.stage()) c.stage()->dispatch("exit");
                });
        return table;
    }

protected:
    const platform::MemberTable& members() const override { return classMembers(); }

private:
    platform::Value bridge_;
    platform::Value calls_ = platform::Value::list();
    bool mainInfoOnStage_ = false;
    // -1 means that no father was counted yet, while 0 means a father without children.
    int fatherChildren_ = -1;
};

}  // namespace

std::shared_ptr<platform::Object> createModuleRoot() { return std::make_shared<RecordingClient>(); }
