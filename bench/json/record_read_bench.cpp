// Typed records from JSON text: the record reader against nlohmann-json (parse, then from_json
// into the same structs) and, when Debian's libsimdjson-dev is installed, simdjson's on-demand API
// into the same structs.  Every side reads the same text and must build records equal to ours;
// that is checked before anything is timed.
//
//   build/bench/json_record_bench [--rounds=N] [--benchmark_filter=REGEX]
//
// The plug-in list (12,000 records from the generator below, about 4.5 MB written with spaces and
// line breaks, 4.0 MB without) runs in N rounds (5 unless given; 0 leaves them out): each round
// reads the spaced text with ours and then each peer, then the compact text the same way.  A table
// follows with the time of each read per round and the ratios of ours to each peer, and the
// medians over the rounds.  The benchmarks named BM_ then run once each (those the filter selects):
// the MCP server list (a union of two records) against nlohmann's from_json, and one MCP message
// read into nlohmann's value tree both ways.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "types/ide_types/mqtt/mq_mcp_server.hpp"
#include "types/ide_types/mqtt/mq_plug_in_info.hpp"

#if VEL_BENCH_SIMDJSON
#include <simdjson.h>
#endif

namespace {

using vel::types::LocalMCPServerDescription;
using vel::types::McpEnv;
using vel::types::MqMcpServerEnum;
using vel::types::MqMcpServers;
using vel::types::MqPlugInInfo;
using vel::types::RemoteMCPServerDescription;

struct PlugIns {
  std::vector<MqPlugInInfo> plug_ins;
  friend bool operator==(const PlugIns&, const PlugIns&) = default;
};
constexpr auto json_meta(vel::json::tag<PlugIns>) {
  using namespace vel::json;
  return record<PlugIns>("PlugIns", field("plug_ins", &PlugIns::plug_ins));
}

// --- the texts ----------------------------------------------------------------------------------

// 12,000 plug-in records: texts (one with escapes), integers and booleans, every key in the order
// of the declaration.  `spaced`: a space after each colon and comma, each record on a line of its
// own (about 4.5 MB); else no white space at all (about 4.0 MB).
std::string make_plug_ins_text(bool spaced) {
  const std::string colon = spaced ? ": " : ":";
  const std::string comma = spaced ? ", " : ",";
  std::string s = R"({"plug_ins":[)";
  auto text = [&](const char* key, const std::string& value, bool last = false) {
    s += '"';
    s += key;
    s += '"' + colon + '"' + value + '"';
    if (!last) s += comma;
  };
  auto plain = [&](const char* key, const std::string& value, bool last = false) {
    s += '"';
    s += key;
    s += '"' + colon + value;
    if (!last) s += comma;
  };
  for (int i = 0; i < 12000; ++i) {
    if (i) s += spaced ? ",\n  " : ",";
    else if (spaced) s += "  ";
    const std::string n = std::to_string(i);
    s += '{';
    text("name", "plug-in " + n);
    text("version", "1.2." + n);
    text("description", "A plug-in of the engineering environment, number " + n);
    text("path", R"(C:\\Program Files\\IDE\\plugins\\p)" + n + ".dll");
    text("vendor", "Vendor");
    text("category", "runtime");
    text("order_no", "ORD-" + n);
    plain("id", std::to_string(i - 6000));
    text("uuid", "3f2504e0-4f89-11d3-9a0c-0305e82c3301");
    plain("load_first", "false");
    plain("pid", std::to_string(100000 + i));
    plain("online", "true");
    text("prefix", "p" + n, true);
    s += '}';
  }
  s += "]}";
  return s;
}

// About 3 MB: local and remote servers in turn, with argument lists, environments and tokens.
const std::string& servers_text() {
  static const std::string text = [] {
    std::string s = R"({"servers":[)";
    for (int i = 0; i < 16000; ++i) {
      if (i) s += ',';
      const std::string n = std::to_string(i);
      if (i % 2) {
        s += R"({"LocalMCPServerDescription":{"name":"local server )" + n +
             R"(","command":"/usr/local/bin/mcp-server-)" + n +
             R"(","args":["--port",")" + n + R"(","--verbose","--name=\u00e9l\u00e8ve"],)"
             R"("env":{"sse_url":"http://127.0.0.1:)" + n + R"(/sse"},"autostart":true}})";
      } else {
        s += R"({"RemoteMCPServerDescription":{"name":"remote server )" + n +
             R"(","autostart":null,"serverUrl":"http://127.0.0.1:)" + n +
             R"(/mcp","serverAuthToken":"token-)" + n + R"(","serverAuthTokenHeader":"Authorization"}})";
      }
    }
    s += "]}";
    return s;
  }();
  return text;
}

