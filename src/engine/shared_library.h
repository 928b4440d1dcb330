// A shared library loaded by name while the program runs, and the calls taken from it: the
// picture, sound and HTTP libraries the game loads only when it needs them. A library is
// never unmapped: the ones loaded leave threads and exit handlers behind.
#pragma once

#include <string>

namespace engine {

class SharedLibrary {
  public:
    // False, with the reason in `error`, when the file cannot be loaded.
    bool Open(const std::string& file, std::string& error);
    // The call of that name, as the type of `call`; false when the library has none.
    template <class F> bool Take(const char* name, F& call) const {
        call = reinterpret_cast<F>(Symbol(name));
        return call != nullptr;
    }

  private:
    void* Symbol(const char* name) const;
    void* handle_ = nullptr;
};

} // namespace engine
