// Typed records an owner keeps for its users: at most one of each type, found
// by type (never by a string key), made on first use and kept as long as the
// owner lives.
#pragma once
#include <memory>
#include <type_traits>
#include <typeindex>
#include <vector>

namespace engine {

struct Record {
    virtual ~Record() = default;
};

class Records {
public:
    template <class T>
    T* find() {
        for (auto& e : entries_)
            if (e.type == typeid(T)) return static_cast<T*>(e.record.get());
        return nullptr;
    }
    template <class T>
    const T* find() const {
        for (const auto& e : entries_)
            if (e.type == typeid(T)) return static_cast<const T*>(e.record.get());
        return nullptr;
    }
    template <class T>
    T& ensure() {
        static_assert(std::is_base_of_v<Record, T>);
        if (T* e = find<T>()) return *e;
        entries_.push_back({typeid(T), std::make_unique<T>()});
        return *static_cast<T*>(entries_.back().record.get());
    }

private:
    struct Entry {
        std::type_index type;
        std::unique_ptr<Record> record;
    };
    std::vector<Entry> entries_;
};

}  // namespace engine
