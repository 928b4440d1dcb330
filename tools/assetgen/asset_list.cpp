/*
 * Reads a tab-separated asset list into rows, skipping the header and blank lines. Any unreadable
 * file, short line or bad number ends the whole read with an exception, so a caller never gets a
 * partial list.
 */
#include "asset_list.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace assetgen {
namespace {

// Empty fields between tabs are kept, but a trailing tab adds no field, so a row whose fifth
// column is empty counts as short.
std::vector<std::string> splitTabs(const std::string& line) {
    std::vector<std::string> out;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, '\t')) out.push_back(field);
    return out;
}

double number(const std::string& s) {
    return s == "-" ? 0.0 : std::stod(s);
}

} // namespace

std::vector<AssetRow> readAssetList(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read the asset list " + path);
    std::vector<AssetRow> rows;
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        // Strips the carriage return of a CRLF file first, so that a blank line there is also seen
        // as empty.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (lineNo == 1 || line.empty()) continue; // header
        auto f = splitTabs(line);
        if (f.size() < 5)
            throw std::runtime_error(path + ":" + std::to_string(lineNo) + ": short line");
        AssetRow row;
        row.path = f[0];
        row.kind = f[1];
        try {
            row.scaleX = number(f[2]);
            row.scaleY = number(f[3]);
            // A size such as 64x32 gives width 64 and height 32. A dash leaves both at the row's
            // defaults.
            if (f[4] != "-") {
                auto x = f[4].find('x');
                if (x == std::string::npos) throw std::invalid_argument("size");
                row.width = std::stoi(f[4].substr(0, x));
                row.height = std::stoi(f[4].substr(x + 1));
            }
        } catch (const std::exception&) {
            throw std::runtime_error(path + ":" + std::to_string(lineNo) + ": bad number");
        }
        rows.push_back(row);
    }
    return rows;
}

} // namespace assetgen
