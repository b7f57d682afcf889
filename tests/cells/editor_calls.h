// Calls of one value editor on the cell bench, as the cell engine makes them: a key in a grid,
// a typed text (mode 1), a pick (mode 2) or a display without a grid; and what the call left
// behind.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "tests/support/cellbench.h"

struct EditorOutcome {
    // The engine sets the out flag to 0 before it calls an editor.
    static constexpr int kUntouched = 0;
    int result = 0;
    int out = kUntouched;
    std::string text;
    int sel_start = 0;
    int sel_length = 0;
};

using EditorFn = std::function<int(cmcCellCapsule&, int*)>;

class EditorCalls {
public:
    EditorCalls(CellBench& bench, const cmcCellObj& cell) : bench_(bench), cell_(&cell) {}

    void SetCell(const cmcCellObj& cell) { cell_ = &cell; }

    EditorOutcome Key(const EditorFn& editor, int key) {
        auto capsule = bench_.MakeCapsule(*cell_, true);
        capsule->Key = key;
        return Run(*capsule, editor);
    }
    EditorOutcome Typed(const EditorFn& editor, const std::string& text) {
        auto capsule = bench_.MakeCapsule(*cell_, true);
        capsule->Mode = kModeTyped;
        capsule->InputText = text;
        return Run(*capsule, editor);
    }
    // A display call: no grid, no key.
    EditorOutcome Show(const EditorFn& editor) {
        auto capsule = bench_.MakeCapsule(*cell_, false);
        return Run(*capsule, editor);
    }
    // A chooser's pick of `picked` (mode 2 unless told otherwise), with a key when given.
    EditorOutcome Pick(const EditorFn& editor, const cmcCellObj& picked, int mode = kModePick, int key = 0) {
        auto answer = bench_.MakeCapsule(picked, true);
        auto capsule = bench_.MakeCapsule(*cell_, true);
        capsule->Mode = mode;
        capsule->Key = key;
        capsule->Answer = answer.get();
        return Run(*capsule, editor);
    }

private:
    static EditorOutcome Run(cmcCellCapsule& capsule, const EditorFn& editor) {
        EditorOutcome o;
        o.result = editor(capsule, &o.out);
        o.text = capsule.Text;
        o.sel_start = capsule.SelStart;
        o.sel_length = capsule.SelLength;
        return o;
    }

    CellBench& bench_;
    const cmcCellObj* cell_;
};
