#pragma once

#include <functional>
#include <memory>
#include <typeindex>
#include <utility>
#include <vector>

namespace stellacast {

// Entries of one scope of the state container, each created the first time it is asked for and
// kept until the registry goes. They are destroyed in reverse order of creation, so an entry
// always goes before the entries it was built from (a factory that asks for another entry
// creates that one first).
class ServiceRegistry {
public:
    ServiceRegistry() = default;
    ServiceRegistry(const ServiceRegistry&) = delete;
    ServiceRegistry& operator=(const ServiceRegistry&) = delete;
    ~ServiceRegistry() { clear(); }

    // The entry of type T, made by `make` (returning std::unique_ptr<T>) when there is none.
    template <typename T, typename Make>
    T& get(Make&& make) {
        if (T* found = find<T>()) return *found;
        std::unique_ptr<T> made = std::forward<Make>(make)();
        T* raw = made.get();
        m_entries.push_back({std::type_index(typeid(T)), Owned(made.release(), &destroy<T>)});
        return *raw;
    }

    template <typename T>
    T* find() const {
        for (const Entry& entry : m_entries)
            if (entry.type == std::type_index(typeid(T))) return static_cast<T*>(entry.object.get());
        return nullptr;
    }

    // Destroys every entry, newest first.
    void clear() {
        while (!m_entries.empty()) m_entries.pop_back();
    }

private:
    using Owned = std::unique_ptr<void, void (*)(void*)>;
    struct Entry {
        std::type_index type;
        Owned object;
    };
    template <typename T>
    static void destroy(void* object) {
        delete static_cast<T*>(object);
    }

    std::vector<Entry> m_entries;  // in creation order
};

}  // namespace stellacast
