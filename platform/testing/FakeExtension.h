#pragma once

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/host/Extension.h"

namespace platform::testing {

// A scriptable native extension. While it lives, NativeExtension::create(id) makes its
// contexts on it instead of loading "<id>.so": a test scripts the replies of functions,
// reads back the calls, and sends status reports as the native side would.
class FakeExtension {
public:
    struct Call {
        std::string function;
        ExtensionArguments args;

        bool operator==(const Call&) const = default;
        // As `function("text", 12)`, for test failure messages.
        friend void PrintTo(const Call& call, std::ostream* out);
    };
    using Reply = std::function<Value(const ExtensionArguments&)>;

    explicit FakeExtension(std::string id);
    FakeExtension(const FakeExtension&) = delete;
    FakeExtension& operator=(const FakeExtension&) = delete;
    ~FakeExtension();  // contexts made before keep working; new ones load files again

    const std::string& id() const { return id_; }

    // The reply of a function; a function without one returns null.
    void onCall(std::string function, Reply reply);
    // Every call made on any of its contexts, in order.
    const std::vector<Call>& calls() const;
    void clearCalls();

    // Sends a report through the newest context that is not disposed; delivered later on
    // the loop like any report. False when there is none. Callable from any thread.
    bool report(const std::string& code, const std::string& level);
    // Contexts made so far, and those not disposed yet.
    int contextsMade() const;
    int contextsLive() const;

private:
    struct State;
    class Instance;

    std::string id_;
    std::shared_ptr<State> state_;
};

}  // namespace platform::testing
