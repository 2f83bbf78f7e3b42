// The board's vocabulary: the grid coordinate `Cell` (and cells as a flat list for traces), the tile state
// `BlockState`, and the insertion-ordered map keyed by cells that every board map uses (the registry, the
// query results, the bot's path maps).
//
// CellMap keeps its entries in a vector in the order they were added and finds them through an
// open-addressing hash table of indices (linear probing, power-of-two capacity). Replacing the value of an
// existing key keeps its place; removing an entry leaves a hole that iteration skips and that a later
// compaction (when holes outnumber live entries) squeezes out without reordering the rest. Enumeration is
// therefore always in insertion order, which the captures, queries, bot and end-of-level count rely on.
// The index is lazy: `Clear` and `AddNew` (an append whose key is known to be new) only mark it stale, and
// the next lookup or insertion rebuilds it, so maps that are filled often and looked up rarely (query
// results, working sets of the capture) cost no hashing at all.
#pragma once

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace fc {

struct Cell {
    std::int32_t x = 0;
    std::int32_t y = 0;
    constexpr Cell() = default;
    constexpr Cell(std::int32_t x_, std::int32_t y_) : x(x_), y(y_) {}
    constexpr bool operator==(const Cell& o) const { return x == o.x && y == o.y; }
    constexpr bool operator!=(const Cell& o) const { return !(*this == o); }
};

struct CellHash {
    std::size_t operator()(const Cell& c) const {
        std::uint64_t h = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(c.x)) << 32) ^
                          static_cast<std::uint32_t>(c.y);
        h ^= h >> 33;
        h *= 0xff51afd7ed558ccdULL;
        h ^= h >> 33;
        return static_cast<std::size_t>(h);
    }
};

enum class BlockState : std::int32_t {
    Empty = 0,
    Player1 = 1,
    Player2 = 2,
    Player1Painting = 3,
    Player2Painting = 4,
};

// The enumerator's name ("Player2Painting"); a value outside 0..4 gives its number in decimal.
const char* BlockStateName(BlockState s);

// Cells as one flat list x, y, x, y, ... (the form routes take in trace events).
std::vector<std::int64_t> FlatCells(const std::vector<Cell>& cells);

template <class V>
class CellMap {
  public:
    struct Entry {
        Cell key;
        V value;
        bool live;
    };

    class Iterator {
      public:
        Iterator(const std::vector<Entry>* v, std::size_t i) : v_(v), i_(i) { Skip(); }
        const Entry& operator*() const { return (*v_)[i_]; }
        const Entry* operator->() const { return &(*v_)[i_]; }
        Iterator& operator++() {
            ++i_;
            Skip();
            return *this;
        }
        bool operator==(const Iterator& o) const { return i_ == o.i_; }
        bool operator!=(const Iterator& o) const { return i_ != o.i_; }

      private:
        void Skip() {
            while (i_ < v_->size() && !(*v_)[i_].live) ++i_;
        }
        const std::vector<Entry>* v_;
        std::size_t i_;
    };

    Iterator begin() const { return Iterator(&entries_, head_); }
    Iterator end() const { return Iterator(&entries_, entries_.size()); }
    std::size_t Count() const { return count_; }
    bool Empty() const { return count_ == 0; }
    // Changes with every insertion of a new key, removal and clearing (not with the replacement of a value),
    // to a value no other map of this thread has had: a reader that kept positions in this map can tell
    // whether they still hold.
    std::uint64_t Generation() const { return generation_; }

