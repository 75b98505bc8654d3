// One MCP HTTP connection's request cycle, stage by stage, as its task runs it (http_server.cpp
// accepts it and starts the task): wait for a request (kept alive), read its head, give the
// go-ahead to a client that waits for one, read its body (connection_read.cpp); answer: measure
// the request, give its tree room and read it, wait for its turn, route it with its making
// metered, write the answer (connection_answer.cpp); or refuse and close.  Each stage sets its
// deadline and tells the table where it is, and every byte received or taken by the socket tells
// it the connection made progress.  What the body, the tree, the making and the answer hold are
// the connection's claims in the table (connection_table.hpp).
#pragma once

#include <array>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <tuple>

#include "base/runtime.hpp"
#include "connection_table.hpp"
#include "mcp/http_router.hpp"
#include "mcp/request_reader.hpp"
#include "watchdog.hpp"

namespace vel::mcp {

class Connection;

// What a connection shares with the table that may shed it or grant it memory: both are posted
// to the connection's lane and find the connection there (or, before its task has started, mark
// it).  The table chose by the stage it last saw; a connection that has since begun to be routed
// is not cut off but closes once its answer is written.
struct ShedCell {
  Connection* conn = nullptr;  // all touched on the connection's lane only
  bool shed = false;
  void fire();
  void wake();
};

// The size of a connection's read buffer, and so of what one read can give the request reader.
inline constexpr std::size_t kReadBuffer = 16 * 1024;

// A 503 that tells the client to come back, with `busy_retry_after`: in the place of the request
// `id`, when one was read.
HttpReply busy_reply(const HttpSettings& settings, std::string text, const Json& id = nullptr);

class Connection {
 public:
  using tcp = boost::asio::ip::tcp;
  using error_code = boost::system::error_code;

  // `ex` is the connection's lane, `shared` the runtime's own context (whose lanes a return of
  // freed memory reaches).
  Connection(tcp::socket socket, HttpRouter& router, std::shared_ptr<ConnectionTable> table, ConnectionSlot& slot,
             ShedCell& cell, const rt::Executor& ex, rt::Executor shared);
  ~Connection() { cell_.conn = nullptr; }  // the cell reaches the connection only while it lives

  rt::Task<void> run(Clock::time_point accepted);

  // Closes the connection at once, to make room for another (on its lane, from the cell).
  void shed() {
    slot_.watch(-1);  // its socket closes now
    dog_.shed();
    room_.cancel();
  }
  // Its waiting reservation was granted (on its lane, from the cell).
  void granted() {
    granted_ = true;
    room_.cancel();
  }
  Stage stage() const { return stage_; }

 private:
  void enter(Stage s) {
    stage_ = s;
    slot_.enter(s);
  }
  void progress() { slot_.enter(stage_); }
  // How long a request's headers may take: the header timeout, or under pressure (the table's
  // places three quarters taken) the stall time.
  Clock::duration header_time() const;

  // connection_read.cpp: the stages that read.
  rt::Task<bool> next_request();
  rt::Task<bool> read_head(Clock::time_point deadline);
  rt::Task<bool> go_ahead();
  rt::Task<bool> read_body();
  rt::Task<bool> body_room(Clock::time_point deadline);
  rt::Task<bool> refused_or_on();
  rt::Task<void> refuse(HttpReply reply);
  void feed();
  rt::Task<std::tuple<error_code, std::size_t>> read_some();

  // connection_answer.cpp: the stages that answer.
  rt::Task<bool> answer();
  enum class Turn { Routed, Shed, Gone, Late, Refused };
  rt::Task<Turn> turn(std::uint64_t kind);
  enum class Room { Given, Refused, Gone };
  rt::Task<Room> tree_room(std::size_t bytes);
  rt::Task<bool> granted_by(Clock::time_point deadline);
  bool client_gone();
  rt::Task<bool> send_final(HttpReply reply);
  rt::Task<bool> write(const HttpReply& reply, unsigned version, bool keep_alive);

  tcp::socket socket_;
  Watchdog dog_;
  boost::asio::steady_timer room_;  // a wait for room or for a turn in the budget
  rt::Executor ex_;
  rt::Executor shared_;
  HttpRouter& router_;
  const HttpSettings& settings_;
  std::shared_ptr<ConnectionTable> table_;
  ConnectionSlot& slot_;
  ShedCell& cell_;
  RequestReader reader_;
  Stage stage_ = Stage::Headers;
  bool granted_ = false;       // the waiting room or turn was granted
  std::size_t body_held_ = 0;  // what the table holds for the body being read
  // What has been read and not yet taken: the reader takes everything up to the end of a
  // request, so only the beginning of a pipelined next request stays here.
  std::array<char, kReadBuffer> buf_;
  std::size_t begin_ = 0, end_ = 0;
};

}  // namespace vel::mcp
