// The sprite mesh: every index of a mesh that parses names one of its vertices.
#include "engine/readers.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto mesh = engine::parseMesh({data, size});
    if (!mesh.value) return 0;
    if (mesh.value->indices.size() % 3 != 0) std::abort();
    for (uint32_t i : mesh.value->indices)
        if (i >= mesh.value->vertices.size()) std::abort();
    return 0;
}
