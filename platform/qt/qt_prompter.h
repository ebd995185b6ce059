#pragma once
// The interactive prompter: Qt message boxes and dialogs, modal over the active window.

#include <QStringList>

#include "platform/prompter.h"

namespace trov {

class QtPrompter : public Prompter {
public:
    MsgAnswer Message(const MessageRequest& request) override;
    std::optional<std::string> Input(const InputRequest& request) override;
    FileDialogResult File(const FileDialogRequest& request) override;
    std::optional<std::string> Folder(const FolderRequest& request) override;
    std::optional<std::uint32_t> Colour(const ColourRequest& request) override;
    std::optional<FontChoice> Font(const FontRequest& request) override;
    std::optional<PrintChoice> Print(const PrintRequest& request) override;
};

// The callers' filter ("Text Files (*.txt)|*.txt|...") as Qt name filters, one per pair.
// Patterns match without regard to letter case, as extensions of user files are compared.
QStringList QtNameFilters(std::string_view filter);

}  // namespace trov
