#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tessaly {

// Keys with values in the order of first insertion, with lookup and removal in constant time
// (the shadow, the changed set and the adopt set of a sync cycle, which can hold every record).
// Setting a present key keeps its place; removal leaves a gap that iteration skips.
template <typename V> class OrderedKeyMap {
public:
    bool contains(std::string_view key) const { return index_.find(key) != index_.end(); }

    const V* find(std::string_view key) const {
        auto it = index_.find(key);
        return it == index_.end() ? nullptr : &entries_[it->second]->second;
    }

    // Gives true when the key was new.
    bool set(std::string key, V value) {
        if (auto it = index_.find(std::string_view(key)); it != index_.end()) {
            entries_[it->second]->second = std::move(value);
            return false;
        }
        index_.emplace(key, entries_.size());
        entries_.emplace_back(std::in_place, std::move(key), std::move(value));
        return true;
    }

    bool erase(std::string_view key) {
        auto it = index_.find(key);
        if (it == index_.end()) return false;
        entries_[it->second].reset();
        index_.erase(it);
        return true;
    }

    std::size_t size() const { return index_.size(); }
    bool empty() const { return index_.empty(); }

    // Calls f(key, value) for every entry in order.
    template <typename F> void forEach(F&& f) const {
        for (const auto& entry : entries_)
            if (entry) f(entry->first, entry->second);
    }

    std::vector<std::string> keys() const {
        std::vector<std::string> out;
        out.reserve(size());
        forEach([&](const std::string& key, const V&) { out.push_back(key); });
        return out;
    }

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::vector<std::optional<std::pair<std::string, V>>> entries_;
    std::unordered_map<std::string, std::size_t, Hash, std::equal_to<>> index_;
};

struct NoValue {};

// A set of keys in the order of first insertion.
class OrderedKeySet {
public:
    bool insert(std::string key) { return map_.set(std::move(key), {}); }
    bool contains(std::string_view key) const { return map_.contains(key); }
    bool erase(std::string_view key) { return map_.erase(key); }
    std::size_t size() const { return map_.size(); }
    bool empty() const { return map_.empty(); }
    std::vector<std::string> keys() const { return map_.keys(); }

private:
    OrderedKeyMap<NoValue> map_;
};

} // namespace tessaly
