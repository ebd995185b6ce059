/*
 * Starts protein tools as independent processes and listens for their reports on a local socket. A
 * start resolves the tools' environment at that moment, so variables must be set before it. On the
 * listening side Listen makes the folder, socket and token, AcceptConnections admits peers of the
 * same user, and ReadLines turns each line that parses with the token into a notified signal.
 */
#include "app/results/protein_notifier.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QRandomGenerator>

#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>

#include "app/core/temp_folder.h"
#include "app/results/core/protein_tools.h"
#include "platform/qt/qt_text.h"

namespace trov::app {

namespace fs = std::filesystem;

namespace {

// A line longer than this is no notification; the peer is dropped.
constexpr qint64 kLongestLine = 256;

// The kernel supplies the peer's user id through SO_PEERCRED, so the peer cannot state it itself.
// A failed query counts as another user.
bool PeerIsOurUser(const QLocalSocket* socket) {
    ucred credentials{};
    socklen_t length = sizeof(credentials);
    if (getsockopt(static_cast<int>(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return false;
    return credentials.uid == getuid();
}

// Joins four 64-bit numbers from the system's random source in hexadecimal. Leading zeros are not
// padded, so the length can vary up to 64 characters.
std::string RandomToken() {
    std::string token;
    for (int i = 0; i < 4; ++i) token += QString::number(QRandomGenerator::system()->generate64(), 16).toStdString();
    return token;
}

}  // namespace

QProcessEnvironment ProteinToolProcessEnvironment() {
    QProcessEnvironment environment;
    for (const auto& [name, value] : ProteinToolEnvironment().Resolve(ProcessEnvironment()))
        environment.insert(ToQString(name), ToQString(value));
    return environment;
}

bool StartProteinToolDetached(const std::string& program, const std::vector<std::string>& arguments,
                              const fs::path& workingFolder) {
    const QFileInfo info(ToQString(program));
    // Requiring an absolute path rules out a search through PATH, and testing the file first gives
    // a plain false before any process is set up.
    if (program.empty() || !info.isAbsolute() || !info.isFile() || !info.isExecutable()) return false;
    QProcess process;
    process.setProgram(info.absoluteFilePath());
    QStringList list;
    for (const std::string& argument : arguments) list << ToQString(argument);
    process.setArguments(list);
    process.setWorkingDirectory(ToQString(workingFolder.string()));
    process.setProcessEnvironment(ProteinToolProcessEnvironment());
    process.setStandardInputFile(QProcess::nullDevice());
    return process.startDetached();
}

ProteinNotifier::ProteinNotifier(QObject* parent) : QObject(parent) {}

ProteinNotifier::~ProteinNotifier() {
    // The socket file lies inside the folder, so the server is closed before the folder is
    // removed.
    if (server_) server_->close();
    server_.reset();
    RemoveTempFolder(folder_);
}

bool ProteinNotifier::Listen() {
    // A repeated call keeps the present socket and token, which tools already started may still be
    // using.
    if (IsListening()) return true;
    // A folder for our user alone (0700), held while we listen.
    folder_ = MakeTempFolder("ptrov_notifier_");
    if (folder_.empty()) return false;
    server_ = std::make_unique<QLocalServer>();
    // The access option takes effect when the socket is created, so it has to be set before
    // listen.
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(ToQString((folder_ / "notifier").string()))) {
        server_.reset();
        return false;
    }
    token_ = RandomToken();
    connect(server_.get(), &QLocalServer::newConnection, this, &ProteinNotifier::AcceptConnections);
    return true;
}

bool ProteinNotifier::IsListening() const { return server_ && server_->isListening(); }

std::string ProteinNotifier::ServerPath() const { return server_ ? server_->fullServerName().toStdString() : std::string(); }

void ProteinNotifier::AcceptConnections() {
    // One newConnection signal can stand for several waiting peers, so the queue is emptied.
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        if (!PeerIsOurUser(socket)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { ReadLines(socket); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // Data may have arrived before readyRead was connected, and no signal would come again for
        // it.
        ReadLines(socket);
    }
}

void ProteinNotifier::ReadLines(QLocalSocket* socket) {
    while (socket->canReadLine()) {
        // One byte more than the limit leaves room for the newline: 256 characters plus newline
        // pass, while 257 characters come back without one and end the connection.
        const QByteArray line = socket->readLine(kLongestLine + 1);
        if (!line.endsWith('\n')) {
            socket->abort();
            return;
        }
        const std::string text = line.chopped(1).toStdString();
        if (const auto numbers = ParseNotifierLine(text, token_)) emit notified(numbers->first, numbers->second);
    }
    // What remains has no newline yet. Up to 256 bytes may wait for the rest; more can no longer
    // become a valid line.
    if (socket->bytesAvailable() > kLongestLine) socket->abort();
}

}  // namespace trov::app
