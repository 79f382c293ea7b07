#include "cli/console_stream_windows.h"

#include <windows.h>

#include <string_view>

#include "engine/os/wide_text_windows.h"

namespace zarnik::cli {
namespace {

constexpr std::size_t kBufferLimit = 4096;

// The length of the longest start of `text` that ends on a whole UTF-8
// sequence, so that no character is split between two console writes.
std::size_t WholeSequences(const std::string& text) {
  std::size_t end = text.size();
  std::size_t back = 0;
  while (back < 3 && back < end && (static_cast<unsigned char>(text[end - 1 - back]) & 0xC0) == 0x80) ++back;
  if (back == end) return end;
  const auto lead = static_cast<unsigned char>(text[end - 1 - back]);
  const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  return length > back + 1 ? end - 1 - back : end;
}

}  // namespace

ConsoleStreamBuffer::ConsoleStreamBuffer(unsigned long standard_handle)
    : handle_(::GetStdHandle(standard_handle)), console_(false) {
  DWORD mode = 0;
  console_ = handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle_, &mode);
}

ConsoleStreamBuffer::~ConsoleStreamBuffer() { WriteOut(true); }

ConsoleStreamBuffer::int_type ConsoleStreamBuffer::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  pending_.push_back(traits_type::to_char_type(c));
  if ((c == '\n' || pending_.size() >= kBufferLimit) && !WriteOut(false)) return traits_type::eof();
  return c;
}

std::streamsize ConsoleStreamBuffer::xsputn(const char* text, std::streamsize count) {
  pending_.append(text, static_cast<std::size_t>(count));
  if ((pending_.find('\n') != std::string::npos || pending_.size() >= kBufferLimit) && !WriteOut(false)) return 0;
  return count;
}

int ConsoleStreamBuffer::sync() { return WriteOut(true) ? 0 : -1; }

bool ConsoleStreamBuffer::WriteOut(bool all) {
  const std::size_t length = all ? pending_.size() : WholeSequences(pending_);
  if (length == 0) return true;
  bool written = true;
  if (console_) {
    // Bytes that are not UTF-8 show as U+FFFD; names reach here escaped.
    const std::wstring wide = os::Widen({pending_.data(), length});
    DWORD done = 0;
    for (std::size_t at = 0; written && at < wide.size(); at += done) {
      written =
          ::WriteConsoleW(handle_, wide.data() + at, static_cast<DWORD>(wide.size() - at), &done, nullptr) && done > 0;
    }
  } else {
    // Lines end in CR LF in a file or a pipe, as cmd's own and other
    // Windows tools' lines do; the console takes LF alone.
    std::string bytes;
    bytes.reserve(length + length / 16);
    for (const char c : std::string_view(pending_.data(), length)) {
      if (c == '\n') bytes += '\r';
      bytes += c;
    }
    DWORD done = 0;
    for (std::size_t at = 0; written && at < bytes.size(); at += done) {
      written =
          ::WriteFile(handle_, bytes.data() + at, static_cast<DWORD>(bytes.size() - at), &done, nullptr) && done > 0;
    }
  }
  // The caller reads the reason of a failed write from GetLastError, which
  // nothing below touches.
  pending_.erase(0, length);
  return written;
}

}  // namespace zarnik::cli