    // Inserts a new entry at the end, or replaces the value of an existing one in place.
    void Add(Cell key, V value) {
        EnsureIndex();
        if (table_.empty() || (used_ + 1) * 4 > table_.size() * 3)
            Rehash(table_.empty() ? 16 : table_.size() * 2);
        std::size_t slot = Probe(key);
        if (table_[slot] != kFree && table_[slot] != kGone) {
            entries_[table_[slot]].value = std::move(value);
            return;
        }
        if (table_[slot] == kFree) ++used_;
        table_[slot] = static_cast<std::uint32_t>(entries_.size());
        entries_.push_back({key, std::move(value), true});
        ++count_;
        Changed();
    }
    // Appends an entry whose key the caller knows is not in the map (a filter over another map, a search
    // that keeps its own visited set). Costs no hashing: the index is rebuilt at the next lookup.
    void AddNew(Cell key, V value) {
        entries_.push_back({key, std::move(value), true});
        ++count_;
        stale_ = true;
        Changed();
    }
    bool Contains(Cell key) const { return Find(key) != nullptr; }
    const V* Find(Cell key) const {
        if (count_ == 0) return nullptr;
        EnsureIndex();
        const std::size_t slot = Probe(key);
        const std::uint32_t i = table_[slot];
        return (i == kFree || i == kGone) ? nullptr : &entries_[i].value;
    }
    V* Find(Cell key) { return const_cast<V*>(static_cast<const CellMap*>(this)->Find(key)); }
    // Removes the entry without reordering the rest. Returns whether it was there.
    bool Remove(Cell key) {
        if (count_ == 0) return false;
        EnsureIndex();
        const std::size_t slot = Probe(key);
        const std::uint32_t i = table_[slot];
        if (i == kFree || i == kGone) return false;
        table_[slot] = kGone;
        entries_[i].live = false;
        --count_;
        Changed();
        while (head_ < entries_.size() && !entries_[head_].live) ++head_;
        if (count_ == 0) {
            Clear();
        } else if (entries_.size() > 32 && count_ * 2 < entries_.size()) {
            Compact();
        }
        return true;
    }
    // The earliest-added entry still present. Precondition: not empty.
    const Entry& First() const { return entries_[head_]; }
    // Empties the map and keeps its storage; the index is wiped lazily, at the next insertion or lookup.
    void Clear() {
        entries_.clear();
        count_ = head_ = 0;
        used_ = 0;
        stale_ = !table_.empty();
        Changed();
    }
    void Reserve(std::size_t n) {
        if (n > entries_.capacity()) Changed();  // the entries move
        entries_.reserve(n);
        std::size_t cap = 16;
        while (cap * 3 < n * 4 + 4) cap *= 2;
        if (cap > table_.size()) Rehash(cap);
    }

  private:
    static constexpr std::uint32_t kFree = 0xffffffffu;
    static constexpr std::uint32_t kGone = 0xfffffffeu;

    // The slot holding key, or the slot where it would go (the first tombstone met, else the free slot).
    std::size_t Probe(Cell key) const {
        const std::size_t mask = table_.size() - 1;
        std::size_t slot = CellHash{}(key)&mask;
        std::size_t firstGone = kNone;
        for (;;) {
            const std::uint32_t i = table_[slot];
            if (i == kFree) return firstGone != kNone ? firstGone : slot;
            if (i == kGone) {
                if (firstGone == kNone) firstGone = slot;
            } else if (entries_[i].key == key) {
                return slot;
            }
            slot = (slot + 1) & mask;
        }
    }
    // Brings the index up to date after AddNew or Clear: a table large enough for every entry.
    void EnsureIndex() const {
        if (!stale_) return;
        std::size_t cap = table_.empty() ? 16 : table_.size();
        while (cap * 3 < (entries_.size() + 1) * 4) cap *= 2;
        Rehash(cap);
    }
    void Rehash(std::size_t capacity) const {
        table_.assign(capacity, kFree);
        used_ = 0;
        stale_ = false;
        const std::size_t mask = capacity - 1;
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            if (!entries_[i].live) continue;
            std::size_t slot = CellHash{}(entries_[i].key) & mask;
            while (table_[slot] != kFree) slot = (slot + 1) & mask;
            table_[slot] = static_cast<std::uint32_t>(i);
            ++used_;
        }
    }
    void Compact() {
        std::size_t w = 0;
        for (std::size_t i = 0; i < entries_.size(); ++i)
            if (entries_[i].live) {
                if (w != i) entries_[w] = std::move(entries_[i]);
                ++w;
            }
        entries_.resize(w);
        head_ = 0;
        Rehash(table_.size());
    }

    void Changed() {
        static thread_local std::uint64_t counter = 0;
        generation_ = ++counter;
    }

    static constexpr std::size_t kNone = ~std::size_t{0};
    std::vector<Entry> entries_;
    mutable std::vector<std::uint32_t> table_;
    std::size_t count_ = 0;         // live entries
    mutable std::size_t used_ = 0;  // table slots not free (live or tombstone)
    std::size_t head_ = 0;          // first live entry
    mutable bool stale_ = false;    // entries were appended or cleared without updating table_
    std::uint64_t generation_ = 0;
};

}  // namespace fc
