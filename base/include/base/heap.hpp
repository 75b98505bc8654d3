// What the process's heap holds, counted where it is handed out: the global allocation functions
// (operator new and delete, every form) are replaced by ones that count each block's usable size
// and its header as they give it and take it back, so every container, string, JSON tree,
// coroutine frame and copy a handler makes is in the count without telling anyone.  Another
// allocator of the process that hands out blocks of its own (SQLite's, given malloc-backed
// methods that count) adds them with `count_outside`; blocks C code takes with plain malloc
// (expat's buffers) are not in it.
//
// The count is kept per thread with plain stores: what the thread has allocated less what it has
// freed (exact), and what it has not yet added to the process's total, which it adds with one
// atomic add every 64 KiB either way, and when it ends.  `heap_in_use` is that total, one load:
// it may lag each other thread by less than 64 KiB.  A block freed on another thread than the one
// that took it is subtracted there, so a thread's figure can go below zero while the total stays
// right.  The work of a task is attributed the same way: the runtime notes the thread's figure
// each time it resumes and suspends a task (log::TaskSlotScope), so `task_heap` is what the
// running task has taken, net, across all its resumptions.
//
// Thread safety: every function may be called from any thread at once.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vel::rt {

// The bytes of heap blocks handed out and not yet given back, every thread's, as the allocator
// sizes them (usable size and header): exact for the calling thread's own, within 64 KiB for
// each other thread's.
std::size_t heap_in_use() noexcept;
// Adds `bytes` (taken; negative: given back) to heap_in_use and to no thread's or task's own
// figure: the blocks another allocator of the process hands out, such as SQLite's, whose sorter
// alone took 50 MB for one query over 100,000 rows.
void count_outside(std::int64_t bytes) noexcept;
// This thread's figure: what it has allocated less what it has freed, since it began.
std::int64_t thread_heap() noexcept;
// What the running task has allocated less what it has freed since it began, across all its
// resumptions; outside a task, this thread's counter.
std::int64_t task_heap() noexcept;
// The most `task_heap` has been since `mark_task_heap` (a copy made and freed between two looks
// at task_heap is in it), and the mark.
std::int64_t task_heap_high() noexcept;
void mark_task_heap() noexcept;
// The same for this thread's counter (the runtime's, for tasks).
std::int64_t thread_heap_high() noexcept;
void mark_thread_heap() noexcept;
// The process's resident anonymous memory (its heap pages and stacks as the kernel counts them:
// RssAnon), read from /proc/self/statm; 0 when it cannot be read.
std::size_t anon_resident() noexcept;
// The same, read at most once every 5 ms by the whole process (a reading takes the process's
// memory map lock, which every page fault of every thread takes too): for callers on hot paths.
// 0 in a sanitizer's build, whose allocator keeps freed blocks in a quarantine of its own.
std::size_t anon_resident_recent() noexcept;

}  // namespace vel::rt
