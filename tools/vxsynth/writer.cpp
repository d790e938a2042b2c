// Day files from the model, their truth table, and the damage of real files.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <optional>
#include <thread>
#include <vector>

#include "calendar.h"
#include "dayfile.h"
#include "file.h"
#include "names.h"
#include "synth.h"
#include "text.h"

namespace vx::synth {

// The arguments are month then year here, but year then month in the calendar's function. Both are
// ints, so a swap would compile; the `vx::` below is also what keeps this function from calling
// itself.
int days_in_month(int month, int year) {
  // A month that is none has the days any month may have.
  const int days = vx::days_in_month(year, month);
  return days > 0 ? days : 31;
}

// A negative count means none was asked for, while 0 is a real request for a day without sweeps.
// The division rounds up so that a last, partial interval still gets its sweep: from 23:50 (1430)
// every 15 minutes, (10 + 14) / 15 = 1. The interval must not be 0.
int ionogram_count(const Vxsynth& run) {
  if (run.count >= 0) return run.count;
  // A whole day: every sweep from the start time up to midnight.
  return (24 * 60 - run.start + run.interval - 1) / run.interval;
}

namespace {

// The file header of a day file of `ionograms` sweeps; its size is filled in
// once the ionograms are made.
fhead file_header_of(const Vxsynth& run, int day, int ionograms) {
  fhead header;
  header.fnum = static_cast<std::int16_t>(ionograms);
  header.fsite = static_cast<std::uint8_t>(run.station);
  header.fofset = static_cast<std::uint8_t>(run.offset);
  header.fyear = static_cast<std::int16_t>(run.year);
  header.fmonth = static_cast<std::uint8_t>(run.month);
  header.fday = static_cast<std::uint8_t>(day);
  // The start is in minutes after midnight: 615 gives 10 and 15.
  header.fhour = static_cast<std::uint8_t>(run.start / 60);
  header.fminute = static_cast<std::uint8_t>(run.start % 60);
  header.fsecond = 0;
  header.fflags = 9;
  return header;
}

// One sweep of the day, made: its header, coded echoes and truth.
struct MadeIonogram {
  CodedIonogram coded;
  Truth truth;
};

// The hard cases of one day: those asked for, and the busy mix on the busy days.
HardCases hard_cases_of(const Vxsynth& run, int day) {
  // A copy, so that the busy mix of one day does not carry over to the others. A busy day only
  // adds the mix; a mix asked for in the run itself stays on for every day.
  HardCases cases = run.hard_cases;
  if (std::find(run.busy_days.begin(), run.busy_days.end(), day) != run.busy_days.end())
    cases.busy_mix = true;
  return cases;
}

// Sweep k (from 1) of the day.
MadeIonogram make_sweep(const Vxsynth& run, int day, int k) {
  MadeIonogram made;
  // Sweep 1 falls on the start time itself: from 0 every 15 minutes, sweep 5 is at minute 60,
  // which is 01:00.
  const int minutes = run.start + (k - 1) * run.interval;
  const SweepTime when{run.year, run.month, day, minutes / 60, minutes % 60};
  // The list holds sweep numbers, not days, so a listed sweep is of half height on each day of the
  // run. A run height of 32 makes every sweep so.
  const bool half = run.height == 32 || std::find(run.half_height.begin(), run.half_height.end(),
                                                  k) != run.half_height.end();
  const int iheight = half ? 32 : 64;
  Layers layers = layers_at(when, run.seed);
  // The hard cases change the layers in place, so they must come before the sweep is worked out.
  // Truth and echoes are then both taken from that one sweep, which keeps them in agreement.
  add_hard_cases(layers, when, hard_cases_of(run, day), run.seed);
  const Sweep sweep = sweep_of(layers);
  made.truth = truth_of(sweep);
  // Date and minute packed into one number, distinct for each sweep time: 5 June 1993 at minute
  // 615 gives 199306050615. That is beyond 32 bits, hence the casts before the multiplication. As
  // the key depends on neither the worker nor the order of the work, the same run gives the same
  // echoes on any number of cores.
  const std::uint64_t key =
      static_cast<std::uint64_t>(run.year * 10000 + run.month * 100 + day) * 10000u +
      static_cast<std::uint64_t>(minutes);
  std::vector<std::uint8_t>& echoes = made.coded.echoes;
  echoes = make_ionogram(sweep, iheight, run.parts, mix(run.seed ^ 0x5EEDull, key));

  ihead& header = made.coded.header;
  header.inum = static_cast<std::int16_t>(k);
  header.ilcol = kFirstColumn;
  header.ircol = kLastColumn;
  header.iheight = static_cast<std::int16_t>(iheight);
  // Counted in records, not bytes. The division drops a remainder, so the echoes have to fill
  // whole records, or a walk by this size would miss the next header.
  header.isize = static_cast<std::int16_t>(echoes.size() / kRecordSize);
  header.imonth = static_cast<std::uint8_t>(run.month);
  header.iday = static_cast<std::uint8_t>(day);
  header.ihour = static_cast<std::uint8_t>(when.hour);
  header.iminute = static_cast<std::uint8_t>(when.minute);
  header.isecond = 0;
  header.iflags = 9;
  return made;
}

// Every sweep of the day. They are independent of one another, so they are
// made side by side on the machine's cores and then put in order.
std::vector<MadeIonogram> make_sweeps(const Vxsynth& run, int day) {
  const int count = ionogram_count(run);
  // All slots exist before the workers start. Each worker writes only the slot of the sweep it
  // drew, so the vector needs no lock and never moves its elements.
  std::vector<MadeIonogram> made(static_cast<std::size_t>(count));
  std::atomic<int> next{1};
  auto work = [&] {
    // The atomic increment gives each k to one worker only. Every worker draws one number beyond
    // the count before it stops.
    for (int k; (k = next++) <= count;)
      made[static_cast<std::size_t>(k - 1)] = make_sweep(run, day, k);
  };
  // hardware_concurrency may return 0 when the number is not known, hence the floor of 1. The
  // other bound spares short days needless threads: 3 sweeps give 3 / 4 + 1 = 1 worker, 96 give at
  // most 25.
  const unsigned workers = std::min(std::max(1u, std::thread::hardware_concurrency()),
                                    static_cast<unsigned>(count / 4 + 1));
  std::vector<std::thread> pool;
  // Counts from 1 because the calling thread is a worker as well; with a single worker no thread
  // is started.
  for (unsigned w = 1; w < workers; ++w) pool.emplace_back(work);
  work();
  // The workers hold references to the locals of this function, so all must have ended before it
  // returns.
  for (auto& worker : pool) worker.join();
  return made;
}

}  // namespace

// Sets aside a zeroed first record for the file header, appends each ionogram's header record and
// echoes, and fills in the first record last, when the total size is known. That size includes the
// file header itself. The header is taken by value, so the caller's copy keeps its old size.
std::vector<std::uint8_t> day_file_bytes(fhead header,
                                         const std::vector<CodedIonogram>& ionograms) {
  std::vector<std::uint8_t> bytes(kRecordSize);
  for (const CodedIonogram& ionogram : ionograms) {
    const Record r = encode(ionogram.header);
    bytes.insert(bytes.end(), r.begin(), r.end());
    bytes.insert(bytes.end(), ionogram.echoes.begin(), ionogram.echoes.end());
  }
  header.fsize = static_cast<std::int32_t>(bytes.size());
  const Record r = encode(header);
  std::copy(r.begin(), r.end(), bytes.begin());
  return bytes;
}

DayFile make_day(const Vxsynth& run, int day) {
  DayFile out;
  out.name = run.base + day_extension(day);
  std::vector<MadeIonogram> made = make_sweeps(run, day);
  std::vector<CodedIonogram> coded;
  coded.reserve(made.size());
  for (MadeIonogram& m : made) {
    const ihead& h = m.coded.header;
    // `h` refers into the coded ionogram, so the row is made before that ionogram is moved away on
    // the next statement.
    out.truth.push_back({out.name, h.inum, h.iday, h.ihour, h.iminute, m.truth});
    coded.push_back(std::move(m.coded));
  }
  out.bytes = day_file_bytes(file_header_of(run, day, static_cast<int>(coded.size())), coded);
  return out;
}

// ---------------------------------------------------------------------------
// Damage.

namespace {

// Does no range check: the caller must know that a whole record lies at the offset.
Record record_at(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
  Record record{};
  std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(offset), kRecordSize, record.begin());
  return record;
}
// Overwrites in place and never lengthens the file; the same whole record must already be there.
void put_record(std::vector<std::uint8_t>& bytes, std::size_t offset, const Record& record) {
  std::copy(record.begin(), record.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset));
}

