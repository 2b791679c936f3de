// The main window's "Konverze do TABLE": the generator's run over the cells,
// or the block renderer's over the text they were cut from, into the output.
#include <string>

#include "app/busy_cursor.h"
#include "app/lines_view.h"
#include "app/main_window.h"
#include "app/message_box.h"
#include "app/worker_threads.h"
#include "cli/streaming_convert.h"
#include "html/block_markup.h"
#include "html/generator.h"
#include "html/generator_input.h"
#include "html/markdown_table.h"
#include "platform/huge_pages.h"
#include "qt_text/qt_text.h"

using namespace kalupa;

namespace {

// Takes the generator's pieces into one text.
class AppendingSink : public OutputSink {
public:
    explicit AppendingSink(std::string& text) : text_(text) {}
    void write(std::string_view bytes) override { text_.append(bytes); }

private:
    std::string& text_;
};

}  // namespace

bool MainWindow::renderInBlocks(const GeneratorInput& input) {
    const CellTable& cells = document_.cells();
    const CellTable::CutText& cut = cells.cutText();
    const Settings& settings = document_.settings();
    // The converter's rule for rendering from the text, and nothing the
    // generator would write back: an empty header count, or an empty
    // valignMaxLength that the vertical alignment reads.
    const bool readsValignLength =
        settings.valignTop && (settings.valignWithoutBreak || settings.valignShort);
    if (!cut.text || !BlockMarkup::BlocksStandAlone(settings) || !StreamingAllowed(document_) ||
        document_.headerRowsText().empty() ||
        (settings.valignMaxLength.empty() && readsValignLength) ||
        static_cast<std::size_t>(cells.grid.rowCount() - 1) != cut.lines ||
        static_cast<std::size_t>(cells.grid.columnCount() - 1) != cut.fields) {
        return false;
    }
    const std::optional<std::vector<int>> changedSinceCut =
        cells.grid.rowsChangedSince(cut.changeId);
    if (!changedSinceCut) {
        return false;
    }
    const BlockMarkupInput in{input, *cut.text, *changedSinceCut};
    if (!blockMarkup_) {
        blockMarkup_ = std::make_unique<BlockMarkup>();
    }
    // The markup the output shows, of the same table but for some cells.
    // Emplaced from a value: clang takes a nested struct with member
    // initialisers, held in an optional member, for one with no default
    // constructor.
    BlockRendered& last =
        blockRendered_ ? *blockRendered_ : blockRendered_.emplace(BlockRendered{});
    // The column table's cells and counts (cells outlive counts).
    const CellGrid& columnTable = document_.columns().grid;
    const std::pair<int, int> columnsCounts{columnTable.rowCount(), columnTable.columnCount()};
    const bool sameTable =
        last.markup && last.markup == form_.output->sharedBytes() && last.cutText == cut.text &&
        last.columnsChange == document_.columns().grid.changeId() &&
        last.columnsCounts == columnsCounts && last.settings == settings &&
        last.alignment == cells.columnAlignment && last.headerRows == document_.headerRowsText() &&
        last.groupSize == document_.groupSizeText();
    if (sameTable) {
        const std::optional<std::vector<int>> rows = cells.grid.rowsChangedSince(last.cellsChange);
        if (rows && blockMarkup_->renderAgain(in, *rows, *last.markup)) {
            last.cellsChange = cells.grid.changeId();
            form_.output->bytesChanged();
            return true;
        }
    }
    auto markup = std::make_shared<std::string>();
    // Room for the largest markup: pages never written cost nothing, the
    // markup is never moved while it grows, and it fills huge pages, a fault
    // for each 2 MB rather than each 4 KB.
    ReserveHuge(*markup, static_cast<std::size_t>(OutputSizeBound(input)));
    if (!blockMarkup_->render(in, WindowWorkerThreads(), *markup)) {
        blockRendered_.reset();
        return false;
    }
    last = BlockRendered{markup,
                         cells.grid.changeId(),
                         document_.columns().grid.changeId(),
                         columnsCounts,
                         settings,
                         cells.columnAlignment,
                         document_.headerRowsText(),
                         document_.groupSizeText(),
                         cut.text};
    form_.output->setBytes(std::move(markup));
    return true;
}

bool MainWindow::runGenerator() {
    if (document_.settings().markdownOutput) {
        if (MarkdownCanHold(document_)) {
            blockRendered_.reset();
            form_.output->setBytes(MarkdownTable(document_));
            showPage(form_.outputPage);
            return true;
        }
        MessageBox::show(
            this, QString::fromUtf8("Markdown neumí sloučené buňky: tabulka se zapíše jako HTML."));
    }
    std::string output;
    GeneratorResult result;
    bool inBlocks = false;
    // A table too large for its markup stops here, before any work. A table
    // cut from a text is rendered from it in blocks, as the converter does;
    // another large one in blocks of rows of its grid on several threads,
    // joined in order into memory reserved for its largest markup.
    const bool done = guarded([&] {
        const GeneratorInput input = MakeGeneratorInput(document_);
        try {
            inBlocks = renderInBlocks(input);
        } catch (...) {
            blockRendered_.reset();
            throw;
        }
        if (inBlocks) {
            return;
        }
        blockRendered_.reset();
        std::string markup;
        ReserveHuge(markup, static_cast<std::size_t>(OutputSizeBound(input)));
        AppendingSink sink(markup);
        result = GenerateTable(input, output, &sink, WindowWorkerThreads());
        if (result.outputReplaced) {
            markup += output;
            output = std::move(markup);
        }
    });
    if (!done) {
        return false;
    }
    if (inBlocks) {
        showPage(form_.outputPage);
        return true;
    }
    bool ok = true;
    if (result.headerRowsWrittenBack) {
        // Through the setter, so the row labels follow.
        ok = guarded([this] { document_.setText(Setting(SettingKey::headerRows), "1"); });
    }
    if (result.valignMaxLengthWrittenBack) {
        document_.setText(Setting(SettingKey::valignMaxLength), "1");
    }
    if (result.outputReplaced) {
        form_.output->setBytes(std::move(output));
    }
    if (result.error) {
        MessageBox::show(this, toQString(*result.error));
        return false;
    }
    if (ok) {
        showPage(form_.outputPage);
    }
    return ok;
}

void MainWindow::convertToTable() {
    const BusyCursor busy;
    guarded([this] { runGenerator(); });
}

bool MainWindow::runPipeline() {
    return guarded([this] { pasteInput(); }) && guarded([this] { convertInputToCells(); }) &&
           runGenerator() && guarded([this] { putMarkupOnClipboard(state_.richCopy); });
}

void MainWindow::runAllSteps() {
    const BusyCursor busy;
    // The paste and the conversion are one step.
    runStep("Provést vše", [this] { runPipeline(); });
}