// One MCP tool call as the transports receive it.
const std::string& tool_call_text() {
  static const std::string text =
      R"({"jsonrpc":"2.0","id":17,"method":"tools/call","params":{"name":"search_pous","arguments":)"
      R"({"name":"MC_Move","pou_type":"FUNCTION_BLOCK","library_id":2,"limit":50,"offset":0,)"
      R"("otel":{"traceparent":"00-4bf92f3577b34da6a3ce929d0e0e4736-00f067aa0ba902b7-01","tracestate":null}}}})";
  return text;
}

// --- nlohmann: parse, then from_json into the same structs ----------------------------------------

using Json = nlohmann::json;

template <class T>
void optional_from(const Json& j, const char* key, std::optional<T>& out) {
  const auto it = j.find(key);
  if (it == j.end() || it->is_null()) out.reset();
  else out = it->template get<T>();
}

}  // namespace

namespace nlohmann {

template <>
struct adl_serializer<MqPlugInInfo> {
  static void from_json(const Json& j, MqPlugInInfo& p) {
    j.at("name").get_to(p.name);
    j.at("version").get_to(p.version);
    j.at("description").get_to(p.description);
    j.at("path").get_to(p.path);
    j.at("vendor").get_to(p.vendor);
    j.at("category").get_to(p.category);
    j.at("order_no").get_to(p.order_no);
    j.at("id").get_to(p.id);
    j.at("uuid").get_to(p.uuid);
    j.at("load_first").get_to(p.load_first);
    j.at("pid").get_to(p.pid);
    j.at("online").get_to(p.online);
    j.at("prefix").get_to(p.prefix);
  }
};

template <>
struct adl_serializer<MqMcpServerEnum> {
  static void from_json(const Json& j, MqMcpServerEnum& out) {
    const auto it = j.begin();
    const Json& v = it.value();
    if (it.key() == "LocalMCPServerDescription") {
      auto& p = out.as_variant().emplace<0>();
      v.at("name").get_to(p.name);
      v.at("command").get_to(p.command);
      v.at("args").get_to(p.args);
      const auto env = v.find("env");
      if (env == v.end() || env->is_null()) p.env.reset();
      else env->at("sse_url").get_to(p.env.emplace().sse_url);
      optional_from(v, "autostart", p.autostart);
    } else {
      auto& p = out.as_variant().emplace<1>();
      v.at("name").get_to(p.name);
      optional_from(v, "autostart", p.autostart);
      v.at("serverUrl").get_to(p.server_url);
      optional_from(v, "serverAuthToken", p.server_auth_token);
      optional_from(v, "serverAuthTokenHeader", p.server_auth_token_header);
    }
  }
};

}  // namespace nlohmann

