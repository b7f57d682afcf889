// Chained hash tables from texts to values. Entries are only added, never removed; adding a
// key twice is a defect of the program (the tables are filled from compiled-in name lists or
// after a missed Find).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

template <class Value>
class cmcHashTable {
public:
    struct Node {
        std::string key;
        Value value;
        Node* next;
    };

    cmcHashTable(const cmcHashTable&) = delete;
    cmcHashTable& operator=(const cmcHashTable&) = delete;
    ~cmcHashTable();

    uint32_t BucketCount() const { return buckets_; }
    // The bucket of a key in a table of n buckets (n > 0).
    static uint32_t HashOf(std::string_view key, uint32_t n);
    uint32_t HashOf(std::string_view key) const { return HashOf(key, buckets_); }

    // Puts a copy of the key at the head of its bucket; a key already present ends the
    // program with the table's "Overlapped ..." message.
    void Add(std::string_view key, Value value);
    // The node whose key equals the key exactly (case-sensitive), or null.
    const Node* Find(std::string_view key) const;

protected:
    // buckets 0 means 1031.
    cmcHashTable(uint32_t buckets, const char* overlap_message);

private:
    uint32_t buckets_;
    const char* overlap_message_;
    std::unique_ptr<Node*[]> heads_;
};

// Text -> 32-bit integer (the cell vocabulary, the colour names).
class cmcHash : public cmcHashTable<int32_t> {
public:
    explicit cmcHash(uint32_t buckets = 0) : cmcHashTable(buckets, "Overlapped Hash table.") {}
};

// Text -> pointer, not owned by the table (the option-list cache index).
class cmcHash2 : public cmcHashTable<void*> {
public:
    explicit cmcHash2(uint32_t buckets = 0) : cmcHashTable(buckets, "Overlapped Hash2 table.") {}
};
