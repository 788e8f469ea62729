#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tessaly {

// Callbacks called in the order of registration. A listener may add or remove listeners
// while it is being called; one removed during a notification is not called after that.
template <typename... Args> class BasicListeners {
public:
    using Id = std::uint64_t;
    using Callback = std::function<void(Args...)>;

    Id add(Callback callback) {
        entries_.push_back({++lastId_, std::move(callback)});
        return lastId_;
    }

    void remove(Id id) {
        std::erase_if(entries_, [id](const Entry& e) { return e.id == id; });
    }

    void notify(Args... args) const {
        std::vector<Id> ids;
        ids.reserve(entries_.size());
        for (const auto& e : entries_)
            ids.push_back(e.id);
        for (Id id : ids) {
            for (const auto& e : entries_) {
                if (e.id != id) continue;
                auto callback = e.callback; // the listener may remove itself while it runs
                callback(args...);
                break;
            }
        }
    }

    std::size_t size() const { return entries_.size(); }

private:
    struct Entry {
        Id id;
        Callback callback;
    };
    std::vector<Entry> entries_;
    Id lastId_ = 0;
};

using Listeners = BasicListeners<>;

// What a notification of the controller is about, so that a view can update what changed
// (rows of one table) instead of starting again.
struct DataChange {
    enum class Kind {
        Other,         // anything else: redraw from the store
        Loaded,        // start-up loaded the data (or failed to): a new store
        Saved,         // the names in `names` were written
        StoreReplaced, // a restore put a whole new store in place
        SyncStarted,
        SyncEnded,
        Language, // the interface language changed
    };
    Kind kind = Kind::Other;
    // Saved: the table keys written, in order, with "_settings" and "_counters" where written.
    std::vector<std::string> names;

    bool touches(const std::string& table) const {
        if (kind != Kind::Saved) return kind != Kind::SyncStarted;
        for (const auto& n : names)
            if (n == table) return true;
        return false;
    }
};

using ControllerListeners = BasicListeners<const DataChange&>;

} // namespace tessaly
