#pragma once
// Stand-ins for the pattern object and the pattern editor until they are built: a pattern
// record behind the library's handle, loaded from a pattern file, and a modal window that
// shows it read-only and answers through SavePattern as the editor does.

#include <QDialog>

#include <string>

#include "pattern/talvex.h"

class QLabel;

namespace trov::app {

class StandInPattern {
public:
    StandInPattern();
    ~StandInPattern();
    StandInPattern(const StandInPattern&) = delete;
    StandInPattern& operator=(const StandInPattern&) = delete;

    // Clears the pattern and reads the file with the reader of its extension; 0 for
    // success; an extension that no reader here claims gives 0 and an empty pattern.
    int LoadFromFile(const std::string& path);
    void SetText(const std::string& item, const std::string& value);
    std::string Text(const std::string& item) const;
    PatternHandle handle() const { return handle_; }

private:
    PatternHandle handle_ = 0;
};

class frmPatternEditor : public QDialog {
    Q_OBJECT
public:
    explicit frmPatternEditor(QWidget* parent = nullptr);
    void SetPattern(StandInPattern* pattern) { pattern_ = pattern; }
    void SetPatternSource(const std::string& source);
    void ReadOnly(bool readOnly) { readOnly_ = readOnly; }
    void UpdatePatternInformation();

    // Set when the editor closes asking for its pattern to be stored.
    bool SavePattern = false;
    QLabel* lblInfo;

private:
    StandInPattern* pattern_ = nullptr;
    std::string source_;
    bool readOnly_ = false;
};

}  // namespace trov::app
