/*
 * Connects the fragment routines to the user interface through a message box, a path helper and
 * replaceable dialog launchers. The free Show functions first reject input with nothing to show,
 * then forward to whichever launcher object is installed. That object sits in one process-wide
 * slot that is never left empty, so a call needs no setup and gets the "not shown" answers until
 * real dialogs are installed.
 */
#include "fragment/frame.h"

#include "platform/prompter.h"

namespace trov::fragment {

namespace {

// Returned by reference so that SetDialogLaunchers can replace the pointer itself. The default
// object is built on first use, which makes the slot usable even during static initialisation.
std::shared_ptr<DialogLaunchers>& Installed() {
    static std::shared_ptr<DialogLaunchers> launchers = std::make_shared<DialogLaunchers>();
    return launchers;
}

}  // namespace

int ShowMessageBox(std::string_view text, int warning, int okCancel) {
    const std::size_t nul = text.find('\0');
    MessageRequest request;
    // Without a NUL, find gives npos and substr then takes the whole text.
    request.text = std::string(text.substr(0, nul));
    request.title = "dTROV";
    request.style = (okCancel ? MsgStyle::OKCancel : MsgStyle::OKOnly) |
                    (warning ? MsgStyle::Exclamation : MsgStyle::Critical);
    return static_cast<int>(CurrentPrompter().Message(request));
}

// With keepExtension 0, "data/run.1.cif" becomes "run.1": only the part from the last dot goes.
void PathStrip(std::string& path, int keepExtension) {
    const std::size_t nul = path.find('\0');
    if (nul != std::string::npos) path.resize(nul);
    // Directories go before the dot is looked for, otherwise "a.b/file" would be cut inside its
    // directory name.
    const std::size_t slash = path.find_last_of("/\\");
    if (slash != std::string::npos) path.erase(0, slash + 1);
    if (keepExtension == 0) {
        const std::size_t dot = path.find_last_of('.');
        if (dot != std::string::npos) path.resize(dot);
    }
}

// The mapping is left as the caller passed it.
int DialogLaunchers::ShowCifInDialog(const std::string&, const std::string&, const std::vector<std::string>&,
                                     std::vector<std::int32_t>&, int) {
    return -1;
}

int DialogLaunchers::ShowSelectDialog(const std::string&, int, const std::vector<std::array<std::int32_t, 2>>&,
                                      std::vector<std::int32_t>&) {
    return -1;
}

int DialogLaunchers::ShowViewDialog(const ViewFragment&) { return 1; }

std::shared_ptr<DialogLaunchers> SetDialogLaunchers(std::shared_ptr<DialogLaunchers> launchers) {
    std::shared_ptr<DialogLaunchers> previous = Installed();
    // Null is turned into a fresh default object, so the Show functions can dereference the slot
    // unchecked. The caller can pass the returned pointer back later to restore the earlier
    // launchers.
    Installed() = launchers ? std::move(launchers) : std::make_shared<DialogLaunchers>();
    return previous;
}

int ShowCifInDialog(const std::string& titleName, const std::string& fragmentFile,
                    const std::vector<std::string>& structureLabels, std::vector<std::int32_t>& mapping, int fileKind) {
    if (fragmentFile.empty()) return -1;
    const std::shared_ptr<DialogLaunchers> launchers = Installed();  // kept should the dialog install others
    return launchers->ShowCifInDialog(titleName, fragmentFile, structureLabels, mapping, fileKind);
}

int ShowSelectDialog(const std::string& fragmentFile, int pairCount,
                     const std::vector<std::array<std::int32_t, 2>>& pairs, std::vector<std::int32_t>& chosen) {
    if (fragmentFile.empty()) return -1;
    const std::shared_ptr<DialogLaunchers> launchers = Installed();  // kept should the dialog install others
    return launchers->ShowSelectDialog(fragmentFile, pairCount, pairs, chosen);
}

int ShowViewDialog(const ViewFragment& fragment) {
    // An empty view gives the same 1 as a view that was not shown, so callers need no separate
    // case.
    if (fragment.atomCount() <= 0) return 1;
    const std::shared_ptr<DialogLaunchers> launchers = Installed();  // kept should the dialog install others
    return launchers->ShowViewDialog(fragment);
}

}  // namespace trov::fragment