// Offset of the header of ionogram `ionogram` (from 1), walking the headers as
// they now stand.
std::optional<std::size_t> header_of(const std::vector<std::uint8_t>& bytes, int ionogram) {
  // Number 0 is an ordinary question here: apply_damage asks for the ionogram before the first one
  // and takes the empty answer as a refusal.
  if (ionogram < 1) return std::nullopt;
  std::int32_t offset = kFirstHeader;
  for (int k = 1;; ++k) {
    // The sizes walked by may themselves be damaged. A negative offset has to be caught before the
    // cast, which would turn it into a huge one, and a header cut off by the end of the bytes
    // counts as absent. The walk takes at most `ionogram` steps, so a size that leads nowhere
    // cannot keep it going.
    if (offset < 0 || static_cast<std::size_t>(offset) + kRecordSize > bytes.size())
      return std::nullopt;
    if (k == ionogram) return static_cast<std::size_t>(offset);
    offset = next_header_offset(
        offset, decode_ihead(record_at(bytes, static_cast<std::size_t>(offset))).isize);
  }
}

// The value's low bits into a field of its width.
template <class T>
void store(T& field, long value) {
  // Going through the unsigned type of the same width keeps just the low bits, whatever the sign
  // of the field: 300 becomes 44 in one byte, and 65535 becomes -1 in a signed field of two.
  if constexpr (sizeof(T) == 1) {
    field = static_cast<T>(static_cast<std::uint8_t>(value));
  } else if constexpr (sizeof(T) == 2) {
    field = static_cast<T>(static_cast<std::uint16_t>(value));
  } else {
    field = static_cast<T>(static_cast<std::uint32_t>(value));
  }
}

