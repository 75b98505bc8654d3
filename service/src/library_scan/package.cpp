#include "library_scan/package.hpp"

#include "base/platform.hpp"
#include "base/text.hpp"
#include "json/record.hpp"

namespace vel::service::library_scan {
namespace {

Error with_cause(std::string text, std::string cause) { return Error(std::move(text), {std::move(cause)}); }

// The errors of opening the package, common to both readers.
std::optional<Error> open_error(const ZqvFailure& f, const std::string& shown) {
  switch (f.step) {
    case ZqvStep::open_file: return with_cause("无法打开 zqv 文件: " + shown, f.cause);
    case ZqvStep::open_zip: return with_cause("无法作为 zip 打开 zqv 文件: " + shown, f.cause);
    default: return std::nullopt;
  }
}

}  // namespace

std::string display_path(const std::filesystem::path& p) { return text::utf8_lossy(p.native()); }

Result<ScannedLibrary> parse_zqv_manifest(const std::filesystem::path& path, const ReadLimits& limits) {
  const std::string shown = display_path(path);
  auto opened = ZqvArchive::open(path);
  if (auto* f = std::get_if<ZqvFailure>(&opened)) return *open_error(*f, shown);
  auto archive = std::make_shared<const ZqvArchive>(std::get<ZqvArchive>(std::move(opened)));
  auto read = archive->read("manifest.json", limits.manifest_max);
  if (auto* f = std::get_if<ZqvFailure>(&read)) {
    if (auto e = open_error(*f, shown)) return *e;
    if (f->step == ZqvStep::find_entry) return with_cause("zqv 内缺少 manifest.json: " + shown, f->cause);
    return with_cause("读取 manifest.json 失败: " + shown, f->cause);
  }
  const Bytes& bytes = std::get<Bytes>(read);
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (!text::is_valid_utf8(text))
    return with_cause("读取 manifest.json 失败: " + shown, "stream did not contain valid UTF-8");

  types::TamroLibrary manifest;
  if (auto e = vel::json::read_text(text, manifest))
    return with_cause("manifest.json 解析为 TamroLibraryManifest 失败: " + shown, e->display());

  ScannedLibrary lib;
  lib.path = path;
  lib.archive = std::move(archive);
  lib.name = manifest.name;
  if (!text::only_white_space(manifest.version)) lib.version = manifest.version;
  lib.description = manifest.description;
  lib.manifest = std::move(manifest);
  return lib;
}

namespace {

Result<Bytes> entry_bytes(const std::filesystem::path& path, const ZqvArchive* archive, std::string_view entry,
                          const ReadLimits& limits) {
  if (Status s = ensure_relative_zqv_path(entry); !s) return std::move(s).error();
  const std::string shown = display_path(path);
  auto read = archive ? archive->read(entry, limits.entry_max) : read_zqv_entry(path, entry, limits.entry_max);
  if (auto* f = std::get_if<ZqvFailure>(&read)) {
    if (auto e = open_error(*f, shown)) return *e;
    std::string where = std::string(entry) + " (zqv=" + shown + ")";
    if (f->step == ZqvStep::find_entry) return with_cause("zqv 内缺少文件: " + where, f->cause);
    return with_cause("读取 zqv 内文件失败: " + where, f->cause);
  }
  return std::get<Bytes>(std::move(read));
}

}  // namespace

Result<Bytes> read_zqv_entry_bytes(const std::filesystem::path& path, std::string_view entry,
                                   const ReadLimits& limits) {
  return entry_bytes(path, nullptr, entry, limits);
}

Result<Bytes> read_zqv_entry_bytes(const ScannedLibrary& library, std::string_view entry, const ReadLimits& limits) {
  return entry_bytes(library.path, library.archive.get(), entry, limits);
}

}  // namespace vel::service::library_scan
