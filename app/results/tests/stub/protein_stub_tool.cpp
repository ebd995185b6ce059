// Stands in for the protein edition's outside tools in tests, under each tool's name (the
// name it was started by). It records its arguments, working folder and the variables the
// tools read; as the score-matrix builder it writes a matrix, "my.log" and "labels.txt" and
// may report the build to the front window's notifier.
//   PROTEIN_STUB_RECORD  folder for "<tool>.txt" records (nothing recorded when unset)
//   PROTEIN_STUB_MATRIX  matrix file name to write (default "Matrixs.txt"; "-" writes none)
//   PROTEIN_STUB_NOTIFY  "operation status" to send to the notifier
//   PROTEIN_STUB_LINGER_MS  how long to stay after the notification
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace {

std::string Variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "<unset>";
}

void Notify(const std::string& numbers) {
    const char* path = std::getenv("pTROV_NOTIFIER_HWND");
    const char* token = std::getenv("pTROV_NOTIFIER_TOKEN");
    if (!path || !token) return;
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0) return;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path, sizeof(address.sun_path) - 1);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0) {
        const std::string line = std::string(token) + " " + numbers + "\n";
        if (write(fd, line.data(), line.size()) < 0) std::perror("write");
    }
    close(fd);
}

}  // namespace

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    const std::string name = fs::path(argv[0]).filename().string();
    if (const char* record = std::getenv("PROTEIN_STUB_RECORD")) {
        std::ofstream out(fs::path(record) / (name + ".txt"), std::ios::app);
        out << "args=";
        for (int i = 1; i < argc; ++i) out << (i > 1 ? "|" : "") << argv[i];
        out << "\ncwd=" << fs::current_path().string() << "\nPDBROOT=" << Variable("PDBROOT")
            << "\nPDBDIVIDEDDIR=" << Variable("PDBDIVIDEDDIR") << "\nHOME=" << Variable("HOME")
            << "\nPATH=" << Variable("PATH") << "\n---\n";
    }
    if (name != "kavimx") return 0;
    const std::string matrix = std::getenv("PROTEIN_STUB_MATRIX") ? std::getenv("PROTEIN_STUB_MATRIX") : "Matrixs.txt";
    if (matrix != "-") std::ofstream(matrix) << "1.0 0.5\n0.5 1.0\n";
    std::ofstream("my.log") << "score matrix built\n";
    std::ofstream("labels.txt") << "1abc_A.pdb\n2xyz_B.pdb\n";
    if (const char* numbers = std::getenv("PROTEIN_STUB_NOTIFY")) {
        Notify(numbers);
        const int linger = std::atoi(Variable("PROTEIN_STUB_LINGER_MS").c_str());
        if (linger > 0) std::this_thread::sleep_for(std::chrono::milliseconds(linger));
    }
    return 0;
}
