/*
 * Aggregates measurements in memory and exports them periodically or on request. Instrument
 * handles pass values to a storage, which keeps one point per attribute set. An export walks the
 * other way: the provider asks its meters, each meter asks its storages, and the result is encoded
 * and posted. A detached thread drives the periodic exports, and flush and shutdown use the same
 * export path under one timed mutex. Collecting with delta temporality resets counters and
 * histograms, so a collection is not a mere read.
 */
#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <thread>

#include "otel/sdk.hpp"

namespace vel::otel::sdk {

namespace {

// The default explicit bucket boundaries of the OpenTelemetry SDK.
const std::vector<double> kDefaultBounds = {0,   5,   10,   25,   50,   75,   100,  250,
                                            500, 750, 1000, 2500, 5000, 7500, 10000};

// A stable key for an attribute set: sorted by key; a repeated key keeps its last value.
std::pair<std::string, Attributes> attribute_key(const Attributes& attrs) {
  Attributes sorted;
  for (const auto& a : attrs) {
    // Looks for the key among those already taken, so b=2, a=1, b=3 ends as a=1, b=3.
    auto it = std::find_if(sorted.begin(), sorted.end(), [&](auto& x) { return x.first == a.first; });
    if (it != sorted.end())
      it->second = a.second;
    else
      sorted.push_back(a);
  }
  // Callers may list the same attributes in any order; sorting makes them land on the same point.
  std::sort(sorted.begin(), sorted.end(), [](auto& a, auto& b) { return a.first < b.first; });
  std::string key;
  for (const auto& [k, v] : sorted) {
    key += k;
    key += '\x1f';
    // The index of the held type goes into the key, so the integer 1 and the string "1" stay
    // separate points.
    key += static_cast<char>('0' + v.index());
    key += std::visit([](const auto& x) -> std::string {
      using T = std::decay_t<decltype(x)>;
      if constexpr (std::is_same_v<T, std::string>) return x;
      else if constexpr (std::is_same_v<T, bool>) return x ? "1" : "0";
      else return std::to_string(x);
    }, v);
    key += '\x1e';
  }
  return {std::move(key), std::move(sorted)};
}

}  // namespace

// The cumulative state of one instrument: one point per attribute set.
// Thread safety: all members are locked.
class MetricStorage {
 public:
  // Both sum kinds are exported as a sum; they differ in the monotonic flag and in whether delta
  // temporality applies.
  enum class Kind { MonotonicSum, Sum, Gauge, Histogram };
  MetricStorage(std::string name, std::string description, std::string unit, Kind kind, bool is_int)
      : name_(std::move(name)), description_(std::move(description)), unit_(std::move(unit)),
        kind_(kind), is_int_(is_int), start_ns_(now_nanos()), interval_start_ns_(start_ns_) {}

  Kind kind() const { return kind_; }
  bool is_int() const { return is_int_; }

  void add(double v, const Attributes& attrs) {
    if (kind_ == Kind::MonotonicSum && !(v >= 0)) return;  // counters only grow; NaN ignored
    // The key is built before locking, so recording threads hold the mutex only for the lookup and
    // the addition.
    auto [key, sorted] = attribute_key(attrs);
    std::lock_guard lk(mu_);
    Point& p = point(key, std::move(sorted));
    p.dval += v;
  }
  // There is no sign check here: the integer counter takes unsigned values, and the up-down
  // counter may go down.
  void add_int(std::int64_t v, const Attributes& attrs) {
    auto [key, sorted] = attribute_key(attrs);
    std::lock_guard lk(mu_);
    Point& p = point(key, std::move(sorted));
    p.ival += v;
  }
  void record(double v, const Attributes& attrs) {
    auto [key, sorted] = attribute_key(attrs);
    std::lock_guard lk(mu_);
    Point& p = point(key, std::move(sorted));
    if (kind_ == Kind::Gauge) {
      p.dval = v;  // last value wins
      return;
    }
    // Adding a NaN would turn the sum into NaN for as long as the point lives.
    if (std::isnan(v)) return;
    // The first value sets both ends; comparing with the initial 0 would leave the minimum at 0
    // for positive values.
    if (p.count == 0) {
      p.min = p.max = v;
    } else {
      p.min = std::min(p.min, v);
      p.max = std::max(p.max, v);
    }
    ++p.count;
    p.sum += v;
    // Finds the first bound not below `v`, so a bound belongs to the bucket it closes: 5 goes to
    // bucket 1, 7 to bucket 2, and 20000, above the last bound, to bucket 15.
    std::size_t b = std::lower_bound(kDefaultBounds.begin(), kDefaultBounds.end(), v) - kDefaultBounds.begin();
    ++p.buckets[b];
  }

