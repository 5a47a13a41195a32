#pragma once

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace db {

/// The large blocks of a closed column store, kept for the next store of the same data set.
/// Every refresh closes a result and at once reads the next one; freeing a large store there
/// hands its pages back to the system, and the next store has every one of them handed out,
/// zeroed and faulted in again (a page fault per 4 KB: some 50,000 for a million audit rows).
/// Kept blocks are taken again as they are. The data set gives back to the system what the new
/// store did not take once it is read (Release), so no more is held than the larger of the
/// two stores, as when the old one was freed first. A store's first blocks grow by doubling;
/// they too are taken from the kept ones, since a new block beside the kept memory would
/// raise the peak above the larger store.
class StoreMemory {
 public:
  /// Blocks below this size come from the heap and go back to it: they are few, and the heap
  /// keeps them itself.
  static constexpr size_t kKeptFrom = size_t{64} << 10;

  StoreMemory() = default;
  ~StoreMemory();
  StoreMemory(const StoreMemory&) = delete;
  StoreMemory& operator=(const StoreMemory&) = delete;

  /// A block of `bytes`: a kept one of that size, else a new one. Throws std::bad_alloc.
  void* Take(size_t bytes);
  struct Taken {
    void* block;
    size_t bytes;
    bool reused;  ///< a kept block, not a new one
  };
  /// A block of `least` to `most` bytes, for a block that grows up to `most`: the smallest kept
  /// one in that range, else a new one of `least`. Throws std::bad_alloc.
  Taken Take(size_t least, size_t most);
  /// Keeps a block of `bytes` that Take gave, for a later Take of that size. Kept blocks are
  /// taken again last given first, but one that was `filled` only in part goes under the
  /// others: only its written pages are in memory, and a store of the same rows fills it in
  /// part again if it takes it last. Taken sooner, it is filled whole, and the new store's
  /// last block is one whose every page is in memory.
  void Give(void* block, size_t bytes, bool filled = true) noexcept;
  /// Frees every kept block.
  void Release() noexcept;

  /// Bytes of the blocks kept now.
  size_t KeptBytes() const { return keptBytes_; }
  /// Bytes that Take gave from kept blocks, in all.
  size_t ReusedBytes() const { return reusedBytes_; }
  /// Bytes that Take got from the system, in all.
  size_t NewBytes() const { return newBytes_; }

  /// While one lives, the stores made on this thread take their blocks from `memory` and give
  /// them back to it when they go: the driver makes the store, the data set that opens it
  /// knows the memory. Nests.
  class Use {
   public:
    explicit Use(std::shared_ptr<StoreMemory> memory);
    ~Use();
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;

   private:
    std::shared_ptr<StoreMemory> previous_;
  };
  /// The memory of the innermost Use on this thread; null outside any.
  static std::shared_ptr<StoreMemory> Current();

 private:
  struct Kept {
    size_t bytes;
    std::vector<void*> blocks;
  };
  std::vector<Kept> kept_;  ///< one entry per block size; a store uses few sizes
  size_t keptBytes_ = 0;
  size_t reusedBytes_ = 0;
  size_t newBytes_ = 0;
};

/// One block of a store: from its StoreMemory when it has one (else from the heap), and given
/// back there when it goes.
class StoreBlock {
 public:
  StoreBlock() = default;
  StoreBlock(StoreMemory* memory, size_t bytes);
  /// A block that grows up to `most` bytes: at least `least`, and more when a larger kept
  /// block up to `most` serves (Bytes tells).
  StoreBlock(StoreMemory* memory, size_t least, size_t most);
  ~StoreBlock() { Free(); }
  StoreBlock(StoreBlock&& other) noexcept
      : memory_(other.memory_),
        bytes_(other.bytes_),
        data_(std::exchange(other.data_, nullptr)),
        reused_(other.reused_),
        filled_(other.filled_) {}
  StoreBlock& operator=(StoreBlock&& other) noexcept {
    if (this != &other) {
      Free();
      memory_ = other.memory_;
      bytes_ = other.bytes_;
      data_ = std::exchange(other.data_, nullptr);
      reused_ = other.reused_;
      filled_ = other.filled_;
    }
    return *this;
  }

  /// The block as an array of a trivial type (its storage came from operator new).
  template <typename T>
  T* As() const {
    return static_cast<T*>(data_);
  }
  size_t Bytes() const { return bytes_; }
  /// Tells the block, before it goes, that it was written in part or not at all.
  void MarkPartlyFilled() { filled_ = false; }
  /// For a block that a growing store has outgrown. A kept block that it was given goes back to
  /// its StoreMemory, for the store's next block of that size. A new one goes back to the
  /// system: no store of the same result takes its size again, and kept, it would only stand
  /// beside the store until the open ends.
  void Drop() noexcept;

 private:
  void Free() noexcept;

  StoreMemory* memory_ = nullptr;
  size_t bytes_ = 0;
  void* data_ = nullptr;
  bool reused_ = false;  ///< taken from the kept blocks
  bool filled_ = true;
};

}  // namespace db
