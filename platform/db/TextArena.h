#pragma once

#include "db/StoreMemory.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace db {

/// The texts of one column as UTF-8, one after another in blocks of 4 MB. A text never
/// straddles two blocks; one larger than a block gets a block of its own. A text is found by a
/// 32-bit offset into the column's 4 GB of offsets: the block's slot (offset >> 22) and the
/// place in it (offset & mask). Growing never moves a stored text.
class TextArena {
 public:
  /// The blocks come from `memory` when it is given.
  explicit TextArena(StoreMemory* memory = nullptr) : memory_(memory) {}
  ~TextArena() {
    // The block being filled goes back written in part (none once moved from).
    if (tailBlock_ < blocks_.size()) blocks_[tailBlock_].MarkPartlyFilled();
  }
  TextArena(TextArena&&) noexcept = default;
  TextArena& operator=(TextArena&&) noexcept = default;

  static constexpr unsigned kBlockShift = 22;
  static constexpr size_t kBlockBytes = size_t{1} << kBlockShift;
  static constexpr uint32_t kOffsetMask = kBlockBytes - 1;

  /// The first byte of the text that Add gave `offset`; not for an empty text.
  const char* At(uint32_t offset) const {
    return slots_[offset >> kBlockShift] + (offset & kOffsetMask);
  }
  /// Copies a text in at the end and returns its offset (0 for an empty text, which takes no
  /// room). Throws EDatabaseError when the column's 4 GB of offsets are used up.
  uint32_t Add(const char* data, size_t length);
  size_t CapacityBytes() const;

 private:
  uint32_t AddSlow(const char* data, size_t length);
  uint32_t AddLarge(const char* data, size_t length);
  void NewBlock(size_t length);
  void GrowFirstBlock(size_t needed);

  /// One entry per 4 MB of offsets: the block that starts there, null for the rest of a large
  /// text's range.
  std::vector<const char*> slots_;
  StoreMemory* memory_;
  std::vector<StoreBlock> blocks_;
  // Only tail_ changes per text: two counters changed side by side became one vector store
  // whose reload stalled the next text.
  char* tail_ = nullptr;      ///< the next free byte of the block being filled; null before it
  char* limit_ = nullptr;     ///< the end of that block
  char* block_ = nullptr;     ///< its first byte
  uint64_t blockOffset_ = 0;  ///< the offset of its first byte
  size_t tailBlock_ = 0;      ///< its index in blocks_
  size_t tailSlot_ = 0;       ///< and its slot
  size_t bytes_ = 0;          ///< bytes of all blocks
};

}  // namespace db