// A header field that --set and --fset may change: its name, its width in
// bytes, and how a value is stored into it.
template <class Header>
struct Field {
  const char* name;
  std::size_t width;
  void (*put)(Header&, long);
};

// The header type and field type of a pointer to a header's field.
template <class Member>
struct MemberOf;
// Takes a pointer to member apart into its class and its field type. The general template has no
// body, so anything else given to `field` fails to compile.
template <class Header, class T>
struct MemberOf<T Header::*> {
  using header = Header;
  using type = T;
};

// The row of the header field `member`, named as --set and --fset name it.
template <auto member>
constexpr Field<typename MemberOf<decltype(member)>::header> field(const char* name) {
  using Member = MemberOf<decltype(member)>;
  // The member is a template argument, not a captured variable, so the lambda captures nothing and
  // can convert to the plain function pointer that the row holds.
  return {name, sizeof(typename Member::type),
          [](typename Member::header& header, long value) { store(header.*member, value); }};
}

// A field can be set by name only if it has a row here or in the table below. No name stands in
// both tables, which lets field_value_fits look a name up without being told which header is
// meant.
const Field<ihead> kIonogramFields[] = {
    field<&ihead::inum>("inum"),       field<&ihead::ilcol>("ilcol"),
    field<&ihead::ircol>("ircol"),     field<&ihead::iheight>("iheight"),
    field<&ihead::isize>("isize"),     field<&ihead::imonth>("imonth"),
    field<&ihead::iday>("iday"),       field<&ihead::ihour>("ihour"),
    field<&ihead::iminute>("iminute"), field<&ihead::isecond>("isecond"),
    field<&ihead::iflags>("iflags"),
};
const Field<fhead> kFileFields[] = {
    field<&fhead::fnum>("fnum"),       field<&fhead::fsize>("fsize"),
    field<&fhead::fsite>("fsite"),     field<&fhead::fofset>("fofset"),
    field<&fhead::fyear>("fyear"),     field<&fhead::fmonth>("fmonth"),
    field<&fhead::fday>("fday"),       field<&fhead::fhour>("fhour"),
    field<&fhead::fminute>("fminute"), field<&fhead::fsecond>("fsecond"),
    field<&fhead::fflags>("fflags"),
};

// The pointer is into a table that lasts as long as the program, so it may be kept; it is null for
// an unknown name.
template <class Header, std::size_t N>
const Field<Header>* field_named(const Field<Header> (&fields)[N], const std::string& name) {
  for (const Field<Header>& field : fields)
    if (name == field.name) return &field;
  return nullptr;
}

// A name without a row leaves the header as it was and reports nothing, so names are to be checked
// with ihead_field or fhead_field beforehand.
void set_field(ihead& header, const std::string& name, long value) {
  if (const auto* field = field_named(kIonogramFields, name)) field->put(header, value);
}
void set_field(fhead& header, const std::string& name, long value) {
  if (const auto* field = field_named(kFileFields, name)) field->put(header, value);
}

}  // namespace

bool ihead_field(const std::string& name) {
  return field_named(kIonogramFields, name) != nullptr;
}
bool fhead_field(const std::string& name) {
  return field_named(kFileFields, name) != nullptr;
}

// A value fits when it is the field's signed or unsigned reading of its bits.
bool field_value_fits(const std::string& name, long value) {
  const auto* ionogram_field = field_named(kIonogramFields, name);
  const auto* file_field = field_named(kFileFields, name);
  // A name found in neither table is judged as a field of one byte; this function does not report
  // it as unknown.
  const std::size_t width =
      ionogram_field ? ionogram_field->width : (file_field ? file_field->width : 1);
  switch (width) {
    case 1:
      // Both readings of a byte are allowed, so 200 and -56 are each accepted and store the same
      // bits.
      return value >= -128 && value <= 255;
    case 2:
      return value >= -32768 && value <= 65535;
    default:
      return value >= -2147483648L && value <= 4294967295L;
  }
}

