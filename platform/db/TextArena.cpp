#include "db/TextArena.h"

#include "db/Errors.h"

#include <cstring>

namespace db {

namespace {

// The first block starts this small and doubles up to a whole block, so that a column of a few
// short texts does not hold 4 MB.
constexpr size_t kFirstBlockBytes = 4096;
// Offsets are 32-bit: 1024 slots of 4 MB.
constexpr size_t kSlotCount = (uint64_t{1} << 32) >> TextArena::kBlockShift;

[[noreturn]] void ArenaFull() {
  throw EDatabaseError(QStringLiteral("Too much text in one column: its store is limited to 4 GB"));
}

}  // namespace

uint32_t TextArena::Add(const char* data, size_t length) {
  if (length == 0) return 0;
  if (length > static_cast<size_t>(limit_ - tail_)) return AddSlow(data, length);
  const auto offset = static_cast<uint32_t>(blockOffset_ + static_cast<uint64_t>(tail_ - block_));
  std::memcpy(tail_, data, length);
  tail_ += length;
  return offset;
}

uint32_t TextArena::AddSlow(const char* data, size_t length) {
  if (length > kBlockBytes) return AddLarge(data, length);
  const auto capacity = static_cast<size_t>(limit_ - block_);
  const auto used = static_cast<size_t>(tail_ - block_);
  if (tail_ != nullptr && capacity < kBlockBytes && used + length <= kBlockBytes)
    GrowFirstBlock(used + length);
  else
    NewBlock(length);
  return Add(data, length);
}

uint32_t TextArena::AddLarge(const char* data, size_t length) {
  // Its own block, over as many slots as its bytes cover; the block being filled stays so.
  const size_t first = slots_.size();
  const size_t count = (length + kBlockBytes - 1) >> kBlockShift;
  if (length > std::numeric_limits<uint32_t>::max() || first + count > kSlotCount) ArenaFull();
  blocks_.emplace_back(memory_, length);
  std::memcpy(blocks_.back().As<char>(), data, length);
  slots_.push_back(blocks_.back().As<char>());
  slots_.resize(first + count, nullptr);
  bytes_ += length;
  return static_cast<uint32_t>(first << kBlockShift);
}

void TextArena::NewBlock(size_t length) {
  const size_t slot = slots_.size();
  if (slot >= kSlotCount) ArenaFull();
  size_t capacity = kBlockBytes;
  if (tail_ == nullptr) {
    capacity = kFirstBlockBytes;
    while (capacity < length) capacity *= 2;
  }
  blocks_.emplace_back(memory_, capacity, kBlockBytes);
  capacity = blocks_.back().Bytes();
  tailBlock_ = blocks_.size() - 1;
  tailSlot_ = slot;
  block_ = tail_ = blocks_.back().As<char>();
  limit_ = block_ + capacity;
  blockOffset_ = uint64_t{slot} << kBlockShift;
  slots_.push_back(block_);
  bytes_ += capacity;
}

void TextArena::GrowFirstBlock(size_t needed) {
  // Offsets count from the slot's start, so moving the block's bytes changes no offset.
  const auto oldCapacity = static_cast<size_t>(limit_ - block_);
  const auto used = static_cast<size_t>(tail_ - block_);
  size_t capacity = oldCapacity * 2;
  while (capacity < needed) capacity *= 2;
  if (capacity > kBlockBytes) capacity = kBlockBytes;
  StoreBlock grown(memory_, capacity, kBlockBytes);
  capacity = grown.Bytes();
  std::memcpy(grown.As<char>(), block_, used);
  blocks_[tailBlock_].Drop();
  blocks_[tailBlock_] = std::move(grown);
  block_ = blocks_[tailBlock_].As<char>();
  slots_[tailSlot_] = block_;
  tail_ = block_ + used;
  limit_ = block_ + capacity;
  bytes_ += capacity - oldCapacity;
}

size_t TextArena::CapacityBytes() const {
  return bytes_ + slots_.capacity() * sizeof(slots_[0]) + blocks_.capacity() * sizeof(blocks_[0]);
}

}  // namespace db
