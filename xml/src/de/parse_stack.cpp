#include "de/parse_stack.hpp"

#include <sys/mman.h>
#include <unistd.h>

#include <boost/context/detail/fcontext.hpp>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define VEL_PARSE_STACK_ASAN 1
#endif
#if defined(__SANITIZE_THREAD__)
#define VEL_PARSE_STACK_TSAN 1
#endif
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VEL_PARSE_STACK_ASAN 1
#endif
#if __has_feature(thread_sanitizer)
#define VEL_PARSE_STACK_TSAN 1
#endif
#endif
#ifdef VEL_PARSE_STACK_ASAN
#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>
#endif
#ifdef VEL_PARSE_STACK_TSAN
#include <sanitizer/tsan_interface.h>
#endif

namespace vel::xml::de {

namespace {

namespace ctx = boost::context::detail;

constexpr std::size_t kStackSize = std::size_t{8} << 20;

std::size_t guard_size() {
  static const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  return page;
}

std::size_t mapping_size() { return guard_size() + kStackSize; }

// The stack a thread keeps for its next body; unmapped when the thread ends.
struct KeptStack {
  void* memory = nullptr;
  ~KeptStack() {
    if (memory) ::munmap(memory, mapping_size());
  }
};

KeptStack& kept() {
  thread_local KeptStack k;
  return k;
}

void* stack_top(void* memory) { return static_cast<char*>(memory) + mapping_size(); }
[[maybe_unused]] void* stack_bottom(void* memory) { return static_cast<char*>(memory) + guard_size(); }

}  // namespace

ParseStack::ParseStack(Body body, void* arg) : body_(body), arg_(arg) {
  KeptStack& k = kept();
  if (k.memory) {
    memory_ = k.memory;
    k.memory = nullptr;
#ifdef VEL_PARSE_STACK_ASAN
    // The frames a body left on it (the last one never returns, an abandoned one none) keep
    // their poisoned red zones.
    ASAN_UNPOISON_MEMORY_REGION(stack_bottom(memory_), kStackSize);
#endif
  } else {
    memory_ = ::mmap(nullptr, mapping_size(), PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
    if (memory_ == MAP_FAILED) {
      memory_ = nullptr;
      throw std::bad_alloc();
    }
    if (::mprotect(memory_, guard_size(), PROT_NONE) != 0) {
      ::munmap(memory_, mapping_size());
      memory_ = nullptr;
      throw std::bad_alloc();
    }
  }
  body_context_ = ctx::make_fcontext(stack_top(memory_), kStackSize, [](ctx::transfer_t t) {
    static_cast<ParseStack*>(t.data)->run(t.fctx);
  });
#ifdef VEL_PARSE_STACK_TSAN
  tsan_body_ = __tsan_create_fiber(0);
#endif
}

ParseStack::~ParseStack() {
#ifdef VEL_PARSE_STACK_TSAN
  __tsan_destroy_fiber(tsan_body_);
#endif
  KeptStack& k = kept();
  if (!k.memory) k.memory = memory_;
  else ::munmap(memory_, mapping_size());
}

void ParseStack::resume() {
  if (done_) return;
#ifdef VEL_PARSE_STACK_TSAN
  tsan_caller_ = __tsan_get_current_fiber();
  __tsan_switch_to_fiber(tsan_body_, 0);
#endif
#ifdef VEL_PARSE_STACK_ASAN
  __sanitizer_start_switch_fiber(&caller_fake_stack_, stack_bottom(memory_), kStackSize);
#endif
  body_context_ = ctx::jump_fcontext(body_context_, this).fctx;
#ifdef VEL_PARSE_STACK_ASAN
  __sanitizer_finish_switch_fiber(caller_fake_stack_, nullptr, nullptr);
#endif
}

// Switches to the caller of `resume`; returns the caller's context when resumed again.
void* ParseStack::jump_to_caller() {
#ifdef VEL_PARSE_STACK_TSAN
  __tsan_switch_to_fiber(tsan_caller_, 0);
#endif
#ifdef VEL_PARSE_STACK_ASAN
  // A finished body's stack is not switched to again: its fake frames are dropped.
  __sanitizer_start_switch_fiber(done_ ? nullptr : &body_fake_stack_, caller_bottom_, caller_size_);
#endif
  void* const from = ctx::jump_fcontext(caller_context_, nullptr).fctx;
#ifdef VEL_PARSE_STACK_ASAN
  __sanitizer_finish_switch_fiber(body_fake_stack_, &caller_bottom_, &caller_size_);
#endif
  return from;
}

void ParseStack::yield() { caller_context_ = jump_to_caller(); }

void ParseStack::run(void* caller_context) noexcept {
  caller_context_ = caller_context;
#ifdef VEL_PARSE_STACK_ASAN
  __sanitizer_finish_switch_fiber(nullptr, &caller_bottom_, &caller_size_);
#endif
  body_(arg_);
  done_ = true;
  jump_to_caller();
  std::abort();  // a finished body is never resumed
}

}  // namespace vel::xml::de
