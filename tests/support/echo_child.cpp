// A tiny child program for the harness's own tests: echoes standard-input lines to standard
// output, reports SIGINT on standard error and exits with the status given as its first argument.
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

static std::atomic<bool> g_stop{false};

int main(int argc, char** argv) {
  int code = argc > 1 ? std::atoi(argv[1]) : 0;
  struct sigaction sa {};
  sa.sa_handler = [](int) { g_stop = true; };
  sigaction(SIGINT, &sa, nullptr);
  std::cerr << "ready " << (std::getenv("ECHO_TAG") ? std::getenv("ECHO_TAG") : "") << std::endl;
  std::string line;
  while (!g_stop && std::getline(std::cin, line)) std::cout << "echo: " << line << std::endl;
  if (g_stop) std::cerr << "interrupted" << std::endl;
  return code;
}
