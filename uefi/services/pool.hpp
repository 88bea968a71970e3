// Small blocks of firmware memory.
#pragma once

#include <utility>

#include "uefi/abi/memory.hpp"

namespace orvex {

// Stores the block, or null after a failure.
EFI_STATUS allocate_pool(EFI_MEMORY_TYPE type, u32 bytes, void*& block);

// Does nothing with null.
void free_pool(const void* block);

// Frees its block, unless that was released to a new owner. None may outlive boot services.
template <class T>
class pool_block {
public:
    pool_block() = default;
    explicit pool_block(T* from_firmware) : block_(from_firmware) {}
    pool_block(const pool_block&) = delete;
    pool_block& operator=(const pool_block&) = delete;
    ~pool_block() { free_pool(block_); }

    // For an owner that has no block yet.
    EFI_STATUS allocate(u32 bytes, EFI_MEMORY_TYPE type = EfiLoaderData) {
        return allocate_pool(type, bytes, block_);
    }

    T* get() const { return static_cast<T*>(block_); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }

    T* release() { return static_cast<T*>(std::exchange(block_, nullptr)); }

private:
    void* block_ = nullptr;
};

} // namespace orvex
