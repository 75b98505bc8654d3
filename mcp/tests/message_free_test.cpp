// A message's tree freed, as the heap's own count sees it: a request whose "params" hold a long
// list is freed without a second list beside it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/heap.hpp"
#include "mcp/json_rpc.hpp"

namespace vel::mcp {
namespace {

constexpr std::int64_t kKiB = 1024;

std::string request_with_numbers(std::size_t count) {
  std::string body = R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"get_pou","arguments":{"pad":[)";
  for (std::size_t i = 0; i < count; ++i) body += i ? ",0" : "0";
  return body + "]}}}";
}

Message message_of(const std::string& text) {
  auto parsed = parse_json(text);
  auto classified = classify(std::move(std::get<Json>(parsed)));
  return std::move(std::get<Message>(classified));
}

// What freeing takes beside what is freed: the most the thread's count rose above where it was.
template <class Free>
std::int64_t taken_while(Free free) {
  rt::mark_thread_heap();
  const std::int64_t before = rt::thread_heap();
  free();
  return rt::thread_heap_high() - before;
}

TEST(MessageFree, AMessagesParamsAreFreedWithoutASecondListBesideThem) {
  const std::string text = request_with_numbers(200'000);  // a list of 3.2 MB
  auto m = std::make_unique<Message>(message_of(text));
  const std::int64_t taken = taken_while([&] { m.reset(); });
  EXPECT_LE(taken, 16 * kKiB);
  // What it mends: the same tree freed by nlohmann's destructor.
  auto tree = std::make_unique<Json>(std::get<Json>(parse_json(text)));
  const std::int64_t by_nlohmann = taken_while([&] { tree.reset(); });
  EXPECT_GT(by_nlohmann, 3'000 * kKiB) << "a list of its elements, as large as theirs, then freed";
}

}  // namespace
}  // namespace vel::mcp
