#include "base/platform.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "base/system_error.hpp"
#include "base/text.hpp"

namespace vel::platform {

IoError IoError::last() { return IoError{errno}; }

std::string_view IoError::kind() const {
  switch (code) {
    case ENOENT: return "NotFound";
    case EACCES:
    case EPERM: return "PermissionDenied";
    case EEXIST: return "AlreadyExists";
    case EAGAIN: return "WouldBlock";
    case EINTR: return "Interrupted";
    case EINVAL: return "InvalidInput";
    case ENOSPC: return "StorageFull";
    case EDQUOT: return "FilesystemQuotaExceeded";
    case EFBIG: return "FileTooLarge";
    case ENOMEM: return "OutOfMemory";
    case EROFS: return "ReadOnlyFilesystem";
    case EISDIR: return "IsADirectory";
    case ENOTDIR: return "NotADirectory";
    case ENOTEMPTY: return "DirectoryNotEmpty";
    case ELOOP: return "FilesystemLoop";
    case ENAMETOOLONG: return "InvalidFilename";
    case EBUSY: return "ResourceBusy";
    case ETXTBSY: return "ExecutableFileBusy";
    case EXDEV: return "CrossesDevices";
    case EMLINK: return "TooManyLinks";
    case ESPIPE: return "NotSeekable";
    case ESTALE: return "StaleNetworkFileHandle";
    case ENOSYS:
    case EOPNOTSUPP: return "Unsupported";
    case EPIPE: return "BrokenPipe";
    case ETIMEDOUT: return "TimedOut";
    case ECONNREFUSED: return "ConnectionRefused";
    case ECONNRESET: return "ConnectionReset";
    case ECONNABORTED: return "ConnectionAborted";
    case ENOTCONN: return "NotConnected";
    case EADDRINUSE: return "AddrInUse";
    case EADDRNOTAVAIL: return "AddrNotAvailable";
    case EHOSTUNREACH: return "HostUnreachable";
    case ENETUNREACH: return "NetworkUnreachable";
    case ENETDOWN: return "NetworkDown";
    case EDEADLK: return "Deadlock";
    case E2BIG: return "ArgumentListTooLong";
    default: return "Uncategorized";
  }
}

std::string IoError::display() const {
  return std::generic_category().message(code) + " (os error " + std::to_string(code) + ")";
}

std::string IoError::debug() const {
  std::string out = "Os { code: ";
  out += std::to_string(code);
  out += ", kind: ";
  out += kind();
  out += ", message: ";
  out += vel::text::debug_quoted(std::generic_category().message(code));
  out += " }";
  return out;
}

Result<std::filesystem::path> current_exe() {
  std::error_code ec;
  auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return Error(IoError{ec.value()}.display());
  return p;
}

std::optional<std::filesystem::path> parent_dir(const std::filesystem::path& p) {
  if (!p.has_parent_path() || p.parent_path() == p) return std::nullopt;
  return p.parent_path();
}

unsigned long process_id() { return static_cast<unsigned long>(::getpid()); }

std::optional<std::string> env_var(const char* name) {
  const char* v = std::getenv(name);
  if (!v) return std::nullopt;
  std::string s(v);
  if (!text::is_valid_utf8(s)) return std::nullopt;
  return s;
}

}  // namespace vel::platform
