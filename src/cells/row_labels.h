#pragma once

#include <string_view>

namespace kalupa {

// Labels of the header column and alignment arrows of the header row, in
// Windows-1250.
inline constexpr std::string_view kLabelHeader = "Z\xE1hlav\xED";  // "Záhlaví"
inline constexpr std::string_view kLabelStyle1 =
    "\xD8\xE1"
    "dek 1";  // "Řádek 1"
inline constexpr std::string_view kLabelStyle2 =
    "\xD8\xE1"
    "dek 2";  // "Řádek 2"

inline constexpr std::string_view kArrowLeft = "<--";
inline constexpr std::string_view kArrowCentre = "--><--";
inline constexpr std::string_view kArrowRight = "-->";
inline constexpr std::string_view kArrowNumber = "-->\xC8";  // "-->Č": a number column

// The alternation of row styles shared by the row labels and the generator:
// body rows take style 1 for `groupSize` rows, then style 2, and so on; a group
// size of 1, 0 or less switches after every row.
class RowStyleCounter {
public:
    explicit RowStyleCounter(int groupSize) : groupSize_(groupSize) {}
    // The counter as it stands after `bodyRows` body rows.
    static RowStyleCounter After(int groupSize, long long bodyRows) {
        RowStyleCounter counter(groupSize);
        const long long group = groupSize > 1 ? groupSize : 1;
        counter.style_ = (bodyRows / group) % 2 == 0 ? 1 : 2;
        counter.inGroup_ = static_cast<int>(bodyRows % group);
        return counter;
    }
    // The style of the next body row, 1 or 2.
    int next() {
        const int style = style_;
        if (++inGroup_ >= groupSize_) {
            inGroup_ = 0;
            style_ = 3 - style_;
        }
        return style;
    }

private:
    int groupSize_;
    int style_ = 1;
    int inGroup_ = 0;
};

}  // namespace kalupa
