/*
 * Undoing restores a kept tree by file operations inside the results folder, while the hooks
 * supply what needs a window. The user's answer comes first, then the views close, then the
 * present tree is set aside and the kept one renamed over it. Only after that is the result copied
 * out and handed on through the hooks. The identity swap shares the same copy routine but asks
 * nothing.
 */
#include "app/results/core/dendrogram_undo.h"

#include <fstream>
#include <iterator>
#include <system_error>

#include "app/results/core/choosers.h"
#include "app/results/core/dendrogram_bookkeeping.h"
#include "platform/prompter.h"
#include "platform/replace_file.h"

namespace trov::app {

namespace fs = std::filesystem;

namespace {

bool Exists(const fs::path& p) {
    std::error_code ec;
    return fs::exists(p, ec);
}

}  // namespace

void AskUndoQuestions(DendrogramUndoHooks& hooks, const DendrogramUndoTexts& texts) {
    // The question is captured by value because texts may be the default argument, a temporary
    // that is gone before the hook runs.
    hooks.confirmOriginal = [question = texts.confirmOriginal] {
        return MsgBox(question, MsgStyle::OKCancel) == MsgAnswer::OK;
    };
    hooks.chooseVersion = [] {
        frmZTrevertDendro dialog;
        dialog.Show();
        if (dialog.doneCancel) return RevertChoice::Cancel;
        return dialog.result ? RevertChoice::Original : RevertChoice::Modified;
    };
}

bool ReplaceByCopy(const fs::path& source, const fs::path& target) {
    std::ifstream in(source, std::ios::binary);
    if (!in) return false;
    // The source is read to its end before the target is touched, so a read error leaves the
    // target as it was.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return false;
    return ReplaceFileContent(target, bytes) == 0;
}

DendrogramUndoEnd UndoDendrogramChanges(const fs::path& folder, const DendrogramUndoHooks& hooks,
                                        const DendrogramUndoTexts& texts) {
    const fs::path dendrogram = folder / "dendrogram.dat";
    const fs::path original = folder / "dendrogram_original.dat";
    const fs::path modified = folder / "dendrogram_modified.dat";
    const fs::path disused = folder / "dendrogram_disused.dat";
    const fs::path log = folder / texts.logFile;
    const bool o = Exists(original), m = Exists(modified);
    auto fail = [&] {
        MsgBox(texts.failed);
        return DendrogramUndoEnd::Failed;
    };
    // This stays the answer when no original is kept, even if a modified version exists.
    DendrogramUndoEnd end = DendrogramUndoEnd::NothingKept;
    if (o) {
        fs::path from = original;
        std::string line = texts.revertedOriginal;
        if (!m) {
            if (!hooks.confirmOriginal || !hooks.confirmOriginal()) return DendrogramUndoEnd::Cancelled;
        } else {
            const RevertChoice choice = hooks.chooseVersion ? hooks.chooseVersion() : RevertChoice::Cancel;
            if (choice == RevertChoice::Cancel) return DendrogramUndoEnd::Cancelled;
            if (choice == RevertChoice::Modified) {
                from = modified;
                line = texts.revertedPrevious;
            }
        }
        // A view's edit saved while closing would otherwise undo the undo.
        if (hooks.closeViews) hooks.closeViews();
        // The present tree is copied, not moved, so "dendrogram.dat" is still in place should the
        // rename fail.
        if (!Exists(dendrogram) || !ReplaceByCopy(dendrogram, disused)) return fail();
        std::error_code ec;
        // The rename uses up the kept file. After a return to the modified version the original
        // remains, so the next undo only asks for confirmation; after a return to the original the
        // next one finds nothing kept, unless a new original was saved meanwhile.
        fs::rename(from, dendrogram, ec);
        if (ec) return fail();
        AppendLogLines(log, {"", line});
        end = DendrogramUndoEnd::Reverted;
    }
    if (!ReplaceByCopy(dendrogram, folder / "tree_mod.dat")) return fail();
    if (hooks.recordEdit) hooks.recordEdit();
    if (hooks.rebuild) hooks.rebuild();
    return end;
}

bool SwapIdentityFiles(const fs::path& folder, bool showIdentities) {
    const char* suffix = showIdentities ? "_wells.dat" : "_index.dat";
    const fs::path pie = folder / "pie.dat";
    // The outcome of the pie copy does not enter the answer, which rests on the dendrogram alone.
    if (Exists(pie)) ReplaceByCopy(folder / (std::string("pie") + suffix), pie);
    const fs::path dendrogram = folder / "dendrogram.dat";
    if (!Exists(dendrogram)) return false;
    return ReplaceByCopy(folder / (std::string("dendrogram") + suffix), dendrogram);
}

}  // namespace trov::app
