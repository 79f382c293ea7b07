// zarnik-cli: the map upgrade engine for shells and batch work.

#include <exception>
#include <iostream>

#include "cli/zarnik_cli.h"
#include "engine/upgrade/exit_status.h"

int main(int argc, char** argv) {
  try {
    return zarnik::cli::RunZarnikCli(argc, argv, std::cout, std::cerr);
  } catch (const std::exception& error) {
    std::cerr << "zarnik-cli: " << error.what() << '\n';
    return zarnik::upgrade::kExitSomeFailed;
  }
}
