#pragma once

#include <QMimeData>
#include <QStringList>
#include <cstddef>
#include <memory>
#include <string_view>

// The clipboard's text in a memory file: the program writes its UTF-8 bytes
// into the file once, the clipboard answers requests from a mapping of it,
// and at exit the background copy takes the file over (clipboard_handoff.h),
// so that the text is copied neither into a temporary file nor a second time.
namespace kalupa {

class ClipboardMemory {
public:
    // A new, empty memory file; null when the system gives none.
    static std::shared_ptr<ClipboardMemory> Create();
    ~ClipboardMemory();
    ClipboardMemory(const ClipboardMemory&) = delete;
    ClipboardMemory& operator=(const ClipboardMemory&) = delete;

    // Where `size` bytes of text (and 16 more, which are not text) can be
    // written; null when the file cannot grow to hold them. The place never
    // moves: a request still being answered from an earlier text reads
    // valid memory whatever is written later. The file never shrinks.
    char* room(std::size_t size);
    // The text is the first `size` bytes written, and the HTML beside it
    // (none when `htmlSize` is 0) the `htmlSize` bytes right after them.
    void setSize(std::size_t size, std::size_t htmlSize = 0);
    std::string_view text() const;
    std::string_view html() const;

    int fd() const { return fd_; }
    // Whether a request for the text was answered since it was written.
    bool served() const { return served_; }
    void markServed() const { served_ = true; }

    // The memory that the next text copied to the clipboard goes into: the
    // last one again, unless a request was answered from it (a paste could
    // still be reading it), then the one before. Two at most are kept, so
    // that copying the same large text again reuses its memory instead of
    // filling fresh pages. Null when no memory file can be made.
    static std::shared_ptr<ClipboardMemory> ForNextCopy();

private:
    ClipboardMemory(int fd, char* base);

    int fd_;
    char* base_;
    std::size_t capacity_ = 0;
    std::size_t size_ = 0;
    std::size_t htmlSize_ = 0;
    mutable bool served_ = false;
};

// The clipboard's content for the text of a memory file: plain text in
// UTF-8, and text/html when the file holds HTML beside the text, answered
// from the file's bytes as they are.
class MemoryTextData : public QMimeData {
public:
    explicit MemoryTextData(std::shared_ptr<const ClipboardMemory> memory);
    const std::shared_ptr<const ClipboardMemory>& memory() const { return memory_; }

    bool hasFormat(const QString& mimeType) const override;
    QStringList formats() const override;

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

private:
    std::shared_ptr<const ClipboardMemory> memory_;
};

}  // namespace kalupa
