// The traffic logger through its seams: a scripted client, recorded waits, a fixed clock and a
// file in a temporary directory.  Counted and uncounted errors with their waits, the sixth
// failure, CONNACK and DISCONNECT, files that cannot be created or written, the log events, and
// cancelling at every wait.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <variant>

#include "base/log.hpp"
#include "log_test_support.hpp"
#include "mqtt_log/mqtt_log_service.hpp"

namespace vel::service::mqtt_log {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using mqtt::ConnectionErrorKind;
using testing::local_time;

// poll() keeps kind for last_error_kind() and returns text as the error. The logger's event joins
// the two, so an Io failure with the text "boom" is logged as "I/O error: boom".
struct Failure {
  ConnectionErrorKind kind;
  std::string text;
};
// Makes poll() return an event of kind Outgoing. The logger is expected to pass over it without a
// file line, a wait or a log event.
struct Outgoing {};
// What one poll gives.
using Step = std::variant<mqtt::Packet, Failure, Outgoing>;

Step publish(std::string topic, std::string payload) {
  return mqtt::Packet(mqtt::Publish{.qos = mqtt::QoS::AtLeastOnce, .topic = std::move(topic), .packet_id = 1,
                                    .payload = std::move(payload)});
}
const Step connack = mqtt::Packet(mqtt::Connack{false, mqtt::ConnectReturnCode::Accepted});
const Step disconnect = mqtt::Packet(mqtt::Disconnect{});
Step failure(ConnectionErrorKind k) { return Failure{k, "boom"}; }
const Step io = failure(ConnectionErrorKind::Io);

// The script every client of one logger plays in turn, and the trace of what the logger did.
struct Script {
  // Guards steps, trace and waits, which the logger's task and the test's thread both reach. The
  // settings below are written before the logger starts, or from on_wait, which runs inside the
  // logger's own task.
  std::mutex mu;
  std::deque<Step> steps;
  // Entries are "client <id>", "subscribe <filter> <qos>", "wait <ms>" and "drop", in the order
  // they happened. The tests compare them literally, so a changed wording here breaks the
  // expectations.
  std::vector<std::string> trace;
  bool refuse_subscribe = false;
  int hold_wait = -1;              // the wait (counted from 0) that never ends
  std::function<void(int)> on_wait;  // called with each wait's index
  // Counts over the whole script and is not reset when a new client is made, so hold_wait and
  // on_wait indexes run on across reconnections.
  int waits = 0;
  rt::OneShot stopped;  // the logger is held: no step left, or at the held wait
  // Nothing notifies this one, so a task waiting on it leaves only by being cancelled.
  rt::OneShot never;

  void note(std::string s) {
    std::lock_guard lk(mu);
    trace.push_back(std::move(s));
  }
  std::vector<std::string> snapshot() {
    std::lock_guard lk(mu);
    return trace;
  }
};

class ScriptedClient final : public LogClient {
 public:
  explicit ScriptedClient(std::shared_ptr<Script> s) : s_(std::move(s)) {}
  // Records when the logger lets go of its client, which shows on which side of a wait the old
  // connection ends.
  ~ScriptedClient() override { s_->note("drop"); }
  // Takes the next step off the shared script and turns it into an error or an event. A step taken
  // by one client is gone for the next, so a reconnected client carries on where the dropped one
  // stopped.
  rt::Task<Result<mqtt::ClientEvent>> poll() override {
    std::optional<Step> step;
    {
      // The lock covers only the removal. It must be released before the co_await below, since a
      // suspended task may resume on another thread and a std::mutex has to be unlocked by the
      // thread that locked it.
      std::lock_guard lk(s_->mu);
      if (!s_->steps.empty()) {
        step = std::move(s_->steps.front());
        s_->steps.pop_front();
      }
    }
    if (!step) {
      // Tells the test that the script is used up before the task suspends for good. In the other
      // order the notification would never be sent.
      s_->stopped.notify();
      co_await s_->never.wait();
    }
    if (auto* f = std::get_if<Failure>(&*step)) {
      // Stored before the error is returned, because the logger asks for the kind through a
      // separate call after the failed poll.
      kind_ = f->kind;
      co_return Error(f->text);
    }
    if (std::holds_alternative<Outgoing>(*step)) co_return mqtt::ClientEvent{mqtt::ClientEvent::Kind::Outgoing, mqtt::Pingreq{}};
    co_return mqtt::ClientEvent{mqtt::ClientEvent::Kind::Incoming, std::get<mqtt::Packet>(*step)};
  }
  mqtt::ConnectionErrorKind last_error_kind() const override { return kind_; }
  rt::Task<Status> subscribe(std::string filter, mqtt::QoS qos) override {
    // Noted before the refusal is looked at, so a refused subscription still leaves its entry in
    // the trace.
    s_->note("subscribe " + filter + " " + std::to_string(static_cast<int>(qos)));
    if (s_->refuse_subscribe) co_return Error("request queue closed");
    co_return ok();
  }