  // The points now.  With `delta`, a counter's or histogram's points are what was recorded since
  // the previous collection, which starts the next interval: attribute sets recorded in none of
  // it have no point.
  MetricData collect(std::uint64_t now, bool delta) {
    MetricData m;
    m.name = name_;
    m.description = description_;
    m.unit = unit_;
    m.kind = kind_ == Kind::Gauge       ? MetricData::Kind::Gauge
             : kind_ == Kind::Histogram ? MetricData::Kind::Histogram
                                        : MetricData::Kind::Sum;
    m.monotonic = kind_ == Kind::MonotonicSum;
    // Up-down counters and gauges stay cumulative even when delta is asked for, so their points
    // are never cleared.
    m.delta = delta && (kind_ == Kind::MonotonicSum || kind_ == Kind::Histogram);
    // Held over both the reading and the clearing below; a value recorded between the two would
    // otherwise be lost.
    std::lock_guard lk(mu_);
    const std::uint64_t start = m.delta ? interval_start_ns_ : start_ns_;
    // Follows the order in which attribute sets were first recorded, not the key order of the map.
    for (const auto& key : order_) {
      const Point& p = points_.at(key);
      if (kind_ == Kind::Histogram) {
        HistogramPoint h;
        h.attributes = p.attrs;
        h.start_ns = start;
        h.time_ns = now;
        h.count = p.count;
        h.sum = p.sum;
        h.min = p.min;
        h.max = p.max;
        h.bounds = kDefaultBounds;
        h.bucket_counts = p.buckets;
        m.histograms.push_back(std::move(h));
      } else {
        NumberPoint n;
        n.attributes = p.attrs;
        n.start_ns = start;
        n.time_ns = now;
        n.is_int = is_int_;
        n.as_double = p.dval;
        n.as_int = p.ival;
        m.numbers.push_back(std::move(n));
      }
    }
    if (m.delta) {
      points_.clear();
      order_.clear();
      // The next interval starts exactly where this one ends: after collections at 100 and 160,
      // the second has start 100 and time 160, with no gap or overlap.
      interval_start_ns_ = now;
    }
    return m;
  }

 private:
  // One layout serves all kinds: `dval` holds double sums and gauges, `ival` integer sums, and the
  // remaining numbers belong to histograms.
  struct Point {
    Attributes attrs;
    double dval = 0;
    std::int64_t ival = 0;
    std::uint64_t count = 0;
    double sum = 0, min = 0, max = 0;
    // One bucket more than there are bounds, 16 here, for values above the last bound.
    std::vector<std::uint64_t> buckets = std::vector<std::uint64_t>(kDefaultBounds.size() + 1, 0);
  };
  // The caller must hold `mu_` and keep it while using the returned reference, since a delta
  // collection clears the map. Inserting other points does not move existing ones.
  Point& point(const std::string& key, Attributes sorted) {
    auto it = points_.find(key);
    if (it != points_.end()) return it->second;
    order_.push_back(key);
    Point& p = points_[key];
    p.attrs = std::move(sorted);
    return p;
  }

  std::string name_, description_, unit_;
  Kind kind_;
  bool is_int_;
  std::uint64_t start_ns_;
  std::uint64_t interval_start_ns_;  // guarded by mu_: the previous delta collection, or start_ns_
  mutable std::mutex mu_;
  // Holds the same keys as `order_`; both are extended and cleared together, which the `at` lookup
  // in `collect` depends on.
  std::map<std::string, Point> points_;
  std::vector<std::string> order_;
};

namespace {

// Like the handles after it, this holds only a shared pointer to the storage. Two handles for the
// same instrument add to the same points.
struct SdkCounter final : Counter {
  std::shared_ptr<MetricStorage> s;
  void add(std::uint64_t v, const Attributes& a) override {
    // Storage is signed, so a value above INT64_MAX is capped there; a plain cast would make it
    // negative and lower the counter.
    s->add_int(static_cast<std::int64_t>(std::min<std::uint64_t>(v, INT64_MAX)), a);
  }
};
struct SdkUpDown final : UpDownCounter {
  std::shared_ptr<MetricStorage> s;
  void add(std::int64_t v, const Attributes& a) override { s->add_int(v, a); }
};
struct SdkHistogram final : Histogram {
  std::shared_ptr<MetricStorage> s;
  void record(double v, const Attributes& a) override { s->record(v, a); }
};
struct SdkGauge final : Gauge {
  std::shared_ptr<MetricStorage> s;
  void record(double v, const Attributes& a) override { s->record(v, a); }
};
struct SdkDoubleCounter final : DoubleCounter {
  std::shared_ptr<MetricStorage> s;
  void add(double v, const Attributes& a) override { s->add(v, a); }
};
struct SdkDoubleUpDown final : DoubleUpDownCounter {
  std::shared_ptr<MetricStorage> s;
  void add(double v, const Attributes& a) override { s->add(v, a); }
};

// A meter: its instruments by name and kind; asking twice for the same one gives the same state.
class SdkMeter final : public Meter {
 public:
  explicit SdkMeter(std::string scope) : scope_(std::move(scope)) {}

