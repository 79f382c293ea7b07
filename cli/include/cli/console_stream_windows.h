#pragma once

#include <streambuf>
#include <string>

namespace zarnik::cli {

// A stream buffer that takes UTF-8 and writes it to a standard handle: as
// UTF-16 through WriteConsoleW when the handle is a console, so that every
// character shows whatever the console's code page, and as the UTF-8 bytes
// themselves when it is a pipe or a file.
class ConsoleStreamBuffer final : public std::streambuf {
 public:
  explicit ConsoleStreamBuffer(unsigned long standard_handle);  // STD_OUTPUT_HANDLE, STD_ERROR_HANDLE
  ~ConsoleStreamBuffer() override;

  ConsoleStreamBuffer(const ConsoleStreamBuffer&) = delete;
  ConsoleStreamBuffer& operator=(const ConsoleStreamBuffer&) = delete;

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* text, std::streamsize count) override;
  int sync() override;

 private:
  bool WriteOut(bool all);

  void* handle_;
  bool console_;
  std::string pending_;
};

}  // namespace zarnik::cli
