#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "convert_io/markup_output.h"
#include "convert_io/scratch_file_signals.h"
#include "platform/text_encoding.h"

namespace kalupa {

class FileReplacement;

// What kept the markup from its place: the step and the system's errno.
struct OutputFailure {
    enum class Step { Create, Write };
    Step step = Step::Create;
    int code = 0;
};

// Where the converter's markup goes. A regular file (or a new one) is written
// beside its place and put there only when complete; a pipe, a terminal or a
// device (or standard output) is written to as the markup comes, a pipe's
// buffer raised to a megabyte first. The file is
// made by open(), or by the first write, so that a run that fails before
// writing leaves no trace.
class MarkupFile : public MarkupOutput {
public:
    struct Options {
        // None: standard output.
        std::optional<std::string> path;
        // The encoding write() turns the program's text into; Windows-1250
        // writes the bytes as they come (markup already in its encoding).
        TextEncoding encoding = TextEncoding::Windows1250;
        // Threads that encode a large piece side by side.
        int threads = 1;
        // False when the caller removed the scratch files that runs which
        // were killed left beside the path (a run of many files, once).
        bool removeAbandoned = true;
    };

    explicit MarkupFile(Options options);
    MarkupFile(const MarkupFile&) = delete;
    MarkupFile& operator=(const MarkupFile&) = delete;
    ~MarkupFile() override;

    // Makes the file, once; false when it cannot be made (failure() says why).
    bool open();

    void write(std::string_view bytes) override;
    bool failed() const override;
    // A regular file, not opened for appending (where every write goes to
    // the end), takes its blocks in their places.
    std::optional<std::uint64_t> position() override;
    void writeAt(std::uint64_t offset, std::string_view bytes) override;
    void skipTo(std::uint64_t offset) override;

    // After the last write: true when every byte reached its place (a
    // replaced file is in it, a file of the program's own is closed).
    bool finish();
    // Why open() or finish() returned false.
    OutputFailure failure() const;

private:
    void put(std::string_view bytes);
    void failedWith(OutputFailure::Step step, int code);

    Options options_;
    bool opened_ = false;
    // Before the scratch file, so that it is gone before the watch ends.
    ScratchFileSignals signals_;
    std::unique_ptr<FileReplacement> replacement_;  // until finished, the scratch file
    int fd_ = -1;
    bool own_ = false;
    std::atomic<bool> ok_{true};
    mutable std::mutex mutex_;
    OutputFailure failure_;
};

}  // namespace kalupa
