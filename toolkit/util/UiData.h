#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace platform {
class PixelBuffer;
class XmlElement;
}  // namespace platform

namespace halvern::util {

// One picture of an asset atlas: its own copy of the pixels and its cut values.
class UiData {
public:
    // Fills the entry from a `res` element of the description, copying the picture out of
    // the atlas. An element with w or h of 0 or less is logged and leaves the entry empty
    // (no pixels, type 0, name "", cut values 0) apart from its namespace.
    void format(const platform::PixelBuffer& atlas, const platform::XmlElement& res,
                std::string nameString = "");

    std::shared_ptr<platform::PixelBuffer> bitmapData;  // null for an invalid entry
    std::array<std::int32_t, 4> data{};                 // cutx1, cuty1, cutx2, cuty2

    std::uint32_t type() const { return type_; }
    void setType(std::uint32_t type) { type_ = type; }
    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& nameString() const { return nameString_; }
    void setNameString(std::string nameString) { nameString_ = std::move(nameString); }

private:
    std::uint32_t type_ = 0;
    std::string name_;
    std::string nameString_;
};

}  // namespace halvern::util
