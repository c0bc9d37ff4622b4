#pragma once

#include "platform/core/Object.h"
#include "platform/io/XmlDocument.h"

namespace halvern::net {

// A parsed XML document handed out by the step loader as a Value (type "xml").
// Pooled results are shared: every requester of the address gets this same object.
class XmlResult : public platform::Object {
public:
    explicit XmlResult(platform::XmlDocument document) : document_(std::move(document)) {}

    const platform::XmlDocument& document() const { return document_; }
    platform::XmlElement root() const { return document_.root(); }

    std::string className() const override { return "XML"; }

private:
    platform::XmlDocument document_;
};

}  // namespace halvern::net
