#include "library_scan/zqv_archive.hpp"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>
#include <zstd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <span>

namespace vel::service::library_scan {
namespace {

// A central directory larger than this is refused: 64 MiB holds some 700,000 entries.
constexpr std::uint64_t central_directory_max = 64u << 20;

struct FdCloser {
  int fd = -1;
  ~FdCloser() {
    if (fd >= 0) ::close(fd);
  }
};

struct ArchiveFree {
  void operator()(archive* a) const { archive_read_free(a); }
};
using ArchivePtr = std::unique_ptr<archive, ArchiveFree>;

ZqvFailure fail(ZqvStep step, std::string cause) { return ZqvFailure{step, std::move(cause)}; }

std::uint16_t le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t le32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint64_t le64(const std::uint8_t* p) {
  return static_cast<std::uint64_t>(le32(p)) | (static_cast<std::uint64_t>(le32(p + 4)) << 32);
}
void put16(std::string& s, std::uint32_t v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>((v >> 8) & 0xFF);
}
void put32(std::string& s, std::uint32_t v) {
  put16(s, v & 0xFFFF);
  put16(s, v >> 16);
}

// Reads exactly `n` bytes at `offset`; false on a short read or an error.
bool read_at(int fd, std::uint64_t offset, void* buf, std::size_t n) {
  auto* p = static_cast<char*>(buf);
  while (n > 0) {
    ssize_t r = ::pread(fd, p, n, static_cast<off_t>(offset));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    p += r;
    n -= static_cast<std::size_t>(r);
    offset += static_cast<std::uint64_t>(r);
  }
  return true;
}

// Where a package's bytes are read from: the whole file in memory when it is small, else the
// descriptor.
struct Source {
  int fd = -1;
  const std::vector<std::uint8_t>* image = nullptr;  // the whole file, or null

