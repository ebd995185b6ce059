#pragma once
// The "Browse..." buttons of the options dialogs' "Default File Locations": each asks for a
// folder (the database editions' input for a file) through the prompter and changes only the
// label that shows it; the dialog's apply step stores the label's tool tip.

#include <string>

#include "app/options/form_model.h"

namespace trov::app {

// What a folder label shows and how its chooser behaves.
struct FolderLabelRule {
    // A chosen folder this long or longer (its final "/" counted) shows as "..." and its
    // last 50 characters.
    std::size_t shortenFrom;
    // The chooser offers None, which shows "<None>".
    bool offerNone;
};
inline constexpr FolderLabelRule kDataFolderRule{60, false};
inline constexpr FolderLabelRule kOutputFolderRule{55, false};
inline constexpr FolderLabelRule kKnownPhasesRule{55, true};
inline constexpr FolderLabelRule kReportFolderRule{55, false};

// The text a known-phase label shows for no folder.
inline constexpr const char* kNoFolder = "<None>";

// Asks for a folder, starting at the label's folder (the home folder when it names none).
// OK writes the folder, with a final "/", into tool tip and caption; None "<None>" into both;
// Cancel changes nothing. A start folder that no longer exists shows no dialog: the label
// falls back to the home folder ("<None>" for a chooser with None), caption and tool tip alike.
void ChooseFolderLabel(Control& label, const FolderLabelRule& rule);

// The input file of the database editions: a ".cor" or ".fgd" file (any case) becomes the
// label's caption and tool tip, whole, and the next run's data source "MATRIX" with no data
// type; any other file, and Cancel, change nothing.
void ChooseDatabaseInputFile(Control& label);

// Wires the "Browse..." buttons the form has (cmdDataBrowse, cmdOutputBrowse, cmdKnownBrowse
// and the "_1D" buttons of the "TROV-1D Pro" page, which choose for the main label and copy
// it to their own); dbOptions' cmdDataBrowse chooses the input file.
void WireFolderChoosers(Form& form, bool inputIsFile);

}  // namespace trov::app
