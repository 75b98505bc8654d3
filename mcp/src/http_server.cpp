#include "mcp/http_server.hpp"

#include <array>
#include <atomic>
#include <boost/asio/as_tuple.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <utility>

#include "connection.hpp"
#include "connection_table.hpp"

namespace vel::mcp {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using error_code = boost::system::error_code;

namespace {

constexpr auto kAsTuple = asio::as_tuple(asio::use_awaitable);

// Tends the table while it lives, every `tick`: closes the holders that have stalled while room
// is wanted (ConnectionTable::sweep), and gives freed memory back to the system once the
// allocator keeps 64 MiB of it (ConnectionTable::return_due).  The return runs here, on the server's own executor, not on a lane: it takes
// each arena's lock in turn and took 20 to 300 ms under a flood of makings of 170 MB each, which
// no connection of a lane should wait for.  A tick of 50 ms at most: a flood of makings of 54 MB
// freed on every lane grew the arenas by up to a few hundred MB a second.
rt::Task<void> tend_budget(std::weak_ptr<ConnectionTable> watched, Clock::duration stall) {
  const auto tick = std::clamp<Clock::duration>(stall / 4, std::chrono::milliseconds(10), std::chrono::milliseconds(50));
  for (;;) {
    co_await rt::sleep(tick);
    auto table = watched.lock();
    if (!table) co_return;
    table->sweep(Clock::now());
    if (!table->return_due()) continue;
    rt::return_free_memory(co_await asio::this_coro::executor);
    table->returned();
  }
}

rt::Task<void> connection(tcp::socket socket, std::shared_ptr<HttpRouter> router,
                          std::shared_ptr<ConnectionTable> table, std::shared_ptr<ConnectionSlot> slot,
                          std::shared_ptr<ShedCell> cell, rt::Executor shared) {
  struct Leave {
    ConnectionTable& table;
    ConnectionSlot& slot;
    ~Leave() { table.leave(slot); }
  } leave{*table, *slot};
  const auto accepted = Clock::now();
  if (cell->shed) co_return;
  auto conn = std::make_unique<Connection>(std::move(socket), *router, table, *slot, *cell,
                                           co_await asio::this_coro::executor, std::move(shared));
  co_await conn->run(accepted);
}

// A newcomer that finds every connection at work: told to come back (503 with Retry-After)
// rather than reset.  At most `kMaxTurnedAway` are being told at once; past that the
// connection is closed at once.
constexpr int kMaxTurnedAway = 32;

rt::Task<void> turn_away(tcp::socket socket, std::string wire, std::shared_ptr<std::atomic<int>> count) {
  struct Done {
    std::atomic<int>& n;
    ~Done() { --n; }
  } done{*count};
  Watchdog dog(socket, co_await asio::this_coro::executor);
  dog.expires_after(std::chrono::seconds(1));
  auto [ec, n] = co_await asio::async_write(socket, asio::buffer(wire), kAsTuple);
  if (ec) co_return;
  error_code ignored;
  socket.shutdown(tcp::socket::shutdown_send, ignored);
  std::array<char, 4096> scratch;
  for (std::size_t dropped = 0; dropped < 64 * 1024;) {  // what the client has sent, so it sees the answer
    auto [rec, rn] = co_await socket.async_read_some(asio::buffer(scratch), kAsTuple);
    if (rec) break;
    dropped += rn;
  }
  dog.idle();
}

bool out_of_descriptors(const error_code& ec) {
  return ec == asio::error::no_descriptors || ec == boost::system::errc::too_many_files_open_in_system;
}

}  // namespace

rt::Task<Status> serve_http(tcp::acceptor& acceptor, std::shared_ptr<HttpRouter> router) {
  auto ex = co_await asio::this_coro::executor;
  const HttpSettings& settings = router->settings();
  auto table = std::make_shared<ConnectionTable>(
      ConnectionTable::Limits{.capacity = settings.max_connections, .budget = settings.memory_budget,
                              .stall = settings.stall_time});
  rt::spawn(ex, tend_budget(table, settings.stall_time));
  auto turned_away = std::make_shared<std::atomic<int>>(0);
  const HttpReply busy = busy_reply(settings, "Service Unavailable: too many connections");
  const std::string busy_wire = wire_head(busy, 11, false) + busy.body;
  for (;;) {
    // Each connection keeps to one lane: its reads, its call and its answer stay on one thread.
    auto lane = rt::lane_executor(ex);
    auto [ec, socket] = co_await acceptor.async_accept(lane, kAsTuple);
    if (ec) {
      if (ec == asio::error::operation_aborted) throw boost::system::system_error(ec);
      if (out_of_descriptors(ec)) {
        // Make room as at the cap: the shed connection's descriptor is free once its lane has
        // closed it, a moment later.  With nothing to shed, wait for a connection to end.
        bool shed = table->shed_one();
        co_await rt::sleep(shed ? std::chrono::milliseconds(1) : std::chrono::milliseconds(10));
        continue;
      }
      if (ec == asio::error::no_buffer_space || ec == asio::error::no_memory ||
          ec == asio::error::connection_aborted) {
        co_await rt::sleep(std::chrono::milliseconds(10));
        continue;
      }
      co_return Error(ec.message());
    }
    auto cell = std::make_shared<ShedCell>();
    auto slot = table->admit([lane, cell] { asio::post(lane, [cell] { cell->fire(); }); },
                             [lane, cell] { asio::post(lane, [cell] { cell->wake(); }); });
    if (!slot) {
      if (turned_away->fetch_add(1) < kMaxTurnedAway) {
        rt::spawn(lane, turn_away(std::move(socket), busy_wire, turned_away));
      } else {
        --*turned_away;
        error_code ignored;
        socket.close(ignored);
      }
      continue;
    }
    rt::spawn(lane, connection(std::move(socket), router, table, std::move(slot), std::move(cell), ex));
  }
}

}  // namespace vel::mcp
