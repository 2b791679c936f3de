#include "clipboard/system_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "clipboard/clipboard_handoff.h"
#include "clipboard/clipboard_memory.h"
#include "clipboard/platform_clipboard.h"
#include "clipboard/transfer_clock.h"
#include "document/size_limits.h"
#include "platform/cp1250.h"
#include "platform/parallel_for.h"
#include "qt_text/qt_text.h"

namespace kalupa {

namespace {

// The UTF-8 form of a large text written side by side in parts: the kernel
// fills fresh pages of the memory file one at a time, so each thread fills
// those of its own part. Every byte converts on its own, so any cut will do;
// each part's last bytes are written exactly, as the fast writing puts a few
// bytes of padding past its end.
void writeUtf8InParts(std::string_view text, char* out) {
    constexpr std::size_t kPartBytes = std::size_t{16} << 20;
    const int parts = static_cast<int>(
        std::clamp<std::size_t>(text.size() / kPartBytes, 1,
                                std::max(1u, std::min(4u, std::thread::hardware_concurrency()))));
    if (parts == 1) {
        cp1250::writeUtf8(text, out);
        return;
    }
    std::vector<std::string_view> pieces;
    for (int k = 0; k < parts; ++k) {
        const std::size_t begin = text.size() * static_cast<std::size_t>(k) / parts;
        const std::size_t end = text.size() * (static_cast<std::size_t>(k) + 1) / parts;
        pieces.push_back(text.substr(begin, end - begin));
    }
    std::vector<std::size_t> offsets(pieces.size() + 1, 0);
    RunInParts(parts, [&](int k) {
        offsets[static_cast<std::size_t>(k) + 1] =
            cp1250::utf8Size(pieces[static_cast<std::size_t>(k)]);
    });
    for (std::size_t k = 1; k < offsets.size(); ++k) {
        offsets[k] += offsets[k - 1];
    }
    RunInParts(parts, [&](int k) {
        const std::string_view piece = pieces[static_cast<std::size_t>(k)];
        const std::size_t exact = std::min<std::size_t>(piece.size(), cp1250::kUtf8Padding);
        const std::string_view body = piece.substr(0, piece.size() - exact);
        char* at = out + offsets[static_cast<std::size_t>(k)];
        cp1250::writeUtf8(body, at);
        const std::string tail = cp1250::toUtf8(piece.substr(body.size()));
        std::copy(tail.begin(), tail.end(), at + cp1250::utf8Size(body));
    });
}

ClipboardError Unreadable(const std::string& reason) {
    return ClipboardError(
        fromQString(QString::fromStdString("Schránku nelze přečíst: " + reason + ".")));
}

// What one of the bounded readers brought: UTF-8 text and the HTML's bytes.
ClipboardContent ContentOf(const std::string& text, const std::string& html) {
    ClipboardContent content;
    content.text = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    content.html = QByteArray(html.data(), static_cast<qsizetype>(html.size()));
    return content;
}

ClipboardContent ReadClipboard(ClipboardUse use, bool withHtml) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Another program's clipboard is read by the platform's reader, bounded
    // in time and size. What the program itself holds Qt answers without
    // asking the server or the compositor.
    const PlatformClipboard& platform = CurrentPlatformClipboard();
    if (platform.readsOthers(use) && !clipboard->ownsClipboard()) {
        std::string text;
        std::string html;
        std::string why;
        if (!platform.read(text, withHtml ? &html : nullptr, kMaxInputBytes, why)) {
            throw Unreadable(why);
        }
        return ContentOf(text, html);
    }
    ClipboardContent content;
    content.text = clipboard->text();
    if (withHtml) {
        const QMimeData* mime = clipboard->mimeData();
        // The bytes, as they came: a Unicode copy of a large page would cost
        // twice its size and the time to make it.
        if (mime != nullptr && mime->hasHtml()) {
            content.html = mime->data(QStringLiteral("text/html"));
        }
    }
    return content;
}

}  // namespace

QString ClipboardText(ClipboardUse use) {
    return ClipboardContents(use, false).text;
}

ClipboardContent ClipboardContents(ClipboardUse use, bool withHtml) {
    try {
        return ReadClipboard(use, withHtml);
    } catch (const std::bad_alloc&) {
        throw Unreadable(kOutOfMemoryReason);
    }
}

void SetClipboardText(std::string_view cp1250, ClipboardUse use, TextEncoding encoding,
                      std::string_view htmlCp1250) {
    const std::shared_ptr<ClipboardMemory> memory = ClipboardMemory::ForNextCopy();
    const std::size_t size = cp1250::utf8Size(cp1250);
    const std::size_t htmlSize =
        htmlCp1250.empty() ? 0 : kClipboardHtmlPrefix.size() + cp1250::utf8Size(htmlCp1250);
    char* at = memory ? memory->room(size + htmlSize + cp1250::kUtf8Padding) : nullptr;
    if (at == nullptr) {
        throw ClipboardError(
            fromQString(QStringLiteral("Schránku nelze nastavit: není paměť pro její text.")));
    }
    writeUtf8InParts(cp1250, at);
    // The references in place, as EncodeText writes them: never longer.
    const std::size_t textSize =
        encoding == TextEncoding::Utf8 ? WriteLackedCharacters(at, size) : size;
    // The HTML right after the text: its padding falls past both.
    if (htmlSize != 0) {
        char* html = at + textSize;
        std::memcpy(html, kClipboardHtmlPrefix.data(), kClipboardHtmlPrefix.size());
        writeUtf8InParts(htmlCp1250, html + kClipboardHtmlPrefix.size());
    }
    memory->setSize(textSize, htmlSize);
    if (use == ClipboardUse::Unattended) {
        const std::string error = HandOffClipboardText(memory);
        if (!error.empty()) {
            throw ClipboardError(
                fromQString(QString::fromStdString("Schránku nelze nastavit: " + error + ".")));
        }
        return;
    }
    QGuiApplication::clipboard()->setMimeData(new MemoryTextData(memory));
}

}  // namespace kalupa
