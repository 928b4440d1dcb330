/*
 * Works out which files a program needs at its start by reading its ELF headers and then asking
 * its own loader. FindExecFiles takes the interpreter's path from ElfInterpreter, runs that
 * interpreter through Output, and has LibrariesListed turn the printed text into paths. A program
 * without an interpreter ends the search early, with itself as the one file. Failures are thrown
 * as runtime_error with a message that names the program or file concerned.
 */
#include "exec_files.h"

#include <elf.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>

// Handed to the child, so loader variables such as LD_LIBRARY_PATH in this process affect the
// list.
extern char** environ;

namespace scoreserver {

namespace {

// Little-endian fields of a 64-bit ELF file, read one by one within what was read.
class ElfBytes {
  public:
    explicit ElfBytes(std::string bytes) : bytes_(std::move(bytes)) {}
    bool Has(std::uint64_t at, std::uint64_t size) const {
        // Subtracts instead of adding at and size, whose sum could wrap round for huge values read
        // from the file.
        return at <= bytes_.size() && size <= bytes_.size() - at;
    }
    // Checks no bounds: callers test the range with Has first. It goes from the last byte down, so
    // the bytes 34 12 give 0x1234.
    std::uint64_t Number(std::uint64_t at, int size) const {
        std::uint64_t value = 0;
        for (int i = size - 1; i >= 0; --i)
            value = value << 8 | static_cast<unsigned char>(bytes_[at + static_cast<unsigned>(i)]);
        return value;
    }
    std::string Text(std::uint64_t at, std::uint64_t size) const { return bytes_.substr(at, size); }