  bool read(std::uint64_t offset, void* buf, std::size_t n) const {
    if (!image) return read_at(fd, offset, buf, n);
    if (offset > image->size() || n > image->size() - offset) return false;
    if (n > 0) std::memcpy(buf, image->data() + offset, n);
    return true;
  }
};

// Opened with O_NONBLOCK so that a FIFO cannot block the open itself; the file type is checked
// before anything is read.
std::variant<int, ZqvFailure> open_regular_file(const std::filesystem::path& path, std::uint64_t& size) {
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return fail(ZqvStep::open_file, std::strerror(errno));
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    int err = errno;
    ::close(fd);
    return fail(ZqvStep::open_file, std::strerror(err));
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return fail(ZqvStep::open_file, S_ISDIR(st.st_mode) ? std::strerror(EISDIR) : "not a regular file");
  }
  int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  size = static_cast<std::uint64_t>(st.st_size);
  return fd;
}

struct CentralDirectory {
  std::uint64_t offset = 0;
  std::uint64_t size = 0;
  std::uint64_t entries = 0;
};

// Locates the central directory through the end record (and its zip64 form when the end record
// says so).  The end record is the last one whose directory lies inside the file before it.
std::optional<CentralDirectory> locate_central_directory(const Source& src, const std::vector<std::uint8_t>& tail,
                                                        std::uint64_t tail_at, std::string& why) {
  constexpr std::uint64_t eocd_len = 22;
  const std::uint64_t tail_len = tail.size();
  for (std::uint64_t i = tail_len - eocd_len + 1; i-- > 0;) {
    const std::uint8_t* p = tail.data() + i;
    if (le32(p) != 0x06054b50) continue;
    std::uint64_t eocd_at = tail_at + i;
    if (i + eocd_len + le16(p + 20) != tail_len) continue;  // the comment must end the file
    CentralDirectory cd{le32(p + 16), le32(p + 12), le16(p + 10)};
    if (le16(p + 10) == 0xFFFF || le32(p + 12) == 0xFFFFFFFF || le32(p + 16) == 0xFFFFFFFF) {
      // zip64: the locator lies just before the end record.
      std::uint8_t loc[20];
      if (eocd_at < 20 || !src.read(eocd_at - 20, loc, sizeof loc) || le32(loc) != 0x07064b50) {
        why = "zip64 end locator missing";
        return std::nullopt;
      }
      std::uint64_t rec_at = le64(loc + 8);
      std::uint8_t rec[56];
      if (rec_at + sizeof rec > eocd_at || !src.read(rec_at, rec, sizeof rec) || le32(rec) != 0x06064b50) {
        why = "zip64 end record damaged";
        return std::nullopt;
      }
      cd = CentralDirectory{le64(rec + 48), le64(rec + 40), le64(rec + 32)};
      eocd_at = rec_at;
    }
    if (cd.offset > eocd_at || cd.size > eocd_at - cd.offset) {
      why = "central directory outside the file";
      return std::nullopt;
    }
    return cd;
  }
  why = "no end of central directory record";
  return std::nullopt;
}

struct EntryInfo {
  std::uint16_t flags = 0;
  std::uint16_t method = 0;
  std::uint16_t mod_time = 0;
  std::uint16_t mod_date = 0;
  std::uint32_t crc = 0;
  std::uint64_t compressed = 0;
  std::uint64_t uncompressed = 0;
  std::uint64_t local_offset = 0;
};

// Values that do not fit 32 bits are in the zip64 extra field, in this fixed order.
void apply_zip64_extra(EntryInfo& e, const std::uint8_t* extra, std::size_t len, bool big_u,
                       bool big_c, bool big_o) {
  std::size_t i = 0;
  while (i + 4 <= len) {
    std::uint16_t id = le16(extra + i), n = le16(extra + i + 2);
    const std::uint8_t* d = extra + i + 4;
    if (i + 4 + n > len) return;
    if (id == 0x0001) {
      std::size_t k = 0;
      if (big_u && k + 8 <= n) e.uncompressed = le64(d + k), k += 8;
      if (big_c && k + 8 <= n) e.compressed = le64(d + k), k += 8;
      if (big_o && k + 8 <= n) e.local_offset = le64(d + k), k += 8;
      return;
    }
    i += 4 + n;
  }
}

// Reads the central directory and walks it whole: a damaged one fails the open, as for any zip
// reader.
std::variant<std::vector<std::uint8_t>, ZqvFailure> read_central_directory(const Source& src, const CentralDirectory& cd) {
  if (cd.size > central_directory_max) return fail(ZqvStep::open_zip, "central directory too large");
  std::vector<std::uint8_t> dir(cd.size);
  if (!src.read(cd.offset, dir.data(), dir.size()))
    return fail(ZqvStep::open_zip, "cannot read the central directory");
  std::size_t i = 0;
  for (std::uint64_t k = 0; k < cd.entries; ++k) {
    if (i + 46 > dir.size() || le32(&dir[i]) != 0x02014b50)
      return fail(ZqvStep::open_zip, "central directory damaged");
    const std::uint8_t* h = &dir[i];
    std::size_t len = 46 + le16(h + 28) + le16(h + 30) + le16(h + 32);
    if (i + len > dir.size()) return fail(ZqvStep::open_zip, "central directory damaged");
    i += len;
  }
  return dir;
}

// The first entry stored under exactly `name` in a central directory that has been checked.
std::optional<EntryInfo> find_entry(const std::vector<std::uint8_t>& dir, std::uint64_t entries,
                                    std::string_view name) {
  std::size_t i = 0;
  for (std::uint64_t k = 0; k < entries; ++k) {
    const std::uint8_t* h = &dir[i];
    std::size_t name_len = le16(h + 28), extra_len = le16(h + 30), comment_len = le16(h + 32);
    std::string_view stored(reinterpret_cast<const char*>(h + 46), name_len);
    if (stored == name) {
      EntryInfo e;
      e.flags = le16(h + 8);
      e.method = le16(h + 10);
      e.mod_time = le16(h + 12);
      e.mod_date = le16(h + 14);
      e.crc = le32(h + 16);
      e.compressed = le32(h + 20);
      e.uncompressed = le32(h + 24);
      e.local_offset = le32(h + 42);
      apply_zip64_extra(e, h + 46 + name_len, extra_len, e.uncompressed == 0xFFFFFFFF,
                        e.compressed == 0xFFFFFFFF, e.local_offset == 0xFFFFFFFF);
      return e;
    }
    i += 46 + name_len + extra_len + comment_len;
  }
  return std::nullopt;
}

// A zip archive in memory that holds only `e` (under a neutral name), its compressed data read
// straight from the package into place.  Empty when the data cannot be read.
std::string one_entry_archive(const EntryInfo& e, const Source& src, std::uint64_t data_at) {
  constexpr std::string_view name = "entry";
  // Keep the method's option bits (1, 2: e.g. the LZMA end marker); sizes and CRC-32 are in the
  // headers, so no data descriptor follows.
  std::uint16_t flags = e.flags & 0x0006;
  auto header = [&](std::string& out, bool central) {
    put32(out, central ? 0x02014b50 : 0x04034b50);
    if (central) put16(out, 63);  // made on MS-DOS: a plain file, whatever the attributes said
    put16(out, 63);
    put16(out, flags);
    put16(out, e.method);
    put16(out, e.mod_time);
    put16(out, e.mod_date);
    put32(out, e.crc);
    put32(out, static_cast<std::uint32_t>(e.compressed));
    put32(out, static_cast<std::uint32_t>(e.uncompressed));
    put16(out, name.size());
    put16(out, 0);
    if (central) {
      put16(out, 0);
      put16(out, 0);
      put16(out, 0);
      put32(out, 0);
      put32(out, 0);
    }
    out += name;
  };
  std::string out;
  out.reserve(e.compressed + 160);
  header(out, false);
  std::size_t data_pos = out.size();
  out.resize(data_pos + e.compressed);
  if (!src.read(data_at, out.data() + data_pos, e.compressed)) return {};
  auto cd_at = static_cast<std::uint32_t>(out.size());
  header(out, true);
  auto cd_len = static_cast<std::uint32_t>(out.size()) - cd_at;
  put32(out, 0x06054b50);
  put16(out, 0);
  put16(out, 0);
  put16(out, 1);
  put16(out, 1);
  put32(out, cd_len);
  put32(out, cd_at);
  put16(out, 0);
  return out;
}

// The output of one entry: room for the declared size plus one byte, so that data beyond the
// declared size is noticed, grown (within the limit) when the data goes on.
class Output {
 public:
  Output(std::uint64_t declared, std::uint64_t max_size)
      : max_(max_size), out_(static_cast<std::size_t>(std::min(declared, max_size)) + 1) {}
  // Room for more, or nullopt when the output already holds more than the limit.
  std::optional<std::span<std::uint8_t>> room() {
    if (used_ == out_.size()) {
      if (used_ > max_) return std::nullopt;
      out_.resize(static_cast<std::size_t>(std::min<std::uint64_t>(max_ + 1, used_ * 2 + 4096)));
    }
    return std::span<std::uint8_t>(out_.data() + used_, out_.size() - used_);
  }
  void add(std::size_t n) { used_ += n; }
  bool over_limit() const { return used_ > max_; }
  Bytes take() && {
    out_.resize(used_);
    return std::move(out_);
  }

