// The ionospheric characteristics a station month tabulates, with their URSI
// codes and units, in the order of the codes (the order of every product).
//
// A value is kept in its natural unit (MHz, km or the M(3000) factor) and
// tabulated as a whole number of the characteristic's unit: foF2 in 0.1 MHz,
// foE in 0.01 MHz, h'F in km and so on.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "results_table.h"

namespace vxtab {

enum class Characteristic { foF2, M3000, foF1, hF, foE, hE, foEs, hEs, fmin };

inline constexpr int kCharacteristicCount = 9;

struct CharacteristicInfo {
  Characteristic id;
  const char* name;        // as printed in the tables: "foF2", "h'F"
  const char* column;      // as in the tidy CSV and the autoscaler's CSV: "foF2", "hF"
  const char* ursi_code;   // two digits
  const char* unit;        // the tabulation unit: "0.1 MHz"
  const char* dimension;   // the natural unit of the value: "MHz", "km", ""
  double units_per_value;  // 10 for 0.1 MHz, 1 for km
};

const std::array<CharacteristicInfo, kCharacteristicCount>& characteristics();
const CharacteristicInfo& info(Characteristic c);
inline int index_of(Characteristic c) {
  return static_cast<int>(c);
}

// The characteristic of an autoscaler's / tidy CSV param name ("foF2", "hE",
// "M3000", "hEs"), or none.
std::optional<Characteristic> characteristic_of_column(std::string_view column);

// The characteristic of a results-table column heading ("foE", "foF", "fmin",
// "fEs", "h1", "H2", "M3000"), or none.
std::optional<Characteristic> characteristic_of_heading(std::string_view heading);

// The characteristic of a results-table column.
Characteristic characteristic_of_table_column(vx::results_table::Column column);

// c as the rule of what an operator's row decides knows it (results_table.h).
vx::results_table::RowSubject row_subject(Characteristic c);

// A value in the tabulation unit, rounded to the nearest whole unit.
int to_units(Characteristic c, double value);

}  // namespace vxtab
