/*
 * Passes the outcome of a subclass's analyze() to the registered callbacks; the base analyze()
 * itself reports nothing.
 */
#include "toolkit/loader/DataAnalyzer.h"

namespace halvern::loader {

DataAnalyzer::DataAnalyzer(CompleteCall onCompleteCall) : onCompleteCall_(std::move(onCompleteCall)) {}

void DataAnalyzer::analyze(const platform::Value&) {}

void DataAnalyzer::onAnalyzeComplete() {
    if (onCompleteCall_) {
        // Taken out of the member before the call, so a callback that triggers completion again
        // does not run twice.
        auto call = std::move(onCompleteCall_);
        onCompleteCall_ = nullptr;
        call(*this);
    }
    if (analyzeCompleteCall) {
        auto call = std::move(analyzeCompleteCall);
        analyzeCompleteCall = nullptr;
        call();
    }
}

void DataAnalyzer::onAnalyzeError() {
    if (analyzeErrorCall) analyzeErrorCall();
}

}  // namespace halvern::loader
