// A small program that serves the MCP server over streamable HTTP and stdio on the catalogue
// "system.db" beside its executable (or the path given as the first argument), with the real
// database service.  The peer tests and the benchmark drive it like the service itself: they
// learn the HTTP endpoint from the `info` tool over stdio, or from the line "MCP_HTTP_PORT=<port>"
// on standard error.
//
// With MCP_TEST_SERVER_COPIES=<n> (1 to 8) in its environment it serves one tool more,
// `copy_arguments`, that holds n deep copies of its arguments while it answers, as a handler that
// keeps what it was given to work on does: the endpoint tests flood it to see that what a
// handler makes of a request stays within the memory budget's bound.
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/platform.hpp"
#include "base/runtime.hpp"
#include "database/manager.hpp"
#include "services/database/database_service.hpp"
#include "services/mcp_server/mcp_server.hpp"
#include "services/mcp_server_service/mcp_server_service.hpp"

namespace {

using namespace vel;
using namespace vel::service;

class Context : public IContext {
 public:
  std::uint16_t mcp_port() const override { return port_; }
  bool allow_stdio() const override { return allow_; }
  void set_mcp_port(std::uint16_t p) override {
    port_ = p;
    allow_ = true;
    std::fprintf(stderr, "MCP_HTTP_PORT=%u\n", static_cast<unsigned>(p));
    std::fflush(stderr);
  }
  void set_allow_stdio(bool a) override { allow_ = a; }

 private:
  std::atomic<std::uint16_t> port_{0};
  std::atomic<bool> allow_{true};
};

class NoBroker : public MqttdServiceInterface {
 public:
  std::uint16_t get_port() override { return 0; }
};

// The values in a JSON tree, itself included.
std::size_t values_in(const mcp::Json& j) {
  std::size_t n = 1;
  if (j.is_structured())
    for (const auto& v : j) n += values_in(v);
  return n;
}

// The service's MCP server with the tool `copy_arguments` beside its own: it copies its arguments
// `copies` times, keeps the copies across a pause of 5 ms (as over a database query), and answers
// how many values each copy holds.
// Thread safety: immutable after construction, as McpServer.
class CopyingServer : public mcp::ServerHandler {
 public:
  CopyingServer(McpDeps deps, int copies) : inner_(std::move(deps)), tools_(inner_.tool_router()) {
    static const auto schema =
        std::make_shared<const mcp::Json>(mcp::Json{{"type", "object"}, {"properties", mcp::Json::object()}});
    tools_.add({"copy_arguments", "Holds copies of its arguments while it answers", schema},
               [copies](const mcp::Json& arguments) -> rt::Task<mcp::ToolOutcome> {
                 const std::vector<mcp::Json> held(static_cast<std::size_t>(copies), arguments);
                 co_await rt::sleep(std::chrono::milliseconds(5));
                 co_return mcp::CallToolResult::success(
                     {"held " + std::to_string(held.size()) + " copies of " + std::to_string(values_in(held.back())) +
                      " values"});
               });
  }
  mcp::Json get_info() const override { return inner_.get_info(); }
  const mcp::ToolRouter& tool_router() const override { return tools_; }
  const mcp::PromptRouter& prompt_router() const override { return inner_.prompt_router(); }

 private:
  McpServer inner_;
  mcp::ToolRouter tools_;
};

}  // namespace

int main(int argc, char** argv) {
  std::string path = argc > 1 ? argv[1]
                              : (std::filesystem::canonical("/proc/self/exe").parent_path() / "system.db").string();
  auto conn = DatabaseManager::connect(path);
  if (!conn) {
    std::fprintf(stderr, "cannot open %s: %s\n", path.c_str(), conn.error().chain().c_str());
    return 1;
  }
  std::shared_ptr<DatabaseServiceInterface> db =
      std::make_shared<DatabaseService>(DatabaseManager::make(std::move(*conn)));
  auto ctx = std::make_shared<Context>();
  auto broker = std::make_shared<NoBroker>();
  McpDeps deps;
  deps.database = [db]() -> Result<std::shared_ptr<DatabaseServiceInterface>> { return db; };
  deps.context = [ctx]() -> Result<std::shared_ptr<IContext>> { return std::shared_ptr<IContext>(ctx); };
  deps.mqttd = [broker]() -> Result<std::shared_ptr<MqttdServiceInterface>> {
    return std::shared_ptr<MqttdServiceInterface>(broker);
  };
  std::shared_ptr<const mcp::ServerHandler> handler;
  if (const char* copies = std::getenv("MCP_TEST_SERVER_COPIES")) {
    const int n = std::atoi(copies);
    if (n < 1 || n > 8) {
      std::fprintf(stderr, "MCP_TEST_SERVER_COPIES must be 1 to 8, not '%s'\n", copies);
      return 1;
    }
    handler = std::make_shared<const CopyingServer>(deps, n);
  }
  auto service = std::make_shared<McpServerService>(deps, mcp::HttpSettings{}, 0, 1, handler);

  rt::Runtime runtime;
  int code = runtime.block_on([](std::shared_ptr<McpServerService> svc) -> rt::Task<int> {
    auto ex = co_await boost::asio::this_coro::executor;
    auto done = std::make_shared<rt::OneShot>();
    auto result = std::make_shared<std::atomic<int>>(0);
    auto http = rt::spawn(ex, [](auto svc, auto done, auto result) -> rt::Task<void> {
      Status st = co_await svc->start_http(0);
      if (!st) std::fprintf(stderr, "MCP server finished: %s\n", st.error().text().c_str());
      result->store(st ? 0 : 1);
      done->notify();
    }(svc, done, result));
    auto stdio = rt::spawn(ex, [](auto svc, auto done, auto result) -> rt::Task<void> {
      Status st = co_await svc->start_stdio();
      result->store(st ? 0 : 1);
      done->notify();
    }(svc, done, result));
    co_await done->wait();
    http.cancel();
    stdio.cancel();
    co_return result->load();
  }(service));
  std::fflush(stderr);
  ::_exit(code);
}
