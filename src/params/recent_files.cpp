/*
 * Edits a list whose front is the newest path; loading and storing tie position i to the key
 * numbered i + 1.
 */
#include "params/recent_files.h"

#include <algorithm>

#include "params/own_settings.h"

namespace kalupa {
namespace {

std::string keyOf(std::size_t index) {
    return "recentFile" + std::to_string(index + 1);
}

}  // namespace

void RecentFiles::add(const std::string& path) {
    // Removing first frees the path's old place, so adding a known path to a full list of eight
    // pushes no other out.
    remove(path);
    paths_.insert(paths_.begin(), path);
    if (paths_.size() > kMaxFiles) {
        paths_.resize(kMaxFiles);
    }
}

void RecentFiles::remove(std::string_view path) {
    std::erase(paths_, path);
}

void RecentFiles::load(const OwnSettings& file) {
    paths_.clear();
    for (std::size_t i = 0; i < kMaxFiles; ++i) {
        const std::string path = file.text(keyOf(i));
        if (!path.empty() && std::find(paths_.begin(), paths_.end(), path) == paths_.end()) {
            paths_.push_back(path);
        }
    }
}

void RecentFiles::store(OwnSettings& file) const {
    for (std::size_t i = 0; i < kMaxFiles; ++i) {
        if (i < paths_.size()) {
            file.setText(keyOf(i), paths_[i]);
        } else {
            // A longer list stored earlier would otherwise leave its last keys behind, and load
            // would bring them back.
            file.erase(keyOf(i));
        }
    }
}

}  // namespace kalupa
