/*
 * Finds the software OpenGL driver by looking through an ordered list of folders, and pins it in
 * the process with dlopen.
 */
#include "tests/support/glDriver.h"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <vector>

namespace qxtest {

namespace {

const char* const DRIVER = "swrast_dri.so";

// The folder of the loaded OpenGL library (libGL or libGLX), or empty.
std::string glLibraryFolder() {
  std::string folder;
  dl_iterate_phdr(
      [](dl_phdr_info* p_info, size_t, void* p_folder) {
        const std::string name = p_info->dlpi_name ? p_info->dlpi_name : "";
        const size_t slash = name.rfind('/');
        // A name without a folder is of no use here; returning 0 moves on to the next loaded
        // object, 1 ends the walk.
        if (slash == std::string::npos) return 0;
        const std::string file = name.substr(slash + 1);
        // Matches the start of the name: libGL.so.1 passes, libGLdispatch.so.0 does not.
        if (file.rfind("libGL.so", 0) != 0 && file.rfind("libGLX.so", 0) != 0) return 0;
        *static_cast<std::string*>(p_folder) = name.substr(0, slash);
        return 1;
      },
      &folder);
  return folder;
}

}  // namespace

std::string softwareGlDriver() {
  std::vector<std::string> folders;
  if (const char* p_path = std::getenv("LIBGL_DRIVERS_PATH")) {
    std::stringstream path(p_path);
    std::string folder;
    while (std::getline(path, folder, ':'))
      if (!folder.empty()) folders.push_back(folder);
  }
  // Added last, so a driver in a folder from the environment wins.
  const std::string beside = glLibraryFolder();
  if (!beside.empty()) folders.push_back(beside + "/dri");
  for (const std::string& folder : folders) {
    const std::string file = folder + "/" + DRIVER;
    if (access(file.c_str(), R_OK) == 0) return file;
  }
  return "";
}

bool keepGlDriverLoaded() {
  const std::string file = softwareGlDriver();
  // The handle can be dropped: RTLD_NODELETE keeps the library mapped even if its other users
  // close it.
  return !file.empty() && dlopen(file.c_str(), RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE) != nullptr;
}

}  // namespace qxtest
