#include "db/StoreMemory.h"

#include <sys/mman.h>

#include <cstdint>
#include <new>

namespace db {

namespace {

thread_local std::shared_ptr<StoreMemory> currentMemory;

constexpr size_t kHugePage = size_t{2} << 20;

bool InHugePages(size_t bytes) {
  return bytes >= kHugePage && bytes % kHugePage == 0;
}

// A block of whole huge pages is mapped on its own, aligned to them and marked for them: a
// store's text blocks are written once from start to end, and faulting them in 2 MB at a time
// instead of 4 KB spares the first open some 50,000 page faults per million audit rows.
void* Allocate(size_t bytes) {
  if (!InHugePages(bytes)) return ::operator new(bytes);
  void* raw =
      mmap(nullptr, bytes + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) throw std::bad_alloc();
  const auto start = reinterpret_cast<uintptr_t>(raw);
  const uintptr_t aligned = (start + kHugePage - 1) & ~(kHugePage - 1);
  const size_t head = aligned - start;
  if (head > 0) munmap(raw, head);
  if (kHugePage - head > 0) munmap(reinterpret_cast<void*>(aligned + bytes), kHugePage - head);
  void* block = reinterpret_cast<void*>(aligned);
  madvise(block, bytes, MADV_HUGEPAGE);
  return block;
}

void Deallocate(void* block, size_t bytes) noexcept {
  if (InHugePages(bytes))
    munmap(block, bytes);
  else
    ::operator delete(block);
}

}  // namespace

StoreMemory::~StoreMemory() {
  Release();
}

void* StoreMemory::Take(size_t bytes) {
  return Take(bytes, bytes).block;
}

StoreMemory::Taken StoreMemory::Take(size_t least, size_t most) {
  Kept* best = nullptr;
  for (Kept& k : kept_)
    if (k.bytes >= least && k.bytes <= most && !k.blocks.empty() &&
        (best == nullptr || k.bytes < best->bytes))
      best = &k;
  if (best == nullptr) {
    void* block = Allocate(least);
    newBytes_ += least;
    return {block, least, false};
  }
  void* block = best->blocks.back();
  best->blocks.pop_back();
  keptBytes_ -= best->bytes;
  reusedBytes_ += best->bytes;
  return {block, best->bytes, true};
}

void StoreMemory::Give(void* block, size_t bytes, bool filled) noexcept {
  try {
    for (Kept& k : kept_) {
      if (k.bytes != bytes) continue;
      // Taken from the back.
      k.blocks.insert(filled ? k.blocks.end() : k.blocks.begin(), block);
      keptBytes_ += bytes;
      return;
    }
    kept_.push_back(Kept{bytes, {block}});
    keptBytes_ += bytes;
  } catch (...) {
    // No room to note it: the block goes back to the system.
    Deallocate(block, bytes);
  }
}

void StoreMemory::Release() noexcept {
  for (Kept& k : kept_)
    for (void* block : k.blocks) Deallocate(block, k.bytes);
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

StoreBlock::StoreBlock(StoreMemory* memory, size_t bytes) : StoreBlock(memory, bytes, bytes) {}

StoreBlock::StoreBlock(StoreMemory* memory, size_t least, size_t most)
    : memory_(least >= StoreMemory::kKeptFrom ? memory : nullptr), bytes_(least) {
  if (memory_ == nullptr) {
    data_ = Allocate(least);
    return;
  }
  const StoreMemory::Taken taken = memory_->Take(least, most);
  data_ = taken.block;
  bytes_ = taken.bytes;
  reused_ = taken.reused;
}

void StoreBlock::Drop() noexcept {
  if (data_ == nullptr) return;
  if (reused_)
    memory_->Give(data_, bytes_);
  else
    Deallocate(data_, bytes_);
  data_ = nullptr;
}

void StoreBlock::Free() noexcept {
  if (data_ == nullptr) return;
  if (memory_ != nullptr)
    memory_->Give(data_, bytes_, filled_);
  else
    Deallocate(data_, bytes_);
  data_ = nullptr;
}

}  // namespace db
