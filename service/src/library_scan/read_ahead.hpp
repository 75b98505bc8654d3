// Reading the packages of a walk ahead of its writes, on a thread of its own: while the catalogue
// takes the rows of one package, the next packages are opened, their manifests parsed and their
// HMI exports decompressed.  What is read, and every error, is what reading each package in place
// gives, in the same order; nothing is logged here.
//
// What waits to be taken is bounded (a few dozen items and some tens of MiB, at least one item),
// so reading ahead holds at most one entry more in memory than reading in place.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "base/result.hpp"
#include "library_scan/package.hpp"

namespace vel::service::library_scan {

// The entry that holds the bytes of an HMI export: the item's file name followed by ".tamro_hmi".
std::string hmi_export_entry(const types::TamroPrjItem& item);

// Thread safety: one consumer thread calls `next_package` and `next_export`; the reading thread is
// the object's own.
class ReadAhead {
 public:
  // Starts reading `paths` in order.  When no thread can be started, each item is read when it is
  // asked for.
  ReadAhead(std::vector<std::filesystem::path> paths, ReadLimits limits);
  // Stops reading (an entry being read is finished) and waits for the thread.
  ~ReadAhead();
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  // The next package, as parse_zqv_manifest reads it (without its open archive).  Exports of the
  // package before it that were not asked for are dropped.  After the last package: an error.
  Result<ScannedLibrary> next_package();
  // The bytes of the current package's next HMI export (the top-level widgets of an HMI document
  // kind, in list order), as read_zqv_entry_bytes reads them from the entry hmi_export_entry names.
  // Reading stops after an export that fails; asking past it or past the last export is an error.
  Result<Bytes> next_export();

 private:
  using Item = std::variant<Result<ScannedLibrary>, Result<Bytes>>;
  static std::size_t size_of(const Item& item);

  // The reading itself, one item per call: a package, then each of its exports.
  class Reader {
   public:
    Reader(std::vector<std::filesystem::path> paths, ReadLimits limits)
        : paths_(std::move(paths)), limits_(limits) {}
    bool done() const { return next_path_ == paths_.size() && next_entry_ == entries_.size(); }
    Item next();

   private:
    std::vector<std::filesystem::path> paths_;
    ReadLimits limits_;
    std::size_t next_path_ = 0;
    ScannedLibrary current_;            // the package whose exports are read, with its archive
    std::vector<std::string> entries_;  // their entry names
    std::size_t next_entry_ = 0;
  };

  void run();
  // The front item once there is one; false when everything has been taken.
  bool wait_for_item(std::unique_lock<std::mutex>& lock);
  // Accounts for an item just taken, waking the reading thread when there is room again.
  void taken(const Item& item);

  Reader reader_;
  std::mutex mu_;
  std::condition_variable has_item_;
  std::condition_variable has_room_;
  std::deque<Item> ready_;
  std::size_t ready_bytes_ = 0;
  bool stop_ = false;
  bool finished_ = false;        // the thread has read everything
  bool reader_waits_ = false;    // the thread waits for room
  bool consumer_waits_ = false;  // the consumer waits for items
  std::thread thread_;
};

}  // namespace vel::service::library_scan
