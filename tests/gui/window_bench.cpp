// The window's speed with a large table: 100,000 rows of 10 columns pasted,
// converted to cells and to markup, copied, and both views scrolled; the
// table's markup pasted as the clipboard's HTML; the same
// rows with characters beyond Windows-1250 pasted, opened and saved. Run by
// hand (QT_QPA_PLATFORM=offscreen window_bench [rows]); prints milliseconds.
// On a real X server (DISPLAY set, no QT_QPA_PLATFORM) it also times the end
// as the program ends: closing the window and handing the clipboard to the
// background copy, and reports that copy's peak memory after a paste (xclip).
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QMimeData>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include <dirent.h>
#include <unistd.h>

#include "app/file_dialog.h"
#include "app/lines_view.h"
#include "app/main_window.h"
#include "app/message_box.h"
#include "clipboard/clipboard_handoff.h"
#include "clipboard/system_clipboard.h"
#include "platform/cp1250.h"
#include "process_memory.h"
#include "qt_text/qt_text.h"

namespace {

double timed(const char* what, const std::function<void()>& step) {
    QElapsedTimer timer;
    timer.start();
    step();
    QApplication::processEvents();
    const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    std::printf("%-34s %9.1f ms  %6.0f MB resident, peak %6.0f MB\n", what, ms,
                kalupa::bench::StatusMb("VmRSS:"), kalupa::bench::StatusMb("VmHWM:"));
    return ms;
}

// Scrolls a view a page at a time, repainting each step.
void scroll(QAbstractScrollArea* area, int steps, Qt::Orientation way = Qt::Vertical) {
    QScrollBar* bar = way == Qt::Vertical ? area->verticalScrollBar() : area->horizontalScrollBar();
    for (int i = 0; i < steps; ++i) {
        bar->setValue(bar->value() + bar->pageStep());
        area->viewport()->repaint();
    }
}

// The background copy of this program on this display, if one runs: a
// process of the same executable with the same DISPLAY. 0 for none.
long serverProcess() {
    char self[4096];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    const char* display = std::getenv("DISPLAY");
    if (n <= 0 || display == nullptr) {
        return 0;
    }
    const std::string exe(self, static_cast<std::size_t>(n));
    const std::string mark = std::string("DISPLAY=") + display;
    DIR* proc = ::opendir("/proc");
    long found = 0;
    for (dirent* entry = proc != nullptr ? ::readdir(proc) : nullptr; entry != nullptr;
         entry = ::readdir(proc)) {
        const long pid = std::atol(entry->d_name);
        if (pid <= 0 || pid == ::getpid()) {
            continue;
        }
        char target[4096];
        const std::string base = std::string("/proc/") + entry->d_name;
        const ssize_t t = ::readlink((base + "/exe").c_str(), target, sizeof target - 1);
        if (t <= 0 || std::string(target, static_cast<std::size_t>(t)) != exe) {
            continue;
        }
        std::ifstream environ(base + "/environ", std::ios::binary);
        std::string variable;
        while (std::getline(environ, variable, '\0')) {
            if (variable == mark) {
                found = pid;
            }
        }
    }
    if (proc != nullptr) {
        ::closedir(proc);
    }
    return found;
}

// A figure of /proc/PID/status in MB.
long processMb(long pid, const char* key) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string word;
    while (status >> word) {
        if (word == key) {
            long kb = 0;
            status >> kb;
            return kb / 1024;
        }
    }
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    // The hand-off at the end starts this executable again as the
    // background copy.
    if (const int served = kalupa::RunClipboardServerIfAsked(argc, argv); served >= 0) {
        return served;
    }
    QApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    constexpr int kColumns = 10;
    kalupa::MessageBox::setRecorder(
        [](const QString& text) { std::printf("message: %s\n", qPrintable(text)); });