  std::shared_ptr<Counter> u64_counter(std::string n, std::string d, std::string u) override {
    auto r = std::make_shared<SdkCounter>();
    r->s = storage(std::move(n), std::move(d), std::move(u), MetricStorage::Kind::MonotonicSum, true);
    return r;
  }
  std::shared_ptr<UpDownCounter> i64_up_down_counter(std::string n, std::string d, std::string u) override {
    auto r = std::make_shared<SdkUpDown>();
    r->s = storage(std::move(n), std::move(d), std::move(u), MetricStorage::Kind::Sum, true);
    return r;
  }
  std::shared_ptr<Histogram> f64_histogram(std::string n, std::string d, std::string u) override {
    auto r = std::make_shared<SdkHistogram>();
    r->s = storage(std::move(n), std::move(d), std::move(u), MetricStorage::Kind::Histogram, false);
    return r;
  }
  std::shared_ptr<Gauge> f64_gauge(std::string n, std::string d, std::string u) override {
    auto r = std::make_shared<SdkGauge>();
    r->s = storage(std::move(n), std::move(d), std::move(u), MetricStorage::Kind::Gauge, false);
    return r;
  }
  std::shared_ptr<DoubleCounter> f64_counter(std::string n, std::string d, std::string u) override {
    auto r = std::make_shared<SdkDoubleCounter>();
    r->s = storage(std::move(n), std::move(d), std::move(u), MetricStorage::Kind::MonotonicSum, false);
    return r;
  }
  std::shared_ptr<DoubleUpDownCounter> f64_up_down_counter(std::string n, std::string d,
                                                           std::string u) override {
    auto r = std::make_shared<SdkDoubleUpDown>();
    r->s = storage(std::move(n), std::move(d), std::move(u), MetricStorage::Kind::Sum, false);
    return r;
  }

  // Metrics without a point (with delta, those not recorded since the last collection) are left out.
  ScopeMetricsData collect(std::uint64_t now, bool delta) {
    ScopeMetricsData out;
    out.scope = scope_;
    // Locks are taken meter first, then storage inside `s->collect`; the storage never calls back
    // into the meter.
    std::lock_guard lk(mu_);
    for (const auto& s : storages_) {
      MetricData m = s->collect(now, delta);
      if (delta && m.numbers.empty() && m.histograms.empty()) continue;
      out.metrics.push_back(std::move(m));
    }
    return out;
  }

 private:
  std::shared_ptr<MetricStorage> storage(std::string name, std::string desc, std::string unit,
                                         MetricStorage::Kind kind, bool is_int) {
    std::lock_guard lk(mu_);
    for (std::size_t i = 0; i < storages_.size(); ++i) {
      // The kind and number type are part of the identity, so an integer and a double counter of
      // one name are separate. Description and unit are not compared: those of the first request
      // stay.
      if (names_[i] == name && storages_[i]->kind() == kind && storages_[i]->is_int() == is_int)
        return storages_[i];
    }
    // Copied before the next statement moves `name` away. The two vectors must stay in step, as
    // `names_[i]` names `storages_[i]`.
    names_.push_back(name);
    storages_.push_back(std::make_shared<MetricStorage>(std::move(name), std::move(desc),
                                                        std::move(unit), kind, is_int));
    return storages_.back();
  }

