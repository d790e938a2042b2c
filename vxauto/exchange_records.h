// vxauto's exchange records: for each day it scales, MONTH-DD.SAO (SAO 4.3)
// and MONTH-DD.XML (SAO.XML 5), a record per ionogram with its scaled
// characteristics, URSI letters, traces and, where one was fitted, the
// true-height profile.
//
// vxauto writes them, not vxtab, because a record is of one ionogram and
// carries what only the run that scales the ionogram holds: its traces (the
// echoes the autoscaler followed, as frequency and virtual height) and its
// profile. vxtab has the values of the results table and the CSV alone.
//
// An ionogram the operator saved a row for in the results table VARNOX.DAT
// is the operator's, by the one rule of what a row decides (results_table.h)
// that vxtab follows too: a characteristic varnox scales and the row does
// not carry has no value, whatever the autoscaler proposed; the autoscaler's
// h'Es goes with the operator's foEs; foF1, the traces and the profile stay
// the autoscaler's. Only the rows of the day files' station and month are
// taken, and the last row of an ionogram wins. Each record says whose each
// value is: the SAO record by its edit flags (1 for the operator's, also
// for a value the row left off, 9999), the SAO.XML record by the confidence
// score (the autoscaler's confidence in hundredths, 999 for the operator's)
// and Flag="edited" (a value left off has no element).
#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "autoscale.h"
#include "day_reader.h"
#include "results_table.h"
#include "sao.h"
#include "sao_xml.h"

namespace vxauto {

// What the operator scaled on one ionogram, by the results table's columns
// (vx::results_table::Column).
struct OperatorValue {
  double value = 0;
  char qualifying = ' ', descriptive = ' ';  // blank for none
};
using OperatorIonogram = std::array<std::optional<OperatorValue>, vx::results_table::kColumnCount>;

// The operator's values of one month: by station number (as the results
// table's header blocks give it), day, hour and minute.
struct OperatorValues {
  std::map<std::tuple<int, int, int, int>, OperatorIonogram> ionograms;
  std::vector<std::string> report;  // what could not be read, for standard error
  std::optional<vx::FileError> error;
};

// The rows of `month` (JUN93) in the results table at `path` (none: no
// table, no values), by the rules of the table's module for the rows of a
// month (results_table.h). A row of the month that cannot be read whole is
// reported and not taken; a table that cannot be read is the error.
OperatorValues read_operator_values(const std::optional<std::string>& path,
                                    const std::string& month);

// The time of the recorder's clock: the meridian (degrees east) whose mean
// time it keeps, 0 for Universal Time. The records give Universal Time: an
// ionogram recorded at 12:00 on the clock of meridian 105 E was sounded at
// 05:00 UT.
struct RecorderClock {
  int meridian_degrees = 0;
  // Minutes the clock runs ahead of Universal Time (4 a degree, the meridian
  // taken between 180 W and 180 E).
  int minutes_ahead() const;
};

// One ionogram's records, from its scaling and the operator's values.
struct IonogramRecords {
  vx::sao::Record sao;
  vx::saoxml::Record xml;
};
IonogramRecords ionogram_records(const Day& day, const DayIonogram& ionogram,
                                 const vx::autoscale::Scaling& scaling,
                                 const OperatorIonogram* operator_values,
                                 const RecorderClock& clock = {});

// The records of a day, in the order of its ionograms.
std::vector<IonogramRecords> day_records(const Day& day,
                                         const std::vector<vx::autoscale::Scaling>& scalings,
                                         const OperatorValues& operator_values,
                                         const RecorderClock& clock = {});

// Writes `folder`/MONTH-DD.SAO and .XML for the day file MONTH.DD (each
// whole or not at all), the records in the order of its ionograms; nothing
// for a day without ionograms.
struct ExchangeFiles {
  std::vector<std::string> written;  // the names written, in the folder
  std::vector<std::string> report;   // what went wrong, for standard error
  bool failed = false;
};
ExchangeFiles write_exchange_records(const std::string& folder, const std::string& month, int day,
                                     const Day& day_read,
                                     const std::vector<vx::autoscale::Scaling>& scalings,
                                     const OperatorValues& operator_values,
                                     const RecorderClock& clock = {});

}  // namespace vxauto