 private:
  std::shared_ptr<Script> s_;
  ConnectionErrorKind kind_ = ConnectionErrorKind::Io;
};

// Whether this process holds a descriptor open on `path`.
bool holds_open(const fs::path& path) {
  // Each entry in /proc/self/fd is a link to the open file, and its text is compared with path as
  // spelled. A link that cannot be read gives an empty path and so does not match.
  std::error_code ec;
  for (const auto& e : fs::directory_iterator("/proc/self/fd", ec)) {
    if (fs::read_symlink(e.path(), ec) == path) return true;
  }
  return false;
}

std::string read_all(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Seams that play `script`: every client plays it in turn, waits are recorded (and the held one
// never ends), the clock stands at 2024-05-01 08:30:15.042 local time.
LoggerSeams scripted_seams(std::shared_ptr<Script> script, fs::path file) {
  LoggerSeams s;
  s.make_client = [script](const mqtt::ClientOptions& o, const rt::Executor&) -> std::unique_ptr<LogClient> {
    script->note("client " + o.session.client_id);
    return std::make_unique<ScriptedClient>(script);
  };
  s.wait = [script](std::chrono::milliseconds d) -> rt::Task<void> {
    int index;
    {
      // The index and the trace entry are taken under one lock, so the nth "wait" entry belongs to
      // index n. The block ends before on_wait runs, because a hook that used note() or snapshot()
      // would deadlock on the non-recursive mutex.
      std::lock_guard lk(script->mu);
      index = script->waits++;
      script->trace.push_back("wait " + std::to_string(d.count()));
    }
    if (script->on_wait) script->on_wait(index);
    if (index == script->hold_wait) {
      script->stopped.notify();
      co_await script->never.wait();
    }
  };
  s.now = [] { return local_time(2024, 5, 1, 8, 30, 15) + 42ms; };
  s.file = std::move(file);
  return s;
}

class LoggerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep test processes that run side by side out of each
    // other's files.
    dir_ = fs::temp_directory_path() / ("mqtt_log_test_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an aborted run with the same process id may have left behind.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    file_ = dir_ / "mqtt_log.txt";
    rt_.start();
  }
  void TearDown() override {
    // Matters when a test stops early on a failed assertion. After cancel() the handle is empty
    // and both lines do nothing. The task has to end before its directory is removed.
    if (task_) task_.cancel();
    if (task_) task_.wait_for(10s);
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  // Starts a logger on the script and waits until it is held.
  void run(std::vector<Step> steps) {
    // No lock is needed yet, as the task that reads the steps is spawned two lines below. A test
    // has to set file_, hold_wait and on_wait before calling run().
    script_->steps.assign(steps.begin(), steps.end());
    service_ = std::make_shared<MqttLogService>(scripted_seams(script_, file_));
    task_ = rt::spawn(rt_.executor(), service_->start_logging("127.0.0.1", 1883));
    // Once the logger is held, its trace, events and file no longer change, so the tests can
    // compare them without polling. A failed assertion here returns from run() only, not from the
    // calling test.
    ASSERT_TRUE(script_->stopped.wait_for(10s)) << "the logger did not come to rest";
  }
  // Cancels the logger and waits until it has ended.
  void cancel() {
    task_.cancel();
    auto out = task_.wait_for(10s);
    ASSERT_TRUE(out.has_value());
    EXPECT_EQ(out->kind, rt::TaskOutcome::Kind::Cancelled) << out->message;
    // Leaves TearDown nothing to cancel.
    task_ = {};
  }
  // The logger's events as "LEVEL message", in order.
  std::vector<std::string> events() const {
    std::vector<std::string> out;
    for (const auto& e : capture_->events()) {
      // Events of other targets, such as the runtime's or the client library's, would upset the
      // exact counts and positions that the tests check.
      if (e.target == kTarget) out.push_back(std::string(log::level_name(e.level)) + " " + e.message);
    }
    return out;
  }

  // Declared first and therefore destroyed last, after the runtime that ran the logger.
  log::Capture capture_;
  rt::Runtime rt_{2};
  std::shared_ptr<Script> script_ = std::make_shared<Script>();
  std::shared_ptr<MqttLogService> service_;
  rt::TaskHandle task_;
  fs::path dir_, file_;
};

const std::string kConnecting = "INFO Connecting to MQTT broker for logging...";

// Io and Refused count towards the limit and cost the client; Timeout, WebSocket and Protocol only
// cost a 1 s wait on the same client. The ten steps hold seven counted failures: the sixth brings
// the 30 s wait, and the seventh is again treated as a first one.
TEST_F(LoggerTest, CountedAndUncountedErrorsAndTheSixthFailure) {
  run({io, io, failure(ConnectionErrorKind::Refused), failure(ConnectionErrorKind::Timeout),
       failure(ConnectionErrorKind::WebSocket), failure(ConnectionErrorKind::Protocol), io, io, io, io});
  // What a counted failure below the limit leaves: the 5 s error wait, then the 2 s wait before
  // reconnecting, and only then the client's end.
  const std::vector<std::string> pass = {"wait 5000", "wait 2000", "drop"};
  std::vector<std::string> want;
  auto add = [&](std::vector<std::string> v) { want.insert(want.end(), v.begin(), v.end()); };
  for (int i = 0; i < 3; ++i) {
    add({"client mqtt-log"});
    add(pass);
  }
  add({"client mqtt-log", "wait 1000", "wait 1000", "wait 1000"});  // uncounted: same client
  add(pass);
  add({"client mqtt-log"});
  add(pass);
  add({"client mqtt-log", "wait 30000", "wait 2000", "drop"});  // the sixth counted failure
  add({"client mqtt-log"});
  add(pass);  // counting starts again
  add({"client mqtt-log"});
  EXPECT_EQ(script_->snapshot(), want);

  const auto ev = events();
  // Eight "Connecting" events, one for each client, ten errors and one "Max retries" event make
  // 19. The three uncounted errors follow each other at 7, 8 and 9 with no "Connecting" between
  // them.
  ASSERT_EQ(ev.size(), 19u);
  EXPECT_EQ(ev[0], kConnecting);
  EXPECT_EQ(ev[1], "ERROR MQTT logger error: I/O error: boom");
  EXPECT_EQ(ev[5], "ERROR MQTT logger error: connection refused: boom");
  EXPECT_EQ(ev[7], "ERROR MQTT logger error: timeout: boom");
  EXPECT_EQ(ev[8], "ERROR MQTT logger error: WebSocket error: boom");
  EXPECT_EQ(ev[9], "ERROR MQTT logger error: protocol error: boom");
  EXPECT_EQ(ev[14], "ERROR MQTT logger error: I/O error: boom");
  EXPECT_EQ(ev[15], "ERROR Max retries reached for MQTT logger, waiting longer...");
  EXPECT_EQ(ev[18], kConnecting);
  cancel();
}

TEST_F(LoggerTest, ConnackSubscribesEveryTimeAndResetsTheCount) {
  // The five Io failures use waits 0 to 9 and the Timeout uses wait 10, so 11 is the error wait of
  // the sixth Io failure. From there on only the last CONNACK is still to come, and its
  // subscription is refused.
  script_->on_wait = [this](int index) {
    if (index == 11) script_->refuse_subscribe = true;
  };
  // Five counted failures bring the logger one short of the limit before the CONNACK. Without a
  // reset, the Io failure after the second CONNACK would be the sixth and wait 30000 instead of
  // 5000.
  run({io, io, io, io, io, connack, publish("a/b", "x"), Outgoing{},
       mqtt::Packet(mqtt::Suback{1, {1}}), failure(ConnectionErrorKind::Timeout), connack, io, connack});
  const auto trace = script_->snapshot();
  // The nine entries start at the sixth client, the first one to get a CONNACK. Its second CONNACK
  // comes on the same client and subscribes again.
  const std::vector<std::string> tail(trace.end() - 9, trace.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"client mqtt-log", "subscribe # 1", "wait 1000", "subscribe # 1",
                                            // the sixth error, but the first since a connection:
                                            "wait 5000", "wait 2000", "drop", "client mqtt-log", "subscribe # 1"}))
      << ::testing::PrintToString(trace);
  // The single line comes from the publish step; the Outgoing event and the SUBACK add nothing to
  // the file.
  EXPECT_EQ(read_all(file_), "2024-05-01 08:30:15.042: a/b Unreadable(\"expected value at line 1 column 1\")\n");
  const auto ev = events();
  // After the refusal there is no further "Connecting" event: the logger reports it and goes on
  // polling the same client.
  const std::vector<std::string> last(ev.end() - 9, ev.end());
  EXPECT_EQ(last, (std::vector<std::string>{
                      "INFO MQTT logger connected successfully", "INFO Subscribed to all topics for logging",
                      "ERROR MQTT logger error: timeout: boom", "INFO MQTT logger connected successfully",
                      "INFO Subscribed to all topics for logging", "ERROR MQTT logger error: I/O error: boom",
                      kConnecting, "INFO MQTT logger connected successfully",
                      "ERROR Failed to subscribe: request queue closed"}));
  cancel();
}

// The file is emptied when the task starts and kept across reconnections.
TEST_F(LoggerTest, DisconnectReconnectsAndAppends) {
  std::ofstream(file_) << "from an earlier run\n";
  const std::string msg = R"(["hi", "velmaris", "quessaril", {"VariableText": "a\"b"}])";
  run({connack, publish("a/b", msg), publish("a/b", msg), disconnect, connack, publish("c", "[]")});
  // A DISCONNECT is no error, so the 5 s wait is missing and only the 2 s wait before reconnecting
  // remains.
  EXPECT_EQ(script_->snapshot(), (std::vector<std::string>{"client mqtt-log", "subscribe # 1", "wait 2000", "drop",
                                                           "client mqtt-log", "subscribe # 1"}));
  const std::string line = "2024-05-01 08:30:15.042: a/b Msg { text: \"hi\", from: velmaris, to: quessaril, "
                           "msg: VariableText(\"a\\\"b\") }\n";
  EXPECT_EQ(read_all(file_), line + line +
                                 "2024-05-01 08:30:15.042: c Unreadable(\"invalid length 0, expected struct Msg with 4 "
                                 "elements at line 1 column 2\")\n");
  EXPECT_EQ(events(), (std::vector<std::string>{kConnecting, "INFO MQTT logger connected successfully",
                                                "INFO Subscribed to all topics for logging",
                                                "INFO MQTT logger disconnected", kConnecting,
                                                "INFO MQTT logger connected successfully",
                                                "INFO Subscribed to all topics for logging"}));
  cancel();
}

