/*
 * Makes zip archives in memory or on disk, along with the temporary directories and plain file
 * access that go with them. In the hand-built path each entry is compressed to a bare body, and
 * its numbers are then written twice: in a local header ahead of the body and in a central record
 * collected in a second string. That string is appended after the last body, followed by the end
 * record. The other path hands entries to libarchive, which lays out the archive itself. Most
 * failures are reported by throwing.
 */
#include "zip_fixture.hpp"

#include <archive.h>
#include <archive_entry.h>
#include <zlib.h>

#include <cstdlib>

#include <array>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace vel::service::library_scan::testing {
namespace {

std::uint32_t crc32_of(std::string_view d) {
  return static_cast<std::uint32_t>(
      ::crc32(0L, reinterpret_cast<const Bytef*>(d.data()), static_cast<uInt>(d.size())));
}

// Negative window bits (-15) make zlib emit a raw stream with no zlib header or checksum, the form
// zip method 8 holds. The CRC-32 travels in the zip headers instead.
std::string raw_deflate(std::string_view d) {
  z_stream z{};
  if (deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::runtime_error("deflateInit2");
  // The bound depends on the settings in `z`, so it is asked for after deflateInit2. With that
  // much room a single Z_FINISH call can reach Z_STREAM_END.
  std::string out(deflateBound(&z, static_cast<uLong>(d.size())) + 16, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(d.data()));
  z.avail_in = static_cast<uInt>(d.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  if (deflate(&z, Z_FINISH) != Z_STREAM_END) throw std::runtime_error("deflate");
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// Compresses `d` with one of libarchive's stream filters into a bare stream of that format.
std::string filter_stream(std::string_view d, int (*add_filter)(archive*)) {
  archive* a = archive_write_new();
  // The raw format writes just the data of its single entry, so the pathname set below does not
  // reach the output.
  archive_write_set_format_raw(a);
  add_filter(a);
  // A last block of 1 byte means no padding after the compressed stream, so the body size put in
  // the zip headers is exact.
  archive_write_set_bytes_in_last_block(a, 1);
  // Half as much again plus 64 KiB leaves room for input that does not shrink and for the framing
  // of tiny or empty input.
  std::string buf(d.size() + d.size() / 2 + 65536, '\0');
  size_t used = 0;
  if (archive_write_open_memory(a, buf.data(), buf.size(), &used) != ARCHIVE_OK)
    throw std::runtime_error(archive_error_string(a));
  archive_entry* e = archive_entry_new();
  archive_entry_set_pathname(e, "data");
  archive_entry_set_filetype(e, AE_IFREG);
  archive_entry_set_size(e, static_cast<la_int64_t>(d.size()));
  if (archive_write_header(a, e) != ARCHIVE_OK) throw std::runtime_error(archive_error_string(a));
  if (!d.empty()) archive_write_data(a, d.data(), d.size());
  // Closing flushes what the filter still holds, so `used` is final only after this call.
  archive_write_close(a);
  archive_write_free(a);
  archive_entry_free(e);
  buf.resize(used);
  return buf;
}

// One entry's compressed bytes with the method id, flag bits and minimum reader version that both
// of its headers repeat.
struct Encoded {
  std::uint16_t method;
  std::uint16_t flags;
  std::uint16_t version;
  std::string body;
};

Encoded encode(const ZipEntry& e) {
  switch (e.method) {
    case Method::store: return {0, 0, 20, e.data};
    case Method::deflate: return {8, 0, 20, raw_deflate(e.data)};
    case Method::bzip2: return {12, 0, 46, filter_stream(e.data, archive_write_add_filter_bzip2)};
    case Method::zstd: return {93, 0, 63, filter_stream(e.data, archive_write_add_filter_zstd)};
    case Method::xz: return {95, 0, 63, filter_stream(e.data, archive_write_add_filter_xz)};
    case Method::lzma: {
      // The zip form of LZMA: a 4-byte header (encoder version, size of the properties), the 5
      // property bytes, then the raw stream with its end marker (flag bit 1).  The ".lzma" stream
      // that libarchive writes is the 5 property bytes, an 8-byte size, then the raw stream.
      std::string alone = filter_stream(e.data, archive_write_add_filter_lzma);
      // Offset 13 is 5 property bytes plus the 8-byte size. The explicit length 4 keeps the
      // trailing zero byte of the literal.
      std::string body = std::string("\x10\x02\x05\x00", 4) + alone.substr(0, 5) + alone.substr(13);
      return {14, 2, 63, body};
    }
  }
  throw std::logic_error("method");
}

// Low byte first, as zip requires; bits above the low 16 are dropped. Through put32, 0x04034b50
// comes out as the bytes 50 4B 03 04.
void put16(std::string& s, std::uint32_t v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>((v >> 8) & 0xFF);
}
void put32(std::string& s, std::uint32_t v) {
  put16(s, v & 0xFFFF);
  put16(s, v >> 16);
}

}  // namespace

TempDir::TempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "vel-scan-XXXXXX").string();
  // mkdtemp replaces the X's inside `tmpl` itself, so the string holds the real path afterwards.
  if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp");
  path_ = tmpl;
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(path_, ec);
}

// Sizes and offsets are written in 32 bits, name lengths and the entry count in 16, with no zip64
// records, so inputs must fit those fields.
std::string build_zip(const std::vector<ZipEntry>& entries) {
  std::string out, central;
  constexpr std::uint16_t dos_time = 0, dos_date = (1 << 5) | 1;  // 1980-01-01
  for (const auto& e : entries) {
    Encoded enc = encode(e);
    std::uint16_t flags = enc.flags | (1u << 11);  // names are UTF-8
    if (e.encrypted) flags |= 1;
    // The CRC covers the uncompressed data. XOR with a nonzero constant always changes it, so a
    // bad CRC can never match by chance.
    std::uint32_t crc = crc32_of(e.data) ^ (e.bad_crc ? 0x5A5A5A5Au : 0u);
    // Taken before the local header is appended, because the central record must point at that
    // header's first byte.
    auto offset = static_cast<std::uint32_t>(out.size());
    put32(out, 0x04034b50);
    put16(out, enc.version);
    put16(out, flags);
    put16(out, enc.method);
    put16(out, dos_time);
    put16(out, dos_date);
    put32(out, crc);
    put32(out, static_cast<std::uint32_t>(enc.body.size()));
    put32(out, static_cast<std::uint32_t>(e.data.size()));
    put16(out, static_cast<std::uint32_t>(e.name.size()));
    put16(out, 0);
    out += e.name;
    out += enc.body;

    put32(central, 0x02014b50);
    // The high byte 3 tells readers that the upper half of the external attributes below is a Unix
    // mode.
    put16(central, (3u << 8) | 63);  // made on Unix
    put16(central, enc.version);
    put16(central, flags);
    put16(central, enc.method);
    put16(central, dos_time);
    put16(central, dos_date);
    put32(central, crc);
    put32(central, static_cast<std::uint32_t>(enc.body.size()));
    put32(central, static_cast<std::uint32_t>(e.data.size()));
    put16(central, static_cast<std::uint32_t>(e.name.size()));
    // Four empty fields: extra length, comment length, disk number and internal attributes.
    put16(central, 0);
    put16(central, 0);
    put16(central, 0);
    put16(central, 0);
    put32(central, 0100644u << 16);  // a regular file, rw-r--r--
    put32(central, offset);
    central += e.name;
  }
  // Must be read before `central` is appended; it is where the directory starts.
  auto cd_offset = static_cast<std::uint32_t>(out.size());
  out += central;
  put32(out, 0x06054b50);
  put16(out, 0);
  put16(out, 0);
  // The count appears twice, for this disk and for the whole archive, which are equal in a
  // single-part file.
  put16(out, static_cast<std::uint32_t>(entries.size()));
  put16(out, static_cast<std::uint32_t>(entries.size()));
  put32(out, static_cast<std::uint32_t>(central.size()));
  put32(out, cd_offset);
  put16(out, 0);
  return out;
}

void write_zip(const std::filesystem::path& path, const std::vector<ZipEntry>& entries) {
  write_file(path, build_zip(entries));
}

void write_zip_with_libarchive(const std::filesystem::path& path,
                               const std::vector<ZipEntry>& entries) {
  archive* a = archive_write_new();
  archive_write_set_format_zip(a);
  if (archive_write_open_filename(a, path.c_str()) != ARCHIVE_OK)
    throw std::runtime_error(archive_error_string(a));
  for (const auto& e : entries) {
    // The compression choice applies to entries whose header is written later, so it is set before
    // each header.
    if (e.method == Method::store)
      archive_write_zip_set_compression_store(a);
    else if (e.method == Method::deflate)
      archive_write_zip_set_compression_deflate(a);
    else
      throw std::invalid_argument("libarchive's zip writer knows only store and deflate");
    archive_entry* ae = archive_entry_new();
    archive_entry_set_pathname_utf8(ae, e.name.c_str());
    archive_entry_set_filetype(ae, AE_IFREG);
    archive_entry_set_perm(ae, 0644);
    archive_entry_set_size(ae, static_cast<la_int64_t>(e.data.size()));
    if (archive_write_header(a, ae) != ARCHIVE_OK) throw std::runtime_error(archive_error_string(a));
    if (!e.data.empty() &&
        archive_write_data(a, e.data.data(), e.data.size()) != static_cast<la_ssize_t>(e.data.size()))
      throw std::runtime_error(archive_error_string(a));
    archive_entry_free(ae);
  }
  // Closing writes the central directory, without which the file is not a complete zip.
  archive_write_close(a);
  archive_write_free(a);
}

void write_file(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A failed open leaves the stream in a failed state, so this one check covers opening as well as
  // writing.
  if (!f) throw std::runtime_error("cannot write " + path.string());
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string read_file(const std::filesystem::path& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

}  // namespace vel::service::library_scan::testing
