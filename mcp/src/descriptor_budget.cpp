/*
 * Works out how many connections the process may hold open under its file descriptor limit, once
 * its own needs are set aside.
 */
#include "mcp/descriptor_budget.hpp"

#include <sys/resource.h>

#include <algorithm>

namespace vel::mcp {

std::uint64_t descriptor_limit() {
  rlimit lim{};
  if (::getrlimit(RLIMIT_NOFILE, &lim) != 0) return 1024;
  return lim.rlim_cur == RLIM_INFINITY ? UINT64_MAX : static_cast<std::uint64_t>(lim.rlim_cur);
}

std::uint64_t raise_descriptor_limit() {
  rlimit lim{};
  if (::getrlimit(RLIMIT_NOFILE, &lim) == 0 && lim.rlim_cur < lim.rlim_max) {
    rlimit raised = lim;
    raised.rlim_cur = lim.rlim_max;
    (void)::setrlimit(RLIMIT_NOFILE, &raised);
  }
  return descriptor_limit();
}

std::size_t connection_cap(std::uint64_t limit, std::size_t configured, DescriptorNeeds needs) {
  constexpr std::size_t kFloor = 16;
  const std::uint64_t own = needs.total();
  // With a limit of 1024 and needs of 100, 924 are left; with 110 the floor of 16 applies, and the
  // unsigned subtraction cannot wrap.
  const std::uint64_t left = limit > own + kFloor ? limit - own : kFloor;
  return static_cast<std::size_t>(std::min<std::uint64_t>(configured, left));
}

}  // namespace vel::mcp
