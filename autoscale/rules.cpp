/*
 * Shares one read-only record of default thresholds.
 */
#include "rules.h"

namespace vx::autoscale {

const Rules& default_rules() {
  // Built once, on first call, even with concurrent callers.
  static const Rules rules{};
  return rules;
}

}  // namespace vx::autoscale