// Changes the bytes in place and returns nothing on success. Every refusal comes before the first
// write, so refused damage leaves the bytes as they were. Header changes are made on a decoded
// copy that is put back only at the end.
std::optional<Refusal> apply_damage(std::vector<std::uint8_t>& bytes, const Damage& damage) {
  const auto size = static_cast<long>(bytes.size());
  const auto at = [](long offset) { return static_cast<std::ptrdiff_t>(offset); };
  const auto refuse = [&](const std::string& why) { return Refusal{damage.text + ": " + why}; };
  const std::string too_short = vx::format("the file has only %ld bytes", size);
  switch (damage.kind) {
    case Damage::Kind::lose:
      // Compares with what is left after the offset instead of adding the two, which could
      // overflow. Of 100 bytes, losing 20 from offset 90 is refused, as only 10 remain. Offset and
      // count must not be negative on entry.
      if (damage.offset > size || damage.count > size - damage.offset) return refuse(too_short);
      bytes.erase(bytes.begin() + at(damage.offset),
                  bytes.begin() + at(damage.offset + damage.count));
      return std::nullopt;
    case Damage::Kind::insert:
      // An offset equal to the size is allowed and appends at the end.
      if (damage.offset > size) return refuse(too_short);
      bytes.insert(bytes.begin() + at(damage.offset), static_cast<std::size_t>(damage.count), 0x55);
      return std::nullopt;
    case Damage::Kind::truncate:
      // Without this check resize would lengthen a short file with zeros.
      if (damage.count > size) return refuse(too_short);
      bytes.resize(static_cast<std::size_t>(damage.count));
      return std::nullopt;
    case Damage::Kind::header_day:
    case Damage::Kind::set:
      // Ionogram 0 in a set means the file header. A set on any other number goes on to the
      // ionogram code below, shared with the two damages that need a neighbour.
      if (damage.kind == Damage::Kind::header_day || damage.ionogram == 0) {
        // Earlier damage in the same run may have cut the file below one record.
        if (bytes.size() < kRecordSize) return refuse("the file has no whole file header");
        fhead header = decode_fhead(record_at(bytes, 0));
        if (damage.kind == Damage::Kind::header_day)
          store(header.fday, damage.value);
        else
          set_field(header, damage.field, damage.value);
        put_record(bytes, 0, encode(header));
        return std::nullopt;
      }
      [[fallthrough]];
    case Damage::Kind::backwards:
    case Damage::Kind::duplicate: {
      // Found by the sizes now in the headers, so an earlier set of `isize` changes which bytes
      // count as this ionogram.
      const auto here = header_of(bytes, damage.ionogram);
      if (!here) return refuse(vx::format("ionogram %d is not in the file", damage.ionogram));
      ihead header = decode_ihead(record_at(bytes, *here));
      if (damage.kind == Damage::Kind::set) {
        set_field(header, damage.field, damage.value);
      } else {
        const auto before = header_of(bytes, damage.ionogram - 1);
        if (!before)
          return refuse(vx::format("ionogram %d has no ionogram before it", damage.ionogram));
        const ihead previous = decode_ihead(record_at(bytes, *before));
        if (damage.kind == Damage::Kind::duplicate) {
          // Only the number is repeated; the ionogram keeps its own time and echoes.
          header.inum = previous.inum;
        } else if (previous.iminute > 0) {
          // Within the same hour, a minute earlier than the one before.
          header.ihour = previous.ihour;
          // If the one before is at 10:15, this one is put at 10:14. Day and seconds stay as they
          // were.
          header.iminute = static_cast<std::uint8_t>(previous.iminute - 1);
        } else if (previous.ihour > 0) {
          // The minute before is 0 here, so the step back is a whole hour: 10:00 gives 09:00.
          header.ihour = static_cast<std::uint8_t>(previous.ihour - 1);
          header.iminute = previous.iminute;
        } else {
          // An earlier time would lie on the day before, and this damage changes only hour and
          // minute. The message names the preceding ionogram, since its time is the obstacle.
          return refuse(
              vx::format("ionogram %d is at 00:00; nothing is earlier", damage.ionogram - 1));
        }
      }
      put_record(bytes, *here, encode(header));
      return std::nullopt;
    }
  }
  // Each case above returns, so this is reached only by a kind that none of them names.
  return refuse("unknown damage");
}

}  // namespace vx::synth
