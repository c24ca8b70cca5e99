#pragma once

#include <cstdint>
#include <string>

namespace bench {

// The maker's key (SOFTWARE\Hollerstam\Common with its InstallDirectory) and `extraKeys` more
// keys beside it, in a key of the benchmark's own under HKEY_CURRENT_USER that stands in for
// HKEY_LOCAL_MACHINE while the object lives; removed afterwards.
class BenchRegistry {
  public:
    explicit BenchRegistry(int64_t extraKeys);
    ~BenchRegistry();
    BenchRegistry(const BenchRegistry&) = delete;
    BenchRegistry& operator=(const BenchRegistry&) = delete;

  private:
    std::wstring m_Path;
    void* m_Root = nullptr;  // HKEY of the benchmark's key
};

}  // namespace bench