  private:
    std::string bytes_;
};

std::string Head(const std::string& program, std::size_t most) {
    std::ifstream file(program, std::ios::binary);
    if (!file) throw std::runtime_error("cannot read " + program);
    std::string bytes(most, '\0');
    file.read(bytes.data(), static_cast<std::streamsize>(most));
    // A file shorter than most leaves only what was read, which Has then measures against.
    bytes.resize(static_cast<std::size_t>(file.gcount()));
    return bytes;
}

// What a program prints, waited for at most `seconds`.
std::string Output(const std::vector<std::string>& args, int seconds) {
    int fds[2];
    // Close-on-exec keeps both pipe ends out of the new program; the copy made as its descriptor 1
    // does not inherit the flag.
    if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("no pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    // argv[0] is used as a path, with no search through PATH.
    int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (spawned != 0) {
        ::close(fds[0]);
        throw std::runtime_error("cannot run " + args[0] + ": " + std::strerror(spawned));
    }
    std::string out;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd readable{fds[0], POLLIN, 0};
        // The time left is computed anew on each round, so a program that prints slowly cannot
        // stretch the deadline. On a timeout or a failed poll it is killed, and what it printed so
        // far is still returned.
        if (left.count() <= 0 || ::poll(&readable, 1, static_cast<int>(left.count())) <= 0) {
            ::kill(pid, SIGKILL);
            break;
        }
        char buffer[4096];
        ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        // The size is tested before appending, so out ends at most one buffer above 1 MiB.
        if (n <= 0 || out.size() > (1 << 20)) break;
        out.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    // Reaps the child so that no zombie stays. Its exit status is dropped, so callers must judge
    // by the text.
    waitpid(pid, nullptr, 0);
    return out;
}

} // namespace

std::string ElfInterpreter(const std::string& program) {
    // Only the first 64 KiB are read: the program headers and the interpreter's path must lie
    // within them.
    ElfBytes elf(Head(program, 1 << 16));
    if (!elf.Has(0, 64) || elf.Text(0, 4) != std::string(ELFMAG, SELFMAG))
        throw std::runtime_error(program + " is not an ELF program (a script cannot run in the "
                                           "verifier's empty view)");
    if (elf.Number(EI_CLASS, 1) != ELFCLASS64 || elf.Number(EI_DATA, 1) != ELFDATA2LSB)
        throw std::runtime_error(program + " is not a 64-bit little-endian program");
    // The header's offset, entry size and count of the program headers; the 64 bytes checked above
    // cover all three.
    std::uint64_t table = elf.Number(32, 8), entry = elf.Number(54, 2), count = elf.Number(56, 2);
    if (entry < 56) throw std::runtime_error(program + ": malformed program headers");
    for (std::uint64_t i = 0; i < count; ++i) {
        std::uint64_t at = table + i * entry;
        if (!elf.Has(at, 56)) throw std::runtime_error(program + ": program headers cut short");
        if (elf.Number(at, 4) != PT_INTERP) continue;
        std::uint64_t offset = elf.Number(at + 8, 8), size = elf.Number(at + 32, 8);
        // The size includes the closing NUL, so 2 is the least for a path of one character. A path
        // of 27 characters has size 28, and the NUL is cut off below.
        if (size < 2 || size > 4096 || !elf.Has(offset, size))
            throw std::runtime_error(program + ": malformed interpreter");
        std::string interpreter = elf.Text(offset, size - 1);
        if (interpreter.empty() || interpreter[0] != '/' ||
            interpreter.find('\0') != std::string::npos)
            throw std::runtime_error(program + ": malformed interpreter");
        return interpreter;
    }
    return "";
}

std::vector<std::string> LibrariesListed(const std::string& listing,
                                         std::vector<std::string>* missing) {
    std::vector<std::string> libraries;
    std::istringstream lines(listing);
    for (std::string line; std::getline(lines, line);) {
        // A blank line has no such character, and erasing up to npos empties it.
        line.erase(0, line.find_first_not_of(" \t"));
        std::string path;
        // "libm.so.6 => /lib/libm.so.6 (0x7f00)" gives "/lib/libm.so.6". A line without an arrow
        // is taken whole, which is how the loader's own path comes through.
        if (auto arrow = line.find(" => "); arrow != std::string::npos) {
            path = line.substr(arrow + 4);
            if (path.rfind("not found", 0) == 0) {
                if (missing) missing->push_back(line.substr(0, arrow));
                continue;
            }
        } else {
            path = line;
        }
        // The address the loader would map it at follows in parentheses.
        if (auto address = path.rfind(" ("); address != std::string::npos) path.resize(address);
        // Drops entries with no file behind them, such as the kernel's "linux-vdso.so.1".
        if (!path.empty() && path[0] == '/') libraries.push_back(path);
    }
    return libraries;
}

ExecFiles FindExecFiles(const std::string& program) {
    ExecFiles exec;
    exec.files.push_back(program);
    std::string interpreter = ElfInterpreter(program);
    if (interpreter.empty()) return exec;
    std::vector<std::string> missing;
    std::vector<std::string> libraries =
        LibrariesListed(Output({interpreter, "--list", program}, 10), &missing);
    if (!missing.empty())
        throw std::runtime_error("the libraries of " + program +
                                 " are not all found: " + missing.front());
    // The listing may name the loader by another path, but exec opens the one written in the
    // program, so that exact path must be present.
    if (std::find(libraries.begin(), libraries.end(), interpreter) == libraries.end())
        libraries.push_back(interpreter);
    // The interpreter is in the list by now, so a single entry means the listing gave no other
    // library, as when the loader failed or printed nothing.
    if (libraries.size() < 2)
        throw std::runtime_error("the loader " + interpreter + " did not list the libraries of " +
                                 program);
    std::set<std::string> folders;
    for (const auto& library : libraries) {
        if (std::find(exec.files.begin(), exec.files.end(), library) == exec.files.end())
            exec.files.push_back(library);
        std::string folder = std::filesystem::path(library).parent_path().string();
        // The set only tells whether a folder is new; the vector keeps the order in which folders
        // were first met.
        if (folders.insert(folder).second) exec.libraryFolders.push_back(folder);
    }
    return exec;
}

} // namespace scoreserver
