// A small program that serves the MCP server over streamable HTTP and stdio on the catalogue
// "system.db" beside its executable (or the path given as the first argument), with the real
// database service.  The peer tests and the benchmark drive it like the service itself: they
// learn the HTTP endpoint from the `info` tool over stdio, or from the line "MCP_HTTP_PORT=<port>"
// on standard error.
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <string>

#include "base/platform.hpp"
#include "base/runtime.hpp"
#include "database/manager.hpp"
#include "services/database/database_service.hpp"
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
  auto service = std::make_shared<McpServerService>(deps);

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
