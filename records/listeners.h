#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace tessaly {

// Callbacks called in the order of registration. A listener may add or remove listeners
// while it is being called; one removed during a notification is not called after that.
class Listeners {
public:
    using Id = std::uint64_t;

    Id add(std::function<void()> callback) {
        entries_.push_back({++lastId_, std::move(callback)});
        return lastId_;
    }

    void remove(Id id) {
        std::erase_if(entries_, [id](const Entry& e) { return e.id == id; });
    }

    void notify() const {
        std::vector<Id> ids;
        ids.reserve(entries_.size());
        for (const auto& e : entries_)
            ids.push_back(e.id);
        for (Id id : ids) {
            for (const auto& e : entries_) {
                if (e.id != id) continue;
                auto callback = e.callback; // the listener may remove itself while it runs
                callback();
                break;
            }
        }
    }

    std::size_t size() const { return entries_.size(); }

private:
    struct Entry {
        Id id;
        std::function<void()> callback;
    };
    std::vector<Entry> entries_;
    Id lastId_ = 0;
};

} // namespace tessaly
