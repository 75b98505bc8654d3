#include "mcp/http_server.hpp"

#include <array>
#include <atomic>
#include <boost/asio/as_tuple.hpp>
#include <boost/asio/bind_executor.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <utility>

#include "answer_account.hpp"
#include "base/memory_meter.hpp"
#include "connection_table.hpp"
#include "mcp/request_reader.hpp"

namespace vel::mcp {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using error_code = boost::system::error_code;

namespace {

constexpr auto kAsTuple = asio::as_tuple(asio::use_awaitable);

// The time limit of a connection's pending read or write.  When it passes, the socket is closed
// and the operation ends with an error; or, for a limit set with `answer_on_expiry`, the
// operation is only cancelled and `expired` tells, so that the connection can still answer
// (408).  One timer serves the whole connection and is moved only when the limit comes earlier
// than it is set for, or when it goes off early (it then waits again for the current limit):
// setting a limit per read and per write, or moving a body's limit on with every read, costs no
// system call.  The timer's handler runs on the connection task's executor, in turn with the task.
class Watchdog {
 public:
  Watchdog(tcp::socket& socket, const rt::Executor& task_ex)
      : socket_(socket), timer_(socket.get_executor()), ex_(task_ex), live_(std::make_shared<Watchdog*>(this)) {}
  ~Watchdog() { *live_ = nullptr; }
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

  // The next operation must end by `deadline`.
  void expires_at(Clock::time_point deadline, bool answer_on_expiry = false) {
    deadline_ = deadline;
    pending_ = true;
    expired_ = false;
    answer_ = answer_on_expiry;
    if (!armed_ || deadline_ < timer_.expiry()) arm();
  }
  void expires_after(Clock::duration d, bool answer_on_expiry = false) { expires_at(Clock::now() + d, answer_on_expiry); }
  // No operation is pending: the limit does not run.
  void idle() { pending_ = false; }
  // True when the last limit set with `answer_on_expiry` has passed.
  bool expired() const { return expired_; }
  // Closes the connection at once (it is shed to make room for another).
  void shed() {
    shed_ = true;
    error_code ignored;
    socket_.close(ignored);
  }
  bool was_shed() const { return shed_; }

 private:
  void arm() {
    armed_ = true;
    timer_.expires_at(deadline_);
    timer_.async_wait(asio::bind_executor(ex_, [live = live_](error_code ec) {
      if (Watchdog* w = *live; w && !ec) w->fired();
    }));
  }
  void fired() {
    armed_ = false;
    if (!pending_) return;
    if (Clock::now() < deadline_) return arm();
    error_code ignored;
    if (answer_) {
      expired_ = true;
      socket_.cancel(ignored);
    } else {
      socket_.close(ignored);
    }
  }

