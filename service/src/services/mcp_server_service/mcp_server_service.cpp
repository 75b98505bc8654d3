/*
 * Serves one MCP handler over a loopback TCP listener and over a pair of file descriptors. Each
 * transport is a coroutine that sets itself up, runs until serving ends and reports the end as a
 * status. They meet only in the context service: the HTTP side stores its bound port there, and
 * the stdio side polls it for permission to start.
 */
#include "services/mcp_server_service/mcp_server_service.hpp"

#include <boost/asio/error.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/system/system_error.hpp>

#include "mcp/descriptor_budget.hpp"
#include "mcp/http_server.hpp"
#include "mcp/stdio_transport.hpp"
#include "services/mcp_server/mcp_server.hpp"

namespace vel::service {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using namespace std::chrono_literals;

McpServerService::McpServerService(McpDeps deps, mcp::HttpSettings settings, int in_fd, int out_fd,
                                   std::shared_ptr<const mcp::ServerHandler> handler)
    : deps_(std::move(deps)), settings_(settings), in_fd_(in_fd), out_fd_(out_fd), handler_(std::move(handler)) {}

rt::Task<Status> McpServerService::start_http(std::uint16_t port) {
  log::ScopedSpan span(log::Level::Info, kMcpServiceTarget, "start_http", {log::Field("port", unsigned{port})});
  const std::string bind_address = "127.0.0.1:" + std::to_string(port);
  // One registry for every session.
  std::shared_ptr<const mcp::ServerHandler> handler = handler_ ? handler_ : std::make_shared<const McpServer>(deps_);

  auto ex = co_await asio::this_coro::executor;
  // The acceptor needs an io_context, so the executor's context is cast down to one. The coroutine
  // must therefore run on an io_context executor.
  auto& ctx = static_cast<asio::io_context&>(asio::query(ex, asio::execution::context));
  tcp::acceptor acceptor(ctx);
  boost::system::error_code ec;
  const tcp::endpoint ep(asio::ip::make_address_v4("127.0.0.1"), port);
  acceptor.open(ep.protocol(), ec);
  // Address reuse has to be set before the bind to affect it. Each step runs only while `ec` is
  // clear, so the error reported below is that of the first step that failed.
  if (!ec) acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
  if (!ec) acceptor.bind(ep, ec);
  if (!ec) acceptor.listen(asio::socket_base::max_listen_connections, ec);
  if (ec) co_return Error("无法绑定到地址 " + bind_address + ": " + ec.message());
  // With `port` 0 the number is known only after the bind, so it is read back here. The context
  // service, the router and the log lines use this port, not the argument.
  const tcp::endpoint local = acceptor.local_endpoint(ec);
  if (ec) co_return Error("无法获取本地地址: " + ec.message());

  auto context = deps_.context();
  if (!context) co_return std::move(context).error();
  (*context)->set_mcp_port(local.port());

  mcp::HttpSettings settings = settings_;
  // Works on a copy, so the cap derived from the descriptor limit does not alter the configured
  // settings.
  settings.max_connections = mcp::connection_cap(mcp::descriptor_limit(), settings.max_connections);
  auto router = std::make_shared<mcp::HttpRouter>(handler, settings, local.port());
  const std::string shown = local.address().to_string() + ":" + std::to_string(local.port());
  log::info(kMcpServiceTarget, "MCP HTTP服务器已在 " + shown + " 上启动，路径: /mcp");
  log::info(kMcpServiceTarget, "MCP HTTP server listening on " + shown + "/mcp");

  Status served = co_await mcp::serve_http(acceptor, router);
  if (served) {
    log::info(kMcpServiceTarget, "MCP HTTP server completed successfully");
    co_return ok();
  }
  log::error(kMcpServiceTarget, "MCP HTTP server error: " + served.error().text());
  co_return Error("服务器运行错误: " + served.error().text());
}

rt::Task<Status> McpServerService::start_stdio() {
  log::ScopedSpan span(log::Level::Info, kMcpServiceTarget, "start_stdio");
  // Permission is polled every 100 ms, so serving can begin up to about that long after it is
  // granted. Nothing is read from the input before then.
  auto context = deps_.context();
  if (!context) co_return std::move(context).error();
  while (!(*context)->allow_stdio()) co_await rt::sleep(100ms);

  std::shared_ptr<const mcp::ServerHandler> handler = handler_ ? handler_ : std::make_shared<const McpServer>(deps_);
  log::info(kMcpServiceTarget, "Starting MCP stdio server...");
  mcp::StdioTransport transport(co_await asio::this_coro::executor, handler, in_fd_, out_fd_);
  Status started = co_await transport.start();
  if (!started) {
    log::error(kMcpServiceTarget, "Failed to start MCP stdio server: " + started.error().text());
    log::info(kMcpServiceTarget, "MCP stdio server failed to start, but continuing...");
    // This loop has no exit of its own: the task ends here only when it is destroyed or the sleep
    // throws.
    for (;;) co_await rt::sleep(1s);  // a stdio failure must not end the process
  }
  log::info(kMcpServiceTarget, "MCP stdio server started successfully, waiting for requests...");
  Status served;
  try {
    served = co_await transport.serve();
  } catch (const boost::system::system_error& e) {
    // An aborted operation means cancellation, so it passes on as an exception instead of becoming
    // an error status. This handler must stand before the one for `std::exception`, the base
    // class, which would otherwise catch it too.
    if (e.code() == asio::error::operation_aborted) throw;
    served = Error(e.what());
  } catch (const std::exception& e) {
    served = Error(e.what());
  }
  if (served) {
    log::info(kMcpServiceTarget, "MCP stdio server completed successfully");
    co_return ok();
  }
  log::error(kMcpServiceTarget, "MCP stdio server error: " + served.error().text());
  co_return served;
}

std::shared_ptr<McpServiceInterface> make_mcp_server_service() { return std::make_shared<McpServerService>(); }

}  // namespace vel::service
