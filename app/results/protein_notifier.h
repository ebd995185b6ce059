#pragma once
// How the protein tools are started and how they report back. Every start gets the protein
// tools' environment (the program's own is left alone). A tool reports the end of an
// operation by a line "token operation status" on the notifier's local socket, which lies
// in a folder only our user can enter; lines without the run's token, or from a peer of
// another user, are dropped.

#include <QObject>
#include <QProcessEnvironment>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class QLocalServer;
class QLocalSocket;

namespace trov::app {

// The environment of a protein tool: the program's own with the tools' changes.
QProcessEnvironment ProteinToolProcessEnvironment();

// Starts the program by its path with the arguments in the working folder, not waiting for
// it; false when it could not be started.
bool StartProteinToolDetached(const std::string& program, const std::vector<std::string>& arguments,
                              const std::filesystem::path& workingFolder);

class ProteinNotifier : public QObject {
    Q_OBJECT
public:
    explicit ProteinNotifier(QObject* parent = nullptr);
    ~ProteinNotifier() override;

    // Opens the socket in a private folder and makes a fresh token; false when it cannot.
    bool Listen();
    bool IsListening() const;
    std::string ServerPath() const;
    const std::string& Token() const { return token_; }

signals:
    void notified(int operation, int status);

private:
    void AcceptConnections();
    void ReadLines(QLocalSocket* socket);

    std::unique_ptr<QLocalServer> server_;
    std::filesystem::path folder_;
    std::string token_;
};

}  // namespace trov::app
