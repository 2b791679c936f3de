#include "files/shell_open.h"

#include <QDesktopServices>
#include <utility>

namespace kalupa {
namespace {

std::function<void(const QUrl&)>& Recorder() {
    static std::function<void(const QUrl&)> recorder;
    return recorder;
}

}  // namespace

void ShellOpen(const QUrl& url) {
    if (const auto& recorder = Recorder()) {
        recorder(url);
        return;
    }
    // xdg-open and its kin are started detached; the result tells nothing
    // worth showing.
    static_cast<void>(QDesktopServices::openUrl(url));
}

void SetShellOpenRecorder(std::function<void(const QUrl&)> recorder) {
    Recorder() = std::move(recorder);
}

}  // namespace kalupa