  std::string scope_;
  std::mutex mu_;
  std::vector<std::string> names_;
  std::vector<std::shared_ptr<MetricStorage>> storages_;
};

}  // namespace

// The state shared with the periodic thread. Both sides own it through a shared pointer, so the
// thread can still read `stop` after the provider is gone.
struct SdkMeterProvider::Reader {
  std::mutex mu;
  std::condition_variable cv;
  bool stop = false;
};

SdkMeterProvider::SdkMeterProvider(Resource resource, std::shared_ptr<HttpExporter> exporter,
                                   std::chrono::milliseconds interval, Temporality temporality,
                                   std::chrono::milliseconds export_timeout)
    : resource_(std::move(resource)),
      exporter_(std::move(exporter)),
      interval_(interval),
      temporality_(temporality),
      export_timeout_(export_timeout) {}

// This can run on the periodic thread itself, when that thread drops the last reference. It has
// released the reader's mutex by then, so locking it here does not deadlock.
SdkMeterProvider::~SdkMeterProvider() {
  if (reader_) {
    std::lock_guard lk(reader_->mu);
    reader_->stop = true;
    reader_->cv.notify_all();
  }
}

void SdkMeterProvider::start() {
  std::lock_guard lk(mu_);
  // A second call does nothing, so there is one periodic thread at most.
  if (reader_) return;
  reader_ = std::make_shared<Reader>();
  // A strong reference in the thread would keep the provider alive for good. The provider must
  // already be owned by a shared_ptr here, which is why this cannot happen in the constructor.
  std::weak_ptr<SdkMeterProvider> weak = shared_from_this();
  std::thread([reader = reader_, weak, interval = interval_, timeout = export_timeout_] {
    std::unique_lock lk(reader->mu);
    auto next = std::chrono::steady_clock::now() + interval;
    for (;;) {
      // True means stop was requested; false means the interval has run out and an export is due.
      if (reader->cv.wait_until(lk, next, [&] { return reader->stop; })) return;
      // Counted from the planned time, not from the end of the export, so the schedule does not
      // drift: with 10 s intervals, a 2 s export at 10 is followed by one at 20.
      next += interval;
      // Released for the export, so that shutdown can set `stop` without waiting for the network.
      lk.unlock();
      if (auto self = weak.lock()) (void)self->export_once(timeout);
      else return;
      lk.lock();
      auto now = std::chrono::steady_clock::now();
      if (next < now) next = now;  // an export that overran: do not burst
    }
  }).detach();
}

std::shared_ptr<Meter> SdkMeterProvider::meter(std::string_view scope_name) {
  std::lock_guard lk(mu_);
  for (auto& [name, m] : meters_)
    if (name == scope_name) return m;
  meters_.emplace_back(std::string(scope_name), std::make_shared<SdkMeter>(std::string(scope_name)));
  return meters_.back().second;
}

std::vector<ScopeMetricsData> SdkMeterProvider::collect() {
  // Copying the pointers lets collection run without `mu_`, so `meter` is not held up by it.
  std::vector<std::shared_ptr<Meter>> meters;
  {
    std::lock_guard lk(mu_);
    for (auto& [name, m] : meters_) meters.push_back(m);
  }
  // One time for all meters, so every point of an export has the same end time.
  std::uint64_t now = now_nanos();
  std::vector<ScopeMetricsData> out;
  for (auto& m : meters) {
    // The cast is valid because `meter` puts nothing but SdkMeter objects in the list.
    auto data = static_cast<SdkMeter&>(*m).collect(now, temporality_ == Temporality::Delta);
    if (!data.metrics.empty()) out.push_back(std::move(data));
  }
  return out;
}

// `export_mu_` spans both collecting and posting, so the periodic thread, a flush and a shutdown
// cannot interleave, and delta intervals are posted in the order they were collected.
Status SdkMeterProvider::export_once(std::chrono::milliseconds timeout) {
  auto begin = std::chrono::steady_clock::now();
  std::unique_lock lk(export_mu_, std::defer_lock);
  if (!lk.try_lock_for(timeout)) return Error("metric export still in progress");
  // Time spent waiting for the mutex counts against the limit: 300 ms of waiting out of 1000
  // leaves 700 for the request.
  auto left = timeout - std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now() - begin);
  auto data = collect();
  // With nothing to send, no request is made and the export counts as a success.
  if (data.empty()) return ok();
  return exporter_->post(encode_metrics(resource_, data),
                         std::max(left, std::chrono::milliseconds(1)));
}

Status SdkMeterProvider::force_flush(std::chrono::milliseconds timeout) {
  {
    std::lock_guard lk(mu_);
    if (shut_) return Error("meter provider already shut down");
  }
  return export_once(timeout);
}

Status SdkMeterProvider::shutdown(std::chrono::milliseconds timeout) {
  {
    std::lock_guard lk(mu_);
    if (shut_) return Error("meter provider already shut down");
    // Set under the lock before the last export, so of two concurrent calls only one goes on and
    // the other gets the error.
    shut_ = true;
    if (reader_) {
      std::lock_guard rl(reader_->mu);
      reader_->stop = true;
      reader_->cv.notify_all();
    }
  }
  // Runs after `mu_` is released, because `collect` locks it again and the mutex is not recursive.
  // A periodic export still under way is waited for within `timeout`.
  return export_once(timeout);
}

}  // namespace vel::otel::sdk
