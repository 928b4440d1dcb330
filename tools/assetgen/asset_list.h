// Reading assets.tsv.
#pragma once

#include "registry.h"

#include <string>
#include <vector>

namespace assetgen {

// Throws with the line number when a line is malformed.
std::vector<AssetRow> readAssetList(const std::string& path);

} // namespace assetgen
