// Moves between cells of a bank sheet in the main window with the memo pane on and a notes
// store just under the size limit (64 MiB less 40 bytes, UTF-16LE, sections of 1000
// characters): each Right or Left key stores the shown note and loads the next cell's, as the
// sheet's focus hook asks. Nothing is typed; both cells have notes, stored last in the file.
// Budget: 50 ms a move.
// Google Benchmark; run by hand (build/tests/bench_memomoves).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTreeWidgetItem>
#include <cstdio>
#include <fstream>
#include <string>

#include "cells/cellvocab.h"
#include "mainwin/iuiTree.h"
#include "sheets/cuiGrid.h"
#include "sheets/cuiSheet.h"
#include "tests/support/benchmain.h"
#include "tests/mainwin/mainrig.h"
#include "tools/memostore.h"

namespace {

constexpr size_t kStoreSize = kMaxMemoFileSize - 40;
constexpr size_t kSectionChars = 1000;

void PutUtf16(std::string& bytes, const std::string& ascii) {
    for (char c : ascii) {
        bytes += c;
        bytes += '\0';
    }
}

// Sections "[CL_Fill_n]" with one note each, every section 1000 characters with its line ends,
// then the notes of the two cells; the last note fills the file to its size.
std::string BigStore(const std::string& first, const std::string& second) {
    std::string bytes = "\xFF\xFE";
    bytes.reserve(kStoreSize);
    const std::string tail_a = "[" + first + "]\r\nText=\"note of the first cell\"\r\n[" + second + "]\r\nText=\"";
    const std::string tail_b = "\"\r\n";
    const size_t tail_room = 2 * (tail_a.size() + tail_b.size() + kSectionChars);
    for (int n = 0; bytes.size() + 2 * kSectionChars + tail_room <= kStoreSize; ++n) {
        const std::string head = "[CL_Fill_" + std::to_string(n) + "]\r\nText=\"";
        PutUtf16(bytes, head + std::string(kSectionChars - head.size() - 3, 'n') + "\"\r\n");
    }
    PutUtf16(bytes, tail_a);
    PutUtf16(bytes, std::string((kStoreSize - bytes.size()) / 2 - tail_b.size(), 's'));
    PutUtf16(bytes, tail_b);
    return bytes;
}

void PressKey(QWidget* widget, Qt::Key key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

void BM_MemoMoveNearTheLimit(benchmark::State& state) {
    MainRig rig({}, {}, [](indEnviron& env) { env.MemoPaneOn = 1; });
    rig.MakeForm();
    rig.Show();
    QTreeWidgetItem* node = rig.Main().Tree->FindNodeByName("[St_Bank]GI_Sheet_BankOp,Bank 0");
    if (!node) return state.SkipWithError("no bank sheet");
    rig.Select(node);
    rig.Deliver();
    cuiSheet* sheet = rig.Main().CurrentSheet.get();
    if (!sheet || !rig.Settings().View.MemoPane) return state.SkipWithError("no sheet or no memo pane");
    cuiGrid* grid = sheet->Grid();
    const int row = grid->FixedRows();
    const int col = grid->FixedCols();
    const std::string first = cells::GetCellIdName(sheet->GetCellAt(col, row).CellId);
    const std::string second = cells::GetCellIdName(sheet->GetCellAt(col + 1, row).CellId);
    const std::string path = rig.dir.path().toStdString() + "/big.mem";
    std::ofstream(path, std::ios::binary | std::ios::trunc) << BigStore(first, second);
    rig.Settings().View.MemoFilePath = path;
    sheet->PlaceCursor(col, row);
    grid->setFocus();
    PressKey(grid, Qt::Key_Right);  // the first read of the store
    PressKey(grid, Qt::Key_Left);
    bool right = true;
    for (auto _ : state) {
        PressKey(grid, right ? Qt::Key_Right : Qt::Key_Left);
        right = !right;
    }
    const bool moved = grid->Col() == (right ? col : col + 1);
    const auto* pane = qobject_cast<QPlainTextEdit*>(rig.Settings().View.MemoPane.data());
    const QString shown = pane ? pane->toPlainText() : QString();
    std::printf("cells %s and %s, store %zu bytes, the pane shows %d characters%s\n", first.c_str(), second.c_str(),
                kStoreSize, static_cast<int>(shown.size()), moved ? "" : " (the cursor did not move)");
    if (!moved) state.SkipWithError("the cursor did not move");
    state.SetLabel("budget 50 ms");
}
BENCHMARK(BM_MemoMoveNearTheLimit)->Iterations(8)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return RunQtBenchmarks(argc, argv);
}
