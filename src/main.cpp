// The quorvane program: without arguments one dialogue on the system's
// console; with arguments what the command line asks for (a batch run, the
// data check, the comparison, --help or --version).
#include <memory>
#include <string>
#include <vector>

#include "commands/program.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
  std::unique_ptr<quorvane::Platform> platform = quorvane::makeSystemPlatform();
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  return quorvane::runProgram(*platform, arguments);
}
