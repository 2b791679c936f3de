#include "import/html/tags.h"

#include <array>
#include <cstddef>

#include "import/html/tag_list.h"

namespace kalupa::html_reader {
namespace {

struct Entry {
    std::string_view name;
    Tag tag;
};

#define KALUPA_TAG_ENTRY(name, kind) Entry{name, Tag::kind},
constexpr Entry kTags[] = {KALUPA_HTML_TAGS(KALUPA_TAG_ENTRY)};
#undef KALUPA_TAG_ENTRY

constexpr std::size_t kLongest = [] {
    std::size_t longest = 0;
    for (const Entry& e : kTags) {
        longest = e.name.size() > longest ? e.name.size() : longest;
    }
    return longest;
}();

// The names in an open-addressed table, found by their length and their
// first and last bytes: a page has a few tags a cell, so a name is found in
// a probe or two.
constexpr std::size_t kSlots = 256;
static_assert(std::size(kTags) * 2 < kSlots);

constexpr std::size_t slotOf(std::string_view name) {
    const std::size_t first = static_cast<unsigned char>(name.front());
    const std::size_t last = static_cast<unsigned char>(name.back());
    return (name.size() * 37 + first * 7 + last * 13) % kSlots;
}

// Each slot the index of its entry in kTags plus one, 0 for none.
constexpr std::array<std::uint8_t, kSlots> kSlotTable = [] {
    std::array<std::uint8_t, kSlots> slots{};
    for (std::size_t i = 0; i < std::size(kTags); ++i) {
        std::size_t s = slotOf(kTags[i].name);
        while (slots[s] != 0) {
            s = (s + 1) % kSlots;
        }
        slots[s] = static_cast<std::uint8_t>(i + 1);
    }
    return slots;
}();

}  // namespace

Tag TagOf(std::string_view lowerName) {
    if (lowerName.empty() || lowerName.size() > kLongest) {
        return Tag::Other;
    }
    for (std::size_t s = slotOf(lowerName);; s = (s + 1) % kSlots) {
        const std::uint8_t entry = kSlotTable[s];
        if (entry == 0) {
            return Tag::Other;
        }
        if (kTags[entry - 1].name == lowerName) {
            return kTags[entry - 1].tag;
        }
    }
}

}  // namespace kalupa::html_reader
