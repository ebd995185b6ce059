#pragma once
// Stand-ins for the pattern editor and for loading a pattern file by its extension until they
// are built: a modal window that shows a pattern read-only and answers through SavePattern as
// the editor does, and a loader that reads pattern files (".pat").

#include <QDialog>

#include <string>

#include "app/core/pattern.h"

class QLabel;

namespace trov::app {

// Clears the pattern and reads the file when it is a pattern file; 0 for success, the
// library's code otherwise; another extension gives 0 and an empty pattern.
std::int32_t LoadPatternFile(Pattern& pattern, const std::string& path);

class frmPatternEditor : public QDialog {
    Q_OBJECT
public:
    explicit frmPatternEditor(QWidget* parent = nullptr);
    void SetPattern(Pattern* pattern) { pattern_ = pattern; }
    void SetPatternSource(const std::string& source) { source_ = source; }
    void SetPatternFilename(const std::string& fileName) { fileName_ = fileName; }
    void ReadOnly(bool readOnly) { readOnly_ = readOnly; }
    // What the editor was handed.
    Pattern* pattern() const { return pattern_; }
    const std::string& source() const { return source_; }
    const std::string& patternFilename() const { return fileName_; }
    bool readOnly() const { return readOnly_; }
    void UpdatePatternInformation();

    // Set when the editor closes asking for its pattern to be stored.
    bool SavePattern = false;
    QLabel* lblInfo;

private:
    Pattern* pattern_ = nullptr;
    std::string source_;
    std::string fileName_;
    bool readOnly_ = false;
};

}  // namespace trov::app