 private:
  std::uint64_t max_;
  Bytes out_;
  std::size_t used_ = 0;
};

ZqvFailure expands_beyond(std::uint64_t max_size) {
  return fail(ZqvStep::read_entry, "the entry expands beyond " + std::to_string(max_size) + " bytes");
}

// The checks at the end of an entry's data: its size and CRC-32 as the directory declares them.
std::variant<Bytes, ZqvFailure> checked(const EntryInfo& e, Bytes bytes) {
  if (bytes.size() != e.uncompressed)
    return fail(ZqvStep::read_entry, "the entry's data is " + std::to_string(bytes.size()) + " bytes, not the " +
                                         std::to_string(e.uncompressed) + " its header declares");
  if (crc32_z(0, bytes.data(), bytes.size()) != e.crc) return fail(ZqvStep::read_entry, "CRC-32 mismatch");
  return bytes;
}

// The per-thread decompression states, made once and reset for every entry.
struct InflateState {
  z_stream z{};
  bool ready = false;
  ~InflateState() {
    if (ready) inflateEnd(&z);
  }
};
struct ZstdState {
  ZSTD_DCtx* ctx = ZSTD_createDCtx();
  ~ZstdState() { ZSTD_freeDCtx(ctx); }
};

// Raw deflate data, which must end exactly where the entry's compressed data ends.
std::variant<Bytes, ZqvFailure> inflate_entry(const EntryInfo& e, std::span<const std::uint8_t> in,
                                              std::uint64_t max_size) {
  thread_local InflateState st;
  if (!st.ready) {
    if (inflateInit2(&st.z, -MAX_WBITS) != Z_OK) return fail(ZqvStep::read_entry, "cannot start inflating");
    st.ready = true;
  } else if (inflateReset(&st.z) != Z_OK) {
    return fail(ZqvStep::read_entry, "cannot start inflating");
  }
  Output out(e.uncompressed, max_size);
  st.z.next_in = const_cast<Bytef*>(in.data());
  st.z.avail_in = 0;
  std::size_t fed = 0;
  for (;;) {
    auto room = out.room();
    if (!room) return expands_beyond(max_size);
    // zlib counts in 32 bits: the input and the output are handed over in pieces.
    if (st.z.avail_in == 0 && fed < in.size()) {
      st.z.avail_in = static_cast<uInt>(std::min<std::size_t>(in.size() - fed, 1u << 30));
      fed += st.z.avail_in;
    }
    st.z.next_out = room->data();
    st.z.avail_out = static_cast<uInt>(std::min<std::size_t>(room->size(), 1u << 30));
    const uInt before = st.z.avail_out;
    int rc = inflate(&st.z, Z_NO_FLUSH);
    out.add(before - st.z.avail_out);
    if (rc == Z_STREAM_END) break;
    if (rc == Z_BUF_ERROR && st.z.avail_in == 0 && fed == in.size())
      return fail(ZqvStep::read_entry, "the entry's compressed data is cut short");
    if (rc != Z_OK && rc != Z_BUF_ERROR)
      return fail(ZqvStep::read_entry, st.z.msg ? st.z.msg : "invalid deflate data");
  }
  if (st.z.avail_in != 0 || fed != in.size())
    return fail(ZqvStep::read_entry, "the deflate data ends before the entry's compressed data");
  if (out.over_limit()) return expands_beyond(max_size);
  return checked(e, std::move(out).take());
}

// One or more zstd frames filling the entry's compressed data.
std::variant<Bytes, ZqvFailure> unzstd_entry(const EntryInfo& e, std::span<const std::uint8_t> in,
                                             std::uint64_t max_size) {
  thread_local ZstdState st;
  if (!st.ctx) return fail(ZqvStep::read_entry, "cannot start zstd decompression");
  ZSTD_DCtx_reset(st.ctx, ZSTD_reset_session_only);
  Output out(e.uncompressed, max_size);
  ZSTD_inBuffer src{in.data(), in.size(), 0};
  std::size_t pending = 1;  // nonzero while a frame is not complete
  while (src.pos < src.size || pending != 0) {
    auto room = out.room();
    if (!room) return expands_beyond(max_size);
    ZSTD_outBuffer dst{room->data(), room->size(), 0};
    const std::size_t consumed = src.pos;
    pending = ZSTD_decompressStream(st.ctx, &dst, &src);
    if (ZSTD_isError(pending)) return fail(ZqvStep::read_entry, ZSTD_getErrorName(pending));
    out.add(dst.pos);
    // All input taken, no output made and the frame still open: the data is cut short.
    if (pending != 0 && src.pos == src.size && src.pos == consumed && dst.pos == 0)
      return fail(ZqvStep::read_entry, "the entry's compressed data is cut short");
  }
  if (out.over_limit()) return expands_beyond(max_size);
  return checked(e, std::move(out).take());
}

std::string archive_text(archive* a) {
  const char* s = archive_error_string(a);
  return s ? std::string(s) : std::string("unknown zip reader error");
}

}  // namespace

