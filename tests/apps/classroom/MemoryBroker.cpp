/*
 * Stands in for an MQTT broker in memory: publishing, injecting and a dropped channel's will all
 * go through one routing step, which updates the retained copies and queues one entry per matching
 * channel. Receivers run only from deliver(), so nothing arrives until it is called.
 */
#include "MemoryBroker.h"

#include <algorithm>

namespace classroom::testing {

bool MemoryBroker::Channel::subscribe(const std::string& topicFilter) {
    if (!up) return false;
    filters_.push_back(topicFilter);
    for (const auto& [topic, payload] : broker_.retained) {
        if (matches(topicFilter, topic)) broker_.queue_.push_back({this, {topic, payload, true}});
    }
    return true;
}

bool MemoryBroker::Channel::publish(const std::string& topic, const platform::Bytes& payload, bool retain) {
    if (!up) return false;
    // Recorded even when mayWrite is false, so publishedTo() also counts messages that were never
    // routed, and the caller still sees success.
    published.push_back({topic, payload, retain});
    if (mayWrite) broker_.route(topic, payload, retain);
    return true;
}

std::size_t MemoryBroker::Channel::publishedTo(const std::string& topicEnd) const {
    return std::size_t(std::count_if(published.begin(), published.end(), [&](const platform::MqttMessage& m) {
        return m.topic.size() >= topicEnd.size() && m.topic.compare(m.topic.size() - topicEnd.size(), topicEnd.size(), topicEnd) == 0;
    }));
}

MemoryBroker::Channel& MemoryBroker::channel(const std::string& name) {
    channels_.push_back(std::make_unique<Channel>(*this, name));
    return *channels_.back();
}

void MemoryBroker::drop(Channel& channel) {
    channel.up = false;
    // A dropped channel must subscribe again once it is up, which also queues the retained copies
    // for it anew.
    channel.filters_.clear();
    if (const auto will = wills_.find(&channel); will != wills_.end()) {
        route(will->second.topic, will->second.payload, true);
        // Erased only after routing, which reads from it; a second drop sends no will unless
        // setWill() is called again.
        wills_.erase(will);
    }
}

void MemoryBroker::setWill(Channel& channel, const std::string& topic, const platform::Bytes& payload) {
    wills_[&channel] = {topic, payload, true};
}

void MemoryBroker::inject(const std::string& topic, const platform::Bytes& payload, bool retain) {
    route(topic, payload, retain);
}

void MemoryBroker::route(const std::string& topic, const platform::Bytes& payload, bool retain) {
    if (retain) {
        if (payload.empty()) {
            retained.erase(topic);
        } else {
            retained[topic] = payload;
        }
    }
    for (const auto& channel : channels_) {
        const auto& filters = channel->filters_;
        // Overlapping filters still give a channel one copy, flagged as not retained even if it
        // was stored.
        if (std::any_of(filters.begin(), filters.end(), [&](const std::string& f) { return matches(f, topic); })) {
            queue_.push_back({channel.get(), {topic, payload, false}});
        }
    }
}

void MemoryBroker::deliver() {
    while (!queue_.empty()) {
        // Taken off the queue before the receiver runs, because a receiver may publish; what it
        // adds is delivered in this same loop.
        Queued next = std::move(queue_.front());
        queue_.pop_front();
        if (next.to->up && next.to->receiver) next.to->receiver(next.message);
    }
}

bool MemoryBroker::matches(const std::string& filter, const std::string& topic) {
    std::size_t f = 0, t = 0;
    while (f < filter.size()) {
        const auto fEnd = std::min(filter.find('/', f), filter.size());
        const std::string level = filter.substr(f, fEnd - f);
        // Tested before the topic's end, so "vemo/demo/#" also matches "vemo/demo" itself.
        if (level == "#") return true;
        if (t > topic.size()) return false;
        const auto tEnd = std::min(topic.find('/', t), topic.size());
        if (level != "+" && level != topic.substr(t, tEnd - t)) return false;
        f = fEnd + 1;
        t = tEnd + 1;
    }
    // Leftover topic levels mean no match: "vemo/+" stops at t = 10 in the 17 characters of
    // "vemo/demo/control".
    return t > topic.size();
}

}  // namespace classroom::testing
