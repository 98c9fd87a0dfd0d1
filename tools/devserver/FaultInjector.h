#pragma once
// Chooses which requests go wrong, and how. One generator, seeded from the command line, draws for
// every request in the order they arrive, so a client that sends one request at a time sees the
// same faults on every run.
#include <cstdint>
#include <mutex>
#include <random>

namespace devserver {

enum class Fault { NONE, DROP, STATUS_500, NOT_JSON, WRONG_TYPE };

const char* FaultName(Fault fault);

struct FaultShares {
  double m_fDrop = 0, m_f500 = 0, m_fNotJson = 0, m_fWrongType = 0;
  double m_fDelay = 0;
  int m_iDelayMs = 0;
};

struct FaultDraw {
  Fault m_eFault = Fault::NONE;
  int m_iDelayMs = 0;  // 0 when not delayed
};

class FaultInjector {
 public:
  FaultInjector(const FaultShares& shares, uint64_t seed) : m_shares(shares), m_random(seed) {}

  FaultDraw draw();

 private:
  FaultShares m_shares;
  std::mutex m_mutex;
  std::mt19937_64 m_random;
};

}  // namespace devserver
