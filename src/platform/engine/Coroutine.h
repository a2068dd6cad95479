#pragma once
// <coroutine>, or the coroutine TS header under std:: where the standard library is older
// (the web toolchain's libc++ has only <experimental/coroutine>). Include this instead of
// <coroutine>.
#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::coroutine_traits;
using std::experimental::noop_coroutine;
using std::experimental::noop_coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std
#endif
