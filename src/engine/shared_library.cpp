/*
 * Loads a library with dlopen and looks up its symbols; before a successful Open, Symbol returns
 * null, so Take reports false.
 */
#include "engine/shared_library.h"

#include <dlfcn.h>

namespace engine {

bool SharedLibrary::Open(const std::string& file, std::string& error) {
    handle_ = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (handle_) return true;
    // Reading dlerror clears it, so its answer is kept for both uses.
    const char* why = dlerror();
    error = why ? why : "cannot load " + file;
    return false;
}

void* SharedLibrary::Symbol(const char* name) const {
    return handle_ ? dlsym(handle_, name) : nullptr;
}

} // namespace engine
