#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>

// Small holders over the system's file calls, shared by the file services.
namespace files::posix {

class UniqueFd {
 public:
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  // Takes the other's descriptor; the one held before goes with the other.
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
  }
  ~UniqueFd() {
    if (fd_ >= 0) ::close(fd_);
  }

  int Get() const { return fd_; }
  bool IsOpen() const { return fd_ >= 0; }
  // Closes at once and tells whether it worked, which matters after writing.
  bool Close() { return ::close(std::exchange(fd_, -1)) == 0; }

 private:
  int fd_;
};

// Writes every byte, going on after an interrupted or partial write; false on a failure.
bool WriteAll(int fd, std::string_view bytes);

// The folder part of a path, for opening and flushing it: "." for a bare name, "/" for a name
// in the root.
std::string FolderOf(const std::string& path);

// The first `count` bytes of the file, read from its start, going on after an interrupted or
// partial read; nullopt when they cannot all be read.
std::optional<std::string> ReadFirstBytes(int fd, std::size_t count);

// Whether new files may be made in the folder. access() grants root everything, so a folder
// without any write bit counts as read-only too, as a file without one does.
bool IsWritableFolder(const std::string& folder);

// The target of a symbolic link as stored in it; nullopt with errno set on failure.
std::optional<std::string> ReadSymbolicLink(const std::string& path);

// The process's file-mode creation mask, read without setting it.
mode_t ProcessUmask();

}  // namespace files::posix
