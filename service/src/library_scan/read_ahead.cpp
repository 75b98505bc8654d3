/*
 * Hands a scan its packages and their exports through a queue that a second thread fills. In run()
 * the thread takes one item at a time from Reader, a package followed by its exports, and
 * next_package and next_export take them off the front, telling the two kinds apart by the
 * variant's index. Failures travel through the queue as items too. mu_ guards the queue, its byte
 * count and the flags; reader_ is called without it, because once the thread has started nobody
 * else uses reader_.
 */
#include "library_scan/read_ahead.hpp"

#include <system_error>

namespace vel::service::library_scan {
namespace {

// How much may wait to be taken: the reading thread stops when either upper bound is reached and
// goes on once what waits is down to half of both.  A consumer that finds nothing waits for a few
// items at once, so that the two threads do not wake each other for every item.
constexpr std::size_t k_items_ahead = 64;
// Tested before a read, so the item that crosses it is still queued.
constexpr std::size_t k_bytes_ahead = 32u << 20;
constexpr std::size_t k_batch = 8;

}  // namespace

std::string hmi_export_entry(const types::TamroPrjItem& item) { return item.filename + ".tamro_hmi"; }

ReadAhead::Item ReadAhead::Reader::next() {
  if (next_entry_ < entries_.size()) {
    auto bytes = read_zqv_entry_bytes(current_, entries_[next_entry_++], limits_);
    if (!bytes) next_entry_ = entries_.size();  // nothing after a failed export is read
    // A failed export reaches this as well, because the index was just moved to the end.
    if (next_entry_ == entries_.size()) current_ = ScannedLibrary{};  // the package is closed
    return Item(std::in_place_index<1>, std::move(bytes));
  }
  if (next_path_ == paths_.size()) return Item(std::in_place_index<0>, Error("no package left to read"));
  auto library = parse_zqv_manifest(paths_[next_path_++], limits_);
  entries_.clear();
  next_entry_ = 0;
  if (library) {
    for (const auto& item : library->manifest.widgets)
      if (types::is_hmi_document(item.typ)) entries_.push_back(hmi_export_entry(item));
    if (!entries_.empty()) {
      current_.path = library->path;
      current_.archive = library->archive;
    }
    // The queued result goes without the archive; current_ keeps it when there are exports to
    // read.
    library->archive.reset();
  }
  return Item(std::in_place_index<0>, std::move(library));
}

std::size_t ReadAhead::size_of(const Item& item) {
  if (const auto* bytes = std::get_if<1>(&item); bytes && *bytes) return (*bytes)->size();
  return 0;
}

ReadAhead::ReadAhead(std::vector<std::filesystem::path> paths, ReadLimits limits)
    : reader_(std::move(paths), limits) {
  try {
    thread_ = std::thread([this] { run(); });
  } catch (const std::system_error&) {
    // No thread: next_package and next_export read in place.
  }
}

ReadAhead::~ReadAhead() {
  {
    std::lock_guard lock(mu_);
    // Set under the lock, so the thread cannot test stop_ and then miss the notification.
    stop_ = true;
  }
  has_room_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void ReadAhead::run() {
  for (;;) {
    {
      std::unique_lock lock(mu_);
      if (!ready_.empty() && (ready_.size() >= k_items_ahead || ready_bytes_ >= k_bytes_ahead)) {
        reader_waits_ = true;
        // One 40 MiB export fills the byte bound while a consumer waits for eight items; without
        // this wake both threads would wait forever.
        has_item_.notify_one();
        has_room_.wait(lock, [&] {
          return stop_ || (ready_.size() <= k_items_ahead / 2 && ready_bytes_ <= k_bytes_ahead / 2);
        });
        reader_waits_ = false;
      }
      if (stop_ || reader_.done()) {
        finished_ = true;
        break;
      }
    }
    // Runs unlocked, so the consumer can take items during a slow read.
    Item item = reader_.next();
    bool wake = false;
    {
      std::lock_guard lock(mu_);
      ready_bytes_ += size_of(item);
      ready_.push_back(std::move(item));
      wake = consumer_waits_ && ready_.size() >= k_batch;
    }
    if (wake) has_item_.notify_one();
  }
  // Delivers a tail shorter than k_batch, which the loop does not announce.
  has_item_.notify_one();
}

bool ReadAhead::wait_for_item(std::unique_lock<std::mutex>& lock) {
  if (!thread_.joinable()) {
    if (ready_.empty() && !reader_.done()) ready_.push_back(reader_.next());
    return !ready_.empty();
  }
  if (ready_.empty()) {
    consumer_waits_ = true;
    has_item_.wait(lock, [&] {
      return finished_ || ready_.size() >= k_batch || (!ready_.empty() && reader_waits_);
    });
    consumer_waits_ = false;
  }
  return !ready_.empty();
}

void ReadAhead::taken(const Item& item) {
  ready_bytes_ -= size_of(item);
  // Both halves must be met: 20 items holding 18 MiB keep the thread asleep.
  if (reader_waits_ && ready_.size() <= k_items_ahead / 2 && ready_bytes_ <= k_bytes_ahead / 2)
    has_room_.notify_one();
}

Result<ScannedLibrary> ReadAhead::next_package() {
  std::unique_lock lock(mu_);
  for (;;) {
    if (!wait_for_item(lock)) return Error("no package left to read");
    Item item = std::move(ready_.front());
    ready_.pop_front();
    taken(item);
    if (item.index() == 0) return std::get<0>(std::move(item));
  }
}

Result<Bytes> ReadAhead::next_export() {
  std::unique_lock lock(mu_);
  // A package at the front stays there for next_package.
  if (!wait_for_item(lock) || ready_.front().index() != 1) return Error("no HMI export left to read");
  Item item = std::move(ready_.front());
  ready_.pop_front();
  taken(item);
  return std::get<1>(std::move(item));
}

}  // namespace vel::service::library_scan