namespace {

void from_json(const Json& j, PlugIns& out) { j.at("plug_ins").get_to(out.plug_ins); }

PlugIns nlohmann_plug_ins(const std::string& text) { return Json::parse(text).get<PlugIns>(); }

MqMcpServers nlohmann_servers(const std::string& text) {
  MqMcpServers out;
  Json::parse(text).at("servers").get_to(out.servers);
  return out;
}

// --- simdjson: on-demand into the same structs --------------------------------------------------

#if VEL_BENCH_SIMDJSON
// Fields are asked for by name in declaration order (operator[], which searches on from where the
// last field was found), texts copied out of the parser's buffer.
template <class V>
bool simdjson_text(V&& v, std::string& out) {
  std::string_view view;
  if (std::forward<V>(v).get_string().get(view)) return false;
  out.assign(view.data(), view.size());
  return true;
}

template <class V>
bool simdjson_bool(V&& v, bool& out) {
  return !std::forward<V>(v).get_bool().get(out);
}

bool simdjson_plug_in(simdjson::ondemand::object o, MqPlugInInfo& p) {
  std::int64_t id = 0;
  std::uint64_t pid = 0;
  if (!simdjson_text(o["name"], p.name) || !simdjson_text(o["version"], p.version) ||
      !simdjson_text(o["description"], p.description) || !simdjson_text(o["path"], p.path) ||
      !simdjson_text(o["vendor"], p.vendor) || !simdjson_text(o["category"], p.category) ||
      !simdjson_text(o["order_no"], p.order_no) || o["id"].get_int64().get(id) ||
      !simdjson_text(o["uuid"], p.uuid) || !simdjson_bool(o["load_first"], p.load_first) ||
      o["pid"].get_uint64().get(pid) || !simdjson_bool(o["online"], p.online) ||
      !simdjson_text(o["prefix"], p.prefix)) {
    return false;
  }
  if (id < std::numeric_limits<std::int32_t>::min() || id > std::numeric_limits<std::int32_t>::max()) return false;
  if (pid > std::numeric_limits<std::uint32_t>::max()) return false;
  p.id = static_cast<std::int32_t>(id);
  p.pid = static_cast<std::uint32_t>(pid);
  return true;
}

bool simdjson_plug_ins(simdjson::ondemand::parser& parser, const simdjson::padded_string& text, PlugIns& out) {
  simdjson::ondemand::document doc;
  if (parser.iterate(text).get(doc)) return false;
  simdjson::ondemand::array list;
  if (doc["plug_ins"].get_array().get(list)) return false;
  for (auto element : list) {
    simdjson::ondemand::object o;
    if (element.get_object().get(o)) return false;
    if (!simdjson_plug_in(o, out.plug_ins.emplace_back())) return false;
  }
  return true;
}
#endif

// --- the plug-in rounds -------------------------------------------------------------------------

struct PlugInsText {
  const char* name = "";
  std::string json;
#if VEL_BENCH_SIMDJSON
  simdjson::padded_string padded;
#endif
};

PlugInsText make_text(const char* name, bool spaced) {
  PlugInsText t;
  t.name = name;
  t.json = make_plug_ins_text(spaced);
#if VEL_BENCH_SIMDJSON
  t.padded = simdjson::padded_string(t.json);
#endif
  return t;
}

const PlugInsText& spaced_text() {
  static const PlugInsText t = make_text("pretty", true);
  return t;
}
const PlugInsText& compact_text() {
  static const PlugInsText t = make_text("compact", false);
  return t;
}

enum Side { k_ours, k_nlohmann, k_simdjson, k_sides };
constexpr const char* k_side_names[k_sides] = {"ours", "nlohmann", "simdjson"};
constexpr bool k_have_simdjson = VEL_BENCH_SIMDJSON;

PlugIns ours_plug_ins(const std::string& text) {
  PlugIns out;
  if (auto e = vel::json::read_text(text, out)) {
    std::fprintf(stderr, "the record reader failed: %s\n", e->display().c_str());
    std::exit(1);
  }
  return out;
}

// Every side must build the records that ours builds, from both texts.
void check_same_records() {
  for (const PlugInsText* t : {&spaced_text(), &compact_text()}) {
    const PlugIns ours = ours_plug_ins(t->json);
    if (ours.plug_ins.size() != 12000 || nlohmann_plug_ins(t->json) != ours) {
      std::fprintf(stderr, "nlohmann's records differ from ours (%s text)\n", t->name);
      std::exit(1);
    }
#if VEL_BENCH_SIMDJSON
    simdjson::ondemand::parser parser;
    PlugIns theirs;
    if (!simdjson_plug_ins(parser, t->padded, theirs) || theirs != ours) {
      std::fprintf(stderr, "simdjson's records differ from ours (%s text)\n", t->name);
      std::exit(1);
    }
#endif
  }
  if (ours_plug_ins(spaced_text().json) != ours_plug_ins(compact_text().json)) {
    std::fprintf(stderr, "the two texts give different records\n");
    std::exit(1);
  }
  if (nlohmann_servers(servers_text()) != vel::json::from_text<MqMcpServers>(servers_text()).value()) {
    std::fprintf(stderr, "nlohmann's server list differs from ours\n");
    std::exit(1);
  }
}

void bm_plug_ins(benchmark::State& state, const PlugInsText* t, Side side) {
  switch (side) {
    case k_ours:
      for (auto _ : state) {
        PlugIns out;
        if (vel::json::read_text(t->json, out)) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(out);
      }
      break;
    case k_nlohmann:
      for (auto _ : state) {
        PlugIns out = nlohmann_plug_ins(t->json);
        benchmark::DoNotOptimize(out);
      }
      break;
    case k_simdjson: {
#if VEL_BENCH_SIMDJSON
      simdjson::ondemand::parser parser;
      for (auto _ : state) {
        PlugIns out;
        if (!simdjson_plug_ins(parser, t->padded, out)) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(out);
      }
#endif
      break;
    }
    case k_sides:
      break;
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(t->json.size()));
}

std::string round_name(const PlugInsText& t, Side side) {
  return std::string("PlugIns/") + t.name + "/" + k_side_names[side];
}

// Prints each run as usual (the context once) and keeps its time per read, in ms.
class RoundReporter : public benchmark::ConsoleReporter {
 public:
  bool ReportContext(const Context& context) override {
    if (context_printed_) return true;
    context_printed_ = true;
    return ConsoleReporter::ReportContext(context);
  }
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& r : runs) {
      if (r.error_occurred || r.run_type != Run::RT_Iteration) continue;
      times_[r.benchmark_name()].push_back(r.GetAdjustedRealTime());
    }
  }
  // The times of the runs of `name`, in the order they ran.
  const std::vector<double>& times(const std::string& name) { return times_[name]; }

 private:
  bool context_printed_ = false;
  std::map<std::string, std::vector<double>> times_;
};

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const std::size_t m = v.size() / 2;
  return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

