// Zero-filled arrays for the engine's big tables, mapped straight from the
// system so that they can use huge pages (fewer TLB misses on random access)
// and give their memory back as soon as they are freed. Internal to the core.
#pragma once

#include <sys/mman.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <type_traits>
#include <utility>

namespace chaingen::detail {

template <typename T>
class LargeArray {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

 public:
  LargeArray() = default;
  explicit LargeArray(std::size_t size) : size_(size) {
    if (size == 0) return;
    bytes_ = size * sizeof(T);
    if (bytes_ < kMapped) {
      // Small arrays come from the heap: a mapping would cost more than it saves.
      data_ = static_cast<T*>(std::calloc(size, sizeof(T)));
      if (data_ == nullptr) throw std::bad_alloc();
      return;
    }
    // Big arrays get whole huge pages: map 2 MiB more and start at a 2 MiB
    // boundary, so that the kernel can back them with huge pages.
    const bool huge = bytes_ >= kHugePage;
    mapped_ = huge ? bytes_ + kHugePage : bytes_;
    void* memory =
        mmap(nullptr, mapped_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) throw std::bad_alloc();
    base_ = memory;
    auto address = reinterpret_cast<std::uintptr_t>(memory);
    if (huge) {
      address = (address + kHugePage - 1) & ~(kHugePage - 1);
      madvise(reinterpret_cast<void*>(address), bytes_, MADV_HUGEPAGE);
    }
    data_ = reinterpret_cast<T*>(address);
  }
  // Room for `capacity` elements that takes memory only for the pages
  // written (a mapping that reserves no swap); `truncate` gives its size.
  static LargeArray reserved(std::size_t capacity) {
    LargeArray array;
    if (capacity == 0) return array;
    array.size_ = capacity;
    array.bytes_ = std::max(capacity * sizeof(T), kMapped);
    // Huge pages as in the constructor: one fault, not 512, per 2 MiB written.
    const bool huge = array.bytes_ >= kHugePage;
    array.mapped_ = huge ? array.bytes_ + kHugePage : array.bytes_;
    void* memory = mmap(nullptr, array.mapped_, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (memory == MAP_FAILED) throw std::bad_alloc();
    array.base_ = memory;
    auto address = reinterpret_cast<std::uintptr_t>(memory);
    if (huge) {
      address = (address + kHugePage - 1) & ~(kHugePage - 1);
      madvise(reinterpret_cast<void*>(address), array.bytes_, MADV_HUGEPAGE);
    }
    array.data_ = reinterpret_cast<T*>(address);
    return array;
  }
  void truncate(std::size_t size) {
    if (size < size_) size_ = size;
  }
  ~LargeArray() { reset(); }
  LargeArray(LargeArray&& other) noexcept { swap(other); }
  LargeArray& operator=(LargeArray&& other) noexcept {
    LargeArray moved(std::move(other));
    swap(moved);
    return *this;
  }
  LargeArray(const LargeArray&) = delete;
  LargeArray& operator=(const LargeArray&) = delete;

  T* data() { return data_; }
  const T* data() const { return data_; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  T& operator[](std::size_t i) { return data_[i]; }
  const T& operator[](std::size_t i) const { return data_[i]; }
  T* begin() { return data_; }
  T* end() { return data_ + size_; }
  const T* begin() const { return data_; }
  const T* end() const { return data_ + size_; }

  void reset() {
    if (data_ != nullptr && bytes_ < kMapped) {
      std::free(data_);
    } else if (data_ != nullptr) {
      munmap(base_, mapped_);
    }
    data_ = nullptr;
    base_ = nullptr;
    size_ = bytes_ = mapped_ = 0;
  }

 private:
  static constexpr std::size_t kHugePage = std::size_t{2} << 20;
  static constexpr std::size_t kMapped = std::size_t{256} << 10;

  void swap(LargeArray& other) noexcept {
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
    std::swap(bytes_, other.bytes_);
    std::swap(base_, other.base_);
    std::swap(mapped_, other.mapped_);
  }

  T* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t bytes_ = 0;
  void* base_ = nullptr;  // the mapping, when mapped
  std::size_t mapped_ = 0;
};

}  // namespace chaingen::detail
