#include "platform/testing/FakeExtension.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <type_traits>
#include <variant>

#include "platform/host/NativeExtension.h"

namespace platform::testing {

// hostsMutex guards liveHosts alone; replies, calls and made are used without a lock and must stay
// on one thread.
struct FakeExtension::State {
    std::map<std::string, Reply, std::less<>> replies;
    std::vector<Call> calls;
    int made = 0;
    std::mutex hostsMutex;  // report() may come from a worker thread
    std::vector<ExtensionHost*> liveHosts;  // oldest first
};

class FakeExtension::Instance : public Extension {
public:
    Instance(std::shared_ptr<State> state, ExtensionHost& host) : state_(std::move(state)), host_(host) {
        ++state_->made;
        std::lock_guard lock(state_->hostsMutex);
        state_->liveHosts.push_back(&host_);
    }

    ~Instance() override {
        std::lock_guard lock(state_->hostsMutex);
        std::erase(state_->liveHosts, &host_);
    }

    Value call(std::string_view function, const ExtensionArguments& args) override {
        // Recorded before the reply runs, so a reply that looks at calls() finds its own call
        // last, and functions without a reply are logged too.
        state_->calls.push_back(Call{std::string(function), args});
        auto reply = state_->replies.find(function);
        return reply == state_->replies.end() ? Value() : reply->second(args);
    }

private:
    std::shared_ptr<State> state_;
    ExtensionHost& host_;
};

FakeExtension::FakeExtension(std::string id) : id_(std::move(id)), state_(std::make_shared<State>()) {
    NativeExtension::registerBuiltIn(id_, [state = state_](ExtensionHost& host) {
        return std::make_unique<Instance>(state, host);
    });
}

FakeExtension::~FakeExtension() {
    NativeExtension::unregisterBuiltIn(id_);
}

void FakeExtension::onCall(std::string function, Reply reply) {
    // A second reply for the same function replaces the first.
    state_->replies[std::move(function)] = std::move(reply);
}

const std::vector<FakeExtension::Call>& FakeExtension::calls() const {
    return state_->calls;
}

void FakeExtension::clearCalls() {
    state_->calls.clear();
}

bool FakeExtension::report(const std::string& code, const std::string& level) {
    std::lock_guard lock(state_->hostsMutex);
    if (state_->liveHosts.empty()) return false;
    // The lock is still held here, so an instance being destroyed on another thread waits until
    // its host has taken the report.
    state_->liveHosts.back()->reportStatus(code, level);
    return true;
}

int FakeExtension::contextsMade() const {
    return state_->made;
}

int FakeExtension::contextsLive() const {
    std::lock_guard lock(state_->hostsMutex);
    return static_cast<int>(state_->liveHosts.size());
}

void PrintTo(const FakeExtension::Call& call, std::ostream* out) {
    *out << call.function << '(';
    for (std::size_t i = 0; i < call.args.size(); ++i) {
        if (i > 0) *out << ", ";
        std::visit(
            [out](const auto& value) {
                // Quotes tell the text "12" from the number 12 in a failure message.
                if constexpr (std::is_same_v<std::decay_t<decltype(value)>, std::string>)
                    *out << '"' << value << '"';
                else
                    *out << value;
            },
            call.args[i]);
    }
    *out << ')';
}

}  // namespace platform::testing
