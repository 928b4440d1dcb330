// The files a program's exec reads before its main runs: the program itself, its ELF
// interpreter (the dynamic loader) and the shared libraries the loader maps, so that a view
// of the file system holding these alone, read-only, can still start it.
#pragma once

#include <string>
#include <vector>

namespace scoreserver {

struct ExecFiles {
    std::vector<std::string> files;          // absolute paths, the program first
    std::vector<std::string> libraryFolders; // where the libraries lie, for the loader's search
};

// The interpreter a 64-bit ELF program names (PT_INTERP); "" for a static program. Throws
// for a file that is not such a program (a script's interpreter would need a view of its own).
std::string ElfInterpreter(const std::string& program);

// The loader's own list (`ld.so --list PROGRAM`, which maps the libraries without running the
// program), or the program alone when it is static. Throws with the reason when a library
// cannot be found or the list cannot be read.
ExecFiles FindExecFiles(const std::string& program);

// The libraries of a `ld.so --list` listing, in its order; `missing` receives those it could
// not find.
std::vector<std::string> LibrariesListed(const std::string& listing,
                                         std::vector<std::string>* missing);

} // namespace scoreserver
