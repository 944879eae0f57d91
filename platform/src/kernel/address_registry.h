// The live allocations of one kind, by address, under one lock. Never destroyed: allocations may be
// freed during exit.
#pragma once

#include <mutex>
#include <unordered_map>

namespace platform {

template <class Value>
struct AddressRegistry {
    std::mutex lock;
    std::unordered_map<void*, Value> entries;

    static AddressRegistry& Instance()
    {
        static AddressRegistry* registry = new AddressRegistry;
        return *registry;
    }
};

} // namespace platform