// A file that cannot be created costs a 5 s wait and a fresh client that was never polled; the
// first file that opens is emptied, even on a later pass.
TEST_F(LoggerTest, FileThatCannotBeCreated) {
  const fs::path sub = dir_ / "later";
  file_ = sub / "mqtt_log.txt";
  // The first two passes fail to open the file. The hook creates the directory and a stale file
  // during the second wait, so the third pass is the first that can open it.
  script_->on_wait = [&](int index) {
    if (index == 1) {
      fs::create_directories(sub);
      std::ofstream(file_) << "stale\n";
    }
  };
  run({connack, publish("t", "{}")});
  // The first two clients show no "subscribe", and the CONNACK is still there for the third: a
  // pass without a file takes no step from the script.
  EXPECT_EQ(script_->snapshot(), (std::vector<std::string>{"client mqtt-log", "wait 5000", "drop", "client mqtt-log",
                                                           "wait 5000", "drop", "client mqtt-log", "subscribe # 1"}));
  EXPECT_EQ(read_all(file_), "2024-05-01 08:30:15.042: t Unreadable(\"missing field `text` at line 1 column 2\")\n");
  const auto ev = events();
  ASSERT_GE(ev.size(), 2u);
  EXPECT_EQ(ev[1], "ERROR Failed to create log file: No such file or directory (os error 2)");
  cancel();
}

