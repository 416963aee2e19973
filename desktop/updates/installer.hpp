#pragma once
// The downloaded installer on disk and the command that starts it.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"

namespace glimmet::host::updates {

// The file ending of an installer kind: ".exe" (nsis), ".msi" (msi) or
// ".run" (run: a self-contained installer executable).
std::string installer_extension(std::string_view kind);

// A new temporary folder for one update's download and installer.
core::Result<std::filesystem::path, std::string> new_update_folder();

// Turns a verified download into the installer beside it, in the same
// folder: the download itself, renamed, or, when it is a ZIP archive, the
// first entry with the kind's ending (by its base name only), which replaces
// the archive. Both are copied piece by piece. A "run" installer is made
// executable for its owner.
core::Result<std::filesystem::path, std::string> unpack_installer(
    const std::filesystem::path& download, std::string_view kind, std::string_view version);

struct InstallerCommand {
  std::string program;
  std::vector<std::string> arguments;
};

// How each kind is started for an update: NSIS setup programs with their
// update switch, Windows Installer packages through msiexec with a basic
// interface, self-contained installers with "--update".
InstallerCommand installer_command(std::string_view kind, const std::filesystem::path& installer);

}  // namespace glimmet::host::updates
