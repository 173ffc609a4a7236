// Plain fields that one thread writes while another reads them without a lock (the progress
// display peeking at a search) go through these, so the access is atomic yet the field stays
// a plain, bytewise-copyable value.
#pragma once

#include <atomic>

template <class T>
inline T RelaxedLoad(const T& field)
{
    return std::atomic_ref<T>(const_cast<T&>(field)).load(std::memory_order_relaxed);
}

template <class T>
inline void RelaxedStore(T& field, T value)
{
    std::atomic_ref<T>(field).store(value, std::memory_order_relaxed);
}
