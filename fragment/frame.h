#pragma once
// The frame the fragment routines run in: the library's message box, its file-name routine and
// the three dialog launchers through which the routines show the atom-mapping, atom-selection
// and fragment-view dialogs. The dialogs themselves live with the windows; here the launchers
// are one replaceable interface whose default shows nothing, as an unattended run needs.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace trov::fragment {

// Answers of the message box.
inline constexpr int kBoxOK = 1;
inline constexpr int kBoxCancel = 2;

// Asks through the prompter with the title "dTROV": warning (exclamation) icon when warning is
// non-zero, else the error icon; OK and Cancel when okCancel is non-zero, else OK. The text ends
// at its first NUL. Gives the answer (1 OK, 2 Cancel, or the number of another answer).
int ShowMessageBox(std::string_view text, int warning, int okCancel);

// Reduces the path (separators "/" or "\") to its last component; with keepExtension 0 the
// file name's extension goes too.
void PathStrip(std::string& path, int keepExtension);

// A search fragment as the fragment view shows it, read from a query or fragment geometry file.
struct ViewFragment {
    std::vector<std::string> elements;                        // per atom, 2 characters
    std::vector<std::array<std::int32_t, 2>> positions;       // per atom, the 2-D layout position
    std::vector<std::array<std::int32_t, 3>> bonds;           // first atom, second atom (1-based), type
    std::vector<std::string> parameterTexts;                  // per parameter, 24 characters
    std::vector<std::array<std::int32_t, 3>> parameterAtoms;  // 1-based; middle 0 for a distance
    std::vector<std::int32_t> atomFlags;                      // per atom; 0 shows the atom marked
    int atomCount() const { return static_cast<int>(elements.size()); }
};

// The dialogs behind the launchers. The defaults show nothing: -1 for the atom-mapping and
// atom-selection dialogs, 1 for the fragment view.
class DialogLaunchers {
public:
    virtual ~DialogLaunchers() = default;
    // The atom map: one structure-atom number (1-based, 0 unmapped) per search atom, in and out.
    // fileKind 0 for a CIF, 1 for a RES file. 0 OK, 1 cancelled, -1 not shown.
    virtual int ShowCifInDialog(const std::string& titleName, const std::string& fragmentFile,
                                const std::vector<std::string>& structureLabels, std::vector<std::int32_t>& mapping,
                                int fileKind);
    // pairs[i] = (atom, its equivalent partner) for i below pairCount; chosen holds one flag per
    // search atom, in and out. 0 OK, 1 cancelled, -1 not shown.
    virtual int ShowSelectDialog(const std::string& fragmentFile, int pairCount,
                                 const std::vector<std::array<std::int32_t, 2>>& pairs,
                                 std::vector<std::int32_t>& chosen);
    // 0 when the modeless view is on screen, 1 when not shown.
    virtual int ShowViewDialog(const ViewFragment& fragment);
};

// Installs the launchers every later call uses (null restores the defaults); gives the previous.
std::shared_ptr<DialogLaunchers> SetDialogLaunchers(std::shared_ptr<DialogLaunchers> launchers);

// The launchers as the routines call them: an empty fragment file gives -1, a view of no atoms 1,
// without asking the installed dialogs.
int ShowCifInDialog(const std::string& titleName, const std::string& fragmentFile,
                    const std::vector<std::string>& structureLabels, std::vector<std::int32_t>& mapping, int fileKind);
int ShowSelectDialog(const std::string& fragmentFile, int pairCount,
                     const std::vector<std::array<std::int32_t, 2>>& pairs, std::vector<std::int32_t>& chosen);
int ShowViewDialog(const ViewFragment& fragment);

}  // namespace trov::fragment
