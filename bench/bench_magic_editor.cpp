// The magic data editor with its real widgets, on Qt's offscreen platform:
// opening a record and painting the window with its tables filled, and a
// paste of 10,000 bump pairs. Each beside its reference in the same run: a
// plain QTableWidget of the same 139 rows of texts, filled and painted; and
// the paste's own work in the core (parsing the lines and inserting the pairs
// into an editable record), without a window.
#include "core/magic/EditableMagicRecord.h"
#include "core/magic/MagicLayout.h"
#include "core/magic/MagicRecordValues.h"
#include "ui/KestrumMagicEditor.h"
#include "ui/MagicValuesModel.h"

#include <QApplication>
#include <QClipboard>
#include <QTableView>
#include <QTableWidget>

#include <benchmark/benchmark.h>

#include <string>

namespace {

constexpr int kPastedPairs = 10000;

MagicRecordValues RecordWithPairs(std::size_t pairs) {
    MagicRecordValues record;
    for (std::size_t i = 0; i < record.values.size(); ++i)
        record.values[i] = static_cast<std::int32_t>(i % 90);
    for (std::size_t i = 0; i < pairs; ++i)
        record.bumps.push_back(
            {static_cast<std::uint16_t>(i * 7 % 65535), static_cast<std::uint16_t>(i * 13 % 4096)});
    return record;
}

const std::string& PastedText() {
    static const std::string text = [] {
        std::string t;
        for (int i = 0; i < kPastedPairs; ++i)
            t += std::to_string(i * 7 % 65535) + "," + std::to_string(i * 13 % 4096) + "\r\n";
        return t;
    }();
    return text;
}

// The reference of the opening: the same 139 rows of six texts in a plain table, filled and
// painted.
void BM_PlainTableFillAndPaint(benchmark::State& state) {
    QTableWidget table(static_cast<int>(kMagicValueLines), 6);
    table.resize(980, 620);
    table.show();
    for (auto _ : state) {
        table.clearContents();
        for (int row = 0; row < table.rowCount(); ++row)
            for (int column = 0; column < 6; ++column)
                table.setItem(row, column, new QTableWidgetItem(QString::number(row * 6 + column)));
        benchmark::DoNotOptimize(table.grab());
    }
}
BENCHMARK(BM_PlainTableFillAndPaint)->Unit(benchmark::kMillisecond)->UseRealTime();

// Opening a record with state.range(0) bump pairs: the models made, the tables filled, the
// whole window painted.
void BM_MagicEditorOpen(benchmark::State& state) {
    const MagicRecordValues record = RecordWithPairs(static_cast<std::size_t>(state.range(0)));
    TFEditMagic editor;
    editor.show();
    for (auto _ : state) {
        editor.Open({record, "bench", {}, false});
        benchmark::DoNotOptimize(editor.grab());
    }
}
BENCHMARK(BM_MagicEditorOpen)->Arg(3)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The reference of the paste: the pairs parsed and inserted into an editable record, no window.
void BM_CorePaste10kPairs(benchmark::State& state) {
    const std::string& text = PastedText();
    for (auto _ : state) {
        state.PauseTiming();
        EditableMagicRecord record(RecordWithPairs(3));
        state.ResumeTiming();
        const Refusable<std::vector<MagicBumpPair>> pairs = ParseBumpPairs(text);
        benchmark::DoNotOptimize(record.InsertBumps(1, *pairs));
    }
}
BENCHMARK(BM_CorePaste10kPairs)->Unit(benchmark::kMillisecond)->UseRealTime();

// A paste of 10,000 pairs into the window's bump table, from the clipboard to the table
// painted with the pasted rows selected.
void BM_MagicEditorPaste10kPairs(benchmark::State& state) {
    QApplication::clipboard()->setText(QString::fromStdString(PastedText()));
    TFEditMagic editor;
    editor.show();
    for (auto _ : state) {
        state.PauseTiming();
        editor.Open({RecordWithPairs(3), "bench", {}, false});
        editor.TVBumps->setCurrentIndex(editor.TVBumps->model()->index(1, 0));
        QApplication::processEvents();
        state.ResumeTiming();
        editor.PasteClick();
        benchmark::DoNotOptimize(editor.TVBumps->grab());
        if (editor.Record().Bumps().size() != 3 + kPastedPairs)
            state.SkipWithError("the paste did not insert the pairs");
    }
}
BENCHMARK(BM_MagicEditorPaste10kPairs)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
