// What an operator could scale off a synthetic ionogram, with the reasons
// where nothing can be scaled.
#include <algorithm>
#include <cmath>

#include "file.h"
#include "synth.h"
#include "text.h"

namespace vx::synth {

namespace {

TruthValue value_of(double value, char letter = 0) {
  return {true, value, letter};
}
TruthValue none(char letter) {
  return {false, 0, letter};
}

// A column lit at every height hides the edge of a trace there and in the
// columns beside it.
bool jammed_at(const Layers& layers, double mhz) {
  const int column = column_of(mhz);
  return std::any_of(layers.jammed.begin(), layers.jammed.end(), [&](const Layers::Band& b) {
    return column >= b.first - 1 && column <= b.last + 1;
  });
}

// A critical frequency as the picture shows it: beyond the sounder's sweep,
// under a band of interference, or readable.
TruthValue frequency(const Layers& layers, double mhz, char letter = 0) {
  if (mhz > highest_sounder_frequency()) return none('D');
  if (mhz < lowest_sounder_frequency()) return none('E');
  if (jammed_at(layers, mhz)) return none('S');
  return value_of(mhz, letter);
}

}  // namespace

Truth truth_of(const Sweep& sweep) {
  const Layers& layers = sweep.layers;
  Truth truth;
  auto at = [&](Parameter p) -> TruthValue& { return truth[static_cast<std::size_t>(p)]; };
  if (layers.blackout) {
    truth.fill(none('B'));
    return truth;
  }
  const char spread = layers.spread_km > 0 ? 'F' : 0;
  // Why there is no E layer to see: absent at night, hidden by absorption by
  // day, or behind a blanketing Es layer.
  const char no_e = layers.foE > 0 ? 'A' : (layers.e_absorbed ? 'B' : 'G');

  if (layers.foE <= 0 || layers.blanketing)
    at(Parameter::foE) = none(no_e);
  else
    at(Parameter::foE) = frequency(layers, layers.foE);

  if (layers.foF1 <= 0)
    at(Parameter::foF1) = none('G');
  else if (layers.blanketing)
    at(Parameter::foF1) = none('A');
  else if (layers.f1_inflection)
    at(Parameter::foF1) = none('L');
  else
    at(Parameter::foF1) = frequency(layers, layers.foF1);

  if (layers.foF2 <= layers.fmin)
    at(Parameter::foF2) = none('B');
  else if (layers.blanketing)
    at(Parameter::foF2) = none('A');
  else
    at(Parameter::foF2) = frequency(layers, layers.foF2, spread);

  // The first echo is at the absorption limit, or at the start of the sweep.
  if (layers.fmin < lowest_sounder_frequency())
    at(Parameter::fmin) = none('E');
  else
    at(Parameter::fmin) = frequency(layers, layers.fmin);

  at(Parameter::foEs) = layers.es ? frequency(layers, layers.fEs) : none('G');

  at(Parameter::hE) = sweep.hE > 0 ? value_of(sweep.hE) : none(no_e);
  if (layers.blanketing)
    at(Parameter::hF) = none('A');
  else
    at(Parameter::hF) = sweep.hF > 0 ? value_of(sweep.hF, spread) : none('G');

  const TruthValue& foF2 = at(Parameter::foF2);
  if (!foF2.scalable)
    at(Parameter::M3000) = none(foF2.letter);
  else if (sweep.muf3000 <= 0)
    at(Parameter::M3000) = none('G');
  else
    at(Parameter::M3000) = value_of(sweep.muf3000 / foF2.value, spread);

  // The Es trace is drawn flat at the layer's height; the profile's peaks
  // are the layers' own (where layers overlap the denser one holds, so
  // neither peak moves), and a Chapman layer's peak curvature is that of a
  // parabola of semi-thickness twice its scale height.
  const auto alongside = [](const TruthValue& critical, double value) {
    return critical.scalable ? value_of(value, critical.letter) : none(critical.letter);
  };
  at(Parameter::hEs) = alongside(at(Parameter::foEs), layers.hEs);
  at(Parameter::hmF2) = alongside(foF2, layers.hmF2);
  at(Parameter::ymF2) = alongside(foF2, 2 * layers.scaleF2);
  at(Parameter::hmE) = alongside(at(Parameter::foE), layers.hmE);
  return truth;
}

std::string truth_lines(const TruthRow& row) {
  std::string lines;
  for (int p = 0; p < kParameters; ++p) {
    const TruthValue& t = row.truth[static_cast<std::size_t>(p)];
    const auto parameter = static_cast<Parameter>(p);
    const bool height = parameter == Parameter::hE || parameter == Parameter::hF ||
                        parameter == Parameter::hEs || parameter == Parameter::hmF2 ||
                        parameter == Parameter::ymF2 || parameter == Parameter::hmE;
    const std::string value = !t.scalable ? std::string()
                              : height    ? vx::format("%.1f", t.value)
                                          : vx::format("%.3f", t.value);
    const std::string letter = t.letter != 0 ? std::string(1, t.letter) : std::string();
    lines += vx::format("%s,%d,%d,%d,%d,%s,%s,%s,%d\n", row.file.c_str(), row.inum, row.day,
                        row.hour, row.minute, kParameterNames[static_cast<std::size_t>(p)],
                        value.c_str(), letter.c_str(), t.scalable ? 1 : 0);
  }
  return lines;
}

}  // namespace vx::synth
