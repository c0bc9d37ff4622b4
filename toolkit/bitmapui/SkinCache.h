#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>

#include "platform/gfx/PixelBuffer.h"

namespace halvern::bitmapui {

// Skins (buffers, drawings) made from the exact pixels of a source (its id and version) and
// a few numbers (an area cut, a size), handed out again while someone holds them: components
// skinned alike share one instead of each keeping a copy. Stamp tells a skin changed since
// it was kept, which is then not handed out again.
template <class T, std::size_t N, class Stamp>
class SkinCache {
public:
    using Key = std::array<std::int64_t, N>;

    std::shared_ptr<T> find(const Key& key) const {
        const auto at = entries_.find(key);
        if (at == entries_.end()) return nullptr;
        auto skin = at->second.skin.lock();
        if (!skin || Stamp{}(*skin) != at->second.stamp) return nullptr;
        return skin;
    }

    void keep(const Key& key, const std::shared_ptr<T>& skin) {
        if (entries_.size() >= sweepAt_) {
            std::erase_if(entries_, [](const auto& entry) { return entry.second.skin.expired(); });
            sweepAt_ = std::max<std::size_t>(kFirstSweep, 2 * entries_.size());
        }
        entries_[key] = Entry{skin, Stamp{}(*skin)};
    }

private:
    struct Entry {
        std::weak_ptr<T> skin;
        std::uint64_t stamp;
    };
    struct KeyHash {
        std::size_t operator()(const Key& key) const {
            std::size_t seed = 0;
            for (const std::int64_t part : key)
                seed ^= std::hash<std::int64_t>{}(part) + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2);
            return seed;
        }
    };
    static constexpr std::size_t kFirstSweep = 256;

    std::unordered_map<Key, Entry, KeyHash> entries_;
    std::size_t sweepAt_ = kFirstSweep;
};

// A buffer written or released since it was kept has another version.
struct BufferVersion {
    std::uint64_t operator()(const platform::PixelBuffer& buffer) const { return buffer.version(); }
};

template <std::size_t N>
using BufferCache = SkinCache<platform::PixelBuffer, N, BufferVersion>;

}  // namespace halvern::bitmapui
