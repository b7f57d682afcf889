/*
 * Implements the chained table behind both hash classes. Add and Find pick a bucket through
 * HashOf; Add calls Find first, so a key sits in its chain only once. The nodes belong to the
 * table, but the targets of pointer values do not.
 */
#include "common/cmcHash.h"

#include "common/fatal.h"

namespace {
constexpr uint32_t kDefaultBuckets = 1031;
}

template <class Value>
cmcHashTable<Value>::cmcHashTable(uint32_t buckets, const char* overlap_message)
    : buckets_(buckets == 0 ? kDefaultBuckets : buckets),
      overlap_message_(overlap_message),
      heads_(new Node*[buckets_]()) {}

template <class Value>
cmcHashTable<Value>::~cmcHashTable() {
    for (uint32_t i = 0; i < buckets_; ++i) {
        Node* node = heads_[i];
        while (node != nullptr) {
            Node* next = node->next;
            delete node;
            node = next;
        }
    }
}

template <class Value>
uint32_t cmcHashTable<Value>::HashOf(std::string_view key, uint32_t n) {
    const uint32_t half = n / 2;
    uint32_t d = half;
    uint32_t h = 0;
    for (size_t i = 0; i < key.size(); ++i) {
        const auto k = static_cast<int32_t>(static_cast<signed char>(key[i]));
        // For n = 10, "ab" gives 5 + 97 = 102, then 204 + 5 + 98 = 307, bucket 7. In "ac" the odd
        // 99 halves d to 2 first: 204 + 2 + 99 = 305, bucket 5.
        h = 2 * h + d + static_cast<uint32_t>(k);
        const unsigned char next = i + 1 < key.size() ? static_cast<unsigned char>(key[i + 1]) : 0;
        if (next & 1) {
            d /= 2;
            if (d == 0) d = half;
        }
    }
    return h % n;
}

template <class Value>
void cmcHashTable<Value>::Add(std::string_view key, Value value) {
    if (Find(key) != nullptr) FatalDefect(overlap_message_);
    const uint32_t b = HashOf(key);
    heads_[b] = new Node{std::string(key), value, heads_[b]};
}

template <class Value>
const typename cmcHashTable<Value>::Node* cmcHashTable<Value>::Find(std::string_view key) const {
    for (const Node* node = heads_[HashOf(key)]; node != nullptr; node = node->next)
        if (node->key == key) return node;
    return nullptr;
}

// The template bodies are in this source file, so another value type needs its own line here to
// link.
template class cmcHashTable<int32_t>;
template class cmcHashTable<void*>;
