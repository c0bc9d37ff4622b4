#pragma once

#include <functional>
#include <string>

#include "platform/core/Value.h"

namespace halvern::loader {

// Base of the objects that turn loaded data into tables (LanguageAnalyzer): analyze()
// parses, then reports through onAnalyzeComplete or onAnalyzeError.
class DataAnalyzer {
public:
    using CompleteCall = std::function<void(DataAnalyzer&)>;

    explicit DataAnalyzer(CompleteCall onCompleteCall = {});
    DataAnalyzer(const DataAnalyzer&) = delete;
    DataAnalyzer& operator=(const DataAnalyzer&) = delete;
    virtual ~DataAnalyzer() = default;

    virtual void analyze(const platform::Value& data);

    std::string message;                      // free for subclasses
    std::function<void()> analyzeCompleteCall; // called once, then cleared
    std::function<void()> analyzeErrorCall;    // called on every error

protected:
    // The constructor's callback with this analyzer, then analyzeCompleteCall; each at most once.
    void onAnalyzeComplete();
    void onAnalyzeError();

private:
    CompleteCall onCompleteCall_;
};

}  // namespace halvern::loader
