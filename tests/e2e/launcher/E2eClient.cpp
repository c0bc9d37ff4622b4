// A main client module for the end-to-end tests: writes the bridge it is given to
// "<napath>handoff.json", so that a test outside the process can read it, and announces
// "exit" on the stage shortly after when "<napath>quit-after-handoff" exists.
#include <filesystem>
#include <fstream>

#include "platform/core/EventLoop.h"
#include "platform/core/MemberTable.h"
#include "platform/display/DrawingContainer.h"
#include "platform/display/Stage.h"
#include "platform/host/ModuleExport.h"
#include "platform/io/AtomicFile.h"
#include "platform/io/Json.h"

namespace {

// Stands in for the real client at the end of a launch. The host calls MainInfo by name, and the
// record written there is what a test reads as proof that the module ran.
class E2eClient : public platform::DrawingContainer {
public:
    // Built once, on the first call, and chained to the base class's table.
    static const platform::MemberTable& classMembers() {
        static const auto table = platform::MemberTableOf<E2eClient>("E2eClient", &DrawingContainer::classMembers())
                                      .method("MainInfo", [](E2eClient& c, const platform::ValueList& a) {
                                          // Without an argument the bridge is a null value.
                                          c.mainInfo(a.empty() ? platform::Value() : a[0]);
                                      })
                                      .method("call", [](E2eClient&, const platform::ValueList&) {});
        return table;
    }

protected:
    const platform::MemberTable& members() const override { return classMembers(); }

private:
    void mainInfo(const platform::Value& bridge) {
        const std::filesystem::path docs = bridge.get("napath").toString();
        platform::Value record = platform::Value::map();
        // Functions and objects are replaced by a text marker, such as "object:" and the class
        // name; other values are copied as they are.
        for (const auto& [key, value] : bridge.asMap()) {
            if (value.isFunction()) record.set(key, "function");
            else if (value.isObject()) record.set(key, "object:" + value.asObject()->className());
            else record.set(key, value);
        }
        platform::AtomicFile::write(docs / "handoff.json", platform::Json::write(record));
        if (std::filesystem::exists(docs / "quit-after-handoff")) {
            // The timer holds a weak pointer, so it does not keep the client alive; if the client
            // is gone or off the stage after 100 ms, nothing is sent.
            std::weak_ptr<Object> weak = weak_from_this();
            platform::EventLoop::get().setTimeout(100, [weak] {
                auto self = std::static_pointer_cast<E2eClient>(weak.lock());
                if (self && self->stage()) self->stage()->dispatch("exit");
            });
        }
    }
};

}  // namespace

// The client must be owned by a shared pointer, or weak_from_this in mainInfo would give an empty
// one.
std::shared_ptr<platform::Object> createModuleRoot() { return std::make_shared<E2eClient>(); }
