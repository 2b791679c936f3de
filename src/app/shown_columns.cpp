/*
 * Maps between the bytes of a line and the columns they are shown in. ShownWalk steps through the
 * line unit by unit and keeps byte and column together; the lookups run such a walk from the
 * nearest checkpoint before their target until they reach it. Lines whose bytes and columns
 * coincide skip the walk. Checkpoints must come from ShownCheckpoints() for the same line and the
 * same `characters` value, or the columns will be wrong.
 */
#include "app/shown_columns.h"

#include <algorithm>

#include "platform/text_encoding.h"

namespace kalupa {
namespace {

// Where a walk to `byte` (or to `column`) may start: the last checkpoint at or
// before it, else the line's start.
template <typename Before>
ShownPlace StartFor(std::span<const ShownPlace> checkpoints, Before before) {
    // The binary search needs checkpoints that rise in both byte and column. With checkpoints at
    // bytes 4096 and 8192 and a target of 5000, it finds the second and the walk starts from the
    // first.
    const auto after = std::partition_point(checkpoints.begin(), checkpoints.end(), before);
    return after == checkpoints.begin() ? ShownPlace{} : *(after - 1);
}

// A line in which every byte is one column: a long one without references
// to show.
bool ByteIsColumn(std::string_view line, bool characters) {
    return line.size() > kExpandLimit && !characters;
}

}  // namespace

// `from` must be the start of a unit and carry its true column, since both are taken as given.
// Measuring here makes end(), width() and character() valid before the first next().
ShownWalk::ShownWalk(std::string_view line, bool characters, ShownPlace from)
    : line_(line), characters_(characters), expandTabs_(line.size() <= kExpandLimit), place_(from) {
    measure();
}

void ShownWalk::measure() {
    character_ = 0;
    // At the end the unit is empty, so a further next() stays in place.
    if (atEnd()) {
        end_ = place_.byte;
        width_ = 0;
        return;
    }
    end_ = place_.byte + 1;
    width_ = 1;
    const char c = line_[place_.byte];
    if (c == '\t' && expandTabs_) {
        // A tab at column 5 is 4 - 1 = 3 wide and reaches column 8; one at column 8 takes the full
        // 4.
        width_ = kTabWidth - place_.column % kTabWidth;
    } else if (c == '&' && characters_ && place_.byte + 1 < line_.size() &&
               line_[place_.byte + 1] == '#') {
        std::size_t length = 0;
        character_ = LackedCharacterAt(line_, place_.byte, length);
        // "&#8594;" ends 7 bytes on and keeps width 1. When the result is 0, the "&" remains an
        // ordinary one-byte unit.
        if (character_ != 0) {
            end_ = place_.byte + length;
        }
    }
}

void ShownWalk::next() {
    place_ = {end_, place_.column + width_};
    measure();
}

std::vector<ShownPlace> ShownCheckpoints(std::string_view line, bool characters) {
    std::vector<ShownPlace> checkpoints;
    if (line.size() <= kExpandLimit || !characters) {
        return checkpoints;
    }
    checkpoints.reserve(line.size() / kCheckpointBytes + 1);
    std::size_t nextMark = kCheckpointBytes;
    ShownPlace place;
    // Between references each byte is a column: jump from one "&#" to the next.
    while (place.byte < line.size()) {
        const std::size_t found = line.find("&#", place.byte);
        const std::size_t stop = found == std::string_view::npos ? line.size() : found;
        // Marks that fall in the plain stretch before `stop` get their column by adding the
        // distance in bytes. The line's end gets no checkpoint.
        while (nextMark <= stop && nextMark < line.size()) {
            checkpoints.push_back(
                {nextMark, place.column + static_cast<int>(nextMark - place.byte)});
            nextMark += kCheckpointBytes;
        }
        place.column += static_cast<int>(stop - place.byte);
        place.byte = stop;
        if (stop == line.size()) {
            break;
        }
        const ShownWalk walk(line, true, place);
        place = {walk.end(), place.column + 1};
        // A mark inside the reference moves to its end, so that a checkpoint starts a unit. In a
        // 10000-byte line whose one reference, "&#8594;", is at byte 4090, the mark 4096 becomes
        // 4097 with column 4091, and the next is 8193 with column 8187.
        nextMark = std::max(nextMark, place.byte);
    }
    return checkpoints;
}

int ShownColumn(std::string_view line, bool characters, std::span<const ShownPlace> checkpoints,
                std::size_t byte) {
    byte = std::min(byte, line.size());
    if (ByteIsColumn(line, characters)) {
        return static_cast<int>(byte);
    }
    ShownWalk walk(line, characters,
                   StartFor(checkpoints, [byte](const ShownPlace& p) { return p.byte <= byte; }));
    // Stops at the unit that holds `byte`, so a byte inside a reference gives the column of the
    // reference's start.
    while (!walk.atEnd() && walk.end() <= byte) {
        walk.next();
    }
    return walk.place().column;
}

ShownPlace ShownPlaceAtColumn(std::string_view line, bool characters,
                              std::span<const ShownPlace> checkpoints, int column) {
    if (ByteIsColumn(line, characters)) {
        const auto byte = std::min(line.size(), static_cast<std::size_t>(std::max(0, column)));
        return {byte, static_cast<int>(byte)};
    }
    ShownWalk walk(line, characters, StartFor(checkpoints, [column](const ShownPlace& p) {
                       return p.column <= column;
                   }));
    // Steps on while the whole unit fits before `column`. With a tab at the line's start, column 3
    // still gives byte 0 and column 4 gives byte 1.
    while (!walk.atEnd() && walk.place().column + walk.width() <= column) {
        walk.next();
    }
    return walk.place();
}

std::size_t ShownByteNearest(std::string_view line, bool characters,
                             std::span<const ShownPlace> checkpoints, int boundary) {
    if (ByteIsColumn(line, characters)) {
        return std::min(line.size(), static_cast<std::size_t>(std::max(0, boundary)));
    }
    ShownWalk walk(line, characters, ShownPlaceAtColumn(line, characters, checkpoints, boundary));
    // The unit under the boundary, or the one after it when the boundary
    // passes its middle.
    if (!walk.atEnd() && boundary >= walk.place().column + (walk.width() + 1) / 2) {
        walk.next();
    }
    return walk.place().byte;
}

std::size_t ShownUnitStart(std::string_view line, bool characters, std::size_t byte) {
    if (!characters || byte == 0 || byte >= line.size()) {
        return std::min(byte, line.size());
    }
    // A reference that starts earlier than this is too short to reach `byte`, which bounds the
    // search back however long the line is.
    const std::size_t earliest =
        byte >= kLongestLackedReference ? byte - kLongestLackedReference + 1 : 0;
    // The test compares before it decrements, so the loop runs from byte - 1 down to `earliest`
    // and the unsigned index does not wrap at 0.
    for (std::size_t at = byte; at-- > earliest;) {
        if (line[at] == '&') {
            std::size_t length = 0;
            // The reference has to reach past `byte`. In "a&#8594;b" it covers bytes 1 to 7, so
            // byte 4 gives 1, while byte 8, the "b", gives itself.
            if (at + 1 < line.size() && line[at + 1] == '#' &&
                LackedCharacterAt(line, at, length) != 0 && at + length > byte) {
                return at;
            }
            break;  // a reference holds one "&" only
        }
    }
    return byte;
}

}  // namespace kalupa