  tcp::socket& socket_;
  asio::steady_timer timer_;
  rt::Executor ex_;
  std::shared_ptr<Watchdog*> live_;  // cleared when the watchdog goes, before its timer's handler runs
  Clock::time_point deadline_{};
  bool pending_ = false;
  bool armed_ = false;
  bool answer_ = false;
  bool expired_ = false;
  bool shed_ = false;
};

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
constexpr std::size_t kReadBuffer = 16 * 1024;

// A 503 that tells the client to come back, with `busy_retry_after`: in the place of the request
// `id`, when one was read.
HttpReply busy_reply(const HttpSettings& settings, std::string text, const Json& id = nullptr) {
  HttpReply r = rpc_error_reply(503, -32000, std::move(text), id);
  r.headers.emplace_back("Retry-After", std::to_string(settings.busy_retry_after));
  return r;
}

// Tends the memory budget while the server's table lives: four times per stall time, the
// connections that hold memory and have stalled are closed while room is wanted (see
// ConnectionTable::sweep); and every 2 s the most the connections held during the last 2 s is
// looked at, and once a period stays low after a high mark of 32 MiB (see MemoryReturn), the
// freed memory of every arena goes back to the system.  The runtime lets arenas keep freed
// blocks for reuse, and a flood's bodies and answers, freed in a different order than they were
// made, leave the arenas with gigabytes of free pages that nothing else would give back.
constexpr auto kMemoryPeriod = std::chrono::seconds(2);
constexpr std::size_t kMemoryHighMark = std::size_t{32} << 20;

// What requests' trees and the makings of answers free goes back to the system while a flood
// lasts.  What those of 1 MiB or more (a step of their accounts) freed adds up to a debt (see
// FreedMemoryDebt), owed in the table until it has gone back, and a request's tree asks for its
// room beside it; once the debt reaches 64 MiB the memory goes back on the shared context's
// threads, not on a lane: giving it back takes each arena's lock in turn and took 20 to 300 ms
// (36 ms median) under a flood of makings of 170 MB each, which no connection of the lane should
// wait for.  Returns asked for while one is under way are made by one more after it.  One
// request that took 64 MiB or more by itself (a tree of 4 MB of `{}` is 123 MB) gives it back at
// once, on its lane, before its room goes back to the table: a tree granted that room while the
// last one's pages were still being returned held the process at the budget and a tree over it
// (404 MiB for a budget of 256 MiB, under a flood of such trees).
//
// Thread safety: `made` may be called from any lane at once.
constexpr std::size_t kLargeMaking = std::size_t{1} << 20;
constexpr std::size_t kFreedDebt = std::size_t{64} << 20;

// Gives freed memory back to the system, and takes what the table owed before off it.
void return_owed(ConnectionTable& table) {
  const std::size_t owed = table.owed();
  rt::return_free_memory();
  table.repaid(owed);
}

class FreedMemory : public std::enable_shared_from_this<FreedMemory> {
 public:
  FreedMemory(rt::Executor shared, std::shared_ptr<ConnectionTable> table)
      : shared_(std::move(shared)), table_(std::move(table)) {}
  // A request's tree and its answer's making, which took `peak` bytes at their most (as the table
  // and the making's account saw them), have been freed.
  void made(std::size_t peak) {
    if (peak >= kFreedDebt) {  // as much as the debt at once: given back now, on this thread
      rt::return_free_memory();
      return;
    }
    if (peak >= kLargeMaking) table_->owe(peak);
    if (!debt_.made(peak) || asked_.fetch_add(1, std::memory_order_acq_rel) != 0) return;
    asio::post(shared_, [self = shared_from_this()] {
      for (int n = self->asked_.load(std::memory_order_acquire);;) {
        return_owed(*self->table_);
        const int left = self->asked_.fetch_sub(n, std::memory_order_acq_rel) - n;
        if (left == 0) break;
        n = left;
      }
    });
  }

 private:
  rt::Executor shared_;
  std::shared_ptr<ConnectionTable> table_;
  FreedMemoryDebt debt_{kLargeMaking, kFreedDebt};
  std::atomic<int> asked_{0};  // returns asked for and not yet made
};

rt::Task<void> tend_budget(std::weak_ptr<ConnectionTable> watched, Clock::duration stall) {
  MemoryReturn when(kMemoryHighMark);
  const auto tick = std::max<Clock::duration>(stall / 4, std::chrono::milliseconds(10));
  auto period_end = Clock::now() + kMemoryPeriod;
  for (;;) {
    co_await rt::sleep(tick);
    auto table = watched.lock();
    if (!table) co_return;
    const auto now = Clock::now();
    table->sweep(now);
    if (now < period_end) continue;
    period_end = now + kMemoryPeriod;
    if (when.after_period(table->take_peak())) return_owed(*table);
  }
}

// One connection's request cycle, stage by stage, as its task runs it: wait for a request (kept
// alive), read its head, give the go-ahead to a client that waits for one, read its body, answer;
// or refuse and close.  Each stage sets its deadline and tells the table where it is, and every
// byte received or taken by the socket tells it the connection made progress.  What the body and
// the answer hold is counted in the table's memory budget.
class Connection {
 public:
  Connection(tcp::socket socket, HttpRouter& router, std::shared_ptr<ConnectionTable> table, ConnectionSlot& slot,
             ShedCell& cell, FreedMemory& freed, const rt::Executor& ex)
      : socket_(std::move(socket)),
        dog_(socket_, ex),
        room_(ex),
        ex_(ex),
        router_(router),
        settings_(router.settings()),
        table_(std::move(table)),
        slot_(slot),
        cell_(cell),
        freed_(freed),
        reader_(settings_.request) {}