    QString table;
    table.reserve(static_cast<qsizetype>(rows) * 72);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            table += QStringLiteral("Buňka %1/%2").arg(r).arg(c);
            table += c + 1 < kColumns ? QLatin1Char('\t') : QLatin1Char('\n');
        }
    }
    std::printf("table: %d rows x %d columns, %lld characters\n", rows, kColumns,
                static_cast<long long>(table.size()));
    QApplication::clipboard()->setText(table);

    QTemporaryDir dir;
    std::unique_ptr<MainWindow> owned;
    timed("window made and shown", [&] {
        owned = std::make_unique<MainWindow>(dir.path() + QStringLiteral("/"),
                                             QStringList{QStringLiteral("-n")});
        owned->resize(1000, 700);
        owned->show();
    });
    MainWindow& window = *owned;

    timed("paste (Vlozit)", [&] { window.paste(); });
    timed("Konverze do bunek", [&] { window.convertToCells(); });
    auto* cells = window.findChild<QTableView*>(QStringLiteral("sgBunky"));
    timed("scroll cells, 200 pages", [&] { scroll(cells, 200); });
    timed("Konverze do TABLE", [&] { window.convertToTable(); });
    std::printf("markup: %zu bytes\n", window.outputBytes().size());
    auto* output = window.findChild<kalupa::LinesView*>(QStringLiteral("memoVystup"));
    std::printf("markup lines: %lld\n", static_cast<long long>(output->lineCount()));
    timed("scroll output, 200 pages", [&] { scroll(output, 200); });
    timed("Kopirovat", [&] { window.copyMarkup(); });
    timed("Kopirovat again (its memory reused)", [&] { window.copyMarkup(); });
    timed("Kopirovat jako tabulku (text and text/html)", [&] { window.copyAsTable(); });
    std::printf(
        "text/html: %lld bytes\n",
        static_cast<long long>(
            QApplication::clipboard()->mimeData()->data(QStringLiteral("text/html")).size()));
    timed("Kopirovat jako tabulku again", [&] { window.copyAsTable(); });
    timed("Konverze do bunek again", [&] { window.convertToCells(); });
    // The history: the conversions and the paste undone and done again.
    timed("Zpet (Konverze do bunek)", [&] { window.undo(); });
    timed("Zpet (Konverze do bunek)", [&] { window.undo(); });
    timed("Zpet (Vlozit)", [&] { window.undo(); });
    timed("Znovu (Vlozit)", [&] { window.redo(); });
    timed("Znovu (Konverze do bunek) twice", [&] {
        window.redo();
        window.redo();
    });

    // The same table as the clipboard offers it from a browser: its markup
    // (Kalupa's own) beside the text. Pasted and cut into the same cells.
    {
        auto* mime = new QMimeData;
        mime->setText(table);
        mime->setData(QStringLiteral("text/html"), kalupa::toUtf8Bytes(window.outputBytes()));
        std::printf("HTML: %lld bytes\n",
                    static_cast<long long>(mime->data(QStringLiteral("text/html")).size()));
        QApplication::clipboard()->setMimeData(mime);
    }
    timed("paste HTML (Vlozit)", [&] { window.paste(); });
    timed("Konverze do bunek (HTML)", [&] { window.convertToCells(); });
    QApplication::clipboard()->setText(table);
    timed("Prevratit sikmo", [&] { window.transpose(); });

    // The same rows with characters beyond Windows-1250 in every row ("→",
    // "½" is one, "Ж", an emoji): pasted, opened from a UTF-8 file, saved.
    QString wide;
    wide.reserve(static_cast<qsizetype>(rows) * 80);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            wide += QStringLiteral("Buňka %1/%2").arg(r).arg(c);
            if (c % 4 == 0) {
                wide += c == 0   ? QStringLiteral(" →")
                        : c == 4 ? QStringLiteral(" Ж")
                                 : QString::fromUtf8(" \xF0\x9F\x98\x80");
            }
            wide += c + 1 < kColumns ? QLatin1Char('\t') : QLatin1Char('\n');
        }
    }
    QApplication::clipboard()->setText(wide);
    timed("paste, characters beyond cp1250", [&] { window.paste(); });
    const QString wideFile = dir.path() + QStringLiteral("/wide.txt");
    {
        QFile file(wideFile);
        if (!file.open(QIODevice::WriteOnly) || file.write(wide.toUtf8()) < 0) {
            std::printf("cannot write %s\n", qPrintable(wideFile));
            return 1;
        }
    }
    kalupa::FileDialog::setNextFileName(wideFile);
    timed("open (UTF-8 file)", [&] { window.openTextFile(); });
    window.convertToCells();
    window.convertToTable();
    std::printf("markup: %zu bytes\n", window.outputBytes().size());
    kalupa::FileDialog::setNextFileName(dir.path() + QStringLiteral("/wide.html"));
    timed("save (Windows-1250)", [&] { window.saveMarkupAs(); });
    window.document().setChoice(kalupa::Setting(kalupa::SettingKey::fileEncoding), 1);
    kalupa::FileDialog::setNextFileName(dir.path() + QStringLiteral("/wide-utf8.html"));
    timed("save (UTF-8)", [&] { window.saveMarkupAs(); });
    // The view shows the references as the characters a UTF-8 file holds.
    output->verticalScrollBar()->setValue(0);
    timed("scroll output, 200 pages, UTF-8", [&] { scroll(output, 200); });
    window.document().setChoice(kalupa::Setting(kalupa::SettingKey::fileEncoding), 0);
    output->verticalScrollBar()->setValue(0);
    timed("scroll output, 200 pages, cp1250", [&] { scroll(output, 200); });

    // Markup on one line of 100 MB, a reference in every cell: scrolled
    // across at its end, as bytes and as a UTF-8 file shows it (the first
    // pages there find the line's places once).
    {
        std::string oneLine;
        oneLine.reserve(std::size_t{100} << 20);
        while (oneLine.size() < (std::size_t{100} << 20)) {
            oneLine += "<td>Bu\xF2ka &#8594;</td>\t";
        }
        kalupa::LinesView* view = output;
        for (const bool utf8 : {false, true}) {
            view->setBytes(oneLine);
            view->showAsUtf8File(utf8);
            view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->maximum() / 4);
            timed(utf8 ? "one 100 MB line across, UTF-8" : "one 100 MB line across, cp1250",
                  [&] { scroll(view, 200, Qt::Horizontal); });
            timed(utf8 ? "again, UTF-8" : "again, cp1250",
                  [&] { scroll(view, 200, Qt::Horizontal); });
        }
    }

    // One line of a million characters: 100,000 cells in one row.
    QString line;
    for (int c = 0; c < 100000; ++c) {
        line += QStringLiteral("cell%1\t").arg(c % 1000, 3, 10, QLatin1Char('0'));
    }
    QApplication::clipboard()->setText(line);
    timed("paste one line of 800,000 chars", [&] { window.paste(); });
    timed("Konverze do bunek, one row", [&] { window.convertToCells(); });
    timed("Konverze do TABLE, one row", [&] { window.convertToTable(); });

    // The do-all pipeline on the large table, then closing the window.
    QApplication::clipboard()->setText(table);
    table.clear();
    table.squeeze();
    timed("Proved vse (F12)", [&] { window.runAllSteps(); });
    const std::size_t markup = kalupa::cp1250::utf8Size(window.outputBytes());
    timed("closing the window, handing over", [&] {
        window.close();
        owned.reset();
        const std::string error = kalupa::HandOffClipboardIfOwned();
        if (!error.empty()) {
            std::printf("hand-off: %s\n", error.c_str());
        }
    });
    if (const long server = serverProcess(); server != 0) {
        std::printf("background copy %ld: %ld MB resident before a paste\n", server,
                    processMb(server, "VmRSS:"));
        QElapsedTimer timer;
        timer.start();
        const int pasted = std::system("xclip -selection clipboard -o > /dev/null");
        std::printf("paste from the background copy: %.1f ms (exit %d)\n",
                    static_cast<double>(timer.nsecsElapsed()) / 1e6, pasted);
        const long peak = processMb(server, "VmHWM:");
        std::printf("background copy: peak %ld MB for %.1f MB of markup (UTF-8): %.2f times\n",
                    peak, static_cast<double>(markup) / 1048576.0,
                    static_cast<double>(peak) * 1048576.0 / static_cast<double>(markup));
    }
    return 0;
}