std::variant<ZqvArchive, ZqvFailure> ZqvArchive::open(const std::filesystem::path& path) {
  std::uint64_t file_size = 0;
  auto opened = open_regular_file(path, file_size);
  if (auto* f = std::get_if<ZqvFailure>(&opened)) return std::move(*f);
  FdCloser fd{std::get<int>(opened)};

  constexpr std::uint64_t eocd_len = 22;
  if (file_size < eocd_len) return fail(ZqvStep::open_zip, "too short for a zip archive");
  // The end record lies in the last 64 KiB and some bytes; a package no larger than that is then
  // wholly in memory, and every later read is served from there with the file closed.
  std::vector<std::uint8_t> tail(std::min<std::uint64_t>(file_size, eocd_len + 0xFFFF));
  const std::uint64_t tail_at = file_size - tail.size();
  if (!read_at(fd.fd, tail_at, tail.data(), tail.size()))
    return fail(ZqvStep::open_zip, std::strerror(errno ? errno : EIO));
  const Source src{fd.fd, tail_at == 0 ? &tail : nullptr};

  std::string why;
  auto cd = locate_central_directory(src, tail, tail_at, why);
  if (!cd) return fail(ZqvStep::open_zip, why);
  auto dir = read_central_directory(src, *cd);
  if (auto* f = std::get_if<ZqvFailure>(&dir)) return std::move(*f);
  std::vector<std::uint8_t> image;
  if (src.image) {
    image = std::move(tail);
    ::close(fd.fd);
    fd.fd = -1;
  }
  ZqvArchive archive(fd.fd, file_size, std::move(image), std::get<std::vector<std::uint8_t>>(std::move(dir)),
                     cd->entries);
  fd.fd = -1;
  return archive;
}

