#pragma once
// Facts about the machine for the log header. Every query is guarded: a query that
// cannot be answered returns an empty optional / empty string and never throws.
#include <cstdint>
#include <optional>
#include <string>

namespace platform {

struct CpuFeatures {
  std::string brand;  // processor brand string, trimmed; empty when the processor has none
  bool mmx = false, sse = false, sse2 = false;         // standard leaf 1, EDX bits 23, 25, 26
  bool mmx2 = false, now3d = false, now3d2 = false;    // extended leaf 0x80000001, EDX bits 22, 31, 30
};

std::optional<CpuFeatures> QueryCpu();
std::optional<std::uint64_t> PhysicalMemoryBytes();
std::optional<std::uint64_t> FreeDiskBytes(const std::string& path);
// Operating system name, version and build, e.g.
// "Debian GNU/Linux 12 (bookworm) Linux 6.1.0-18-amd64 (Build #1 SMP Debian 6.1.76-1)".
std::string OsDescription();
// Folder of the running executable, with a trailing '/'; empty when it cannot be found.
std::string ExecutableDir();

}  // namespace platform
