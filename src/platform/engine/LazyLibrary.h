#pragma once
// Opens a shared library when it is first needed and binds its functions by name, so a run that
// never needs it never maps it. The library stays open for the rest of the run. The first thing
// missing (the library, or one of its functions) is kept as the error.
#include <dlfcn.h>

#include <string>
#include <utility>

namespace brim {

class LazyLibrary {
 public:
  // `missing` starts the error for a function that is not there ("libcurl has no ").
  LazyLibrary(const char* file, std::string missing) : missing_(std::move(missing)) {
    handle_ = dlopen(file, RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
      const char* why = dlerror();
      error_ = why ? why : std::string("cannot open ") + file;
    }
  }

  template <class F>
  void Bind(F& fn, const char* name) {
    if (!handle_) return;
    fn = reinterpret_cast<F>(dlsym(handle_, name));
    if (!fn && error_.empty()) error_ = missing_ + name;
  }

  const std::string& error() const { return error_; }

 private:
  void* handle_ = nullptr;
  std::string missing_;
  std::string error_;
};

}  // namespace brim
