// The editable record with 10,000 bump pairs: a paste of 10,000 pairs (the
// text read and the pairs inserted as one step), its undo, and the deletion of
// every other pair; the record's bytes for an insertion.
#include "core/magic/EditableMagicRecord.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

constexpr std::size_t kBumpPairs = 10000;

std::vector<MagicBumpPair> ManyPairs() {
    std::vector<MagicBumpPair> pairs;
    pairs.reserve(kBumpPairs);
    for (std::size_t i = 0; i < kBumpPairs; ++i)
        pairs.push_back(
            {static_cast<std::uint16_t>(i * 7 % 65535), static_cast<std::uint16_t>(i * 13 % 4096)});
    return pairs;
}

MagicRecordValues BigRecord() {
    MagicRecordValues record;
    record.bumps = ManyPairs();
    return record;
}

// The text pasted, parsed, and its pairs inserted in the middle of the table;
// then undone, so that every round starts from the same table.
void BM_PasteTenThousandPairs(benchmark::State& state) {
    const std::string text = FormatBumpPairs(ManyPairs());
    EditableMagicRecord record(BigRecord());
    for (auto _ : state) {
        Refusable<std::vector<MagicBumpPair>> pairs = ParseBumpPairs(text);
        if (!pairs || record.InsertBumps(kBumpPairs / 2, *pairs))
            state.SkipWithError("the paste was refused");
        state.PauseTiming();
        record.Undo();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PasteTenThousandPairs)->Unit(benchmark::kMicrosecond);

void BM_UndoRedoPaste(benchmark::State& state) {
    EditableMagicRecord record(BigRecord());
    const std::vector<MagicBumpPair> pairs = ManyPairs();
    if (record.InsertBumps(kBumpPairs / 2, pairs))
        state.SkipWithError("the paste was refused");
    for (auto _ : state) {
        benchmark::DoNotOptimize(record.Undo());
        benchmark::DoNotOptimize(record.Redo());
    }
}
BENCHMARK(BM_UndoRedoPaste)->Unit(benchmark::kMicrosecond);

void BM_RemoveEveryOtherPair(benchmark::State& state) {
    EditableMagicRecord record(BigRecord());
    std::vector<std::size_t> every;
    for (std::size_t i = 0; i < kBumpPairs; i += 2)
        every.push_back(i);
    for (auto _ : state) {
        record.RemoveBumps(every);
        state.PauseTiming();
        record.Undo();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RemoveEveryOtherPair)->Unit(benchmark::kMicrosecond);

void BM_RecordBytesTenThousandPairs(benchmark::State& state) {
    const EditableMagicRecord record(BigRecord());
    for (auto _ : state)
        benchmark::DoNotOptimize(record.RecordBytes());
}
BENCHMARK(BM_RecordBytesTenThousandPairs)->Unit(benchmark::kMicrosecond);

} // namespace
