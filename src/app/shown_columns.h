#pragma once

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

namespace kalupa {

// How LinesView lays a line of the program's bytes out in the columns of a
// fixed-width font. Every byte takes one column, but a tab reaches the next
// multiple of kTabWidth in a line of up to kExpandLimit bytes (a longer line
// is drawn from the part in sight only, its tabs one column wide). When the
// view shows what a UTF-8 file holds, a reference to a character that
// Windows-1250 lacks ("&#8594;"), which such a file holds as the character
// itself, is one unit of one column that shows the character: the cursor and
// a selection never stand inside it.
inline constexpr int kTabWidth = 4;
inline constexpr std::size_t kExpandLimit = 8192;

// A byte of a line and the column it is shown in.
struct ShownPlace {
    std::size_t byte = 0;
    int column = 0;
};

// The units of a line one after another, from a place that starts a unit.
class ShownWalk {
public:
    ShownWalk(std::string_view line, bool characters, ShownPlace from = {});

    bool atEnd() const { return place_.byte >= line_.size(); }
    ShownPlace place() const { return place_; }
    // The unit at the place: where it ends, its width, and the character a
    // reference shows (0 for a byte shown as itself, a tab as blanks).
    std::size_t end() const { return end_; }
    int width() const { return width_; }
    char32_t character() const { return character_; }
    void next();

private:
    void measure();

    std::string_view line_;
    bool characters_;
    bool expandTabs_;
    ShownPlace place_;
    std::size_t end_ = 0;
    int width_ = 0;
    char32_t character_ = 0;
};

// Places of a long line about every kCheckpointBytes, where a walk may start
// instead of at the line's start; empty for a line that needs none (column
// and byte are the same there, or the line is short).
inline constexpr std::size_t kCheckpointBytes = 4096;
std::vector<ShownPlace> ShownCheckpoints(std::string_view line, bool characters);

// The column of `byte`, a unit's start or the line's end.
int ShownColumn(std::string_view line, bool characters, std::span<const ShownPlace> checkpoints,
                std::size_t byte);
// The last unit start whose column is at most `column`, or the line's end.
ShownPlace ShownPlaceAtColumn(std::string_view line, bool characters,
                              std::span<const ShownPlace> checkpoints, int column);
// The unit start nearest to the column boundary `boundary`: the first unit
// whose middle lies at or past it, or the line's end.
std::size_t ShownByteNearest(std::string_view line, bool characters,
                             std::span<const ShownPlace> checkpoints, int boundary);
// The start of the unit that holds `byte`.
std::size_t ShownUnitStart(std::string_view line, bool characters, std::size_t byte);

}  // namespace kalupa
