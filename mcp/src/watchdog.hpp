// The time limit of a connection's pending read or write (http_server.cpp's connections).
#pragma once

#include <boost/asio/bind_executor.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <chrono>
#include <memory>

#include "base/runtime.hpp"

namespace vel::mcp {

using Clock = std::chrono::steady_clock;

// The time limit of a connection's pending read or write.  When it passes, the socket is closed
// and the operation ends with an error; or, for a limit set with `answer_on_expiry`, the
// operation is only cancelled and `expired` tells, so that the connection can still answer
// (408).  One timer serves the whole connection and is moved only when the limit comes earlier
// than it is set for, or when it goes off early (it then waits again for the current limit):
// setting a limit per read and per write, or moving a body's limit on with every read, costs no
// system call.  The timer's handler runs on the connection task's executor, in turn with the task.
class Watchdog {
 public:
  Watchdog(boost::asio::ip::tcp::socket& socket, const rt::Executor& task_ex)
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
    boost::system::error_code ignored;
    socket_.close(ignored);
  }
  bool was_shed() const { return shed_; }

 private:
  void arm() {
    armed_ = true;
    timer_.expires_at(deadline_);
    timer_.async_wait(boost::asio::bind_executor(ex_, [live = live_](boost::system::error_code ec) {
      if (Watchdog* w = *live; w && !ec) w->fired();
    }));
  }
  void fired() {
    armed_ = false;
    if (!pending_) return;
    if (Clock::now() < deadline_) return arm();
    boost::system::error_code ignored;
    if (answer_) {
      expired_ = true;
      socket_.cancel(ignored);
    } else {
      socket_.close(ignored);
    }
  }

  boost::asio::ip::tcp::socket& socket_;
  boost::asio::steady_timer timer_;
  rt::Executor ex_;
  std::shared_ptr<Watchdog*> live_;  // cleared when the watchdog goes, before its timer's handler runs
  Clock::time_point deadline_{};
  bool pending_ = false;
  bool armed_ = false;
  bool answer_ = false;
  bool expired_ = false;
  bool shed_ = false;
};

}  // namespace vel::mcp
