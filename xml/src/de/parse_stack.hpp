// A stack of its own for a function that hands control back to its caller from deep inside and is
// later resumed where it stood: the pull reader runs expat's one parse of a whole document on it,
// and each batch of events switches back to the reader's caller.
//
// The stack is 8 MiB of mapped memory under a guard page (pages are committed as they are first
// touched), as deep as a thread's own.  A thread keeps one stack given back for the next
// `ParseStack` made on it, so reading many small documents maps no stack each (the pages a deeply
// nested document touched stay committed while the thread keeps the stack).
//
// A switch saves and restores registers (Boost.Context's fcontext: 15 ns a round trip here); POSIX
// swapcontext also sets the signal mask, a system call a switch (560 ns a round trip).
//
// Rules for the body: it throws nothing (an exception reaching the bottom of the stack ends the
// program), and at a `yield` it holds nothing that owns memory, since a stack destroyed while its
// body is suspended is dropped without unwinding.  The body touches no thread_local across a
// `yield`: it may be resumed on another thread, and a compiler keeps thread_local addresses.
//
// Thread safety: a value owned by one thread at a time; it may be resumed from any thread.
#pragma once

#include <cstddef>

namespace vel::xml::de {

class ParseStack {
 public:
  using Body = void (*)(void* arg) noexcept;

  // Takes a stack (the thread's kept one, or a new mapping); the body starts at the first resume.
  ParseStack(Body body, void* arg);
  // Gives the stack back to the thread, abandoning the body if it is suspended.
  ~ParseStack();
  ParseStack(const ParseStack&) = delete;
  ParseStack& operator=(const ParseStack&) = delete;

  // Runs the body until it yields or returns.
  void resume();
  // From the body: switches back to the caller of `resume`, which returns.
  void yield();
  // True once the body has returned.
  bool done() const { return done_; }

 private:
  [[noreturn]] void run(void* caller_context) noexcept;
  void* jump_to_caller();

  Body body_;
  void* arg_;
  void* memory_ = nullptr;  // the mapping: guard page, then the stack
  void* body_context_ = nullptr;
  void* caller_context_ = nullptr;
  bool done_ = false;
  // Sanitizer bookkeeping: the stack the body was resumed from, and each side's saved state.
  const void* caller_bottom_ = nullptr;
  std::size_t caller_size_ = 0;
  void* caller_fake_stack_ = nullptr;
  void* body_fake_stack_ = nullptr;
  void* tsan_body_ = nullptr;
  void* tsan_caller_ = nullptr;
};

}  // namespace vel::xml::de
