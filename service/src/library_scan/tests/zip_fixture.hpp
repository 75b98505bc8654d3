// Test and benchmark support: library packages made on the spot.
//
// `build_zip` lays out a zip archive byte by byte (local headers, data, central directory, end
// record) so that a test can choose each entry's compression method, including zstd, bzip2, LZMA
// and XZ that libarchive can read but its zip writer cannot produce, and can plant faults (a wrong
// CRC-32, an encryption flag).  `write_zip_with_libarchive` uses libarchive's own zip writer
// (stored and deflate entries).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vel::service::library_scan::testing {

enum class Method { store, deflate, zstd, bzip2, lzma, xz };

struct ZipEntry {
  std::string name;
  std::string data;
  Method method = Method::deflate;
  bool bad_crc = false;    // store a CRC-32 that does not match the data
  bool encrypted = false;  // set the "encrypted" flag (the data itself stays plain)
};

// A fresh directory under the system temporary directory, removed with everything in it.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

std::string build_zip(const std::vector<ZipEntry>& entries);
void write_zip(const std::filesystem::path& path, const std::vector<ZipEntry>& entries);
void write_zip_with_libarchive(const std::filesystem::path& path, const std::vector<ZipEntry>& entries);
void write_file(const std::filesystem::path& path, std::string_view bytes);
std::string read_file(const std::filesystem::path& path);

}  // namespace vel::service::library_scan::testing
