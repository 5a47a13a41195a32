#include "db/StoreMemory.h"

#include <new>

namespace db {

namespace {

thread_local std::shared_ptr<StoreMemory> currentMemory;

}  // namespace

StoreMemory::~StoreMemory() {
  Release();
}

void* StoreMemory::Take(size_t bytes) {
  for (Kept& k : kept_) {
    if (k.bytes != bytes || k.blocks.empty()) continue;
    void* block = k.blocks.back();
    k.blocks.pop_back();
    keptBytes_ -= bytes;
    reusedBytes_ += bytes;
    return block;
  }
  return ::operator new(bytes);
}

void StoreMemory::Give(void* block, size_t bytes) noexcept {
  try {
    for (Kept& k : kept_) {
      if (k.bytes != bytes) continue;
      k.blocks.push_back(block);
      keptBytes_ += bytes;
      return;
    }
    kept_.push_back(Kept{bytes, {block}});
    keptBytes_ += bytes;
  } catch (...) {
    // No room to note it: the block goes back to the heap.
    ::operator delete(block);
  }
}

void StoreMemory::Release() noexcept {
  for (Kept& k : kept_)
    for (void* block : k.blocks) ::operator delete(block);
  kept_.clear();
  keptBytes_ = 0;
}

StoreMemory::Use::Use(std::shared_ptr<StoreMemory> memory)
    : previous_(std::exchange(currentMemory, std::move(memory))) {}

StoreMemory::Use::~Use() {
  currentMemory = std::move(previous_);
}

std::shared_ptr<StoreMemory> StoreMemory::Current() {
  return currentMemory;
}

StoreBlock::StoreBlock(StoreMemory* memory, size_t bytes)
    : memory_(bytes >= StoreMemory::kKeptFrom ? memory : nullptr),
      bytes_(bytes),
      data_(memory_ != nullptr ? memory_->Take(bytes) : ::operator new(bytes)) {}

void StoreBlock::Free() noexcept {
  if (data_ == nullptr) return;
  if (memory_ != nullptr)
    memory_->Give(data_, bytes_);
  else
    ::operator delete(data_);
  data_ = nullptr;
}

}  // namespace db