// A symbolic link at the file's name is never followed: its target keeps what it holds.
TEST_F(LoggerTest, PlantedLinkIsRefused) {
  const fs::path victim = dir_ / "victim";
  std::ofstream(victim) << "keep\n";
  fs::create_symlink(victim, file_);
  // Creating the file fails on every pass, so the logger would never reach a poll and never come
  // to rest by running out of steps. Holding the first wait is what lets run() return.
  script_->hold_wait = 0;
  run({});
  EXPECT_EQ(read_all(victim), "keep\n");
  const auto ev = events();
  ASSERT_GE(ev.size(), 2u);
  EXPECT_EQ(ev[1], "ERROR Failed to create log file: Too many levels of symbolic links (os error 40)");
  cancel();
}

TEST_F(LoggerTest, LinesThatCannotBeWrittenAreDroppedAndLoggingGoesOn) {
  // On Linux this device opens normally and fails each write with ENOSPC, error 28. TearDown
  // removes only dir_, so the device is left alone.
  file_ = "/dev/full";
  run({connack, publish("a", "1"), publish("b", "2"), disconnect});
  const auto ev = events();
  EXPECT_EQ(std::count(ev.begin(), ev.end(), "ERROR Failed to write to log file: No space left on device (os error 28)"), 2);
  // The logger survived both failed writes, handled the DISCONNECT and started a new pass.
  EXPECT_EQ(ev.back(), kConnecting);
  cancel();
}

