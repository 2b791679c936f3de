#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kalupa {

class OwnSettings;

// The files the user last opened or saved, newest first, as the file
// system's bytes. Kept in the own settings file under "recentFile1" to
// "recentFile8".
class RecentFiles {
public:
    static constexpr std::size_t kMaxFiles = 8;

    const std::vector<std::string>& paths() const { return paths_; }

    // `path` becomes the newest; met before, it moves up instead of standing
    // twice; the oldest beyond kMaxFiles go.
    void add(const std::string& path);
    void remove(std::string_view path);

    // From the file's keys, in their order; an empty value or a path met
    // before is skipped.
    void load(const OwnSettings& file);
    // Into the file's keys, those of paths no longer kept erased.
    void store(OwnSettings& file) const;

private:
    std::vector<std::string> paths_;
};

}  // namespace kalupa
