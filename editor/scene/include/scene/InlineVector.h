/*
 * Holds values in an inline array while m_nCapacity equals N, and in a heap block once it exceeds
 * N. Every path that grows (assign, resize, push_back, insert) goes through reserve, which
 * memcpy's the current elements into a larger block and frees the old one. A move either hands
 * over the heap pointer or copies the inline bytes, and it always leaves the source empty and
 * inline. Size and capacity are kept in 32 bits.
 */
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <new>
#include <ostream>
#include <stdexcept>
#include <type_traits>

// A vector of trivially copyable values that keeps up to N of them inside itself and moves to
// the heap only beyond that. A level holds hundreds of thousands of polygons, each with three
// or four vertex indices and texture pairs: kept inline, reading a polygon costs no allocation.
// The interface is the part of std::vector the scene uses.
template <typename T, std::size_t N> class InlineVector {
    // Elements are copied with memcpy and memmove and are never constructed or destroyed, so only
    // types that survive a bytewise copy are allowed.
    static_assert(std::is_trivially_copyable_v<T>, "InlineVector holds plain values only");
    static_assert(N > 0);

public:
    using value_type = T;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using reference = T&;
    using const_reference = const T&;
    using pointer = T*;
    using const_pointer = const T*;
    using iterator = T*;
    using const_iterator = const T*;

    InlineVector() noexcept = default;
    explicit InlineVector(size_type count, const T& value = T()) { assign(count, value); }
    InlineVector(std::initializer_list<T> values) { assign(values.begin(), values.end()); }
    template <typename It, typename = typename std::iterator_traits<It>::iterator_category>
    InlineVector(It first, It last) {
        assign(first, last);
    }
    InlineVector(const InlineVector& other) { assign(other.begin(), other.end()); }
    InlineVector(InlineVector&& other) noexcept { take(other); }
    ~InlineVector() { release(); }

    InlineVector& operator=(const InlineVector& other) {
        if (this != &other)
            assign(other.begin(), other.end());
        return *this;
    }
    InlineVector& operator=(InlineVector&& other) noexcept {
        if (this != &other) {
            release();
            take(other);
        }
        return *this;
    }
    InlineVector& operator=(std::initializer_list<T> values) {
        assign(values.begin(), values.end());
        return *this;
    }

    void assign(size_type count, const T& value) {
        T copy = value; // the value may live inside this vector
        // The size is zeroed before reserve so that reserve copies none of the old elements, which
        // are about to be overwritten anyway.
        m_nSize = 0;
        reserve(count);
        std::fill_n(data(), count, copy);
        m_nSize = static_cast<std::uint32_t>(count);
    }
    template <typename It, typename = typename std::iterator_traits<It>::iterator_category>
    void assign(It first, It last) {
        const auto count = static_cast<size_type>(std::distance(first, last));
        // A range longer than the capacity cannot lie inside this vector. It is built in a fresh
        // vector and move-assigned, and that move also frees the old heap block.
        if (count > capacity()) {
            InlineVector grown;
            grown.reserve(count);
            std::copy(first, last, grown.data());
            grown.m_nSize = static_cast<std::uint32_t>(count);
            *this = std::move(grown);
            return;
        }
        // Forward copy: a sub-range of this vector moves down onto its own start safely.
        T* out = data();
        for (; first != last; ++first)
            *out++ = *first;
        m_nSize = static_cast<std::uint32_t>(count);
    }
    void assign(std::initializer_list<T> values) { assign(values.begin(), values.end()); }

    size_type size() const noexcept { return m_nSize; }
    bool empty() const noexcept { return m_nSize == 0; }
    size_type capacity() const noexcept { return onHeap() ? m_nCapacity : N; }
    T* data() noexcept { return onHeap() ? m_pHeap : m_Inline; }
    const T* data() const noexcept { return onHeap() ? m_pHeap : m_Inline; }

    iterator begin() noexcept { return data(); }
    iterator end() noexcept { return data() + m_nSize; }
    const_iterator begin() const noexcept { return data(); }
    const_iterator end() const noexcept { return data() + m_nSize; }
    const_iterator cbegin() const noexcept { return begin(); }
    const_iterator cend() const noexcept { return end(); }

    T& operator[](size_type i) noexcept { return data()[i]; }
    const T& operator[](size_type i) const noexcept { return data()[i]; }
    T& at(size_type i) {
        if (i >= m_nSize)
            throw std::out_of_range("InlineVector::at");
        return data()[i];
    }
    const T& at(size_type i) const {
        if (i >= m_nSize)
            throw std::out_of_range("InlineVector::at");
        return data()[i];
    }
    T& front() noexcept { return data()[0]; }
    const T& front() const noexcept { return data()[0]; }
    T& back() noexcept { return data()[m_nSize - 1]; }
    const T& back() const noexcept { return data()[m_nSize - 1]; }

    void clear() noexcept { m_nSize = 0; }
    void reserve(size_type wanted) {
        if (wanted <= capacity())
            return;
        // Growth at least doubles. With N = 4, a fifth element asks for 5 and gets 8, and a ninth
        // asks for 9 and gets 16.
        const size_type grown = std::max(wanted, capacity() * 2);
        T* heap = static_cast<T*>(::operator new(grown * sizeof(T)));
        if (m_nSize)
            std::memcpy(static_cast<void*>(heap), data(), m_nSize * sizeof(T));
        // release resets the size to 0 and the capacity to N, so the size is saved first and
        // restored after the new block is installed.
        const auto size = m_nSize;
        release();
        m_pHeap = heap;
        m_nCapacity = static_cast<std::uint32_t>(grown);
        m_nSize = size;
    }
    void resize(size_type count, const T& value = T()) {
        if (count > m_nSize) {
            // The value is copied before reserve, because it may be an element of this vector that
            // reserve frees.
            T copy = value;
            reserve(count);
            std::fill(data() + m_nSize, data() + count, copy);
        }
        m_nSize = static_cast<std::uint32_t>(count);
    }
    void push_back(const T& value) {
        // The same reason as in resize: the copy must be taken before reserve can free the block
        // that `value` points into.
        T copy = value;
        reserve(m_nSize + 1);
        data()[m_nSize++] = copy;
    }
    void pop_back() noexcept { --m_nSize; }

    template <typename It, typename = typename std::iterator_traits<It>::iterator_category>
    iterator insert(const_iterator at, It first, It last) {
        // Copied first: the range may come from this vector.
        InlineVector values(first, last);
        // The position is turned into an offset before reserve, since reserve may move the
        // elements and leave `at` pointing into freed storage.
        const size_type offset = static_cast<size_type>(at - begin());
        const size_type count = values.size();
        reserve(m_nSize + count);
        T* base = data();
        // Shifts the tail right by count. With size 3, offset 1 and count 2, elements 1..2 move to
        // 3..4, which leaves slots 1..2 free for the new values.
        std::memmove(static_cast<void*>(base + offset + count), base + offset,
                     (m_nSize - offset) * sizeof(T));
        if (count)
            std::memcpy(static_cast<void*>(base + offset), values.data(), count * sizeof(T));
        m_nSize += static_cast<std::uint32_t>(count);
        return base + offset;
    }
    iterator insert(const_iterator at, std::initializer_list<T> values) {
        return insert(at, values.begin(), values.end());
    }
    iterator insert(const_iterator at, const T& value) { return insert(at, &value, &value + 1); }
    iterator erase(const_iterator first, const_iterator last) {
        const size_type from = static_cast<size_type>(first - begin());
        const size_type to = static_cast<size_type>(last - begin());
        T* base = data();
        // Pulls the tail down over the erased range. With size 5 and [1, 3) erased, elements 3 and
        // 4 move to slots 1 and 2, and the size becomes 3.
        std::memmove(static_cast<void*>(base + from), base + to, (m_nSize - to) * sizeof(T));
        m_nSize -= static_cast<std::uint32_t>(to - from);
        return base + from;
    }
    iterator erase(const_iterator at) { return erase(at, at + 1); }

    // Equal to any sequence of the same values (another InlineVector, a std::vector, ...).
    template <typename Range>
    friend auto operator==(const InlineVector& a, const Range& b)
        -> decltype(std::size(b), std::begin(b), bool()) {
        // Sizes are compared first, so std::equal never reads past the end of b.
        return a.size() == std::size(b) && std::equal(a.begin(), a.end(), std::begin(b));
    }
    friend bool operator==(const InlineVector& a, const InlineVector& b) {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
    }

    friend std::ostream& operator<<(std::ostream& out, const InlineVector& v) {
        out << '{';
        for (size_type i = 0; i < v.size(); ++i)
            out << (i ? ", " : " ") << +v[i];
        return out << (v.empty() ? "}" : " }");
    }

private:
    // Capacity above N is the only marker of heap storage, and m_pHeap in the union is meaningful
    // only in that state.
    bool onHeap() const noexcept { return m_nCapacity > N; }
    void release() noexcept {
        if (onHeap())
            ::operator delete(m_pHeap);
        m_nCapacity = N;
        m_nSize = 0;
    }
    // For heap storage the pointer moves over and the source forgets it. Inline elements are
    // copied bytewise. The source is left inline and empty, so its destructor frees nothing.
    void take(InlineVector& other) noexcept {
        if (other.onHeap()) {
            m_pHeap = other.m_pHeap;
            m_nCapacity = other.m_nCapacity;
        } else {
            std::memcpy(static_cast<void*>(m_Inline), other.m_Inline, other.m_nSize * sizeof(T));
            m_nCapacity = N;
        }
        m_nSize = other.m_nSize;
        other.m_nCapacity = N;
        other.m_nSize = 0;
    }

    union {
        // The default member initializer makes the inline array the active member of the union,
        // zero-filled, in every new vector.
        T m_Inline[N] = {};
        T* m_pHeap;
    };
    std::uint32_t m_nSize = 0;
    std::uint32_t m_nCapacity = N;
};
