// Choice of the row kernels: the fastest the processor runs, unless a caller (the
// tests, the benchmarks) asks for another.
#include "engine/render/BlitRows.h"

namespace kav {

namespace {

// The processor is asked once, on the first call, and the static holds the answer for every later
// call. Builds for other processors never report AVX2.
bool CpuHasAvx2() {
#if defined(__x86_64__) || defined(__i386__)
  static const bool has = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return has;
#else
  return false;
#endif
}

const BlitKernels* Table(BlitPath path) {
  switch (path) {
    case BlitPath::Scalar:
      return &ScalarKernels();
    case BlitPath::SSE2:
      return Sse2Kernels();
    case BlitPath::AVX2:
      // AVX2 needs both compiled kernels and processor support, while SSE2 depends only on the
      // build, since Sse2Kernels is null outside x86.
      return CpuHasAvx2() ? Avx2Kernels() : nullptr;
  }
  return nullptr;
}

struct Choice {
  BlitPath path;
  const BlitKernels* kernels;
};

Choice& Active() {
  // Filled on first use. kernels is never null, because BestBlitPath only returns paths whose
  // table exists, and Scalar always has one.
  static Choice choice{BestBlitPath(), Table(BestBlitPath())};
  return choice;
}

}  // namespace

bool BlitPathSupported(BlitPath path) { return Table(path) != nullptr; }

BlitPath BestBlitPath() {
  if (BlitPathSupported(BlitPath::AVX2)) return BlitPath::AVX2;
  if (BlitPathSupported(BlitPath::SSE2)) return BlitPath::SSE2;
  return BlitPath::Scalar;
}

const BlitKernels& KernelsFor(BlitPath path) {
  const BlitKernels* k = Table(path);
  return k ? *k : ScalarKernels();
}

bool SetBlitPath(BlitPath path) {
  const BlitKernels* k = Table(path);
  if (!k) return false;
  // Path and kernels are replaced together, so ActiveBlitPath always names the table that
  // ActiveKernels returns.
  Active() = Choice{path, k};
  return true;
}

BlitPath ActiveBlitPath() { return Active().path; }

const BlitKernels& ActiveKernels() { return *Active().kernels; }

const char* BlitPathName(BlitPath path) {
  switch (path) {
    case BlitPath::Scalar:
      return "scalar";
    case BlitPath::SSE2:
      return "SSE2";
    case BlitPath::AVX2:
      return "AVX2";
  }
  return "?";
}

}  // namespace kav
