// The window's four steps on a large table as a user takes them: "Vložit"
// (F5), "Konverze do buněk" (F6), "Konverze do TABLE" (F7) and "Kopírovat"
// (F8), then one cell edited and F7 again. The table is bench/table_gen.h's
// (ROWS x 10, about 68.5 MB at a million rows) on the clipboard as text.
// Prints one line a step, "step NAME MS", with the resident size after it,
// then the input's and the markup's sizes and the window's memory: its
// resident size before the first step and its peak up to F8, in MB, and
// that peak without the clipboard's copy of the table against input plus
// markup. Runs on the offscreen
// platform; bench/window_steps.sh runs it several times for medians.
//
//   QT_QPA_PLATFORM=offscreen window_steps [ROWS]
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "app/lines_view.h"
#include "app/main_window.h"
#include "app/message_box.h"
#include "process_memory.h"
#include "qt_text/qt_text.h"
#include "table_gen.h"

namespace {

// Resets the peak to the resident size now, so that what the clipboard's
// copy of the table cost before the window counts apart.
void resetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

void timed(const char* name, const std::function<void()>& step) {
    QElapsedTimer timer;
    timer.start();
    step();
    // What the step left for the event loop (repaints) is part of it.
    QApplication::processEvents();
    std::printf("step %s %.1f\n", name, static_cast<double>(timer.nsecsElapsed()) / 1e6);
    std::printf("resident-after-%s %.1f MB\n", name, kalupa::bench::StatusMb("VmRSS:"));
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const std::size_t rows = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1000000;
    kalupa::MessageBox::setRecorder(
        [](const QString& text) { std::printf("message: %s\n", qPrintable(text)); });

    std::size_t inputBytes = 0;
    // The clipboard's copy of the table is this process's on the offscreen
    // platform, another program's on a desktop: its memory is counted apart.
    const double bare = kalupa::bench::StatusMb("VmRSS:");
    double clipboardCopy = 0;
    {
        const std::string table = kalupa::bench::GenerateTable(rows, 10);
        inputBytes = table.size();
        const double withTable = kalupa::bench::StatusMb("VmRSS:");
        QApplication::clipboard()->setText(kalupa::toQString(table));
        clipboardCopy = kalupa::bench::StatusMb("VmRSS:") - withTable;
    }
    QTemporaryDir dir;
    auto window = std::make_unique<MainWindow>(dir.path() + QStringLiteral("/"),
                                               QStringList{QStringLiteral("-n")});
    window->resize(1000, 700);
    window->show();
    QApplication::processEvents();
    resetPeak();
    const double before = kalupa::bench::StatusMb("VmRSS:");

    timed("F5", [&] { window->paste(); });
    timed("F6", [&] { window->convertToCells(); });
    timed("F7", [&] { window->convertToTable(); });
    timed("F8", [&] { window->copyMarkup(); });
    const double peak = kalupa::bench::StatusMb("VmHWM:");
    const std::size_t markupBytes = window->outputBytes().size();

    // One cell edited in the grid, as a user types it, and the markup again.
    auto* grid = window->findChild<QTableView*>(QStringLiteral("sgBunky"));
    QAbstractItemModel* model = grid->model();
    const QModelIndex cell = model->index(static_cast<int>(rows / 2), 3);
    timed("edit", [&] { model->setData(cell, QStringLiteral("upraveno"), Qt::EditRole); });
    timed("F7-after-edit", [&] { window->convertToTable(); });
    // With KALUPA_BENCH_SHOT=FILE.png, the window as it shows the edited
    // cell's markup, to look at.
    if (const char* shot = std::getenv("KALUPA_BENCH_SHOT")) {
        auto* output = window->findChild<kalupa::LinesView*>(QStringLiteral("memoVystup"));
        const std::size_t at = window->outputBytes().find("upraveno");
        if (at != std::string::npos) {
            output->verticalScrollBar()->setValue(static_cast<int>(output->lineOf(at)) - 5);
        }
        QApplication::processEvents();
        window->grab().save(QString::fromLocal8Bit(shot));
    }

    std::printf("input %.1f MB\nmarkup %.1f MB\nresident-before %.1f MB\npeak %.1f MB\n",
                static_cast<double>(inputBytes) / 1048576.0,
                static_cast<double>(markupBytes) / 1048576.0, before, peak);
    // The window's own peak: all but the clipboard's copy of the table,
    // which lives until F8 replaces it.
    const double windowPeak = peak - clipboardCopy;
    std::printf("clipboard-copy %.1f MB\nwindow-peak %.1f MB\n", clipboardCopy, windowPeak);
    std::printf("window-peak-ratio %.2f x (input + markup)\n",
                windowPeak * 1048576.0 / static_cast<double>(inputBytes + markupBytes));
    std::printf("bare-start %.1f MB\n", bare);
    return 0;
}
