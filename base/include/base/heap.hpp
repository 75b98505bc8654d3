// What the process's heap holds, counted where it is handed out: the global allocation functions
// (operator new and delete, every form) are replaced by ones that count each block's usable size
// and its header as they give it and take it back, so every container, string, JSON tree,
// coroutine frame and copy a handler makes is in the count without telling anyone.  Blocks that C
// code takes with malloc (SQLite's page cache, expat's buffers) are not in it.
//
// The count is kept per thread: a thread adds to its own counter with plain stores (no atomic
// read-modify-write), and `heap_in_use` adds up the counters of every thread that ever allocated.
// A block freed on another thread than the one that took it is subtracted there, so a counter can
// go below zero while the sum stays right.  The work of a task is attributed the same way: the
// runtime notes the thread's counter each time it resumes and suspends a task (log::TaskSlotScope),
// so `task_heap` is what the running task has taken, net, across all its resumptions.
//
// Thread safety: every function may be called from any thread at once.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vel::rt {

// The bytes of heap blocks handed out by operator new and not yet deleted, every thread's, as
// the allocator sizes them (usable size and header).  Costs a read of each thread's counter.
std::size_t heap_in_use() noexcept;
// Adds what `source` tells to heap_in_use: the bytes another allocator of the process holds, such
// as SQLite's (sqlite3_memory_used), whose sorter alone took 50 MB for one query over 100,000 rows.
// One source at a time; the last set stays.
void count_also(std::size_t (*source)() noexcept) noexcept;
// This thread's counter: what it has allocated less what it has freed, since it began.
std::int64_t thread_heap() noexcept;
// What the running task has allocated less what it has freed since it began, across all its
// resumptions; outside a task, this thread's counter.
std::int64_t task_heap() noexcept;
// The process's resident anonymous memory (its heap pages and stacks as the kernel counts them:
// RssAnon), read from /proc/self/statm; 0 when it cannot be read.
std::size_t anon_resident() noexcept;
// The same, read at most once every 5 ms by the whole process (a reading takes the process's
// memory map lock, which every page fault of every thread takes too): for callers on hot paths.
// 0 in a sanitizer's build, whose allocator keeps freed blocks in a quarantine of its own.
std::size_t anon_resident_recent() noexcept;

}  // namespace vel::rt
