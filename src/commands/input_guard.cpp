#include "commands/input_guard.h"

#include <filesystem>
#include <unordered_map>

namespace quorvane {
namespace {

// A name as one text for every way of writing it: completed by the current
// folder and made plain ("./a.dat" and "a.dat" are one name).
std::string plainName(const Platform& platform, const std::string& name,
                      const std::string& currentDirectory) {
  std::string whole = name;
  if (!platform.isAbsolutePath(name)) {
    whole = currentDirectory;
    whole.push_back(platform.pathSeparator());
    whole += name;
  }
  return std::filesystem::path(whole).lexically_normal().generic_string();
}

std::string identityKey(const FileIdentity& identity) {
  return std::to_string(identity.volume) + ":" + std::to_string(identity.file);
}

std::string clashMessage(const CommandOutput& output, const CommandInput& input) {
  std::string text = output.name + ", a result file of " + output.writer + ", is the " +
                     input.role + " " + input.name;
  if (input.run != kNoRun && output.run != kNoRun && input.run != output.run) {
    text += " of another run";
  }
  return text;
}

}  // namespace

std::string inputWrittenAs(Platform& platform, const std::vector<CommandInput>& inputs,
                           const std::vector<CommandOutput>& outputs,
                           const std::string& currentDirectory) {
  // Each input by its plain name and by its identity, so that every output
  // costs one look-up of its identity, not one per input.
  std::unordered_map<std::string, std::size_t> byName;
  std::unordered_map<std::string, std::size_t> byIdentity;
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    byName.emplace(plainName(platform, inputs[i].name, currentDirectory), i);
    const FileIdentity identity = platform.identify(inputs[i].name);
    if (identity.known) byIdentity.emplace(identityKey(identity), i);
  }
  for (const CommandOutput& output : outputs) {
    auto found = byName.find(plainName(platform, output.name, currentDirectory));
    if (found == byName.end()) {
      const FileIdentity identity = platform.identify(output.name);
      if (!identity.known) continue;
      found = byIdentity.find(identityKey(identity));
      if (found == byIdentity.end()) continue;
    }
    return clashMessage(output, inputs[found->second]);
  }
  return std::string();
}

std::shared_ptr<const std::vector<GuardedInput>> guardedInputs(
    Platform& platform, const std::vector<CommandInput>& inputs) {
  auto guarded = std::make_shared<std::vector<GuardedInput>>();
  for (const CommandInput& input : inputs) {
    const FileIdentity identity = platform.identify(input.name);
    if (identity.known) guarded->push_back({identity, "the " + input.role + " " + input.name});
  }
  return guarded;
}

}  // namespace quorvane