void print_ratio(double ours, double peer) {
  if (peer > 0 && ours > 0) std::printf("  %13.2fx", ours / peer);
  else std::printf("  %14s", "-");
}

// One line per round and text, then the medians: ms per read on each side and ours / peer.
void print_rounds(RoundReporter& reporter, int rounds) {
  std::printf("\nplug-in records from JSON text, ms per read (rounds interleaved: ours, then each peer)\n");
  std::printf("%-7s %-8s %9s %10s %10s  %14s  %14s\n", "round", "text", "ours", "nlohmann", "simdjson", "ours/nlohmann",
              "ours/simdjson");
  for (const PlugInsText* t : {&spaced_text(), &compact_text()}) {
    std::vector<double> per_side[k_sides];
    for (int s = 0; s < k_sides; ++s) per_side[s] = reporter.times(round_name(*t, static_cast<Side>(s)));
    auto at = [&](int s, int r) {
      return r < static_cast<int>(per_side[s].size()) ? per_side[s][static_cast<std::size_t>(r)] : 0.0;
    };
    auto line = [&](const std::string& label, double o, double n, double j) {
      std::printf("%-7s %-8s %9.3f %10.3f ", label.c_str(), t->name, o, n);
      if (j > 0) std::printf("%10.3f", j);
      else std::printf("%10s", "-");
      print_ratio(o, n);
      print_ratio(o, j);
      std::printf("\n");
    };
    for (int r = 0; r < rounds; ++r) line(std::to_string(r + 1), at(k_ours, r), at(k_nlohmann, r), at(k_simdjson, r));
    const double o = median(per_side[k_ours]), n = median(per_side[k_nlohmann]), j = median(per_side[k_simdjson]);
    line("median", o, n, j);
    auto rate = [&](double ms) { return ms > 0 ? static_cast<double>(t->json.size()) / 1e6 / (ms / 1e3) : 0.0; };
    std::printf("%-7s %-8s %9.0f %10.0f %10.0f   (MB/s, %.2f MB)\n", "median", t->name, rate(o), rate(n), rate(j),
                static_cast<double>(t->json.size()) / 1e6);
  }
}

