#pragma once

#include <array>
#include <memory>

namespace platform {
class SoundPlayback;
}

namespace plugins::piano {

// One sound channel per key (1 to 88), so that a release stops its own key's sound and no
// other: in legato playing and chords every held key keeps sounding. A key pressed again
// stops what it still plays before it sounds anew.
class KeyChannels {
public:
    static constexpr int kKeys = 88;

    // Starts the key's sound; null when it cannot be played (a missing file stays silent,
    // a key outside 1 to 88 has none).
    std::shared_ptr<platform::SoundPlayback> start(int keyNumber);
    // The key's channel (playing or not), or null.
    std::shared_ptr<platform::SoundPlayback> of(int keyNumber) const;
    // The channel started last, by whichever key.
    const std::shared_ptr<platform::SoundPlayback>& last() const { return last_; }

private:
    std::array<std::shared_ptr<platform::SoundPlayback>, kKeys> channels_;
    std::shared_ptr<platform::SoundPlayback> last_;
};

}  // namespace plugins::piano
