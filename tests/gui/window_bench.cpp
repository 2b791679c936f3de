// The window's speed with a large table: 100,000 rows of 10 columns pasted,
// converted to cells and to markup, copied, and both views scrolled; the
// table's markup pasted as the clipboard's HTML; the same
// rows with characters beyond Windows-1250 pasted, opened and saved. Run by
// hand (QT_QPA_PLATFORM=offscreen window_bench [rows]); prints milliseconds.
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

#include "app/file_dialog.h"
#include "app/lines_view.h"
#include "app/main_window.h"
#include "app/message_box.h"
#include "qt_text/qt_text.h"

namespace {

// A figure of /proc/self/status in MB: VmRSS now, VmHWM the peak so far.
long statusMb(const char* key) {
    std::ifstream status("/proc/self/status");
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

double timed(const char* what, const std::function<void()>& step) {
    QElapsedTimer timer;
    timer.start();
    step();
    QApplication::processEvents();
    const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    std::printf("%-34s %9.1f ms  %6ld MB resident, peak %6ld MB\n", what, ms, statusMb("VmRSS:"),
                statusMb("VmHWM:"));
    return ms;
}

// Scrolls a view a page at a time, repainting each step.
void scroll(QAbstractScrollArea* area, int steps) {
    QScrollBar* bar = area->verticalScrollBar();
    for (int i = 0; i < steps; ++i) {
        bar->setValue(bar->value() + bar->pageStep());
        area->viewport()->repaint();
    }
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    constexpr int kColumns = 10;
    kalupa::MessageBox::setRecorder(
        [](const QString& text) { std::printf("message: %s\n", qPrintable(text)); });

    QString table;
    table.reserve(rows * 72);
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
    auto owned = std::make_unique<MainWindow>(dir.path() + QStringLiteral("/"),
                                              QStringList{QStringLiteral("-n")});
    MainWindow& window = *owned;
    window.resize(1000, 700);
    window.show();
    QApplication::processEvents();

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
    timed("Konverze do bunek again", [&] { window.convertToCells(); });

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
    wide.reserve(rows * 80);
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
    window.document().setChoice(kalupa::Setting("fileEncoding"), 1);
    kalupa::FileDialog::setNextFileName(dir.path() + QStringLiteral("/wide-utf8.html"));
    timed("save (UTF-8)", [&] { window.saveMarkupAs(); });
    window.document().setChoice(kalupa::Setting("fileEncoding"), 0);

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
    timed("closing the window", [&] {
        window.close();
        owned.reset();
    });
    return 0;
}
