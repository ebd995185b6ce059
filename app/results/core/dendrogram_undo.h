#pragma once
// What every results window does to undo the dendrogram changes it saved, and to swap the
// labelled and numbered copies of its pie and dendrogram files, over a results folder. The
// questions, the view closing and rebuilding and the take-over come in as hooks; the texts
// as parameters.

#include <filesystem>
#include <functional>
#include <string>

namespace trov::app {

enum class RevertChoice { Original, Modified, Cancel };

struct DendrogramUndoTexts {
    std::string confirmOriginal = "Are you sure you wish to revert to the original dendrogram and cut-level?";
    std::string revertedOriginal = "Reverting to original dendrogram state.";
    std::string revertedPrevious = "Reverting to previous dendrogram state.";
    std::string failed = "Sorry, unable to revert to a previous dendrogram.";
    std::string logFile = "TROVlog.txt";
};

struct DendrogramUndoHooks {
    std::function<bool()> confirmOriginal;      // only the original is kept: OK?
    std::function<RevertChoice()> chooseVersion;  // both kept: which one
    std::function<void()> closeViews;           // before a file moves
    std::function<void()> recordEdit;           // the take-over of "tree_mod.dat" (new data)
    std::function<void()> rebuild;              // the shown view again
};

enum class DendrogramUndoEnd { Reverted, NothingKept, Cancelled, Failed };

// Fills the two questions as every results window asks them: the confirmation through the
// prompter, the choice of version through frmZTrevertDendro.
void AskUndoQuestions(DendrogramUndoHooks& hooks, const DendrogramUndoTexts& texts = {});

// Reverts "dendrogram.dat" to "dendrogram_original.dat" (only that one kept, or chosen) or to
// "dendrogram_modified.dat"; the replaced tree becomes "dendrogram_disused.dat". Then, also
// when nothing was kept, "dendrogram.dat" is copied to "tree_mod.dat" and taken over, and the
// view rebuilt. A failure shows the failure text and ends; a Cancel changes no file.
DendrogramUndoEnd UndoDendrogramChanges(const std::filesystem::path& folder, const DendrogramUndoHooks& hooks,
                                        const DendrogramUndoTexts& texts = {});

// Replaces the target by a copy of the source, written beside and renamed into place. False
// (target unchanged) when the source is missing or the copy fails.
bool ReplaceByCopy(const std::filesystem::path& source, const std::filesystem::path& target);

// The identity swap: with identities shown the "_wells" copies replace "pie.dat" (when it
// exists) and "dendrogram.dat", else the "_index" copies. A file is replaced only by an
// existing copy. Answers whether the view is to be rebuilt: false when "dendrogram.dat" or
// its copy is missing.
bool SwapIdentityFiles(const std::filesystem::path& folder, bool showIdentities);

}  // namespace trov::app
