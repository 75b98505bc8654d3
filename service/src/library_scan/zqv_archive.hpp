// Reading entries of a library package: a regular file opened as a zip archive through its
// central directory, each entry found by its exact stored name and read whole into memory.
//
// The central directory is read here, byte for byte, because libarchive rewrites entry names
// ("\" becomes "/") and so cannot find an entry by the name as stored.  Stored, deflate (zlib) and
// zstd entries are decoded here, straight into the result; an entry of any other method is handed
// to libarchive alone (its header and compressed data as a one-entry archive in memory), which
// decompresses it (deflate64, bzip2, LZMA, XZ, PPMd as far as the installed libarchive reads
// them).  Either way the data must fill the entry's compressed size exactly and yield its declared
// size and CRC-32.
//
// Nothing is extracted to disk and no name from the archive is ever used as a path.  A package is
// closed on every way out.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vel::service::library_scan {

using Bytes = std::vector<std::uint8_t>;

// Upper bounds on what one package may expand to in memory.  An entry that is larger once
// decompressed (by its declared size or by what its data actually yields) fails to read, so a
// package built to expand without bound counts as failed instead of exhausting memory.
struct ReadLimits {
  // A manifest of a few thousand items is well under 1 MiB; 16 MiB leaves ample room.
  std::uint64_t manifest_max = 16u << 20;
  // HMI exports carry embedded images; 256 MiB is far above any real page and still fits a
  // SQLite blob (1,000,000,000 bytes at most by default).
  std::uint64_t entry_max = 256u << 20;
};

// The step at which reading an entry failed.
enum class ZqvStep {
  open_file,   // the file is missing, unreadable or not a regular file
  open_zip,    // not a zip archive, or its central directory is damaged
  find_entry,  // no entry has that exact name, or it cannot be opened (encrypted, bad header)
  read_entry,  // decompression failed, the CRC-32 does not match, or the entry is too large
};

struct ZqvFailure {
  ZqvStep step;
  std::string cause;  // the operating system's or the zip reader's text
};

// A package opened for reading: the file held open (or, when it is no larger than 64 KiB and some
// bytes, read whole into memory and closed at once) and its central directory read and checked
// once, so that several entries are read without opening the package again.  Closes the file when
// it goes.  Thread safety: `read` may be called from several threads at once.
class ZqvArchive {
 public:
  // Opens the package at `path`.  Only a regular file is opened (following links): a FIFO or a
  // device is refused without being read, so it can never block the caller.  Fails at open_file
  // or open_zip.
  static std::variant<ZqvArchive, ZqvFailure> open(const std::filesystem::path& path);
  ZqvArchive(ZqvArchive&& o) noexcept;
  ZqvArchive& operator=(ZqvArchive&&) = delete;
  ZqvArchive(const ZqvArchive&) = delete;
  ~ZqvArchive();

  // The bytes of the entry stored under exactly `name` (the first such entry), at most `max_size`
  // of them once decompressed.  The entry's CRC-32 is checked once its data has been read to the
  // end.  Fails at find_entry or read_entry.
  std::variant<Bytes, ZqvFailure> read(std::string_view name, std::uint64_t max_size) const;

 private:
  ZqvArchive(int fd, std::uint64_t size, std::vector<std::uint8_t> image, std::vector<std::uint8_t> dir,
             std::uint64_t entries)
      : fd_(fd), size_(size), image_(std::move(image)), dir_(std::move(dir)), entries_(entries) {}
  int fd_;  // -1 when the whole file is in `image_`
  std::uint64_t size_;
  std::vector<std::uint8_t> image_;  // the whole file when it is small
  std::vector<std::uint8_t> dir_;  // the central directory, checked whole at open
  std::uint64_t entries_;
};

// The bytes of the entry stored under exactly `name` in the package at `path`: the package opened,
// that one entry read, the package closed.
std::variant<Bytes, ZqvFailure> read_zqv_entry(const std::filesystem::path& path,
                                               std::string_view name, std::uint64_t max_size);

}  // namespace vel::service::library_scan
