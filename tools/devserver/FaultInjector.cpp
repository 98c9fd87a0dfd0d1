/*
 * Draws a request's fault and its delay independently from one seeded generator, under a mutex so
 * that concurrent requests take their pairs of numbers whole.
 */
#include "tools/devserver/FaultInjector.h"

namespace devserver {

const char* FaultName(Fault fault) {
  switch (fault) {
    case Fault::NONE: return "";
    case Fault::DROP: return "drop";
    case Fault::STATUS_500: return "500";
    case Fault::NOT_JSON: return "notjson";
    case Fault::WRONG_TYPE: return "wrongtype";
  }
  return "";
}

FaultDraw FaultInjector::draw() {
  std::lock_guard<std::mutex> lock(m_mutex);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  // Two draws for every request, used or not, so one share does not shift the others' sequence.
  const double kind = unit(m_random);
  const double delay = unit(m_random);

  FaultDraw result;
  // The shares lie end to end as bands: with 0.1 for drop and 0.2 for 500, a kind of 0.25 is past
  // 0.1 but below 0.3 and gives STATUS_500. Beyond the last band there is no fault.
  double edge = m_shares.m_fDrop;
  if (kind < edge) {
    result.m_eFault = Fault::DROP;
  } else if (kind < (edge += m_shares.m_f500)) {
    result.m_eFault = Fault::STATUS_500;
  } else if (kind < (edge += m_shares.m_fNotJson)) {
    result.m_eFault = Fault::NOT_JSON;
  } else if (kind < (edge += m_shares.m_fWrongType)) {
    result.m_eFault = Fault::WRONG_TYPE;
  }
  if (delay < m_shares.m_fDelay) result.m_iDelayMs = m_shares.m_iDelayMs;
  return result;
}

}  // namespace devserver
