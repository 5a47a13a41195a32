#pragma once

#include "db/StoreMemory.h"

#include <cstddef>
#include <cstring>
#include <vector>

namespace db {

/// A vector for the column store that grows by whole chunks of 64K elements, so that growing
/// never moves what it holds (no copy, no second set of pages). The first chunk grows as an
/// ordinary vector does, so that a result of a few rows stays a few bytes. The chunks come from
/// `memory` when it is given; the first one may then come larger than asked, up to a whole
/// chunk. T is a trivial type.
template <typename T>
class ChunkedVector {
 public:
  explicit ChunkedVector(StoreMemory* memory = nullptr) : memory_(memory) {}
  ~ChunkedVector() {
    // The chunk of the last element and any after it go back written in part.
    for (size_t c = size_ >> kChunkShift; c < chunks_.size(); ++c) chunks_[c].MarkPartlyFilled();
  }
  ChunkedVector(ChunkedVector&&) noexcept = default;
  ChunkedVector& operator=(ChunkedVector&&) noexcept = default;

  static constexpr unsigned kChunkShift = 16;
  static constexpr size_t kChunkSize = size_t{1} << kChunkShift;
  static constexpr size_t kChunkMask = kChunkSize - 1;

  size_t Size() const { return size_; }
  const T& operator[](size_t i) const {
    return chunks_[i >> kChunkShift].template As<T>()[i & kChunkMask];
  }
  T& operator[](size_t i) { return chunks_[i >> kChunkShift].template As<T>()[i & kChunkMask]; }
  void PushBack(T value) {
    if (size_ == capacity_) Grow(size_ + 1);
    (*this)[size_] = value;
    ++size_;
  }
  void Reserve(size_t count) {
    if (count > capacity_) Grow(count);
  }
  /// Keeps the first `count` elements (the storage stays for the rows appended next).
  void Truncate(size_t count) {
    if (count < size_) size_ = count;
  }
  size_t CapacityBytes() const {
    return capacity_ * sizeof(T) + chunks_.capacity() * sizeof(chunks_[0]);
  }

 private:
  void Grow(size_t count) {
    if (capacity_ < kChunkSize) {
      // Only the first chunk is ever reallocated, and only until it is a whole chunk.
      size_t capacity = capacity_ < 64 ? 64 : capacity_ * 2;
      while (capacity < count && capacity < kChunkSize) capacity *= 2;
      if (capacity > kChunkSize) capacity = kChunkSize;
      StoreBlock first(memory_, capacity * sizeof(T), kChunkSize * sizeof(T));
      capacity = first.Bytes() / sizeof(T);
      if (size_ != 0) std::memcpy(first.As<T>(), chunks_[0].template As<T>(), size_ * sizeof(T));
      if (chunks_.empty()) {
        chunks_.push_back(std::move(first));
      } else {
        chunks_[0].Drop();
        chunks_[0] = std::move(first);
      }
      capacity_ = capacity;
    }
    while (capacity_ < count) {
      chunks_.emplace_back(memory_, kChunkSize * sizeof(T));
      capacity_ += kChunkSize;
    }
  }

  StoreMemory* memory_;
  std::vector<StoreBlock> chunks_;
  size_t size_ = 0;
  size_t capacity_ = 0;  ///< below one chunk while there is only the first, else whole chunks
};

}  // namespace db
