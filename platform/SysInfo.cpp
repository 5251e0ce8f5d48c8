/*
 * Collects machine facts from CPUID, sysconf, statvfs, uname, the os-release file and
 * /proc/self/exe. Each query stands alone and turns a failure into an empty optional or string.
 * Byte counts use overflow-checked multiplication. Builds without CPUID support make QueryCpu
 * return nullopt.
 */
#include "platform/SysInfo.h"

#include <sys/statvfs.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <fstream>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#define TAVORIN_HAS_CPUID 1
#endif

namespace platform {

namespace {

// Every byte up to 32 (space and control characters) counts as blank at both ends; an all-blank
// string yields an empty one.
std::string TrimSpaces(const std::string& s) {
  std::size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= 32) ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= 32) --e;
  return s.substr(b, e - b);
}

#ifdef TAVORIN_HAS_CPUID
// The 48-byte brand string of extended leaves 0x80000002..4; empty when the processor
// does not report those leaves.
std::string CpuBrand() {
  const unsigned maxExtended = __get_cpuid_max(0x80000000u, nullptr);
  if (maxExtended < 0x80000004u) return {};
  // 49 bytes, so the 48 bytes of the three leaves always end in a NUL.
  char brand[49] = {};
  for (unsigned leaf = 0; leaf < 3; ++leaf) {
    unsigned regs[4] = {};
    if (!__get_cpuid(0x80000002u + leaf, &regs[0], &regs[1], &regs[2], &regs[3])) return {};
    for (unsigned r = 0; r < 4; ++r)
      for (unsigned b = 0; b < 4; ++b)
        brand[leaf * 16 + r * 4 + b] = static_cast<char>((regs[r] >> (8 * b)) & 0xFF);
  }
  return TrimSpaces(std::string(brand));  // stops at the first NUL
}
#endif

bool Bit(unsigned value, unsigned bit) { return ((value >> bit) & 1u) != 0; }

}  // namespace

std::optional<CpuFeatures> QueryCpu() {
#ifdef TAVORIN_HAS_CPUID
  CpuFeatures cpu;
  // Building the string can throw; a failure only loses the brand, not the feature flags.
  try {
    cpu.brand = CpuBrand();
  } catch (...) {
    cpu.brand.clear();
  }
  unsigned a = 0, b = 0, c = 0, d = 0;
  // When the call fails, these flags stay false.
  if (__get_cpuid(1, &a, &b, &c, &d)) {
    cpu.mmx = Bit(d, 23);
    cpu.sse = Bit(d, 25);
    cpu.sse2 = Bit(d, 26);
  }
  // __get_cpuid fails when the extended leaf is beyond the processor's maximum, and these three
  // flags then stay false.
  if (__get_cpuid(0x80000001u, &a, &b, &c, &d)) {
    cpu.mmx2 = Bit(d, 22);
    cpu.now3d = Bit(d, 31);
    cpu.now3d2 = Bit(d, 30);
  }
  return cpu;
#else
  return std::nullopt;
#endif
}

std::optional<std::uint64_t> PhysicalMemoryBytes() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGESIZE);
  // sysconf returns -1 on failure or when the value is unknown; zero is rejected as well.
  if (pages <= 0 || pageSize <= 0) return std::nullopt;
  std::uint64_t bytes = 0;
  // E.g. 4194304 pages of 4096 bytes give 17179869184 bytes; a product above 2^64 - 1 yields
  // nullopt.
  if (__builtin_mul_overflow(static_cast<std::uint64_t>(pages), static_cast<std::uint64_t>(pageSize),
                             &bytes))
    return std::nullopt;
  return bytes;
}

// All free blocks of the file system, as the "total free space" of a drive counts
// them (including blocks reserved for the administrator).
std::optional<std::uint64_t> FreeDiskBytes(const std::string& path) {
  struct statvfs info {};
  if (path.empty() || statvfs(path.c_str(), &info) != 0) return std::nullopt;
  // f_bfree counts in units of f_frsize; f_bsize is used when a file system reports f_frsize as 0.
  const std::uint64_t unit = info.f_frsize != 0 ? info.f_frsize : info.f_bsize;
  std::uint64_t bytes = 0;
  if (__builtin_mul_overflow(static_cast<std::uint64_t>(info.f_bfree), unit, &bytes))
    return std::nullopt;
  return bytes;
}

namespace {

// Value of a shell-style assignment in os-release: quotes removed, backslash escapes
// resolved.
std::string UnquoteOsReleaseValue(const std::string& raw) {
  std::string value = TrimSpaces(raw);
  // The outer quotes are removed only when both ends carry the same quote character; a value
  // opened with ' and closed with " keeps both.
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front())
    value = value.substr(1, value.size() - 2);
  std::string out;
  for (std::size_t i = 0; i < value.size(); ++i) {
    // A backslash is dropped and the character after it kept as it is; e.g. a\"b becomes a"b. A
    // lone trailing backslash stays.
    if (value[i] == '\\' && i + 1 < value.size()) ++i;
    out += value[i];
  }
  return out;
}

std::string PrettyDistributionName() {
  // The first file with a PRETTY_NAME line wins; /usr/lib/os-release is read only when
  // /etc/os-release cannot be opened or has no such line.
  for (const char* file : {"/etc/os-release", "/usr/lib/os-release"}) {
    std::ifstream in(file);
    std::string line;
    while (in && std::getline(in, line)) {
      static const std::string key = "PRETTY_NAME=";
      // The key must start the line, so indented or commented-out lines do not match.
      if (line.compare(0, key.size(), key) == 0) return UnquoteOsReleaseValue(line.substr(key.size()));
    }
  }
  return {};
}

}  // namespace

std::string OsDescription() {
  try {
    std::string text = PrettyDistributionName();
    struct utsname names {};
    if (uname(&names) == 0) {
      // E.g. sysname Linux and release 6.1.0 give "Linux 6.1.0"; the kernel's version string is
      // then added as the build.
      std::string kernel = TrimSpaces(std::string(names.sysname) + " " + names.release);
      const std::string build = TrimSpaces(names.version);
      if (!build.empty()) kernel += " (Build " + build + ")";
      // Without a distribution name the kernel text stands alone; if uname fails, only the
      // distribution name is left, which may be empty.
      text = text.empty() ? kernel : text + " " + kernel;
    }
    return text;
  } catch (...) {
    return {};
  }
}

std::string ExecutableDir() {
  try {
    std::vector<char> buffer(256);
    for (;;) {
      // readlink adds no NUL and silently truncates, so a result that fills the whole buffer may
      // be cut off; the buffer doubles from 256 bytes until the link fits, up to 1 MiB.
      const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
      if (n < 0) return {};
      if (static_cast<std::size_t>(n) < buffer.size()) {
        const std::string path(buffer.data(), static_cast<std::size_t>(n));
        const std::size_t slash = path.rfind('/');
        // The trailing slash is kept; e.g. /opt/app/run gives /opt/app/.
        return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
      }
      if (buffer.size() >= (1u << 20)) return {};
      buffer.resize(buffer.size() * 2);
    }
  } catch (...) {
    return {};
  }
}

}  // namespace platform
