// The stages of a connection that answer: the request's tree given room and read, its turn, its
// routing with the making metered, and the answer written.
#include <boost/asio/as_tuple.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>

#include "answer_account.hpp"
#include "base/memory_meter.hpp"
#include "connection.hpp"

namespace vel::mcp {

namespace asio = boost::asio;

namespace {

constexpr auto kAsTuple = asio::as_tuple(asio::use_awaitable);

}  // namespace

void ShedCell::fire() {
  shed = true;
  if (conn && conn->stage() != Stage::Routing) conn->shed();
}

void ShedCell::wake() {
  if (conn) conn->granted();
}

// Waits until the table grants the room or turn this connection waits for (its `wake`), the
// connection is shed, or `deadline` passes; true when it was granted.
rt::Task<bool> Connection::granted_by(Clock::time_point deadline) {
  room_.expires_at(deadline);
  while (!granted_ && !dog_.was_shed()) {
    auto [ec] = co_await room_.async_wait(kAsTuple);
    if (!ec) break;  // the deadline passed
  }
  co_return granted_;
}

// The request's turn to be routed (ConnectionTable::begin_routing): at once, or after waiting
// in the line, at most `routing_wait`.  The request stays in its stage meanwhile.  A request that
// is let through is counted as routed until `routed`; one that was shed, whose client has gone by
// the end of its wait, or that waited too long, is not.
rt::Task<Connection::Turn> Connection::turn(std::uint64_t kind) {
  granted_ = false;
  bool through = table_->begin_routing(slot_, kind);
  bool gone = false, refused = false;
  if (!through) {
    through = co_await granted_by(Clock::now() + settings_.routing_wait);
    refused = slot_.refused();  // woken for that
    if (refused) through = false;
    // Let through after the wait ran out, its wake still on its way, it is routed all the same.
    if (!through && !refused) through = table_->withdraw(slot_);
    gone = client_gone();
  }
  if (dog_.was_shed() || gone) {
    if (through || refused) table_->routed(slot_, 0, 0, 0);
    co_return gone ? Turn::Gone : Turn::Shed;
  }
  co_return through ? Turn::Routed : refused ? Turn::Refused : Turn::Late;
}

// True when the client has closed the connection, or its sending side: the socket has its end
// (or an error) to give rather than bytes or nothing yet.  Asked of a request that waited for
// room or its turn, and of a making at each of its steps, which then stop.  When 500 clients that
// each waited for a 7.4 MB answer closed at once, the 260 answers made for them afterwards took
// 4.5 to 10 s of processor time on two busy cores, and held up the answers of a client still
// there by up to 1.1 s.
bool Connection::client_gone() { return client_left(socket_.native_handle()); }

// Room for the tree the request's message makes (HttpRouter::Call::tree), before it is read: at
// once when it fits, else in the line, for at most `routing_wait`.  Given room, or not, or its
// client gone by the end of its wait (it is not read then, and the connection is closed).
rt::Task<Connection::Room> Connection::tree_room(std::size_t bytes) {
  if (!bytes) co_return Room::Given;
  granted_ = false;
  bool room = table_->claim(slot_, Part::Tree, bytes, bytes <= table_->limits().small);
  if (!room) {
    room = co_await granted_by(Clock::now() + settings_.routing_wait);
    if (!room) table_->withdraw(slot_);
    if (client_gone()) co_return Room::Gone;
  }
  co_return room && !dog_.was_shed() ? Room::Given : Room::Refused;
}

// Reads the request's message once its tree has room, then routes it in its turn and writes
// its answer.  The answer's making is metered (AnswerAccount): when its next step finds no room
// the making stops, and a 503 goes in the answer's place (as to a request that waited too long
// for its turn, or for its tree's room), so that memory, not the connection, gives way; when its
// client has gone the making stops and the connection is closed.
rt::Task<bool> Connection::answer() {
  enter(Stage::Whole);  // from here on the server is at work, not the client
  const unsigned version = reader_.version();
  HttpReply reply;
  {
    const HttpRequest req = reader_.take_request();
    HttpRouter::Call call = router_.prepare(req);
    const Room given = co_await tree_room(call.tree());
    if (given == Room::Gone || dog_.was_shed()) co_return false;
    const bool room = given == Room::Given;
    if (room) {
      router_.read(call);
      table_->begun(slot_, Part::Tree);
    }
    const std::uint64_t kind = call.kind();
    const Json id = room ? call.id() : message_id(req.body);
    const Turn t = room ? co_await turn(kind) : Turn::Refused;
    if (t == Turn::Shed || t == Turn::Gone) co_return false;
    if (t == Turn::Routed) {
      enter(Stage::Routing);
      AnswerAccount account(*table_, slot_, [this] { return client_gone(); });
      bool made = false;
      {
        rt::MeterScope metered(&account);
        try {
          reply = co_await router_.answer(std::move(call));
          made = !account.refused() && !account.left();
        } catch (const rt::NoRoom&) {
        }
      }
      body_held_ = 0;
      // A large answer grown by doubling is held at its size while it is written (a 54 MB
      // answer's text had grown to 91 MiB).
      if (made && reply.body.size() >= rt::kMappedBlockSize && reply.body.capacity() > reply.body.size() / 4 * 5)
        reply.body.shrink_to_fit();
      // What the making freed goes back before its room does, when the allocator keeps enough of
      // it (rule 5): so the next making, on another lane and so in another arena, is not begun
      // beside those pages.
      // (Asked after makings of a step or more only: reading the resident memory takes the
      // process's memory map lock, and asked after every small answer it cut the 16-session
      // throughput sevenfold.)
      if (account.peak() >= table_->limits().step && table_->return_due()) {
        rt::return_free_memory(shared_);
        table_->returned();
      }
      // What the handler answered tells what its kind takes; a refusal (not 200: no session, a
      // bad protocol version) or a making stopped tells only that it takes at least as much.  So
      // a kind whose requests are all refused is known small, and they are not routed one at a
      // time behind the first of their kind.
      const std::size_t told = made && reply.status == 200 ? reply.body.capacity() : 0;
      if (!table_->routed(slot_, account.left() ? 0 : kind, account.peak(), told)) made = false;
      if (account.left()) co_return false;
      if (!made) reply = busy_reply(settings_, "Service Unavailable: no memory for the answer now", id);
    } else {
      // What the request holds (its body, its tree) goes back, before the table is told.
      call = {};
      body_held_ = 0;
      table_->routed(slot_, 0, 0, 0);
      reply = busy_reply(settings_,
                         t == Turn::Late ? "Service Unavailable: the request waited too long to be routed"
                                         : "Service Unavailable: no memory for the request now",
                         id);
    }
  }
  // A shed connection, and every one while the table's places are pressed, closes after its
  // answer, and its answer says so.
  const bool keep_alive = reader_.keep_alive() && !reply.close && !cell_.shed && !table_->pressed();
  enter(Stage::Answering);
  const bool written = co_await write(reply, version, keep_alive);
  if (!keep_alive) enter(Stage::Closing);
  co_return written && keep_alive;
}

// Writes `reply` as the connection's last answer.
rt::Task<bool> Connection::send_final(HttpReply reply) { co_return co_await write(reply, reader_.version(), false); }

// Writes the head and then the body of `reply`, as they stand (the body is not copied), held by
// the connection until they are written.  Every byte the socket takes is progress and moves the
// write's deadline on (`answer_due`): a client that takes none is stalled, and one that takes
// too little is closed at the deadline.
rt::Task<bool> Connection::write(const HttpReply& reply, unsigned version, bool keep_alive) {
  const std::string head = wire_head(reply, version, keep_alive);
  table_->hold(slot_, Part::Answer, head.capacity() + reply.body.capacity());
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
  table_->release(slot_, Part::Answer);
  co_return !ec;
}

}  // namespace vel::mcp