// Cancelling at any wait (or in a poll) ends the task, closes the file and drops the client.
TEST(LoggerCancel, AtEveryWaitTheFileClosesAndTheClientGoes) {
  struct Case {
    const char* what;
    std::vector<Step> steps;
    int hold_wait;
    const char* wait;
  };
  // For the sixth failure the five before it use two waits each, indexes 0 to 9, so its 30 s wait
  // is index 10. The poll case holds no wait (-1) and stops when its steps run out.
  const std::vector<Case> cases = {
      {"counted failure", {io}, 0, "wait 5000"},
      {"sixth counted failure", {io, io, io, io, io, io}, 10, "wait 30000"},
      {"uncounted failure", {failure(ConnectionErrorKind::Protocol)}, 0, "wait 1000"},
      {"leaving after a disconnect", {connack, disconnect}, 0, "wait 2000"},
      {"in a poll", {connack}, -1, "subscribe # 1"},
  };
  for (const auto& c : cases) {
    log::Capture capture;
    rt::Runtime rt(2);
    rt.start();
    const fs::path dir = fs::temp_directory_path() / ("mqtt_log_cancel_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path file = dir / "mqtt_log.txt";
    auto script = std::make_shared<Script>();
    script->steps.assign(c.steps.begin(), c.steps.end());
    script->hold_wait = c.hold_wait;
    MqttLogService svc(scripted_seams(script, file));
    auto task = rt::spawn(rt.executor(), svc.start_logging("127.0.0.1", 1883));
    ASSERT_TRUE(script->stopped.wait_for(10s)) << c.what;
    EXPECT_EQ(script->snapshot().back(), c.wait) << c.what;
    // Checked before cancelling as well; otherwise the check after it would also pass for a file
    // that was never open.
    EXPECT_TRUE(holds_open(file)) << c.what;
    task.cancel();
    auto out = task.wait_for(10s);
    ASSERT_TRUE(out) << c.what;
    EXPECT_EQ(out->kind, rt::TaskOutcome::Kind::Cancelled) << c.what;
    EXPECT_FALSE(holds_open(file)) << c.what;
    // The last entry changes from the held wait or subscription to "drop", so cancelling destroyed
    // the client and started no new one.
    EXPECT_EQ(script->snapshot().back(), "drop") << c.what;
    fs::remove_all(dir);
  }
}

}  // namespace
}  // namespace vel::service::mqtt_log

namespace vel::service::mqtt_log {
namespace {

TEST(LoggerOptions, TheLoggersOwnClientSettings) {
  const auto o = logger_client_options("127.0.0.1", 41234);
  EXPECT_EQ(o.session.client_id, "mqtt-log");
  EXPECT_EQ(o.session.keep_alive, std::chrono::seconds(60));
  EXPECT_TRUE(o.session.clean_session);
  // 10485760 is 10 * 1024 * 1024, that is 10 MiB in each direction.
  EXPECT_EQ(o.session.max_incoming_packet, 10485760u);
  EXPECT_EQ(o.session.max_outgoing_packet, 10485760u);
  EXPECT_EQ(o.request_capacity, 100u);
  EXPECT_FALSE(o.tls);
  struct Case {
    const char* host;
    std::string want_host;
    std::uint16_t want_port;
    bool tls;
  };
  const Case cases[] = {
      {"127.0.0.1", "127.0.0.1", 1883, false},       {" ws://10.0.0.5:8080/mqtt ", "10.0.0.5", 8080, false},
      {"[::1]", "[::1]", 1883, false},                {"[::1]:9001", "[::1]", 9001, false},
      {"", "127.0.0.1", 1883, false},                 {"wss://10.0.0.5", "10.0.0.5", 1883, true},
  };
  for (const auto& c : cases) {
    const auto opts = logger_client_options(c.host, 1883);
    EXPECT_EQ(opts.host, c.want_host) << c.host;
    EXPECT_EQ(opts.port, c.want_port) << c.host;
    EXPECT_EQ(opts.tls, c.tls) << c.host;
  }
}

}  // namespace
}  // namespace vel::service::mqtt_log
