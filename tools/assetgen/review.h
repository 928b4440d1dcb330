// Review pictures: every picture on one labelled sheet, and the hero's layers assembled.
#pragma once

#include "registry.h"

#include <string>
#include <vector>

namespace assetgen {

struct Rendered {
    const AssetRow* row;
    Surface picture;
};

void writeContactSheet(const std::string& file, const std::vector<Rendered>& pictures,
                       const Kit& kit);
// Lays the hero's layers out as the game places them, pose by pose, on a street strip.
void writeHeroSheet(const std::string& file, const std::vector<Rendered>& pictures, const Kit& kit);

} // namespace assetgen