  rt::Task<void> run(Clock::time_point accepted) {
    cell_.conn = this;
    if (settings_.send_buffer) {
      error_code ignored;
      socket_.set_option(asio::socket_base::send_buffer_size(static_cast<int>(settings_.send_buffer)), ignored);
    }
    auto header_deadline = accepted + settings_.header_timeout;
    for (bool first = true;; first = false) {
      if (!first) {
        reader_.reset();
        if (!co_await next_request()) break;
        header_deadline = Clock::now() + settings_.header_timeout;
      }
      if (!co_await read_head(header_deadline)) break;
      if (reader_.status() == RequestReader::Status::Body) {
        if (!co_await go_ahead() || !co_await read_body()) break;
      }
      if (!co_await answer()) break;
    }
    error_code ignored;
    if (!dog_.was_shed()) socket_.shutdown(tcp::socket::shutdown_send, ignored);
  }

  ~Connection() { cell_.conn = nullptr; }  // the cell reaches the connection only while it lives

  // Closes the connection at once, to make room for another (on its lane, from the cell).
  void shed() {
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

  // Kept alive: waits for the first byte of the next request, unless it is here already.
  rt::Task<bool> next_request() {
    if (begin_ == end_) {
      enter(Stage::Idle);
      dog_.expires_after(settings_.connection_idle_timeout);
      auto [ec, n] = co_await read_some();
      dog_.idle();
      if (ec) co_return false;  // closed, shed or idle too long: nothing to answer
    }
    enter(Stage::Headers);
    co_return true;
  }

  rt::Task<bool> read_head(Clock::time_point deadline) {
    feed();
    while (reader_.status() == RequestReader::Status::Head) {
      dog_.expires_at(deadline, /*answer_on_expiry=*/true);
      auto [ec, n] = co_await read_some();
      dog_.idle();
      if (ec) {
        // Something of a request came, not all of its headers: tell the client why it is closed.
        if (dog_.expired() && reader_.started())
          co_await send_final(rpc_error_reply(408, kInvalidRequest, "Request Timeout"));
        co_return false;
      }
      progress();
      feed();
    }
    co_return co_await refused_or_on();
  }

  // `Expect: 100-continue`: tells the client now whether to send its body, with the refusal it
  // would get anyway or with 100.  A client that has started sending needs no go-ahead.
  rt::Task<bool> go_ahead() {
    enter(Stage::Body);
    if (!reader_.expects_continue()) co_return true;
    if (auto refused = router_.refusal(reader_.request())) {
      co_await refuse(std::move(*refused));
      co_return false;
    }
    if (begin_ != end_) co_return true;
    static constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
    dog_.expires_after(settings_.write_grace);
    auto [ec, n] = co_await asio::async_write(socket_, asio::buffer(kContinue), kAsTuple);
    dog_.idle();
    co_return !ec;
  }

  // The body must keep arriving at its minimum rate: its deadline moves on with what arrives.
  // Before each read it gets room in the memory budget for what the read may add.
  rt::Task<bool> read_body() {
    const auto start = Clock::now();
    feed();
    while (reader_.status() == RequestReader::Status::Body) {
      const auto deadline = start + settings_.body_due(reader_.body_bytes()) + settings_.body_grace;
      if (!co_await body_room(deadline)) co_return false;
      dog_.expires_at(deadline);
      auto [ec, n] = co_await read_some();
      dog_.idle();
      if (ec) co_return false;  // closed, shed or too slow
      progress();
      feed();
    }
    table_->end_body(slot_);
    co_return co_await refused_or_on();
  }

  // Room in the budget for the body to take one more read: none to ask for while the room it
  // holds takes the read; else what `HttpSettings::body_room` plans (a step ahead of what it has
  // received, then a block mapped alone, doubling), at once when the budget has it (or when the
  // body stays within a read buffer's size); else the body waits unread, until room is granted
  // or its deadline passes.  False when it did not get room, or the connection was shed.  So a
  // client that declares megabytes and sends a byte a second holds one step, and cannot keep
  // other bodies out; and a body grows by doubling, so it is copied only a few times on its way.
  rt::Task<bool> body_room(Clock::time_point deadline) {
    const std::size_t want = settings_.body_room(reader_, kReadBuffer);
    if (want <= body_held_) co_return true;
    granted_ = false;
    if (!table_->reserve(slot_, want - body_held_, want <= kReadBuffer)) {
      if (!co_await granted_by(deadline)) {
        table_->withdraw(slot_);
        co_return false;
      }
    }
    body_held_ = want;
    reader_.reserve_body(want);
    co_return !dog_.was_shed();
  }

  // Waits until the table grants the room or turn this connection waits for (its `wake`), the
  // connection is shed, or `deadline` passes; true when it was granted.
  rt::Task<bool> granted_by(Clock::time_point deadline) {
    room_.expires_at(deadline);
    while (!granted_ && !dog_.was_shed()) {
      auto [ec] = co_await room_.async_wait(kAsTuple);
      if (!ec) break;  // the deadline passed
    }
    co_return granted_;
  }

  // How a request's wait for its turn to be routed ended: routed; shed meanwhile; its client
  // closed the connection while it waited; or it waited too long.
  enum class Turn { Routed, Shed, Gone, Late };

  // The request's turn to be routed (ConnectionTable::begin_routing): at once, or after waiting
  // in turn, at most `routing_wait`, while the answers being made and written leave no room for
  // its answer.  The request stays in its stage meanwhile, making no progress.  A request that
  // is let through is counted as routed until `routed`; one that was shed, whose client has
  // gone by the end of its wait, or that waited too long, is not.
  rt::Task<Turn> turn(std::uint64_t kind) {
    granted_ = false;
    bool through = table_->begin_routing(slot_, kind);
    bool gone = false;
    if (!through) {
      through = co_await granted_by(Clock::now() + settings_.routing_wait);
      // Let through after the wait ran out, its wake still on its way, it is routed all the same.
      if (!through) through = table_->withdraw(slot_);
      gone = client_gone();
    }
    if (dog_.was_shed() || gone) {
      if (through) table_->routed(slot_, 0, 0, 0);
      co_return gone ? Turn::Gone : Turn::Shed;
    }
    co_return through ? Turn::Routed : Turn::Late;
  }

  // True when the client has closed the connection, or its sending side: the socket has its end
  // (or an error) to give rather than bytes or nothing yet.  Asked of a request that waited for
  // its turn, which is then not routed.  When 500 clients that each waited for a 7.4 MB answer
  // closed at once, the 260 answers made for them afterwards took 4.5 to 10 s of processor time
  // on two busy cores, and held up the answers of a client still there by up to 1.1 s.
  bool client_gone() {
    char c;
    ssize_t n;
    do n = ::recv(socket_.native_handle(), &c, 1, MSG_PEEK | MSG_DONTWAIT);
    while (n < 0 && errno == EINTR);
    return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
  }

  // Room in the budget for the tree the request's message makes (HttpRouter::Call::tree), before
  // it is read (ConnectionTable::reserve_tree): at once when it fits, else in turn with the bodies
  // that wait for room, for at most `routing_wait`.  Given room, or not, or its client gone by the
  // end of its wait (as for a turn: it is not read then, and the connection is closed).
  enum class Room { Given, Refused, Gone };
  rt::Task<Room> tree_room(std::size_t bytes) {
    if (!bytes) co_return Room::Given;
    granted_ = false;
    bool room = table_->reserve_tree(slot_, bytes);
    if (!room) {
      room = co_await granted_by(Clock::now() + settings_.routing_wait);
      if (!room) table_->withdraw(slot_);
      if (client_gone()) co_return Room::Gone;
    }
    co_return room && !dog_.was_shed() ? Room::Given : Room::Refused;
  }

  // Reads the request's message once its tree has room, then routes it in its turn and writes
  // its answer.  The answer's making is counted as it grows (AnswerAccount); when the budget has
  // no room for its next step the making stops, and a 503 goes in the answer's place (as to a
  // request that waited too long for its turn, or for its tree's room), so that memory, not the
  // connection, gives way.
  rt::Task<bool> answer() {
    const unsigned version = reader_.version();
    HttpReply reply;
    std::size_t counted = 0;
    std::size_t freed = 0;  // what the request's tree and the answer's making took, freed with them
    {
      const HttpRequest req = reader_.take_request();
      HttpRouter::Call call = router_.prepare(req);
      const std::size_t tree = call.tree();
      const Room given = co_await tree_room(tree);
      if (given == Room::Gone || dog_.was_shed()) co_return false;
      const bool room = given == Room::Given;
      if (room) freed = tree;
      if (room) router_.read(call);
      const std::uint64_t kind = call.kind();
      const Json id = room ? call.id() : message_id(req.body);
      const Turn t = room ? co_await turn(kind) : Turn::Late;
      if (t == Turn::Shed || t == Turn::Gone) co_return false;
      if (t == Turn::Routed) {
        enter(Stage::Routing);
        AnswerAccount account(*table_, slot_);
        bool made = false;
        {
          rt::MeterScope metered(&account);
          try {
            reply = co_await router_.answer(std::move(call));
            made = true;
          } catch (const rt::NoRoom&) {
          }
        }
        // The request's body and tree and the making's room go with it; the answer is held in
        // their place.
        body_held_ = 0;
        account.settle();
        const std::size_t size = made ? reply.body.capacity() : 0;
        // Only what the handler answered tells what its kind takes (not a refusal of its session).
        const std::uint64_t learnt = made && reply.status != 200 ? 0 : kind;
        // What the tree and the making took is freed now (all of it, when the making was refused;
        // else all but the answer): owed before their room goes back, so that no tree is given
        // that room before the memory has gone back to the system.
        freed_.made(std::exchange(freed, 0) + account.peak());
        if (table_->routed(slot_, learnt, account.peak(), size)) {
          counted = size;
        } else {  // shed meanwhile: no longer counted, it is not written
          made = false;
        }
        if (!made) reply = busy_reply(settings_, "Service Unavailable: no memory for the answer now", id);
      } else {
        // What the request holds (its body, its tree's room) goes back.
        body_held_ = 0;
        table_->routed(slot_, 0, 0, 0);
        reply = busy_reply(settings_,
                           room ? "Service Unavailable: the request waited too long to be routed"
                                : "Service Unavailable: no memory for the request now",
                           id);
      }
    }
    freed_.made(freed);  // a tree read for a request that was not routed, freed with it
    const bool keep_alive = reader_.keep_alive() && !reply.close && !cell_.shed;  // a shed one closes after it
    enter(Stage::Answering);
    co_return co_await write(reply, version, keep_alive, counted) && keep_alive;
  }

  // After the reader has stopped: false, once the refusal is answered, when it refused.
  rt::Task<bool> refused_or_on() {
    if (reader_.status() != RequestReader::Status::Refused) co_return true;
    const RequestRefusal& r = reader_.refusal();
    co_await refuse(rpc_error_reply(r.status, kInvalidRequest, r.reason));
    co_return false;
  }

  // Answers a refusal, then reads and drops what the client is still sending (bounded in bytes
  // and time) so that it sees the answer rather than a reset connection.  Nothing it sends is
  // read as a request again.
  rt::Task<void> refuse(HttpReply reply) {
    enter(Stage::Closing);
    if (!co_await send_final(std::move(reply))) co_return;
    error_code ignored;
    socket_.shutdown(tcp::socket::shutdown_send, ignored);
    dog_.expires_after(std::chrono::seconds(5));
    std::uint64_t dropped = 0;
    while (dropped < 2 * settings_.request.max_body) {
      begin_ = end_ = 0;
      auto [ec, n] = co_await read_some();
      if (ec) break;
      dropped += n;
    }
    dog_.idle();
  }

  // Writes `reply` as the connection's last answer.
  rt::Task<bool> send_final(HttpReply reply) { co_return co_await write(reply, reader_.version(), false); }

  // Writes the head and then the body of `reply`, as they stand (the body is not copied), counted
  // in the budget until they are written (`counted` of it is counted already).  Every byte the
  // socket takes is progress and moves the write's deadline on (`answer_due`): a client that
  // takes none is stalled, and one that takes too little is closed at the deadline.
  rt::Task<bool> write(const HttpReply& reply, unsigned version, bool keep_alive, std::size_t counted = 0) {
    const std::string head = wire_head(reply, version, keep_alive);
    const std::size_t held = head.capacity() + reply.body.capacity();

    table_->charge(slot_, held - std::min(counted, held));
    const std::array<asio::const_buffer, 2> wire{asio::buffer(head), asio::buffer(reply.body)};
    const auto start = Clock::now();
    std::size_t taken = 0;
    auto took = [&](const error_code& ec, std::size_t done) -> std::size_t {
      if (done > taken) {
        taken = done;
        progress();
        dog_.expires_at(start + settings_.write_grace + settings_.answer_due(taken));
      }
      return ec ? 0 : asio::detail::default_max_transfer_size;
    };
    dog_.expires_at(start + settings_.write_grace);
    auto [ec, n] = co_await asio::async_write(socket_, wire, took, kAsTuple);
    dog_.idle();
    table_->release(slot_, held);
    co_return !ec;
  }

  // Gives the reader what the buffer holds; what is left after a request belongs to the next.
  // What the body grew by beyond its reservation (the bytes that came with its head) is counted.
  void feed() {
    begin_ += reader_.read(std::string_view(buf_.data() + begin_, end_ - begin_));
    if (begin_ == end_) begin_ = end_ = 0;
    const std::size_t capacity = reader_.request().body.capacity();
    if (capacity > body_held_) {
      table_->charge(slot_, capacity - body_held_);
      body_held_ = capacity;
    }
  }

  rt::Task<std::tuple<error_code, std::size_t>> read_some() {
    if (end_ == buf_.size()) {  // only pipelined bytes are kept; make room after them
      std::memmove(buf_.data(), buf_.data() + begin_, end_ - begin_);
      end_ -= begin_;
      begin_ = 0;
    }
    auto [ec, n] = co_await socket_.async_read_some(asio::buffer(buf_.data() + end_, buf_.size() - end_), kAsTuple);
    end_ += n;
    co_return std::tuple{ec, n};
  }

  tcp::socket socket_;
  Watchdog dog_;
  asio::steady_timer room_;  // a wait for room or for a turn in the budget
  rt::Executor ex_;
  HttpRouter& router_;
  const HttpSettings& settings_;
  std::shared_ptr<ConnectionTable> table_;
  ConnectionSlot& slot_;
  ShedCell& cell_;
  FreedMemory& freed_;
  RequestReader reader_;
  Stage stage_ = Stage::Headers;
  bool granted_ = false;      // the waiting room or turn was granted
  std::size_t body_held_ = 0;  // what the table counts for the body being read
  // What has been read and not yet taken: the reader takes everything up to the end of a
  // request, so only the beginning of a pipelined next request stays here.
  std::array<char, kReadBuffer> buf_;
  std::size_t begin_ = 0, end_ = 0;
};

void ShedCell::fire() {
  shed = true;
  if (conn && sheddable(conn->stage())) conn->shed();
}

void ShedCell::wake() {
  if (conn) conn->granted();
}

rt::Task<void> connection(tcp::socket socket, std::shared_ptr<HttpRouter> router,
                          std::shared_ptr<ConnectionTable> table, std::shared_ptr<ConnectionSlot> slot,
                          std::shared_ptr<ShedCell> cell, std::shared_ptr<FreedMemory> freed) {
  struct Leave {
    ConnectionTable& table;
    ConnectionSlot& slot;
    ~Leave() { table.leave(slot); }
  } leave{*table, *slot};
  const auto accepted = Clock::now();
  if (cell->shed) co_return;
  auto conn = std::make_unique<Connection>(std::move(socket), *router, table, *slot, *cell, *freed,
                                           co_await asio::this_coro::executor);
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
  const auto freed = std::make_shared<FreedMemory>(ex, table);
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
    rt::spawn(lane, connection(std::move(socket), router, table, std::move(slot), std::move(cell), freed));
  }
}

}  // namespace vel::mcp