ZqvArchive::ZqvArchive(ZqvArchive&& o) noexcept
    : fd_(o.fd_), size_(o.size_), image_(std::move(o.image_)), dir_(std::move(o.dir_)), entries_(o.entries_) {
  o.fd_ = -1;
  o.entries_ = 0;
}

ZqvArchive::~ZqvArchive() {
  if (fd_ >= 0) ::close(fd_);
}

std::variant<Bytes, ZqvFailure> read_zqv_entry(const std::filesystem::path& path,
                                               std::string_view name, std::uint64_t max_size) {
  auto archive = ZqvArchive::open(path);
  if (auto* f = std::get_if<ZqvFailure>(&archive)) return std::move(*f);
  return std::get<ZqvArchive>(archive).read(name, max_size);
}

std::variant<Bytes, ZqvFailure> ZqvArchive::read(std::string_view name, std::uint64_t max_size) const {
  auto entry = find_entry(dir_, entries_, name);
  if (!entry) return fail(ZqvStep::find_entry, "no entry with that name");
  const EntryInfo& e = *entry;

  if (e.flags & 0x0001) return fail(ZqvStep::find_entry, "the entry is encrypted");
  const Source src{fd_, fd_ < 0 ? &image_ : nullptr};
  std::uint8_t local[30];
  if (e.local_offset + sizeof local > size_ || !src.read(e.local_offset, local, sizeof local) ||
      le32(local) != 0x04034b50)
    return fail(ZqvStep::find_entry, "the entry's local header is damaged");
  std::uint64_t data_at = e.local_offset + 30 + le16(local + 26) + le16(local + 28);
  if (data_at > size_ || e.compressed > size_ - data_at)
    return fail(ZqvStep::find_entry, "the entry's data lies outside the file");

  if (e.uncompressed > max_size)
    return fail(ZqvStep::read_entry, "the entry is larger than " + std::to_string(max_size) + " bytes");
  // Compressed data never needs much more room than the data itself.
  if (e.compressed > max_size + max_size / 8 + (1u << 20))
    return fail(ZqvStep::read_entry, "the entry's compressed data is too large");

  // Stored, deflate and zstd entries, by far the most common, are decoded here; the other methods
  // go through libarchive.
  switch (e.method) {
    case 0: {
      if (e.compressed > max_size) return expands_beyond(max_size);
      Bytes bytes(static_cast<std::size_t>(e.compressed));
      if (!src.read(data_at, bytes.data(), bytes.size()))
        return fail(ZqvStep::read_entry, "cannot read the entry's data");
      return checked(e, std::move(bytes));
    }
    case 8:
    case 93: {
      // The compressed data in place when the package is in memory, else read into a buffer.
      const auto n = static_cast<std::size_t>(e.compressed);
      std::unique_ptr<std::uint8_t[]> packed;
      std::span<const std::uint8_t> in;
      if (src.image) {
        in = std::span<const std::uint8_t>(image_.data() + data_at, n);
      } else {
        packed.reset(new std::uint8_t[n]);
        if (!src.read(data_at, packed.get(), n)) return fail(ZqvStep::read_entry, "cannot read the entry's data");
        in = std::span<const std::uint8_t>(packed.get(), n);
      }
      return e.method == 8 ? inflate_entry(e, in, max_size) : unzstd_entry(e, in, max_size);
    }
    default: break;
  }

  std::string one = one_entry_archive(e, src, data_at);
  if (one.empty()) return fail(ZqvStep::read_entry, "cannot read the entry's data");

  ArchivePtr a(archive_read_new());
  if (!a) return fail(ZqvStep::read_entry, "cannot allocate the zip reader");
  archive_read_support_format_zip_seekable(a.get());
  archive_entry* ae = nullptr;
  if (archive_read_open_memory(a.get(), one.data(), one.size()) != ARCHIVE_OK ||
      archive_read_next_header(a.get(), &ae) < ARCHIVE_WARN)
    return fail(ZqvStep::read_entry, archive_text(a.get()));

  Output out(e.uncompressed, max_size);
  for (;;) {
    auto room = out.room();
    if (!room) return expands_beyond(max_size);
    la_ssize_t n = archive_read_data(a.get(), room->data(), room->size());
    // A CRC-32 mismatch is reported at the end of the data as a warning: any negative value is a
    // failed read.
    if (n < 0) return fail(ZqvStep::read_entry, archive_text(a.get()));
    if (n == 0) break;
    out.add(static_cast<std::size_t>(n));
  }
  if (out.over_limit()) return expands_beyond(max_size);
  return std::move(out).take();
}

}  // namespace vel::service::library_scan
