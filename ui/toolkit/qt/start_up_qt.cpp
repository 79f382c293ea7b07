#include <QProcess>
#include <QStringList>
#include <cerrno>
#include <filesystem>
#include <iostream>
#include <system_error>

#include "backend.h"
#include "qt/native.h"
#include "ui/toolkit/start_up.h"

namespace zarnik::ui {

std::vector<std::string> ProgramArguments(int argc, char** argv) { return {argv, argv + argc}; }

// Started from a terminal or a desktop entry, the program speaks to its
// standard streams, which a desktop keeps in its session log. A help or
// version that could not be written is a failure, as for any command-line
// tool; nothing can be told about a standard error that fails.
void ShowStartUpText(std::string_view, std::string_view text, StartUpTextKind kind) {
  if (kind == StartUpTextKind::kError) {
    std::cerr << text << std::flush;
    return;
  }
  errno = 0;
  std::cout << text << std::flush;
  if (!std::cout) throw std::system_error(errno != 0 ? errno : EIO, std::generic_category(), "write error");
}

void StartWithMap(std::string_view map_path, int place) {
  // Detached, so that it is nobody's child to wait for; "--" keeps a name
  // that begins with '-' a name.
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
  QProcess started;
  started.setProgram(QString::fromStdString(self.string()));
  started.setArguments({QStringLiteral("--"), detail::ToQString(map_path)});
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QString::fromLatin1(detail::kWindowPlaceVariable), QString::number(place));
  started.setProcessEnvironment(environment);
  if (!started.startDetached()) {
    throw std::system_error(errno != 0 ? errno : EIO, std::generic_category(), "cannot start zarnik for another map");
  }
}

}  // namespace zarnik::ui
