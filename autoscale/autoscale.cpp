/*
 * Turns an ionogram into a scaling by running the stages in a fixed order, and maps the result
 * enumerations to names and letters. The echoes are sorted first, and the later stages read them
 * through one shared context. The E region is found before the F region, which takes it as input.
 * The parameter and peak stages then write into the same result, and the letters are settled last,
 * from that result alone.
 */
#include "autoscale.h"

#include "context.h"
#include "e_region.h"
#include "echoes.h"
#include "f2_peak.h"
#include "f_region.h"
#include "letters.h"
#include "parameters.h"

namespace vx::autoscale {

std::string_view parameter_name(Parameter p) {
  switch (p) {
    case Parameter::foE:
      return "foE";
    case Parameter::foF1:
      return "foF1";
    case Parameter::foF2:
      return "foF2";
    case Parameter::fmin:
      return "fmin";
    case Parameter::foEs:
      return "foEs";
    case Parameter::hE:
      return "hE";
    case Parameter::hF:
      return "hF";
    case Parameter::M3000:
      return "M3000";
    case Parameter::hEs:
      return "hEs";
    case Parameter::hmF2:
      return "hmF2";
    case Parameter::ymF2:
      return "ymF2";
    case Parameter::hmE:
      return "hmE";
  }
  // Reached only by a value outside the enumeration, since each enumerator returns above.
  return "";
}

bool is_height(Parameter p) {
  switch (p) {
    case Parameter::hE:
    case Parameter::hF:
    case Parameter::hEs:
    case Parameter::hmF2:
    case Parameter::ymF2:
    case Parameter::hmE:
      return true;
    // A new height parameter must be listed above, or it counts as a non-height here.
    default:
      return false;
  }
}

bool has_band(Parameter p) {
  return p == Parameter::hmF2 || p == Parameter::ymF2 || p == Parameter::hmE;
}

char qualifier_letter(Qualifier q) {
  switch (q) {
    case Qualifier::none:
      return '\0';
    case Qualifier::uncertain:
      return 'U';
    case Qualifier::greater_than:
      return 'D';
    case Qualifier::less_than:
      return 'E';
  }
  return '\0';
}

// D and E are also qualifier letters, so a letter alone does not tell which kind it is.
char descriptor_letter(Descriptor d) {
  switch (d) {
    case Descriptor::none:
      return '\0';
    case Descriptor::blanketed:
      return 'A';
    case Descriptor::absorption_fmin:
      return 'B';
    case Descriptor::spread:
      return 'F';
    case Descriptor::weak_or_absent:
      return 'G';
    case Descriptor::no_cusp:
      return 'L';
    case Descriptor::absorption_top:
      return 'R';
    case Descriptor::interference:
      return 'S';
    case Descriptor::below_range:
      return 'E';
    case Descriptor::above_range:
      return 'D';
  }
  return '\0';
}

Scaling autoscale(const EchoGrid& ionogram, const Station& station, const Rules& rules) {
  Scaling s;
  const Echoes echoes = sort_echoes(ionogram, rules);
  for (int c = 0; c < kColumns; ++c)
    if (echoes.interference[static_cast<std::size_t>(c)]) s.interference_columns.push_back(c);
  // The context keeps references, so the echoes must stay a named local that outlives each stage.
  const Context ctx{echoes, station.gyro_mhz, rules};
  const int fmin_column = find_fmin(ctx);
  // Column 0 is a valid fmin, so only a negative column means none.
  if (fmin_column < 0) {
    // No trace at all: a blackout (total absorption).
    for (Parameter p : kAllParameters) s[p] = none_with(Descriptor::absorption_fmin);
    // The result keeps its interference columns, but has no traces and no profile.
    return s;
  }
  const ERegion e = find_e_region(ctx, fmin_column);
  const FTrace f = find_f_region(ctx, e, fmin_column);
  read_parameters(ctx, fmin_column, e, f, s);
  fit_f2_peak(ctx, f, s);
  settle_letters(s);
  return s;
}

}  // namespace vx::autoscale