// --- the benchmarks run once ----------------------------------------------------------------------

void BM_ReadServers(benchmark::State& state) {
  const std::string& text = servers_text();
  for (auto _ : state) {
    MqMcpServers out;
    if (vel::json::read_text(text, out)) state.SkipWithError("read failed");
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
void BM_NlohmannFromJsonServers(benchmark::State& state) {
  const std::string& text = servers_text();
  for (auto _ : state) {
    MqMcpServers out = nlohmann_servers(text);
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
// The record layer's reader of any JSON value (the transports' parser) against nlohmann's parse:
// both build the same value tree.
void BM_ReadToolCallValue(benchmark::State& state) {
  for (auto _ : state) {
    Json out;
    if (vel::json::read_text(tool_call_text(), out)) state.SkipWithError("read failed");
    benchmark::DoNotOptimize(out);
  }
}
void BM_NlohmannParseToolCall(benchmark::State& state) {
  for (auto _ : state) {
    Json out = Json::parse(tool_call_text());
    benchmark::DoNotOptimize(out);
  }
}

BENCHMARK(BM_ReadServers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NlohmannFromJsonServers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadToolCallValue);
BENCHMARK(BM_NlohmannParseToolCall);

}  // namespace

int main(int argc, char** argv) {
  int rounds = 5;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (a.substr(0, 9) == "--rounds=") rounds = std::atoi(argv[i] + 9);
    else argv[kept++] = argv[i];
  }
  argc = kept;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  check_same_records();
#if VEL_BENCH_SIMDJSON
  std::printf("simdjson %s: stage 1 by the %s kernel, on-demand by the %s kernel\n", SIMDJSON_STRINGIFY(SIMDJSON_VERSION),
              simdjson::get_active_implementation()->name().c_str(), simdjson::builtin_implementation()->name().c_str());
#else
  std::printf("simdjson: not installed (libsimdjson-dev), left out\n");
#endif
  const std::string filter = benchmark::GetBenchmarkFilter();
  if (rounds > 0) {
    for (const PlugInsText* t : {&spaced_text(), &compact_text()}) {
      for (int s = 0; s < k_sides; ++s) {
        if (s == k_simdjson && !k_have_simdjson) continue;
        benchmark::RegisterBenchmark(round_name(*t, static_cast<Side>(s)).c_str(), bm_plug_ins, t, static_cast<Side>(s))
            ->Unit(benchmark::kMillisecond);
      }
    }
    RoundReporter reporter;
    for (int r = 0; r < rounds; ++r) {
      for (const PlugInsText* t : {&spaced_text(), &compact_text()}) {
        for (int s = 0; s < k_sides; ++s) {
          if (s == k_simdjson && !k_have_simdjson) continue;
          benchmark::RunSpecifiedBenchmarks(&reporter, "^" + round_name(*t, static_cast<Side>(s)) + "$");
        }
      }
    }
    print_rounds(reporter, rounds);
    std::printf("\n");
  }
  benchmark::RunSpecifiedBenchmarks(filter.empty() || filter == "." || filter == "all" ? std::string("^BM_") : filter);
  benchmark::Shutdown();
  return 0;
}
