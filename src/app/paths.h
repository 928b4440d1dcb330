// Where the program finds its pictures and sounds and where it writes the player's files.
//
// Beside the program (the build folder, or an unpacked copy): data/ and sound/ are read
// there and data/*.dat written there too, as long as the folder may be written. Installed,
// nothing lies beside the program: the pictures and sounds come from the share folder of
// the install and the player's files go to the per-user folder. --data and --save-dir
// override either for one run.
#pragma once

#include <filesystem>
#include <string>

struct FileLocations {
    std::filesystem::path assets; // holds data/ and sound/
    std::filesystem::path saves;  // holds data/*.dat and play.url
    std::string error;            // empty when both were found
};

// programFolder: the folder of the running executable. dataDir and saveDir: the
// command line's choices, empty when not given.
FileLocations FindFileLocations(const std::filesystem::path& programFolder,
                                const std::filesystem::path& dataDir,
                                const std::filesystem::path& saveDir);
